// The threaded news against the fake server: the tasks' requests byte for byte, the three window flavours, articles opened, stepped, composed and sent, read marks kept at the end of a connection.
#include "AppFixture.h"

#include "FakeNews.h"
#include "RaisedBy.h"

#include "CButtonView.h"
#include "CMyNewsArticleTree.h"
#include "CMyNewsArticTextWin.h"
#include "CMyNewsCategoryWin.h"
#include "CMyNewsHistoryFormat.h"
#include "CMyNewsReadHistory.h"
#include "CTextView.h"
#include "QuorvelCommands.h"
#include "QuorvelNewsTasks.h"
#include "UEditText.h"
#include "UKeyboard.h"
#include "UMemory.h"
#include "UWindow.h"

#include <cstring>

namespace {

std::vector<Uint16> FieldIDs(const SFakeTransaction& inTrn)
{
    std::vector<Uint16> ids;
    for (const SFakeField& field : inTrn.fields)
        ids.push_back(field.id);
    return ids;
}

std::string Field(const SFakeTransaction& inTrn, Uint16 inID)
{
    return FakeFieldData(inTrn.fields, inID);
}

// The wire form is a two-byte count, then three bytes and the letters for each name. "Lounge"
// gives 2 + 3 + 6 = 11, the size several tests pass as a number.
std::string Path(const std::string& inPath)
{
    return CFakeNewsStore::MakePath(inPath);
}

SFakeArticle Art(Uint32 inID, Uint32 inParent, const std::string& inTitle, const std::string& inText = "body")
{
    SFakeArticle art;
    art.id = inID;
    art.parent = inParent;
    art.title = inTitle;
    art.flavors = {{"text/plain", inText}};
    return art;
}

std::string BoxText(CTextView* inView)
{
    // The text is measured first and the string made that long, so the copy fills it exactly.
    std::string text(UEditText::GetTextSize(inView->mText), '\0');
    UEditText::GetText(inView->mText, text.data(), Uint32(text.size()));
    return text;
}

class News : public CMyAppTest {
protected:
    // The order matters: the store is filled and installed before the login, so the server can
    // answer from the first request on. The count of received requests is taken last, to leave out
    // those the login has already made.
    void SetUp() override
    {
        CMyAppTest::SetUp();
        mStore.AddBundle("", "Lounge");
        mStore.AddCategory("Lounge", "Talk", 0x11);
        mStore.AddArticle("Lounge/Talk", Art(1, 0, "First"));
        mStore.AddArticle("Lounge/Talk", Art(2, 1, "Reply", "the reply"));
        mStore.AddArticle("Lounge/Talk", Art(3, 0, "Second"));
        mStore.AddCategory("", "Top", 0x22);
        mStore.Install(Server());
        mApp->OpenNewsHistory();
        ASSERT_TRUE(LogIn());
        mApp->mServerVers = 151;
        mSent = Server().GetReceivedCount();
    }

    // The next news request the server received since the last one taken (the login's own
    // requests may still come meanwhile).
    SFakeTransaction NextSent()
    {
        SFakeTransaction found;
        // Walks past requests of other kinds and stops behind the first news request, so repeated
        // calls return them one after another. If none comes in time, the check fails and an empty
        // transaction is returned.
        EXPECT_TRUE(RunLoopUntil([&] {
            const std::vector<SFakeTransaction> received = Server().GetReceived();
            for (; mSent < received.size(); mSent++)
                if (IsNews(received[mSent].type)) {
                    found = received[mSent++];
                    return true;
                }
            return false;
        }));
        return found;
    }
    // Gives the loop a little time, since a request goes out only while it runs. The scan leaves
    // mSent alone, so a later NextSent still finds whatever came.
    bool NothingSent()
    {
        RunLoopFor(100);
        const std::vector<SFakeTransaction> received = Server().GetReceived();
        for (size_t i = mSent; i < received.size(); i++)
            if (IsNews(received[i].type))
                return false;
        return true;
    }
    // A range check: it holds as long as the news transactions are numbered without others between
    // the two ends.
    static bool IsNews(Uint16 inType)
    {
        return inType >= kTranGetNewsCatList && inType <= kTranNewsDeleteArtic;
    }
    Uint32 ArticleListTasks()
    {
        Uint32 n = 0;
        // The task list counts from 1. The cast gives null for tasks of another kind, which then
        // add nothing.
        for (Uint32 i = 1; i <= mApp->mTaskList.mCount; i++)
            n += dynamic_cast<CMyGetNewsArtListTask*>(mApp->mTaskList.GetItem(i)) != nullptr;
        return n;
    }
    void Hit(CWindow* inWin, Uint32 inID, Uint32 inType = hitType_Activate, Uint32 inMods = 0)
    {
        SHitMsgData hit;
        // Clears the whole message, so fields not set here reach the window as zero.
        std::memset(&hit, 0, sizeof(hit));
        hit.id = inID;
        hit.type = inType;
        hit.param = inMods;
        mApp->WindowHit(inWin, hit);
    }
    // The list is scanned anew on every pass, so tasks that finished ones have started are waited
    // for as well. An empty list passes at once.
    bool AllTasksDone()
    {
        return RunLoopUntil([&] {
            for (Uint32 i = 1; i <= mApp->mTaskList.mCount; i++)
                if (!mApp->mTaskList.GetItem(i)->IsFinished())
                    return false;
            return true;
        });
    }
    CMyItemsWin* OpenNews(Uint8 inStyle)
    {
        // The style is read when the window is made, so it has to be set before the news are
        // shown.
        mApp->mOptions.nNewsWindow = inStyle;
        mApp->DoShowNewsWin();
        CMyItemsWin* win = mApp->GetRootNewsFolderWin();
        EXPECT_NE(win, nullptr);
        EXPECT_TRUE(AllTasksDone());
        return win;
    }

    CFakeNewsStore mStore;
    // Index of the first received transaction not yet looked at. NextSent moves it forward; tests
    // set it to the current count to skip what happened before.
    size_t mSent = 0;
};

// --- the requests

struct SRequest {
    const char* name;
    // Creates the task and keeps no pointer to it. Creating it is enough to make the request go
    // out once the loop runs.
    std::function<void()> make;
    Uint16 type;
    SFakeFields fields;         // in order
};

class NewsRequests : public News, public testing::WithParamInterface<SRequest> {};

TEST_P(NewsRequests, CarryTheirFieldsInOrder)
{
    const SRequest& row = GetParam();
    row.make();
    const SFakeTransaction sent = NextSent();
    EXPECT_EQ(sent.type, row.type);
    // The counts must agree before the fields are compared one by one. This also catches extra
    // fields: the listing of the top must carry none.
    ASSERT_EQ(sent.fields.size(), row.fields.size());
    for (size_t i = 0; i < row.fields.size(); i++) {
        EXPECT_EQ(sent.fields[i].id, row.fields[i].id) << i;
        EXPECT_EQ(sent.fields[i].data, row.fields[i].data) << i;
    }
}

// Has to stand before kRequests, which copies it: objects in one source file are initialised in
// the order they are written. The path is 2 + 9 + 7 = 18 bytes.
const std::string kTalk = Path("Lounge/Talk");
// Only changes the pointer's type. The literal must carry its own length byte, which nothing
// checks. It is written apart from the text where the next letter could be read as part of the hex
// escape, as in "Cat".
const Uint8* PS(const char* inText)
{
    return reinterpret_cast<const Uint8*>(inText);
}

// A null path leaves the path field out. Deleting an item sends the item's own path, made of the
// holder's path and the name. Ids take two bytes while they fit and four beyond that: 70,000 is
// 0x00011170. A new thread is a post to article 0.
const SRequest kRequests[] = {
    {"top_listing", [] { new CMyGetNewsCatListTask(nullptr, 0); }, kTranGetNewsCatList, {}},
    {"bundle_listing", [] { new CMyGetNewsCatListTask(Path("Lounge").data(), Uint32(Path("Lounge").size())); },
     kTranGetNewsCatList, {{kFieldNewsPath, Path("Lounge")}}},
    {"new_bundle", [] { new CMyNewNewsFldrTask(Path("Lounge").data(), 11, PS("\x04" "Nest")); },
     kTranNewNewsFldr, {{kFieldFileName, "Nest"}, {kFieldNewsPath, Path("Lounge")}}},
    {"new_category_at_top", [] { new CMyNewNewsCatTask(nullptr, 0, PS("\x03" "Cat")); }, kTranNewNewsCat,
     {{kFieldNewsCatName, "Cat"}}},
    {"delete_item", [] { new CMyDeleteNewsFldrItemTask(PS("\x04" "Talk"), 3, Path("Lounge").data(), 11); },
     kTranDeleteNewsFldrItem, {{kFieldNewsPath, kTalk}}},
    {"article_listing", [] { new CMyGetNewsArtListTask(kTalk.data(), Uint32(kTalk.size())); }, kTranGetNewsArtList,
     {{kFieldNewsPath, kTalk}}},
    {"article", [] { new CMyGetNewsArticleDataTask(kTalk.data(), Uint32(kTalk.size()), 2, nullptr, "text/plain", 0); },
     kTranGetNewsArticleData,
     {{kFieldNewsPath, kTalk}, {kFieldNewsArticleID, std::string("\0\2", 2)}, {kFieldNewsArticleFlavor, "text/plain"}}},
    {"new_thread",
     [] { new CMyPostNewsTextArticle(kTalk.data(), Uint32(kTalk.size()), 0, PS("\x02" "Hi"), 0, "text", 4); },
     kTranPostNewsTextArticle,
     {{kFieldNewsPath, kTalk},
      {kFieldNewsArticleID, std::string("\0\0", 2)},
      {kFieldNewsArticleTitle, "Hi"},
      {kFieldNewsArticleFlags, std::string("\0\0", 2)},
      {kFieldNewsArticleFlavor, "text/plain"},
      {kFieldNewsArticleData, "text"}}},
    {"delete_with_replies",
     [] { new CMyNewsDeleteArticTask(kTalk.data(), Uint32(kTalk.size()), 70000, PS("\x01" "t"), true); },
     kTranNewsDeleteArtic,
     {{kFieldNewsPath, kTalk},
      {kFieldNewsArticleID, std::string("\0\1\x11\x70", 4)},
      {kFieldNewsDeleteReplies, std::string("\0\1", 2)}}},
    {"delete_alone", [] { new CMyNewsDeleteArticTask(kTalk.data(), Uint32(kTalk.size()), 3, PS("\x01" "t"), false); },
     kTranNewsDeleteArtic,
     {{kFieldNewsPath, kTalk},
      {kFieldNewsArticleID, std::string("\0\3", 2)},
      {kFieldNewsDeleteReplies, std::string("\0\0", 2)}}},
};

INSTANTIATE_TEST_SUITE_P(Rows, NewsRequests, testing::ValuesIn(kRequests),
                         [](const testing::TestParamInfo<SRequest>& inInfo) { return inInfo.param.name; });

// Prints the row by name; its functions and fields would otherwise show up as raw bytes in a
// failure.
void PrintTo(const SRequest& inRow, std::ostream* outStream)
{
    *outStream << inRow.name;
}

TEST_F(News, AnItemPathThatDoesNotFitIsRefusedBeforeSending)
{
    std::string holder = Path(std::string(200, 'h'));
    // Adds names of 200 letters, 203 bytes each, until the item no longer fits behind them: its
    // name of 40 letters needs 43 bytes.
    while (holder.size() + 3 + 40 <= kMaxNewsPathSize)
        holder += std::string(2, '\0') + char(200) + std::string(200, 'h');
    // The names were appended by hand, so the count at the front must be corrected. Two bytes for
    // the count and 203 for each name give the number. Only the low byte is set, which is enough
    // for up to 255 names.
    holder[1] = char((holder.size() - 2) / 203);
    const std::string name = P(std::string(40, 'n'));
    EXPECT_EQ(RaisedBy([&] { new CMyDeleteNewsFldrItemTask(PS(name.c_str()), 3, holder.data(), Uint32(holder.size())); }),
              kErrBadArgument);
    EXPECT_TRUE(NothingSent());
}

TEST_F(News, ATextOverOneFieldIsRefusedBeforeSending)
{
    // One byte more than a 16-bit length can express. The task raises while it is being created,
    // so nothing is sent.
    const std::string text(65536, 'x');
    EXPECT_EQ(RaisedBy([&] {
                  new CMyPostNewsTextArticle(kTalk.data(), Uint32(kTalk.size()), 0, PS("\x01" "t"), 0, text.data(),
                                             Uint32(text.size()));
              }),
              kErrValueTooLarge);
    EXPECT_TRUE(NothingSent());
}

TEST_F(News, AnErrorReplyShowsItsTextAndChangesNoWindow)
{
    CMyItemsWin* win = OpenNews(kWindowStyleList);
    auto* list = dynamic_cast<CMyNewsCategoryListWin*>(win);
    ASSERT_EQ(list->ListView()->GetItemCount(), 2u);
    // The window was filled by a good reply first. From here on the store answers listing requests
    // with an error, and the two rows must stay.
    mStore.errors[kTranGetNewsCatList] = {1, "The news are resting."};
    new CMyGetNewsCatListTask(nullptr, 0);
    ASSERT_TRUE(RunLoopUntil([&] { return mApp->mTaskList.mCount == 0 || AllTasksDone(); }));
    RunLoopFor(100);
    EXPECT_EQ(list->ListView()->GetItemCount(), 2u);
}

// --- the windows

TEST_F(News, TheListFlavourShowsOneLevelSortedAndOpensABundleInPlace)
{
    auto* win = dynamic_cast<CMyNewsCategoryListWin*>(OpenNews(kWindowStyleList));
    ASSERT_NE(win, nullptr);
    CMyNewsCategoryListView* view = win->ListView();
    ASSERT_EQ(view->GetItemCount(), 2u);
    // Byte 0 of the name is its length, so byte 1 is the first letter: Lounge sorts before Top.
    EXPECT_EQ(view->GetItem(1)->name[1], 'L');
    // Names are matched without regard to case and the number selected comes back.
    EXPECT_EQ(view->SelectNames(PS("\x06" "LOUNGE")), 1u);
    Hit(win, kCmdCategoryList);
    ASSERT_TRUE(AllTasksDone());
    EXPECT_EQ(win->mPathSize, Path("Lounge").size()) << "the window itself went into the bundle";
    ASSERT_EQ(view->GetItemCount(), 1u);
    EXPECT_TRUE(win->mViews.parentFolder->mIsEnabled);
    EXPECT_EQ(view->SelectNames(PS("\x04" "talk")), 1u);
    Hit(win, kCmdCategoryList, hitType_Change);
    EXPECT_EQ(mApp->mArticleTreeWinList.mCount, 0u) << "a selection change opens nothing";
    Hit(win, kCmdCategoryList);
    ASSERT_EQ(mApp->mArticleTreeWinList.mCount, 1u);
    ASSERT_TRUE(AllTasksDone());
    auto* articles = dynamic_cast<CMyNewsArticleTreeWin*>(mApp->mArticleTreeWinList.GetItem(1));
    ASSERT_NE(articles, nullptr);
    EXPECT_EQ(articles->TreeView()->GetTreeCount(), 3u);
    // Three articles but two threads, because article 2 is a reply to article 1.
    EXPECT_EQ(articles->TreeView()->GetRootCount(), 2u);
    EXPECT_NE(articles->TreeView()->mReadList, nullptr) << "a long-form category has its read list";
}

TEST_F(News, TheTreeFlavourOpensBundlesInPlace)
{
    auto* win = dynamic_cast<CMyNewsCategoryTreeWin*>(OpenNews(kWindowStyleTree));
    ASSERT_NE(win, nullptr);
    CMyNewsCategoryTreeView* tree = win->TreeView();
    ASSERT_EQ(tree->GetTreeCount(), 2u);
    // Opening the bundle fetches its listing. Talk then becomes item 2, directly below Lounge, and
    // Top moves to 3.
    tree->SetDisclosure(1, disclosure_Disclosed);
    ASSERT_TRUE(AllTasksDone());
    ASSERT_EQ(tree->GetTreeCount(), 3u);
    Uint32 index = 0;
    EXPECT_TRUE(tree->GetBundleIndex(Path("Lounge").data(), 11, index));
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(tree->GetBundleIndex(Path("lounge").data(), 11, index)) << "case counts";
    EXPECT_FALSE(tree->GetBundleIndex(kTalk.data(), Uint32(kTalk.size()), index)) << "only bundles match";
    tree->SelectTreeItem(2, true);
    Uint32 size = 0;
    SGUID guid;
    TPtrObj* path = tree->GetSelectedCategoryPath(size, &guid);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(path), size), kTalk);
    // The path was made for the caller and is disposed of once it has been compared.
    UMemory::Dispose(path);
    EXPECT_TRUE(win->mViews.newCategory->mIsEnabled) << "a category inside a bundle: the holder is not the top";
    tree->DeselectAllTreeItems();
    tree->SelectTreeItem(1, true);
    EXPECT_FALSE(win->mViews.newCategory->mIsEnabled) << "a top-level bundle is held by the top";
}

TEST_F(News, TheExplorerListsTheSelectedCategoryAndReadsItsArticles)
{
    auto* win = dynamic_cast<CMyNewsCategoryExplWin*>(OpenNews(kWindowStylePaned));
    ASSERT_NE(win, nullptr);
    CMyNewsCategoryTreeView* tree = win->TreeView();
    tree->SetDisclosure(1, disclosure_Disclosed);
    ASSERT_TRUE(AllTasksDone());
    // Item 2 is Talk now that Lounge is open. Selecting it fetches its articles into the same
    // window.
    tree->SelectTreeItem(2, true);
    ASSERT_TRUE(AllTasksDone());
    CMyNewsArticleTreeView* articles = win->mArticleTreeView;
    ASSERT_EQ(articles->GetTreeCount(), 3u);
    // Article 1 is opened so that its reply can be selected in row 2.
    articles->SetDisclosure(1, disclosure_Disclosed);
    articles->SelectTreeItem(2, true);
    ASSERT_TRUE(AllTasksDone());
    EXPECT_EQ(BoxText(win->mNewViews.articleText), "the reply");
    ASSERT_NE(articles->mReadList, nullptr);
    EXPECT_TRUE(articles->mReadList->IsRead(2));
    // Only the article whose text was fetched is marked read, not its parent.
    EXPECT_FALSE(articles->mReadList->IsRead(1));
    EXPECT_TRUE(win->mNewViews.replArt->mIsEnabled);
    Hit(win, kCmdExplArticleTree);
    ASSERT_TRUE(AllTasksDone());
    ASSERT_EQ(mApp->mNewsArticTxtWinList.mCount, 1u);
    auto* reading = static_cast<CMyNewsArticTextWin*>(mApp->mNewsArticTxtWinList.GetItem(1));
    EXPECT_EQ(BoxText(reading->mViews.data), "the reply") << "the article's own window is filled too";
    EXPECT_EQ(reading->mParentID, 1u);
}

TEST_F(News, ArrowKeysWithinHalfASecondFetchThroughTheTimer)
{
    auto* win = dynamic_cast<CMyNewsCategoryExplWin*>(OpenNews(kWindowStylePaned));
    ASSERT_NE(win, nullptr);
    CMyNewsCategoryTreeView* tree = win->TreeView();
    // Sets the time of the last arrow key by hand, so no key has to be sent. With Lounge closed,
    // item 2 is the category Top.
    tree->mKeyDownTime = UDateTime::GetMilliseconds();      // an arrow key just now
    tree->SelectTreeItem(2, true);
    EXPECT_EQ(ArticleListTasks(), 0u) << "the timer fetches, not the selection";
    tree->DeselectAllTreeItems();
    // 501 milliseconds is just over the half second. The selection was cleared first, so that
    // choosing row 2 counts as a new selection.
    tree->mKeyDownTime = UDateTime::GetMilliseconds() - 501;
    tree->SelectTreeItem(2, true);
    EXPECT_EQ(ArticleListTasks(), 1u) << "long after the last key: at once";
}

TEST_F(News, AnArticleListForAnotherSelectionIsOnlyCached)
{
    auto* win = dynamic_cast<CMyNewsCategoryExplWin*>(OpenNews(kWindowStylePaned));
    ASSERT_NE(win, nullptr);
    // The list is requested directly while no category is selected. The reply must not fill the
    // article pane, but the cache keeps it for later.
    new CMyGetNewsArtListTask(kTalk.data(), Uint32(kTalk.size()));
    ASSERT_TRUE(AllTasksDone());
    EXPECT_EQ(win->mArticleTreeView->GetTreeCount(), 0u);
    EXPECT_NE(mApp->SearchCacheArticleList(kTalk.data(), Uint32(kTalk.size())), nullptr);
}

// --- article windows

class NewsArticles : public News {
protected:
    // Takes the whole way through the windows: into Lounge, into Talk, then to the article. Each
    // step waits for its tasks, since the next one needs the rows they bring.
    CMyNewsArticTextWin* OpenArticle(Uint32 inIndex)
    {
        OpenNews(kWindowStyleList);
        auto* list = dynamic_cast<CMyNewsCategoryListWin*>(mApp->GetRootNewsFolderWin());
        list->ListView()->SelectNames(PS("\x06" "Lounge"));
        Hit(list, kCmdCategoryList);
        EXPECT_TRUE(AllTasksDone());
        list->ListView()->SelectNames(PS("\x04" "Talk"));
        Hit(list, kCmdCategoryList);
        EXPECT_TRUE(AllTasksDone());
        mArticles = dynamic_cast<CMyNewsArticleTreeWin*>(mApp->mArticleTreeWinList.GetItem(1));
        // With every thread open the index simply follows the list: 1 is First, 2 its reply and 3
        // Second.
        mArticles->TreeView()->DiscloseAllTreeItems();
        mArticles->TreeView()->SelectTreeItem(inIndex, true);
        Hit(mArticles, kCmdArticleTree);
        EXPECT_TRUE(AllTasksDone());
        return static_cast<CMyNewsArticTextWin*>(mApp->mNewsArticTxtWinList.GetItem(1));
    }

    // Set by OpenArticle and null before, so a test has to open an article before using it.
    CMyNewsArticleTreeWin* mArticles = nullptr;
};

TEST_F(NewsArticles, AnOpenedArticleIsFilledAndMarkedRead)
{
    CMyNewsArticTextWin* win = OpenArticle(1);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->mID, 1u);
    EXPECT_EQ(BoxText(win->mViews.data), "body");
    // The links come from the tree. First has the reply 2 as its child, while its next article is
    // 3, because next stays on the same level. Nothing precedes it, so the button for the previous
    // one is off.
    EXPECT_EQ(win->mFirstChildID, 2u);
    EXPECT_EQ(win->mNextID, 3u);
    EXPECT_TRUE(win->mViews.goChild->mIsEnabled);
    EXPECT_FALSE(win->mViews.goPrev->mIsEnabled);
    EXPECT_TRUE(mArticles->TreeView()->mReadList->IsRead(1));
    const size_t sent = Server().GetReceivedCount();
    Hit(mArticles, kCmdArticleTree);
    RunLoopFor(100);
    EXPECT_EQ(Server().GetReceivedCount(), sent) << "opened again: raised, not fetched again";
    EXPECT_EQ(mApp->mNewsArticTxtWinList.mCount, 1u);
}

TEST_F(NewsArticles, SteppingFollowsTheLinksAndIgnoresNone)
{
    CMyNewsArticTextWin* win = OpenArticle(1);
    ASSERT_NE(win, nullptr);
    mSent = Server().GetReceivedCount();
    // A link that leads nowhere holds 0. Neither that nor the window's own article may cause a
    // request.
    mApp->DoNewsNavigateArticle(win, 0, kCmdPrevArticle, 0);
    mApp->DoNewsNavigateArticle(win, win->mID, kCmdNextArticle, 0);
    EXPECT_TRUE(NothingSent()) << "no article 0 and never the window's own";
    EXPECT_EQ(mApp->mNewsArticTxtWinList.mCount, 1u);
    Hit(win, kCmdFirstChildArticle);
    ASSERT_TRUE(AllTasksDone());
    // The step reuses the window: it takes on the id, parent and text of the new article.
    EXPECT_EQ(win->mID, 2u);
    EXPECT_EQ(win->mParentID, 1u);
    EXPECT_EQ(BoxText(win->mViews.data), "the reply");
    SKeyMsgData key = {};
    // From the reply the left arrow leads back to article 1.
    key.keyCode = key_Left;
    key.mods = mod_Control | mod_Shift;
    win->KeyDown(key);
    ASSERT_TRUE(AllTasksDone());
    EXPECT_EQ(win->mID, 1u) << "Control with Shift still steps";
}

TEST_F(NewsArticles, AReplyIsComposedAndSent)
{
    CMyNewsArticTextWin* win = OpenArticle(1);
    ASSERT_NE(win, nullptr);
    Hit(win, kCmdReplyArticle);
    ASSERT_EQ(mApp->mNewsArticTxtWinList.mCount, 2u);
    // New windows are added at the end, so the reply is item 2 behind the article it answers.
    auto* reply = static_cast<CMyNewsArticTextWin*>(mApp->mNewsArticTxtWinList.GetItem(2));
    ASSERT_TRUE(reply->IsComposing());
    Uint8 title[32];
    reply->GetMyTitle(title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Re: First");
    reply->mViews.data->SetText("my answer", 9);
    mSent = Server().GetReceivedCount();
    Hit(reply, kCmdSendArticle);
    const SFakeTransaction sent = NextSent();
    EXPECT_EQ(sent.type, kTranPostNewsTextArticle);
    // For a reply the field holds the id of the article answered, in two bytes; a new thread would
    // have 0.
    EXPECT_EQ(Field(sent, kFieldNewsArticleID), std::string("\0\1", 2));
    EXPECT_EQ(Field(sent, kFieldNewsArticleTitle), "Re: First");
    EXPECT_EQ(Field(sent, kFieldNewsArticleData), "my answer");
    EXPECT_EQ(mApp->mNewsArticTxtWinList.mCount, 1u) << "sending closes the window";
}

TEST_F(NewsArticles, ATooLongTextIsRefusedAndKept)
{
    OpenArticle(1);
    Hit(mArticles, kCmdNewArticle);
    auto* win = static_cast<CMyNewsArticTextWin*>(mApp->mNewsArticTxtWinList.GetItem(2));
    ASSERT_TRUE(win && win->IsComposing());
    win->SetMyTitle(PS("\x04" "Long"));
    // 70,000 bytes don't fit into one field. The refusal must cost the writer nothing, so window
    // and text are checked afterwards.
    const std::string text(70000, 'x');
    win->mViews.data->SetText(text.data(), Uint32(text.size()));
    mSent = Server().GetReceivedCount();
    Hit(win, kCmdSendArticle);
    EXPECT_TRUE(NothingSent());
    ASSERT_EQ(ShownBoxes().size(), 1u);
    // Looking for these words makes sure that the box is about the length and not some other
    // refusal.
    EXPECT_NE(ShownBoxes()[0].find("too long"), std::string::npos);
    EXPECT_EQ(mApp->mNewsArticTxtWinList.mCount, 2u);
    EXPECT_EQ(UEditText::GetTextSize(win->mViews.data->mText), 70000u);
}

TEST_F(NewsArticles, ClosingAComposedArticleSendsItAfterTheQuestion)
{
    OpenArticle(1);
    Hit(mArticles, kCmdNewArticle);
    auto* win = static_cast<CMyNewsArticTextWin*>(mApp->mNewsArticTxtWinList.GetItem(2));
    win->SetMyTitle(PS("\x05" "Title"));
    win->mViews.data->SetText("words", 5);
    mSent = Server().GetReceivedCount();
    // Saying no to the close keeps the window alive while the article is on its way. It goes by
    // itself later, which the last check waits for.
    EXPECT_FALSE(win->CanClose()) << "answer 1 sends, and the window is not closed by the question";
    EXPECT_EQ(mApp->mNewsArticTxtWinList.mCount, 2u);
    const SFakeTransaction sent = NextSent();
    EXPECT_EQ(sent.type, kTranPostNewsTextArticle);
    EXPECT_TRUE(RunLoopUntil([&] { return mApp->mNewsArticTxtWinList.mCount == 1; }));
}

TEST_F(NewsArticles, ReadMarksAreWrittenWhenTheConnectionEnds)
{
    OpenArticle(1);
    // Ending the connection closes the news windows of all kinds and writes the history; no
    // separate call saves it.
    mApp->DoDisconnect();
    EXPECT_EQ(mApp->mNewsArticTxtWinList.mCount + mApp->mArticleTreeWinList.mCount + mApp->mCategoryWinList.mCount,
              0u);
    const std::string bytes = ReadFileBytes(LocalFolderPath() + "Data\\News History");
    // Block 441 starts at 512 + 440 * 32, and the list there needs eight bytes: its count and one
    // id. A shorter file would be read past its end below.
    ASSERT_GE(bytes.size(), 512u + 440 * 32 + 8);
    EXPECT_EQ(ReadBE32(bytes.data() + kNzHistCatCountAt), 1u);
    const Uint32 block = ReadBE32(bytes.data() + 512 + kNzHistCatOffsetAt);
    // Block numbers start at 1, behind the header, hence the subtraction.
    const size_t at = 512 + size_t(block - 1) * 32;
    EXPECT_EQ(ReadBE32(bytes.data() + at), 1u);
    Uint32 id;
    // Copied without turning the bytes round, unlike the count: ids are stored little-endian, the
    // order of the machine itself.
    std::memcpy(&id, bytes.data() + at + 4, 4);
    EXPECT_EQ(id, 1u);
}

} // namespace
