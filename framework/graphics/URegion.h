// Areas of arbitrary shape for clipping, invalid areas and drag outlines (twin: URegion(W).cpp).
#pragma once

#include "GrafTypes.h"

// The system region itself.
struct TRegionObj;

class URegion {
public:
    static void Init();

    // (3,101) when the system cannot make or fill the region.
    static TRegionObj* New();
    static TRegionObj* New(TRegionObj* inRegion);
    static void Dispose(TRegionObj* inRegion);        // null ignored

    // An empty region gives an empty rectangle.
    static void GetBounds(TRegionObj* inRegion, SRect& outBounds);
    static void Move(TRegionObj* inRegion, Int32 inDeltaH, Int32 inDeltaV);

    static void Add(TRegionObj* inRegion, TRegionObj* inOther);
    static void AddRect(TRegionObj* inRegion, const SRect& inRect);
    static void SetRect(TRegionObj* inRegion, const SRect& inRect);
    static void SetEmpty(TRegionObj* inRegion);

    // The right and bottom edges of a rectangle are outside.
    static bool IsPointWithin(TRegionObj* inRegion, const SPoint& inPt);

    // Outlines are not made on this platform: the region is left as it is, so drag
    // outlines show the filled area.
    static void SetOutline(TRegionObj* inRegion, Int16 inWidth, Int16 inHeight);
};
