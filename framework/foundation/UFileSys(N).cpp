// Native half of UFileSys for the fuzz build: files held in memory by their path, so that
// the streams and resource files run without a disk; twin of UFileSys(W).cpp.
#include "UFileSysObj.h"
#include "UError.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

typedef std::vector<Uint8> TFileBytes;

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

void _FSForgetAllFiles()
{
    Files().clear();
    Folders().clear();
}

void _FSOpenExisting(TFileSysRefObj* inRef, Uint32, bool)
{
    OpenAt(inRef, false);
}

TFileSysRefObj* UFileSys::New(TFileSysRefObj*, const Uint8* inFolderPath, const Uint8* inName, Uint32, Uint16*)
{
    std::string path;
    if (inFolderPath)
        path.assign(reinterpret_cast<const char*>(inFolderPath + 1), inFolderPath[0]);
    if (inName)
        path += '\\' + std::string(reinterpret_cast<const char*>(inName + 1), inName[0]);
    return MakeRef(path);
}

// Names from path data are taken as they are: nothing in memory lies outside the store.
TFileSysRefObj* UFileSys::New(TFileSysRefObj* inParent, const void* inPathData, Uint32 inPathSize,
                              const Uint8* inName, Uint32, Uint16*)
{
    std::string path = inParent && Int32(reinterpret_cast<intptr_t>(inParent)) > 0
                     ? std::string(inParent->path, inParent->pathLength) : std::string();
    const Uint8* data = static_cast<const Uint8*>(inPathData);
    const Uint32 count = data && inPathSize > 5 ? ReadBE16(data) : 0;
    if (!count && !inName)
        __Fail(kErrBadName);
    Uint32 offset = 2;
    for (Uint32 i = 0; i < count; i++) {
        if (Uint64(offset) + 3 > inPathSize || Uint64(offset) + 3 + data[offset + 2] > inPathSize)
            __Fail(kErrFolderNotFound);
        path += '\\';
        path.append(reinterpret_cast<const char*>(data + offset + 3), data[offset + 2]);
        offset += 3 + data[offset + 2];
    }
    if (inName)
        path += '\\' + std::string(reinterpret_cast<const char*>(inName + 1), inName[0]);
    return MakeRef(path);
}

TFileSysRefObj* UFileSys::Clone(TFileSysRefObj* inRef)
{
    return MakeRef(CheckObject(inRef)->path);
}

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
