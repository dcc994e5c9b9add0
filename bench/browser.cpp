// The server browser with a big tracker: 10,000 servers listed from the fake tracker over
// loopback (batches of up to 64 KiB) until the servers window's first frame shows "10000/10000",
// a search that lets a tenth through and its clearing, each drawn; beside them a plain tree
// view filled with the same rows and drawn, the baseline; then the same with 20,000 servers.
#include "FakeTracker.h"
#include "Figures.h"
#include "ModalBoxRecorder.h"
#include "RunLoop.h"

#include "CMyTracker.h"
#include "CScrollerView.h"
#include "CTextView.h"
#include "CTreeView.h"
#include "CStaticViews.h"
#include "Quorvel.h"
#include "UError.h"
#include "QuorvelFonts.h"
#include "UGraphics.h"
#include "UGraphics(W).h"
#include "UTransport.h"
#include "UWindow.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// An odd number, so that Median has a true middle to take: the third of five sorted times.
const int kRuns = 5;
// The largest number that a two-byte size, as RowsAlone reads it from each batch, can hold.
const Uint32 kBatchBytes = 65535;

typedef std::chrono::steady_clock Clock;

// The clock is read at the call, so the work to be timed must be finished by then. DrawFrame
// flushes GDI for that reason.
double Millisecs(Clock::time_point inStart)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - inStart).count();
}

// A window's first frame: every view drawn into its back buffer and shown (a hidden window
// draws nothing, so it is shown first).
void DrawFrame(CWindow* inWin)
{
    if (!UWindow::IsVisible(inWin->mWindow))
        UWindow::SetVisible(inWin->mWindow, windowShow_Front);
    // The bounds serve for their size alone: Draw gets the whole window as a rectangle starting at
    // 0,0, wherever the window stands. The flush after it makes GDI carry out calls it has queued,
    // so that they fall within the caller's time.
    SRect bounds;
    UWindow::GetBounds(inWin->mWindow, bounds);
    inWin->Draw(SRect(0, 0, bounds.GetWidth(), bounds.GetHeight()));
    ::GdiFlush();
}

struct SRow {
    std::string name;
};

class CPlainTree : public CTreeView<SRow> {
public:
    CPlainTree(CViewHandler* inHandler, const SRect& inBounds) : CTreeView<SRow>(inHandler, inBounds, 240, 241) {}
};

// The baseline: the same rows as records prepared beforehand, under one open root, in a window
// of the servers window's size.
double PlainTree(const std::vector<SFakeTrackedServer>& inServers)
{
    // The tree is given pointers to these records, so the vector gets its full size before the
    // first address is taken and does not grow later. It is declared before the window and so
    // destroyed after it. Record 0 is the root and server i is record i + 1: 10,000 servers make
    // 10,001 records.
    std::vector<SRow> rows(inServers.size() + 1);
    rows[0].name = "Tracker";
    for (size_t i = 0; i < inServers.size(); i++)
        rows[i + 1].name = inServers[i].name;
    CWindow win(SRect(100, 100, 430, 434), windowLayer_Document, 0, 0);
    auto* scroller = new CScrollerView(&win, SRect(-2, 30, 332, 336), 0x6B, 0);
    scroller->SetVisible(true);
    auto* tree = new CPlainTree(scroller, SRect(0, 0, scroller->GetVisibleContentWidth(),
                                                 scroller->GetVisibleContentHeight()));
    tree->mSizing = sizing_FullHeight | sizing_FullWidth;
    tree->SetVisible(true);
    // Records, window and views are ready by now; what counts is adding the items, opening the
    // root and drawing.
    auto start = Clock::now();
    const Uint32 root = tree->AddTreeItem(0, &rows[0], true);
    tree->SetDisclosure(root, disclosure_Disclosed);
    for (size_t i = 1; i < rows.size(); i++)
        tree->AddTreeItem(root, &rows[i], false);
    DrawFrame(&win);
    return Millisecs(start);
}

struct SBrowserTimes {
    double listing, search, clear;
};

// The shown and total counts as the window displays them, such as "1000/10000". The length comes
// from the handle's size, and the string is built before the lock is released on return.
std::string LabelText(CMyTracker* inTracker)
{
    THdlObj* text = inTracker->mServerWin->mServerNumLabl->mText;
    StHdlLock lock(text);
    return std::string(reinterpret_cast<const char*>(lock.Data()), UMemory::GetSize(text));
}

// One run through the real client: the listing over the network, then a search, then its clearing.
// The three times build on each other's state, so their order matters: the search needs the full
// list, and the clearing needs the search.
SBrowserTimes Browser(const std::vector<SFakeTrackedServer>& inServers)
{
    CFakeTracker tracker;
    // The batches are built here, before the clock starts, so that making them is not part of the
    // listing.
    tracker.AddBytes(FakeServerListBatches(inServers, kBatchBytes));
    gApp->mTracker = new CMyTracker;
    CMyTracker* t = gApp->mTracker;
    const Uint16 id = t->mLastTrackerID++;
    // The address goes in as a length byte followed by its characters: 14 characters get a leading
    // byte of 14.
    std::string addressText = std::string(1, char(tracker.GetAddress().size())) + tracker.GetAddress();
    // The literal is split after \x05 because B and e are hexadecimal digits: written in one
    // piece, the escape would take them in too.
    t->AddTrackerInList(reinterpret_cast<const Uint8*>("\x05" "Bench"), reinterpret_cast<const Uint8*>(""),
                        reinterpret_cast<const Uint8*>(addressText.data()), reinterpret_cast<const Uint8*>(""),
                        reinterpret_cast<const Uint8*>(""), 0, id);
    SBrowserTimes times;
    const std::string full = std::to_string(inServers.size()) + "/" + std::to_string(inServers.size());
    auto start = Clock::now();
    t->RefreshTrackers();
    // The end of the task says that the listing is over, not that it succeeded, so the label must
    // also show all servers. Without a full list the later times would mean nothing, hence the
    // exit.
    if (!RunLoopUntil([&] { return !gApp->SearchTrackServTask(Uint8(id)); }, 60000) || LabelText(t) != full) {
        std::printf("the listing did not end with %s but %s\n", full.c_str(), LabelText(t).c_str());
        std::exit(1);
    }
    DrawFrame(t->mServerWin);
    times.listing = Millisecs(start);

    start = Clock::now();
    t->mServerWin->mFilterText->SetText("tenth", 5);
    t->FilterServerList();
    DrawFrame(t->mServerWin);
    times.search = Millisecs(start);
    // The search text is expected to match one server in ten: of 10,000 the label shows
    // "1000/10000". A mismatch is reported, but the time is kept.
    const std::string tenth = std::to_string(inServers.size() / 10) + "/" + std::to_string(inServers.size());
    if (LabelText(t) != tenth)
        std::printf("the search shows %s, not %s\n", LabelText(t).c_str(), tenth.c_str());

    // The clock starts afresh, which leaves the label check out of both times.
    start = Clock::now();
    t->mServerWin->mFilterText->SetText("", 0);
    t->FilterServerList();
    DrawFrame(t->mServerWin);
    times.clear = Millisecs(start);

    // Tasks end before the tracker goes, and the next run makes a tracker of its own.
    gApp->KillAllTasks();
    gApp->DeleteTracker();
    return times;
}

// The rows alone, from the same batches handed straight to the browser: the listing less the network.
double RowsAlone(const std::vector<SFakeTrackedServer>& inServers, const char* inSearch = "")
{
    const std::string all = FakeServerListBatches(inServers, kBatchBytes);
    gApp->mTracker = new CMyTracker;
    CMyTracker* t = gApp->mTracker;
    const Uint16 id = t->mLastTrackerID++;
    t->AddTrackerInList(reinterpret_cast<const Uint8*>("\x05" "Bench"), reinterpret_cast<const Uint8*>(""),
                        reinterpret_cast<const Uint8*>("\x01" "x"), reinterpret_cast<const Uint8*>(""),
                        reinterpret_cast<const Uint8*>(""), 0, id);
    // The root is opened and the search text set before the first batch, so that both already
    // apply to the rows as they come in.
    t->mServerTreeView->SetDisclosure(t->mServerTreeView->GetRootIndex(id), disclosure_Disclosed);
    t->mServerWin->mFilterText->SetText(inSearch, Uint32(std::strlen(inSearch)));
    auto start = Clock::now();
    // Bytes 2 and 3 of a batch hold the big-endian count of what follows its first 4 bytes. The
    // rows' data begins at byte 8, so 4 of the counted bytes are skipped: a size of 1000 hands
    // over 996 bytes and puts the next batch 1004 bytes on. A size below 4 would make the unsigned
    // subtraction wrap.
    for (size_t at = 0; at + 4 <= all.size();) {
        const Uint32 size = ReadBE16(all.data() + at + 2);
        t->AddListFromData(id, all.data() + at + 8, size - 4);
        at += 4 + size;
    }
    DrawFrame(t->mServerWin);
    const double ms = Millisecs(start);
    gApp->DeleteTracker();
    return ms;
}

struct SFigures {
    double baseline, listing, search, clear;
};

SFigures Measure(Uint32 inCount)
{
    std::vector<SFakeTrackedServer> servers;
    for (Uint32 i = 1; i <= inCount; i++)
        servers.push_back(FakeNumberedServer(i));
    std::vector<double> base, list, search, clear, rows, hidden;
    // All variants take their turn within a run, so a slow spell of the machine does not fall on
    // one of them alone.
    for (int run = 0; run < kRuns; run++) {
        rows.push_back(RowsAlone(servers));
        hidden.push_back(RowsAlone(servers, "zzzz"));
        base.push_back(PlainTree(servers));
        SBrowserTimes t = Browser(servers);
        list.push_back(t.listing);
        search.push_back(t.search);
        clear.push_back(t.clear);
    }
    std::printf("  %u rows alone, without the network: %.1f ms; none of them shown: %.1f ms\n", inCount,
                Median(rows), Median(hidden));
    return {Median(base), Median(list), Median(search), Median(clear)};
}

}  // namespace

int main()
{
    // Set before anything else, so that a modal box is answered by this function and does not hold
    // up the run.
    gModalBoxProc = ModalBoxRecorder::Answer;
    UTransport::Init();
    CMyApplication* app = new CMyApplication;
    // The functions above reach the tracker and its tasks through gApp, so it must be set before
    // Measure.
    gApp = app;
    app->LoadRezFile();
    MakeSharedFonts();

    const SFigures ten = Measure(10000);
    const SFigures twenty = Measure(20000);
    std::printf("servers window, medians of %d runs (ms)\n", kRuns);
    // The first element names the pair type, from which the type of the list is deduced; the
    // second can then do with bare braces.
    for (const auto& [count, f] : {std::pair<Uint32, SFigures>{10000, ten}, {20000, twenty}}) {
        std::printf("  %5u servers: plain tree %.1f, listing %.1f (%.2f x), search %.1f (%.2f x), clear %.1f (%.2f x)\n",
                    count, f.baseline, f.listing, f.listing / f.baseline, f.search, f.search / f.baseline, f.clear,
                    f.clear / f.baseline);
    }
    // A constant cost per row would give 2.0 for twice the servers and a quadratic one 4.0; the
    // target leaves a little room above linear.
    std::printf("  20,000 / 10,000 listing: %.2f x (target <= 2.3)\n", twenty.listing / ten.listing);
    std::printf("targets: listing <= 2.0 x, each search change <= 1.2 x the plain tree\n");
    // Cleared first, so that code run by the destructor does not find the dying application
    // through gApp.
    gApp = nullptr;
    delete app;
    return 0;
}
