// 'SOUN' items: the header check that stands between an item and the wave output.
#include "FuzzInput.h"
#include "USound.h"

#include <vector>

namespace {

volatile Uint8 sHeard;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    std::vector<Uint8> item(inData, inData + inSize);
    SSoundFormat format;
    if (!Refused([&] { _SoundCheckItem(item.data(), Uint32(item.size()), format); })) {
        // what the output would be handed must lie inside the item
        Uint8 sum = 0;
        for (Uint32 i = 0; i < format.dataSize; i++)
            sum += item[kSoundHeaderSize + i];
        sHeard = sum;
    }
    return 0;
}
