// The flattened-file stream of UFileSys: a file as "FILP" header, INFO and DATA forks, fed and drained in pieces of any size.
#include "UFileSysObj.h"
#include "UError.h"

#include <cstring>
#include <new>

namespace {

// Stream layout (big-endian throughout).
const Uint32 kHeaderSize = 24;
const Uint32 kForkHeaderSize = 16;
const Uint32 kInfoFixedSize = 74;        // INFO data without the name
const Uint32 kInfoMaxName = 63;
const Uint32 kInfoKept = 592;            // INFO bytes a receiver keeps
const Uint32 kResumeMinSize = 42;        // resume record up to its first fork entry
const Uint32 kResumeEntrySize = 16;
const Uint32 kResumeWrittenSize = 58;    // as written: one entry, although the count says 2

const Uint32 kMagicStream = 'FILP';
const Uint32 kMagicResume = 'RFLT';
const Uint32 kForkInfo = 'INFO';
const Uint32 kForkData = 'DATA';
const Uint32 kPlatform = 'MWIN';

// Header offsets.
const Uint32 kHdrVersion = 4, kHdrForkCount = 22;
// Fork header offsets.
const Uint32 kForkCompression = 4, kForkDataSize = 12;
// INFO data offsets.
const Uint32 kInfoType = 4, kInfoCreator = 8, kInfoNameLength = 70, kInfoName = 72;
// Resume record offsets.
const Uint32 kResumeVersion = 4, kResumeForkCount = 40;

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

struct SFlattenState {
    EFlattenStep step;
    Uint32 offset;               // within the current step
    Uint32 dataStart;            // file offset of the first DATA byte sent
    Uint32 infoSize;
    Uint32 dataSize;
    Uint8 header[kHeaderSize];
    Uint8 infoHeader[kForkHeaderSize];
    Uint8 dataHeader[kForkHeaderSize];
    Uint8 info[kInfoFixedSize + kInfoMaxName];
};

struct SUnflattenState {
    EUnflattenStep step;
    Uint32 offset;
    Uint32 dataStart;            // file offset where the DATA fork's first byte goes
    Uint32 infoLength;
    Uint32 forkType;             // machine order once checked
    Uint32 forkSize;
    Uint8 header[kHeaderSize];
    Uint8 forkHeader[kForkHeaderSize];
    Uint8 info[kInfoKept];
    bool infoReceived;
};

void _FSFreeStreams(TFileSysRefObj* inRef)
{
    delete inRef->flatten;
    delete inRef->unflatten;
    inRef->flatten = nullptr;
    inRef->unflatten = nullptr;
}

namespace {

template <class T>
T* NewZeroed()
{
    T* state = new (std::nothrow) T;
    if (!state)
        __Fail(kErrOutOfMemory);
    std::memset(state, 0, sizeof(T));
    return state;
}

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

const Uint8* PartOf(SFlattenState* s, EFlattenStep inStep, Uint32& outSize)
{
    switch (inStep) {
        case kFlattenHeader:     outSize = kHeaderSize;     return s->header;
        case kFlattenInfoHeader: outSize = kForkHeaderSize; return s->infoHeader;
        case kFlattenInfo:       outSize = s->infoSize;     return s->info;
        case kFlattenDataHeader: outSize = kForkHeaderSize; return s->dataHeader;
        default:                 outSize = s->dataSize;     return nullptr;  // read from the file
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
    if (nameLength > kInfoMaxName)
        nameLength = kInfoMaxName;
    WriteBE32(s->info, kPlatform);
    std::memcpy(s->info + kInfoType, &type, 4);
    std::memcpy(s->info + kInfoCreator, &creator, 4);
    WriteBE16(s->info + kInfoNameLength, Uint16(nameLength));
    std::memcpy(s->info + kInfoName, inRef->path + nameStart, nameLength);
    s->infoSize = kInfoFixedSize + nameLength;   // the comment length (0) closes it

    WriteBE32(s->header, kMagicStream);
    WriteBE16(s->header + kHdrVersion, 1);
    WriteBE16(s->header + kHdrForkCount, 2);
    WriteBE32(s->infoHeader, kForkInfo);
    WriteBE32(s->infoHeader + kForkDataSize, s->infoSize);
    WriteBE32(s->dataHeader, kForkData);

    try {
        s->dataSize = OpenForStream(inRef, fsPerm_Read | fsPerm_DenyWrite, true);
    } catch (...) {
        delete s;
        throw;
    }
    WriteBE32(s->dataHeader + kForkDataSize, s->dataSize);
    inRef->flatten = s;
}

void UFileSys::ResumeFlatten(TFileSysRefObj* inRef, const void* inResumeData, Uint32 inResumeSize)
{
    if (!inRef || !inResumeData || inResumeSize < kResumeMinSize)
        __Fail(kErrBadArgument);
    const Uint8* record = static_cast<const Uint8*>(inResumeData);
    if (ReadBE32(record) != kMagicResume)
        __Fail(kErrBadFormat);
    if (ReadBE16(record + kResumeVersion) != 1)
        __Fail(kErrBadVersion);

    StartFlatten(inRef);
    SFlattenState* s = inRef->flatten;
    const Uint32 fileSize = s->dataSize;
    Uint32 entries = ReadBE16(record + kResumeForkCount);
    const Uint32 room = (inResumeSize - kResumeMinSize) / kResumeEntrySize;
    if (entries > room)
        entries = room;
    for (Uint32 i = 0; i < entries; i++) {
        const Uint8* entry = record + kResumeMinSize + i * kResumeEntrySize;
        if (ReadBE32(entry) != kForkData)
            continue;
        s->dataStart = ReadBE32(entry + 4);
        s->dataSize = s->dataStart < fileSize ? fileSize - s->dataStart : 0;
    }
    WriteBE32(s->dataHeader + kForkDataSize, s->dataSize);
}

Uint32 UFileSys::GetFlattenSize(TFileSysRefObj* inRef)
{
    CheckObject(inRef);
    if (!inRef->flatten)
        __Fail(kErrWrongState);
    const SFlattenState* s = inRef->flatten;
    return 2 * kForkHeaderSize + kHeaderSize + s->infoSize + s->dataSize;
}

bool UFileSys::IsFlattening(TFileSysRefObj* inRef)
{
    return inRef && inRef->flatten;
}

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
                n = Read(inRef, s->dataStart + s->offset, out + written, n);
                // The file shrank since the stream's length was announced.
                if (n == 0)
                    __Fail(kErrBadSize);
            }
            written += n;
            s->offset += n;
        }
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
        s->dataStart = OpenForStream(inRef, fsPerm_ReadWrite | fsPerm_DenyWrite, false);
        record = UMemory::NewHandleClear(kResumeWrittenSize);
    } catch (...) {
        Close(inRef);
        delete s;
        throw;
    }
    Uint8* p = static_cast<Uint8*>(UMemory::Lock(record));
    WriteBE32(p, kMagicResume);
    WriteBE16(p + kResumeVersion, 1);
    WriteBE16(p + kResumeForkCount, 2);
    WriteBE32(p + kResumeMinSize, kForkData);
    WriteBE32(p + kResumeMinSize + 4, s->dataStart);
    UMemory::Unlock(record);
    inRef->unflatten = s;
    return record;
}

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
                const bool isHeader = s->step == kUnflattenReadHeader;
                Uint8* buffer = isHeader ? s->header : s->forkHeader;
                const Uint32 size = isHeader ? kHeaderSize : kForkHeaderSize;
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
                if (ReadBE32(s->header) != kMagicStream)
                    __Fail(kErrBadFormat);
                if (ReadBE16(s->header + kHdrVersion) != 1)
                    __Fail(kErrBadVersion);
                s->step = kUnflattenReadForkHeader;
                break;
            case kUnflattenCheckForkHeader:
                if (ReadBE32(s->forkHeader + kForkCompression) != 0)
                    __Fail(kErrBadFormat);
                s->forkType = ReadBE32(s->forkHeader);
                s->forkSize = ReadBE32(s->forkHeader + kForkDataSize);
                s->step = kUnflattenForkData;
                break;
            case kUnflattenForkData: {
                Uint32 n = s->forkSize - s->offset;
                if (n > left)
                    n = left;
                if (s->forkType == kForkInfo) {
                    if (s->offset < kInfoKept) {
                        const Uint32 keep = n < kInfoKept - s->offset ? n : kInfoKept - s->offset;
                        std::memcpy(s->info + s->offset, data, keep);
                        s->infoLength = s->offset + keep;
                    }
                    s->infoReceived = true;
                } else if (s->forkType == kForkData && n) {
                    const Uint64 at = Uint64(s->dataStart) + s->offset;
                    if (at + n > 0xFFFFFFFFull)
                        __Fail(kErrBadSize);
                    if (Write(inRef, Uint32(at), data, n) != n)
                        __Fail(kErrDiskFull);
                }
                data += n;
                left -= n;
                s->offset += n;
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
    if (inRef && inRef->unflatten)
        Close(inRef);
}
