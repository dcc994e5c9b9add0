// Update archives fed to the decoder in pieces, its items made in the file store in memory;
// every item must lie inside the folder, and every name fit its room.
#include "FuzzInput.h"
#include "FuzzPaths.h"
#include "CMyArchiveDecoder.h"

#include <string>
#include <vector>

// Every file and folder in the native file half's store (UFileSys(N).cpp).
std::vector<std::string> _FSAllItems();

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    _FSForgetAllFiles();
    static const char kFolder[] = "update";
    TFileSysRefObj* folder = UFileSys::_FSNewRefFromWinPath(kFolder, sizeof(kFolder) - 1);
    {
        CMyArchiveDecoder decoder(folder);
        CPieces pieces(inData, inSize);
        const uint8_t* piece;
        Uint32 size;
        Refused([&] {
            while (pieces.Next(piece, size)) {
                Uint32 used = decoder.ProcessData(piece, size);
                if (used > size)
                    __builtin_trap();
                if (used < size)
                    break;
            }
        });
        if (decoder.mArchive.name[0] >= sizeof(decoder.mArchive.name))
            __builtin_trap();
    }
    UFileSys::Dispose(folder);
    for (const std::string& item : _FSAllItems())
        CheckInside(kFolder, item);
    return 0;
}
