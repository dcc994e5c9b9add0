// Windows half of UFileSys: references over full paths, items on disk and the open file (twin of UFileSys.cpp).
#include "Win32(W).h"

#include "UFileSysObj.h"
#include "UError.h"

#include <cstring>
#include <new>

namespace {

// A reference here is a path text with an optional Win32 handle. New joins parent, folder text and
// name, and _FSFinish looks at what lies there, follows shortcuts where asked and applies the
// caller's options before it makes the reference. OpenHandle stores the handle that Read, Write
// and SetSize need, and Close gives it back. Renames and moves change the disk first and the
// stored path after, so a failed call leaves the reference naming the old place.
TFileSysRefObj* MakeRef(const char* inPath, Uint32 inLength)
{
    TFileSysRefObj* ref = new (std::nothrow) TFileSysRefObj{};
    char* path = new (std::nothrow) char[inLength + 1];
    if (!ref || !path) {
        delete ref;
        delete[] path;
        __Fail(kErrOutOfMemory);
    }
    std::memcpy(path, inPath, inLength);
    path[inLength] = 0;
    ref->path = path;
    ref->pathLength = inLength;
    return ref;
}

TFileSysRefObj* MakeRef(const std::string& inPath)
{
    return MakeRef(inPath.data(), Uint32(inPath.size()));
}

// The new text is allocated before the old one is freed, so running out of memory leaves the
// reference as it was.
void ReplacePath(TFileSysRefObj* ioRef, const std::string& inPath)
{
    char* path = new (std::nothrow) char[inPath.size() + 1];
    if (!path)
        __Fail(kErrOutOfMemory);
    std::memcpy(path, inPath.c_str(), inPath.size() + 1);
    delete[] ioRef->path;
    ioRef->path = path;
    ioRef->pathLength = Uint32(inPath.size());
}

std::string ProgramFolder()
{
    char path[MAX_PATH + 1];
    const DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0)
        _FailLastWinError();
    // The offset points behind the last backslash, and one less drops the backslash too:
    // "C:\App\x.exe" has offset 7 and gives the 6 characters "C:\App".
    return std::string(path, _FSLastNameOffset(path, n) ? _FSLastNameOffset(path, n) - 1 : 0);
}

std::string TempFolder()
{
    char path[MAX_PATH + 1];
    const DWORD n = ::GetTempPathA(sizeof(path), path);
    // A result above the limit is the size the system would need, not a length of text in the
    // buffer.
    if (n == 0 || n > MAX_PATH)
        _FailLastWinError();
    return std::string(path, n);
}

DWORD Attributes(const std::string& inPath)
{
    return ::GetFileAttributesA(inPath.c_str());
}

bool IsFolder(const std::string& inPath)
{
    const DWORD attr = Attributes(inPath);
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would
    // pass as a folder.
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

// Looks one level up only. A path without a backslash has no parent to look at and counts as
// having none.
bool ParentExists(const std::string& inPath)
{
    const Uint32 nameStart = _FSLastNameOffset(inPath.data(), Uint32(inPath.size()));
    if (nameStart == 0)
        return false;
    std::string parent = inPath.substr(0, nameStart - 1);
    // "C:" alone would name the drive's current folder, not its root.
    if (parent.size() == 2 && parent[1] == ':')
        parent += '\\';
    return IsFolder(parent);
}

std::string LastName(const std::string& inPath)
{
    return inPath.substr(_FSLastNameOffset(inPath.data(), Uint32(inPath.size())));
}

void CheckRef(TFileSysRefObj* inRef)
{
    CheckObject(inRef);
}

// The low four bits of inPerm choose the access and the deny bits narrow the sharing. The handle
// is stored only after success, so a failed open leaves the reference closed and ready for another
// try.
HANDLE OpenHandle(TFileSysRefObj* inRef, Uint32 inPerm, DWORD inDisposition, DWORD inFlags)
{
    CheckRef(inRef);
    if (inRef->file)
        __Fail(kErrWrongState);
    DWORD access = 0;
    switch (inPerm & 0x0F) {
        case fsPerm_Read:      access = GENERIC_READ; break;
        case fsPerm_Write:     access = GENERIC_WRITE; break;
        case fsPerm_ReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    }
    // Others may read and write unless denied. Sharing for deletion is not granted, so others
    // cannot delete or rename the file while this handle is open.
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    if (inPerm & fsPerm_DenyRead)
        share &= ~FILE_SHARE_READ;
    if (inPerm & fsPerm_DenyWrite)
        share &= ~FILE_SHARE_WRITE;
    HANDLE h = ::CreateFileA(inRef->path, access, share, nullptr, inDisposition, inFlags, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        _FailLastWinError();
    inRef->file = h;
    return h;
}

HANDLE OpenFileOf(TFileSysRefObj* inRef)
{
    CheckRef(inRef);
    if (!inRef->file)
        __Fail(kErrWrongState);
    return inRef->file;
}

void Seek(HANDLE inFile, Uint32 inOffset)
{
    // With a high half passed, the low half counts as unsigned, so offsets from 2 GiB up are not
    // taken as negative.
    LONG high = 0;
    // The marker value can also be a valid low half of a position, so only the last error tells a
    // failure from offset 0xFFFFFFFF.
    if (::SetFilePointer(inFile, LONG(inOffset), &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER
        && ::GetLastError() != NO_ERROR)
        _FailLastWinError();
}

// These errors mean there was nothing at the path to delete, which the callers take as success.
bool IgnorableDeleteError(DWORD inError)
{
    return inError == ERROR_FILE_NOT_FOUND || inError == ERROR_PATH_NOT_FOUND
           || inError == ERROR_INVALID_NAME || inError == ERROR_BAD_PATHNAME;
}

} // namespace

// The sequential flag is a caching hint for the system and does not change what can be read or
// written.
void _FSOpenExisting(TFileSysRefObj* inRef, Uint32 inPerm, bool inSequential)
{
    OpenHandle(inRef, inPerm, OPEN_EXISTING,
               FILE_ATTRIBUTE_NORMAL | (inSequential ? FILE_FLAG_SEQUENTIAL_SCAN : 0));
}

// --- paths

std::string _FSBasePath(TFileSysRefObj* inParent)
{
    // The fsParent_ values are told apart by address, and this has to happen before inParent is
    // followed to its path.
    if (inParent == fsParent_Root)
        return "C:\\";
    if (inParent == fsParent_ProgramFolder || inParent == fsParent_AppFolder)
        return ProgramFolder();
    if (inParent == fsParent_TempFolder)
        return TempFolder();
    return std::string(inParent->path, inParent->pathLength);
}

bool _FSIsFolder(const std::string& inPath)
{
    return IsFolder(inPath);
}

bool _FSSameIgnoringCase(const char* inA, const char* inB, Uint32 inLength)
{
    return ::CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, inA, int(inLength), inB, int(inLength))
           == CSTR_EQUAL;
}

// An empty result means failure, and LiesInside refuses an empty folder. When the buffer is too
// small, the system returns the size it needs, hence the second test on n.
std::string _FSFullPath(const std::string& inPath)
{
    char full[kFSMaxPathData + 16];
    const DWORD n = ::GetFullPathNameA(inPath.c_str(), sizeof(full), full, nullptr);
    if (n == 0 || n >= sizeof(full))
        return std::string();
    std::string result(full, n);
    // LiesInside expects a separator right behind the folder's length. "C:\" becomes "C:", so
    // "C:\x" has its backslash at index 2 as needed.
    while (!result.empty() && result.back() == '\\')
        result.pop_back();
    return result;
}

// Finds the kind first, then applies the options, then makes the reference. Following a shortcut
// replaces ioPath, so the reference names the target. Null is the answer of a Nil option; the Fail
// options raise instead.
TFileSysRefObj* _FSFinish(std::string& ioPath, Uint32 inOptions, Uint16* outKind, bool inAliases)
{
    // With no options and no kind wanted, the disk is not asked at all.
    if (inOptions == 0 && !outKind)
        return MakeRef(ioPath);
    // Without inAliases a shortcut file counts as an ordinary file.
    const bool resolve = inAliases && (inOptions & fsOption_ResolveAliases);
    Uint16 kind;
    const DWORD attr = Attributes(ioPath);
    if (attr != INVALID_FILE_ATTRIBUTES) {
        const std::string name = LastName(ioPath);
        if (attr & FILE_ATTRIBUTE_DIRECTORY) {
            kind = fsKind_Folder;
        } else if (inAliases && _FSIsAliasName(name.data(), Uint32(name.size()))) {
            std::string target;
            if (_FSFollowAlias(ioPath, target)) {
                const bool folder = IsFolder(target);
                if (resolve) {
                    kind = folder ? fsKind_Folder : fsKind_File;
                    ioPath = target;
                } else {
                    // An unresolved shortcut keeps its own path; just the kind tells what its
                    // target is.
                    kind = folder ? fsKind_FolderAlias : fsKind_FileAlias;
                }
            } else {
                kind = fsKind_BrokenAlias;
                // There is no target to return, so the case ends here. The kind is stored first
                // because both exits skip the common assignment further down.
                if (resolve) {
                    if (outKind)
                        *outKind = kind;
                    if (inOptions & fsOption_NilIfNotExists)
                        return nullptr;
                    __Fail(kErrShortcutTarget);
                }
            }
        } else {
            kind = fsKind_File;
        }
    } else {
        std::string followed;
        // Nothing lies at the path as written, but a shortcut along it may lead to the item.
        if (resolve && _FSFollowPathAliases(ioPath, followed)) {
            ioPath = followed;
            kind = IsFolder(ioPath) ? fsKind_Folder : fsKind_File;
        } else {
            kind = ParentExists(ioPath) ? fsKind_Missing : fsKind_NoParent;
        }
    }
    if (outKind)
        *outKind = kind;

    // Relies on the numeric order of the fsKind_ values: fsKind_Missing and fsKind_NoParent have
    // to lie below fsKind_File.
    if (kind >= fsKind_File) {
        if (inOptions & fsOption_NilIfExists)
            return nullptr;
        if (inOptions & fsOption_FailIfExists)
            __Fail(kErrNameExists);
        // Of the four type options the first one set decides. With fsOption_NilIfNotFile and
        // fsOption_FailIfNotFile together, a folder gives null and no error.
        if (inOptions & fsOption_NilIfNotFile) {
            if (kind != fsKind_File)
                return nullptr;
        } else if (inOptions & fsOption_FailIfNotFile) {
            if (kind != fsKind_File)
                __Fail(kErrNotAFile);
        } else if (inOptions & fsOption_NilIfNotFolder) {
            if (kind != fsKind_Folder)
                return nullptr;
        } else if ((inOptions & fsOption_FailIfNotFolder) && kind != fsKind_Folder) {
            __Fail(kErrNotAFolder);
        }
    } else {
        if (kind == fsKind_NoParent && (inOptions & fsOption_NilIfNoParent))
            return nullptr;
        if (inOptions & fsOption_NilIfNotExists)
            return nullptr;
        // The type options choose the error code here but do not fail by themselves: with
        // fsOption_FailIfNotFile alone, a missing path still gives a reference.
        if (inOptions & fsOption_FailIfNotExists) {
            if (inOptions & (fsOption_NilIfNotFile | fsOption_FailIfNotFile))
                __Fail(kErrFileNotFound);
            if (inOptions & (fsOption_NilIfNotFolder | fsOption_FailIfNotFolder))
                __Fail(kErrFolderNotFound);
            __Fail(kErrPathNotFound);
        }
    }
    return MakeRef(ioPath);
}

// --- making and freeing references

TFileSysRefObj* UFileSys::New(TFileSysRefObj* inParent, const Uint8* inFolderPath, const Uint8* inName,
                              Uint32 inOptions, Uint16* outKind)
{
    CheckRef(inParent);
    std::string path = _FSBasePath(inParent);

    // Carriage returns part the folder names; one at either end is dropped. A backslash inside a
    // name becomes a hyphen, so it cannot add a level: the names "docs" and "a\b" give docs\a-b.
    if (inFolderPath && inFolderPath[0]) {
        std::string folder(reinterpret_cast<const char*>(inFolderPath + 1), inFolderPath[0]);
        if (!folder.empty() && folder.front() == '\r')
            folder.erase(0, 1);
        if (!folder.empty() && folder.back() == '\r')
            folder.pop_back();
        // Done in one pass, because a second pass would turn the new separators into hyphens as
        // well.
        for (char& c : folder) {
            if (c == '\\')
                c = '-';
            else if (c == '\r')
                c = '\\';
        }
        if (!folder.empty())
            path += '\\' + folder;
    }
    if (inName && inName[0]) {
        std::string name(reinterpret_cast<const char*>(inName + 1), inName[0]);
        // Changing the first dot keeps the name ".." from meaning the parent folder: it becomes
        // "-.".
        if (name.front() == '.')
            name.front() = '-';
        for (char& c : name)
            if (c == '\\')
                c = '-';
        path += '\\' + name;
    }
    return _FSFinish(path, inOptions, outKind, true);
}

TFileSysRefObj* UFileSys::Clone(TFileSysRefObj* inRef)
{
    CheckRef(inRef);
    return MakeRef(inRef->path, inRef->pathLength);
}

void UFileSys::Dispose(TFileSysRefObj* inRef)
{
    if (!inRef)
        return;
    Close(inRef);
    delete[] inRef->path;
    delete inRef;
}

// An open reference quietly keeps its path, since its handle belongs to the file at that path.
void UFileSys::SetRef(TFileSysRefObj* inRef, TFileSysRefObj* inSource)
{
    CheckObject(inRef);
    CheckObject(inSource);
    if (inRef->file || inRef == inSource)
        return;
    ReplacePath(inRef, std::string(inSource->path, inSource->pathLength));
}

TFileSysRefObj* UFileSys::_FSNewRefFromWinPath(const void* inPath, Uint32 inLength)
{
    if (!inPath && inLength)
        __Fail(kErrBadArgument);
    return MakeRef(static_cast<const char*>(inPath), inLength);
}

TFileSysRefObj* UFileSys::_FSGetModuleRef()
{
    char path[MAX_PATH + 1];
    const DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0)
        _FailLastWinError();
    return MakeRef(path, n);
}

// No closing zero is written and a long path is cut at inMaxSize, so the returned length is what
// tells where the text ends.
Uint32 UFileSys::GetTempPathA(void* outPath, Uint32 inMaxSize)
{
    CheckObject(outPath);
    const std::string path = TempFolder();
    const Uint32 n = path.size() < inMaxSize ? Uint32(path.size()) : inMaxSize;
    std::memcpy(outPath, path.data(), n);
    return n;
}

// --- names

void UFileSys::SetName(TFileSysRefObj* inRef, const Uint8* inName, Uint32)
{
    CheckRef(inRef);
    _FSCheckNewName(inName);
    const std::string old(inRef->path, inRef->pathLength);
    const Uint32 nameStart = _FSLastNameOffset(inRef->path, inRef->pathLength);
    const std::string path = _FSInFolder(old.substr(0, nameStart ? nameStart - 1 : 0), inName);
    // A failed rename raises here, before the reference takes the new path.
    if (!::MoveFileA(old.c_str(), path.c_str()))
        _FailLastWinError();
    ReplacePath(inRef, path);
}

// Changes the path in the reference alone; nothing on disk is renamed.
void UFileSys::SetRefName(TFileSysRefObj* inRef, const Uint8* inName, Uint32)
{
    CheckRef(inRef);
    _FSCheckNewName(inName);
    const Uint32 nameStart = _FSLastNameOffset(inRef->path, inRef->pathLength);
    ReplacePath(inRef, _FSInFolder(std::string(inRef->path, nameStart ? nameStart - 1 : 0), inName));
}

// --- items on disk

bool UFileSys::Exists(TFileSysRefObj* inRef, bool* outIsFolder)
{
    if (!inRef)
        return false;
    const DWORD attr = ::GetFileAttributesA(inRef->path);
    // outIsFolder is left untouched for a missing item, so set it before the call if it is read
    // regardless.
    if (attr == INVALID_FILE_ATTRIBUTES)
        return false;
    if (outIsFolder)
        *outIsFolder = (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return true;
}

// CREATE_NEW fails when the name is taken, so an existing file is not emptied. The reference
// itself stays closed.
void UFileSys::CreateFile(TFileSysRefObj* inRef, Uint32, Uint32)
{
    CheckRef(inRef);
    HANDLE h = ::CreateFileA(inRef->path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        _FailLastWinError();
    ::CloseHandle(h);
}

void UFileSys::CreateFolder(TFileSysRefObj* inRef)
{
    CheckRef(inRef);
    if (!::CreateDirectoryA(inRef->path, nullptr))
        _FailLastWinError();
}

void UFileSys::DeleteFile(TFileSysRefObj* inRef)
{
    CheckRef(inRef);
    if (inRef->file)
        __Fail(kErrFileInUse);
    if (!::DeleteFileA(inRef->path) && !IgnorableDeleteError(::GetLastError()))
        _FailLastWinError();
}

// The system removes a folder only when it is empty; otherwise this raises.
void UFileSys::DeleteFolder(TFileSysRefObj* inRef)
{
    CheckRef(inRef);
    if (!::RemoveDirectoryA(inRef->path) && !IgnorableDeleteError(::GetLastError()))
        _FailLastWinError();
}

void UFileSys::Move(TFileSysRefObj* inRef, TFileSysRefObj* inDestFolder)
{
    CheckObject(inRef);
    CheckObject(inDestFolder);
    Uint8 name[256];
    GetName(inRef, name);
    MoveAndRename(inRef, inDestFolder, name);
}

// With a null inNewName, inDestFolder is the full new path itself and not the folder to move into.
// An existing item at the destination makes the move fail.
void UFileSys::MoveAndRename(TFileSysRefObj* inRef, TFileSysRefObj* inDestFolder, const Uint8* inNewName)
{
    CheckObject(inRef);
    CheckObject(inDestFolder);
    std::string path(inDestFolder->path, inDestFolder->pathLength);
    if (inNewName) {
        _FSCheckNewName(inNewName);
        path = _FSInFolder(path, inNewName);
    }
    if (!::MoveFileA(inRef->path, path.c_str()))
        _FailLastWinError();
    ReplacePath(inRef, path);
}

// Copies through one buffer of at most 512 KiB: 1,200,000 bytes go as 524,288, 524,288 and
// 151,424. False means a null argument or a missing source; later failures raise.
bool UFileSys::Copy(TFileSysRefObj* inSource, TFileSysRefObj* inDest, Uint32 inType, Uint32 inCreator)
{
    if (!inSource || !inDest || !Exists(inSource))
        return false;
    const Uint32 kPiece = 524288;
    if (!Exists(inDest))
        CreateFile(inDest, inType, inCreator);
    // a file the caller has open is used as it is and stays open
    const bool openSource = !inSource->file, openDest = !inDest->file;
    // Needed on both the normal and the failing way out, as no destructor closes a reference. One
    // whose Open failed has no handle to release.
    const auto closeOwn = [&] {
        if (openSource)
            Close(inSource);
        if (openDest)
            Close(inDest);
    };
    try {
        if (openSource)
            Open(inSource, fsPerm_Read);
        if (openDest)
            Open(inDest, fsPerm_Write);
        const Uint32 size = GetSize(inSource);
        // An empty source still asks for one byte, so a size of zero is not requested.
        THdlObj* buffer = UMemory::NewHandle(size < kPiece ? (size ? size : 1) : kPiece);
        try {
            void* p = UMemory::Lock(buffer);
            Uint32 offset = 0;
            while (offset < size) {
                const Uint32 n = Read(inSource, offset, p, size - offset < kPiece ? size - offset : kPiece);
                // A source that became shorter gives 0 bytes; without this exit the offset would
                // stand still and the loop would not end.
                if (n == 0)
                    break;
                Write(inDest, offset, p, n);
                offset += n;
            }
            UMemory::Unlock(buffer);
        } catch (...) {
            UMemory::Dispose(buffer);
            throw;
        }
        UMemory::Dispose(buffer);
        // Cuts the rest of a longer old destination: 300 bytes copied over 900 leave 300.
        SetSize(inDest, size);
    } catch (...) {
        closeOwn();
        throw;
    }
    closeOwn();
    return true;
}

// --- the open file

void UFileSys::Open(TFileSysRefObj* inRef, Uint32 inPerm)
{
    _FSOpenExisting(inRef, inPerm, false);
}

// A mode outside the three cases keeps CREATE_NEW, which fails when the file exists.
void UFileSys::CreateFileAndOpen(TFileSysRefObj* inRef, Uint32, Uint32, Uint32 inCreateMode, Uint32 inPerm)
{
    DWORD disposition = CREATE_NEW;
    switch (inCreateMode) {
        case fsCreate_Truncate:     disposition = CREATE_ALWAYS; break;
        case fsCreate_OpenExisting: disposition = OPEN_EXISTING; break;
        case fsCreate_OpenOrCreate: disposition = OPEN_ALWAYS; break;
    }
    OpenHandle(inRef, inPerm, disposition, FILE_ATTRIBUTE_NORMAL);
}

void UFileSys::Close(TFileSysRefObj* inRef)
{
    if (!inRef)
        return;
    // Streams go first, while the handle is still open.
    _FSFreeStreams(inRef);
    if (inRef->file) {
        ::CloseHandle(inRef->file);
        inRef->file = nullptr;
    }
}

Uint32 UFileSys::Read(TFileSysRefObj* inRef, Uint32 inOffset, void* outData, Uint32 inSize, Uint32)
{
    HANDLE h = OpenFileOf(inRef);
    if (inSize == 0)
        return 0;
    CheckObject(outData);
    // The position is set on each call, so reads and writes do not depend on where the last one
    // ended.
    Seek(h, inOffset);
    DWORD n = 0;
    if (!::ReadFile(h, outData, inSize, &n, nullptr))
        _FailLastWinError();
    return n;
}

Uint32 UFileSys::Write(TFileSysRefObj* inRef, Uint32 inOffset, const void* inData, Uint32 inSize, Uint32)
{
    HANDLE h = OpenFileOf(inRef);
    if (inSize == 0)
        return 0;
    CheckObject(inData);
    Seek(h, inOffset);
    DWORD n = 0;
    if (!::WriteFile(h, inData, inSize, &n, nullptr))
        _FailLastWinError();
    return n;
}

// A closed reference is measured through a handle of its own, which is closed again, so the call
// does not change the reference's state.
Uint32 UFileSys::GetSize(TFileSysRefObj* inRef, Uint32)
{
    CheckRef(inRef);
    HANDLE h = inRef->file;
    const bool borrowed = h == nullptr;
    if (borrowed) {
        h = ::CreateFileA(inRef->path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            _FailLastWinError();
    }
    const DWORD size = ::GetFileSize(h, nullptr);
    // Taken before CloseHandle, which could replace the last error. It decides whether
    // INVALID_FILE_SIZE is a failure or a real size.
    const DWORD error = ::GetLastError();
    if (borrowed)
        ::CloseHandle(h);
    if (size == INVALID_FILE_SIZE && error != NO_ERROR)
        _FailWinError(Int32(error));
    return size;
}

void UFileSys::SetSize(TFileSysRefObj* inRef, Uint32 inSize)
{
    HANDLE h = OpenFileOf(inRef);
    // SetEndOfFile cuts or extends the file at its current position, so the seek sets the new
    // size.
    Seek(h, inSize);
    if (!::SetEndOfFile(h))
        _FailLastWinError();
}

// ioSize goes in as the wish and comes back as the bytes read: 50 wanted at offset 90 of a
// 100-byte file give 10. Null with ioSize 0 means there was nothing to read. The caller disposes
// of the handle.
THdlObj* UFileSys::ReadToHdl(TFileSysRefObj* inRef, Uint32 inOffset, Uint32& ioSize, Uint32)
{
    // Called for its check alone: GetSize would also accept a closed reference.
    OpenFileOf(inRef);
    const Uint32 fileSize = GetSize(inRef);
    Uint32 n = ioSize;
    if (inOffset >= fileSize || n == 0) {
        ioSize = 0;
        return nullptr;
    }
    if (n > fileSize - inOffset)
        n = fileSize - inOffset;
    THdlObj* hdl = UMemory::NewHandle(n);
    Uint32 got;
    try {
        got = Read(inRef, inOffset, UMemory::Lock(hdl), n);
        UMemory::Unlock(hdl);
    } catch (...) {
        UMemory::Dispose(hdl);
        throw;
    }
    ioSize = got;
    if (got == 0) {
        UMemory::Dispose(hdl);
        return nullptr;
    }
    // A short read shrinks the handle, so its size matches the data in it.
    if (got < n)
        UMemory::SetSize(hdl, got);
    return hdl;
}
