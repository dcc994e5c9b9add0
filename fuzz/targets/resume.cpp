// A resume record from a peer, then the flattened stream it asks for, drained in pieces.
#include "FuzzInput.h"
#include "UFileSys.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    _FSForgetAllFiles();
    if (inSize > 0x10000)
        return 0;
    static const char kPath[] = "sent";
    static const Uint8 kContents[] = "the file being sent, a few dozen bytes of it";
    TFileSysRefObj* ref = UFileSys::_FSNewRefFromWinPath(kPath, sizeof(kPath) - 1);
    UFileSys::CreateFileAndOpen(ref, 0, 0, fsCreate_Truncate, fsPerm_ReadWrite);
    UFileSys::Write(ref, 0, kContents, sizeof(kContents));
    UFileSys::Close(ref);

    // the record arrives in a field of its own: copied, so that a read past it is caught
    std::vector<Uint8> record(inData, inData + inSize);
    Refused([&] {
        UFileSys::ResumeFlatten(ref, record.empty() ? nullptr : record.data(), Uint32(record.size()));
        const Uint32 total = UFileSys::GetFlattenSize(ref);
        std::vector<Uint8> out(total);
        Uint32 done = 0;
        CPieces pieces(inData, inSize);
        const uint8_t* unused;
        Uint32 piece;
        while (UFileSys::IsFlattening(ref) && done < total) {
            if (!pieces.Next(unused, piece))
                piece = total - done;
            Uint32 n = UFileSys::ProcessFlatten(ref, out.data() + done, piece < total - done ? piece : total - done);
            if (n == 0)
                break;
            done += n;
        }
        if (done != total)
            __builtin_trap();
    });
    UFileSys::Dispose(ref);
    return 0;
}
