// Windows bitmaps: headers, colour tables and rows, bottom-up or top-down.
#include "FuzzPicture.h"
#include "CDecompressBitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    FeedPicture<CDecompressBitmap>(inData, inSize, [](CDecompressBitmap&) {});
    return 0;
}
