// Windows half of UDragAndDrop.h: drags over the system's OLE drag and drop (twin:
// UDragAndDrop.cpp; the OLE objects are in UDragAndDropOle(W).cpp).
#include "UDragAndDropOle(W).h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <string>

#include "UError.h"
#include "UFileSys.h"
#include "UWindow(W).h"

// Carries drags in both directions between TDragObj and the system's OLE drag and drop. For an
// outgoing drag, the Add operations collect flavours in a list and Track offers them through a
// data object until the drop or cancel. A received drag has a sender instead, and its data is
// fetched from there anew for each size or copy request. This shared record holds the outgoing
// drag while Track runs; GetItemCount, GetFileSysFlavor and Equals consult it. Init must run
// before Track, which otherwise returns false.
SDragState _gDDData;

namespace {

// The buffer size in GetFileSysFlavor; a longer path gives no reference.
const Uint32 kMaxPathSize = 2048;

// A sender marks a drag that came in through OLE. The Add operations leave such a drag unchanged,
// and the reading operations that ask the sender need one.
bool IsReceived(TDragObj* inDrag)
{
    return inDrag->sender != nullptr;
}

// Frees the entry with all it owns. A drop list goes back through DragFinish, other blocks through
// GlobalFree; a file flavour has no block, only a name from new[].
void FreeFlavor(SDragFlavor* inFlavor)
{
    if (inFlavor->block) {
        if (inFlavor->format == CF_HDROP)
            ::DragFinish(static_cast<HDROP>(inFlavor->block));
        else
            ::GlobalFree(inFlavor->block);
    }
    delete[] inFlavor->fileName;
    delete inFlavor;
}

// A fixed system block holding the bytes; (3, 101) when the system refuses.
HGLOBAL NewBlock(Uint32 inSize)
{
    // At least one byte is requested, so that empty data also gets a block with an address.
    HGLOBAL block = ::GlobalAlloc(GMEM_FIXED | GMEM_SHARE, inSize ? inSize : 1);
    if (!block)
        __Fail(kErrOutOfMemory);
    return block;
}

wchar_t* WideName(const void* inName, Uint32 inLength)
{
    const char* name = static_cast<const char*>(inName);
    // The length is passed explicitly, so the conversion adds no terminator; wide[n] supplies it.
    // Empty input skips the call, which rejects a length of 0, and a failed conversion also ends
    // as an empty name. The caller owns the array.
    const int n = inLength ? ::MultiByteToWideChar(CP_ACP, 0, name, int(inLength), nullptr, 0) : 0;
    wchar_t* wide = new wchar_t[n + 1];
    if (n)
        ::MultiByteToWideChar(CP_ACP, 0, name, int(inLength), wide, n);
    wide[n] = 0;
    return wide;
}

// Data the sender gives for the flavour; released by the caller.
bool GetSenderData(TDragObj* inDrag, Uint32 inFlavor, STGMEDIUM& outMedium, Uint16& outFormat)
{
    if (!inDrag || !IsReceived(inDrag))
        return false;
    Uint8 medium;
    _DDLookupLWFlav(inFlavor, outFormat, medium);
    // Only memory blocks and file names can be read by WithSenderData, so other media are refused
    // before the sender is asked.
    if (medium != dragMedium_Global && medium != dragMedium_File)
        return false;
    FORMATETC fmt = _DDFormatEtc(outFormat);
    std::memset(&outMedium, 0, sizeof(outMedium));
    if (FAILED(inDrag->sender->GetData(&fmt, &outMedium)))
        return false;
    // A sender may succeed with another medium or a null handle. The medium belongs to the
    // receiver from then on, so it is released here; after a false result the caller has nothing
    // to free.
    if (outMedium.tymed != fmt.tymed || (fmt.tymed == TYMED_HGLOBAL ? !outMedium.hGlobal : !outMedium.lpszFileName)) {
        ::ReleaseStgMedium(&outMedium);
        return false;
    }
    return true;
}

std::string NarrowName(const wchar_t* inName)
{
    // With a length of -1 the count includes the terminator, which the resize below removes. A
    // failed conversion gives an empty string.
    const int n = ::WideCharToMultiByte(CP_ACP, 0, inName, -1, nullptr, 0, nullptr, nullptr);
    std::string name(n > 0 ? n : 1, '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_ACP, 0, inName, -1, name.data(), n, nullptr, nullptr);
    name.resize(std::strlen(name.c_str()));
    return name;
}

// What the reader does with a received block: its size, or a copy from an offset.
template <class F>
Uint32 WithSenderData(TDragObj* inDrag, Uint32 inFlavor, F&& inRead)
{
    // Fetches the data, lends it to inRead and releases it, so the pointer is valid only during
    // that call. No data, or a block that cannot be locked, gives 0, the same as an empty result.
    STGMEDIUM medium;
    Uint16 format;
    if (!GetSenderData(inDrag, inFlavor, medium, format))
        return 0;
    Uint32 result = 0;
    // For a file medium the reader gets the path, converted to the ANSI code page, and not the
    // contents of the file.
    if (medium.tymed == TYMED_FILE) {
        const std::string name = NarrowName(medium.lpszFileName);
        result = inRead(format, name.data(), Uint32(name.size()));
    } else if (const void* p = ::GlobalLock(medium.hGlobal)) {
        // GlobalSize may report more than the sender asked for, so this size is an upper limit and
        // not the exact length of the data.
        result = inRead(format, p, Uint32(::GlobalSize(medium.hGlobal)));
        ::GlobalUnlock(medium.hGlobal);
    }
    ::ReleaseStgMedium(&medium);
    return result;
}

// The path of file number inIndex (from 0) of a file drop list.
Uint32 DropListPath(const void* inBlock, Uint32 inBlockSize, Uint32 inIndex, void* outPath, Uint32 inSize)
{
    const DROPFILES* head = static_cast<const DROPFILES*>(inBlock);
    // The size is tested first, so that pFiles is read only from a block that holds a whole
    // header.
    if (inBlockSize < sizeof(DROPFILES) || head->pFiles >= inBlockSize)
        return 0;
    const Uint8* p = static_cast<const Uint8*>(inBlock) + head->pFiles;
    const Uint8* end = static_cast<const Uint8*>(inBlock) + inBlockSize;
    const Uint32 unit = head->fWide ? 2 : 1;
    // the list is parsed here rather than by the shell: a sender's block may lack its ends
    for (Uint32 index = 0; p + unit <= end; index++) {
        std::string path;
        for (; p + unit <= end; p += unit) {
            // Wide characters are put together from bytes, because pFiles may place the list at an
            // odd address.
            const Uint16 c = unit == 2 ? Uint16(p[0] | (p[1] << 8)) : p[0];
            if (!c)
                break;
            path.push_back(char(c));
        }
        if (unit == 2) {
            // For a wide list, path has so far only counted the characters, one byte each. The
            // name is now read again from the block and converted.
            std::wstring wide;
            for (const Uint8* q = p - path.size() * 2; q < p; q += 2)
                wide.push_back(wchar_t(q[0] | (q[1] << 8)));
            path = NarrowName(wide.c_str());
        }
        // An empty name is the end of the list, so an index past the last file gives 0.
        if (path.empty())
            return 0;
        if (index == inIndex) {
            // Copies at most inSize bytes without a terminator, but returns the full length, which
            // lets a caller see a cut: a path of 20 with room for 8 copies 8 and returns 20.
            const Uint32 n = Uint32(path.size()) < inSize ? Uint32(path.size()) : inSize;
            std::memcpy(outPath, path.data(), n);
            return Uint32(path.size());
        }
        p += unit;
    }
    return 0;
}

// Tries indexes from 0 until one has no path. The size of 0 means that nothing is written to c.
// Each try parses the list from its start.
Uint32 DropListCount(const void* inBlock, Uint32 inBlockSize)
{
    Uint32 n = 0;
    char c;
    while (DropListPath(inBlock, inBlockSize, n, &c, 0))
        n++;
    return n;
}

} // namespace

// --- the unit

void UDragAndDrop::Init()
{
    _gDDData.initialised = true;
}

bool UDragAndDrop::IsAvailable()
{
    return true;
}

TDragObj* UDragAndDrop::New()
{
    return new TDragObj();
}

void UDragAndDrop::Dispose(TDragObj* inDrag)
{
    if (!inDrag)
        return;
    // next is read before FreeFlavor deletes the entry that holds it.
    for (SDragFlavor* f = inDrag->flavors; f;) {
        SDragFlavor* next = f->next;
        FreeFlavor(f);
        f = next;
    }
    if (inDrag->sender)
        inDrag->sender->Release();
    delete inDrag;
}

// Takes over the block and the name once it returns; if the allocation throws, they still belong
// to the caller. Entries go to the end, so the list keeps the order in which flavours were added.
void _DDAppendFlavor(TDragObj* inDrag, Uint16 inFormat, HGLOBAL inBlock, wchar_t* inFileName)
{
    SDragFlavor* flavor = new SDragFlavor();
    flavor->format = inFormat;
    flavor->block = inBlock;
    flavor->fileName = inFileName;
    SDragFlavor** last = &inDrag->flavors;
    while (*last)
        last = &(*last)->next;
    *last = flavor;
}

void UDragAndDrop::AddFlavor(TDragObj* inDrag, Uint32, Uint32 inFlavor, const void* inData, Uint32 inSize, Uint32)
{
    CheckObject(inDrag);
    if (IsReceived(inDrag))
        return;
    if (inSize)
        CheckObject(inData);
    Uint16 format;
    Uint8 medium;
    _DDLookupLWFlav(inFlavor, format, medium);
    // For a file flavour the data is the file's name in the ANSI code page, stored as a wide
    // string.
    if (medium == dragMedium_File) {
        _DDAppendFlavor(inDrag, format, nullptr, WideName(inData, inSize));
        return;
    }
    if (medium != dragMedium_Global)
        return;
    // FreeFlavor later passes this block to DragFinish, so it must be a global memory handle that
    // the caller no longer frees.
    if (format == CF_HDROP) {
        // a file drop list is the block itself, handed over
        _DDAppendFlavor(inDrag, format, HGLOBAL(const_cast<void*>(inData)), nullptr);
        return;
    }
    HGLOBAL block = NewBlock(inSize + 4);
    Uint8* p = static_cast<Uint8*>(::GlobalLock(block));
    // The length comes first, since the system may round a block's size up: 10 bytes of data make
    // a block of 14.
    std::memcpy(p, &inSize, 4);
    if (inSize)
        std::memcpy(p + 4, inData, inSize);
    ::GlobalUnlock(block);
    // Until the append succeeds no list owns the block, so a failure must free it here.
    try {
        _DDAppendFlavor(inDrag, format, block, nullptr);
    } catch (...) {
        ::GlobalFree(block);
        throw;
    }
}

void UDragAndDrop::AddTextFlavor(TDragObj* inDrag, Uint32, const void* inText, Uint32 inLength, Uint32)
{
    CheckObject(inDrag);
    if (IsReceived(inDrag))
        return;
    if (inLength)
        CheckObject(inText);
    // The block is sized by one helper and filled by the other from the same text and length, so
    // the two must agree on the converted size.
    HGLOBAL block = NewBlock(_DDSystemTextSize(inText, inLength));
    _DDMakeSystemText(inText, inLength, ::GlobalLock(block));
    ::GlobalUnlock(block);
    try {
        _DDAppendFlavor(inDrag, CF_TEXT, block, nullptr);
    } catch (...) {
        ::GlobalFree(block);
        throw;
    }
}

// Offers a file drop list with one path, the cleaned name inside the temporary folder. Only the
// path is stored; no file is made here. GetDropFolder names the same folder, so a file created
// there under this name matches the list.
void UDragAndDrop::AddPromisedFileSysFlavor(TDragObj* inDrag, Uint32 inNameLength, const void* inName, Uint32)
{
    CheckObject(inDrag);
    if (IsReceived(inDrag))
        return;
    // a name of the server's stays a name inside the drop folder, as the file made for it
    std::string name(static_cast<const char*>(CheckObject(inName)), inNameLength > 255 ? 255 : inNameLength);
    name.resize(UFileSys::ValidateFileName(name.data(), Uint32(name.size())));
    if (name.empty())
        __Fail(kErrBadArgument);
    char folder[MAX_PATH + 1];
    const Uint32 folderLength = UFileSys::GetTempPathA(folder, MAX_PATH);
    std::string path(folder, folderLength);
    if (!path.empty() && path.back() != '\\')
        path.push_back('\\');
    path += name;

    // The two extra bytes are the terminator of the path and the empty name that ends the list. A
    // path of 20 characters takes 20 + 20 + 2 = 42 bytes.
    HGLOBAL block = NewBlock(Uint32(sizeof(DROPFILES) + path.size() + 2));
    Uint8* p = static_cast<Uint8*>(::GlobalLock(block));
    // The zeroed header leaves fWide at 0, which marks the path as single-byte text.
    DROPFILES head = {};
    head.pFiles = sizeof(DROPFILES);
    std::memcpy(p, &head, sizeof(head));
    std::memcpy(p + sizeof(head), path.c_str(), path.size() + 1);
    p[sizeof(head) + path.size() + 1] = 0;
    ::GlobalUnlock(block);
    try {
        _DDAppendFlavor(inDrag, CF_HDROP, block, nullptr);
    } catch (...) {
        ::GlobalFree(block);
        throw;
    }
}

void UDragAndDrop::SetSendHandler(TDragObj* inDrag, TDragSendProc inProc, void* inRef)
{
    CheckObject(inDrag);
    inDrag->sendProc = inProc;
    inDrag->sendRef = inRef;
}

TFileSysRefObj* UDragAndDrop::GetDropFolder(TDragObj*)
{
    char folder[MAX_PATH + 1];
    Uint32 n = UFileSys::GetTempPathA(folder, MAX_PATH);
    if (n > 3 && folder[n - 1] == '\\')
        n--;
    return UFileSys::_FSNewRefFromWinPath(folder, n);
}

void UDragAndDrop::CreatedPromisedFile(TDragObj*, Uint32, TFileSysRefObj*)
{
}

bool UDragAndDrop::DropLocationIsTrash(TDragObj*)
{
    return false;
}

// Runs the whole drag and returns when it has ended.
bool UDragAndDrop::Track(TDragObj* inDrag, const SPoint&, TRegionObj*)
{
    CheckObject(inDrag);
    _WNPostMouseUp();
    if (!_gDDData.initialised)
        return false;
    // Set before DoDragDrop, because that call does not return until the drag is over and other
    // code here reads this state in the meantime.
    _gDDData.running = inDrag;
    _gDDData.source = true;
    _gDDData.overOwnWindow = true;
    _gDDData.dropping = false;
    _gDDData.promiseDelivered = false;
    _gDDData.promiseFailed = false;

    IDataObject* data = nullptr;
    IDropSource* source = nullptr;
    HRESULT result = E_OUTOFMEMORY;
    try {
        data = _DDNewDataObject(inDrag);
        source = _DDNewDropSource();
        DWORD effect = DROPEFFECT_NONE;
        result = ::DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK | DROPEFFECT_SCROLL,
                              &effect);
    } catch (...) {
        // Replaces the whole record, as the normal path does below, so that running does not
        // outlive the drag.
        _gDDData = SDragState{true};
        if (data)
            data->Release();
        throw;
    }
    // Gives up only this function's reference; a target that still holds the data object keeps it
    // alive.
    if (data)
        data->Release();
    if (source)
        source->Release();
    _gDDData = SDragState{true};
    // True only for a drop; cancelling and errors give false. The effect chosen by the target is
    // not looked at.
    return result == DRAGDROP_S_DROP;
}

// --- a target's choices

void UDragAndDrop::SetDragAction(TDragObj* inDrag, Uint16 inAction)
{
    if (inDrag)
        inDrag->action = inAction;
}

Uint16 UDragAndDrop::GetDragAction(TDragObj* inDrag)
{
    return inDrag ? inDrag->action : 0;
}

void UDragAndDrop::AcceptDrop(TDragObj* inDrag)
{
    if (inDrag)
        inDrag->accepted = true;
}

void UDragAndDrop::RejectDrop(TDragObj* inDrag)
{
    if (inDrag)
        inDrag->accepted = false;
}

bool UDragAndDrop::IsAccepted(TDragObj* inDrag)
{
    return inDrag && inDrag->accepted;
}

// --- reading a received drag

Uint32 UDragAndDrop::GetItemCount(TDragObj* inDrag)
{
    // A drag of this program counts as one item, and so does a received drag without a file list
    // (below), so the result is never 0.
    if (_gDDData.source)
        return 1;
    const Uint32 n = WithSenderData(inDrag, flavor_File, [](Uint16, const void* p, Uint32 size) {
        return DropListCount(p, size);
    });
    return n ? n : 1;
}

Uint32 UDragAndDrop::GetItem(TDragObj*, Uint32 inIndex)
{
    return inIndex;
}

Uint32 UDragAndDrop::GetFlavourCount(TDragObj* inDrag, Uint32)
{
    CheckObject(inDrag);
    // The list is brought up to date before it is counted. GetFlavor does the same, so its indexes
    // run from 1 to this count.
    _DDBuildFlavList(inDrag);
    Uint32 n = 0;
    for (SDragFlavor* f = inDrag->flavors; f; f = f->next)
        n++;
    return n;
}

Uint32 UDragAndDrop::GetFlavor(TDragObj* inDrag, Uint32 inIndex, Uint32)
{
    CheckObject(inDrag);
    _DDBuildFlavList(inDrag);
    // Indexes start at 1. The result is the system format stored in the entry, and 0 stands for an
    // index outside the list.
    Uint32 i = 1;
    for (SDragFlavor* f = inDrag->flavors; f; f = f->next, i++)
        if (i == inIndex)
            return f->format;
    return 0;
}

bool UDragAndDrop::HasFlavor(TDragObj* inDrag, Uint32 inFlavor)
{
    if (!inDrag || !IsReceived(inDrag))
        return false;
    Uint16 format;
    Uint8 medium;
    _DDLookupLWFlav(inFlavor, format, medium);
    FORMATETC fmt = _DDFormatEtc(format);
    // Asks the sender without transferring data. Only S_OK counts, since S_FALSE is also a success
    // code.
    return inDrag->sender->QueryGetData(&fmt) == S_OK;
}

Uint32 UDragAndDrop::GetFlavorDataSize(TDragObj* inDrag, Uint32, Uint32 inFlavor)
{
    return WithSenderData(inDrag, inFlavor, [](Uint16 inFormat, const void* p, Uint32 size) -> Uint32 {
        // Formats carried as a file are all treated as case 0, because their data is a name
        // whatever the format number.
        switch (_DDMediumOfFormat(inFormat) == dragMedium_File ? 0 : inFormat) {
            case 0:
                return size;
            case CF_HDROP:
                // For a file list the size is the number of files, not bytes.
                return DropListCount(p, size);
            case CF_TEXT:
                return _DDReceivedTextSize(p, size);
            default:
                return _DDOwnFlavorSize(p, size);
        }
    });
}

Uint32 UDragAndDrop::GetFlavorData(TDragObj* inDrag, Uint32 inItem, Uint32 inFlavor, void* outData, Uint32 inSize,
                                   Uint32 inOffset)
{
    if (inSize)
        CheckObject(outData);
    return WithSenderData(inDrag, inFlavor, [&](Uint16 inFormat, const void* p, Uint32 size) -> Uint32 {
        switch (_DDMediumOfFormat(inFormat) == dragMedium_File ? 0 : inFormat) {
            case 0:
                return _DDCopyName(p, size, outData, inSize, inOffset);
            case CF_HDROP:
                // inItem selects the file, counted from 0, and inOffset is not used. The result is
                // the path's full length even when inSize cuts the copy.
                return DropListPath(p, size, inItem, outData, inSize);
            case CF_TEXT:
                return _DDCopyReceivedText(p, size, outData, inSize, inOffset);
            default:
                return _DDCopyOwnFlavor(p, size, outData, inSize, inOffset);
        }
    });
}

TFileSysRefObj* UDragAndDrop::GetFileSysFlavor(TDragObj* inDrag, Uint32 inItem)
{
    // Items count from 1 here but from 0 in GetFlavorData; an item of 0 would wrap around in the
    // subtraction.
    if (_gDDData.source || inItem == 0)
        return nullptr;
    char path[kMaxPathSize];
    const Uint32 n = GetFlavorData(inDrag, inItem - 1, flavor_File, path, sizeof(path));
    // A length above the buffer means that the path was cut, and a cut path could name another
    // file.
    if (n == 0 || n > sizeof(path))
        return nullptr;
    return UFileSys::_FSNewRefFromWinPath(path, n);
}

bool UDragAndDrop::Equals(TDragObj* inA, TDragObj* inB)
{
    if (inA == inB)
        return true;
    if (!inA || !inB)
        return false;
    TDragObj* running = _gDDData.running;
    // Two different objects can be equal only if one is the running drag and the other a received
    // one, as when a drag comes back to a window of the program that started it.
    TDragObj* other = inA == running ? inB : inB == running ? inA : nullptr;
    if (!running || !other || !other->sender)
        return false;
    void* answer = nullptr;
    // For this identifier the answer is compared as the address of the drag behind the data
    // object, not used as an interface, so it is not released. A sender that does not know the
    // identifier fails the query, and the drags count as different.
    return SUCCEEDED(other->sender->QueryInterface(IID_LWSDragRefPtr, &answer)) && answer == running;
}
