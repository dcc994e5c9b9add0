// Portable half of UError.h: the error record, the Windows error table, error texts and detail lines; twin of UError(W).cpp.
#include "UError.h"
#include "URez.h"
#include "UText.h"

#include <cstring>

// Leaves the place empty: file is "" and line is 0, so GetDetailMessage prints only "ID type/id"
// for such a record.
SError::SError(Int16 inType, Int16 inID)
    : type(inType), id(inID), file(""), line(0), special(0), fatal(0), silent(0), spare(0)
{
}

// Keeps the file pointer itself, not a copy of the text, so the string must outlive the record
// while it travels up the stack; a string literal does.
SError::SError(Int16 inType, Int16 inID, const char* inFile, Uint32 inLine, bool inFatal, bool inSilent)
    : type(inType), id(inID), file(inFile), line(inLine), special(0), fatal(inFatal), silent(inSilent), spare(0)
{
}

// The name from file_name() is static text, so it may be kept by pointer. special starts at 0
// here; _FailWinError fills it in afterwards.
SError::SError(SErrorCode inCode, const std::source_location& inWhere)
    : SError(inCode.type, inCode.id, inWhere.file_name(), inWhere.line(), false, false)
{
}

// Returns normally, so a caller must still deal with the broken rule after the call.
void DebugBreak(const char*)
{
}

void __Fail(Int16 inType, Int16 inID)
{
    throw SError(inType, inID);
}

// The default place is worked out where the call is written. A helper that raises on behalf of its
// own caller must therefore pass inWhere on, as CheckObject does, or its own line is reported.
void __Fail(SErrorCode inCode, const std::source_location& inWhere)
{
    throw SError(inCode, inWhere);
}

// The only overload that can mark an error fatal or silent.
void __Fail(Int16 inType, Int16 inID, const char* inFile, Uint32 inLine, bool inFatal, bool inSilent)
{
    throw SError(inType, inID, inFile, inLine, inFatal, inSilent);
}

// Error 10061, for example, is thrown as (8,104) with special 10061, and an unmapped number as
// (1,1) with the number still in special.
void _FailWinError(Int32 inWinError, const char* inFile, Uint32 inLine)
{
    Int16 type, id;
    _WinToGenError(inWinError, type, id);
    SError err(type, id, inFile, inLine, false, false);
    // Several Windows numbers share one code (8 and 14 both give kErrOutOfMemory), so the original
    // number is kept for the detail line.
    err.special = inWinError;
    throw err;
}

void _FailWinError(Int32 inWinError, const std::source_location& inWhere)
{
    _FailWinError(inWinError, inWhere.file_name(), inWhere.line());
}

// --- the Windows error table

namespace {

// Each number may stand in one row only, and a new row goes in at its sorted place; a misplaced
// one can be missed and then maps to kErrFailed.
struct SWinErrorRow {
    Int32 winError;
    SErrorCode code;
};

// Sorted by the Windows error number: the lookup is a binary search.
const SWinErrorRow kWinErrorTable[] = {
    {2, kErrFileNotFound},        // ERROR_FILE_NOT_FOUND
    {3, kErrPathNotFound},        // ERROR_PATH_NOT_FOUND
    {5, kErrAccessDenied},        // ERROR_ACCESS_DENIED
    {8, kErrOutOfMemory},         // ERROR_NOT_ENOUGH_MEMORY
    {14, kErrOutOfMemory},        // ERROR_OUTOFMEMORY
    {15, kErrDriveNotFound},      // ERROR_INVALID_DRIVE
    {17, kErrOtherDisk},          // ERROR_NOT_SAME_DEVICE
    {19, kErrWriteProtected},     // ERROR_WRITE_PROTECT
    {32, kErrFileInUse},          // ERROR_SHARING_VIOLATION
    {50, kErrFsNotSupported},     // ERROR_NOT_SUPPORTED
    {52, kErrNameExists},         // ERROR_DUP_NAME
    {80, kErrNameExists},         // ERROR_FILE_EXISTS
    {108, kErrDriveLocked},       // ERROR_DRIVE_LOCKED
    {112, kErrDiskFull},          // ERROR_DISK_FULL
    {120, kErrFsNotSupported},    // ERROR_CALL_NOT_IMPLEMENTED
    {123, kErrBadName},           // ERROR_INVALID_NAME
    {161, kErrBadName},           // ERROR_BAD_PATHNAME
    {183, kErrNameExists},        // ERROR_ALREADY_EXISTS
    {206, kErrBadName},           // ERROR_FILENAME_EXCED_RANGE
    {1393, kErrDiskDamaged},      // ERROR_DISK_CORRUPT
    {1400, kErrStaleObject},      // ERROR_INVALID_WINDOW_HANDLE
    {1413, kErrBadIndex},         // ERROR_INVALID_INDEX
    {10048, kErrAddressInUse},    // WSAEADDRINUSE
    {10049, kErrAddressInUse},    // WSAEADDRNOTAVAIL
    {10050, kErrUnreachable},     // WSAENETDOWN
    {10051, kErrUnreachable},     // WSAENETUNREACH
    {10052, kErrUnreachable},     // WSAENETRESET
    {10053, kErrConnectionLost},  // WSAECONNABORTED
    {10054, kErrConnectionLost},  // WSAECONNRESET
    {10055, kErrConnectionLost},  // WSAENOBUFS
    {10056, kErrConnectionLost},  // WSAEISCONN
    {10057, kErrConnectionLost},  // WSAENOTCONN
    {10058, kErrConnectionLost},  // WSAESHUTDOWN
    {10059, kErrConnectionLost},  // WSAETOOMANYREFS
    {10060, kErrNoResponse},      // WSAETIMEDOUT
    {10061, kErrRefused},         // WSAECONNREFUSED
    {10062, kErrConnectionLost},  // WSAELOOP
    {10063, kErrConnectionLost},  // WSAENAMETOOLONG
    {10064, kErrNoResponse},      // WSAEHOSTDOWN
    {10065, kErrUnreachable},     // WSAEHOSTUNREACH
    {11001, kErrHostNotFound},    // WSAHOST_NOT_FOUND
    {11002, kErrHostNotFound},    // WSATRY_AGAIN
};

} // namespace

// Matches exact numbers, not ranges, and sets both outputs on every path.
void _WinToGenError(Int32 inWinError, Int16& outType, Int16& outID)
{
    // The search range is lo up to but not including hi. With 42 rows, 112 is found by probing
    // rows 21 (1413), 10 (52), 16 (161) and 13 (112).
    Uint32 lo = 0, hi = sizeof(kWinErrorTable) / sizeof(kWinErrorTable[0]);
    while (lo < hi) {
        Uint32 mid = (lo + hi) / 2;
        const SWinErrorRow& row = kWinErrorTable[mid];
        if (row.winError == inWinError) {
            outType = row.code.type;
            outID = row.code.id;
            return;
        }
        if (row.winError < inWinError)
            lo = mid + 1;
        else
            hi = mid;
    }
    outType = kErrFailed.type;
    outID = kErrFailed.id;
}

// --- id-indexed arrays

Uint32 UIDVarArray::GetItem(const void* inData, Uint32 inDataSize, Uint32 inID,
                            void* outData, Uint32 inMaxSize)
{
    // As read here, the array has "IVA1" at 0, the item count at 12, and from 16 on 8-byte entries
    // of id and start offset, one more than the count; the item bytes follow. Numbers are
    // big-endian.
    const Uint8* data = static_cast<const Uint8*>(inData);
    // The size test comes before the memcmp, and 24 bytes also cover the count and the first
    // entry. Id 0 is never found.
    if (inID == 0 || !data || inDataSize < 24 || std::memcmp(data, "IVA1", 4) != 0)
        return 0;
    Uint32 count = ReadBE32(data + 12);
    // The upper limit keeps the table size below from overflowing 32 bits.
    if (count == 0 || count > 0xFFFFFF)
        return 0;
    // Two items have three entries, so their table ends at 16 + 24 = 40.
    Uint32 tableEnd = 16 + 8 * (count + 1);
    // Past this test every entry can be read, and inDataSize - tableEnd below cannot wrap.
    if (inDataSize < tableEnd)
        return 0;

    const Uint8* entries = data + 16;
    Uint32 index;
    Uint32 firstID = ReadBE32(entries);
    if (inID == firstID)
        index = 0;
    else if (inID < firstID)
        return 0;
    else {
        // Needs ids in ascending order. With a single item, lo equals hi at once and the id is
        // absent.
        Uint32 lo = 1, hi = count;     // entries 1 to count-1; entry count is the terminator
        for (;;) {
            if (lo >= hi)
                return 0;
            Uint32 mid = (lo + hi) / 2;
            Uint32 midID = ReadBE32(entries + 8 * mid);
            if (midID == inID) {
                index = mid;
                break;
            }
            if (midID < inID)
                lo = mid + 1;
            else
                hi = mid;
        }
    }

    // Offsets count from the table's end, and an item ends where the next starts; the last one
    // uses the terminator entry. With starts 0, 5 and 12, the second item is 7 bytes long.
    Uint32 start = ReadBE32(entries + 8 * index + 4);
    Uint32 end = ReadBE32(entries + 8 * (index + 1) + 4);
    // An empty item gives 0, just like an absent one.
    if (end <= start || end > inDataSize - tableEnd)
        return 0;
    Uint32 n = end - start;
    if (n > inMaxSize)
        n = inMaxSize;
    // A null buffer copies nothing but still returns the length, cut to inMaxSize.
    if (n && outData)
        std::memcpy(outData, data + tableEnd + start, n);
    return n;
}

// --- texts

namespace {

// The text of the error from the 'EMSG' resource whose id is the error type, found along
// the resource search chain; 0 when there is none. Any error on the way is dropped.
Uint32 LookUpErrorText(const SError& inError, void* outText, Uint32 inMaxSize)
{
    try {
        TRezObj* rez = URez::SearchChain('EMSG', inError.type);
        THdlObj* hdl = URez::LoadItem(rez, 'EMSG', inError.type, true);
        if (!hdl)
            return 0;
        Uint32 n = 0;
        // The inner try keeps a failure here from skipping ReleaseItem, and its end destroys the
        // lock before the item is released.
        try {
            StHdlLock lock(hdl);
            n = UIDVarArray::GetItem(lock.Data(), UMemory::GetSize(hdl), Uint32(Int32(inError.id)),
                                     outText, inMaxSize);
        } catch (const SError&) {
        }
        URez::ReleaseItem(rez, 'EMSG', inError.type);
        return n;
    } catch (const SError&) {
        return 0;
    }
}

} // namespace

Uint32 UError::GetMessage(const SError& inError, void* outText, Uint32 inMaxSize)
{
    // An empty text in the resource counts as none and leads to the fallback.
    Uint32 n = LookUpErrorText(inError, outText, inMaxSize);
    if (n)
        return n;

    const char* text = (SErrorCode{inError.type, inError.id} == kErrOutOfMemory)
        ? "Not enough memory.  Try closing windows."
        : "An unknown error has occured.";
    n = Uint32(std::strlen(text));
    if (n > inMaxSize)
        n = inMaxSize;
    if (n)
        std::memcpy(outText, text, n);
    return n;
}

namespace {

// Returns a pointer into inPath, after the last separator of either kind. A path that ends in a
// separator gives "", which is then treated as no file.
const char* BaseName(const char* inPath)
{
    const char* name = inPath;
    for (const char* p = inPath; *p; p++)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return name;
}

} // namespace

Uint32 UError::GetDetailMessage(const SError& inError, void* outText, Uint32 inMaxSize)
{
    const char* file = inError.file ? BaseName(inError.file) : "";
    bool hasFile = file[0] != 0;
    Int16 type = inError.type, id = inError.id;
    // Copied into the types that %li and %lu name, since the arguments must match the format.
    long special = inError.special;
    unsigned long line = inError.line;
    if (!hasFile && special == 0)
        return UText::Format(outText, inMaxSize, "ID %hi/%hi", type, id);
    if (!hasFile)
        return UText::Format(outText, inMaxSize, "ID %hi/%hi [%li]", type, id, special);
    if (special == 0)
        return UText::Format(outText, inMaxSize, "ID %hi/%hi @ %s #%lu", type, id, file, line);
    return UText::Format(outText, inMaxSize, "ID %hi/%hi [%li] @ %s #%lu", type, id, special, file, line);
}

void UError::Init()
{
}
