// The files beside the program: the news history moved into "Data", the download folder, partial downloads, saving a text.
#include "AppFixture.h"

#include "CTextView.h"
#include "UFileSys.h"
#include "ViewKit.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The return value of _GetWinPath is used as the byte count, so the string takes exactly that many
// bytes of the buffer and needs no terminator.
std::string PathOf(TFileSysRefObj* inRef)
{
    char path[1024];
    return std::string(path, UFileSys::_GetWinPath(inRef, path, sizeof(path)));
}

// Nothing has to exist at the path: the tests name files and folders before they create them. The
// caller owns the result and hands it to a StFileSysRef.
TFileSysRefObj* RefTo(const std::string& inPath)
{
    return UFileSys::_FSNewRefFromWinPath(inPath.data(), Uint32(inPath.size()));
}

class LocalFiles : public CMyAppTest {};

TEST_F(LocalFiles, TheNewsHistoryLiesInDataAndAnOldOneMovesThere)
{
    // Asking for the ref creates the "Data" folder but not the file in it.
    StFileSysRef fresh(mApp->GetNewsHistRef());
    EXPECT_EQ(PathOf(fresh), LocalFolderPath() + "Data\\News History");
    EXPECT_TRUE(fs::is_directory(LocalFolderPath() + "Data"));
    EXPECT_FALSE(fs::exists(LocalFolderPath() + "Data\\News History")) << "it may not exist yet";

    // With "Data" gone again, the next call has to make the folder anew before the old file beside
    // the program can move into it.
    fs::remove_all(LocalFolderPath() + "Data");
    WriteFileBytes(LocalFolderPath() + "News History", "read lists");
    StFileSysRef moved(mApp->GetNewsHistRef());
    EXPECT_EQ(ReadFileBytes(PathOf(moved)), "read lists");
    EXPECT_FALSE(fs::exists(LocalFolderPath() + "News History"));
}

TEST_F(LocalFiles, DownloadsGoToLeechedGoodsWhenItIsThereElseToDownloadsMadeOnFirstUse)
{
    StFileSysRef downloads(mApp->GetDownloadFolder());
    EXPECT_EQ(PathOf(downloads), LocalFolderPath() + "Downloads");
    EXPECT_TRUE(fs::is_directory(PathOf(downloads)));
    EXPECT_FALSE(mApp->mIsLeechMode);
    StFileSysRef again(mApp->GetDownloadFolder());
    EXPECT_EQ(PathOf(again), PathOf(downloads)) << "an existing one is used";

    // "Downloads" still exists from the calls above, so this shows that "Leeched Goods" wins when
    // both are there. The same call switches mIsLeechMode on.
    fs::create_directory(LocalFolderPath() + "Leeched Goods");
    StFileSysRef leech(mApp->GetDownloadFolder());
    EXPECT_EQ(PathOf(leech), LocalFolderPath() + "Leeched Goods");
    EXPECT_TRUE(mApp->mIsLeechMode);
}

TEST_F(LocalFiles, AFileNamedDownloadsIsNoDownloadFolder)
{
    WriteFileBytes(LocalFolderPath() + "Downloads", "not a folder");
    EXPECT_THROW(StFileSysRef(mApp->GetDownloadFolder()), SError);
    EXPECT_EQ(ReadFileBytes(LocalFolderPath() + "Downloads"), "not a folder");
}

TEST_F(LocalFiles, AResumableFileIsItsPartialDownloadOrAnExistingFolder)
{
    const std::string target = LocalFolderPath() + "song.mp3";
    StFileSysRef file(RefTo(target));
    // For a file, the partial download counts, not the target: a hit needs "song.mp3.qpf", and the
    // ref passed in is then changed in place to name it.
    EXPECT_FALSE(CMyApplication::FindResumableFile(file, false));
    EXPECT_EQ(PathOf(file), target) << "unchanged without a partial file";

    WriteFileBytes(target + ".qpf", "half");
    EXPECT_TRUE(CMyApplication::FindResumableFile(file, false));
    EXPECT_EQ(PathOf(file), target + ".qpf");

    // With true as the second argument the folder itself is looked for, without a suffix.
    StFileSysRef folder(RefTo(LocalFolderPath() + "album"));
    EXPECT_FALSE(CMyApplication::FindResumableFile(folder, true));
    fs::create_directory(LocalFolderPath() + "album");
    EXPECT_TRUE(CMyApplication::FindResumableFile(folder, true));
}

class SavingText : public CMyAppTest {
protected:
    void SetUp() override
    {
        CMyAppTest::SetUp();
        // The view holds the address of mHandler, so it is deleted in TearDown, before the members
        // go and while the application is still up.
        mView = new CTextView(&mHandler, SRect(0, 0, 200, 60), 2);
    }
    void TearDown() override
    {
        delete mView;
        CMyAppTest::TearDown();
    }
    CLogHandler mHandler;
    CTextView* mView = nullptr;
};

TEST_F(SavingText, LinesEndInCRLFAndAnOldFileIsReplaced)
{
    const std::string chosen = LocalFolderPath() + "chat.txt";
    WriteFileBytes(chosen, "an older and longer file");
    FileDialogAnswer() = chosen;
    // Each of the four CRs gains an LF, the empty line's and the last one's too, so 26 bytes
    // become 30. The byte A5 is written as it is.
    const std::string text = "first\rsecond\r\rlast \xA5 line\r";
    mView->SetText(text.data(), Uint32(text.size()));
    EXPECT_TRUE(mApp->SaveTextAs(mView));
    EXPECT_EQ(ReadFileBytes(chosen), "first\r\nsecond\r\n\r\nlast \xA5 line\r\n");
    ASSERT_EQ(FileDialogsSeen().size(), 1u);
    EXPECT_EQ(FileDialogsSeen()[0].kind, Uint32(modalDialog_SaveFile));
    EXPECT_EQ(FileDialogsSeen()[0].proposed, "") << "no name proposed";
}

TEST_F(SavingText, NothingWithoutATextOrWhenCancelled)
{
    EXPECT_FALSE(mApp->SaveTextAs(nullptr));
    EXPECT_FALSE(mApp->SaveTextAs(mView));
    EXPECT_TRUE(FileDialogsSeen().empty()) << "an empty text asks nothing";

    // Now there is text, so the dialog is asked. No answer was set for it, which counts as a
    // cancel, and the folder stays empty.
    mView->SetText("text", 4);
    EXPECT_FALSE(mApp->SaveTextAs(mView));
    EXPECT_EQ(FileDialogsSeen().size(), 1u);
    EXPECT_EQ(std::distance(fs::directory_iterator(LocalFolderPath()), {}), 0);
}

}  // namespace
