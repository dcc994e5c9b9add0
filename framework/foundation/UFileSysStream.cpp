// The flattened-file stream of UFileSys: a file as "FILP" header, INFO and DATA forks, fed and drained in pieces of any size.
#include "UFileSysObj.h"
#include "UError.h"
#include "UFlattenFormat.h"

#include <cstring>
#include <new>

namespace {

// The sender's steps, in order: each part goes out in pieces of the caller's size, and the
// step moves on when the part's last byte is out (a part of size 0 is passed at once).
enum EFlattenStep : Uint32 {
    kFlattenHeader,          // the stream header
    kFlattenInfoHeader,      // the INFO fork header
    kFlattenInfo,            // the INFO data, made at the start
    kFlattenDataHeader,      // the DATA fork header
    kFlattenData,            // the file's bytes from the data start, read as they go out
    kFlattenDone             // all sent: nothing more comes out
};

// The receiver's steps:
//   step                       takes                       then
//   kUnflattenReadHeader       the 24 header bytes         kUnflattenCheckHeader
//   kUnflattenCheckHeader      nothing: magic and version  kUnflattenReadForkHeader
//   kUnflattenReadForkHeader   the 16 fork header bytes    kUnflattenCheckForkHeader
//   kUnflattenCheckForkHeader  nothing: no compression     kUnflattenForkData
//   kUnflattenForkData         the fork's data             kUnflattenBetweenForks
//   kUnflattenBetweenForks     nothing                     kUnflattenReadForkHeader
// A check runs only once a byte beyond what it checks has arrived.
enum EUnflattenStep : Uint32 {
    kUnflattenReadHeader,
    kUnflattenCheckHeader,
    kUnflattenReadForkHeader,
    kUnflattenCheckForkHeader,
    kUnflattenForkData,
    kUnflattenBetweenForks
};

} // namespace

// Both fork heads, the stream head and the INFO data are complete once the stream has started, so
// ProcessFlatten can copy them out in pieces. The file's own bytes are not held here.
struct SFlattenState {
    EFlattenStep step;
    Uint32 offset;               // within the current step
    Uint32 dataStart;            // file offset of the first DATA byte sent
    Uint32 infoSize;
    Uint32 dataSize;
    Uint8 header[kFlatHeadSize];
    Uint8 infoHeader[kFlatForkHeadSize];
    Uint8 dataHeader[kFlatForkHeadSize];
    Uint8 info[kFlatInfoFixedSize + kFlatInfoMaxName];
};

// The head buffers gather heads that arrive split over several calls; offset counts the bytes of
// the current head or fork taken so far.
struct SUnflattenState {
    EUnflattenStep step;
    Uint32 offset;
    Uint32 dataStart;            // file offset where the DATA fork's first byte goes
    // Bytes filled in info, at most kFlatInfoKept even when the fork is longer.
    Uint32 infoLength;
    Uint32 forkType;             // machine order once checked
    Uint32 forkSize;
    Uint8 header[kFlatHeadSize];
    Uint8 forkHeader[kFlatForkHeadSize];
    Uint8 info[kFlatInfoKept];
    bool infoReceived;
};

// Stands below both structs because delete needs their complete types. Null pointers are fine, and
// clearing both afterwards makes a second call harmless.
void _FSFreeStreams(TFileSysRefObj* inRef)
{
    delete inRef->flatten;
    delete inRef->unflatten;
    inRef->flatten = nullptr;
    inRef->unflatten = nullptr;
}

namespace {

// Zero is the first step in both enums, so a cleared state stands at the start of its stream. The
// memset suits plain structs only; a member with a constructor or virtual functions would be
// damaged by it.
template <class T>
T* NewZeroed()
{
    T* state = new (std::nothrow) T;
    if (!state)
        __Fail(kErrOutOfMemory);
    std::memset(state, 0, sizeof(T));
    return state;
}

// A stream opens the file itself and keeps it open between calls, so a ref that is already open is
// refused.
void CheckClosed(TFileSysRefObj* inRef)
{
    CheckObject(inRef);
    if (inRef->file)
        __Fail(kErrWrongState);
}

// Opens the file for a stream and hands back its size; the file is closed again when this fails.
Uint32 OpenForStream(TFileSysRefObj* inRef, Uint32 inPerm, bool inSequential)
{
    _FSOpenExisting(inRef, inPerm, inSequential);
    try {
        return UFileSys::GetSize(inRef);
    } catch (...) {
        UFileSys::Close(inRef);
        throw;
    }
}

// A null result stands for bytes to be read from the file. The default case also catches
// kFlattenDone, so ProcessFlatten tests for that step before it calls.
const Uint8* PartOf(SFlattenState* s, EFlattenStep inStep, Uint32& outSize)
{
    switch (inStep) {
        case kFlattenHeader:     outSize = kFlatHeadSize;     return s->header;
        case kFlattenInfoHeader: outSize = kFlatForkHeadSize; return s->infoHeader;
        case kFlattenInfo:       outSize = s->infoSize;       return s->info;
        case kFlattenDataHeader: outSize = kFlatForkHeadSize; return s->dataHeader;
        default:                 outSize = s->dataSize;       return nullptr;  // read from the file
    }
}

} // namespace

// --- sender

void UFileSys::StartFlatten(TFileSysRefObj* inRef)
{
    CheckClosed(inRef);
    SFlattenState* s = NewZeroed<SFlattenState>();

    Uint32 type, creator;
    _FSCodesForPath(inRef->path, inRef->pathLength, type, creator);
    const Uint32 nameStart = _FSLastNameOffset(inRef->path, inRef->pathLength);
    Uint32 nameLength = inRef->pathLength - nameStart;
    if (nameLength > kFlatInfoMaxName)
        nameLength = kFlatInfoMaxName;
    WriteBE32(s->info + kFlatInfoPlatform, kFlatPlatformWindows);
    std::memcpy(s->info + kFlatInfoType, &type, 4);
    std::memcpy(s->info + kFlatInfoCreator, &creator, 4);
    WriteBE16(s->info + kFlatInfoNameLength, Uint16(nameLength));
    std::memcpy(s->info + kFlatInfoName, inRef->path + nameStart, nameLength);
    // 72 bytes up to the name, the name, and 2 for the comment length, which is still zero from
    // NewZeroed: "a.txt" gives 79.
    s->infoSize = kFlatInfoFixedSize + nameLength;   // the comment length (0) closes it

    WriteBE32(s->header + kFlatHeadSig, kFlatSignature);
    WriteBE16(s->header + kFlatHeadVersion, kFlatVersion);
    WriteBE16(s->header + kFlatHeadForkCount, kFlatForkCount);
    WriteBE32(s->infoHeader + kFlatForkType, kFlatForkInfo);
    WriteBE32(s->infoHeader + kFlatForkDataSize, s->infoSize);
    WriteBE32(s->dataHeader + kFlatForkType, kFlatForkData);

    try {
        // The DATA size is known only once the file is open, which is why its head is completed
        // last. Until the state is attached to inRef, this method must delete it on failure.
        s->dataSize = OpenForStream(inRef, fsPerm_Read | fsPerm_DenyWrite, true);
    } catch (...) {
        delete s;
        throw;
    }
    WriteBE32(s->dataHeader + kFlatForkDataSize, s->dataSize);
    inRef->flatten = s;
}

// Starts an ordinary stream, then moves the start of its DATA part to where the receiver left off.
// The heads and the INFO fork are sent again in full. The record is checked first, so a bad one
// fails before the file is opened.
void UFileSys::ResumeFlatten(TFileSysRefObj* inRef, const void* inResumeData, Uint32 inResumeSize)
{
    if (!inRef || !inResumeData || inResumeSize < kFlatResumeEntries)
        __Fail(kErrBadArgument);
    const Uint8* record = static_cast<const Uint8*>(inResumeData);
    if (ReadBE32(record + kFlatResumeSig) != kFlatResumeSignature)
        __Fail(kErrBadFormat);
    if (ReadBE16(record + kFlatResumeVersionAt) != kFlatResumeVersion)
        __Fail(kErrBadVersion);

    StartFlatten(inRef);
    SFlattenState* s = inRef->flatten;
    const Uint32 fileSize = s->dataSize;
    Uint32 entries = ReadBE16(record + kFlatResumeForkCount);
    // The count in the record is not relied on: one of 58 bytes that claims 2 entries has room for
    // (58 - 42) / 16 = 1, and reading a second would run past its end.
    const Uint32 room = (inResumeSize - kFlatResumeEntries) / kFlatResumeEntrySize;
    if (entries > room)
        entries = room;
    for (Uint32 i = 0; i < entries; i++) {
        const Uint8* entry = record + kFlatResumeEntries + i * kFlatResumeEntrySize;
        if (ReadBE32(entry + kFlatResumeEntryFork) != kFlatForkData)
            continue;
        s->dataStart = ReadBE32(entry + kFlatResumeEntryHave);
        // With 60 of 100 bytes already there, 40 are sent from offset 60. When the receiver has
        // 100 or more the size is 0, where a plain subtraction would wrap around.
        s->dataSize = s->dataStart < fileSize ? fileSize - s->dataStart : 0;
    }
    // StartFlatten put the full file size into this head; it must match the shortened part or the
    // receiver would wait for bytes that don't come.
    WriteBE32(s->dataHeader + kFlatForkDataSize, s->dataSize);
}

// The length of the whole stream, however much has been sent. A new stream for a 10-byte file
// "a.txt" has 32 + 24 + 79 + 10 = 145 bytes.
Uint32 UFileSys::GetFlattenSize(TFileSysRefObj* inRef)
{
    CheckObject(inRef);
    if (!inRef->flatten)
        __Fail(kErrWrongState);
    const SFlattenState* s = inRef->flatten;
    return 2 * kFlatForkHeadSize + kFlatHeadSize + s->infoSize + s->dataSize;
}

bool UFileSys::IsFlattening(TFileSysRefObj* inRef)
{
    return inRef && inRef->flatten;
}

// Fills the buffer from as many parts as fit and remembers the place in step and offset. With a
// 30-byte buffer the first call gives the 24 header bytes and 6 of the INFO fork head, and the
// next goes on at byte 6. Once everything is sent the result is 0.
Uint32 UFileSys::ProcessFlatten(TFileSysRefObj* inRef, void* outData, Uint32 inMaxSize)
{
    CheckObject(inRef);
    SFlattenState* s = inRef->flatten;
    if (!s)
        __Fail(kErrWrongState);
    if (!outData && inMaxSize)
        __Fail(kErrBadArgument);
    Uint8* out = static_cast<Uint8*>(outData);
    Uint32 written = 0;
    while (written < inMaxSize && s->step != kFlattenDone) {
        Uint32 partSize;
        const Uint8* part = PartOf(s, s->step, partSize);
        Uint32 n = partSize - s->offset;
        if (n > inMaxSize - written)
            n = inMaxSize - written;
        if (n) {
            if (part) {
                std::memcpy(out + written, part + s->offset, n);
            } else {
                // Read may deliver fewer bytes than asked for; n takes the real count, and the
                // loop asks for the rest from the new offset.
                n = Read(inRef, s->dataStart + s->offset, out + written, n);
                // The file shrank since the stream's length was announced.
                if (n == 0)
                    __Fail(kErrBadSize);
            }
            written += n;
            s->offset += n;
        }
        // Also true at once for an empty part. Adding 1 relies on the enum listing the steps in
        // sending order.
        if (s->offset == partSize) {
            s->step = EFlattenStep(s->step + 1);
            s->offset = 0;
        }
    }
    return written;
}

// --- receiver

void UFileSys::StartUnflatten(TFileSysRefObj* inRef)
{
    CheckClosed(inRef);
    SUnflattenState* s = NewZeroed<SUnflattenState>();
    try {
        _FSOpenExisting(inRef, fsPerm_ReadWrite | fsPerm_DenyWrite, false);
    } catch (...) {
        delete s;
        throw;
    }
    inRef->unflatten = s;
}

THdlObj* UFileSys::ResumeUnflatten(TFileSysRefObj* inRef)
{
    CheckClosed(inRef);
    SUnflattenState* s = NewZeroed<SUnflattenState>();
    THdlObj* record = nullptr;
    try {
        // The present size serves twice: new DATA bytes are written from there on, and the record
        // reports it as the bytes already received.
        s->dataStart = OpenForStream(inRef, fsPerm_ReadWrite | fsPerm_DenyWrite, false);
        record = UMemory::NewHandleClear(kFlatResumeWrittenSize);
    } catch (...) {
        Close(inRef);
        // Not attached to inRef yet, so it has to be deleted here.
        delete s;
        throw;
    }
    Uint8* p = static_cast<Uint8*>(UMemory::Lock(record));
    WriteBE32(p + kFlatResumeSig, kFlatResumeSignature);
    WriteBE16(p + kFlatResumeVersionAt, kFlatResumeVersion);
    WriteBE16(p + kFlatResumeForkCount, kFlatForkCount);
    WriteBE32(p + kFlatResumeEntries + kFlatResumeEntryFork, kFlatForkData);
    WriteBE32(p + kFlatResumeEntries + kFlatResumeEntryHave, s->dataStart);
    UMemory::Unlock(record);
    // Attached after the steps that can fail. The record goes to the caller, and no reference to
    // it is kept here.
    inRef->unflatten = s;
    return record;
}

// Takes the stream in pieces cut at arbitrary places; what a piece leaves unfinished stays in the
// state for the next call. The result is false for an empty piece and true once the piece is used
// up, which does not mean that the stream is complete. Bad data is reported by failing.
bool UFileSys::ProcessUnflatten(TFileSysRefObj* inRef, const void* inData, Uint32 inSize)
{
    CheckObject(inRef);
    SUnflattenState* s = inRef->unflatten;
    if (!s)
        __Fail(kErrWrongState);
    if (inSize == 0)
        return false;
    CheckObject(inData);
    const Uint8* data = static_cast<const Uint8*>(inData);
    Uint32 left = inSize;

    while (left) {
        switch (s->step) {
            case kUnflattenReadHeader:
            case kUnflattenReadForkHeader: {
                // Both heads are gathered the same way; they differ in buffer, size and the check
                // that follows.
                const bool isHeader = s->step == kUnflattenReadHeader;
                Uint8* buffer = isHeader ? s->header : s->forkHeader;
                const Uint32 size = isHeader ? kFlatHeadSize : kFlatForkHeadSize;
                Uint32 n = size - s->offset;
                if (n > left)
                    n = left;
                std::memcpy(buffer + s->offset, data, n);
                data += n;
                left -= n;
                s->offset += n;
                if (s->offset == size) {
                    s->step = isHeader ? kUnflattenCheckHeader : kUnflattenCheckForkHeader;
                    s->offset = 0;
                }
                break;
            }
            case kUnflattenCheckHeader:
                // The fork count in the header is not consulted: forks are taken for as long as
                // bytes arrive.
                if (ReadBE32(s->header + kFlatHeadSig) != kFlatSignature)
                    __Fail(kErrBadFormat);
                if (ReadBE16(s->header + kFlatHeadVersion) != kFlatVersion)
                    __Fail(kErrBadVersion);
                s->step = kUnflattenReadForkHeader;
                break;
            case kUnflattenCheckForkHeader:
                if (ReadBE32(s->forkHeader + kFlatForkCompression) != 0)
                    __Fail(kErrBadFormat);
                s->forkType = ReadBE32(s->forkHeader + kFlatForkType);
                s->forkSize = ReadBE32(s->forkHeader + kFlatForkDataSize);
                s->step = kUnflattenForkData;
                break;
            case kUnflattenForkData: {
                Uint32 n = s->forkSize - s->offset;
                if (n > left)
                    n = left;
                // A fork of another type is stepped over: its bytes are counted and dropped.
                if (s->forkType == kFlatForkInfo) {
                    if (s->offset < kFlatInfoKept) {
                        // With 590 bytes already taken and 10 more arriving, 2 are kept. The other
                        // 8 are still consumed below, so the next fork head is found in the right
                        // place.
                        const Uint32 keep = n < kFlatInfoKept - s->offset ? n : kFlatInfoKept - s->offset;
                        std::memcpy(s->info + s->offset, data, keep);
                        s->infoLength = s->offset + keep;
                    }
                    s->infoReceived = true;
                } else if (s->forkType == kFlatForkData && n) {
                    // Summed in 64 bits because the 32-bit sum could wrap and pass the check. From
                    // 0xFFFFFFF0, 15 bytes are accepted and 16 are refused.
                    const Uint64 at = Uint64(s->dataStart) + s->offset;
                    if (at + n > 0xFFFFFFFFull)
                        __Fail(kErrBadSize);
                    if (Write(inRef, Uint32(at), data, n) != n)
                        __Fail(kErrDiskFull);
                }
                data += n;
                left -= n;
                s->offset += n;
                // A fork of size 0 gets here with n = 0 and is finished without using up input.
                if (s->offset == s->forkSize) {
                    s->step = kUnflattenBetweenForks;
                    s->offset = 0;
                }
                break;
            }
            case kUnflattenBetweenForks:
                s->step = kUnflattenReadForkHeader;
                break;
        }
    }
    return true;
}

void UFileSys::StopUnflatten(TFileSysRefObj* inRef)
{
    // Does nothing for a null ref or one that isn't receiving, so it can be called without asking
    // first.
    if (inRef && inRef->unflatten)
        Close(inRef);
}
