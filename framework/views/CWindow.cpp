// CWindow and the window list; twin of CWindow.h.
#include "CWindow.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CSnapWindows.h"
#include "UApplication.h"
#include "UDragAndDrop.h"
#include "UError.h"
#include "UMouse.h"

// A window enters in its constructor and leaves in its destructor, so neither callers nor
// subclasses add or remove themselves. Windows still listed when this object is destroyed are
// deleted with it.
CWindowList gWindowList;

namespace {

// One receiver serves all windows. While it is null, hits of windows that are not modal are
// dropped.
TMessageProc sWindowHitProc = nullptr;

// A queued hit: the link, then the hit's header and data bytes.
CLink* NewQueuedHit(const SHitMsgData& inHit)
{
    // Only the used part of the record is kept: a hit with 4 data bytes takes 26 + 4 = 30 bytes
    // after the link.
    const Uint32 size = kHitHeaderSize + std::min<Uint32>(inHit.dataSize, kMaxHitData);
    void* block = UMemory::New(sizeof(CLink) + size);
    // The link is built at the start of the block, so disposing of the link frees the hit bytes
    // with it.
    CLink* link = new (block) CLink;
    std::memcpy(reinterpret_cast<Uint8*>(link + 1), &inHit, size);
    return link;
}

const Uint8* QueuedHit(const CLink* inLink)
{
    return reinterpret_cast<const Uint8*>(inLink + 1);
}

// Only the addresses are compared: a view that is gone is never touched.
bool HoldsView(CViewContainer* inContainer, const CView* inView)
{
    CView* view;
    for (Uint32 i = 0; inContainer->GetNextView(view, i);) {
        if (view == inView)
            return true;
        // A view that is itself a container is searched to its full depth before the next sibling.
        if (CViewContainer* inner = dynamic_cast<CViewContainer*>(view); inner && HoldsView(inner, inView))
            return true;
    }
    return false;
}

template <class TMsg>
const TMsg* MessageData(const void* inData, Uint32 inDataSize)
{
    // A message too short for its record gives null, which HandleMessage takes as nothing to do;
    // extra bytes are ignored.
    return inDataSize >= sizeof(TMsg) ? static_cast<const TMsg*>(inData) : nullptr;
}

} // namespace

// --- construction and destruction

CWindow::CWindow(const SRect& inBounds, Uint16 inLayer, Uint16 inOptions, Uint16 inStyle)
    : mWindow(nullptr), mType(0), mIsModal(0)
{
    mWindow = UWindow::New(inBounds, inLayer, inOptions, Int16(inStyle));
    // When a constructor throws, its own destructor does not run, so the native window has to be
    // disposed of here before the error goes on.
    try {
        // GetFront relies on this reference to get from the native window back to its CWindow.
        UWindow::SetRef(mWindow, this);
        UWindow::SetMessageHandler(mWindow, MessageHandler, this);
        gWindowList.AddWindow(this);
    } catch (...) {
        UWindow::Dispose(mWindow);
        throw;
    }
}

CWindow::~CWindow()
{
    // Posted hits carry this window as their context, so those still waiting must go before the
    // object does.
    if (sWindowHitProc)
        UApplication::FlushMessages(sWindowHitProc, this);
    gWindowList.RemoveWindow(this);
    FreeHits();
    // The view outlives the native window for a moment: the base destructor deletes it afterwards.
    // By then virtual calls reach the base class versions, so none of the overrides here run with
    // the null mWindow.
    UWindow::Dispose(mWindow);
    mWindow = nullptr;
}

void CWindow::SetWindowHitHandler(TMessageProc inProc)
{
    sWindowHitProc = inProc;
}

TMessageProc CWindow::GetWindowHitHandler()
{
    return sWindowHitProc;
}

// --- as the handler of its view

void CWindow::HandleInstall(CView* inView)
{
    if (inView == mView)
        return;
    // The new view learns the window's state before it is held, so it does not wait for the next
    // state message.
    if (inView)
        inView->ChangeState(UWindow::GetState(mWindow));
    // This deletes the view held before. mView is already null while that happens, so HandleRemove
    // returns early and hits in mHitQueue stay; GetHit gives null for their view.
    CSingleViewContainer::HandleInstall(inView);
    UWindow::Refresh(mWindow);
}

void CWindow::HandleRemove(CView* inView)
{
    if (!inView || inView != mView)
        return;
    CSingleViewContainer::HandleRemove(inView);
    // Hits waiting for a modal loop came from the tree that is leaving, so they are dropped with
    // it.
    FreeHits();
    UWindow::Refresh(mWindow);
}

void CWindow::HandleRefresh(CView*, const SRect& inRect)
{
    UWindow::Refresh(mWindow, inRect);
}

void CWindow::HandleHit(CView*, const SHitMsgData& inHit)
{
    const Uint32 dataSize = std::min<Uint32>(inHit.dataSize, kMaxHitData);
    // The hit is not acted on inside the view's call. It comes back later as msg_Hit, where
    // HandleMessage checks it with ReadHit and passes it to Hit, so the receiver may delete the
    // view without returning into its code.
    UWindow::PostMessage(mWindow, msg_Hit, &inHit, kHitHeaderSize + dataSize, kWindowMsgPriority);
}

void CWindow::HandleGetScreenDelta(CView*, Int32& outH, Int32& outV)
{
    SRect bounds;
    UWindow::GetBounds(mWindow, bounds);
    // The view's space starts at the window's content corner, so that corner is the delta: with
    // the window at (100, 50), view point (10, 10) is screen point (110, 60).
    outH = bounds.left;
    outV = bounds.top;
}

void CWindow::HandleCaptureMouse(CView*)
{
    UWindow::SetMouseCaptureWindow(mWindow);
}

void CWindow::HandleReleaseMouse(CView*)
{
    UWindow::ReleaseMouseCaptureWindow(mWindow);
}

TWindowObj* CWindow::HandleGetOwningWindow()
{
    return mWindow;
}

// --- bounds and drawing

void CWindow::SetBounds(const SRect& inBounds)
{
    UWindow::SetBounds(mWindow, inBounds);
    // Only the size reaches the view: bounds from (100, 50) to (500, 350) give it (0, 0, 400,
    // 300).
    if (mView)
        mView->SetBounds(SRect(0, 0, inBounds.GetWidth(), inBounds.GetHeight()));
}

void CWindow::BoundsChanged()
{
    if (!mView)
        return;
    SRect bounds;
    // The bounds are read back from the native window, since the message brings none that this
    // code uses.
    UWindow::GetBounds(mWindow, bounds);
    mView->SetBounds(SRect(0, 0, bounds.GetWidth(), bounds.GetHeight()));
}

void CWindow::Draw(const SRect& inArea)
{
    if (!mView || !UWindow::IsVisible(mWindow))
        return;
    // From here each path must close the drawing: EndDraw on success, AbortDraw on an error.
    TImageObj* image = UWindow::BeginDraw(mWindow, inArea);
    try {
        mView->DrawInOwner(image, inArea, UWindow::GetDepth(mWindow));
    } catch (const SError&) {
        // The refresh cannot repeat for ever on the same view, because DrawInOwner passes on only
        // a view's first failure and then draws its mark.
        UWindow::AbortDraw(mWindow);
        // a view failed for the first time: the repaint shows it as broken, the others as they are
        UWindow::Refresh(mWindow, inArea);
        throw;
    } catch (...) {
        UWindow::AbortDraw(mWindow);
        throw;
    }
    UWindow::EndDraw(mWindow);
}

void CWindow::StateChanged()
{
    if (mView)
        mView->ChangeState(UWindow::GetState(mWindow));
}

// --- events passed to the view

void CWindow::MouseDown(const SMouseMsgData& inMsg)
{
    if (!mView)
        return;
    // a click that activates the window finds the views already active, so the clicked view
    // takes the focus at once; the state message itself is still on its way
    mView->ChangeState(UWindow::GetState(mWindow));
    mView->MouseDown(inMsg);
}

void CWindow::MouseUp(const SMouseMsgData& inMsg)
{
    if (mView)
        mView->MouseUp(inMsg);
}

void CWindow::MouseEnter(const SMouseMsgData& inMsg)
{
    // Set before the view is told, so that a view choosing its own image in MouseEnter has the
    // last word.
    UMouse::SetImage(mouseImage_Standard);
    if (mView)
        mView->MouseEnter(inMsg);
}

void CWindow::MouseMove(const SMouseMsgData& inMsg)
{
    if (mView)
        mView->MouseMove(inMsg);
}

void CWindow::MouseLeave(const SMouseMsgData& inMsg)
{
    if (mView)
        mView->MouseLeave(inMsg);
}

void CWindow::MouseCaptureReleased()
{
    if (mView)
        mView->MouseCaptureReleased();
}

void CWindow::KeyDown(const SKeyMsgData& inMsg)
{
    // The view's answer is not used: a key it does not take goes no further from here.
    if (mView)
        mView->KeyDown(inMsg);
}

void CWindow::KeyUp(const SKeyMsgData& inMsg)
{
    if (mView)
        mView->KeyUp(inMsg);
}

void CWindow::KeyRepeat(const SKeyMsgData& inMsg)
{
    if (mView)
        mView->KeyRepeat(inMsg);
}

void CWindow::DragEnter(const SDragMsgData& inMsg)
{
    if (mView)
        mView->DragEnter(inMsg);
}

void CWindow::DragMove(const SDragMsgData& inMsg)
{
    if (mView)
        mView->DragMove(inMsg);
}

void CWindow::DragLeave(const SDragMsgData& inMsg)
{
    if (mView)
        mView->DragLeave(inMsg);
}

bool CWindow::Drop(const SDragMsgData& inMsg)
{
    if (mView && mView->Drop(inMsg)) {
        UDragAndDrop::AcceptDrop(inMsg.drag);
        return true;
    }
    // Every drop gets an answer, so a window without a view rejects it too.
    UDragAndDrop::RejectDrop(inMsg.drag);
    return false;
}

void CWindow::UserClose(const SMouseMsgData&)
{
    // The zeroed record leaves view null and dataSize 0, since no view reported this hit. Nothing
    // is closed here: the hit goes directly to Hit, and whoever receives it decides, so a modal
    // loop ends on the close box as on any other hit.
    SHitMsgData hit = {};
    hit.id = kWindowCloseHitID;
    hit.cmd = kWindowCloseHitID;
    hit.type = hitType_Close;
    hit.part = 1;
    Hit(hit);
}

void CWindow::UserZoom(const SMouseMsgData&)
{
    SRect bounds;
    // When there are no zoom bounds to apply the window stays as it is; otherwise SetBounds
    // resizes the view along with it.
    if (UWindow::GetZoomBounds(mWindow, SRect(0, 0, 5000, 5000), bounds))
        SetBounds(bounds);
}

// --- hits

void CWindow::Hit(const SHitMsgData& inHit)
{
    if (mIsModal) {
        // The record belongs to the caller and may be a local, as in HandleMessage and UserClose,
        // so the queue needs its own copy.
        CLink* link = NewQueuedHit(inHit);
        mHitQueue.AddLast(link);
        return;
    }
    if (!sWindowHitProc)
        return;
    const Uint32 dataSize = std::min<Uint32>(inHit.dataSize, kMaxHitData);
    // The window travels as the context, which is what the destructor uses to flush these
    // messages.
    UApplication::PostMessage(msg_WindowHit, &inHit, kHitHeaderSize + dataSize, kWindowMsgPriority, sWindowHitProc,
                              this);
}

// A quit given while a modal window is up (key commands run inside its loop too) ends every
// modal loop with a silent error: the application's loop, which the quit ends, lies under
// them, and a dialog waiting for its hit would keep the program running.
static void FailWhenQuitting()
{
    if (UApplication::IsQuitting())
        __Fail(kErrWrongState.type, kErrWrongState.id, __FILE__, __LINE__, false, true);
}

// One system message at a time: the key or click that gives the hit ends the loop, and the
// keys typed after it wait for what the hit brings (the next pane, the window behind a closed
// dialog) instead of all reaching this window as it was.
void CWindow::ProcessModal()
{
    // Set before the first message is processed, so that hits arriving in the loop are queued and
    // not posted to the application. It stays set after the loop, so later hits are queued as
    // well.
    mIsModal = 1;
    // A hit already waiting ends the loop at once, even when the application is quitting.
    // Otherwise the quit is tested before each sleep, because the message just processed may have
    // asked for it.
    while (!mHitQueue.mHead) {
        FailWhenQuitting();
        UApplication::ProcessAndSleep();
    }
}


bool CWindow::GetHit(SHitMsgData& outHit, Uint32 inMaxData)
{
    CLink* link = mHitQueue.RemoveFirst();
    if (!link)
        return false;
    const Uint8* hit = QueuedHit(link);
    std::memcpy(&outHit, hit, kHitHeaderSize);
    // The smallest limit wins: 40 bytes of data read with inMaxData 16 give dataSize 16, and the
    // other 24 are lost with the block. The fixed limit matters too, because the copied header can
    // name more than the block was made to hold.
    outHit.dataSize = Uint16(std::min<Uint32>({outHit.dataSize, inMaxData, kMaxHitData}));
    std::memcpy(outHit.data, hit + kHitHeaderSize, outHit.dataSize);
    UMemory::Dispose(link);
    // The view may have been deleted while the hit waited, so its pointer is checked only now,
    // when the hit is handed over.
    ForgetGoneView(outHit);
    return true;
}

bool CWindow::ReadHit(const void* inData, Uint32 inDataSize, SHitMsgData& outHit)
{
    if (inDataSize < kHitHeaderSize)
        return false;
    std::memcpy(&outHit, inData, kHitHeaderSize);
    // The check above keeps the subtraction from wrapping. A header claiming 100 bytes in a
    // message of 46 gives 46 - 26 = 20, so nothing past the message is read.
    outHit.dataSize = Uint16(std::min<Uint32>({outHit.dataSize, inDataSize - kHitHeaderSize, kMaxHitData}));
    std::memcpy(outHit.data, static_cast<const Uint8*>(inData) + kHitHeaderSize, outHit.dataSize);
    ForgetGoneView(outHit);
    return true;
}

void CWindow::ForgetGoneView(SHitMsgData& ioHit)
{
    if (ioHit.view && !HoldsView(this, ioHit.view))
        ioHit.view = nullptr;
}

Uint32 CWindow::GetHitID()
{
    CLink* link = mHitQueue.RemoveFirst();
    // Zero also stands for an empty queue, so views whose hits are read this way need a nonzero
    // mID.
    if (!link)
        return 0;
    Uint32 id;
    // Only the id is read; the rest of the hit, its data included, is discarded with the block.
    std::memcpy(&id, QueuedHit(link) + offsetof(SHitMsgData, id), sizeof(id));
    UMemory::Dispose(link);
    return id;
}

void CWindow::FreeHits()
{
    while (CLink* link = mHitQueue.RemoveFirst())
        UMemory::Dispose(link);
}

// --- placement

void CWindow::SetAutoBounds(Uint16 inPosition, Uint16 inScreen)
{
    SRect bounds;
    if (UWindow::GetAutoBounds(mWindow, inPosition, inScreen, bounds))
        SetBounds(bounds);
}

void CWindow::SetLocation(const SPoint& inTopLeft)
{
    SRect bounds;
    UWindow::GetBounds(mWindow, bounds);
    // Moves the rectangle as a whole, so the view keeps its size.
    bounds.MoveTo(inTopLeft.x, inTopLeft.y);
    SetBounds(bounds);
}

void CWindow::MakeKeepOnScreenWin()
{
    gSnapWindows.AddKeepOnScreenWin(mWindow);
}

CWindow* CWindow::GetFront(Uint16 inLayer)
{
    TWindowObj* front = UWindow::GetFront(inLayer);
    return front ? static_cast<CWindow*>(UWindow::GetRef(front)) : nullptr;
}

// --- messages

void CWindow::MessageHandler(void* inContext, void* inObject, Uint32 inMsg, const void* inData, Uint32 inDataSize)
{
    // The context must be the CWindow pointer the constructor registered. The virtual call lets a
    // subclass take messages first.
    static_cast<CWindow*>(inContext)->HandleMessage(inObject, inMsg, inData, inDataSize);
}

void CWindow::HandleMessage(void*, Uint32 inMsg, const void* inData, Uint32 inDataSize)
{
    // Messages without a case here are ignored.
    switch (inMsg) {
        case msg_Draw: {
            // The state message may still be waiting, so the views are brought up to date before
            // they draw.
            if (mView)
                mView->ChangeState(UWindow::GetState(mWindow));
            SRect area;
            // Takes the areas one by one until none is left; an error thrown by Draw leaves the
            // remaining ones for a later draw message.
            while (UWindow::GetRedrawRect(mWindow, area))
                Draw(area);
            return;
        }
        case msg_KeyDown:
        case msg_KeyUp:
        case msg_KeyRepeat:
            if (const SKeyMsgData* key = MessageData<SKeyMsgData>(inData, inDataSize)) {
                if (inMsg == msg_KeyDown)
                    KeyDown(*key);
                else if (inMsg == msg_KeyUp)
                    KeyUp(*key);
                else
                    KeyRepeat(*key);
            }
            return;
        case msg_MouseDown:
        case msg_MouseUp:
        case msg_MouseEnter:
        case msg_MouseLeave:
        case msg_MouseMove:
        case msg_UserClose:
        case msg_UserZoom: {
            const SMouseMsgData* mouse = MessageData<SMouseMsgData>(inData, inDataSize);
            if (!mouse)
                return;
            switch (inMsg) {
                case msg_MouseDown: MouseDown(*mouse); break;
                case msg_MouseUp: MouseUp(*mouse); break;
                case msg_MouseEnter: MouseEnter(*mouse); break;
                case msg_MouseLeave: MouseLeave(*mouse); break;
                case msg_MouseMove: MouseMove(*mouse); break;
                case msg_UserClose: UserClose(*mouse); break;
                // Only msg_UserZoom can get here. A mouse message added to the outer labels needs
                // its own case in this switch, or it would zoom the window.
                default: UserZoom(*mouse); break;
            }
            return;
        }
        case msg_CaptureReleased:
            MouseCaptureReleased();
            return;
        case msg_DragEnter:
        case msg_DragMove:
        case msg_DragLeave:
        case msg_Drop: {
            const SDragMsgData* drag = MessageData<SDragMsgData>(inData, inDataSize);
            if (!drag)
                return;
            switch (inMsg) {
                case msg_DragEnter: DragEnter(*drag); break;
                case msg_DragMove: DragMove(*drag); break;
                case msg_DragLeave: DragLeave(*drag); break;
                // Only msg_Drop is left here, on the same terms as the zoom case above.
                default: Drop(*drag); break;
            }
            return;
        }
        case msg_BoundsChanged:
            BoundsChanged();
            return;
        case msg_Hit: {
            SHitMsgData hit;
            // A message too short to be a hit is dropped.
            if (ReadHit(inData, inDataSize, hit))
                Hit(hit);
            return;
        }
        case msg_StateChanged:
            StateChanged();
            return;
    }
}

// --- the window list

CWindowList::~CWindowList()
{
    ClearWindowList();
}

void CWindowList::AddWindow(CWindow* inWindow)
{
    if (inWindow)
        AddItem(inWindow);
}

void CWindowList::RemoveWindow(CWindow* inWindow)
{
    if (inWindow)
        RemoveItem(inWindow);
}

void CWindowList::ClearWindowList()
{
    // The loop ends only because each window's destructor takes it out of this list. Starting
    // again from the first item also stays correct when deleting one window deletes others.
    while (CWindow* first = GetItem(1))
        delete first;
}
