// The program's own icons: made at build time from resources/icons.txt into Quorvel.exe, and
// into this test program too, which links the same compiled resources; windows show them as
// caption icons.
#include "UWindow(W).h"
#include "UGraphics(W).h"

#include "AppFixture.h"
#include "RaisedBy.h"

#include "CMyTasksWin.h"
#include "UGraphics.h"
#include "UPixmap.h"
#include "URez.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Never a colour of the icons: what shows through their transparent pixels.
const COLORREF kBack = RGB(1, 2, 3);

std::vector<std::string> IconSourceLines()
{
    const char* root = std::getenv("QUORVEL_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/resources/icons.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    return lines;
}

std::set<int> SourceIconIDs()
{
    std::set<int> ids;
    for (const std::string& line : IconSourceLines()) {
        std::istringstream in(line);
        std::string word;
        int id = 0;
        if (in >> word >> id && word == "pixmap")
            ids.insert(id);
    }
    return ids;
}

// The 16 x 16 picture of a pixmap drawn from its own rows (one that starts from no other
// picture and swaps no colours), "." showing the background.
std::vector<COLORREF> PixmapRows(int inID)
{
    std::map<char, COLORREF> colors{{'.', kBack}};
    std::vector<COLORREF> pixels;
    bool inPixmap = false;
    for (const std::string& line : IconSourceLines()) {
        std::istringstream in(line);
        std::string word, name, extra;
        int id = 0;
        in >> word;
        if (word == "colour") {
            std::string c, rgb;
            in >> c >> rgb;
            unsigned long v = std::strtoul(rgb.c_str(), nullptr, 16);
            colors[c[0]] = RGB(v >> 16, (v >> 8) & 0xFF, v & 0xFF);
        } else if (word == "pixmap" || word == "shape" || word == "layer") {
            inPixmap = word == "pixmap" && in >> id >> name && id == inID;
            EXPECT_FALSE(inPixmap && in >> extra) << "pixmap " << inID << " is drawn from its own rows only";
        } else if (inPixmap && pixels.size() < 256) {
            for (char c : line)
                pixels.push_back(colors.at(c));
        }
    }
    return pixels;
}

// A square image over the background, and its pixels row by row when done (it is disposed).
TImageObj* Canvas(int inSize)
{
    TImageObj* image = UGraphics::NewCompatibleImage(inSize, inSize);
    UGraphics::SetInkColor(image, SColor(0x0101, 0x0202, 0x0303));
    UGraphics::FillRect(image, SRect(0, 0, inSize, inSize));
    return image;
}

std::vector<COLORREF> Pixels(TImageObj* inImage, int inSize)
{
    std::vector<COLORREF> pixels;
    for (int y = 0; y < inSize; y++)
        for (int x = 0; x < inSize; x++)
            pixels.push_back(::GetPixel(_ImageToDC(inImage), x, y) & 0xFFFFFF);
    UGraphics::DisposeImage(inImage);
    return pixels;
}

std::vector<COLORREF> Drawn(HICON inIcon, int inSize)
{
    TImageObj* image = Canvas(inSize);
    ::DrawIconEx(_ImageToDC(image), 0, 0, inIcon, inSize, inSize, 0, nullptr, DI_NORMAL);
    return Pixels(image, inSize);
}

// The resource file's item of that id as the views draw it.
std::vector<COLORREF> DrawnItem(int inID, int inSize)
{
    StRezLoader item('ICON', inID);
    EXPECT_NE(item.Get(), nullptr) << "icon " << inID << " of the resource file";
    TImageObj* image = Canvas(inSize);
    UPixmap::Draw(item.Get(), 0, image, SRect(0, 0, inSize, inSize), 0, 0);
    return Pixels(image, inSize);
}

// Empty when the pictures are equal, else how many pixels differ and where the first one is.
std::string Mismatch(const std::vector<COLORREF>& inDrawn, const std::vector<COLORREF>& inExpected, int inSize)
{
    if (inDrawn.size() != inExpected.size())
        return std::to_string(inDrawn.size()) + " pixels instead of " + std::to_string(inExpected.size());
    size_t count = 0, first = 0;
    for (size_t i = inDrawn.size(); i-- > 0;)
        if (inDrawn[i] != inExpected[i]) {
            count++;
            first = i;
        }
    if (!count)
        return {};
    char text[120];
    std::snprintf(text, sizeof(text), "%u pixels differ; at (%d, %d) %06lX instead of %06lX", unsigned(count),
                  int(first % inSize), int(first / inSize), inDrawn[first], inExpected[first]);
    return text;
}

BOOL CALLBACK AddIconID(HMODULE, LPCSTR, LPSTR inName, LONG_PTR inIDs)
{
    if (IS_INTRESOURCE(inName))
        reinterpret_cast<std::set<int>*>(inIDs)->insert(int(LOWORD(inName)));
    return TRUE;
}

HICON SmallIcon(TWindowObj* inWindow)
{
    return reinterpret_cast<HICON>(::SendMessageA(_WindowToHandle(inWindow), WM_GETICON, ICON_SMALL, 0));
}

class WindowIcon : public CMyAppTest {
protected:
    TWindowObj* NewWindow()
    {
        mWindows.push_back(UWindow::New(SRect(100, 100, 300, 200), windowLayer_Document, 0, 0));
        return mWindows.back();
    }
    void TearDown() override
    {
        for (TWindowObj* w : mWindows)
            UWindow::Dispose(w);
        CMyAppTest::TearDown();
    }

    std::vector<TWindowObj*> mWindows;
};

TEST_F(WindowIcon, AWindowShowsTheSmallIconOfItsIDAsItsRowsDrawIt)
{
    TWindowObj* tasks = NewWindow();
    _SetWinIcon(tasks, 416);
    HICON icon = SmallIcon(tasks);
    ASSERT_NE(icon, nullptr);
    const std::vector<COLORREF> rows = PixmapRows(416);
    ASSERT_EQ(rows.size(), 256u);
    EXPECT_EQ(Mismatch(Drawn(icon, 16), rows, 16), "");

    TWindowObj* other = NewWindow();
    _SetWinIcon(other, 416);
    EXPECT_EQ(SmallIcon(other), icon) << "one icon for every window that shows it";
    _SetWinIcon(other, 238);
    EXPECT_NE(SmallIcon(other), icon);
    EXPECT_EQ(Mismatch(Drawn(SmallIcon(other), 16), DrawnItem(238, 16), 16), "");
}

TEST_F(WindowIcon, AMissingIconIsIgnoredAndIdZeroFails)
{
    TWindowObj* plain = NewWindow();
    _SetWinIcon(plain, 31999);
    EXPECT_EQ(SmallIcon(plain), nullptr);

    TWindowObj* tasks = NewWindow();
    _SetWinIcon(tasks, 416);
    HICON icon = SmallIcon(tasks);
    _SetWinIcon(tasks, 31999);
    EXPECT_EQ(RaisedBy([&] { _SetWinIcon(tasks, 0); }), kErrBadArgument);
    EXPECT_EQ(SmallIcon(tasks), icon) << "the icon it had stays";
}

TEST_F(WindowIcon, StartUpGivesTheTasksWindowItsIcon)
{
    mApp->StartUp();
    ASSERT_NE(mApp->mTasksWin, nullptr);
    HICON icon = SmallIcon(mApp->mTasksWin->mWindow);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(Mismatch(Drawn(icon, 16), PixmapRows(416), 16), "");
}

// Read from the program itself: every icon of the source, at both sizes, as the resource file's
// item of that id draws (transparency included).
TEST_F(WindowIcon, TheProgramHoldsEveryIconOfTheSourceAtBothSizes)
{
    HMODULE program = ::LoadLibraryExA("Quorvel.exe", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr) << "Quorvel.exe beside the test program";
    std::set<int> ids;
    ::EnumResourceNamesA(program, RT_GROUP_ICON, AddIconID, reinterpret_cast<LONG_PTR>(&ids));
    const std::set<int> expected = SourceIconIDs();
    EXPECT_GT(expected.size(), 80u);
    EXPECT_EQ(ids, expected);

    for (int id : expected)
        for (int size : {16, 32}) {
            SCOPED_TRACE("icon " + std::to_string(id) + " at " + std::to_string(size));
            HICON icon = static_cast<HICON>(::LoadImageA(program, MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0));
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(Mismatch(Drawn(icon, size), DrawnItem(id, size), size), "");
            ::DestroyIcon(icon);
        }
    ::FreeLibrary(program);
}

} // namespace
