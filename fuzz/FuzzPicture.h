// What the picture decoder targets share: the picture fed as its owner does, one growing
// buffer handed to Decompress each time a piece has arrived, and the image drawn as it grows.
#pragma once

#include "FuzzInput.h"
#include "CDecompressImage.h"
#include "GrafTypes.h"
#include "UGraphics.h"

#include <vector>

// Once all has arrived, a GIF still gives one image a call.
const Uint32 kCallsAfterEnd = 64;

// Each call gets a fresh copy of the bytes so far, exactly as long, and the previous copy is
// freed: a read beyond the bytes handed in, or through a pointer kept from an earlier call,
// is caught. inAfterCall runs after each call that did not fail, as the owner's look at the
// decoder.
template <class TDecoder, class F>
void FeedPicture(const uint8_t* inData, size_t inSize, F&& inAfterCall)
{
    if (inSize > 0x40000)
        return;
    const Uint32 total = Uint32(inSize);
    Refused([&] {
        TDecoder decoder(total, true);
        CPieces pieces(inData, inSize);
        const uint8_t* piece;
        Uint32 pieceSize, have = 0, after = 0;
        while (!decoder.IsComplete() && after < kCallsAfterEnd) {
            if (pieces.Next(piece, pieceSize))
                have += pieceSize;
            else
                after++;
            std::vector<Uint8> bytes(inData, inData + have);
            if (decoder.Decompress(bytes.data(), have))
                decoder.Draw(nullptr, SPoint(), SPoint(), 64, 64);
            Uint32 width, height;
            decoder.GetSize(width, height);
            inAfterCall(decoder);
        }
        UGraphics::DisposeImage(decoder.DetachImagePtr());
    });
}
