// The system's drag objects behind UDragAndDrop(W).cpp: the data object and drop source of a
// drag the program starts, the format list, and one drop target per window.
#include "UDragAndDropOle(W).h"

#include <shellapi.h>

#include <cstring>
#include <cwchar>
#include <new>

#include "UApplication.h"
#include "UError.h"
#include "UMessageSys.h"
#include "UWindow(W).h"

// {6A0C2F31-5B8E-4D47-9C1A-3E2B7F0D5A11}
const IID IID_LW_DDDataObject = {0x6a0c2f31, 0x5b8e, 0x4d47, {0x9c, 0x1a, 0x3e, 0x2b, 0x7f, 0x0d, 0x5a, 0x11}};
// {6A0C2F32-5B8E-4D47-9C1A-3E2B7F0D5A11}
const IID IID_LWSDragRefPtr = {0x6a0c2f32, 0x5b8e, 0x4d47, {0x9c, 0x1a, 0x3e, 0x2b, 0x7f, 0x0d, 0x5a, 0x11}};

// Turns the table's portable medium into the system's constant. Formats the table lacks come out
// as memory blocks, as _DDMediumOfFormat answers for them.
DWORD _DDTymedOf(Uint16 inFormat)
{
    switch (_DDMediumOfFormat(inFormat)) {
        case dragMedium_Gdi:
            return TYMED_GDI;
        case dragMedium_File:
            return TYMED_FILE;
        default:
            return TYMED_HGLOBAL;
    }
}

FORMATETC _DDFormatEtc(Uint16 inFormat)
{
    // The -1 asks for the whole of the data rather than one page of it, and the null means no
    // target device, so nobody has to free one.
    FORMATETC fmt = {inFormat, nullptr, DVASPECT_CONTENT, -1, _DDTymedOf(inFormat)};
    return fmt;
}

namespace {

// The reference count every object shares: starts at 1, deletes itself at 0.
template <class I>
class TCounted : public I {
public:
    // Virtual because Release deletes through this base, and the derived destructors free arrays
    // and unlink targets.
    virtual ~TCounted() = default;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++mRefs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The new count is kept in a local, since the member is gone once the object has deleted
        // itself. The count is a plain integer, so an object's calls must not run on several
        // threads at once.
        const ULONG n = --mRefs;
        if (n == 0)
            delete this;
        return n;
    }

protected:
    // Shared QueryInterface: the object answers to IUnknown and to the one interface its class
    // names. Success adds a reference the caller must release; failure nulls the result.
    HRESULT Answer(REFIID inID, REFIID inOwn, void** outObject)
    {
        if (!outObject)
            return E_POINTER;
        if (inID == IID_IUnknown || inID == inOwn) {
            *outObject = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *outObject = nullptr;
        return E_NOINTERFACE;
    }

private:
    // The first reference belongs to whoever created the object, who must release it even after
    // handing the object to the system.
    ULONG mRefs = 1;
};

HGLOBAL CopyBlock(HGLOBAL inBlock)
{
    const SIZE_T size = ::GlobalSize(inBlock);
    const void* src = ::GlobalLock(inBlock);
    if (!src)
        return nullptr;
    // A fixed block's handle is also its address, which is why the copy below can write to it
    // without a lock. An empty source still gets 1 byte, so that a null result means failure.
    HGLOBAL copy = ::GlobalAlloc(GMEM_FIXED | GMEM_SHARE, size ? size : 1);
    if (copy)
        std::memcpy(copy, src, size);
    ::GlobalUnlock(inBlock);
    return copy;
}

wchar_t* CopyName(const wchar_t* inName)
{
    const size_t n = std::wcslen(inName);
    // Does not throw: the caller gets null and turns it into an error code. The extra character
    // holds the closing zero, and inName must not be null.
    wchar_t* copy = new (std::nothrow) wchar_t[n + 1];
    if (copy)
        std::memcpy(copy, inName, (n + 1) * sizeof(wchar_t));
    return copy;
}

// --- the data of a drag the program starts

class _DDDataObject : public TCounted<IDataObject> {
public:
    // The drag is neither owned nor counted, so it has to outlive this object and its use by any
    // receiver.
    explicit _DDDataObject(TDragObj* inDrag) : mDrag(inDrag) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inID, void** outObject) override
    {
        // A private question by which the program can find its running drag behind a data object.
        // The caller must not release the pointer it gets, and it is null when no drag is running.
        if (outObject && inID == IID_LWSDragRefPtr) {
            // not counted: the answer is a drag, not an object
            *outObject = _gDDData.running;
            return _gDDData.running ? S_OK : E_NOINTERFACE;
        }
        if (outObject && inID == IID_LW_DDDataObject) {
            *outObject = this;
            AddRef();
            return S_OK;
        }
        return Answer(inID, IID_IDataObject, outObject);
    }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* inFormat, STGMEDIUM* outMedium) override
    {
        if (!inFormat || !outMedium)
            return E_INVALIDARG;
        // The lookup comes before any promise is made, so a request for a format the drag lacks
        // never starts the making of files.
        SDragFlavor* f = Find(inFormat->cfFormat, inFormat->tymed);
        if (!f)
            return DV_E_FORMATETC;
        // The file list is useful to a target only once the files exist. A failed promise returns
        // here, before outMedium is touched.
        if (f->format == CF_HDROP) {
            const HRESULT promise = DeliverPromise();
            if (FAILED(promise))
                return promise;
        }
        // The medium lends the drag's own block or name instead of a copy. Each successful call
        // therefore adds a reference to this object, which the receiver gives back with
        // ReleaseStgMedium.
        std::memset(outMedium, 0, sizeof(*outMedium));
        if (f->fileName) {
            outMedium->tymed = TYMED_FILE;
            outMedium->lpszFileName = f->fileName;
        } else {
            outMedium->tymed = TYMED_HGLOBAL;
            outMedium->hGlobal = f->block;
        }
        // the receiver's release of the medium releases this object, never the block
        outMedium->pUnkForRelease = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* inFormat, STGMEDIUM* ioMedium) override
    {
        if (!inFormat || !ioMedium)
            return E_INVALIDARG;
        SDragFlavor* f = Find(inFormat->cfFormat, inFormat->tymed);
        if (!f)
            return DV_E_FORMATETC;
        // a caller's file name is wide text of a size nobody states: it cannot be filled safely
        if (f->fileName)
            return DV_E_TYMED;
        if (ioMedium->tymed != TYMED_HGLOBAL || !ioMedium->hGlobal)
            return DV_E_TYMED;
        // The caller's block must already be large enough, as it is never resized: a 40-byte
        // flavour does not go into a 32-byte block. The check runs before the promise, so a
        // refusal on size makes no files.
        const SIZE_T size = ::GlobalSize(f->block);
        if (::GlobalSize(ioMedium->hGlobal) < size)
            return STG_E_MEDIUMFULL;
        if (f->format == CF_HDROP) {
            const HRESULT promise = DeliverPromise();
            if (FAILED(promise))
                return promise;
        }
        void* dest = ::GlobalLock(ioMedium->hGlobal);
        const void* src = ::GlobalLock(f->block);
        if (dest && src)
            std::memcpy(dest, src, size);
        // Either lock may have failed alone, so each is undone by itself.
        if (src)
            ::GlobalUnlock(f->block);
        if (dest)
            ::GlobalUnlock(ioMedium->hGlobal);
        return dest && src ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* inFormat) override
    {
        if (!inFormat)
            return E_INVALIDARG;
        // Answers from the flavour list alone. A target may ask this repeatedly while the pointer
        // moves, and that must not make the promised files.
        return inFormat->dwAspect == DVASPECT_CONTENT && Find(inFormat->cfFormat, inFormat->tymed) ? S_OK : S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* outFormat) override
    {
        // A caller may try to free the device pointer even after an error, so it must not be left
        // unset.
        if (outFormat)
            outFormat->ptd = nullptr;
        ::MessageBeep(0);
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* inFormat, STGMEDIUM* inMedium, BOOL inRelease) override
    {
        if (!inFormat || !inMedium)
            return E_INVALIDARG;
        if (inMedium->tymed != TYMED_HGLOBAL && inMedium->tymed != TYMED_FILE)
            return DV_E_TYMED;
        HGLOBAL block = nullptr;
        wchar_t* name = nullptr;
        if (inMedium->tymed == TYMED_FILE) {
            if (!inMedium->lpszFileName)
                return E_INVALIDARG;
            // The name is copied whatever inRelease says, so the drag's name never depends on the
            // caller's string.
            name = CopyName(inMedium->lpszFileName);
            if (!name)
                return E_OUTOFMEMORY;
            if (inRelease)
                ::ReleaseStgMedium(inMedium);
        } else {
            if (!inMedium->hGlobal)
                return E_INVALIDARG;
            // With inRelease the drag gets its own copy and the caller's medium is released at
            // once. Without it the very handle passed in goes into the list, so the caller must
            // not free it after success.
            block = inRelease ? CopyBlock(inMedium->hGlobal) : inMedium->hGlobal;
            if (!block)
                return E_OUTOFMEMORY;
            if (inRelease)
                ::ReleaseStgMedium(inMedium);
        }
        try {
            _DDAppendFlavor(mDrag, inFormat->cfFormat, block, name);
        } catch (...) {
            // The name is this method's copy in both cases, but the block is only when inRelease
            // was set. Otherwise it is still the caller's after a failure.
            delete[] name;
            if (inRelease && block)
                ::GlobalFree(block);
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD inDirection, IEnumFORMATETC** outEnum) override
    {
        if (!outEnum)
            return E_INVALIDARG;
        *outEnum = nullptr;
        if (inDirection == DATADIR_SET)
            return E_NOTIMPL;
        if (inDirection != DATADIR_GET)
            return E_INVALIDARG;
        // The list is walked twice, first to size the array and then to fill it. The enumerator
        // makes its own copy, so the array is deleted here on success and failure alike; a throw
        // leaves outEnum null, which becomes the out-of-memory answer.
        ULONG count = 0;
        for (SDragFlavor* f = mDrag->flavors; f; f = f->next)
            count++;
        FORMATETC* formats = new (std::nothrow) FORMATETC[count ? count : 1];
        if (!formats)
            return E_OUTOFMEMORY;
        ULONG i = 0;
        for (SDragFlavor* f = mDrag->flavors; f; f = f->next)
            formats[i++] = _DDFormatEtc(f->format);
        try {
            *outEnum = _DDNewFormatEtcEnum(formats, count);
        } catch (...) {
        }
        delete[] formats;
        return *outEnum ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override
    {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    // The first flavour of the format whose medium the request allows.
    SDragFlavor* Find(CLIPFORMAT inFormat, DWORD inTymed)
    {
        // The request's medium is a set of bits, so one that allows both files and memory matches
        // either kind. The flavour's kind follows from whether it has a file name, not from the
        // table. Of two flavours with the same format and kind, the earlier one is served.
        for (SDragFlavor* f = mDrag->flavors; f; f = f->next)
            if (f->format == inFormat && (inTymed & (f->fileName ? TYMED_FILE : TYMED_HGLOBAL)))
                return f;
        return nullptr;
    }

    // The promised files are made before their list goes to a target outside the program.
    HRESULT DeliverPromise()
    {
        TDragObj* running = _gDDData.running;
        // Only the drag now being tracked can have a promise to keep; any other data object simply
        // hands out what it holds.
        if (running != mDrag)
            return S_OK;
        // A failure is remembered, so later requests of the same drag fail too instead of handing
        // out a list of files that were not made.
        if (_gDDData.promiseFailed)
            return E_FAIL;
        // The files are made once, and only after the button was let go outside the program's own
        // windows. A target that looks at the list while the pointer is still moving gets it
        // without starting the handler. Both the handler and its reference value must be set.
        if (!_gDDData.dropping || _gDDData.overOwnWindow || _gDDData.promiseDelivered || !running->sendProc
            || !running->sendRef)
            return S_OK;
        // Set before the call, because the loop below runs the application and another request may
        // arrive meanwhile; it must not start the handler again.
        _gDDData.promiseDelivered = true;
        running->promiseDone = false;
        // nothing may unwind into the system's code that called us
        try {
            // The handler gets promiseDone by reference and may return before the work is
            // finished. The drag must stay alive until the flag is set, as the loop reads it after
            // each round of messages.
            running->sendProc(running, 1, 0, running->sendRef, running->promiseDone);
            while (!running->promiseDone)
                UApplication::ProcessAndSleep();
        } catch (const SError& err) {
            // The target sees just a failure code, so the error itself is posted to the
            // application as a message. If posting fails as well, the target still gets its
            // failure.
            _gDDData.promiseFailed = true;
            try {
                UApplication::PostMessage(msg_Error, &err, sizeof(err), kErrorMsgPriority);
            } catch (...) {
            }
            return E_FAIL;
        } catch (...) {
            _gDDData.promiseFailed = true;
            return E_FAIL;
        }
        return S_OK;
    }

    TDragObj* mDrag;
};

// --- the feedback of the system's drag loop

class _DDDropSource : public TCounted<IDropSource> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inID, void** outObject) override
    {
        return Answer(inID, IID_IDropSource, outObject);
    }

    // The system asks this during its drag loop. Cancel is tested first, so Escape wins even when
    // the button is released at the same moment.
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL inEscape, DWORD inKeyState) override
    {
        if (inEscape)
            return DRAGDROP_S_CANCEL;
        if (inKeyState & MK_LBUTTON)
            return S_OK;
        // From here on DeliverPromise may make the files. The flag has to be set before the system
        // calls the target's drop, and a cancelled drag never gets here.
        _gDDData.dropping = true;
        return DRAGDROP_S_DROP;
    }

    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// --- the formats a drag offers

class _DDFormatEtcEnum : public TCounted<IEnumFORMATETC> {
public:
    // Takes its own copy of the formats, so the caller may free its array at once. The start
    // position is a parameter so that a clone continues where its source stands. The copy is
    // shallow, so device pointers in the array would be shared.
    _DDFormatEtcEnum(const FORMATETC* inFormats, ULONG inCount, ULONG inPos)
        : mFormats(new FORMATETC[inCount ? inCount : 1]), mCount(inCount), mPos(inPos)
    {
        std::memcpy(mFormats, inFormats, inCount * sizeof(FORMATETC));
    }
    ~_DDFormatEtcEnum() override { delete[] mFormats; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inID, void** outObject) override
    {
        return Answer(inID, IID_IEnumFORMATETC, outObject);
    }

    HRESULT STDMETHODCALLTYPE Next(ULONG inCount, FORMATETC* outFormats, ULONG* outFetched) override
    {
        if (!outFormats)
            return E_INVALIDARG;
        ULONG n = 0;
        // Hands out what is left when more is asked for. With 4 formats and position 3, a request
        // for 2 gives 1, moves to 4 and answers S_FALSE.
        while (n < inCount && mPos < mCount)
            outFormats[n++] = mFormats[mPos++];
        if (outFetched)
            *outFetched = n;
        return n == inCount ? S_OK : S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE Skip(ULONG inCount) override
    {
        // Comparing with the remainder, not adding first, keeps a huge count from wrapping. It
        // relies on the position never exceeding the count. At position 3 of 4, skipping 1
        // succeeds, while skipping 2 stops at 4 with S_FALSE.
        if (inCount > mCount - mPos) {
            mPos = mCount;
            return S_FALSE;
        }
        mPos += inCount;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Reset() override
    {
        mPos = 0;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** outEnum) override
    {
        if (!outEnum)
            return E_INVALIDARG;
        *outEnum = nullptr;
        try {
            *outEnum = new _DDFormatEtcEnum(mFormats, mCount, mPos);
        } catch (...) {
            // Both the object and its array are allocated with throwing new; the exception must
            // not leave a method the system calls.
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

private:
    FORMATETC* mFormats;
    ULONG mCount;
    ULONG mPos;
};

// --- one window's drop target

class _DDDropTarget;

// Every live target, so that a window going away detaches its own.
_DDDropTarget* sTargets = nullptr;

// Turns the system's drag calls over one window into the window's drag messages. Between entering
// and leaving or dropping it keeps one TDragObj that stands for the foreign or own data, and the
// views write their choice of action and verdict into it.
class _DDDropTarget : public TCounted<IDropTarget> {
public:
    explicit _DDDropTarget(TWindowObj* inWindow) : mWindow(inWindow), mNext(sTargets) { sTargets = this; }
    ~_DDDropTarget() override
    {
        FreeDrag();
        // Walks the links rather than the targets, so the head needs no special case when this one
        // is taken out.
        for (_DDDropTarget** t = &sTargets; *t; t = &(*t)->mNext)
            if (*t == this) {
                *t = mNext;
                break;
            }
    }

    // Every target of the window forgets it.
    static void DetachAll(TWindowObj* inWindow)
    {
        // Targets stay in the list, because the system may still hold references to them. With the
        // window cleared, Deliver sends nothing more.
        for (_DDDropTarget* t = sTargets; t; t = t->mNext)
            if (t->mWindow == inWindow)
                t->mWindow = nullptr;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inID, void** outObject) override
    {
        return Answer(inID, IID_IDropTarget, outObject);
    }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* inData, DWORD inKeys, POINTL inPt, DWORD* ioEffect) override
    {
        // Keeps DeliverPromise from making files for a drag that is over the program's own window.
        // Leaving and dropping clear it again.
        _gDDData.overOwnWindow = true;
        FreeDrag();
        // If this fails the drag stays null: nothing is delivered, the action reads as none and
        // the system shows that no drop is possible.
        mDrag = new (std::nothrow) TDragObj();
        if (mDrag && inData) {
            mDrag->sender = inData;
            // Keeps the data object alive while the views read from the drag.
            inData->AddRef();
        }
        mPoint = inPt;
        mKeys = inKeys;
        mEffect = DispatchDrag(msg_DragEnter, inKeys, inPt);
        if (ioEffect)
            *ioEffect = mEffect;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE DragOver(DWORD inKeys, POINTL inPt, DWORD* ioEffect) override
    {
        // The system repeats this call even when nothing changes. The views hear of it only when
        // the point or the keys differ, and otherwise the last effect is given again.
        if (inPt.x != mPoint.x || inPt.y != mPoint.y || inKeys != mKeys) {
            mPoint = inPt;
            mEffect = DispatchDrag(msg_DragMove, inKeys, inPt);
            mKeys = inKeys;
        }
        if (ioEffect)
            *ioEffect = mEffect;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE DragLeave() override
    {
        // The system gives no position on leaving, so the last one known is sent. The message goes
        // out before the drag is freed, as the views still receive it.
        Deliver(msg_DragLeave, 0, mPoint);
        FreeDrag();
        _gDDData.overOwnWindow = false;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD inKeys, POINTL inPt, DWORD* ioEffect) override
    {
        mPoint = inPt;
        // The data object passed in is not needed, since the drag has held it from DragEnter on.
        DispatchDrag(msg_Drop, inKeys, inPt);
        // The system sends no leave after a drop, so the window gets one here and can end its drag
        // state the same way in both cases.
        Deliver(msg_DragLeave, inKeys, inPt);
        // Read after both messages and before the drag is freed. The effect reported for a drop
        // depends on this verdict alone, not on the action, so an accepted move is reported as a
        // copy.
        const bool accepted = UDragAndDrop::IsAccepted(mDrag);
        if (ioEffect)
            *ioEffect = accepted ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        FreeDrag();
        _gDDData.overOwnWindow = false;
        return S_OK;
    }

    // The window's drag message, and the effect of the action its views chose.
    DWORD DispatchDrag(Uint32 inMsg, DWORD inKeys, POINTL inPt)
    {
        Deliver(inMsg, inKeys, inPt);
        // Read after delivery, so that the choice the views have just made counts. A null drag
        // reads as no action.
        switch (UDragAndDrop::GetDragAction(mDrag)) {
            case dragAction_None:
                return DROPEFFECT_NONE;
            case dragAction_Move:
                return DROPEFFECT_MOVE;
            case dragAction_Link:
                return DROPEFFECT_LINK;
            default:
                return DROPEFFECT_COPY;
        }
    }

private:
    // Nothing reaches a window that has gone, and nothing unwinds into the system's code.
    void Deliver(Uint32 inMsg, DWORD inKeys, POINTL inPt)
    {
        if (!mWindow || !mDrag)
            return;
        try {
            _WNDispatchDrag(mWindow, mDrag, inMsg, inKeys, SPoint(inPt.x, inPt.y));
        } catch (...) {
        }
    }

    void FreeDrag()
    {
        // Dispose ignores null, so this may run with no drag at hand, as it does on the first
        // DragEnter and in the destructor after a drop.
        UDragAndDrop::Dispose(mDrag);
        mDrag = nullptr;
    }

    // Null once the window has gone; the target itself may live on until the system lets go of it.
    TWindowObj* mWindow;
    _DDDropTarget* mNext;
    TDragObj* mDrag = nullptr;
    POINTL mPoint = {};
    DWORD mKeys = 0;
    // The answer to the last message delivered, repeated by DragOver while nothing changes.
    DWORD mEffect = DROPEFFECT_NONE;
};

} // namespace

// The caller owns the one reference it gets, as with the other makers below. They throw when
// memory runs out, so they must not be called unguarded from a method the system calls.
IDataObject* _DDNewDataObject(TDragObj* inDrag)
{
    return new _DDDataObject(inDrag);
}

IDropSource* _DDNewDropSource()
{
    return new _DDDropSource();
}

IEnumFORMATETC* _DDNewFormatEtcEnum(const FORMATETC* inFormats, ULONG inCount)
{
    return new _DDFormatEtcEnum(inFormats, inCount, 0);
}

IDropTarget* _DDNewDropTarget(TWindowObj* inWindow)
{
    return new _DDDropTarget(inWindow);
}

// Fills a received drag's flavour list from its sender. A drag the program started has no sender
// and keeps the list it was built with.
void _DDBuildFlavList(TDragObj* inDrag)
{
    if (inDrag->flavorsBuilt || !inDrag->sender)
        return;
    // Set before asking, so a sender that fails is not asked again and the list stays as far as it
    // got.
    inDrag->flavorsBuilt = true;
    IEnumFORMATETC* formats = nullptr;
    if (FAILED(inDrag->sender->EnumFormatEtc(DATADIR_GET, &formats)) || !formats)
        return;
    FORMATETC fmt;
    try {
        // The fetched count may be null only because one format is asked for at a time.
        while (formats->Next(1, &fmt, nullptr) == S_OK) {
            // The device description belongs to the receiver of the format, and the list keeps
            // just the format number.
            if (fmt.ptd)
                ::CoTaskMemFree(fmt.ptd);
            // No block and no name are given: the list records what is on offer, and the data
            // stays with the sender.
            _DDAppendFlavor(inDrag, fmt.cfFormat, nullptr, nullptr);
        }
    } catch (...) {
        formats->Release();
        // The enumerator is released first, then the caller learns that the list is incomplete.
        throw;
    }
    formats->Release();
}

void _DDRegisterWinForDrop(TWindowObj* inWindow)
{
    IDropTarget* target = _DDNewDropTarget(inWindow);
    // a window without a drop target still works; it only takes no drops. Once registered,
    // the system holds its own reference.
    ::RegisterDragDrop(_WindowToHandle(inWindow), target);
    // Gives up the creator's reference. If registering failed, this was the only one, and the
    // target deletes itself here.
    target->Release();
}

void _DDRevokeWinForDrop(TWindowObj* inWindow)
{
    // Detaching comes first, so that any call the system still makes to the target, during the
    // revoke or later, finds no window to send to.
    _DDDropTarget::DetachAll(inWindow);
    ::RevokeDragDrop(_WindowToHandle(inWindow));
}
