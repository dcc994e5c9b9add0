// The server browser against a fake tracker: listings, their failures, the filter, the rows and
// windows, the bookmarks, connecting, and the tracker block in the preferences file.
#include "AppFixture.h"

#include "CButtonView.h"
#include "CMyTrackServWin.h"
#include "CPasswordTextView.h"
#include "CScrollerView.h"
#include "CMyTracker.h"
#include "CMyTrackerData.h"
#include "CStaticViews.h"
#include "CTextView.h"
#include "FakeTracker.h"
#include "FakeTunnelEnd.h"
#include "ModalBoxRecorder.h"
#include "QuorvelCommands.h"
#include "QuorvelTrackerTask.h"
#include "RealPeer.h"
#include "UFileSys.h"
#include "UMySecret.h"
#include "UTransportProxy(W).h"
#include "UWindow.h"

#include <cstring>
#include <algorithm>
#include <filesystem>

namespace {

// Drives the real CMyTracker and its windows against fake trackers on local ports and checks the
// rows, status texts and counts that result. A test scripts a CFakeTracker, adds a row for its
// address, starts a listing and runs the message loop until the listing task is gone. The full
// list lives in mServerTree and the filtered one in mServerTreeView, so many checks compare the
// two. Tests of saved data delete the browser and make a new one, so that what they see comes from
// disk. Row id 0 is the Bookmarks row; trackers get their ids from the browser's counter.
std::string Str(const Uint8* inText)
{
    return inText ? std::string(reinterpret_cast<const char*>(inText + 1), inText[0]) : "";
}

// Servers are numbered from inFirst, so Servers(31, 30) continues where Servers(1, 30) stopped and
// a listing can be sent in batches without repeats.
std::vector<SFakeTrackedServer> Servers(Uint32 inFirst, Uint32 inCount)
{
    std::vector<SFakeTrackedServer> servers;
    for (Uint32 i = inFirst; i < inFirst + inCount; i++)
        servers.push_back(FakeNumberedServer(i));
    return servers;
}

// Stands in for the proxy lookup and reports that there is none, so the tunnel test does not
// depend on the settings of the machine it runs on.
bool NoProxy(char*, Uint32, char*, Uint32)
{
    return false;
}

class Tracker : public CMyAppTest {
protected:
    void SetUp() override
    {
        // The base sets up the application first, because the browser is attached to it.
        CMyAppTest::SetUp();
        mApp->mTracker = new CMyTracker;
        mT = mApp->mTracker;
        ModalBoxRecorder::Reset();
    }
    void TearDown() override
    {
        // The silence limit is static and would carry over into later tests, so it is put back
        // even where a test left it alone.
        CMyGetTrackServListTask::sSilenceMillisecs = 30000;
        // A test may end with a listing still running. Its task goes first, so that none is left
        // when the browser is deleted.
        mApp->KillAllTasks();
        mApp->DeleteTracker();
        CMyAppTest::TearDown();
    }

    Uint16 AddTracker(const std::string& inName, const std::string& inAddress, const std::string& inLogin = "",
                      const std::string& inPass = "", Uint16 inAccount = 0)
    {
        // The id is taken from the browser's own counter, so it cannot collide with one that the
        // browser gives to a tracker added through its window.
        const Uint16 id = mT->mLastTrackerID++;
        mT->AddTrackerInList(PS(P(inName)), PS(P("")), PS(P(inAddress)), PS(P(inLogin)), PS(P(inPass)), inAccount, id);
        return id;
    }
    // Refreshes the one tracker and waits until its listing ends.
    bool List(Uint16 inID, Uint32 inMillisecs = 8000)
    {
        // RefreshTrackers(0) works on the selection, hence the selection first; called without an
        // argument it refreshes every tracker. True means that the listing task has ended, not
        // that it succeeded: a refused or broken listing returns true as well, so callers check
        // the status and the rows themselves.
        SelectRoot(inID);
        mT->RefreshTrackers(0);
        return RunLoopUntil([&] { return !mApp->SearchTrackServTask(Uint8(inID)); }, inMillisecs);
    }
    CMyServerTreeView* View() { return mT->mServerTreeView; }
    void SelectRoot(Uint16 inID)
    {
        // The old selection is cleared so that exactly this row is selected.
        View()->DeselectAllTreeItems();
        View()->SelectTreeItem(View()->GetRootIndex(inID), true);
    }
    SMyServerInfo* Root(Uint16 inID) { return View()->GetTreeItem(View()->GetRootIndex(inID)); }
    // A root row keeps its status in the field where a server row keeps its user count.
    std::string Status(Uint16 inID) { return Str(Root(inID)->User); }
    // Listed counts the full tree and Shown the filtered view. The two trees have their own
    // indexes, so an index from one must not be used in the other.
    Uint32 Listed(Uint16 inID) { return mT->mServerTree.GetChildTreeCount(mT->GetTrackerIndex(inID)); }
    Uint32 Shown(Uint16 inID) { return View()->GetChildTreeCount(View()->GetRootIndex(inID)); }
    std::string Label()
    {
        CLabelView* label = mT->mServerWin->mServerNumLabl;
        // The text is in a movable handle with no terminating zero: it is locked while it is
        // copied and its length comes from the handle's size.
        StHdlLock lock(label->mText);
        return std::string(reinterpret_cast<const char*>(lock.Data()), UMemory::GetSize(label->mText));
    }
    void Search(const std::string& inText)
    {
        // Setting the text does not filter by itself. The direct call spares the tests the delay
        // that typing has.
        mT->mServerWin->mFilterText->SetText(inText.data(), Uint32(inText.size()));
        mT->FilterServerList();
    }
    // Describes a click or Return on a control. A test that imitates typing changes the type to
    // hitType_Change.
    SHitMsgData HitOf(Uint32 inCmd)
    {
        SHitMsgData hit = {};
        hit.cmd = inCmd;
        hit.id = inCmd;
        hit.type = hitType_Activate;
        return hit;
    }
    CMyTrackServWindow* TrackerWindow()
    {
        // The window list counts from 1, so the unsigned index stops at 0 without wrapping. The
        // search runs from the end and gives null if no tracker window is open.
        for (Uint32 i = gWindowList.mCount; i >= 1; i--)
            if (auto* win = dynamic_cast<CMyTrackServWindow*>(gWindowList.GetItem(i)))
                return win;
        return nullptr;
    }

    // The same object as mApp->mTracker, which the application deletes. A test that calls
    // DeleteTracker must set both again before it uses the helpers.
    CMyTracker* mT = nullptr;
};

// --- listings

TEST_F(Tracker, ListsInBatchesUntilTheTotalAndDropsOtherMessages)
{
    CFakeTracker tracker;
    // Both batches announce the total of 60. The listing goes on after the first 30 and over the
    // two messages that add nothing, and ends when 60 servers have arrived.
    tracker.AddServerList(60, Servers(1, 30));
    tracker.AddMessage(7, "ignored by the client");
    tracker.AddMessage(1, "ab");        // a server list too short for its head: dropped
    tracker.AddServerList(60, Servers(31, 30));
    const Uint16 id = AddTracker("Fake", tracker.GetAddress());
    ASSERT_TRUE(List(id));
    // The client sends these six bytes once and nothing else; the explicit length keeps the zero
    // in the comparison.
    EXPECT_EQ(tracker.GetRequests(), std::vector<std::string>{std::string("QRRK\0\1", 6)});
    EXPECT_EQ(Listed(id), 60u);
    // In a root row the Address field holds the number of servers listed, not an address.
    EXPECT_EQ(Root(id)->Address, 60u);
    EXPECT_EQ(Label(), "60/60");
    const SMyServerInfo* first = View()->GetTreeItem(View()->GetRootIndex(id) + 1);
    EXPECT_EQ(Str(first->Name), "Server 1");
    EXPECT_EQ(Str(first->User), "1");
    EXPECT_EQ(first->Port, 5501);
    EXPECT_TRUE(RunLoopUntil([&] { return tracker.GetOpenConnectionCount() == 0; })) << "the client hung up";
}

TEST_F(Tracker, ATotalOfZeroFinishesAtOnceAndDribbledBytesAreJoined)
{
    CFakeTracker empty;
    empty.AddServerList(0, {});
    const Uint16 a = AddTracker("Empty", empty.GetAddress());
    ASSERT_TRUE(List(a));
    EXPECT_EQ(Listed(a), 0u);
    EXPECT_EQ(Status(a), "Connecting...") << "an empty listing leaves the status";

    CFakeTracker slow;
    // With one byte per write, the head, the message and its records arrive in pieces and must be
    // put together before they are read.
    slow.SetBytesPerWrite(1);
    slow.AddServerList(5, Servers(1, 5));
    const Uint16 b = AddTracker("Slow", slow.GetAddress());
    ASSERT_TRUE(List(b));
    EXPECT_EQ(Listed(b), 5u);
}

TEST_F(Tracker, ABadHeadIsAnErrorAndTheRowSaysClosed)
{
    struct SRow {
        const char* what;
        // The first head is wrong in its fourth letter, the second only in its version, so both
        // parts must be checked. A valid list follows in each case and must not be taken over.
        std::string head;
    } rows[] = {{"bad magic", std::string("QRRX\0\1", 6)}, {"other version", std::string("QRRK\0\2", 6)}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CFakeTracker tracker;
        tracker.SetHead(row.head);
        tracker.AddServerList(1, Servers(1, 1));
        const Uint16 id = AddTracker(row.what, tracker.GetAddress());
        // The counter is cleared for each row, since the check below expects exactly one box.
        ModalBoxRecorder::Reset();
        ASSERT_TRUE(List(id));
        EXPECT_EQ(Status(id), "Closed");
        EXPECT_EQ(Listed(id), 0u);
        // The box may appear only after the task has gone, so it needs its own wait.
        EXPECT_TRUE(RunLoopUntil([] { return ModalBoxRecorder::Last().count == 1; })) << "an error box";
    }
}

TEST_F(Tracker, RefusedClosedEarlyOrSilentEndsRefusedAndKeepsTheRows)
{
    // Half a second replaces the 30 seconds of normal running, so the stalled tracker is given up
    // within the waits below.
    CMyGetTrackServListTask::sSilenceMillisecs = 500;
    CFakeTracker early;
    early.AddServerList(60, Servers(1, 30));
    early.SetCloseAtEnd(true);
    CFakeTracker stalled;
    stalled.AddServerList(60, Servers(1, 20));
    stalled.AddStall();
    const Uint16 closed = AddTracker("Early", early.GetAddress());
    const Uint16 silent = AddTracker("Silent", stalled.GetAddress());
    const Uint16 nobody = AddTracker("Nobody", "127.0.0.1:" + std::to_string(FindFreePort()));
    // The three listings run side by side; a failure of one must not end or delay the others past
    // their waits.
    mT->RefreshTrackers();
    for (Uint16 id : {closed, silent, nobody})
        EXPECT_TRUE(RunLoopUntil([&] { return !mApp->SearchTrackServTask(Uint8(id)); }, 10000)) << id;
    EXPECT_EQ(Status(closed), "Refused");
    // The servers received before the failure stay: 30 of the announced 60 here, and 20 for the
    // silent tracker.
    EXPECT_EQ(Listed(closed), 30u);
    EXPECT_EQ(Status(silent), "Refused");
    EXPECT_EQ(Listed(silent), 20u);
    EXPECT_EQ(Status(nobody), "Refused");
    // The fake is released from its stall before it goes out of scope.
    stalled.Proceed();
}

TEST_F(Tracker, ReachesTheTrackerThroughTheFirewallAndTheTunnel)
{
    CFakeTracker tracker;
    tracker.AddServerList(3, Servers(1, 3));
    {
        CRealPeer firewall("socks");
        ASSERT_TRUE(firewall.IsRunning()) << firewall.GetError();
        const std::string text = P(firewall.GetAddress());
        // The name field takes the same form as P gives, so the length byte is copied with the
        // characters.
        std::memcpy(mApp->mFirewallAddress.name, text.data(), text.size());
        const Uint16 id = AddTracker("Socks", tracker.GetAddress());
        ASSERT_TRUE(List(id));
        EXPECT_EQ(Listed(id), 3u);
        // An empty name turns the firewall off again. Otherwise the tunnel half would try to go
        // through a peer that is gone by then.
        mApp->mFirewallAddress.name[0] = 0;
    }
    // The lookup procedure is global, so it is saved here and put back below for the tests that
    // follow.
    const TProxySettingsProc oldProxy = gProxySettingsProc;
    gProxySettingsProc = NoProxy;
    {
        CFakeTunnelEnd end;
        end.RelayTo(tracker.GetPort());
        mApp->mOptions.bUseHttp = true;
        // through the tunnel the port is one below the one named
        const Uint16 id = AddTracker("Tunnel", "127.0.0.1:" + std::to_string(end.GetPort() + 1));
        // EXPECT rather than ASSERT matters here: an early return would skip restoring the global
        // procedure. With the fake end on port 7000, for example, the row names 7001 and the
        // client connects to 7000.
        EXPECT_TRUE(List(id));
        EXPECT_EQ(Listed(id), 3u);
        // The tasks end before the relay they use is taken down.
        mApp->KillAllTasks();
        end.EndRelay();
    }
    gProxySettingsProc = oldProxy;
    // One request came through the firewall and one through the tunnel, both to the same fake
    // tracker.
    EXPECT_EQ(tracker.GetRequests().size(), 2u);
}

TEST_F(Tracker, TheListingKeepsNoLoginOrPasswordAndOutlivesADisconnect)
{
    CFakeTracker tracker;
    // The stall splits the listing, so the disconnects below strike while one of two servers is
    // still to come.
    tracker.AddServerList(2, Servers(1, 1));
    tracker.AddStall();
    tracker.AddServerList(2, Servers(2, 1));
    const Uint16 id = AddTracker("Account", tracker.GetAddress(), "mylogin", "mysecret", 1);
    SelectRoot(id);
    mT->RefreshTrackers(0);
    ASSERT_TRUE(RunLoopUntil([&] { return Listed(id) == 1; }));
    // Both ways of leaving a server are tried. The listing belongs to the browser and not to the
    // connection, so it must survive them and receive the second server.
    mApp->DoDisconnect();
    mApp->KillTasksAndDisconnect();
    tracker.Proceed();
    ASSERT_TRUE(RunLoopUntil([&] { return Listed(id) == 2; }));
    EXPECT_EQ(tracker.GetRequests().front(), std::string("QRRK\0\1", 6)) << "nothing of the account is sent";
}

// --- rows, filter and selection

TEST_F(Tracker, TheFilterShowsMatchingRowsAndTheCountsFollow)
{
    CFakeTracker tracker;
    std::vector<SFakeTrackedServer> servers = Servers(1, 10);
    // Three servers contain "chat" in some letter case, one by name and two by description. "Chat
    // -irc" drops the one that also mentions irc, which leaves 2 of 10.
    servers[2].name = "Chat Place";
    servers[5].desc = "chat and irc";
    servers[8].desc = "CHAT only";
    tracker.AddServerList(10, servers);
    const Uint16 id = AddTracker("Fake", tracker.GetAddress());
    ASSERT_TRUE(List(id));
    Search("Chat -irc");
    EXPECT_EQ(Shown(id), 2u);
    EXPECT_EQ(Label(), "2/10");
    Search("chat");
    EXPECT_EQ(Label(), "3/10");
    Search(" chat");
    EXPECT_EQ(Label(), "0/10") << "a leading space shows nothing";
    Search("-");
    // Since every search starts again from the full list, rows hidden by " chat" come back here.
    EXPECT_EQ(Label(), "10/10");
    Search("");
    EXPECT_EQ(Shown(id), 10u);
}

TEST_F(Tracker, ARootRowDrawsItsShownAndListedCountsOnceServersAreListed)
{
    const Uint16 id = AddTracker("T", "t.example");
    mT->SetStatusMsg(id, PS(P("Connecting...")));
    std::vector<SFakeTrackedServer> servers = Servers(1, 10);
    for (int i : {1, 4, 7})
        servers[i].desc = "chat";
    View()->SetDisclosure(View()->GetRootIndex(id), disclosure_Disclosed);
    mT->ShowServersWindow();
    // Painting is called directly with bounds moved to 0,0. It has a side effect that the test
    // relies on: drawing a root row writes its counts into the status text.
    auto draw = [&] {
        SRect r;
        UWindow::GetBounds(mT->mServerWin->mWindow, r);
        mT->mServerWin->Draw(SRect(0, 0, r.GetWidth(), r.GetHeight()));
    };
    draw();
    EXPECT_EQ(Status(id), "Connecting...") << "the status until servers are listed";
    // AddListFromData expects the list without the first four bytes that FakeServerListData puts
    // in front.
    const std::string data = FakeServerListData(10, servers).substr(4);
    mT->AddListFromData(id, data.data(), Uint32(data.size()));
    Search("chat");
    draw();
    // Servers 1, 4 and 7 of the array match, so the row shows 3 of 10. The status changes with the
    // drawing, not with the search.
    EXPECT_EQ(Status(id), "3/10");
    EXPECT_GT(View()->mMaxWidth, 0u) << "the description column is sized";
}

TEST_F(Tracker, ServersListedWhileASearchIsTypedAreFiltered)
{
    // The text is only placed in the box and no search is run. The servers must meet it as they
    // arrive: numbers 10, 20 and 30 match, which gives 3 of 30.
    mT->mServerWin->mFilterText->SetText("tenth", 5);
    CFakeTracker tracker;
    tracker.AddServerList(30, Servers(1, 30));
    const Uint16 id = AddTracker("Fake", tracker.GetAddress());
    ASSERT_TRUE(List(id));
    EXPECT_EQ(Label(), "3/30");
    // The root's count is of servers listed, so the filter does not lower it.
    EXPECT_EQ(Root(id)->Address, 30u);
}

TEST_F(Tracker, TypingFiltersAfterASecondAndReturnAtOnce)
{
    CFakeTracker tracker;
    tracker.AddServerList(20, Servers(1, 20));
    const Uint16 id = AddTracker("Fake", tracker.GetAddress());
    ASSERT_TRUE(List(id));
    mT->mServerWin->mFilterText->SetText("tenth", 5);
    SHitMsgData typing = HitOf(kCmdServerSearch);
    // A change only starts the delay. After 300 ms all 20 rows must still be there, and later just
    // servers 10 and 20.
    typing.type = hitType_Change;
    ASSERT_TRUE(mT->WindowHit(mT->mServerWin, typing));
    RunLoopFor(300);
    EXPECT_EQ(Shown(id), 20u) << "not yet";
    EXPECT_TRUE(RunLoopUntil([&] { return Shown(id) == 2; }, 2000));
    mT->mServerWin->mFilterText->SetText("", 0);
    ASSERT_TRUE(mT->WindowHit(mT->mServerWin, HitOf(kCmdServerSearch)));
    // No message loop runs between the hit and this check, so the filtering must happen inside
    // WindowHit.
    EXPECT_EQ(Shown(id), 20u) << "Return filters at once";
}

TEST_F(Tracker, DeleteFollowsTheSelectionAndRemovesOnlyATracker)
{
    const Uint16 id = AddTracker("One", "127.0.0.1:1");
    CIconButtonView* trash = mT->mServerWin->mTrash;
    // The button starts disabled and follows the last row selected: a tracker enables it,
    // Bookmarks disables it, and clearing the selection changes nothing.
    EXPECT_FALSE(trash->mIsEnabled);
    View()->SelectTreeItem(View()->GetRootIndex(id), true);
    EXPECT_TRUE(trash->mIsEnabled);
    View()->DeselectAllTreeItems();
    EXPECT_TRUE(trash->mIsEnabled) << "nothing selected leaves it";
    SelectRoot(0);
    EXPECT_FALSE(trash->mIsEnabled);
    // RemoveSelectedTracker makes its own check and does not rely on the button being disabled.
    mT->RemoveSelectedTracker();
    EXPECT_EQ(View()->GetRootCount(), 2u) << "Bookmarks stays";
    SelectRoot(id);
    mT->RemoveSelectedTracker();
    EXPECT_EQ(View()->GetRootCount(), 1u);
    EXPECT_EQ(mT->GetTrackerInfoByID(id), nullptr);
    // Refreshing with no tracker left must be harmless.
    mT->RefreshTrackers();
    EXPECT_EQ(View()->GetRootCount(), 1u) << "after deleting every tracker, Bookmarks remains";
}

TEST_F(Tracker, OpeningAnEmptyTrackerRowAsksForItsListingOnce)
{
    CFakeTracker tracker;
    tracker.AddServerList(2, Servers(1, 2));
    const Uint16 id = AddTracker("Fake", tracker.GetAddress());
    const Uint32 root = View()->GetRootIndex(id);
    View()->SetDisclosure(root, disclosure_Disclosed);
    // Waiting for the task to end as well as for the rows matters: a listing still running could
    // hide a second request from the check below.
    EXPECT_TRUE(RunLoopUntil([&] { return Listed(id) == 2 && !mApp->SearchTrackServTask(Uint8(id)); }));
    View()->SetDisclosure(root, disclosure_Collapsed);
    View()->SetDisclosure(root, disclosure_Disclosed);
    // Gives an unwanted second connection time to show up before the connections are counted.
    RunLoopFor(200);
    EXPECT_EQ(tracker.GetConnectionCount(), 1u) << "a row with servers asks nothing";
}

// --- the tracker window

TEST_F(Tracker, TheTrackerWindowDisclosesItsAccountPart)
{
    // The same command is sent by key here and by a click in the Save test, and both open an empty
    // tracker window.
    ASSERT_TRUE(mT->KeyCommand(kCmdAddTracker, SKeyMsgData{}));
    CMyTrackServWindow* win = TrackerWindow();
    ASSERT_NE(win, nullptr);
    auto height = [&] {
        SRect r;
        UWindow::GetBounds(win->mWindow, r);
        return r.GetHeight();
    };
    EXPECT_EQ(height(), 115);
    // A new window starts as guest, so the account fields are disabled until Account is chosen.
    EXPECT_FALSE(win->mLogin->mIsEnabled);
    mT->WindowHit(win, HitOf(kCmdTrackerDisclose));
    EXPECT_EQ(height(), 282);
    // The icon goes with the height: 241 while the account part is open, 240 while it is closed.
    EXPECT_EQ(UIcon::GetID(win->mDisclose->mEnabledIcon), 241);
    mT->WindowHit(win, HitOf(kCmdTrackerDisclose));
    EXPECT_EQ(height(), 115);
    EXPECT_EQ(UIcon::GetID(win->mDisclose->mEnabledIcon), 240);
    mT->WindowHit(win, HitOf(kCmdTrackerAccount));
    EXPECT_TRUE(win->mLogin->mIsEnabled);
    EXPECT_TRUE(win->mScrPass->mIsEnabled);
    mT->WindowHit(win, HitOf(kCmdTrackerGuest));
    EXPECT_FALSE(win->mPass->mIsEnabled);
    mT->WindowHit(win, HitOf(kCmdCancelTracker));
    // Cancel takes the window out of the list at once, so win must not be used after it.
    EXPECT_EQ(TrackerWindow(), nullptr);
}

TEST_F(Tracker, SaveUpdatesTheTrackerTheWindowEditsWhateverIsSelected)
{
    const Uint16 a = AddTracker("Alpha", "a.example");
    const Uint16 b = AddTracker("Beta", "b.example");
    // The window remembers which tracker it was opened for. Moving the selection to Beta before
    // Save would reveal a version that wrote to the selected row instead.
    SelectRoot(a);
    ASSERT_TRUE(mT->EditSelectedTracker());
    CMyTrackServWindow* edit = TrackerWindow();
    ASSERT_NE(edit, nullptr);
    SelectRoot(b);
    edit->mName->SetText("Alpha 2", 7);
    mT->WindowHit(edit, HitOf(kCmdSaveTracker));
    EXPECT_EQ(Str(mT->GetTrackerInfoByID(a)->Name), "Alpha 2");
    EXPECT_EQ(Str(mT->GetTrackerInfoByID(b)->Name), "Beta");
    EXPECT_EQ(Str(Root(a)->Name), "Alpha 2");

    // a new tracker saved while the Bookmarks row is selected is added
    SelectRoot(0);
    mT->WindowHit(mT->mServerWin, HitOf(kCmdAddTracker));
    CMyTrackServWindow* add = TrackerWindow();
    ASSERT_NE(add, nullptr);
    add->mName->SetText("Gamma", 5);
    add->mAddr->SetText("g.example", 9);
    mT->WindowHit(add, HitOf(kCmdSaveTracker));
    // Alpha and Beta are still there, so the new tracker is item 3 of a list that counts from 1.
    ASSERT_EQ(mT->mTrackerList.mCount, 3u);
    const SMyTrackerInfo* gamma = mT->mTrackerList.GetItem(3);
    EXPECT_EQ(Str(gamma->Name), "Gamma");
    EXPECT_EQ(Str(gamma->Address), "g.example");
    // GetRootIndex gives 0 for an id without a row, so this proves that the tracker is in the view
    // as well as in the list.
    EXPECT_NE(View()->GetRootIndex(gamma->nTrackerID), 0u);

    // the tracker a window edits has gone meanwhile: Save adds it again rather than losing it
    SelectRoot(b);
    ASSERT_TRUE(mT->EditSelectedTracker());
    CMyTrackServWindow* orphan = TrackerWindow();
    // Removing Beta leaves two trackers and the open window untouched. Save no longer finds the id
    // and appends the window's contents, which makes three again with Beta last.
    mT->RemoveSelectedTracker();
    mT->WindowHit(orphan, HitOf(kCmdSaveTracker));
    EXPECT_EQ(mT->mTrackerList.mCount, 3u);
    EXPECT_EQ(Str(mT->mTrackerList.GetItem(3)->Name), "Beta");
}

// --- bookmarks and connecting

TEST_F(Tracker, BookmarksComeFromTheirFolderAnOldServersFolderRenamed)
{
    // the browser made an empty folder when it started: an older installation has only "Servers"
    mApp->DeleteTracker();
    std::filesystem::remove_all(LocalFolderPath() + "Bookmarks");
    std::filesystem::create_directories(LocalFolderPath() + "Servers");
    // The names cover the rules for files: the extension counts in either letter case and is
    // dropped from the row's name, a file called just ".qbm" keeps its whole name, and another
    // extension is passed over. Three of the four files become bookmarks.
    for (const char* name : {"Server.QBM", ".qbm", "notes.txt", "Home.qbm"}) {
        // The 8 in the length is for the characters of "Servers\".
        StFileSysRef file(UFileSys::_FSNewRefFromWinPath((LocalFolderPath() + "Servers\\" + name).c_str(),
                                                         Uint32(LocalFolderPath().size() + 8 + std::strlen(name))));
        CMyApplication::SaveServerFile(file, PS(P("10.1.2.3:6000")), PS(P("ann")), PS(P("pw")));
    }
    // The folder is renamed and read while the browser is constructed, so the files have to exist
    // before this line.
    mApp->mTracker = mT = new CMyTracker;
    EXPECT_TRUE(std::filesystem::is_directory(LocalFolderPath() + "Bookmarks"));
    EXPECT_FALSE(std::filesystem::exists(LocalFolderPath() + "Servers"));
    std::vector<std::string> names;
    const Uint32 root = View()->GetRootIndex(0);
    for (Uint32 i = root + 1; i <= root + View()->GetChildTreeCount(root); i++)
        names.push_back(Str(View()->GetTreeItem(i)->Name));
    // The order in which the folder is read is not what is tested, so the names are sorted.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".qbm", "Home", "Server"}));
    ASSERT_EQ(Root(0)->Address, 3u);
    // Reading the folder again replaces the rows; adding to them would make the count 6.
    EXPECT_TRUE(mT->RefreshBookmarks());
    EXPECT_EQ(Root(0)->Address, 3u);

    // a bookmark row connects with the bookmark's own address, login and password
    View()->SelectTreeItem(root + 1 + (Str(View()->GetTreeItem(root + 1)->Name) == "Home" ? 0 : 1), true);
    // The four files were saved with the same address, login and password, so these checks hold
    // whichever bookmark the selection fell on.
    Uint8 name[256], address[256], login[256], pass[256];
    ASSERT_TRUE(mT->GetSelectedServInfo(name, address, login, pass));
    EXPECT_EQ(Str(address), "10.1.2.3:6000");
    EXPECT_EQ(Str(login), "ann");
    EXPECT_EQ(Str(pass), "pw");
}

TEST_F(Tracker, ABookmarksFolderThatCannotBeMadeLeavesTheRowEmpty)
{
    mApp->DeleteTracker();
    std::filesystem::remove_all(LocalFolderPath() + "Bookmarks");
    // A plain file under the folder's name makes creating the folder impossible. The constructor
    // must get through this with an empty Bookmarks row, and a later refresh reports the failure
    // by returning false.
    WriteFileBytes(LocalFolderPath() + "Bookmarks", "not a folder");
    mApp->mTracker = mT = new CMyTracker;
    EXPECT_EQ(View()->GetChildTreeCount(View()->GetRootIndex(0)), 0u);
    EXPECT_FALSE(mT->RefreshBookmarks());
}

TEST_F(Tracker, AServerRowGivesItsAddressWithThePortUnlessItIs5500)
{
    const Uint16 id = AddTracker("T", "t.example");
    std::vector<SFakeTrackedServer> servers = Servers(1, 2);
    // 5500 is the port that may be left out of an address, so the first row gives the bare address
    // and the second gets ":5600" added.
    servers[0].port = 5500;
    servers[1].port = 5600;
    const std::string data = FakeServerListData(2, servers).substr(4);
    ASSERT_EQ(mT->AddListFromData(id, data.data(), Uint32(data.size())), 2u);
    View()->SetDisclosure(View()->GetRootIndex(id), disclosure_Disclosed);
    // An id without a tracker adds nothing and returns 0 instead of raising.
    EXPECT_EQ(mT->AddListFromData(99, data.data(), Uint32(data.size())), 0u) << "an unknown tracker";
    const Uint32 root = View()->GetRootIndex(id);
    Uint8 name[256], address[256];
    // Login and password may be null when the caller has no use for them.
    EXPECT_FALSE(mT->GetSelectedServInfo(name, address, nullptr, nullptr)) << "nothing selected";
    View()->SelectTreeItem(root + 1, true);
    ASSERT_TRUE(mT->GetSelectedServInfo(name, address, nullptr, nullptr));
    EXPECT_EQ(Str(address), "10.0.0.1");
    EXPECT_EQ(Str(name), "Server 1");
    View()->DeselectAllTreeItems();
    View()->SelectTreeItem(root + 2, true);
    ASSERT_TRUE(mT->GetSelectedServInfo(name, address, nullptr, nullptr));
    EXPECT_EQ(Str(address), "10.0.0.2:5600");
}

TEST_F(Tracker, ConnectingFromAServerRowLogsInThere)
{
    SFakeLogin login;
    login.version = 149;
    InstallFakeLogin(Server(), login);
    const Uint16 id = AddTracker("T", "t.example");
    // The listed address and port are those of the fixture's own server, so opening the row makes
    // a real login there.
    SFakeTrackedServer s = {{127, 0, 0, 1}, Server().GetPort(), 3, "Local", "the test's server"};
    const std::string data = FakeServerListData(1, {s}).substr(4);
    mT->AddListFromData(id, data.data(), Uint32(data.size()));
    View()->SetDisclosure(View()->GetRootIndex(id), disclosure_Disclosed);
    View()->SelectTreeItem(View()->GetRootIndex(id) + 1, true);
    SHitMsgData open = HitOf(kCmdServerTree);
    ASSERT_TRUE(mT->WindowHit(mT->mServerWin, open));
    // Being connected is not the end of the login, so the wait also covers the agreement.
    EXPECT_TRUE(RunLoopUntil([&] { return mApp->mIsConnected && mApp->mIsAgreed; }));
    // The server's name is taken from the row that was opened.
    EXPECT_EQ(Str(mApp->mServerName), "Local");
}

// --- the tracker block

TEST_F(Tracker, TheBlockFollowsThePreferencesAndKeepsThePasswordProtected)
{
    AddTracker("Guest", "g.example");
    AddTracker("Mine", "m.example:6000", "me", "hunter2secret", 1);
    mApp->WritePrefs();
    // The preferences record fills the first 784 bytes of the file and the tracker block follows
    // it, starting with its version. The block is written together with the preferences, not by a
    // call of its own.
    const std::string file = ReadFileBytes(LocalFolderPath() + "Data\\Quorvel Prefs");
    ASSERT_GT(file.size(), 784u + 30);
    const std::string block = file.substr(784);
    EXPECT_EQ(block.substr(0, 4), std::string("\0\0\0\3", 4));
    EXPECT_EQ(block.find("hunter2secret"), std::string::npos) << "the password is not readable";
    EXPECT_NE(block.find("m.example:6000"), std::string::npos);

    mApp->DeleteTracker();
    // The new browser starts without the two trackers and has to be in place before ReadPrefs,
    // which fills it from the block.
    mApp->mTracker = mT = new CMyTracker;
    SMyPrefs record;
    mApp->ReadPrefs(record);
    ASSERT_EQ(mT->mTrackerList.mCount, 2u);
    const SMyTrackerInfo* mine = mT->mTrackerList.GetItem(2);
    EXPECT_EQ(Str(mine->Pass), "hunter2secret");
    EXPECT_EQ(Str(mine->Login), "me");
    EXPECT_EQ(mine->hasAccount, 1);
    // Bookmarks and the two trackers.
    EXPECT_EQ(View()->GetRootCount(), 3u);
}

TEST_F(Tracker, APasswordHeldAsTypedIsAcceptedAndADamagedOneIsEmpty)
{
    Uint8 stored[256], pass[256];
    // A text that does not have the protected form is returned as it stands.
    UMySecret::UnprotectPass(PS(P("typed")), pass);
    EXPECT_EQ(Str(pass), "typed");

    UMySecret::ProtectPass(PS(P("secret")), stored, 254);
    ASSERT_TRUE(UMyTrackerData::IsProtectedPass(stored));
    // The limit of 254 matches the tracker block, whose reader cuts longer texts; a protected
    // password that lost a character could not be read back.
    EXPECT_LE(stored[0], 254);
    UMySecret::UnprotectPass(stored, pass);
    EXPECT_EQ(Str(pass), "secret");
    // The length is in byte 0, so this index is the last character of the protected text. Changing
    // it keeps the form intact but damages the content.
    stored[stored[0]] ^= 0x55;
    UMySecret::UnprotectPass(stored, pass);
    EXPECT_EQ(Str(pass), "") << "never anything but the password or nothing";

    const std::string longPass(200, 'x');
    // Protecting makes a text longer, so 200 characters exceed the limit of 254 although the
    // password alone would fit.
    UMySecret::ProtectPass(PS(P(longPass)), stored, 254);
    EXPECT_EQ(stored[0], 0) << "what would not fit is stored empty, never in the clear";
}

TEST_F(Tracker, ABlockOfAnotherVersionOrWithNothingReadGivesTheDefaultTracker)
{
    // The first block is as long as a head, 4 + 26 = 30 bytes, but has version 2; the second is
    // too short to hold even the version. ReadPrefs must not let the version error out, and in
    // both cases falls back to the default tracker.
    for (const std::string& block : {std::string("\0\0\0\2", 4) + std::string(26, '\0'), std::string("\0\0", 2)}) {
        mApp->DeleteTracker();
        mApp->mTracker = mT = new CMyTracker;
        // Written first to get a valid record of 784 bytes. Only the part behind it is then
        // replaced, so the preferences themselves still read well.
        mApp->WritePrefs();
        const std::string path = LocalFolderPath() + "Data\\Quorvel Prefs";
        WriteFileBytes(path, ReadFileBytes(path).substr(0, 784) + block);
        mApp->DeleteTracker();
        mApp->mTracker = mT = new CMyTracker;
        SMyPrefs record;
        mApp->ReadPrefs(record);
        ASSERT_EQ(mT->mTrackerList.mCount, 1u);
        EXPECT_EQ(Str(mT->mTrackerList.GetItem(1)->Name), Str(kDefaultTrackerName));
    }
}

// Closing the servers window, by its close box or Control+W, hides it: its rows stay.
TEST_F(Tracker, ClosingTheServersWindowHidesIt)
{
    UWindow::SetVisible(mT->mServerWin->mWindow, windowShow_Front);
    EXPECT_TRUE(mApp->DoCloseWindow(mT->mServerWin));
    EXPECT_FALSE(UWindow::IsVisible(mT->mServerWin->mWindow));
    // Hiding keeps the window object, so the browser can go on using its rows and show it again.
    EXPECT_NE(mT->mServerWin, nullptr);
}

} // namespace
