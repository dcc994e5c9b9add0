// Icons and pictures of the client's resource file Data/quorvel.dat, loaded through the
// resource chain and drawn at the nearest size.
#include "GraphicsFixture.h"
#include "UIcon.h"
#include "UPixmap.h"
#include "URez.h"

// Every icon the client's windows, lists and message boxes ask for by number.
static const Int32 kClientIcons[] = {
    // file types
    400, 401, 402, 403, 404, 405, 406, 407, 408, 409, 421, 422, 423, 424, 425, 426,
    // users: the default, the choices of the options and the special ones
    414, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146,
    147, 148, 149, 150, 151, 152, 153, 154, 410, 2019,
    // buttons, windows and list marks
    192, 205, 206, 210, 211, 212, 213, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227,
    230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 411, 412, 413, 415, 416, 417, 418, 419, 420,
    // message boxes
    1000, 1001, 1002, 1003,
};

// Loads from the client's resource file, which joins the search chain once for the suite, and
// counts pictures reported as broken in mTold.
class IconTest : public ImageTest {
protected:
    static void SetUpTestSuite()
    {
        // A static function of this name hides the fixture's, so that one has to be called for
        // UGraphics to be started.
        ImageTest::SetUpTestSuite();
        // A leading length byte, 0x11 = 17, counts the characters of the path. The literal is
        // split because D and a are hex digits and would be read as part of the escape.
        URez::AddProgramFileToSearchChain(reinterpret_cast<const Uint8*>("\x11" "Data//quorvel.dat"));
    }
    void SetUp() override
    {
        ImageTest::SetUp();
        // With a procedure set, a malformed picture is counted here instead of raising. The lambda
        // captures nothing, so the counter travels through inRef.
        UGraphics::SetPictureErrorProc([](const SError&, const void*, void* inRef) { ++*static_cast<int*>(inRef); },
                                       &mTold);
    }

    int mTold = 0;
};

TEST_F(IconTest, EveryClientIconLoadsAndDrawsAtBothSizes)
{
    for (Int32 id : kClientIcons) {
        TIconObj* icon = UIcon::Load(id);
        ASSERT_NE(icon, nullptr) << "icon " << id;
        EXPECT_EQ(UIcon::GetID(icon), id);

        Clear(color_White);
        UIcon::Draw(icon, mImage, SRect(0, 0, 16, 16), align_CenterHoriz | align_CenterVert, 0);
        UIcon::Draw(icon, mImage, SRect(40, 0, 72, 32), align_CenterHoriz | align_CenterVert, 0);
        // InkBox spans both drawings, so cutting it with a square tells how far ink reaches into
        // that one. More than 16 wide on the right means the larger layer was picked.
        SRect small = InkBox(), both = small;
        small.GetIntersection(SRect(0, 0, 16, 16), small);
        EXPECT_FALSE(small.IsEmpty()) << "icon " << id;
        both.GetIntersection(SRect(40, 0, 72, 32), both);
        EXPECT_GT(both.GetWidth(), 16) << "icon " << id << ": the 32 x 32 layer";
        SRect all = InkBox();
        // Joining the box with the expected area changes nothing unless ink lies outside it.
        all |= SRect(0, 0, 72, 32);
        EXPECT_EQ(all, SRect(0, 0, 72, 32)) << "icon " << id << ": each layer within its square";
        EXPECT_TRUE(Pixel(0, 0) == RGB(255, 255, 255) || Pixel(15, 15) == RGB(255, 255, 255) ||
                    Pixel(0, 15) == RGB(255, 255, 255) || Pixel(15, 0) == RGB(255, 255, 255))
            << "icon " << id << ": transparent around its picture";

        UIcon::Release(icon);
    }
    EXPECT_EQ(mTold, 0) << "no icon was drawn as missing";
}

TEST_F(IconTest, LoadAndReleaseHoldTheItem)
{
    TIconObj* icon = UIcon::Load(128);
    ASSERT_NE(icon, nullptr);
    TRezObj* rez = URez::SearchChain('ICON', 128);
    // Each Load adds one to the item's use count and each Release takes one off, so loading the
    // same icon twice needs two releases.
    EXPECT_EQ(URez::GetUseCount(rez, 'ICON', 128), 1u);
    TIconObj* again = UIcon::Load(128);
    EXPECT_EQ(URez::GetUseCount(rez, 'ICON', 128), 2u);
    UIcon::Release(again);
    UIcon::Release(icon);
    EXPECT_EQ(URez::GetUseCount(rez, 'ICON', 128), 0u);

    EXPECT_EQ(UIcon::Load(31999), nullptr) << "no file holds it";
    EXPECT_EQ(UIcon::GetID(nullptr), 0);
    UIcon::Release(nullptr);
    UIcon::Draw(nullptr, mImage, SRect(0, 0, 16, 16), 0, 0);
    EXPECT_TRUE(InkBox().IsEmpty()) << "a null icon draws nothing";
}

TEST_F(IconTest, IconsDimAndDarken)
{
    TIconObj* icon = UIcon::Load(1003);      // red disc with a white bar
    ASSERT_NE(icon, nullptr);
    UIcon::Draw(icon, mImage, SRect(0, 0, 16, 16), 0, 0);
    UIcon::Draw(icon, mImage, SRect(20, 0, 36, 16), 0, pixmapTransform_Lighten);
    UIcon::Draw(icon, mImage, SRect(40, 0, 56, 16), 0, pixmapTransform_Darken);
    // The three points are the same icon pixel, 20 apart. Lightening gives half the value plus
    // 128, so 255 stays 127 + 128 = 255 and 0 becomes 128; darkening halves.
    COLORREF plain = Pixel(3, 3), light = Pixel(23, 3), dark = Pixel(43, 3);
    EXPECT_EQ(GetRValue(light), GetRValue(plain) / 2 + 128);
    EXPECT_EQ(GetGValue(dark), GetGValue(plain) / 2);
    EXPECT_EQ(Pixel(20, 0), RGB(255, 255, 255)) << "still transparent when lightened";
    UIcon::Release(icon);
}

TEST_F(IconTest, AboutPictureFillsItsBox)
{
    StRezLoader about('PIXM', 130);
    ASSERT_NE(about.Get(), nullptr);
    Uint32 w = 0, h = 0;
    UPixmap::GetLayerSize(about.Get(), 1, w, h);
    EXPECT_EQ(w, 216u);
    EXPECT_EQ(h, 333u);

    TImageObj* big = UGraphics::NewCompatibleImage(216, 333);
    // Red beneath the picture makes gaps visible: a corner, the opposite corner or the point near
    // the middle would still be red if the picture did not reach it.
    UGraphics::SetInkColor(big, color_Red);
    UGraphics::FillRect(big, SRect(0, 0, 216, 333));
    UPixmap::Draw(about.Get(), 0, big, SRect(0, 0, 216, 333), align_CenterHoriz | align_CenterVert, 0);
    HDC dc = _ImageToDC(big);
    for (POINT p : {POINT{0, 0}, POINT{215, 332}, POINT{108, 160}})
        EXPECT_NE(::GetPixel(dc, p.x, p.y) & 0xFFFFFF, RGB(255, 0, 0)) << p.x << ", " << p.y;
    UGraphics::DisposeImage(big);
    EXPECT_EQ(mTold, 0);
}
