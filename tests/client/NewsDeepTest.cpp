// Deep news structures without recursion: a thread 10,000 articles deep and bundles 1,000 levels deep are read, drawn, selected and freed.
#include "AppFixture.h"

#include "FakeNews.h"
#include "RaisedBy.h"

#include "CMyNewsArticleTree.h"
#include "CMyNewsCategoryWin.h"
#include "CMyNewsReadHistory.h"
#include "StFieldData.h"
#include "UFieldData.h"
#include "UWindow.h"

namespace {

// Builds one unbranched chain: article i + 1 names article i as its parent, so article 1 has
// parent 0 and starts the thread. A depth of 3 gives the parents 0, 1 and 2.
std::string ChainData(Uint32 inDepth)
{
    std::vector<SFakeArticle> arts(inDepth);
    for (Uint32 i = 0; i < inDepth; i++) {
        arts[i].id = i + 1;
        arts[i].parent = i;
        arts[i].title = "level " + std::to_string(i + 1);
    }
    return FakeArticleListData(arts, inDepth);
}

class NewsDeep : public CMyAppTest {};

TEST_F(NewsDeep, AThread10000DeepIsReadDrawnSelectedAndFreed)
{
    std::vector<Uint32> read(9999);
    for (Uint32 i = 0; i < 9999; i++)
        read[i] = i + 1;            // all but the deepest
    // The list takes its size in bytes, hence four times the count. It is declared before the
    // window that gets a pointer to it, so it is destroyed after the window.
    CNZReadList list(read.data(), Uint32(read.size() * 4));
    CMyNewsArticleTreeWin win(&list, nullptr, 0, 0);
    CMyNewsArticleTreeView* tree = win.TreeView();
    const std::string data = ChainData(10000);
    ASSERT_TRUE(tree->SetItemsFromData(data.data(), Uint32(data.size())));
    ASSERT_EQ(tree->GetTreeCount(), 10000u);
    EXPECT_EQ(tree->GetRootCount(), 1u);
    // Levels count from one at the root, so in a single chain an article's level equals its index.
    EXPECT_EQ(tree->GetTreeItemLevel(10000), 10000u);
    EXPECT_EQ(static_cast<CItemsView*>(tree)->GetItemCount(), 1u) << "the thread starts collapsed";
    EXPECT_TRUE(tree->IsTitleBold(1)) << "collapsed over an unread reply far down";
    EXPECT_FALSE(tree->IsTitleBold(2)) << "an open reply is plain when read";
    EXPECT_TRUE(tree->IsTitleBold(10000));

    UWindow::SetVisible(win.mWindow, windowShow_Front);
    // Selecting the deepest article opens the 9,999 above it. Row 1 is then no longer collapsed
    // over an unread reply and, being read itself, turns plain.
    tree->SetSelectedItem(10000);
    EXPECT_EQ(tree->GetFirstSelectedTreeItem(), 10000u);
    EXPECT_EQ(static_cast<CItemsView*>(tree)->GetItemCount(), 10000u) << "every row above it opened";
    EXPECT_FALSE(tree->IsTitleBold(1));
    win.Draw(SRect(0, 0, 500, 200));
    Uint8 title[256];
    EXPECT_EQ(tree->GetSelectedItemNameAndID(title), 10000u);
    tree->DeleteAll();
    EXPECT_EQ(tree->GetTreeCount(), 0u);
}

TEST_F(NewsDeep, Bundles1000LevelsDeepAreListedFoundAndDropped)
{
    mApp->mOptions.nNewsWindow = kWindowStyleTree;
    CMyNewsCategoryTreeWin win(nullptr, 0, 0);
    CMyNewsCategoryTreeView* tree = win.TreeView();
    CFakeNewsStore store;
    std::string path;
    for (Uint32 level = 0; level < 1000; level++) {
        StFieldData listing;
        const std::string record = FakeBundleRecord(1, "b");
        UFieldData::AddField(listing, kFieldNewsCatInfoItem, record.data(), Uint32(record.size()));
        // Only the last listing carries a second record, which makes 1,000 bundles and one
        // category: 1,001 items.
        if (level == 999) {
            const std::string category = FakeCategoryRecord(std::string(16, '\7'), 1, 1, 0, "deep");
            UFieldData::AddField(listing, kFieldNewsCatInfoItem, category.data(), Uint32(category.size()));
        }
        // The path names the bundle the listing belongs to. An empty wire path goes in as null
        // with size zero.
        const std::string wire = CFakeNewsStore::MakePath(path);
        bool added = false;
        const SErrorCode raised = RaisedBy([&] {
            added = tree->AddListFromFields(wire.empty() ? nullptr : wire.data(), Uint32(wire.size()), listing);
        });
        ASSERT_EQ(raised, kNothingRaised) << level;
        ASSERT_TRUE(added) << level;
        path = path.empty() ? "b" : path + "/b";
    }
    EXPECT_EQ(tree->GetTreeCount(), 1001u);
    EXPECT_EQ(tree->GetTreeItemLevel(1001), 1000u);
    // Dropping the last "/b" leaves 999 names: the bundle that holds both the deepest bundle and
    // the category.
    const std::string deepest = CFakeNewsStore::MakePath(path.substr(0, path.size() - 2));
    Uint32 index = 0;
    ASSERT_TRUE(tree->GetBundleIndex(deepest.data(), Uint32(deepest.size()), index));
    EXPECT_EQ(index, 999u);

    // opening the rows above it fetches nothing: each already has its children
    tree->MakeTreeItemVisible(1001);
    ASSERT_TRUE(tree->SelectTreeItem(1001, true));
    Uint32 size = 0;
    SGUID guid;
    TPtrObj* category = tree->GetSelectedCategoryPath(size, &guid);
    ASSERT_NE(category, nullptr);
    // Two bytes count the names, each "b" takes three bytes before its one letter, and "deep"
    // takes 3 + 4: 2 + 3,996 + 7 = 4,005.
    EXPECT_EQ(size, 2u + 999 * 4 + 7) << "the category sits in the 999th bundle";
    std::string named;
    EXPECT_TRUE(CFakeNewsStore::ReadPath(std::string(static_cast<char*>(category), size), named));
    EXPECT_EQ(named, path.substr(0, path.size() - 2) + "/deep");
    // The returned path belongs to the caller, who has to dispose of it.
    UMemory::Dispose(category);
    UWindow::SetVisible(win.mWindow, windowShow_Front);
    win.Draw(SRect(0, 0, 300, 300));

    const std::string first = CFakeNewsStore::MakePath("b");
    // Deleting by path empties the bundle but keeps its own row: of the 1,001 items, the 1,000
    // below the first go.
    tree->DeletePath(first.data(), Uint32(first.size()));
    EXPECT_EQ(tree->GetTreeCount(), 1u);
    tree->DeleteAll();
    EXPECT_EQ(tree->GetTreeCount(), 0u);
}

} // namespace
