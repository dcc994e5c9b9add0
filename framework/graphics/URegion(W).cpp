// GDI half of URegion.h: a region handle is the HRGN itself.
#include "Win32(W).h"

#include "URegion.h"
#include "UError.h"

// Makes, combines and queries GDI regions through a TRegionObj pointer that is really a cast HRGN,
// so it must never be dereferenced. Methods that take a region get the handle back through ToRgn,
// save Dispose, which lets null pass. The caller owns what New returns; the changing methods work
// on that handle in place.
static HRGN ToRgn(TRegionObj* inRegion)
{
    return reinterpret_cast<HRGN>(CheckObject(inRegion));
}

void URegion::Init()
{
}

TRegionObj* URegion::New()
{
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    if (!rgn)
        __Fail(kErrOutOfMemory);
    return reinterpret_cast<TRegionObj*>(rgn);
}

TRegionObj* URegion::New(TRegionObj* inRegion)
{
    HRGN source = ToRgn(inRegion);
    // CombineRgn needs an existing region to write into, so an empty one is made first.
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    if (!rgn)
        __Fail(kErrOutOfMemory);
    if (::CombineRgn(rgn, source, nullptr, RGN_COPY) == ERROR) {
        ::DeleteObject(rgn);
        __Fail(kErrOutOfMemory);
    }
    return reinterpret_cast<TRegionObj*>(rgn);
}

void URegion::Dispose(TRegionObj* inRegion)
{
    if (inRegion)
        ::DeleteObject(reinterpret_cast<HRGN>(inRegion));
}

void URegion::GetBounds(TRegionObj* inRegion, SRect& outBounds)
{
    RECT r;
    // ERROR is 0 and NULLREGION is 1, so a failed query and an empty region both give the zero
    // rectangle.
    if (::GetRgnBox(ToRgn(inRegion), &r) <= NULLREGION)
        outBounds = kZeroRect;
    else
        outBounds = SRect(r.left, r.top, r.right, r.bottom);
}

void URegion::Move(TRegionObj* inRegion, Int32 inDeltaH, Int32 inDeltaV)
{
    ::OffsetRgn(ToRgn(inRegion), inDeltaH, inDeltaV);
}

void URegion::Add(TRegionObj* inRegion, TRegionObj* inOther)
{
    HRGN rgn = ToRgn(inRegion);
    // GDI allows the destination to be one of the sources.
    if (::CombineRgn(rgn, rgn, ToRgn(inOther), RGN_OR) == ERROR)
        __Fail(kErrOutOfMemory);
}

void URegion::AddRect(TRegionObj* inRegion, const SRect& inRect)
{
    HRGN rgn = ToRgn(inRegion);
    // An empty rectangle adds nothing; with crossed edges GDI would reorder them and add an area.
    if (inRect.IsEmpty())
        return;
    HRGN rectRgn = ::CreateRectRgn(inRect.left, inRect.top, inRect.right, inRect.bottom);
    if (!rectRgn)
        __Fail(kErrOutOfMemory);
    // The result is kept so that the temporary region is deleted before a failure is raised.
    int result = ::CombineRgn(rgn, rgn, rectRgn, RGN_OR);
    ::DeleteObject(rectRgn);
    if (result == ERROR)
        __Fail(kErrOutOfMemory);
}

void URegion::SetRect(TRegionObj* inRegion, const SRect& inRect)
{
    HRGN rgn = ToRgn(inRegion);
    // GDI reorders crossed edges; an empty rectangle must stay an empty region
    BOOL ok = inRect.IsEmpty() ? ::SetRectRgn(rgn, 0, 0, 0, 0)
                               : ::SetRectRgn(rgn, inRect.left, inRect.top, inRect.right, inRect.bottom);
    if (!ok)
        __Fail(kErrOutOfMemory);
}

void URegion::SetEmpty(TRegionObj* inRegion)
{
    if (!::SetRectRgn(ToRgn(inRegion), 0, 0, 0, 0))
        __Fail(kErrOutOfMemory);
}

bool URegion::IsPointWithin(TRegionObj* inRegion, const SPoint& inPt)
{
    return ::PtInRegion(ToRgn(inRegion), inPt.x, inPt.y) != FALSE;
}

void URegion::SetOutline(TRegionObj* inRegion, Int16, Int16)
{
    // Only the handle check remains.
    ToRgn(inRegion);
}
