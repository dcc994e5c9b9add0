// The new folder window (twin: CMyNewFolderWin.h).
#include "CMyNewFolderWin.h"

#include "CButtonView.h"
#include "CContainerView.h"
#include "CScrollerView.h"
#include "CStaticViews.h"
#include "CTextView.h"
#include "QuorvelCommands.h"
#include "UEditText.h"

namespace {

// Builds the small modal dialog that asks for a folder name, with Create disabled while the name
// box is empty. The constructor lays out the views and keeps only the text view and the Create
// button in mViews, the two that the other methods need. The application calls UpdateCreateButton
// on kNewFolderNameHit and reads the result with GetName before the window is destroyed.
const Int32 kWidth = 300;
const Int32 kHeight = 146;
const Int32 kIconID = 1001;

} // namespace

CMyNewFolderWin::CMyNewFolderWin(const Uint8* inPrompt) : CWindow(SRect(0, 0, kWidth, kHeight), windowLayer_Modal, 0, 0)
{
    SetAutoBounds(windowPos_Center, 0);
    auto* root = new CContainerView(this, SRect(0, 0, kWidth, kHeight));
    root->SetVisible(true);
    auto* icon = new CIconView(root, SRect(10, 10, 42, 42));
    icon->SetIconID(kIconID);
    icon->SetVisible(true);
    auto* prompt = new CLabelView(root, SRect(50, 17, 290, 33), inPrompt, nullptr);
    prompt->SetVisible(true);
    auto* box = new CBoxView(root, SRect(10, 50, 290, 100), boxStyle_Sunken, nullptr, nullptr);
    box->SetVisible(true);

    CScrollerView* nameBox = MakeTextBoxView(root, SRect(50, 62, 250, 88), scrollOpt_StandardBox, &mViews.nameText);
    // Return and Enter reach the container, whose default button creates
    mViews.nameText->SetEnterKeyAction(keyAction_None, keyAction_None);
    mViews.nameText->mID = kNewFolderNameHit;
    nameBox->SetVisible(true);
    root->SetFocusView(nameBox);

    const SButtons pair[2] = {
        {kHitDefault, reinterpret_cast<const Uint8*>("\x06" "Create"), btnOpt_Default, &mViews.createBtn},
        {kHitCancel, reinterpret_cast<const Uint8*>("\x06" "Cancel"), btnOpt_Cancel, nullptr},
    };
    CButtonView::BuildButtons(root, SRect(110, 110, 290, 136), pair);
    // Has to follow BuildButtons, which fills mViews.createBtn through the address in the first
    // record.
    mViews.createBtn->SetEnable(false);
}

CMyNewFolderWin::~CMyNewFolderWin() = default;

void CMyNewFolderWin::UpdateCreateButton()
{
    mViews.createBtn->SetEnable(!UEditText::IsEmpty(mViews.nameText->mText));
    mViews.nameText->SetHasChanged(false);
}

void CMyNewFolderWin::GetName(Uint8* outName)
{
    // outName needs 256 bytes: the length byte and up to 255 of text.
    outName[0] = Uint8(UEditText::GetText(mViews.nameText->mText, outName + 1, 255));
}
