// The news windows drawn: the three flavours with their rows, a deep thread and both article modes, kept as pictures.
#include "ClientWindowKit.h"

#include "../AppFixture.h"
#include "FakeNews.h"

#include "CMyNewsArticleTree.h"
#include "CMyNewsArticTextWin.h"
#include "CMyNewsCategoryWin.h"
#include "CTextView.h"
#include "StFieldData.h"
#include "UFieldData.h"

namespace {

const Uint8* PS(const char* inText)
{
    return reinterpret_cast<const Uint8*>(inText);
}

void AddListing(TFieldDataObj* ioFields)
{
    for (const std::string& record :
         {FakeBundleRecord(2, "Lounge"), FakeCategoryRecord(std::string(16, '\1'), 12, 3, 0, "Announcements"),
          FakeCategoryRecord(std::string(16, '\2'), 0, 1, 0, "Quiet corner")})
        UFieldData::AddField(ioFields, kFieldNewsCatInfoItem, record.data(), Uint32(record.size()));
}

std::string ThreadData(Uint32 inDepth)
{
    std::vector<SFakeArticle> arts;
    for (Uint32 i = 1; i <= inDepth; i++) {
        SFakeArticle art;
        art.id = i;
        art.parent = i - 1;
        art.title = i == 1 ? "A long discussion" : "Re: A long discussion";
        art.poster = i % 2 ? "Ada" : "Basil";
        art.flavors = {{"text/plain", std::string(1500 * i % 4000, 'x')}};
        arts.push_back(art);
    }
    SFakeArticle other;
    other.id = inDepth + 1;
    other.title = "Pictures only";
    other.flavors = {};
    arts.push_back(other);
    return FakeArticleListData(arts, Uint32(arts.size()));
}

class NewsWindows : public CMyAppTest {};

TEST_F(NewsWindows, TheThreeFlavoursAreDrawnWithTheirRows)
{
    StFieldData listing;
    AddListing(listing);
    const char* names[] = {"news-window-list.bmp", "news-window-tree.bmp", "news-window-explorer-flavour.bmp"};
    for (Uint8 style = kWindowStyleList; style <= kWindowStylePaned; style++) {
        mApp->mOptions.nNewsWindow = style;
        std::unique_ptr<CMyItemsWin> win(NewNewsCategoryWin(style, nullptr, 0, 0));
        AsNewsCategoryWin(win.get())->SetContent(nullptr, 0, listing, false);
        if (auto* list = dynamic_cast<CMyNewsCategoryListWin*>(win.get()))
            list->ListView()->SelectNames(PS("\x0D" "Announcements"));
        else if (style == kWindowStyleTree)
            dynamic_cast<CMyNewsCategoryTreeWin*>(win.get())->TreeView()->SelectNames(PS("\x0D" "Announcements"));
        else    // a bundle: the explorer lists no articles for it
            dynamic_cast<CMyNewsCategoryTreeWin*>(win.get())->TreeView()->SelectNames(PS("\x06" "Lounge"));
        if (auto* expl = dynamic_cast<CMyNewsCategoryExplWin*>(win.get())) {
            const std::string data = ThreadData(4);
            expl->mArticleTreeView->SetItemsFromData(data.data(), Uint32(data.size()));
            expl->mArticleTreeView->DiscloseAllTreeItems();
            expl->mNewViews.articleText->SetText("The text of the selected article.", 33);
        }
        CProbeView* probe = ShowWithProbe(*win, win->mVC);
        EXPECT_GE(probe->mDraws, 1);
        probe->SaveArtifact(names[style]);
    }
}

TEST_F(NewsWindows, ADeepThreadIsDrawn)
{
    CMyNewsArticleTreeWin win(nullptr, nullptr, 0, 0);
    const std::string data = ThreadData(10000);
    ASSERT_TRUE(win.TreeView()->SetItemsFromData(data.data(), Uint32(data.size())));
    win.TreeView()->SetSelectedItem(40);
    CProbeView* probe = ShowWithProbe(win, win.mVC);
    EXPECT_GE(probe->mDraws, 1);
    probe->SaveArtifact("news-deep-thread.bmp");
}

TEST_F(NewsWindows, BothArticleModesAreDrawn)
{
    CMyNewsArticTextWin reading(nullptr, false, 7, nullptr, 0, 0, 0);
    StFieldData fields;
    const SFakeFields article = {FakeText(kFieldNewsArticleTitle, "Welcome"), FakeText(kFieldNewsArticlePoster, "Ada"),
                                 {kFieldNewsArticleDate, std::string("\x07\xEA\0\0\0\x10\0\0", 8)},
                                 FakeInteger(kFieldNewsArticleNextID, 8), FakeInteger(kFieldNewsArticleFirstChildID, 9),
                                 FakeText(kFieldNewsArticleFlavor, "text/plain"),
                                 FakeText(kFieldNewsArticleData, "Hello, and welcome to the news.")};
    for (const SFakeField& f : article)
        UFieldData::AddField(fields, f.id, f.data.data(), Uint32(f.data.size()));
    reading.SetContentsFromFields(fields);
    CProbeView* probe = ShowWithProbe(reading, reading.mViews.vc);
    probe->SaveArtifact("news-article-window-reading.bmp");

    CMyNewsArticTextWin composing(nullptr, true, 0, nullptr, 0, 0, 7);
    composing.SetMyTitle(PS("\x0B" "Re: Welcome"));
    composing.mViews.data->SetText("Thank you!", 10);
    probe = ShowWithProbe(composing, composing.mViews.vc);
    probe->SaveArtifact("news-article-window-composing.bmp");
}

} // namespace
