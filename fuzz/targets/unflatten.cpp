// The flattened-file stream as a sender hands it over, fed to the receiver in pieces.
#include "FuzzInput.h"
#include "UFileSys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    _FSForgetAllFiles();
    static const char kPath[] = "received";
    TFileSysRefObj* ref = UFileSys::_FSNewRefFromWinPath(kPath, sizeof(kPath) - 1);
    UFileSys::CreateFileAndOpen(ref, 0, 0, fsCreate_Truncate, fsPerm_ReadWrite);
    UFileSys::Close(ref);

    CPieces pieces(inData, inSize);
    const uint8_t* piece;
    Uint32 size;
    Refused([&] {
        UFileSys::StartUnflatten(ref);
        while (pieces.Next(piece, size))
            UFileSys::ProcessUnflatten(ref, piece, size);
    });
    UFileSys::StopUnflatten(ref);
    UFileSys::Dispose(ref);
    return 0;
}
