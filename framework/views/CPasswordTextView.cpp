// The password field (twin: CPasswordTextView.h). Password bytes never lie in freed memory
// unwiped: every change builds the new password in a fresh handle and wipes the old one.
#include "CPasswordTextView.h"

#include "UClipboard.h"
#include "UError.h"
#include "UGraphics.h"
#include "UMemory.h"
#include "UText.h"
#include "UTextField.h"
#include "UTimer.h"

namespace {

// The framework's command key, never set on this platform; taken as Control.
const Uint16 kModCommand = 0x0010;

// Not a memset the compiler may drop for memory about to be freed.
void Wipe(void* ioData, Uint32 inSize)
{
    // Writes through a volatile pointer count as observable, so the compiler has to keep them.
    volatile Uint8* p = static_cast<volatile Uint8*>(ioData);
    for (Uint32 i = 0; i < inSize; i++)
        p[i] = 0;
}

void WipeAndDispose(THdlObj* inHdl)
{
    if (!inHdl)
        return;
    {
        // The inner block ends the lock before the handle is disposed of.
        StHdlLock data(inHdl);
        Wipe(data.Data(), UMemory::GetSize(inHdl));
    }
    UMemory::Dispose(inHdl);
}

// Holds password bytes on the stack for one change and wipes them at the end.
class StPasswordBuffer {
public:
    StPasswordBuffer() = default;
    // Runs on every way out of the scope, including an exception from an allocation.
    ~StPasswordBuffer() { Wipe(mBytes, sizeof(mBytes)); }
    StPasswordBuffer(const StPasswordBuffer&) = delete;
    StPasswordBuffer& operator=(const StPasswordBuffer&) = delete;

    Uint8* Data() { return mBytes; }

private:
    Uint8 mBytes[kMaxPasswordSize + 1];
};

// SetPassword shows the first inSize of these, so the array is as long as the longest password.
const Uint8 kStars[kMaxPasswordSize] = {'*', '*', '*', '*', '*', '*', '*', '*', '*', '*', '*', '*', '*', '*',
                                        '*', '*', '*', '*', '*', '*', '*', '*', '*', '*', '*', '*', '*', '*',
                                        '*', '*', '*'};

}  // namespace

CPasswordTextView::CPasswordTextView(CViewHandler* inHandler, const SRect& inBounds)
    : CView(inHandler, inBounds), mEditText(nullptr), mPassword(UMemory::NewHandle(0))
{
    // The destructor does not run when a constructor throws, so both members are released here.
    // The password is still empty then and needs no wipe.
    try {
        mEditText = UEditText::New(inBounds, 0);
        UEditText::SetActive(mEditText, false);
        UEditText::SetRef(mEditText, this);
        UEditText::SetDrawHandler(mEditText, TextDrawHandler);
    } catch (...) {
        UEditText::Dispose(mEditText);
        UMemory::Dispose(mPassword);
        throw;
    }
}

CPasswordTextView::~CPasswordTextView()
{
    // The timer goes first because its handler blinks the caret of the text field disposed of
    // below.
    UTimer::Dispose(mCaretTimer);
    WipeAndDispose(mPassword);
    UEditText::Dispose(mEditText);
}

// --- the password

void CPasswordTextView::SetPassword(const void* inData, Uint32 inSize)
{
    if (inSize > kMaxPasswordSize)
        inSize = kMaxPasswordSize;
    // Allocated before the old handle is wiped, so a failure here leaves the current password in
    // place. Input over the limit has already been cut.
    THdlObj* fresh = UMemory::NewHandle(inData, inSize);
    WipeAndDispose(mPassword);
    mPassword = fresh;
    // One star per password byte: KeyDown relies on this to use the field's selection offsets as
    // offsets into the password.
    UEditText::SetText(mEditText, kStars, inSize);
}

void CPasswordTextView::SetText(const void* inData, Uint32 inSize)
{
    SetPassword(inData, inSize);
}

bool CPasswordTextView::IsEmpty()
{
    return UMemory::GetSize(mPassword) == 0;
}

void CPasswordTextView::SetDummyPassword()
{
    TImageObj* image = UGraphics::GetDummyImage();
    UGraphics::SetFont(image, UEditText::GetFont(mEditText));
    Uint32 star = UGraphics::GetCharWidth(image, '*');
    // As many stars as fit the width: 100 wide with a star of 6 gives 16. A zero star width or a
    // negative view width gives 0, and the stored password is then left as it was.
    Uint32 n = star ? Uint32(mBounds.GetWidth() > 0 ? mBounds.GetWidth() : 0) / star : 0;
    if (n) {
        StPasswordBuffer dummy;
        if (n > kMaxPasswordSize)
            n = kMaxPasswordSize;
        UMemory::Fill(dummy.Data(), n, 'x');
        SetPassword(dummy.Data(), n);
    }
    // Until a key edit clears it, this flag keeps mouse events from the text field and makes
    // KeyDown refuse the caret keys.
    mIsDummy = true;
}

bool CPasswordTextView::Paste()
{
    THdlObj* clip = UClipboard::GetData("text/plain");
    // With no text to paste the key still counts as handled.
    if (!clip)
        return true;
    try {
        StHdlLock data(clip);
        // Replaces the whole password, not just the selected part.
        SetPassword(data.Data(), UMemory::GetSize(clip));
    } catch (...) {
        // The fetched handle holds a password in the clear, so it is wiped on the failure path as
        // well.
        WipeAndDispose(clip);
        throw;
    }
    WipeAndDispose(clip);
    return true;
}

// --- keys

bool CPasswordTextView::KeyDown(const SKeyMsgData& inMsg)
{
    const Uint8 code = Uint8(inMsg.keyCode), ch = Uint8(inMsg.keyChar);
    if (mIsDummy && code >= key_Home && code <= key_Right)
        return false;
    // left to the container, so that Return presses its default button; Num Lock is no edit
    if (code == key_Return || code == key_Enter || code == key_NumLock)
        return false;

    const bool control = inMsg.mods & (mod_Control | kModCommand);
    bool taken;
    if (control && ch == 'v')
        taken = Paste();
    else if (code == key_Backspace || code == key_Delete) {
        // Either key clears the whole password, whatever is selected.
        SetPassword(nullptr, 0);
        taken = true;
    } else if (UText::IsPrinting(ch)) {
        // other chords would store a byte without its star: refused
        if (control)
            return false;
        Uint32 s, e;
        UEditText::GetSelect(mEditText, s, e);
        const Uint32 size = UMemory::GetSize(mPassword);
        // The size after replacing the selection: 8 bytes with 2 to 5 selected gives 8 - 3 + 1 =
        // 6. A key that would exceed the limit is refused before anything changes.
        if (size - (e - s) + 1 > kMaxPasswordSize)
            return false;
        StPasswordBuffer bytes;
        // Splices head, new character and tail. With 5 bytes and 1 to 3 selected, byte 0 is kept,
        // the character goes to 1, and bytes 3 and 4 follow, making 4 bytes.
        UMemory::Read(mPassword, 0, bytes.Data(), s);
        bytes.Data()[s] = ch;
        UMemory::Read(mPassword, e, bytes.Data() + s + 1, size - e);
        THdlObj* fresh = UMemory::NewHandle(bytes.Data(), size - (e - s) + 1);
        WipeAndDispose(mPassword);
        mPassword = fresh;
        SKeyMsgData star = inMsg;
        // The field receives a star for the real character and replaces the same selection, which
        // keeps its text in step with the password.
        star.keyChar = '*';
        taken = UEditText::KeyChar(mEditText, star);
    } else
        taken = UEditText::KeyChar(mEditText, inMsg);

    // The change is reported once, and not again while mHasChanged stays set.
    if (!mHasChanged) {
        mHasChanged = true;
        Hit(hitType_Change, 1, 0);
    }
    mIsDummy = false;
    return taken;
}

bool CPasswordTextView::KeyRepeat(const SKeyMsgData& inMsg)
{
    return KeyDown(inMsg);
}

void CPasswordTextView::KeyUp(const SKeyMsgData&) {}

// --- mouse

void CPasswordTextView::MouseDown(const SMouseMsgData& inMsg)
{
    CView::MouseDown(inMsg);
    // The base class always gets the event, but a click must not alter the selection of a dummy's
    // stars. The other mouse handlers follow the same rule.
    if (!mIsDummy)
        UEditText::MouseDown(mEditText, inMsg);
}

void CPasswordTextView::MouseUp(const SMouseMsgData& inMsg)
{
    CView::MouseUp(inMsg);
    if (!mIsDummy)
        UEditText::MouseUp(mEditText, inMsg);
}

void CPasswordTextView::MouseEnter(const SMouseMsgData& inMsg)
{
    CView::MouseEnter(inMsg);
    if (!mIsDummy)
        UEditText::MouseEnter(mEditText, inMsg);
}

void CPasswordTextView::MouseMove(const SMouseMsgData& inMsg)
{
    CView::MouseMove(inMsg);
    if (!mIsDummy)
        UEditText::MouseMove(mEditText, inMsg);
}

void CPasswordTextView::MouseLeave(const SMouseMsgData& inMsg)
{
    CView::MouseLeave(inMsg);
    if (!mIsDummy)
        UEditText::MouseLeave(mEditText, inMsg);
}

// --- state, caret and drawing

void CPasswordTextView::SelectAllStars()
{
    UEditText::SetSelect(mEditText, 0, 0xFFFFFFFF);
}

void CPasswordTextView::UpdateActive()
{
    const bool active = mState == viewState_Focus && mIsEnabled;
    UEditText::SetActive(mEditText, active);
    // A running timer is kept, so repeated calls never start a second one.
    if (active && !mCaretTimer)
        mCaretTimer = UTimer::StartNew(TimerHandler, this, UText::GetCaretTime(), true);
    else if (!active) {
        UTimer::Dispose(mCaretTimer);
        // Cleared so that the next activation starts a new timer.
        mCaretTimer = nullptr;
    }
}

bool CPasswordTextView::ChangeState(Uint16 inState)
{
    if (mState == inState)
        return false;
    mState = Uint8(inState);
    // With all stars selected, the first typed character replaces the entire dummy: KeyDown sees a
    // selection from 0 to the full size and keeps only the new byte.
    if (inState == viewState_Focus && mIsDummy)
        SelectAllStars();
    // Reads mState, so it has to come after the assignment.
    UpdateActive();
    return true;
}

bool CPasswordTextView::SetEnable(bool inEnable)
{
    if (bool(mIsEnabled) == inEnable)
        return false;
    mIsEnabled = inEnable;
    UpdateActive();
    return true;
}

bool CPasswordTextView::TabFocusNext()
{
    if (!CView::TabFocusNext())
        return false;
    // Only once the base class has moved the focus; typing then replaces the old password as a
    // whole.
    SelectAllStars();
    return true;
}

bool CPasswordTextView::TabFocusPrev()
{
    if (!CView::TabFocusPrev())
        return false;
    SelectAllStars();
    return true;
}

void CPasswordTextView::Timer(TTimerObj*)
{
    // Reached only while the field is focused and enabled, since UpdateActive removes the timer
    // otherwise.
    UEditText::BlinkCaret(mEditText);
}

void CPasswordTextView::Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth)
{
    UEditText::Draw(mEditText, inImage, inUpdate, inDepth);
}

bool CPasswordTextView::SetBounds(const SRect& inBounds)
{
    if (!CView::SetBounds(inBounds))
        return false;
    // The text field keeps its own rectangle and follows only when the base class accepts the new
    // one.
    UEditText::SetBounds(mEditText, inBounds);
    return true;
}

void CPasswordTextView::TextDrawHandler(SEditText* inText, const SRect& inRect)
{
    // The constructor stored the view as the field's reference, which is how this static handler
    // finds the view to redraw.
    static_cast<CPasswordTextView*>(UEditText::GetRef(inText))->Refresh(inRect);
}

CScrollerView* MakePasswordBoxView(CViewHandler* inHandler, const SRect& inBounds, Uint16 inOptions,
                                   CPasswordTextView** outView)
{
    // The lambda creates the password view once the helper has a scroller and content rectangle to
    // give it.
    return MakeFieldBox(inHandler, inBounds, inOptions, outView, [](CScrollerView* inScroller, const SRect& inContent) {
        return new CPasswordTextView(inScroller, inContent);
    });
}
