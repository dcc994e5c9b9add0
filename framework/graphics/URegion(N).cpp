// Native half of URegion.h for the fuzz build: the text engine's selection region is made and
// disposed of, never drawn; twin of URegion(W).cpp.
#include "URegion.h"

struct TRegionObj {
    SRect bounds;
};

TRegionObj* URegion::New()
{
    return new TRegionObj{};
}

void URegion::Dispose(TRegionObj* inRegion)
{
    delete inRegion;
}
