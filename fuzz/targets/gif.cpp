// GIF pictures: every image of the file, with the transparency mask the animated view takes
// after each complete image.
#include "FuzzPicture.h"
#include "CDecompressGif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    FeedPicture<CDecompressGif>(inData, inSize, [](CDecompressGif& ioDecoder) {
        if (ioDecoder.mIsCompleteImage)
            UGraphics::DisposeImage(ioDecoder.GetTransMask());
    });
    return 0;
}
