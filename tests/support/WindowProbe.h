// For tests of windows: the back buffer read back as the window draws it, and written out as a
// picture for people to look at.
#pragma once

#include "UGraphics(W).h"

#include "Artifact.h"

#include "CView.h"
#include "UGraphics.h"


// Copies the back buffer as it stands when drawn last over the whole window.
class CProbeView : public CView {
public:
    CProbeView(CViewHandler* inHandler, const SRect& inBounds) : CView(inHandler, inBounds) {}
    ~CProbeView() override { UGraphics::DisposeImage(mCopy); }

    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32) override
    {
        if (inUpdate != mBounds)
            return;
        if (!mCopy)
            mCopy = UGraphics::NewCompatibleImage(mBounds.GetWidth(), mBounds.GetHeight());
        ::BitBlt(DC(), 0, 0, mBounds.GetWidth(), mBounds.GetHeight(),
                 _ImageToDC(inImage), 0, 0, SRCCOPY);
        mDraws++;
    }

    HDC DC() const { return _ImageToDC(mCopy); }
    COLORREF Pixel(Int32 x, Int32 y) const { return ::GetPixel(DC(), x, y) & 0xFFFFFF; }
    // Writes the copy to the artifacts folder as NAME.
    void SaveArtifact(const char* inName) const;

    TImageObj* mCopy = nullptr;
    int mDraws = 0;
};

inline void CProbeView::SaveArtifact(const char* inName) const
{
    SaveArtifactBmp(DC(), static_cast<HBITMAP>(::GetCurrentObject(DC(), OBJ_BITMAP)), mBounds.GetWidth(),
                    mBounds.GetHeight(), inName);
}
