// For tests of windows: the back buffer read back as the window draws it, and written out as a
// picture for people to look at.
#pragma once

#include "UGraphics(W).h"

#include "CView.h"
#include "UGraphics.h"

#include <cstdio>
#include <string>
#include <vector>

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
    // Writes the copy to ..\\artifacts\\NAME (beside the test programs' folder).
    void SaveArtifact(const char* inName) const;

    TImageObj* mCopy = nullptr;
    int mDraws = 0;
};

// Writes the image as a 24-bit BMP file.
inline void SaveBmp(HDC inDC, HBITMAP inBitmap, Int32 inWidth, Int32 inHeight, const char* inPath)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = inWidth;
    info.bmiHeader.biHeight = inHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    const Uint32 rowSize = (inWidth * 3 + 3) & ~3u;
    std::vector<Uint8> pixels(rowSize * inHeight);
    ::GetDIBits(inDC, inBitmap, 0, inHeight, pixels.data(), &info, DIB_RGB_COLORS);
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
    file.bfSize = file.bfOffBits + Uint32(pixels.size());
    if (FILE* f = std::fopen(inPath, "wb")) {
        std::fwrite(&file, sizeof(file), 1, f);
        std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, f);
        std::fwrite(pixels.data(), 1, pixels.size(), f);
        std::fclose(f);
    }
}

inline void CProbeView::SaveArtifact(const char* inName) const
{
    ::CreateDirectoryA("..\\artifacts", nullptr);
    const std::string path = std::string("..\\artifacts\\") + inName;
    SaveBmp(DC(), static_cast<HBITMAP>(::GetCurrentObject(DC(), OBJ_BITMAP)), mBounds.GetWidth(),
            mBounds.GetHeight(), path.c_str());
}
