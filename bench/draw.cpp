// Draws a 1,000-row list (a 16 x 16 picture, two texts and a frame per row) into one offscreen
// image, through the framework and through plain GDI calls, and prints the times of both.
#include "UGraphics.h"
#include "UGraphics(W).h"
#include "UPixmap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// At 20 pixels a row the 1,000 rows would need 20,000 pixels of height, so RowRect makes them
// share the 640 there are. With 25 passes, an odd number, the median is the thirteenth sorted
// time.
static const Int32 kImageWidth = 320, kImageHeight = 640, kRowHeight = 20, kRows = 1000, kPasses = 25;
static const char kName[] = "Row name text";
static const char kStatus[] = "Idle 12 min";

// The pixmap points into the pixels and table of the same struct. A copy would go on pointing into
// the original, so the struct is filled in place and passed by reference.
struct SPicture {
    Uint8 pixels[16 * 16];
    Uint32 table[16];
    SPixmap pixmap;
};

static void MakePicture(SPicture& outPicture)
{
    // Red in the low byte, then green, then blue. Entry 1 is red 16, green 239 and blue 7, or
    // 0x07EF10. Up to entry 15 all parts stay within a byte.
    for (Uint32 i = 0; i < 16; i++)
        outPicture.table[i] = (i * 16) | ((255 - i * 16) << 8) | ((i * 7) << 16);
    // Diagonal stripes. The remainder keeps each index within the table's 16 entries: the last
    // pixel has (15 + 15) % 16 = 14.
    for (Uint32 y = 0; y < 16; y++)
        for (Uint32 x = 0; x < 16; x++)
            outPicture.pixels[y * 16 + x] = Uint8((x + y) % 16);
    outPicture.pixmap = {16, 16, 8, 16, 16, 0, outPicture.pixels, outPicture.table};
}

// The rows start again at the top after 31 of them: row 30 lies at 600, and row 31 at 620 % 620 =
// 0. So each row lies wholly inside the image, and later rows paint over earlier ones.
static SRect RowRect(Int32 inRow)
{
    Int32 top = (inRow * kRowHeight) % (kImageHeight - kRowHeight);
    return SRect(0, top, kImageWidth, top + kRowHeight);
}

static void DrawWithFramework(TImageObj* inImage, const SPicture& inPicture)
{
    for (Int32 i = 0; i < kRows; i++) {
        SRect row = RowRect(i);
        UGraphics::CopyPixels(inImage, SPoint(row.left + 2, row.top + 2), inPicture.pixmap, SPoint(0, 0), 16, 16);
        // Set in each row, because the frame at the end of the row before left the ink gray.
        UGraphics::SetInkColor(inImage, color_Black);
        // The length leaves out the terminating zero of the array.
        UGraphics::DrawText(inImage, SRect(row.left + 22, row.top, row.right - 90, row.bottom),
                            kName, sizeof(kName) - 1, 0, align_CenterVert);
        UGraphics::DrawText(inImage, SRect(row.right - 88, row.top, row.right - 4, row.bottom),
                            kStatus, sizeof(kStatus) - 1, 0, align_Right | align_CenterVert);
        UGraphics::SetInkColor(inImage, color_Gray);
        UGraphics::FrameRect(inImage, row);
    }
}

// Laid out like a BITMAPINFO with room for 256 colours, so that DrawWithGDI can pass it as one. It
// is filled once in main, which keeps the setup out of the times.
struct SPlainState {
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } info;
    HBRUSH frameBrush;
};

// Must draw what DrawWithFramework draws, in the same order and the same rectangles; a change to
// one belongs in the other, or the ratio compares different work.
static void DrawWithGDI(HDC inDC, const SPicture& inPicture, const SPlainState& inState)
{
    for (Int32 i = 0; i < kRows; i++) {
        SRect row = RowRect(i);
        ::SetDIBitsToDevice(inDC, row.left + 2, row.top + 2, 16, 16, 0, 0, 0, 16, inPicture.pixels,
                            reinterpret_cast<const BITMAPINFO*>(&inState.info), DIB_RGB_COLORS);
        ::SetTextColor(inDC, RGB(0, 0, 0));
        RECT name = {row.left + 22, row.top, row.right - 90, row.bottom};
        ::DrawTextA(inDC, kName, sizeof(kName) - 1, &name, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX | DT_VCENTER);
        RECT status = {row.right - 88, row.top, row.right - 4, row.bottom};
        ::DrawTextA(inDC, kStatus, sizeof(kStatus) - 1, &status,
                    DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX | DT_VCENTER | DT_RIGHT);
        RECT frame = {row.left, row.top, row.right, row.bottom};
        ::FrameRect(inDC, &frame, inState.frameBrush);
    }
}

static double Seconds(const LARGE_INTEGER& inFrom, const LARGE_INTEGER& inTo, const LARGE_INTEGER& inFreq)
{
    // The counters are subtracted as integers, so no precision is lost on their large values
    // before the division.
    return double(inTo.QuadPart - inFrom.QuadPart) / double(inFreq.QuadPart);
}

int main()
{
    UGraphics::Init();
    TImageObj* image = UGraphics::NewCompatibleImage(kImageWidth, kImageHeight);
    // Both ways draw into the same image: the GDI calls go to its own device context.
    HDC dc = _ImageToDC(image);
    UGraphics::SetFont(image, fontName_Default, nullptr, 12, 0);

    SPicture picture;
    MakePicture(picture);
    SPlainState plain = {};
    plain.info.header.biSize = sizeof(BITMAPINFOHEADER);
    plain.info.header.biWidth = 16;
    // A negative height means that the first row in memory is the top one, which is how
    // MakePicture lays out the pixels.
    plain.info.header.biHeight = -16;
    plain.info.header.biPlanes = 1;
    plain.info.header.biBitCount = 8;
    plain.info.header.biClrUsed = 16;
    for (Uint32 i = 0; i < 16; i++) {
        // RGBQUAD takes blue, green, red, while the table's bytes lie in memory as red, green,
        // blue. Entry 1, the bytes 10 EF 07, becomes blue 7, green 239 and red 16.
        const Uint8* e = reinterpret_cast<const Uint8*>(&picture.table[i]);
        plain.info.colors[i] = RGBQUAD{e[2], e[1], e[0], 0};
    }
    plain.frameBrush = ::CreateSolidBrush(RGB(127, 127, 127));

    LARGE_INTEGER freq;
    ::QueryPerformanceFrequency(&freq);
    std::vector<double> framework, gdi;
    for (int pass = 0; pass < kPasses; pass++) {
        // t1 ends the framework's time and starts that of GDI. The flush before each reading makes
        // queued calls count for the side that issued them.
        LARGE_INTEGER t0, t1, t2;
        ::QueryPerformanceCounter(&t0);
        DrawWithFramework(image, picture);
        ::GdiFlush();
        ::QueryPerformanceCounter(&t1);
        DrawWithGDI(dc, picture, plain);
        ::GdiFlush();
        ::QueryPerformanceCounter(&t2);
        framework.push_back(Seconds(t0, t1, freq));
        gdi.push_back(Seconds(t1, t2, freq));
    }
    // Once sorted, the first element is the best time and the middle one the median.
    std::sort(framework.begin(), framework.end());
    std::sort(gdi.begin(), gdi.end());
    double fMed = framework[kPasses / 2], gMed = gdi[kPasses / 2];
    std::printf("draw: %d rows (16x16 picture, two texts, a frame), %d passes\n", kRows, kPasses);
    std::printf("  framework  median %.2f ms  best %.2f ms\n", fMed * 1000, framework[0] * 1000);
    std::printf("  plain GDI  median %.2f ms  best %.2f ms\n", gMed * 1000, gdi[0] * 1000);
    std::printf("  ratio (median) %.2fx  (best) %.2fx  target <= 1.30x\n", fMed / gMed, framework[0] / gdi[0]);

    ::DeleteObject(plain.frameBrush);
    UGraphics::DisposeImage(image);
    return 0;
}
