// Reads a 10,000-article list into the article tree and draws its first frame, in two shapes
// (100 threads of 100, one chain 10,000 deep); in the same run fills a plain tree view with the
// same rows and draws it: the baseline. Prints the median of several rounds and the ratio.
#include "CMyNewsArticleTree.h"
#include "CScrollerView.h"
#include "CTreeView.h"
#include "FakeNews.h"
#include "UGraphics(W).h"
#include "URegion.h"
#include "UTimer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// Two trees are timed on the same rows, from filling to the first frame drawn into a shared
// off-screen image. main encodes each shape once as list data, then alternates NewsRound, which
// parses that data, with PlainRound, which adds the records directly. Every round builds a fresh
// scroller and tree before its clock starts, so only filling and drawing are measured. The medians
// of both sides give the printed ratio.
static const Uint32 kArticles = 10000, kRounds = 7;
static const SRect kScrollerBounds(0, 0, 500, 600);

class CTopHandler : public CViewHandler {};

struct SShape {
    const char* name;
    std::vector<SFakeArticle> articles;
};

// Ids run from 1 to 10,000, and the first of each hundred is the parent of the other 99. With t =
// 2, r = 0 gives article 201 with parent 0, and r = 5 gives article 206 with parent 201.
static SShape Threads()
{
    SShape shape{"100 threads of 100", {}};
    for (Uint32 t = 0; t < 100; t++)
        for (Uint32 r = 0; r < 100; r++) {
            SFakeArticle art;
            art.id = t * 100 + r + 1;
            art.parent = r ? t * 100 + 1 : 0;
            art.title = "article " + std::to_string(art.id);
            shape.articles.push_back(art);
        }
    return shape;
}

// Each article answers the one before it: article 1 has parent 0 and starts the chain, article 2
// has parent 1, and so on.
static SShape Chain()
{
    SShape shape{"one chain 10,000 deep", {}};
    for (Uint32 i = 0; i < kArticles; i++) {
        SFakeArticle art;
        art.id = i + 1;
        art.parent = i;
        art.title = "article " + std::to_string(art.id);
        shape.articles.push_back(art);
    }
    return shape;
}

// The baseline: the rows as plain records in a framework tree, the parents known by index.
class CPlainTree : public CTreeView<SFakeArticle> {
public:
    CPlainTree(CViewHandler* inHandler, const SRect& inBounds) : CTreeView<SFakeArticle>(inHandler, inBounds, 240, 241)
    {
    }

protected:
    void ItemDraw(Uint32, Uint32, SFakeArticle* inRecord, SItem*, TImageObj* inImage, const SRect& inRect,
                  const SRect&, Uint32) override
    {
        UGraphics::SetInkColor(inImage, color_Black);
        UGraphics::DrawText(inImage, inRect, inRecord->title.data(), Uint32(inRecord->title.size()), 0,
                            align_CenterVert);
    }
};

// The tick difference becomes a double before the division, so fractions survive: 50,000 ticks at
// 10,000,000 per second are 5 ms.
static double Milliseconds(const LARGE_INTEGER& inFrom, const LARGE_INTEGER& inTo)
{
    LARGE_INTEGER freq;
    ::QueryPerformanceFrequency(&freq);
    return double(inTo.QuadPart - inFrom.QuadPart) * 1000.0 / double(freq.QuadPart);
}

// GDI may hold drawing calls back in a batch. Flushing first makes the end time include the
// drawing, and keeps earlier calls from spilling into a new measurement.
static LARGE_INTEGER Now()
{
    ::GdiFlush();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return now;
}

// Both sides get their scroller here, so bounds, visibility and focus state cannot differ between
// them. The caller deletes it.
static CScrollerView* NewScroller(CTopHandler& inHandler)
{
    CScrollerView* scroller = new CScrollerView(&inHandler, kScrollerBounds, 0x32, 0);
    scroller->SetVisible(true);
    scroller->ChangeState(viewState_Focus);
    return scroller;
}

static double NewsRound(CTopHandler& inHandler, TImageObj* inImage, const std::string& inData)
{
    CScrollerView* scroller = NewScroller(inHandler);
    auto* tree = new CMyNewsArticleTreeView(scroller, SRect(0, 0, scroller->GetVisibleContentWidth(), 0), nullptr);
    tree->mSizing = sizing_FullHeight;
    tree->SetVisible(true);
    const LARGE_INTEGER start = Now();
    tree->SetItemsFromData(inData.data(), Uint32(inData.size()));
    scroller->Draw(inImage, kScrollerBounds, 8);
    const double ms = Milliseconds(start, Now());
    // Checked after the clock has stopped. A wrong count means the time belongs to another amount
    // of work; it is reported, but the run goes on.
    if (tree->GetTreeCount() != kArticles)
        std::printf("  news: %u rows instead of %u\n", tree->GetTreeCount(), kArticles);
    delete scroller;
    return ms;
}

static double PlainRound(CTopHandler& inHandler, TImageObj* inImage, std::vector<SFakeArticle>& ioRows)
{
    CScrollerView* scroller = NewScroller(inHandler);
    auto* tree = new CPlainTree(scroller, SRect(0, 0, scroller->GetVisibleContentWidth(), 0));
    tree->mSizing = sizing_FullHeight;
    tree->SetVisible(true);
    const LARGE_INTEGER start = Now();
    // the same rows in the same order, each parent's index kept as it is added
    std::vector<Uint32> indexOf(ioRows.size() + 1, 0);
    // Parents come before their replies in both shapes, so a parent's index is already stored when
    // looked up: article 206 reads indexOf[201]. If a reply came first, it would read 0, the value
    // passed for articles without a parent. Ids start at 1, hence the one extra entry.
    for (SFakeArticle& art : ioRows)
        indexOf[art.id] = tree->AddTreeItem(art.parent ? indexOf[art.parent] : 0, &art, false);
    scroller->Draw(inImage, kScrollerBounds, 8);
    const double ms = Milliseconds(start, Now());
    delete scroller;
    return ms;
}

int main()
{
    UTimer::Init();
    UGraphics::Init();
    URegion::Init();
    TImageObj* image = UGraphics::NewCompatibleImage(Uint32(kScrollerBounds.right), Uint32(kScrollerBounds.bottom));
    UGraphics::SetFont(image, fontName_Default, nullptr, 12, 0);
    CTopHandler handler;
    std::printf("article tree: %u articles read and drawn, against a plain tree of the same rows; %u rounds\n",
                kArticles, kRounds);
    // The shape is taken by value because PlainRound needs rows it may modify, and the elements of
    // the braced list are const.
    for (SShape shape : {Threads(), Chain()}) {
        const std::string data = FakeArticleListData(shape.articles, kArticles);
        std::vector<double> news, plain;
        for (Uint32 i = 0; i < kRounds; i++) {
            news.push_back(NewsRound(handler, image, data));
            plain.push_back(PlainRound(handler, image, shape.articles));
        }
        std::sort(news.begin(), news.end());
        std::sort(plain.begin(), plain.end());
        // With seven rounds this is index 3, the fourth smallest, so a single slow round does not
        // move the result.
        const double n = news[news.size() / 2], p = plain[plain.size() / 2];
        std::printf("  %-24s news %8.2f ms  plain tree %8.2f ms  ratio %.2f  target <= 1.50\n", shape.name, n, p,
                    p > 0 ? n / p : 0.0);
    }
    UGraphics::DisposeImage(image);
    return 0;
}
