// Native half of UFileSys for the fuzz build: files held in memory by their path, so that
// the streams and resource files run without a disk; twin of UFileSys(W).cpp.
#include "UFileSysObj.h"
#include "UError.h"

#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Keeps a small file system in two process-wide tables, a map from path text to file bytes and a
// set of folder paths. A reference carries its own copy of a path, and opening it points its file
// field at the bytes in the map, so two references to one path see the same data. Read, Write and
// SetSize need an open reference, and Close drops the pointer but leaves the bytes. Paths are
// matched byte for byte, and a file can be made without its parent folder.
typedef std::vector<Uint8> TFileBytes;

// Built on first use, so the order in which source files initialise does not matter. A map does
// not move its entries when others come or go, which lets an open reference keep a pointer to its
// bytes.
std::map<std::string, TFileBytes>& Files()
{
    static std::map<std::string, TFileBytes> sFiles;
    return sFiles;
}

std::set<std::string>& Folders()
{
    static std::set<std::string> sFolders;
    return sFolders;
}

TFileSysRefObj* MakeRef(const std::string& inPath)
{
    TFileSysRefObj* ref = new TFileSysRefObj{};
    ref->path = new char[inPath.size() + 1];
    std::memcpy(ref->path, inPath.c_str(), inPath.size() + 1);
    ref->pathLength = Uint32(inPath.size());
    return ref;
}

TFileBytes& OpenFileOf(TFileSysRefObj* inRef)
{
    if (!inRef)
        __Fail(kErrBadArgument);
    if (!inRef->file)
        __Fail(kErrWrongState);
    return *static_cast<TFileBytes*>(inRef->file);
}

// A second open without a Close in between fails with kErrWrongState. Bytes already stored are
// kept, even with inCreate.
void OpenAt(TFileSysRefObj* inRef, bool inCreate)
{
    if (!inRef)
        __Fail(kErrBadArgument);
    if (inRef->file)
        __Fail(kErrWrongState);
    auto found = Files().find(inRef->path);
    if (found == Files().end()) {
        if (!inCreate)
            __Fail(kErrPathNotFound);
        found = Files().emplace(inRef->path, TFileBytes()).first;
    }
    inRef->file = &found->second;
}

} // namespace

// Destroys the bytes that open references point at, so close those references before the call.
void _FSForgetAllFiles()
{
    Files().clear();
    Folders().clear();
}

void _FSOpenExisting(TFileSysRefObj* inRef, Uint32, bool)
{
    OpenAt(inRef, false);
}

// The path comes from the folder and name alone, both length-prefixed: "docs" and "a.txt" give
// docs\a.txt.
TFileSysRefObj* UFileSys::New(TFileSysRefObj*, const Uint8* inFolderPath, const Uint8* inName, Uint32, Uint16*)
{
    std::string path;
    if (inFolderPath)
        path.assign(reinterpret_cast<const char*>(inFolderPath + 1), inFolderPath[0]);
    if (inName)
        path += '\\' + std::string(reinterpret_cast<const char*>(inName + 1), inName[0]);
    return MakeRef(path);
}

// --- paths: the store has no current folder, so a relative path stays relative

std::string _FSBasePath(TFileSysRefObj* inParent)
{
    if (inParent == fsParent_Root)
        return "C:\\";
    if (inParent == fsParent_ProgramFolder || inParent == fsParent_AppFolder)
        return "C:\\Program";
    if (inParent == fsParent_TempFolder)
        return "C:\\Temp";
    return std::string(inParent->path, inParent->pathLength);
}

bool _FSIsFolder(const std::string& inPath)
{
    return Folders().count(inPath) != 0;
}

// As the system resolves a path: either slash parts names, "." is the folder itself and ".."
// its parent, and the last name loses its closing dots and spaces.
std::string _FSFullPath(const std::string& inPath)
{
    std::vector<std::string> names;
    std::string name;
    // Runs one step past the end so that the last name is closed by the same code as the others.
    // "a/./b\..\c. " gives a\c: "." is skipped, ".." removes b, and c loses its dot and space.
    for (size_t i = 0; i <= inPath.size(); i++) {
        if (i < inPath.size() && inPath[i] != '\\' && inPath[i] != '/') {
            name += inPath[i];
            continue;
        }
        // "." and ".." are exempt, since trimming would empty them: "a\.." would then stay at a
        // instead of going up.
        if (i == inPath.size() && name != "." && name != "..")
            while (!name.empty() && (name.back() == '.' || name.back() == ' '))
                name.pop_back();
        // A ".." with nothing left to remove is kept, so "a\..\..\x" becomes "..\x" and still
        // shows that it climbs above its start.
        if (name == ".." && !names.empty() && names.back() != "..")
            names.pop_back();
        else if (!name.empty() && name != ".")
            names.push_back(name);
        name.clear();
    }
    std::string full;
    for (const std::string& part : names)
        full += (full.empty() ? "" : "\\") + part;
    return full;
}

bool _FSSameIgnoringCase(const char* inA, const char* inB, Uint32 inLength)
{
    // The cast to Uint8 matters, as tolower is undefined for negative char values.
    for (Uint32 i = 0; i < inLength; i++)
        if (std::tolower(Uint8(inA[i])) != std::tolower(Uint8(inB[i])))
            return false;
    return true;
}

// What lies at the path is not looked at: the options are the caller's.
TFileSysRefObj* _FSFinish(std::string& ioPath, Uint32, Uint16* outKind, bool)
{
    if (outKind)
        *outKind = Folders().count(ioPath) ? fsKind_Folder : Files().count(ioPath) ? fsKind_File : fsKind_Missing;
    return MakeRef(ioPath);
}

// Every file and folder made, for the targets to check where they lie.
std::vector<std::string> _FSAllItems()
{
    std::vector<std::string> items(Folders().begin(), Folders().end());
    for (const auto& file : Files())
        items.push_back(file.first);
    return items;
}

TFileSysRefObj* UFileSys::Clone(TFileSysRefObj* inRef)
{
    return MakeRef(CheckObject(inRef)->path);
}

// For a missing path outIsFolder is still written, as false.
bool UFileSys::Exists(TFileSysRefObj* inRef, bool* outIsFolder)
{
    const bool isFolder = Folders().count(CheckObject(inRef)->path) != 0;
    if (outIsFolder)
        *outIsFolder = isFolder;
    return isFolder || Files().count(inRef->path);
}

void UFileSys::CreateFile(TFileSysRefObj* inRef, Uint32, Uint32)
{
    if (Exists(inRef))
        __Fail(kErrNameExists);
    Files().emplace(inRef->path, TFileBytes());
}

void UFileSys::CreateFolder(TFileSysRefObj* inRef)
{
    if (Exists(inRef))
        __Fail(kErrNameExists);
    Folders().insert(inRef->path);
}

// Erasing would destroy the bytes an open reference points at, hence the refusal. A missing file
// is no error.
void UFileSys::DeleteFile(TFileSysRefObj* inRef)
{
    if (CheckObject(inRef)->file)
        __Fail(kErrFileInUse);
    Files().erase(inRef->path);
}

TFileSysRefObj* UFileSys::_FSNewRefFromWinPath(const void* inPath, Uint32 inLength)
{
    return MakeRef(std::string(static_cast<const char*>(inPath), inLength));
}

TFileSysRefObj* UFileSys::_FSGetModuleRef()
{
    return MakeRef("quorvel.exe");
}

void UFileSys::Dispose(TFileSysRefObj* inRef)
{
    if (!inRef)
        return;
    Close(inRef);
    delete[] inRef->path;
    delete inRef;
}

void UFileSys::Open(TFileSysRefObj* inRef, Uint32)
{
    OpenAt(inRef, false);
}

void UFileSys::CreateFileAndOpen(TFileSysRefObj* inRef, Uint32, Uint32, Uint32 inCreateMode, Uint32)
{
    OpenAt(inRef, true);
    if (inCreateMode == fsCreate_Truncate)
        OpenFileOf(inRef).clear();
}

void UFileSys::Close(TFileSysRefObj* inRef)
{
    if (!inRef)
        return;
    _FSFreeStreams(inRef);
    inRef->file = nullptr;
}

// Reads are cut at the end of the file: with 10 bytes, offset 8 and size 5 return 2, and offset 10
// returns 0.
Uint32 UFileSys::Read(TFileSysRefObj* inRef, Uint32 inOffset, void* outData, Uint32 inSize, Uint32)
{
    const TFileBytes& bytes = OpenFileOf(inRef);
    if (inSize == 0)
        return 0;
    if (!outData)
        __Fail(kErrBadArgument);
    if (inOffset >= bytes.size())
        return 0;
    const Uint32 n = inSize < bytes.size() - inOffset ? inSize : Uint32(bytes.size() - inOffset);
    std::memcpy(outData, bytes.data() + inOffset, n);
    return n;
}

// Writing past the end fills the gap with zeros: 3 bytes at offset 4 of a 2-byte file make it 7
// long.
Uint32 UFileSys::Write(TFileSysRefObj* inRef, Uint32 inOffset, const void* inData, Uint32 inSize, Uint32)
{
    TFileBytes& bytes = OpenFileOf(inRef);
    if (inSize == 0)
        return 0;
    if (!inData)
        __Fail(kErrBadArgument);
    // a file in memory is kept small: what a real disk would refuse as full
    if (Uint64(inOffset) + inSize > 64 * 1024 * 1024)
        __Fail(kErrDiskFull);
    // The limit above keeps this 32-bit sum from wrapping. Growing can move the bytes, so their
    // address is taken afterwards.
    if (bytes.size() < inOffset + inSize)
        bytes.resize(inOffset + inSize);
    std::memcpy(bytes.data() + inOffset, inData, inSize);
    return inSize;
}

Uint32 UFileSys::GetSize(TFileSysRefObj* inRef, Uint32)
{
    if (!inRef)
        __Fail(kErrBadArgument);
    if (inRef->file)
        return Uint32(OpenFileOf(inRef).size());
    auto found = Files().find(inRef->path);
    if (found == Files().end())
        __Fail(kErrPathNotFound);
    return Uint32(found->second.size());
}

void UFileSys::SetSize(TFileSysRefObj* inRef, Uint32 inSize)
{
    OpenFileOf(inRef).resize(inSize);
}

// The files here live in memory only: there is no recycle bin to keep one in.
void UFileSys::MoveToTrash(TFileSysRefObj* inRef)
{
    DeleteFile(inRef);
}
