// Message boxes built of the framework's views; twins: MsgBox.h, MsgBoxItem.cpp (the item reader).
#include "MsgBox.h"

#include "CButtonView.h"
#include "CContainerView.h"
#include "CStaticViews.h"
#include "CWindow.h"
#include "MsgBoxFormat.h"
#include "UError.h"
#include "UGraphics.h"
#include "URez.h"
#include "USound.h"

namespace {

// Builds modal message boxes, runs them and returns the button chosen. Both MsgBox forms get a
// window from MakeMsgBoxWin, which works out the rectangles and has BuildViews fill them; the item
// form goes through MakeFromItem first, which turns the resource into an SMsgBox. RunBox then
// plays the sound, takes the answer from TrackMsgBoxWin or the test seam and deletes the window.
// Button numbers 1 to 3 tie this together as view IDs, accepted hits and result.
const Int32 kMargin = 10;
const Int32 kTextLeftBesideIcon = 60;
const Int32 kTextWidth = 275;
const Int32 kIconSize = 32;
const Int32 kPictureSize = 100;
// Below this text height the buttons stand at a fixed row.
const Int32 kTallText = 49;
const Int32 kButtonRow = 70;
const Uint8 kOK[] = "\x02" "OK";

bool IsEmpty(const Uint8* inText)
{
    return !inText || !inText[0];
}

void PlaySound(Int32 inSound)
{
    if (inSound == msgBoxSound_Beep)
        USound::Beep();
    else if (inSound != msgBoxSound_None)
        USound::Play(nullptr, inSound);
}

Int32 TextHeight(const Uint8* inMessage, const SRect& inBounds)
{
    TImageObj* measure = UGraphics::GetDummyImage();
    UGraphics::SetFont(measure, static_cast<TFontDescObj*>(nullptr));
    // Byte 0 is the length, so the characters start one further on; 6 is added to the measured
    // height as slack.
    return Int32(UGraphics::GetTextBoxHeight(measure, inBounds, inMessage + 1, inMessage[0], 0, textAlign_Left)) + 6;
}

CButtonView* MakeButton(CContainerView* inContainer, const SRect& inBounds, Uint32 inID, const Uint8* inTitle)
{
    CButtonView* button = new CButtonView(inContainer, inBounds);
    button->mID = inID;
    button->SetTitle(inTitle + 1, inTitle[0]);
    button->SetVisible(true);
    return button;
}

// The views of the dialog in its content of the given size.
void BuildViews(CWindow* inWindow, const SMsgBox& inBox, const SRect& inText, const SRect& inContent,
                const SRect inButtons[3], const Uint8* inTitles[3])
{
    CContainerView* container = new CContainerView(inWindow, inContent);
    container->SetVisible(true);
    if (inBox.icon) {
        CIconView* icon = new CIconView(container, SRect(kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize));
        icon->SetIconID(inBox.icon);
        icon->SetVisible(true);
    }
    if (!IsEmpty(inBox.message)) {
        CLabelView* label = new CLabelView(container, inText);
        // Outside 1 to 3, so TrackMsgBoxWin ignores a hit on the text.
        label->mID = 4;
        label->SetText(inBox.message + 1, inBox.message[0]);
        label->SetVisible(true);
    } else {
        CPictureView* picture = new CPictureView(container, inText);
        picture->mRez.Reload('PIXM', inBox.picture);
        picture->SetVisible(true);
    }
    CButtonView* buttons[3] = {};
    for (Uint32 i = 0; i < 3; i++)
        if (inTitles[i])
            buttons[i] = MakeButton(container, inButtons[i], i + 1, inTitles[i]);
    // The first button exists in every box, as MakeMsgBoxWin puts kOK in place of an empty title.
    buttons[0]->SetDefault(true);
    container->mDefaultView = buttons[0];
    // Cancel goes to button 3, else to button 2; with a single button it stays null.
    container->mCancelView = buttons[2] ? buttons[2] : buttons[1];
}

} // namespace

CWindow* MakeMsgBoxWin(const SMsgBox& inBox)
{
    const bool hasMessage = !IsEmpty(inBox.message);
    if (!hasMessage && !inBox.picture)
        __Fail(kErrBadArgument);

    const Uint8* titles[3] = {IsEmpty(inBox.button1) ? kOK : inBox.button1,
                              IsEmpty(inBox.button2) ? nullptr : inBox.button2,
                              IsEmpty(inBox.button2) || IsEmpty(inBox.button3) ? nullptr : inBox.button3};

    const Int32 left = inBox.icon ? kTextLeftBesideIcon : kMargin;
    SRect text(left, kMargin, left + kTextWidth, kMargin);
    // The bottom of 32767 leaves the measuring free to grow downwards; only the height is taken
    // from it.
    text.bottom = kMargin + (hasMessage ? TextHeight(inBox.message, SRect(left, kMargin, left + kTextWidth, 32767))
                                        : kPictureSize);
    if (!hasMessage)
        text.right = left + kPictureSize;

    // The two cases meet without a jump: a height of 50 gives 10 + 50 + 10 = 70, the fixed row.
    const Int32 y = text.GetHeight() > kTallText ? text.bottom + 10 : kButtonRow;
    SRect buttons[3];
    buttons[0] = SRect(text.right - 90, y - 3, text.right, y + 23);
    // A lone button without an icon is centred under the text: 10 + (275 - 90) / 2 = 102 for a
    // message, 15 for a picture.
    if (!inBox.icon && !titles[1]) {
        const Int32 centre = text.left + (text.GetWidth() - 90) / 2;
        buttons[0] = SRect(centre, y - 3, centre + 90, y + 23);
    }
    // Further buttons run leftwards with gaps of 16. With an icon and a message, the three start
    // at 245, 145 and 45. The first stands 3 higher and lower than these.
    buttons[1] = SRect(buttons[0].left - 100, y, buttons[0].left - 16, y + 20);
    buttons[2] = SRect(buttons[1].left - 100, y, buttons[1].left - 16, y + 20);

    const SRect content(0, 0, text.right + kMargin, y + 30);
    CWindow* window = new CWindow(content, windowLayer_Modal, 0, 0);
    // Until it is returned the window belongs to this function, so a failure while filling it must
    // delete it here.
    try {
        window->SetAutoBounds(windowPos_Alert, 0);
        if (!IsEmpty(inBox.title))
            UWindow::SetTitle(window->mWindow, inBox.title);
        BuildViews(window, inBox, text, content, buttons, titles);
    } catch (...) {
        delete window;
        throw;
    }
    return window;
}

namespace {

// The dialog of item id, its message formatted into outMessage (length-prefixed).
CWindow* MakeFromItem(Int32 inID, Int32& outSound, va_list inArgs, Uint8 outMessage[256])
{
    TRezObj* rez = URez::SearchChain(kMsgBoxRezType, inID);
    if (!rez)
        __Fail(kErrRezNotFound);
    THdlObj* item = URez::LoadItem(rez, kMsgBoxRezType, inID);
    CWindow* window;
    // The button titles and the window title point into the item, so the window is built while the
    // item is loaded and locked. The lock ends with this block, before either release.
    try {
        StHdlLock lock(item);
        SMsgBox box = _ReadMsgBoxItem(lock.Data(), UMemory::GetSize(item), inArgs, outMessage);
        outSound = box.sound;
        window = MakeMsgBoxWin(box);
    } catch (...) {
        URez::ReleaseItem(rez, kMsgBoxRezType, inID);
        throw;
    }
    URez::ReleaseItem(rez, kMsgBoxRezType, inID);
    return window;
}

} // namespace

CWindow* MakeMsgBoxWin(Int32 inID, Int32& outSound, va_list inArgs)
{
    Uint8 message[256];
    return MakeFromItem(inID, outSound, inArgs, message);
}

Uint16 TrackMsgBoxWin(CWindow* inWindow)
{
    CheckObject(inWindow);
    UWindow::SetVisible(inWindow->mWindow, windowShow_Front);
    for (;;) {
        inWindow->ProcessModal();
        // Any other ID, such as the label's 4, goes round the loop again.
        const Uint32 id = inWindow->GetHitID();
        if (id >= 1 && id <= 3)
            return Uint16(id);
    }
}

namespace {

// Tests answer through the modal seam; the box is built all the same.
Uint16 RunBox(CWindow* inWindow, Int32 inSound, const Uint8* inMessage)
{
    // Owns the window from here on and deletes it whether an answer comes or something throws.
    try {
        PlaySound(inSound);
        Uint16 answer;
        if (gModalDialogProc)
            answer = Uint16(gModalDialogProc(kModalDialogMsgBox, inMessage, nullptr, 0));
        else
            answer = TrackMsgBoxWin(inWindow);
        delete inWindow;
        return answer;
    } catch (...) {
        delete inWindow;
        throw;
    }
}

} // namespace

Uint16 MsgBox(Int32 inID, ...)
{
    va_list args;
    va_start(args, inID);
    Int32 sound = 0;
    Uint8 message[256];
    CWindow* window;
    // The argument list must be ended on the failing path too, hence the catch.
    try {
        window = MakeFromItem(inID, sound, args, message);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    // The message lives in this function's buffer, so it is still valid after MakeFromItem has
    // released the item.
    return RunBox(window, sound, message);
}

Uint16 MsgBox(const SMsgBox& inBox)
{
    // For a picture box the message handed on may be null, whereas the item form passes a
    // zero-length string.
    return RunBox(MakeMsgBoxWin(inBox), inBox.sound, inBox.message);
}
