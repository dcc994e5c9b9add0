// Folder path data from a server, the folders and the item it names inside a download
// folder, and the texts and names turned into path data.
#include "FuzzInput.h"
#include "FuzzPaths.h"
#include "UFileSysObj.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The folders named by the data stay inside the base, one valid name per level.
void CheckFolders(const std::string& inBase, const Uint8* inData, Uint32 inSize, Uint32 inCount)
{
    std::string path = inBase;
    if (_FSAppendPathData(path, inData, inSize, inCount))
        CheckInside(inBase, path, true);
}

// The item the data names, made in its folders once they exist, lies inside the base.
void CheckItem(const std::string& inBase, const Uint8* inData, Uint32 inSize, Uint32 inCount)
{
    _FSForgetAllFiles();
    std::string folder = inBase;
    if (inCount && _FSAppendPathData(folder, inData, inSize, inCount - 1)) {
        TFileSysRefObj* ref = UFileSys::_FSNewRefFromWinPath(folder.data(), Uint32(folder.size()));
        UFileSys::CreateFolder(ref);
        UFileSys::Dispose(ref);
    }
    TFileSysRefObj* base = UFileSys::_FSNewRefFromWinPath(inBase.data(), Uint32(inBase.size()));
    TFileSysRefObj* item = nullptr;
    Refused([&] { item = UFileSys::New(base, inData, inSize, nullptr); });
    if (item)
        CheckInside(inBase, std::string(item->path, item->pathLength));
    UFileSys::Dispose(item);
    UFileSys::Dispose(base);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize > 0x10000)
        return 0;
    const Uint32 size = Uint32(inSize);
    std::vector<Uint8> path(inData, inData + inSize);
    const Uint8* data = path.empty() ? nullptr : path.data();

    Uint8 name[256];
    Uint16 value;
    const Uint8* namePtr;
    Uint32 n = UFileSys::GetPathTargetName(data, size, name, sizeof(name), &value, &namePtr);
    if (n && (namePtr < data || namePtr + 1 + namePtr[0] > data + size))
        __builtin_trap();
    UFileSys::GetPathTargetName(data, size, nullptr, 0);
    for (Uint32 depth = 0; depth < 4; depth++)
        if (UFileSys::GetPathSize(data, size, depth) > size)
            __builtin_trap();
    UFileSys::GetPathSize(data, size, 0xFFFFFFFF);

    const Uint32 count = size >= 2 ? ReadBE16(data) : 0;
    for (const char* base : {"C:\\Downloads\\Quorvel", "C:\\"}) {
        CheckFolders(base, data, size, count);
        if (count)
            CheckFolders(base, data, size, count - 1);
        CheckItem(base, data, size, count);
    }

    Uint32 validSize = 0;
    if (!Refused([&] { validSize = UFileSys::ValidateFilePath(path.data(), size); }) && validSize > size)
        __builtin_trap();

    // the same bytes as a URL's path, and as a name appended to a path of room to spare
    std::vector<Uint8> converted(size + 64);
    n = UFileSys::ConvertUrlToPathData(data, size, converted.data(), Uint32(converted.size()));
    if (n > converted.size())
        __builtin_trap();
    if (n > 5)
        Refused([&] { UFileSys::ValidateFilePath(converted.data(), n); });
    Refused([&] {
        UFileSys::AppendToPath(converted.data(), n, Uint32(converted.size()), data, size > 255 ? 255 : size, 7);
    });
    return 0;
}
