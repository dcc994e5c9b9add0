// PICT pictures: the opcode stream up to the first raster, or the JPEG bands it embeds.
#include "FuzzPicture.h"
#include "CDecompressPict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    FeedPicture<CDecompressPict>(inData, inSize, [](CDecompressPict&) {});
    return 0;
}
