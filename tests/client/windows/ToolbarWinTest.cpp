// The toolbar window: its buttons and their states, privileges, the banner's sizing of the
// window and the layout that follows, and the connection line with its texts.
#include "QuorvelWebTasks.h"
#include "UTransport.h"
#include "ClientWindowKit.h"

#include "CButtonView.h"
#include "CMyConnectedInfoView.h"
#include "CMyNewToolbarWin.h"
#include "CScrollerView.h"
#include "PictureBuilders.h"
#include "QuorvelCommands.h"
#include "QuorvelTasks.h"
#include "UEditText.h"
#include "URez.h"

#include <memory>

namespace {

// A 24-bit BMP file of one colour.
std::string SolidBmp(Int32 inWidth, Int32 inHeight)
{
    const Uint32 rowSize = (Uint32(inWidth) * 3 + 3) & ~3u;
    std::string row(rowSize, '\0');
    for (Int32 x = 0; x < inWidth; x++)
        row[x * 3] = char(0xC0);    // blue
    std::string rows;
    for (Int32 y = 0; y < inHeight; y++)
        rows += row;
    return BmpFile(inWidth, inHeight, 24, "", rows);
}

class StHandle {
public:
    explicit StHandle(const std::string& inBytes) : mHdl(UMemory::NewHandle(inBytes.data(), Uint32(inBytes.size()))) {}
    ~StHandle() { UMemory::Dispose(mHdl); }
    operator THdlObj*() const { return mHdl; }

private:
    THdlObj* mHdl;
};

class ToolbarWin : public testing::Test {
protected:
    void SetUp() override
    {
        UseClientResources();
        mWin = std::make_unique<CMyNewToolbarWin>();
        mWin->SetBounds(kPlace);
    }
    void TearDown() override
    {
        mApp->mToolsWin = nullptr;
        mWin.reset();
        Settle();
    }

    bool SetBanner(Int32 inWidth, Int32 inHeight)
    {
        StHandle bmp(SolidBmp(inWidth, inHeight));
        return mWin->SetImageHdl(bmp, 'BMP ', nullptr, nullptr, 0);
    }

    SRect Window() { return ContentBounds(*mWin); }

    const SRect kPlace = SRect(100, 300, 500, 346);
    StClientApp mApp;
    std::unique_ptr<CMyNewToolbarWin> mWin;
};

struct SButtonRow {
    CIconButtonView* CMyNewToolbarWin::SViews::*member;
    Uint32 id;
    const char* tooltip;
    const char* bounds;
    bool shown, enabled;
};

TEST_F(ToolbarWin, IsBuiltWithItsButtonsInTheirSlotsAndStates)
{
    using V = CMyNewToolbarWin::SViews;
    const SButtonRow rows[] = {
        {&V::optionsBtn, kCmdOptions, "Options", "6,4,30,28", true, true},
        {&V::serversBtn, kCmdShowServers, "Servers", "34,4,58,28", true, true},
        {&V::usersBtn, kCmdShowUsers, "Users", "62,4,86,28", true, true},
        {&V::chatBtn, kCmdShowChat, "Chat", "90,4,114,28", true, true},
        {&V::newsBtn, kCmdShowNews, "News", "118,4,142,28", true, false},
        {&V::filesBtn, kCmdShowFiles, "Files", "146,4,170,28", true, false},
        {&V::tasksBtn, kCmdShowTasks, "Tasks", "174,4,198,28", true, true},
        {&V::broadcastBtn, kCmdBroadcast, "Broadcast", "202,4,226,28", false, true},
        {&V::newUserBtn, kCmdNewUser, "New User", "230,4,254,28", false, true},
        {&V::openUserBtn, kCmdOpenUser, "Open User", "258,4,282,28", false, true},
        {&V::quitBtn, kCmdQuit, "Quit", "371,4,395,28", true, true},
        {&V::aboutBtn, kCmdAbout, "About", "343,4,367,28", true, true},
        {&V::bannerNextBtn, kCmdNextAd, "Next Ad", "315,4,339,28", true, true},
        {&V::disconnectBtn, kCmdDisconnect, "Disconnect", "287,4,311,28", false, true},
    };
    for (const SButtonRow& r : rows) {
        const CIconButtonView* b = mWin->mViews.*r.member;
        SCOPED_TRACE(r.tooltip);
        EXPECT_EQ(b->mID, r.id);
        EXPECT_EQ(RectText(b->mBounds), r.bounds);
        EXPECT_EQ(bool(b->mIsVisible), r.shown);
        EXPECT_EQ(bool(b->mIsEnabled), r.enabled);
        ASSERT_NE(b->mTooltipMsg1, nullptr);
        EXPECT_EQ(FromPText(static_cast<const Uint8*>(b->mTooltipMsg1)), r.tooltip);
        EXPECT_NE(b->mRez.Get(), nullptr) << "its icon";
    }
    ASSERT_NE(mWin->mViews.bannerNextBtn->mTooltipMsg2, nullptr);
    EXPECT_EQ(FromPText(static_cast<const Uint8*>(mWin->mViews.bannerNextBtn->mTooltipMsg2)), "Cha-Ching!");

    const CMyConnectedInfoView* line = mWin->mViews.connectInfo;
    EXPECT_EQ(RectText(line->mBounds), "0,31,400,46");
    EXPECT_EQ(line->mID, kCmdConnectInfo);
    EXPECT_EQ(std::string(static_cast<const char*>(line->mText), line->mTextSize), "Not Connected");
    EXPECT_EQ(UWindow::GetLayer(mWin->mWindow), Uint16(windowLayer_Floating));
    EXPECT_EQ(WindowTitle(*mWin), "Quorvel Connect");
    EXPECT_EQ(mWin->mImageView, nullptr);
}

struct SAccessCase {
    const char* name;
    std::vector<Uint32> granted;
    bool chat, broadcast, newUser, openUser;
};

void PrintTo(const SAccessCase& inCase, std::ostream* ioOut)
{
    *ioOut << inCase.name;
}

class ToolbarAccess : public ToolbarWin, public testing::WithParamInterface<SAccessCase> {};

TEST_P(ToolbarAccess, FollowsThePrivileges)
{
    const SAccessCase& c = GetParam();
    // the connected state shows them all until the rights arrive
    for (CIconButtonView* b : {mWin->mViews.broadcastBtn, mWin->mViews.newUserBtn, mWin->mViews.openUserBtn})
        b->SetVisible(true);
    for (Uint32 p : c.granted)
        mApp.Grant(p);
    mWin->SetAccess();
    EXPECT_EQ(bool(mWin->mViews.chatBtn->mIsEnabled), c.chat);
    EXPECT_EQ(bool(mWin->mViews.broadcastBtn->mIsVisible), c.broadcast);
    EXPECT_EQ(bool(mWin->mViews.newUserBtn->mIsVisible), c.newUser);
    EXPECT_EQ(bool(mWin->mViews.openUserBtn->mIsVisible), c.openUser);
}

INSTANTIATE_TEST_SUITE_P(Rights, ToolbarAccess, testing::Values(
    SAccessCase{"None", {}, false, false, false, false},
    SAccessCase{"ReadChat", {kPrivReadChat}, true, false, false, false},
    SAccessCase{"SendChat", {kPrivSendChat}, true, false, false, false},
    SAccessCase{"Broadcast", {kPrivBroadcast}, false, true, false, false},
    SAccessCase{"CreateUsers", {kPrivCreateUsers}, false, false, true, false},
    SAccessCase{"ReadUsers", {kPrivReadUsers}, false, false, false, true},
    SAccessCase{"NeighboursOnly", {kPrivDeleteUsers, kPrivModifyUsers, 31, 33}, false, false, false, false}),
    [](const testing::TestParamInfo<SAccessCase>& inInfo) { return std::string(inInfo.param.name); });

// --- the banner

struct SBannerCase {
    const char* name;
    Int32 width, height;
    Int32 windowWidth, windowHeight;
    const char* scroller;
    bool horizBar, vertBar;
};

void PrintTo(const SBannerCase& inCase, std::ostream* ioOut)
{
    *ioOut << inCase.name;
}

class ToolbarBanner : public ToolbarWin, public testing::WithParamInterface<SBannerCase> {};

TEST_P(ToolbarBanner, SizesTheWindowAroundIt)
{
    const SBannerCase& c = GetParam();
    ASSERT_TRUE(SetBanner(c.width, c.height));
    const SRect w = Window();
    EXPECT_EQ(w.GetWidth(), c.windowWidth);
    EXPECT_EQ(w.GetHeight(), c.windowHeight);
    EXPECT_EQ(w.left, kPlace.left);
    EXPECT_EQ(w.bottom, kPlace.bottom) << "the bottom edge stays without buttons on top";
    CScrollerView* s = mWin->mImageScrollerView;
    EXPECT_EQ(RectText(s->mBounds), c.scroller);
    EXPECT_EQ(bool(s->GetOptions() & scrollOpt_HorizBar), c.horizBar);
    EXPECT_EQ(bool(s->GetOptions() & scrollOpt_VertBar), c.vertBar);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ToolbarBanner, testing::Values(
    SBannerCase{"Standard468x60", 468, 60, 470, 112, "0,0,472,64", false, false},
    SBannerCase{"Narrow200x40Centred", 200, 40, 400, 92, "98,0,302,44", false, false},
    SBannerCase{"Large600x200Scrolls", 600, 200, 502, 202, "0,0,504,154", true, true},
    SBannerCase{"Tiny10x10CountsAs30", 10, 10, 400, 82, "183,0,217,34", false, false},
    SBannerCase{"Width398AtTheMargin", 398, 40, 400, 92, "0,0,402,44", false, false},
    SBannerCase{"Width397Centred", 397, 40, 400, 92, "0,0,400,44", false, false},
    SBannerCase{"Width500NoBar", 500, 40, 502, 92, "0,0,504,44", false, false},
    SBannerCase{"Width501Bar", 501, 40, 502, 92, "0,0,504,44", true, false}),
    [](const testing::TestParamInfo<SBannerCase>& inInfo) { return std::string(inInfo.param.name); });

TEST_F(ToolbarWin, ViewsFollowTheBannerAndHiddenButtonsKeepTheirSlots)
{
    ASSERT_TRUE(SetBanner(468, 60));
    EXPECT_EQ(RectText(mWin->mViews.optionsBtn->mBounds), "6,69,30,93") << "the row under the banner";
    EXPECT_EQ(RectText(mWin->mViews.broadcastBtn->mBounds), "202,69,226,93");
    EXPECT_EQ(RectText(mWin->mViews.openUserBtn->mBounds), "258,69,282,93");
    EXPECT_EQ(RectText(mWin->mViews.quitBtn->mBounds), "441,69,465,93");
    EXPECT_EQ(RectText(mWin->mViews.disconnectBtn->mBounds), "357,69,381,93");
    EXPECT_EQ(RectText(mWin->mViews.connectInfo->mBounds), "0,97,470,112");
}

TEST_F(ToolbarWin, ButtonsOnTopKeepTheTopEdgeAndLieAboveTheBanner)
{
    mApp->mOptions.bToolbarButtonsTop = true;
    ASSERT_TRUE(SetBanner(468, 60));
    const SRect w = Window();
    EXPECT_EQ(w.top, kPlace.top);
    EXPECT_EQ(w.GetHeight(), 112);
    EXPECT_EQ(RectText(mWin->mViews.optionsBtn->mBounds), "6,5,30,29");
    EXPECT_EQ(mWin->mImageScrollerView->mBounds.top, 33);
    EXPECT_EQ(RectText(mWin->mViews.connectInfo->mBounds), "0,97,470,112");
}

TEST_F(ToolbarWin, ABannerThatCannotBeShownChangesNothing)
{
    ASSERT_TRUE(SetBanner(468, 60));
    CImageView* shown = mWin->mImageView;
    const SRect before = Window();

    const std::string bmp = SolidBmp(200, 40);
    StHandle bmpData(bmp), broken(bmp.substr(0, 40)), garbage(std::string(300, 'x'));
    struct {
        const char* name;
        THdlObj* data;
        Uint32 type;
    } refused[] = {
        {"no block", nullptr, 'JPEG'},
        {"unknown type", bmpData, 'TIFF'},
        {"cut short", broken, 'BMP '},
        {"not a JPEG", garbage, 'JPEG'},
    };
    for (auto& r : refused) {
        EXPECT_FALSE(mWin->SetImageHdl(r.data, r.type, nullptr, nullptr, 0)) << r.name;
        EXPECT_EQ(mWin->mImageView, shown) << r.name;
        EXPECT_EQ(RectText(Window()), RectText(before)) << r.name;
    }
    EXPECT_EQ(mWin->mContainerView->mViewList.mCount, 16u) << "nothing half built is left behind";
}

TEST_F(ToolbarWin, DrawsTheBuiltInBannerAboveTheButtons)
{
    StRezLoader banner('JPEG', 128);
    ASSERT_NE(banner.Get(), nullptr);
    ASSERT_TRUE(mWin->SetImageHdl(banner.Get(), 'JPEG', nullptr, nullptr, 0));
    EXPECT_EQ(Window().GetWidth(), 470);
    CProbeView* probe = ShowWithProbe(*mWin, mWin->mContainerView);
    ASSERT_GE(probe->mDraws, 1);
    const COLORREF back = probe->Pixel(300, 80);
    EXPECT_GT(PixelsOtherThan(*probe, SRect(2, 2, 468, 62), back), 10000) << "the banner's picture";
    EXPECT_GT(PixelsOtherThan(*probe, mWin->mViews.optionsBtn->mBounds, back), 50) << "the Options button";
    EXPECT_EQ(PixelsOtherThan(*probe, mWin->mViews.broadcastBtn->mBounds, back), 0) << "an empty slot";
    probe->SaveArtifact("toolbar-window.bmp");
}

TEST_F(ToolbarWin, AGifBannerGetsTheAnimatedView)
{
    std::vector<Uint8> indexes(200 * 40);
    for (size_t i = 0; i < indexes.size(); i++)
        indexes[i] = Uint8((i / 7) % 2);
    StHandle gif(GifFile(200, 40, indexes));
    ASSERT_TRUE(mWin->SetImageHdl(gif, 'GIFf', nullptr, nullptr, 1));
    auto* view = dynamic_cast<CMyAnimatedGifView*>(mWin->mImageView);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->mResolveLevel, 1);
    EXPECT_EQ(RectText(view->mBounds), "0,0,200,40");
    EXPECT_EQ(Window().GetHeight(), 92);
}

std::vector<std::string> gLaunched;

bool RecordLaunch(const void* inText, Uint32 inSize, Uint32*, Uint32*)
{
    gLaunched.emplace_back(static_cast<const char*>(inText), inSize);
    return true;
}

TEST_F(ToolbarWin, TheBannerOpensItsAddressUnlessRedirectsAreToBeFollowed)
{
    UTransport::Init();     // a link with redirects to follow becomes the application's request
    gLaunched.clear();
    const TLaunchURLProc saved = gLaunchURLProc;
    gLaunchURLProc = RecordLaunch;
    StHandle bmp(SolidBmp(468, 60));
    for (Uint8 level : {0, 2}) {
        ASSERT_TRUE(mWin->SetImageHdl(bmp, 'BMP ', SPText("http://example.com/ad"), SPText("An ad"), level));
        auto* view = dynamic_cast<CMyImageView*>(mWin->mImageView);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->mResolveLevel, level);
        view->LaunchURL();
    }
    gLaunchURLProc = saved;
    EXPECT_EQ(gLaunched, std::vector<std::string>({"http://example.com/ad"}));
    ASSERT_EQ(mApp->mTaskList.mCount, 1u);
    EXPECT_NE(dynamic_cast<CMyLaunchUrlTask*>(mApp->mTaskList.GetItem(1)), nullptr);
    mApp->KillAllTasks();
}

// --- the connection line

struct SInfoCase {
    const char* name;
    bool connected;
    const char* server;
    Uint32 users, active, queued;
    const char* text;
};

void PrintTo(const SInfoCase& inCase, std::ostream* ioOut)
{
    *ioOut << inCase.name;
}

class InfoBarText : public testing::TestWithParam<SInfoCase> {};

TEST_P(InfoBarText, SaysConnectionUsersAndTasks)
{
    const SInfoCase& c = GetParam();
    Uint8 text[256];
    MakeInfoBarText(c.connected, SPText(c.server), c.users, c.active, c.queued, text);
    EXPECT_EQ(FromPText(text), c.text);
}

INSTANTIATE_TEST_SUITE_P(States, InfoBarText, testing::Values(
    SInfoCase{"NotConnected", false, "Ignored", 4, 0, 0, "Not Connected    Tasks: 0 Active, 0 Queued    "},
    SInfoCase{"OneUser", true, "Quorvel Test", 1, 2, 1,
              "Connected to: Quorvel Test    1 User Online    Tasks: 2 Active, 1 Queued    "},
    SInfoCase{"NoUsers", true, "S", 0, 0, 0, "Connected to: S    0 Users Online    Tasks: 0 Active, 0 Queued    "},
    SInfoCase{"ManyUsers", true, "S", 70000, 1, 0,
              "Connected to: S    70000 Users Online    Tasks: 1 Active, 0 Queued    "}),
    [](const testing::TestParamInfo<SInfoCase>& inInfo) { return std::string(inInfo.param.name); });

TEST(InfoBarText, ALongNameIsCutAt255Characters)
{
    Uint8 text[256];
    MakeInfoBarText(true, SPText(std::string(255, 'n')), 2, 3, 4, text);
    EXPECT_EQ(text[0], 255);
    EXPECT_EQ(FromPText(text).substr(0, 20), "Connected to: nnnnnn");
}

class CDescribedTask : public CMyTask {
public:
    explicit CDescribedTask(const char* inDesc) : CMyTask(SPText(inDesc)), mDesc(inDesc) {}
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override
    {
        const Uint32 n = std::min<Uint32>(Uint32(mDesc.size()), inMaxSize);
        std::memcpy(outText, mDesc.data(), n);
        return n;
    }
    std::string mDesc;
};

TEST_F(ToolbarWin, UpdateInfoBarReadsTheApplication)
{
    CMyConnectedInfoView* line = mWin->mViews.connectInfo;
    auto text = [](const TPtrObj* inData, Uint32 inSize) { return std::string(static_cast<const char*>(inData), inSize); };
    mWin->UpdateInfoBar();
    EXPECT_EQ(text(line->mText, line->mTextSize), "Not Connected    Tasks: 0 Active, 0 Queued    ");
    EXPECT_EQ(line->mAltText, nullptr) << "no task: no alternate text";

    mApp->mIsConnected = true;
    std::memcpy(mApp->mServerName, "\x0C" "Quorvel Test", 13);
    mApp->mActiveTaskCount = 1;
    {
        CDescribedTask first("Getting the file list of Public"), second("Later");
        mWin->UpdateInfoBar();
        EXPECT_EQ(text(line->mText, line->mTextSize),
                  "Connected to: Quorvel Test    0 Users Online    Tasks: 1 Active, 0 Queued    ");
        EXPECT_EQ(text(line->mAltText, line->mAltTextSize), "Getting the file list of Public");
    }
}

TEST_F(ToolbarWin, AClickOnTheConnectionLineReachesTheApplication)
{
    mApp->mToolsWin = mWin.get();
    CDescribedTask task("Connecting to Server...");
    mWin->UpdateInfoBar();
    Activate(*mWin->mContainerView);
    mWin->mContainerView->MouseDown(Mouse(20, 38));
    mWin->mContainerView->MouseUp(Mouse(20, 38));
    EXPECT_FALSE(mWin->mViews.connectInfo->IsAltTextShown()) << "the hit is queued, not handled in the view";
    EXPECT_TRUE(RunLoopUntil([&] { return mWin->mViews.connectInfo->IsAltTextShown(); }, 2000));
    mApp->mToolsWin = nullptr;
}

class ConnectionLine : public testing::Test {
protected:
    ConnectionLine() : mLine(&mHandler, SRect(0, 0, 300, 15), SPText("Not Connected"), nullptr)
    {
        Activate(mLine);
    }

    std::string Drawn()
    {
        StImage image(300, 15);
        mLine.Draw(image, mLine.mBounds, 8);
        std::string px;
        for (Int32 x = 4; x < 200; x++)
            px += image.Pixel(x, 7) == RGB(0, 0, 0) ? '#' : '.';
        return px;
    }

    CLogHandler mHandler;
    CMyConnectedInfoView mLine;
};

TEST_F(ConnectionLine, AClickShowsTheAlternateTextForTwoSecondsAndASecondEndsIt)
{
    const std::string main = Drawn();
    mLine.ShowAltText();
    EXPECT_FALSE(mLine.IsAltTextShown()) << "no alternate text: nothing to show";

    mLine.SetAltText("Connecting to Server...", 23);
    mLine.ShowAltText();
    ASSERT_TRUE(mLine.IsAltTextShown());
    EXPECT_NE(Drawn(), main);
    RunLoopFor(300);
    EXPECT_TRUE(mLine.IsAltTextShown());
    EXPECT_TRUE(RunLoopUntil([&] { return !mLine.IsAltTextShown(); }, 5000)) << "it ends by itself";
    EXPECT_EQ(Drawn(), main);

    mLine.ShowAltText();
    mLine.ShowAltText();    // the second click ends it at once
    EXPECT_TRUE(RunLoopUntil([&] { return !mLine.IsAltTextShown(); }, 200));
}

TEST_F(ConnectionLine, ANewMainTextDuringTheAlternateIsKeptAndShownAfter)
{
    mLine.SetAltText("Logging in...", 13);
    mLine.ShowAltText();
    const std::string alt = Drawn();
    mHandler.mRefreshes.clear();
    mLine.SetText("Connected to: S", 15);
    EXPECT_TRUE(mHandler.mRefreshes.empty()) << "replaced, not redrawn";
    EXPECT_EQ(Drawn(), alt);
    mLine.ShowAltText();
    ASSERT_TRUE(RunLoopUntil([&] { return !mLine.IsAltTextShown(); }, 1000));
    EXPECT_FALSE(mHandler.mRefreshes.empty());
    EXPECT_EQ(std::string(static_cast<const char*>(mLine.mText), mLine.mTextSize), "Connected to: S");
    mLine.SetText(nullptr, 0);
    EXPECT_EQ(mLine.mText, nullptr);
}

TEST_F(ConnectionLine, APressReportsAnActivateHit)
{
    mLine.mID = kCmdConnectInfo;
    mLine.MouseDown(Mouse(10, 5));
    ASSERT_EQ(mHandler.mHits.size(), 1u);
    EXPECT_EQ(mHandler.mHits[0].id, kCmdConnectInfo);
    EXPECT_EQ(mHandler.mHits[0].type, Uint32(hitType_Activate));
    EXPECT_EQ(mHandler.mHits[0].part, 1u);
}

} // namespace
