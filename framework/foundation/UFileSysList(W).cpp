// Folder listings and file dates of UFileSys over the system's file search.
#include "Win32(W).h"

#include "UFileSysObj.h"
#include "UError.h"

#include <cstddef>
#include <cstring>

namespace {

// Turns a folder on disk into one memory handle of packed records, and file times into date
// stamps. A system search feeds each entry to a record builder, which appends to the growing
// handle; the count goes into the first four bytes once the walk is over. Folders take a nested
// search to count their items, and shortcuts are described by what they lead to. Listings and
// single date queries share one conversion, so their stamps are comparable.
const Uint32 kSecondsPerDay = 86400;
// Days before each month in a common year; the leap day is added separately.
const Uint16 kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool IsLeap(Uint32 inYear)
{
    return (inYear % 4 == 0 && inYear % 100 != 0) || inYear % 400 == 0;
}

// A file time as a date stamp (year, milliseconds, seconds within the year, machine order):
// the stored UTC time as it stands, counting from 0 at the start of 1 January.
SDateTimeStamp MakeStamp(const FILETIME& inTime)
{
    // Stands as the result when the system can't convert the time.
    SDateTimeStamp stamp = {1997, 0, 0};
    SYSTEMTIME st;
    if (::FileTimeToSystemTime(&inTime, &st) && st.wMonth >= 1 && st.wMonth <= 12) {
        Uint32 dayOfYear = kDaysBeforeMonth[st.wMonth - 1] + st.wDay;
        // Only dates after February shift: 1 March 2000 is 59 + 1, then 61 with the leap day,
        // giving 60 * 86400 = 5184000 seconds.
        if (st.wMonth > 2 && IsLeap(st.wYear))
            dayOfYear++;
        stamp.year = st.wYear;
        stamp.msecs = st.wMilliseconds;
        stamp.seconds = (dayOfYear - 1) * kSecondsPerDay + st.wHour * 3600u + st.wMinute * 60u + st.wSecond;
    }
    return stamp;
}

bool IsDotEntry(const char* inName)
{
    return !std::strcmp(inName, ".") || !std::strcmp(inName, "..");
}

// Avoids a doubled backslash: "C:\" gives "C:\*", while "C:\Docs" gives "C:\Docs\*".
std::string SearchPattern(const std::string& inFolder)
{
    return inFolder + (!inFolder.empty() && inFolder.back() == '\\' ? "*" : "\\*");
}

// Owns one search handle. Call First once, and use Next and Data only after it returned true,
// since the entry data is unset until then.
class StFind {
public:
    StFind() = default;
    ~StFind()
    {
        if (mFind != INVALID_HANDLE_VALUE)
            ::FindClose(mFind);
    }
    StFind(const StFind&) = delete;
    StFind& operator=(const StFind&) = delete;

    // False for a folder with nothing in it; other failures raise the mapped error.
    bool First(const std::string& inFolder)
    {
        mFind = ::FindFirstFileA(SearchPattern(inFolder).c_str(), &mData);
        if (mFind != INVALID_HANDLE_VALUE)
            return true;
        const DWORD error = ::GetLastError();
        // A drive's root has no dot entries, so an empty one can report no file at all instead of
        // a first entry.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES)
            return false;
        _FailWinError(Int32(error));
    }
    bool Next() { return ::FindNextFileA(mFind, &mData) != 0; }
    const WIN32_FIND_DATAA& Data() const { return mData; }

private:
    HANDLE mFind = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA mData;
};

// Counts direct children only; a subfolder adds one, whatever it holds.
Uint32 CountItems(const std::string& inFolder)
{
    StFind find;
    Uint32 count = 0;
    if (find.First(inFolder)) {
        do {
            if (!IsDotEntry(find.Data().cFileName))
                count++;
        } while (find.Next());
    }
    return count;
}

void AppendRecord(THdlObj* ioListing, const std::string& inFolder, const WIN32_FIND_DATAA& inEntry)
{
    const std::string path =
        inFolder + (!inFolder.empty() && inFolder.back() == '\\' ? "" : "\\") + inEntry.cFileName;
    Uint32 nameLength = Uint32(std::strlen(inEntry.cFileName));
    // The length must fit the single byte stored before the name.
    if (nameLength > 255)
        nameLength = 255;

    SFSListItem item = {};
    // The entry's own dates stand unless a shortcut's target replaces them below.
    FILETIME created = inEntry.ftCreationTime, modified = inEntry.ftLastWriteTime;
    if (inEntry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        item.typeCode = _FSCodeBytes('fldr');
        item.size = CountItems(path);
    } else if (_FSIsAliasName(inEntry.cFileName, nameLength)) {
        std::string target;
        WIN32_FILE_ATTRIBUTE_DATA info;
        // The record keeps the shortcut's own name but takes dates, codes and size from the
        // target. When no target is reached, it is typed 'alis' with size 0.
        if (_FSFollowAlias(path, target) && ::GetFileAttributesExA(target.c_str(), GetFileExInfoStandard, &info)) {
            created = info.ftCreationTime;
            modified = info.ftLastWriteTime;
            if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                item.typeCode = _FSCodeBytes('fldr');
                item.size = CountItems(target);
            } else {
                _FSCodesForPath(target.data(), Uint32(target.size()), item.typeCode, item.creatorCode);
                item.size = info.nFileSizeLow;
            }
        } else {
            item.typeCode = _FSCodeBytes('alis');
        }
    } else {
        _FSCodesForPath(inEntry.cFileName, nameLength, item.typeCode, item.creatorCode);
        item.size = inEntry.nFileSizeLow;
    }
    item.createdDate = MakeStamp(created);
    item.modifiedDate = MakeStamp(modified);

    const Uint32 fixed = offsetof(SFSListItem, name);
    // Zero-filled so the padding is defined, with room for the longest name plus three padding
    // bytes.
    Uint8 record[offsetof(SFSListItem, name) + 1 + 255 + 3] = {};
    std::memcpy(record, &item, fixed);
    record[fixed] = Uint8(nameLength);
    std::memcpy(record + fixed + 1, inEntry.cFileName, nameLength);
    // Rounds up to a multiple of 4: 42 bytes become 45 & ~3 = 44.
    UMemory::Append(ioListing, record, (fixed + 1 + nameLength + 3) & ~3u);
}

} // namespace

THdlObj* UFileSys::GetListing(TFileSysRefObj* inFolder, Uint32)
{
    CheckObject(inFolder);
    const std::string folder(inFolder->path, inFolder->pathLength);
    StFind find;
    if (!find.First(folder))
        return nullptr;
    // Reserves the leading count, which is unknown until the walk ends.
    THdlObj* listing = UMemory::NewHandleClear(4);
    Uint32 count = 0;
    try {
        do {
            // Here continue jumps to the loop condition, so the search still advances.
            if (IsDotEntry(find.Data().cFileName))
                continue;
            AppendRecord(listing, folder, find.Data());
            count++;
        } while (find.Next());
    } catch (...) {
        // The handle has no owning object, so an error from a nested count or an append must free
        // it here.
        UMemory::Dispose(listing);
        throw;
    }
    // A folder holding only dot entries gives null, just like one where the search finds nothing.
    if (count == 0) {
        UMemory::Dispose(listing);
        return nullptr;
    }
    std::memcpy(UMemory::Lock(listing), &count, 4);
    UMemory::Unlock(listing);
    return listing;
}

// Reads the reference's own dates without following a shortcut, unlike a listing. Errors are
// raised before either output is written, and both outputs may be null.
void UFileSys::GetDateStamp(TFileSysRefObj* inRef, SDateTimeStamp* outModified, SDateTimeStamp* outCreated)
{
    CheckObject(inRef);
    FILETIME created, modified;
    // An open file is asked through its handle; otherwise the path is looked up, which also works
    // for folders.
    if (inRef->file) {
        if (!::GetFileTime(inRef->file, &created, nullptr, &modified))
            _FailLastWinError();
    } else {
        WIN32_FILE_ATTRIBUTE_DATA info;
        if (!::GetFileAttributesExA(inRef->path, GetFileExInfoStandard, &info))
            __Fail(kErrPathNotFound);
        created = info.ftCreationTime;
        modified = info.ftLastWriteTime;
    }
    if (outModified)
        *outModified = MakeStamp(modified);
    if (outCreated)
        *outCreated = MakeStamp(created);
}
