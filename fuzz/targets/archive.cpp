// Update archives fed to the decoder in pieces, its items made in the file store in memory.
#include "FuzzInput.h"
#include "CMyArchiveDecoder.h"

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
    }
    UFileSys::Dispose(folder);
    return 0;
}
