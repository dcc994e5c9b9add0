// A compressed stream through the zlib glue, fed in pieces.
#include "FuzzInput.h"
#include "UZLibCompress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    TZDecompressObj* z = UZlibDecompress::New();
    CPieces pieces(inData, inSize);
    const uint8_t* piece;
    Uint32 size;
    Uint64 total = 0;
    Refused([&] {
        // a bomb stops where a reader would give up on it
        while (pieces.Next(piece, size) && total < 64 * 1024 * 1024) {
            Uint32 outSize = 0;
            TPtrObj* out = UZlibDecompress::Decompress(z, piece, size, outSize);
            if (!out != !outSize)
                __builtin_trap();
            total += outSize;
            UMemory::Dispose(out);
        }
    });
    UZlibDecompress::Dispose(z);
    return 0;
}
