// A scope guard that keeps an image's clip and drawing origin and puts both back.
#pragma once

#include "GrafTypes.h"
#include "UGraphics.h"
#include "URegion.h"

class StDrawState {
public:
    explicit StDrawState(TImageObj* inImage) : mImage(inImage), mClip(URegion::New())
    {
        UGraphics::GetClip(mImage, mClip);
        UGraphics::GetOrigin(mImage, mOrigin);
    }
    ~StDrawState()
    {
        UGraphics::SetOrigin(mImage, mOrigin);
        UGraphics::SetClip(mImage, mClip);
        URegion::Dispose(mClip);
    }
    StDrawState(const StDrawState&) = delete;
    StDrawState& operator=(const StDrawState&) = delete;

private:
    TImageObj* mImage;
    TRegionObj* mClip;
    SPoint mOrigin;
};
