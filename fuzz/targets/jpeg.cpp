// JPEG pictures through the JPEG library and its glue: single and multi-scan files.
#include "FuzzPicture.h"
#include "CDecompressJpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    FeedPicture<CDecompressJpeg>(inData, inSize, [](CDecompressJpeg&) {});
    return 0;
}
