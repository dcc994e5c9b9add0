// Multi-layer pixmaps of 'PIXM' and 'ICON' items: layer sizes, the nearest layer, and each
// layer drawn, plain and with the colour transforms.
#include "FuzzInput.h"
#include "UPixmap.h"
#include "GrafTypes.h"
#include "UMemory.h"

#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize > 0x40000)
        return 0;
    THdlObj* pixmap = UMemory::NewHandle(inData, Uint32(inSize));
    const SRect rect(0, 0, 32, 32);
    Uint32 width, height;
    for (Uint32 layer = 1; layer <= 8; layer++)
        Refused([&] { UPixmap::GetLayerSize(pixmap, layer, width, height); });
    UPixmap::GetNearestLayer(pixmap, nullptr, rect);
    for (Uint32 layer = 0; layer <= 4; layer++)
        for (Uint32 transform : {pixmapTransform_None, pixmapTransform_Lighten, pixmapTransform_Darken})
            Refused([&] { UPixmap::Draw(pixmap, layer, nullptr, rect, 0, transform); });
    UMemory::Dispose(pixmap);
    return 0;
}
