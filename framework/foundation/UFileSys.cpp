// Portable half of UFileSys: type and creator codes, name rules, listing records, folder path data and the items it names inside their folder (twin of UFileSys(W).cpp).
#include "UFileSysObj.h"
#include "UError.h"

#include <cstring>

// Holds the name and path rules that need just text and bytes, and leaves the disk to helpers such
// as _FSIsFolder and _FSFinish. Folder path data is a big-endian element count, then for each
// element a two-byte value, a length byte and the name; the readers check these against the given
// size as they step. New brings the parts together: it picks the item's name, appends the folders,
// cleans the name and tests that the result lies inside its base. Listing records are read one by
// one through an offset the caller keeps.
bool _FSAliasUI = true;

// --- type and creator codes by extension

namespace {

// Three characters and a closing zero fill extension, so a longer one cannot be entered here.
struct SExtensionCodes {
    char extension[4];
    Uint32 type;
    Uint32 creator;
};

// Tested in this order; the first equal row wins.
const SExtensionCodes kExtensionTable[] = {
    {"TXT", 'TEXT', 'ttxt'}, {"SIT", 'SITD', 'SIT!'}, {"MOV", 'MooV', 'TVOD'},
    {"AVI", 'AVI ', 'TVOD'}, {"GIF", 'GIFf', 'GKON'}, {"WAV", 'WAVE', 'TVOD'},
    {"JPG", 'JPEG', 'GKON'}, {"TIF", 'TIFF', 'GKON'}, {"MPG", 'MPG ', 'TVOD'},
    {"DAT", 'BINA', 'hDmp'}, {"EXE", 'DEXE', 'CWIE'}, {"MP3", 'MP3 ', 'MAmp'},
    {"RA", 'RAE ', 'REAL'},  {"RAE", 'RAE ', 'REAL'}, {"ZIP", 'ZIP ', 'ZIP '},
    {"DOC", 'W6BN', 'MSWD'}, {"BMP", 'BMP ', 'GKON'}, {"CPP", 'TEXT', 'CWIE'},
    {"C", 'TEXT', 'CWIE'},   {"CP", 'TEXT', 'CWIE'},  {"H", 'TEXT', 'CWIE'},
    {"HPP", 'TEXT', 'CWIE'}, {"QPF", 'QRft', 'QRLC'}, {"QBM", 'QRbm', 'QRLC'},
};

const Uint32 kMaxExtension = 15;

// Changes a to z only, whatever the locale, so extensions and device names compare the same
// everywhere.
Uint8 UpperASCII(Uint8 c)
{
    return (c >= 'a' && c <= 'z') ? Uint8(c - 'a' + 'A') : c;
}

} // namespace

// Gives the index behind the last backslash, or 0 without one: "C:\a\b.txt" gives 5. Callers that
// want the folder take one less, after testing for 0.
Uint32 _FSLastNameOffset(const char* inPath, Uint32 inLength)
{
    for (Uint32 i = inLength; i > 0; i--)
        if (inPath[i - 1] == '\\')
            return i;
    return 0;
}

// Works from the path text, so the item need not exist. No extension, or one outside the table,
// gives the two default codes.
void _FSCodesForPath(const char* inPath, Uint32 inLength, Uint32& outType, Uint32& outCreator)
{
    Uint32 type = 'BINA', creator = 'dosa';
    const Uint32 nameStart = _FSLastNameOffset(inPath, inLength);
    // The search stops at the name's start, so the dot in "a.txt\readme" does not count. For
    // "x.mp3" it ends at 2, the first character of the extension.
    Uint32 dot = inLength;
    while (dot > nameStart && inPath[dot - 1] != '.')
        dot--;
    if (dot > nameStart) {
        Uint32 extLength = inLength - dot;
        if (extLength > kMaxExtension)
            extLength = kMaxExtension;
        if (extLength >= 1 && extLength <= 3) {
            char ext[4] = {};
            for (Uint32 i = 0; i < extLength; i++)
                ext[i] = char(UpperASCII(Uint8(inPath[dot + i])));
            for (const SExtensionCodes& row : kExtensionTable) {
                if (std::strcmp(row.extension, ext) == 0) {
                    type = row.type;
                    creator = row.creator;
                    break;
                }
            }
        }
    }
    outType = _FSCodeBytes(type);
    outCreator = _FSCodeBytes(creator);
}

// Something has to stand before the extension, so a file called just ".lnk" is no shortcut.
bool _FSIsAliasName(const char* inName, Uint32 inLength)
{
    if (inLength <= 4)
        return false;
    const char* ext = inName + inLength - 4;
    return ext[0] == '.' && UpperASCII(Uint8(ext[1])) == 'L' && UpperASCII(Uint8(ext[2])) == 'N'
           && UpperASCII(Uint8(ext[3])) == 'K';
}

bool _FSIsDeviceName(const Uint8* inName, Uint32 inLength)
{
    // The system takes the part before the first dot, trailing blanks dropped, as the device.
    Uint32 base = 0;
    while (base < inLength && inName[base] != '.')
        base++;
    while (base > 0 && inName[base - 1] == ' ')
        base--;
    char upper[5] = {};
    // Tested before the copy, so at most four characters and a zero go into upper. "con .txt" and
    // "COM1.log" are devices; "console" and "COM0" are not.
    if (base < 3 || base > 4)
        return false;
    for (Uint32 i = 0; i < base; i++)
        upper[i] = char(UpperASCII(inName[i]));
    if (base == 3)
        return !std::strcmp(upper, "CON") || !std::strcmp(upper, "PRN") || !std::strcmp(upper, "AUX")
               || !std::strcmp(upper, "NUL");
    return (!std::strncmp(upper, "COM", 3) || !std::strncmp(upper, "LPT", 3)) && upper[3] >= '1'
           && upper[3] <= '9';
}

void UFileSys::GetTypeAndCreatorCode(TFileSysRefObj* inRef, Uint32* outType, Uint32* outCreator)
{
    CheckObject(inRef);
    Uint32 type, creator;
    _FSCodesForPath(inRef->path, inRef->pathLength, type, creator);
    if (outType)
        *outType = type;
    if (outCreator)
        *outCreator = creator;
}

// --- names

Uint32 UFileSys::ValidateFileName(void* ioName, Uint32 inSize, Uint32)
{
    // Cleans in place with one byte for one byte, so names inside path data can be cleaned without
    // moving what follows. "a:b. " becomes "a-b--" and "nul.txt" becomes "-ul.txt".
    Uint8* name = static_cast<Uint8*>(ioName);
    if (!name)
        return 0;
    if (inSize > 255)
        inSize = 255;
    if (inSize == 0)
        return 0;
    if (name[0] == '.')
        name[0] = '-';
    for (Uint32 i = 0; i < inSize; i++) {
        const Uint8 c = name[i];
        if (c < 32 || std::strchr("\"*/:<>?\\|", c) || c == 129 || c == 141 || c == 142 || c == 143
            || c == 144 || c == 157 || c == 158)
            name[i] = '-';
    }
    // The system drops closing dots and spaces from a name, so leaving them would let two
    // different names reach one file.
    for (Uint32 i = inSize; i > 0 && (name[i - 1] == ' ' || name[i - 1] == '.'); i--)
        name[i - 1] = '-';
    // A device name would open the device instead of a file in the folder.
    if (_FSIsDeviceName(name, inSize))
        name[0] = '-';
    return inSize;
}

bool _FSIsDotName(const Uint8* inName, Uint32 inLength)
{
    return (inLength == 1 && inName[0] == '.') || (inLength == 2 && inName[0] == '.' && inName[1] == '.');
}

// On false ioPath may already hold some of the names, so the caller has to drop it. A count of
// zero succeeds and leaves the path as it was.
bool _FSAppendPathData(std::string& ioPath, const Uint8* inData, Uint32 inSize, Uint32 inCount)
{
    if (inCount == 0)
        return true;
    if (ioPath.size() >= kFSMaxPathData)
        return false;
    if (!ioPath.empty() && ioPath.back() != '\\')
        ioPath += '\\';
    Uint32 offset = 2;
    for (Uint32 i = 0; i < inCount; i++) {
        // Added in 64 bits, so the sum cannot wrap and slip under inSize. The three bytes are the
        // value and the length byte.
        if (Uint64(offset) + 3 > inSize)
            return false;
        const Uint32 length = inData[offset + 2];
        const Uint8* name = inData + offset + 3;
        if (Uint64(offset) + 3 + length > inSize)
            return false;
        offset += 3 + length;
        // An empty name, "." or ".." refuses the data as a whole.
        if (length == 0 || _FSIsDotName(name, length))
            return false;
        // A longer name with two dots in a row, such as "a..b", is left out and the walk goes on.
        if (std::string(reinterpret_cast<const char*>(name), length).find("..") != std::string::npos)
            continue;
        if (ioPath.size() + length + 2 > kFSMaxPathData)
            return false;
        Uint8 valid[256];
        std::memcpy(valid, name, length);
        UFileSys::ValidateFileName(valid, length);
        ioPath.append(reinterpret_cast<const char*>(valid), length);
        ioPath += '\\';
    }
    // The loop closes names with a backslash; the last one goes, so the path names the folder
    // itself.
    ioPath.pop_back();
    return true;
}

// --- names from peers

namespace {

// A name that would leave its folder, or name the folder itself.
bool IsBadName(const Uint8* inName, Uint32 inLength)
{
    // The closing-dot test also covers "." and "..".
    if (inLength == 0 || inName[inLength - 1] == '.')
        return true;
    // A slash would add a level, and a colon can name a drive or a stream of a file.
    for (Uint32 i = 0; i < inLength; i++)
        if (inName[i] == '\\' || inName[i] == '/' || inName[i] == ':')
            return true;
    return false;
}

// Folder path data appended to the base as _FSAppendPathData does; false as well when it
// does not name an existing folder.
bool AppendPathData(std::string& ioPath, const Uint8* inData, Uint32 inSize, Uint32 inCount)
{
    // With no elements the base is accepted without a look at the disk.
    return _FSAppendPathData(ioPath, inData, inSize, inCount) && (inCount == 0 || _FSIsFolder(ioPath));
}

// Both paths are resolved first, so ".." cannot hide a way out. The separator test tells
// neighbours apart: for the folder "C:\a", "C:\ab\x" has b at index 4 and fails, while "C:\a\x"
// passes. The folder itself does not count as inside.
bool LiesInside(const std::string& inPath, const std::string& inFolder)
{
    const std::string path = _FSFullPath(inPath), folder = _FSFullPath(inFolder);
    if (folder.empty() || path.size() <= folder.size() + 1 || path[folder.size()] != '\\')
        return false;
    return _FSSameIgnoringCase(path.data(), folder.data(), Uint32(folder.size()));
}

} // namespace

// Refuses a bad name and does not repair it, so a rename gives exactly the name asked for or none.
void _FSCheckNewName(const Uint8* inName)
{
    if (!inName || inName[0] == 0)
        __Fail(kErrBadArgument);
    if (IsBadName(inName + 1, inName[0]) || _FSIsDotName(inName + 1, inName[0]))
        __Fail(kErrBadName);
}

// Adds a backslash only where one is lacking, so "C:\" does not get two. The name is not checked
// here; callers do that first.
std::string _FSInFolder(const std::string& inFolder, const Uint8* inName)
{
    std::string path = inFolder;
    if (path.empty() || path.back() != '\\')
        path += '\\';
    path.append(reinterpret_cast<const char*>(inName + 1), inName[0]);
    return path;
}

TFileSysRefObj* UFileSys::New(TFileSysRefObj* inParent, const void* inPathData, Uint32 inPathSize,
                              const Uint8* inName, Uint32 inOptions, Uint16* outKind)
{
    CheckObject(inParent);
    const std::string base = _FSBasePath(inParent);
    const Uint8* data = static_cast<const Uint8*>(inPathData);
    // Two count bytes and three element bytes make 5, so data of that size cannot hold a name and
    // counts as empty.
    const Uint32 count = (data && inPathSize > 5) ? ReadBE16(data) : 0;

    // Without a name the last element names the item.
    Uint8 name[256] = {};
    bool hasName = inName != nullptr;
    Uint32 folders = count;
    if (hasName) {
        // Copied because the name is changed below and the caller's bytes are const.
        std::memcpy(name, inName, 1 + inName[0]);
    } else if (count) {
        const Uint8* last;
        GetPathTargetName(data, inPathSize, nullptr, 0, nullptr, &last);
        if (last) {
            std::memcpy(name, last, 1 + last[0]);
            hasName = true;
            // The last element is the item and not a folder on the way. Elements "docs" and
            // "a.txt" without inName give the folder docs and the item a.txt; with inName both are
            // folders.
            folders = count - 1;
        }
    }

    // Data without elements and no name would name the parent itself.
    if (!count && !hasName)
        __Fail(kErrBadName);
    std::string path = base;
    bool built = base.size() < kFSMaxPathData && hasName && AppendPathData(path, data, inPathSize, folders);
    if (built) {
        // Has to come before the cleaning, which would turn "a\b" into "a-b" and hide that the
        // name was bad.
        if (IsBadName(name + 1, name[0]))
            __Fail(kErrBadName);
        if (name[1] == '.')
            name[1] = '-';
        ValidateFileName(name + 1, name[0]);
        built = path.size() + 1 + name[0] < kFSMaxPathData;
        if (built) {
            path = _FSInFolder(path, name);
            // Whatever the names held, the item stays inside the folder it was built from.
            if (!LiesInside(path, base))
                __Fail(kErrBadName);
        }
    }
    if (!built) {
        // Malformed data, a path that is too long and a missing folder end here alike, reported as
        // a missing parent.
        if (inOptions & (fsOption_NilIfNoParent | fsOption_NilIfNotExists)) {
            if (outKind)
                *outKind = fsKind_NoParent;
            return nullptr;
        }
        __Fail(kErrFolderNotFound);
    }
    // Shortcuts are not followed here, since a target could lie outside the base that was just
    // checked.
    return _FSFinish(path, inOptions & ~fsOption_ResolveAliases, outKind, false);
}

// outName needs room for 256 bytes: the length and up to 255 characters, with longer names cut.
void UFileSys::GetName(TFileSysRefObj* inRef, Uint8* outName, Uint32* outScript)
{
    CheckObject(inRef);
    if (outName) {
        const Uint32 start = _FSLastNameOffset(inRef->path, inRef->pathLength);
        Uint32 length = inRef->pathLength - start;
        if (length > 255)
            length = 255;
        outName[0] = Uint8(length);
        std::memcpy(outName + 1, inRef->path + start, length);
    }
    if (outScript)
        *outScript = 0;
}

// Compares bytes, so paths that differ only in case are unequal even where the system would open
// the same file.
bool UFileSys::Equals(TFileSysRefObj* inA, TFileSysRefObj* inB)
{
    CheckObject(inA);
    CheckObject(inB);
    return inA->pathLength == inB->pathLength && std::memcmp(inA->path, inB->path, inA->pathLength) == 0;
}

Uint32 UFileSys::_GetWinPath(TFileSysRefObj* inRef, void* outPath, Uint32 inMaxSize)
{
    CheckObject(inRef);
    CheckObject(outPath);
    const Uint32 n = inRef->pathLength < inMaxSize ? inRef->pathLength : inMaxSize;
    std::memcpy(outPath, inRef->path, n);
    return n;
}

TFileSysRefObj* UFileSys::NewTemp(TFileSysRefObj*)
{
    __Fail(kErrNotSupported);
}

void UFileSys::SwapData(TFileSysRefObj*, TFileSysRefObj*)
{
    __Fail(kErrNotSupported);
}

void UFileSys::SetComment(TFileSysRefObj*, const void*, Uint32, Uint32)
{
}

// --- listing records

bool UFileSys::GetListNext(THdlObj* inListing, Uint32& ioOffset, Uint8* outName, Uint32* outType,
                           Uint32* outCreator, Uint32* outSize, SDateTimeStamp* outCreated,
                           SDateTimeStamp* outModified, Uint32* outFlags)
{
    if (!inListing)
        return false;
    const Uint64 size = UMemory::GetSize(inListing);
    // An offset of 0 stands for the start, where the first record begins at byte 4. Start with 0
    // and pass ioOffset back unchanged; on false it is not moved.
    const Uint64 offset = ioOffset ? ioOffset : 4;
    const Uint32 kFixed = offsetof(SFSListItem, name);
    // The whole record, name included, must lie in the listing.
    if (offset + kFixed + 1 > size)
        return false;
    const Uint8* data = static_cast<const Uint8*>(UMemory::Lock(inListing));
    const Uint8* record = data + offset;
    const Uint32 nameLength = record[kFixed];
    // A second test is needed because the name's length is known only once its length byte is
    // known to lie in the listing.
    if (offset + kFixed + 1 + nameLength > size) {
        UMemory::Unlock(inListing);
        return false;
    }
    SFSListItem item;
    // Copied to a local so that the record's alignment does not matter. The name is not part of
    // the copy.
    std::memcpy(&item, record, kFixed);
    if (outType)
        *outType = item.typeCode;
    if (outCreator)
        *outCreator = item.creatorCode;
    if (outSize)
        *outSize = item.size;
    if (outFlags)
        *outFlags = item.flags;
    if (outCreated)
        *outCreated = item.createdDate;
    if (outModified)
        *outModified = item.modifiedDate;
    if (outName)
        std::memcpy(outName, record + kFixed, 1 + nameLength);
    UMemory::Unlock(inListing);
    // Records start on multiples of four: a record of 45 bytes moves the offset by 48, one of 44
    // by 44.
    ioOffset = Uint32(offset + ((kFixed + 1 + nameLength + 3) & ~3u));
    return true;
}

// --- folder path data

namespace {

const Uint32 kMaxValidatedPath = 2048;

// Walks elements within the data's size; false when one does not fit.
struct SPathWalker {
    const Uint8* data;
    Uint32 size;
    Uint32 offset = 2;

    // On false neither the offset nor the outputs change. outLength gets the address of the length
    // byte, so it can be used as a length-prefixed name. An element "docs" takes 7 bytes and moves
    // the offset from 2 to 9.
    bool Next(Uint16* outValue = nullptr, const Uint8** outLength = nullptr)
    {
        if (Uint64(offset) + 3 > size)
            return false;
        const Uint32 length = data[offset + 2];
        if (Uint64(offset) + 3 + length > size)
            return false;
        if (outValue)
            *outValue = ReadBE16(data + offset);
        if (outLength)
            *outLength = data + offset + 2;
        offset += 3 + length;
        return true;
    }
};

} // namespace

// The result is the number of characters copied, so it is 0 without outName even on success;
// outNamePtr tells success from failure. That pointer leads into inPathData and lasts no longer
// than it.
Uint32 UFileSys::GetPathTargetName(const void* inPathData, Uint32 inPathSize, void* outName, Uint32 inMaxSize,
                                   Uint16* outValue, const Uint8** outNamePtr)
{
    if (outNamePtr)
        *outNamePtr = nullptr;
    if (!inPathData || inPathSize <= 5)
        return 0;
    const Uint8* data = static_cast<const Uint8*>(inPathData);
    const Uint32 count = ReadBE16(data);
    if (count == 0)
        return 0;
    SPathWalker walker{data, inPathSize};
    for (Uint32 i = 1; i < count; i++)
        if (!walker.Next())
            return 0;
    Uint16 value;
    const Uint8* lengthByte;
    if (!walker.Next(&value, &lengthByte))
        return 0;
    Uint32 n = lengthByte[0];
    if (!outName)
        n = 0;
    else if (n > inMaxSize)
        n = inMaxSize;
    if (n)
        std::memcpy(outName, lengthByte + 1, n);
    if (outValue)
        *outValue = value;
    if (outNamePtr)
        *outNamePtr = lengthByte;
    return n;
}

// Counts the two leading bytes too: for "docs" and "a", depth 0 gives 2, depth 1 gives 9 and depth
// 2 or more gives 13. 0 means the data is malformed.
Uint32 UFileSys::GetPathSize(const void* inPathData, Uint32 inPathSize, Uint32 inDepth)
{
    if (!inPathData || inPathSize < 2)
        return 0;
    const Uint8* data = static_cast<const Uint8*>(inPathData);
    const Uint32 count = ReadBE16(data);
    const Uint32 depth = inDepth < count ? inDepth : count;
    SPathWalker walker{data, inPathSize};
    for (Uint32 i = 0; i < depth; i++)
        if (!walker.Next())
            return 0;
    return walker.offset;
}

Uint32 UFileSys::ValidateFilePath(void* ioPathData, Uint32 inPathSize)
{
    if (inPathSize > kMaxValidatedPath)
        __Fail(kErrBadIndex);
    if (inPathSize == 0)
        return 0;
    if (!ioPathData || inPathSize < 2)
        __Fail(kErrBadSize);
    Uint8* data = static_cast<Uint8*>(ioPathData);
    const Uint32 count = ReadBE16(data);
    // Checked whole before anything changes, so that bad data is left as it was.
    SPathWalker walker{data, inPathSize};
    for (Uint32 i = 0; i < count; i++)
        if (!walker.Next())
            __Fail(kErrBadSize);
    const Uint32 newSize = walker.offset;
    // The second walk takes the same steps as the first, because cleaning changes name bytes but
    // no length bytes.
    walker.offset = 2;
    const Uint8* lengthByte = nullptr;
    for (Uint32 i = 0; i < count; i++) {
        walker.Next(nullptr, &lengthByte);
        // Turns the walker's const pointer into a writable one by its distance from data.
        Uint8* name = data + (lengthByte - data);
        ValidateFileName(name + 1, name[0]);
    }
    return newSize;
}

// A ".." is left out and does not remove the name before it: "docs/../a" gives the elements "docs"
// and "a", 13 bytes in all.
Uint32 UFileSys::ConvertUrlToPathData(const void* inText, Uint32 inLength, void* outPathData, Uint32 inRoom)
{
    if (!inText || !inLength || !outPathData || inRoom <= 5)
        return 0;
    const Uint8* text = static_cast<const Uint8*>(inText);
    Uint8* out = static_cast<Uint8*>(outPathData);
    Uint32 count = 0, size = 2;
    Uint32 pos = 0;
    while (pos < inLength && text[pos] == '/')
        pos++;
    while (pos < inLength && count < 0xFFFF) {
        Uint32 end = pos;
        while (end < inLength && text[end] != '/')
            end++;
        Uint32 length = end - pos;
        if (!(length == 2 && text[pos] == '.' && text[pos + 1] == '.')) {
            if (length > 255)
                length = 255;
            // When the room runs out, the elements already written stay and the count covers just
            // those.
            if (Uint64(size) + 3 + length > inRoom)
                break;
            WriteBE16(out + size, 0);
            out[size + 2] = Uint8(length);
            std::memcpy(out + size + 3, text + pos, length);
            size += 3 + length;
            count++;
        }
        pos = end < inLength ? end + 1 : end;
    }
    WriteBE16(out, Uint16(count));
    return size;
}

// Existing elements are not walked, so inPathSize has to be the exact end of the last one, as
// GetPathSize returns it. A size of 0 starts new data.
Uint32 UFileSys::AppendToPath(void* ioPathData, Uint32 inPathSize, Uint32 inRoom, const void* inName,
                              Uint32 inNameLength, Uint16 inValue)
{
    if (!ioPathData || inNameLength > 255 || (!inName && inNameLength) || inPathSize > inRoom)
        __Fail(kErrBadArgument);
    Uint8* data = static_cast<Uint8*>(ioPathData);
    Uint32 count = 0, at = 2;
    if (inPathSize != 0) {
        if (inPathSize < 2)
            __Fail(kErrBadFormat);
        count = ReadBE16(data);
        at = inPathSize;
    }
    // Tested before the first write, so a refusal leaves the data as it was. One more than 0xFFFF
    // would wrap the count to 0.
    if (count == 0xFFFF || Uint64(at) + 3 + inNameLength > inRoom)
        __Fail(kErrBadSize);
    WriteBE16(data, Uint16(count + 1));
    WriteBE16(data + at, inValue);
    data[at + 2] = Uint8(inNameLength);
    if (inNameLength)
        std::memcpy(data + at + 3, inName, inNameLength);
    // The new size, ready to be the inPathSize of the next call.
    return at + 3 + inNameLength;
}
