// Shows a reply of 5,000 users in the online users list against the same rows put into the list
// directly, and appends 10,000 chat lines one by one against setting the same text at once;
// prints the median of several rounds and the ratios.
#include "CMyChatWin.h"
#include "CMyUserListWin.h"
#include "CScrollerView.h"
#include "CTextView.h"
#include "Quorvel.h"
#include "UFieldData.h"
#include "UGraphics(W).h"
#include "UIcon.h"
#include "UMemory.h"
#include "UTransport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// An even number of rounds gives both orders in main the same share, four each.
static const Uint32 kUsers = 5000, kLines = 10000, kRounds = 8;
// Left and top are 0, so right and bottom also serve as the width and height of the image made in
// main.
static const SRect kListBounds(0, 0, 200, 600);

// Milliseconds on the performance counter. The flush comes before the reading: GDI calls still
// queued are finished first, so drawing counts in the interval in which it was asked for.
static double Now()
{
    LARGE_INTEGER t, freq;
    ::GdiFlush();
    ::QueryPerformanceCounter(&t);
    ::QueryPerformanceFrequency(&freq);
    return double(t.QuadPart) * 1000.0 / double(freq.QuadPart);
}

// Sorts its own copy. For an even count it takes the upper of the two middle values: the fifth of
// eight. The vector must not be empty.
static double Median(std::vector<double> inTimes)
{
    std::sort(inTimes.begin(), inTimes.end());
    return inTimes[inTimes.size() / 2];
}

// At most 18 characters, 8 of text and 10 digits, so the name fits both this buffer and the 32
// bytes kept for it in UsersReply.
static std::string UserName(Uint32 inN)
{
    char name[32];
    std::snprintf(name, sizeof(name), "visitor %u", inN);
    return name;
}

// The reply to 300: one field per user, as the server sends it.
static TFieldDataObj* UsersReply()
{
    TFieldDataObj* fields = UFieldData::New();
    for (Uint32 i = 1; i <= kUsers; i++) {
        const std::string name = UserName(i);
        Uint8 entry[8 + 32];
        // Id, icon, flags and name length, 16 bits each, with the name after them. User 300 gives
        // 300, 128, 12 and 11, so the entry is the bytes 01 2C 00 80 00 0C 00 0B and "visitor
        // 300", 19 bytes in all. PutRows uses the same formulas; change them in both places or the
        // two lists no longer compare.
        const Uint16 head[4] = {Uint16(i), Uint16(128 + i % 20), Uint16(i % 16), Uint16(name.size())};
        for (int h = 0; h < 4; h++) {
            // High byte first, by shifting, so the result does not depend on the byte order of the
            // machine.
            entry[2 * h] = Uint8(head[h] >> 8);
            entry[2 * h + 1] = Uint8(head[h]);
        }
        std::memcpy(entry + 8, name.data(), name.size());
        UFieldData::AddField(fields, kFieldUserListEntry, entry, Uint32(8 + name.size()));
    }
    return fields;
}

class CTopHandler : public CViewHandler {};

// A new, empty list in its scroller for one timing. Both timed functions build it before they read
// the clock, so neither time includes making the views.
struct SListRig {
    CScrollerView* scroller;
    CMyUserListView* list;

    explicit SListRig(CTopHandler& inHandler)
    {
        scroller = new CScrollerView(&inHandler, kListBounds, 0x32, 0);
        scroller->SetVisible(true);
        scroller->ChangeState(viewState_Focus);
        list = new CMyUserListView(scroller, SRect(0, 0, scroller->GetVisibleContentWidth(), 0));
        list->mSizing = sizing_MoveRight | sizing_FullHeight;
        list->SetVisible(true);
    }
    ~SListRig() { delete scroller; }
};

// The reply read into rows and drawn, in milliseconds.
static double ShowReply(CTopHandler& inHandler, TImageObj* inImage, TFieldDataObj* inReply)
{
    SListRig rig(inHandler);
    const double start = Now();
    rig.list->AddListFromFields(inReply);
    rig.scroller->Draw(inImage, kListBounds, 8);
    const double t = Now() - start;
    // Checked after the time is taken. A wrong count is printed, but the time still goes into the
    // median.
    if (rig.list->GetItemCount() != kUsers)
        std::printf("  reply: %u rows instead of %u\n", rig.list->GetItemCount(), kUsers);
    return t;
}

// The same rows made in memory and put into the list at once, then drawn.
static double PutRows(CTopHandler& inHandler, TImageObj* inImage)
{
    SListRig rig(inHandler);
    // The names are made before the clock starts, since the reply that ShowReply reads has its
    // names ready too.
    std::vector<std::string> names;
    for (Uint32 i = 1; i <= kUsers; i++)
        names.push_back(UserName(i));
    const double start = Now();
    rig.list->mUserList.Preallocate(kUsers);
    for (Uint32 i = 1; i <= kUsers; i++) {
        const std::string& name = names[i - 1];
        // The name lies at the end of the row as a length byte and its characters. The length byte
        // is within the struct's own size, so the text's length is all that is added: 11 bytes
        // more for "visitor 300".
        auto* row = static_cast<SMyUserListItem*>(UMemory::New(Uint32(sizeof(SMyUserListItem) + name.size())));
        row->id = Uint16(i);
        row->flags = Uint16(i % 16);
        row->name[0] = Uint8(name.size());
        std::memcpy(row->name + 1, name.data(), name.size());
        row->icon = UIcon::Load(Int32(128 + i % 20));
        rig.list->mUserList.AddItem(row);
    }
    // The rows went into mUserList behind the view's back, so it has to be told. One call covers
    // all of them, counted from 1, where a call per row would add its cost 5,000 times.
    rig.list->ItemsInserted(1, kUsers);
    rig.scroller->Draw(inImage, kListBounds, 8);
    return Now() - start;
}

// Lines of a busy chat, each beginning with its CR.
static std::vector<std::string> ChatLines()
{
    // The names repeat after 300 lines, as if 300 people were talking; the line number keeps the
    // lines different.
    std::vector<std::string> lines;
    for (Uint32 i = 0; i < kLines; i++)
        lines.push_back("\r" + UserName(i % 300) + ":  line " + std::to_string(i) + " of the evening's talk");
    return lines;
}

// Every call opens a new window, so a round does not append to the text of the one before. The
// result is worked out before the window is destroyed, which leaves its closing out of the time.
static double AppendLines(const std::vector<std::string>& inLines)
{
    CMyOldChatWin win;
    const SMyTranscript t = win.Transcript();
    const double start = Now();
    for (const std::string& line : inLines)
        t.Append(line.data(), Uint32(line.size()));
    return Now() - start;
}

static double SetAllText(const std::vector<std::string>& inLines)
{
    CMyOldChatWin win;
    std::string all;
    for (const std::string& line : inLines)
        all += line;
    const double start = Now();
    // The text is joined beforehand, so the clock sees one SetText and one scroll. Starting at the
    // second byte drops the first line's CR, which would otherwise put an empty line at the top;
    // this needs at least one line.
    win.mViews.allText->SetText(all.data() + 1, Uint32(all.size() - 1));
    win.mViews.allScroll->ScrollToBottom();
    return Now() - start;
}

int main()
{
    UTransport::Init();
    auto* app = new CMyApplication;
    gApp = app;
    app->LoadRezFile();
    TImageObj* image = UGraphics::NewCompatibleImage(Uint32(kListBounds.right), Uint32(kListBounds.bottom));
    CTopHandler handler;
    // Reply and lines are made once and used in all rounds, so that the rounds differ in nothing
    // but timing.
    TFieldDataObj* reply = UsersReply();
    const std::vector<std::string> lines = ChatLines();

    std::vector<double> shown, put, appended, set;
    for (Uint32 i = 0; i < kRounds; i++) {
        // the first of the two in a round pays for the memory the rows take anew: take turns
        if (i % 2) {
            put.push_back(PutRows(handler, image));
            shown.push_back(ShowReply(handler, image, reply));
        } else {
            shown.push_back(ShowReply(handler, image, reply));
            put.push_back(PutRows(handler, image));
        }
        appended.push_back(AppendLines(lines));
        set.push_back(SetAllText(lines));
    }
    std::printf("online users: %u users, list %dx%d; chat: %u lines; %u rounds (medians)\n", kUsers,
                kListBounds.right, kListBounds.bottom, kLines, kRounds);
    std::printf("  reply shown (read + draw)     %8.2f ms\n", Median(shown));
    std::printf("  same rows put in directly     %8.2f ms\n", Median(put));
    // The ratio of two medians, not the median of the rounds' ratios, so one disturbed round
    // hardly moves it.
    std::printf("  ratio                         %8.2f    target <= 1.5\n", Median(shown) / Median(put));
    std::printf("  lines appended one by one     %8.2f ms\n", Median(appended));
    std::printf("  same text set at once         %8.2f ms\n", Median(set));
    std::printf("  ratio                         %8.2f    target <= 3\n", Median(appended) / Median(set));

    UFieldData::Dispose(reply);
    UGraphics::DisposeImage(image);
    delete app;
    return 0;
}
