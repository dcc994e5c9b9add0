// Routing replies: the server's error check, finding listing windows by path, the transfer statistics line.
#include "AppFixture.h"

#include "CMyItemsWin.h"
#include "QuorvelMessages.h"
#include "RaisedBy.h"
#include "UMemory.h"
#include "UText.h"

#include <memory>

namespace {

// Calls the application's routing methods directly and checks what they decide. The error check
// runs over a table of replies and looks at both the raised error and the message boxes. The
// finders search windows that the test puts into the application's lists, and the transfer line is
// compared with text built from the same UText calls.
class Routing : public CMyAppTest {};

// One reply and what it must cause. An error with a text fails silently, since the text gets a box
// of its own; without a text the error is not silent.
struct SErrorRow {
    Uint32 error;
    const char* text;       // field 100; null leaves it out
    bool raises;
    bool silent;
};

TEST_F(Routing, AServerTextIsAlwaysShownAndAnErrorCodeFails)
{
    const SErrorRow rows[] = {
        {0, nullptr, false, false},
        {0, "Note this", false, false},
        {5, "Refused", true, true},
        {5, nullptr, true, false},
    };
    for (const SErrorRow& row : rows) {
        SCOPED_TRACE(row.error);
        ShownBoxes().clear();
        StFieldData fields;
        if (row.text)
            UFieldData::AddCString(fields, kFieldServerError, row.text);
        bool raised = false;
        try {
            mApp->CheckServerError(row.error, fields);
        } catch (const SError& err) {
            raised = true;
            EXPECT_EQ(err.type, kErrFailed.type);
            EXPECT_EQ(err.id, kErrFailed.id);
            EXPECT_EQ(bool(err.silent), row.silent);
        }
        EXPECT_EQ(raised, row.raises);
        // The loop runs so that a box still to come has opened before they are counted.
        RunLoopFor(50);
        EXPECT_EQ(ShownBoxes().size(), row.text ? 1u : 0u);
        if (row.text && !ShownBoxes().empty()) {
            EXPECT_EQ(ShownBoxes()[0], row.text);
        }
    }
}

// A listing window of the test's own: the finders read only its path.
class CPathWin : public CMyItemsListWin {
public:
    // An empty path becomes a null handle of size 0, which the finders take as the top folder.
    CPathWin(const std::string& inPath)
        : CMyItemsListWin(SRect(0, 0, 100, 100), inPath.empty() ? nullptr : UMemory::New(inPath.data(), Uint32(inPath.size())),
                          Uint32(inPath.size()), 0)
    {
    }
    void GetContent() override {}
    void SetAccess() override {}
};

TEST_F(Routing, WindowsAreFoundByPathInEveryStyle)
{
    // Each literal is split before its last letter, because A and B are hex digits and would be
    // read as part of the escape before them. The size 6 is given because the path holds zero
    // bytes.
    const std::string pathA("\x00\x01\x00\x00\x01" "A", 6), pathB("\x00\x01\x00\x00\x01" "B", 6);
    CPathWin top(""), a(pathA), b(pathB);
    for (CPathWin* win : {&a, &top, &b}) {
        mApp->mFileWinList.AddItem(win);
        mApp->mCategoryWinList.AddItem(win);
        mApp->mArticleTreeWinList.AddItem(win);
    }
    for (Uint8 style : {kWindowStyleList, kWindowStyleTree, kWindowStylePaned}) {
        SCOPED_TRACE(int(style));
        mApp->mOptions.nFilesWindow = mApp->mOptions.nNewsWindow = style;
        EXPECT_EQ(mApp->GetRootFolderWin(), &top);
        EXPECT_EQ(mApp->GetFolderWinByPath(pathB.data(), 6, 0), &b);
        EXPECT_EQ(mApp->GetRootNewsFolderWin(), &top);
        EXPECT_EQ(mApp->GetNewsFolderWinByPath(pathA.data(), 6, 0), &a);
        EXPECT_EQ(mApp->GetNewsArticleListWinByPath(pathA.data(), 6, 0), &a);
        EXPECT_EQ(mApp->GetFolderWinByPath("\x00\x01\x00\x00\x01" "C", 6, 0), nullptr);
    }
    // The windows are locals and are gone when this test returns, so the lists of the longer-lived
    // application must drop them first.
    mApp->mFileWinList.Clear();
    mApp->mCategoryWinList.Clear();
    mApp->mArticleTreeWinList.Clear();
}

TEST_F(Routing, TheTransferLineShowsRateSizesAndTimeLeft)
{
    auto piece = [](Uint32 (*inMake)(Uint32, void*, Uint32), Uint32 inValue) {
        char text[32];
        return std::string(text, inMake(inValue, text, 31));
    };
    auto size = [](Uint32 inBytes, void* outText, Uint32 inMax) { return UText::SizeToText(inBytes, outText, inMax, 0); };
    auto rate = [](Uint32 inBytes, void* outText, Uint32 inMax) { return UText::SizeToText(inBytes, outText, inMax, 2); };
    auto secs = [](Uint32 inSecs, void* outText, Uint32 inMax) { return UText::SecondsToText(inSecs, outText, inMax); };
    Str255 text;
    // At 1536 bytes a second the 2 MiB left would take about 1365 seconds; the 125 shows that the
    // time is the caller's and not worked out here.
    mApp->GetTransferStatText(1024 * 1024, 3 * 1024 * 1024, 1536, 125, text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]),
              piece(rate, 1536) + "/sec " + piece(size, 1024 * 1024) + "/" + piece(size, 3 * 1024 * 1024) + " " +
                  piece(secs, 125));
}

}  // namespace
