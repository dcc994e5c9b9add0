// The connect window: its layout and the three texts moved in and out (twin: CMyLoginWin.h).
#include "CMyLoginWin.h"

#include "CButtonView.h"
#include "CContainerView.h"
#include "CPasswordTextView.h"
#include "CScrollerView.h"
#include "CStaticViews.h"
#include "CTextView.h"
#include "UEditText.h"

#include <algorithm>

namespace {

// Builds the connect dialog and moves its server address, login and password between the views and
// length-prefixed buffers. The constructor creates the views, stores in mViews the ones used
// later, and starts with Connect and Save... disabled, because the boxes are empty. SetInfo fills
// the boxes, picks the focus and ends with UpdateButtons, so prefilled text enables the buttons at
// once. Later edits of the Server box need a call to UpdateButtons from whoever handles
// kLoginAddressHit. GetInfo copies the values out and changes nothing in the window.
const Int32 kWidth = 340;
const Int32 kHeight = 226;
const Int32 kIconID = 1001;

const Uint8 kTitle[] = "\x07" "Connect";
// The length byte is 0x7B, 123 characters, and has to be recounted when the text changes. It is a
// literal of its own because a hex escape takes in each hex digit that follows, and the "E" of
// "Enter" is one.
const Uint8 kIntro[] = "\x7B" "Enter the Server address, and if you have an account, your login and password.  "
                       "If not, leave the login and password blank.";

void AddLabel(CContainerView* inContainer, const SRect& inBounds, const Uint8* inText)
{
    auto* label = new CLabelView(inContainer, inBounds, inText, nullptr);
    label->SetVisible(true);
}

CScrollerView* AddTextBox(CContainerView* inContainer, const SRect& inBounds, CTextView** outText)
{
    CScrollerView* scroller = MakeTextBoxView(inContainer, inBounds, scrollOpt_StandardBox, outText);
    // Return and Enter reach the container, whose default button connects
    (*outText)->SetEnterKeyAction(keyAction_None, keyAction_None);
    scroller->SetVisible(true);
    return scroller;
}

// A length-prefixed copy of up to inMax bytes.
void CopyOut(const void* inData, Uint32 inSize, Uint32 inMax, Uint8* outText)
{
    // The buffer needs inMax + 1 bytes and inMax may be at most 255, or the length byte would
    // wrap. With inSize 40 and inMax 32, outText[0] becomes 32 and 33 bytes are written.
    const Uint32 n = std::min(inSize, inMax);
    outText[0] = Uint8(n);
    std::copy_n(static_cast<const Uint8*>(inData), n, outText + 1);
}

bool IsGiven(const Uint8* inText)
{
    // The pointer is tested before the length byte, so null and the empty text both count as not
    // given.
    return inText && inText[0];
}

} // namespace

CMyLoginWin::CMyLoginWin() : CWindow(SRect(0, 0, kWidth, kHeight), windowLayer_Modal, 0, 0)
{
    UWindow::SetTitle(mWindow, kTitle);
    SetAutoBounds(windowPos_Center, 0);

    CContainerView* c = mViews.container = new CContainerView(this, SRect(0, 0, kWidth, kHeight));
    c->SetVisible(true);

    auto* icon = new CIconView(c, SRect(10, 10, 42, 42));
    icon->SetIconID(kIconID);
    icon->SetVisible(true);
    auto* box = new CBoxView(c, SRect(10, 70, 330, 180), boxStyle_Sunken, nullptr, nullptr);
    box->SetVisible(true);

    AddLabel(c, SRect(50, 10, 335, 60), kIntro);
    AddLabel(c, SRect(20, 86, 81, 102), reinterpret_cast<const Uint8*>("\x07" "Server:"));
    AddLabel(c, SRect(20, 116, 69, 132), reinterpret_cast<const Uint8*>("\x06" "Login:"));
    AddLabel(c, SRect(20, 146, 95, 162), reinterpret_cast<const Uint8*>("\x09" "Password:"));

    mViews.addressScr = AddTextBox(c, SRect(100, 80, 320, 106), &mViews.addressText);
    // Only the Server box gets a hit id here, since the state of the two buttons depends on its
    // text alone.
    mViews.addressText->mID = kLoginAddressHit;
    mViews.nameScr = AddTextBox(c, SRect(100, 110, 320, 136), &mViews.nameText);
    mViews.passwordScr = MakePasswordBoxView(c, SRect(100, 140, 320, 166), scrollOpt_StandardBox,
                                             &mViews.passwordText);
    mViews.passwordScr->SetVisible(true);

    const SButtons save = {kLoginSaveHit, reinterpret_cast<const Uint8*>("\x07" "Save..."), btnOpt_Normal,
                           &mViews.saveBtn};
    // BuildButton and BuildButtons fill mViews.saveBtn and mViews.connectBtn through the addresses
    // in the records, so both have to run before the SetEnable calls below. Cancel is never
    // touched again, hence its null.
    CButtonView::BuildButton(c, SRect(10, 190, 80, 216), &save);
    const SButtons pair[2] = {
        {kLoginConnectHit, reinterpret_cast<const Uint8*>("\x07" "Connect"), btnOpt_Default, &mViews.connectBtn},
        {kLoginCancelHit, reinterpret_cast<const Uint8*>("\x06" "Cancel"), btnOpt_Cancel, nullptr},
    };
    CButtonView::BuildButtons(c, SRect(150, 190, 330, 216), pair);
    mViews.saveBtn->SetEnable(false);
    mViews.connectBtn->SetEnable(false);

    c->SetFocusView(mViews.addressScr);
}

CMyLoginWin::~CMyLoginWin() = default;

void CMyLoginWin::GetInfo(Uint8* outAddress, Uint8* outLogin, Uint8* outPassword)
{
    // Text goes in after the length byte, so inMax counts text only and the buffer needs one byte
    // more. Both limits, 255 and 32, fit in the length byte.
    auto copyText = [](CTextView* inView, Uint32 inMax, Uint8* outText) {
        outText[0] = Uint8(UEditText::GetText(inView->mText, outText + 1, inMax));
    };
    if (outAddress)
        copyText(mViews.addressText, kMaxAddressSize, outAddress);
    if (outLogin)
        copyText(mViews.nameText, kMaxLoginSize, outLogin);
    if (outPassword) {
        // The password is taken from the view's own handle, not through UEditText as the other two
        // are. The handle may be null, which counts as size 0.
        THdlObj* password = mViews.passwordText->mPassword;
        const Uint32 size = password ? UMemory::GetSize(password) : 0;
        // Set before the size test, so that an empty password still gives a valid empty text.
        outPassword[0] = 0;
        if (size) {
            // The data pointer is used only inside this scope, while the lock holds the handle.
            StHdlLock lock(password);
            CopyOut(lock.Data(), size, kMaxLoginSize, outPassword);
        }
    }
}

void CMyLoginWin::SetInfo(const Uint8* inAddress, const Uint8* inLogin, const Uint8* inPassword)
{
    if (IsGiven(inAddress))
        mViews.addressText->SetText(inAddress + 1, inAddress[0]);
    if (IsGiven(inLogin))
        mViews.nameText->SetText(inLogin + 1, inLogin[0]);
    if (IsGiven(inPassword))
        mViews.passwordText->SetText(inPassword + 1, inPassword[0]);

    CScrollerView* focus = mViews.addressScr;
    // The boxes are tested, not the arguments, so text left from before counts too. With an
    // address present and the login empty the focus goes to the login box; with the address empty
    // it stays on the Server box whatever the others hold.
    if (!UEditText::IsEmpty(mViews.addressText->mText)) {
        if (UEditText::IsEmpty(mViews.nameText->mText))
            focus = mViews.nameScr;
        else if (mViews.passwordText->IsEmpty())
            focus = mViews.passwordScr;
    }
    mViews.container->SetFocusView(focus);
    UpdateButtons();
}

void CMyLoginWin::UpdateButtons()
{
    const bool hasAddress = !UEditText::IsEmpty(mViews.addressText->mText);
    mViews.connectBtn->SetEnable(hasAddress);
    mViews.saveBtn->SetEnable(hasAddress);
    // Clears the box's changed mark once both buttons reflect its present text.
    mViews.addressText->SetHasChanged(false);
}
