// Pictures that tests leave for people to look at (twin: Artifact.h).
#include "Artifact.h"

#include <cstdio>
#include <string>
#include <vector>

// Fetches the pixels as 24-bit rows and writes them behind the two headers of a BMP file. The
// positive biHeight makes the bottom row come first. The bitmap must not be selected into a device
// context meanwhile. If the file cannot be opened, nothing is written.
void SaveArtifactBmp(HDC inDC, HBITMAP inBitmap, int inWidth, int inHeight, const char* inName)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = inWidth;
    info.bmiHeader.biHeight = inHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    // Rows are padded to four bytes: width 5 gives 15 + 3 = 18, cut to 16.
    const unsigned rowSize = (inWidth * 3 + 3) & ~3u;
    std::vector<unsigned char> pixels(rowSize * inHeight);
    ::GetDIBits(inDC, inBitmap, 0, inHeight, pixels.data(), &info, DIB_RGB_COLORS);
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
    file.bfSize = file.bfOffBits + unsigned(pixels.size());
    ::CreateDirectoryA("..\\artifacts", nullptr);
    const std::string path = std::string("..\\artifacts\\") + inName;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(&file, sizeof(file), 1, f);
        std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, f);
        std::fwrite(pixels.data(), 1, pixels.size(), f);
        std::fclose(f);
    }
}
