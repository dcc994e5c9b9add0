// The folder exchange as a server sends it: item headers read as the folder download reads
// them, the item each names made inside the download folder, and file data watched for the
// end of its stream.
#include "FuzzInput.h"
#include "FuzzPaths.h"
#include "QuorvelTransferFormat.h"
#include "UFileSysObj.h"

#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize > 0x10000)
        return 0;
    const std::string base = "C:\\Downloads\\Folder";
    size_t at = 0;
    // items one after another: a length word, the header, and for a file a u32 size and its bytes
    while (at + 2 <= inSize) {
        const Uint32 length = ReadBE16(inData + at);
        at += 2;
        if (at + length > inSize)
            break;
        std::vector<Uint8> header(inData + at, inData + at + length);
        at += length;
        SMyFldrItemHeader item;
        const char* problem = nullptr;
        if (!ReadFldrItemHeader(header.empty() ? nullptr : header.data(), length, item, problem)) {
            if (!problem)
                __builtin_trap();
            break;      // the download ends here
        }
        if (item.path < header.data() || item.path + item.pathSize > header.data() + header.size() || !item.levels)
            __builtin_trap();

        _FSForgetAllFiles();
        Uint8* path = header.data() + 2;
        Uint32 pathSize = item.pathSize;
        if (Refused([&] { pathSize = UFileSys::ValidateFilePath(path, pathSize); }))
            break;
        // the folders above the item exist, as earlier items made them
        std::string folder = base;
        if (item.levels > 1 && _FSAppendPathData(folder, path, pathSize, item.levels - 1)) {
            TFileSysRefObj* ref = UFileSys::_FSNewRefFromWinPath(folder.data(), Uint32(folder.size()));
            UFileSys::CreateFolder(ref);
            UFileSys::Dispose(ref);
        }
        TFileSysRefObj* parent = UFileSys::_FSNewRefFromWinPath(base.data(), Uint32(base.size()));
        TFileSysRefObj* ref = nullptr;
        Refused([&] { ref = UFileSys::New(parent, path, pathSize, nullptr); });
        if (ref) {
            CheckInside(base, std::string(ref->path, ref->pathLength));
            // the partial name stays a name
            Uint8 name[256];
            UFileSys::GetName(ref, name);
            MakePartialFileName(name);
            if (name[0] < 4)
                __builtin_trap();
        }
        UFileSys::Dispose(ref);
        UFileSys::Dispose(parent);

        if (item.isFolder || at + 4 > inSize)
            continue;
        const Uint32 size = ReadBE32(inData + at);
        at += 4;
        const Uint32 have = Uint32(std::min<size_t>(size, inSize - at));
        SMyStreamWatch watch;
        const Uint32 taken = watch.Take(inData + at, have);
        if (taken > have || (watch.IsWhole() && taken == 0))
            __builtin_trap();
        at += have;
    }
    return 0;
}
