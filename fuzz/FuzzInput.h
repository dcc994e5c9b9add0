// What the fuzz targets share: an input cut into pieces of varying size, the way a stream
// arrives from a socket or a file read in parts.
#pragma once

#include "Types.h"
#include "UError.h"

#include <cstddef>
#include <cstdint>

// The cuts follow from the input's own bytes, so every input replays with the same pieces
// and each new input is cut afresh.
class CPieces {
public:
    CPieces(const uint8_t* inData, size_t inSize) : mData(inData), mLeft(inSize), mState(2166136261u)
    {
        for (size_t i = 0; i < inSize; i++)
            mState = (mState ^ inData[i]) * 16777619u;
        mState |= 1;
    }

    // The next piece; false once the input is used up.
    bool Next(const uint8_t*& outData, Uint32& outSize)
    {
        if (mLeft == 0)
            return false;
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        // mostly small pieces, so that every boundary inside a header is tried, now and then a large one
        Uint32 size = mState % 8 == 0 ? mState % 4096 + 1 : mState % 16 + 1;
        if (size > mLeft)
            size = Uint32(mLeft);
        outData = mData;
        outSize = size;
        mData += size;
        mLeft -= size;
        return true;
    }

private:
    const uint8_t* mData;
    size_t mLeft;
    Uint32 mState;
};

// Empties the native file half's store, so that each input starts from no files at all.
void _FSForgetAllFiles();

// Runs one reader call; the framework's errors are how readers refuse bad input.
template <class F>
bool Refused(F&& inCall)
{
    try {
        inCall();
        return false;
    } catch (const SError&) {
        return true;
    }
}
