// Icons: 'ICON' resource items held loaded and drawn as multi-layer pixmaps (portable; twin: UIcon.cpp).
#pragma once

#include "Types.h"

struct TImageObj;
struct SRect;

// A loaded 'ICON' item of the resource search chain.
struct TIconObj;

class UIcon {
public:
    // Null when no resource file of the chain holds ('ICON', id).
    static TIconObj* Load(Int32 inID);
    // Null is ignored.
    static void Release(TIconObj* inIcon);
    // The layer nearest to the rectangle's size, aligned in it, transformed as UPixmap::Draw
    // does (pixmapTransform_...); a null icon draws nothing.
    static void Draw(TIconObj* inIcon, TImageObj* inImage, const SRect& inRect, Uint32 inAlign, Uint32 inTransform);
    // The id it was loaded with; 0 for null.
    static Int32 GetID(TIconObj* inIcon);
};
