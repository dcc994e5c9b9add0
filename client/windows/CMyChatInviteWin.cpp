// The chat invitation and the chat subject dialog (twin: CMyChatInviteWin.h).
#include "CMyChatInviteWin.h"

#include "CButtonView.h"
#include "CContainerView.h"
#include "CScrollerView.h"
#include "CStaticViews.h"
#include "CTextView.h"
#include "QuorvelCommands.h"

namespace {

// Builds two small centred windows on a common root with an icon, adding labels and a
// default/cancel button pair to each. The invitation is a document window whose buttons report
// application commands, so it can stay open beside other windows. The subject dialog is modal,
// reports hits 1 and 2, and leaves the typed subject in its public text view.
const Int32 kQuestionIconID = 1001;

CContainerView* MakeRoot(CWindow* inWin, Int32 inWidth, Int32 inHeight)
{
    auto* root = new CContainerView(inWin, SRect(0, 0, inWidth, inHeight));
    root->SetVisible(true);
    auto* icon = new CIconView(root, SRect(10, 10, 42, 42));
    icon->SetIconID(kQuestionIconID);
    icon->SetVisible(true);
    return root;
}

CLabelView* AddLabel(CContainerView* inRoot, const SRect& inBounds, const Uint8* inText)
{
    auto* label = new CLabelView(inRoot, inBounds, inText, nullptr);
    label->SetVisible(true);
    return label;
}

} // namespace

CMyChatInviteWin::CMyChatInviteWin() : CWindow(SRect(0, 0, 280, 96), windowLayer_Document, 0, 0)
{
    UWindow::SetTitle(mWindow, reinterpret_cast<const Uint8*>("\x0F" "Chat Invitation"));
    SetAutoBounds(windowPos_Center, 0);
    CContainerView* root = MakeRoot(this, 280, 96);
    AddLabel(root, SRect(50, 10, 270, 26), reinterpret_cast<const Uint8*>("\x1D" "You are invited to chat with:"));
    // Starts without text; the pointer is kept so that the name can be set once the invitation is
    // known.
    mNameLabel = AddLabel(root, SRect(50, 28, 270, 44), nullptr);
    const SButtons pair[2] = {
        {kCmdAcceptInvite, reinterpret_cast<const Uint8*>("\x04" "Chat"), btnOpt_Default, nullptr},
        {kCmdDeclineInvite, reinterpret_cast<const Uint8*>("\x07" "Decline"), btnOpt_Cancel, nullptr},
    };
    CButtonView::BuildButtons(root, SRect(90, 60, 270, 86), pair);
}

CMyChatInviteWin::~CMyChatInviteWin() = default;

CMyChatSubjectWin::CMyChatSubjectWin() : CWindow(SRect(0, 0, 320, 136), windowLayer_Modal, 0, 0)
{
    UWindow::SetTitle(mWindow, reinterpret_cast<const Uint8*>("\x0C" "Chat Subject"));
    SetAutoBounds(windowPos_Center, 0);
    CContainerView* root = MakeRoot(this, 320, 136);
    AddLabel(root, SRect(50, 17, 245, 33), reinterpret_cast<const Uint8*>("\x1E" "Enter a subject for this chat:"));
    // Returns the scroller and stores the text view in mTextView, so it has to run before
    // mTextView is used below.
    CScrollerView* box = MakeTextBoxView(root, SRect(10, 50, 310, 92), scrollOpt_StandardBox, &mTextView);
    // Return and Enter reach the default button
    mTextView->SetEnterKeyAction(keyAction_None, keyAction_None);
    box->SetVisible(true);
    // The root passes the keyboard focus to the box, so typing starts there without a click.
    root->SetFocusView(box);
    const SButtons pair[2] = {
        {1, reinterpret_cast<const Uint8*>("\x03" "Set"), btnOpt_Default, nullptr},
        {2, reinterpret_cast<const Uint8*>("\x06" "Cancel"), btnOpt_Cancel, nullptr},
    };
    // Both buttons share this one rectangle; no button pointers are kept, since the hit ids are
    // enough to tell them apart.
    CButtonView::BuildButtons(root, SRect(130, 100, 310, 126), pair);
}

CMyChatSubjectWin::~CMyChatSubjectWin() = default;
