// The tracker window's layout, its disclosure and its texts (twin: CMyTrackServWin.h).
#include "CMyTrackServWin.h"

#include "CButtonView.h"
#include "CCheckBoxView.h"
#include "CContainerView.h"
#include "CPasswordTextView.h"
#include "CScrollerView.h"
#include "CStaticViews.h"
#include "CTextView.h"
#include "QuorvelCommands.h"
#include "UControls.h"
#include "UEditText.h"
#include "UWindow.h"

#include <algorithm>
#include <cstring>

namespace {

// Builds the window in which a tracker's name, address and account are typed, and moves those
// texts in and out. The form is laid out at its full height of 282, then the window is cut to 115,
// which leaves the account part below its lower edge until Disclose opens it. SetAccount keeps the
// marks of Guest and Account opposite, and HasAccount reads the choice back from the Account mark.
// GetTexts returns the login and password even while Guest has them disabled, so the caller has to
// ask HasAccount too.
const Int32 kWidth = 276;
const Int32 kHeight = 282;
const Int32 kCollapsedHeight = 115;
const Int32 kWinIcon = 232;
const Int32 kClosedIcon = 240;
const Int32 kOpenIcon = 241;

// The literal's first byte must be the count of the characters after it. That byte stands in a
// literal of its own because a hex escape takes in every hex digit that follows: in "\x08"
// "Address:" joined as one, the A and both d's would become part of the number.
const Uint8* T(const char* inText)
{
    return reinterpret_cast<const Uint8*>(inText);
}

CScrollerView* AddTextBox(CContainerView* inRoot, const SRect& inBounds, CTextView** outText)
{
    CScrollerView* scroller = MakeTextBoxView(inRoot, inBounds, scrollOpt_StandardBox, outText);
    // Return reaches the default button, Save
    (*outText)->SetEnterKeyAction(keyAction_None, keyAction_None);
    scroller->SetVisible(true);
    return scroller;
}

CCheckBoxView* AddRadio(CContainerView* inRoot, const SRect& inBounds, const char* inTitle, Uint32 inCmd)
{
    auto* radio = new CCheckBoxView(inRoot, inBounds);
    radio->SetStyle(checkBoxStyle_Radio);
    radio->SetTitle(inTitle, Uint32(std::strlen(inTitle)));
    radio->mID = inCmd;
    radio->mCommandID = inCmd;
    radio->SetVisible(true);
    return radio;
}

void AddLabel(CContainerView* inRoot, const SRect& inBounds, const Uint8* inText)
{
    auto* label = new CLabelView(inRoot, inBounds, inText, nullptr);
    label->SetVisible(true);
}

void ReadText(CTextView* inView, Uint8* outText)
{
    outText[0] = Uint8(UEditText::GetText(inView->mText, outText + 1, 255));
}

} // namespace

CMyTrackServWindow::CMyTrackServWindow(Uint16 inTrackerID)
    : CWindow(SRect(0, 0, kWidth, kHeight), windowLayer_Document, 0, 0), mTrackerID(inTrackerID)
{
    UWindow::SetTitle(mWindow, T("\x0A" "New Server"));
    _SetWinIcon(mWindow, kWinIcon);

    auto* root = new CContainerView(this, SRect(0, 0, kWidth, kHeight));
    root->SetVisible(true);

    (new CBoxView(root, SRect(4, 5, 273, 82), boxStyle_Etched, T("\x0C" "Tracker Info"), nullptr))->SetVisible(true);
    (new CBoxView(root, SRect(4, 115, 273, 253), boxStyle_Etched, T("\x0A" "Connection"), nullptr))->SetVisible(true);
    (new CBoxView(root, SRect(12, 177, 266, 246), boxStyle_Sunken, nullptr, nullptr))->SetVisible(true);

    CScrollerView* nameScr = AddTextBox(root, SRect(86, 21, 263, 47), &mName);
    AddTextBox(root, SRect(86, 51, 263, 77), &mAddr);
    mScrLogin = AddTextBox(root, SRect(90, 183, 259, 209), &mLogin);
    mScrPass = MakePasswordBoxView(root, SRect(90, 213, 259, 239), scrollOpt_StandardBox, &mPass);
    mScrPass->SetVisible(true);

    mDisclose = new CSimpleIconButtonView(root, SRect(4, 86, 29, 109));
    mDisclose->SetIconIDs(kClosedIcon, 0, 0);
    mDisclose->mID = kCmdTrackerDisclose;
    mDisclose->mCommandID = kCmdTrackerDisclose;
    mDisclose->SetVisible(true);

    mGuest = AddRadio(root, SRect(22, 133, 80, 148), "Guest", kCmdTrackerGuest);
    mAccount = AddRadio(root, SRect(22, 157, 95, 171), "Account", kCmdTrackerAccount);
    // The two radio buttons name each other as next, which closes the ring that makes them one
    // group.
    mGuest->mNext = mAccount;
    mAccount->mNext = mGuest;
    mGuest->SetMark(1);

    CButtonView* save = nullptr;
    CButtonView* cancel = nullptr;
    // BuildButtons hands the two buttons back through the addresses in this array, hence the tests
    // before they are used.
    const SButtons pair[2] = {
        {kCmdSaveTracker, T("\x04" "Save"), btnOpt_CommandID | btnOpt_Default, &save},
        {kCmdCancelTracker, T("\x06" "Cancel"), btnOpt_CommandID | btnOpt_Cancel, &cancel},
    };
    CButtonView::BuildButtons(root, SRect(90, 254, 270, 280), pair);
    // The buttons move with the lower edge. Laid out at 254 to 280 in the 282-high window, they go
    // up by 167 when it shrinks to 115 and end at 87 to 113, beside the disclosure button.
    const Uint8 allSides = sizing_MoveLeft | sizing_MoveTop | sizing_MoveRight | sizing_MoveBottom;
    if (save)
        save->mSizing = allSides;
    if (cancel)
        cancel->mSizing = allSides;

    AddLabel(root, SRect(38, 27, 79, 43), T("\x05" "Name:"));
    AddLabel(root, SRect(26, 55, 83, 70), T("\x08" "Address:"));
    AddLabel(root, SRect(46, 187, 85, 202), T("\x06" "Login:"));
    AddLabel(root, SRect(24, 217, 91, 233), T("\x09" "Password:"));

    // A new window starts as Guest, with login and password disabled, until the caller says
    // otherwise.
    SetAccount(false);
    root->SetFocusView(nameScr);

    // collapsed: only the tracker part and the disclosure button show
    SRect bounds;
    // The cut comes after the views are made, since their places are given for the full height and
    // the sizing flags move them from there.
    UWindow::GetBounds(mWindow, bounds);
    bounds.bottom = bounds.top + kCollapsedHeight;
    SetBounds(bounds);
    SetAutoBounds(windowPos_Center, 0);
}

CMyTrackServWindow::~CMyTrackServWindow() = default;

void CMyTrackServWindow::Disclose()
{
    SRect bounds;
    UWindow::GetBounds(mWindow, bounds);
    // The state is read from the height itself, with no flag to keep in step: 115 is below 116 and
    // opens, 282 closes.
    const bool open = bounds.GetHeight() < kCollapsedHeight + 1;
    bounds.bottom = bounds.top + (open ? kHeight : kCollapsedHeight);
    mDisclose->SetIconIDs(open ? kOpenIcon : kClosedIcon, 0, 0);
    SetBounds(bounds);
}

void CMyTrackServWindow::SetAccount(bool inHasAccount)
{
    mGuest->SetMark(inHasAccount ? 0 : 1);
    mAccount->SetMark(inHasAccount ? 1 : 0);
    // Both the boxes and the texts inside them are switched. What was typed stays, so going to
    // Guest and back loses nothing.
    mScrLogin->SetEnable(inHasAccount);
    mScrPass->SetEnable(inHasAccount);
    mLogin->SetEnable(inHasAccount);
    mPass->SetEnable(inHasAccount);
}

bool CMyTrackServWindow::HasAccount() const
{
    return mAccount->mMark != 0;
}

void CMyTrackServWindow::GetTexts(Uint8* outName, Uint8* outAddress, Uint8* outLogin, Uint8* outPass)
{
    ReadText(mName, outName);
    ReadText(mAddr, outAddress);
    ReadText(mLogin, outLogin);
    outPass[0] = 0;
    // The real password lies in this handle, apart from the text the view shows. No handle or an
    // empty one gives a length of 0, and more than 255 bytes are cut to fit the length byte.
    THdlObj* password = mPass->mPassword;
    const Uint32 size = password ? std::min<Uint32>(UMemory::GetSize(password), 255) : 0;
    if (size) {
        // A handle's data is reached through a lock, which has to last until the copy is done.
        StHdlLock lock(password);
        std::memcpy(outPass + 1, lock.Data(), size);
        outPass[0] = Uint8(size);
    }
}

void CMyTrackServWindow::SetTexts(const Uint8* inName, const Uint8* inAddress, const Uint8* inLogin,
                                  const Uint8* inPass)
{
    // The four texts must not be null, as their length bytes are read unchecked; an empty text is
    // a 0 length byte.
    mName->SetText(inName + 1, inName[0]);
    mAddr->SetText(inAddress + 1, inAddress[0]);
    mLogin->SetText(inLogin + 1, inLogin[0]);
    mPass->SetText(inPass + 1, inPass[0]);
}
