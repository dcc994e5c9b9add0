// Icons of UIcon.h over the resource search chain.
#include "UIcon.h"
#include "UPixmap.h"
#include "URez.h"

#include <memory>

// Keeps an icon as a resource stub that Load fills and Draw and GetID read. Release gives the item
// back, then frees the object, so the pointer is dead afterwards.
struct TIconObj {
    SRezStub stub;
};

TIconObj* UIcon::Load(Int32 inID)
{
    // Owned here until loading succeeds, so the early return frees it.
    std::unique_ptr<TIconObj> icon(new TIconObj{});
    if (!URez::Reload(icon->stub, 'ICON', inID))
        return nullptr;
    return icon.release();
}

void UIcon::Release(TIconObj* inIcon)
{
    if (!inIcon)
        return;
    URez::ReleaseItem(inIcon->stub.rez, inIcon->stub.type, inIcon->stub.id);
    delete inIcon;
}

void UIcon::Draw(TIconObj* inIcon, TImageObj* inImage, const SRect& inRect, Uint32 inAlign, Uint32 inTransform)
{
    if (inIcon)
        UPixmap::Draw(inIcon->stub.hdl, 0, inImage, inRect, inAlign, inTransform);
}

Int32 UIcon::GetID(TIconObj* inIcon)
{
    return inIcon ? inIcon->stub.id : 0;
}
