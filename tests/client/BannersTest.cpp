// Banners against a fake web server: the rotation and its cache, the timing page, banner links followed to the browser, the server's banner by URL and by transfer, and the rotation's steps.
#include "AppFixture.h"

#include "CMyNewToolbarWin.h"
#include "CTempFile.h"
#include "FakeWebServer.h"
#include "PictureBuilders.h"
#include "QuorvelMessages.h"
#include "QuorvelWebAddresses.h"
#include "QuorvelWebTasks.h"
#include "UEditText.h"
#include "UMemory.h"
#include "UTimer.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the toolbar's banners against web servers inside the test. The fixture enters the servers'
// addresses as the banner hosts, makes a toolbar without starting the application up, and puts
// RecordLaunch in the place of the browser, so an opened link ends up in gLaunched. A test lays
// its routes first, starts a fetch or a launch, runs the loop until the effect shows, and then
// checks what the servers were asked. The addresses and the launch procedure are global, so
// TearDown puts both back.
const char kBannerPath[] = "/cgi-bin/network/banner.cgi";

std::string Bmp(Int32 inWidth, Int32 inHeight, char inBlue)
{
    // Rows of a BMP are padded to a multiple of four bytes: 30 pixels take 90 bytes, and (90 + 3)
    // & ~3 makes 92.
    const Uint32 rowSize = (Uint32(inWidth) * 3 + 3) & ~3u;
    std::string row(rowSize, '\0');
    // A pixel is stored as blue, green, red, so writing only its first byte gives a plain blue;
    // the rest of the row, padding included, stays 0.
    for (Int32 x = 0; x < inWidth; x++)
        row[x * 3] = inBlue;
    std::string rows;
    for (Int32 y = 0; y < inHeight; y++)
        rows += row;
    return BmpFile(inWidth, inHeight, 24, "", rows);
}

// Turns a length-prefixed string into a std::string; the first byte is the length and not part of
// the text.
std::string Text(const Uint8* inText)
{
    return std::string(reinterpret_cast<const char*>(inText + 1), inText[0]);
}

std::string HdlBytes(THdlObj* inHdl)
{
    // A null handle reads as no bytes, so a picture without a link compares equal to "".
    if (!inHdl)
        return "";
    std::string bytes(UMemory::GetSize(inHdl), '\0');
    UMemory::Read(inHdl, 0, bytes.data(), Uint32(bytes.size()));
    return bytes;
}

// Global because the launch procedure is a plain function and cannot reach the fixture. SetUp
// empties it for each test.
std::vector<std::string> gLaunched;

bool RecordLaunch(const void* inText, Uint32 inSize, Uint32*, Uint32*)
{
    // Takes the given size, as nothing here promises a terminator after the text. The answer true
    // reports the launch as done.
    gLaunched.emplace_back(static_cast<const char*>(inText), inSize);
    return true;
}

class Banners : public CMyAppTest {
protected:
    void SetUp() override
    {
        // The base makes mApp, which the toolbar line below needs.
        CMyAppTest::SetUp();
        gLaunched.clear();
        mSavedLaunch = gLaunchURLProc;
        gLaunchURLProc = RecordLaunch;
        PointBannersAt(mWeb);
        mApp->mToolsWin = new CMyNewToolbarWin;
    }
    void TearDown() override
    {
        gLaunchURLProc = mSavedLaunch;
        CMyAppTest::TearDown();
        UMyWebAddresses::Reset();
    }
    static void PointBannersAt(CFakeWebServer& inWeb)
    {
        std::string settings;
        // The six banner entries all lead to one server, so whichever page the rotation is at, the
        // request arrives there.
        for (int i = 0; i < 6; i++)
            settings += "banner" + std::to_string(i) + " " + inWeb.HostAndPort() + "\n";
        // Names under .example are reserved and belong to no real site, so the update address
        // leads nowhere.
        settings += "community " + inWeb.HostAndPort() + "\nupdate http://update.example/get\n";
        UMyWebAddresses::Read(settings.data(), Uint32(settings.size()));
    }
    // The picture the toolbar shows: its link, or "" without one.
    std::string ShownLink()
    {
        // One test deletes the toolbar, hence the check before the view is read.
        CImageView* view = mApp->mToolsWin ? mApp->mToolsWin->mImageView : nullptr;
        return view && view->IsURL() ? HdlBytes(view->mURL) : "";
    }
    Int32 ShownWidth()
    {
        CImageView* view = mApp->mToolsWin->mImageView;
        return view ? view->mBounds.GetWidth() : 0;
    }
    // Tells whether the tasks in the list finished before the time ran out; an empty list counts
    // as idle. Callers that drop the result rely on their own checks afterwards.
    bool AwaitIdle()
    {
        return RunLoopUntil([&] {
            // The list is counted from 1, and the null returned for a number beyond its end stops
            // the loop.
            for (Uint32 i = 1; CMyTask* t = mApp->mTaskList.GetItem(i); i++)
                if (!t->IsFinished())
                    return false;
            return true;
        }, 8000);
    }

    TLaunchURLProc mSavedLaunch = nullptr;
    // the servers outlive the client's requests, which TearDown ends
    CFakeWebServer mWeb;
    CFakeWebServer mOther;
};

// A page with everything the rotation reads: periods and ratios in a comment, the address of the
// next page, and a linked picture. Its addresses are relative, so the tests also see how they are
// resolved.
std::string BannerPage(const std::string& inPicture, const std::string& inMore = "")
{
    return "<html><!-- QVBANNERTIME APP=\"60\" SERV=\"120\" TRAK=\"30\" SERV_RATIO=\"2\" TRAK_RATIO=\"3\" -->"
           "<META HTTP-EQUIV=\"REFRESH\" CONTENT=\"300; URL=next.cgi\">"
           "<a href=\"/click?ad=1\" resolvelevel=\"2\"><img src=\"" +
           inPicture + "\" alt=\"Our ad\"></a>" + inMore + "</html>";
}

// --- the rotation

TEST_F(Banners, ARotationPageSetsTimingAndShowsItsPictureThenAgainFromTheCache)
{
    const std::string picture = Bmp(300, 40, char(0xC0));
    mWeb.Route(kBannerPath, CFakeWebServer::Page(BannerPage("pics/ad.bmp")));
    mWeb.Route("/cgi-bin/network/pics/ad.bmp", [&](const std::string& inHead) {
        // The answer without a picture goes out only to a conditional request. A client that asks
        // this way must still hold its copy, or it has nothing to show.
        if (!CFakeWebServer::Header(inHead, "If-Modified-Since").empty())
            return CFakeWebServer::NotModified();
        return CFakeWebServer::Page(picture, "image/bmp", "Last-Modified: Tue, 01 Dec 2026 10:00:00 GMT\r\n");
    });

    mApp->GetRemoteBanner();
    ASSERT_TRUE(RunLoopUntil([&] { return !ShownLink().empty(); }, 8000)) << "no banner was shown";
    // The page's link was only a path; it is completed with the host the page came from.
    EXPECT_EQ(ShownLink(), mWeb.URL("/click?ad=1"));
    EXPECT_EQ(ShownWidth(), 300);
    // The page gives its periods in seconds, the application keeps milliseconds: 60 becomes 60000.
    EXPECT_EQ(mApp->mAppTime, 60000u);
    EXPECT_EQ(mApp->mServTime, 120000u);
    EXPECT_EQ(mApp->mTrakTime, 30000u);
    EXPECT_EQ(mApp->mServRatio, 2u);
    EXPECT_EQ(mApp->mTrakRatio, 3u);
    // Relative to the page's own folder: next.cgi replaces banner.cgi at the end of the path.
    EXPECT_EQ(Text(mApp->mBannerURL), mWeb.URL("/cgi-bin/network/next.cgi"));
    EXPECT_TRUE(mApp->mIsAppBanner);
    EXPECT_EQ(mApp->mTempBannerList.mCount, 1u);

    std::vector<std::string> heads = mWeb.Heads();
    // One request for the page and one for its picture. The picture's was unconditional, since
    // nothing was in the cache yet.
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(CFakeWebServer::Header(heads[0], "User-Agent"), "Quorvel/1.7.2GM - 0920 (Win32; U; i386)");
    EXPECT_EQ(CFakeWebServer::Header(heads[0], "Referer"), mWeb.URL(kBannerPath));
    EXPECT_EQ(CFakeWebServer::Header(heads[1], "If-Modified-Since"), "");

    // the next page names the same picture: asked for conditionally, the copy is shown
    mWeb.Route("/cgi-bin/network/next.cgi", CFakeWebServer::Page(BannerPage("pics/ad.bmp")));
    // Without its view the toolbar shows no link, so the wait below can end only when a picture is
    // set anew.
    delete mApp->mToolsWin->mImageView;
    mApp->mToolsWin->mImageView = nullptr;
    AwaitIdle();
    mApp->GetRemoteBanner();
    ASSERT_TRUE(RunLoopUntil([&] { return !ShownLink().empty(); }, 8000)) << "the cached banner was not shown";
    heads = mWeb.Heads();
    // Two more requests, the next page and the picture again; heads[3] is the picture's.
    ASSERT_EQ(heads.size(), 4u);
    // The date goes back just as the server sent it, with the size of the kept copy appended as
    // the length.
    EXPECT_EQ(CFakeWebServer::Header(heads[3], "If-Modified-Since"),
              "Tue, 01 Dec 2026 10:00:00 GMT; length=" + std::to_string(picture.size()));
    EXPECT_EQ(ShownWidth(), 300);
}

TEST_F(Banners, TheSameNameOnTwoHostsIsTwoPictures)
{
    CFakeWebServer& other = mOther;
    // Different widths tell the two pictures apart once they are in the toolbar.
    const std::string a = Bmp(120, 30, char(0x10)), b = Bmp(200, 30, char(0x20));
    mWeb.Route(kBannerPath, CFakeWebServer::Page("<img src=\"" + other.URL("/b.bmp") + "\">"));
    other.Route("/b.bmp", CFakeWebServer::Page(a, "image/bmp", "Last-Modified: Mon, 30 Nov 2026 10:00:00 GMT\r\n"));
    mApp->GetRemoteBanner();
    ASSERT_TRUE(RunLoopUntil([&] { return ShownWidth() == 120; }, 8000));
    AwaitIdle();

    // a page of the second host names its own "b.bmp": nothing of the first host's is asked for
    PointBannersAt(other);
    // Sets the length byte to 0, which empties the stored address of the next page, so nothing
    // from the first host's pages is carried over.
    mApp->mBannerURL[0] = 0;
    other.Route(kBannerPath, CFakeWebServer::Page("<img src=\"/b2/../b.bmp\">"));
    other.Route("/b.bmp", [&](const std::string& inHead) {
        return CFakeWebServer::Header(inHead, "If-Modified-Since").empty() ? CFakeWebServer::Page(b, "image/bmp")
                                                                              : CFakeWebServer::NotModified();
    });
    // If the first host were asked for its picture after all, it would answer without one, and the
    // count at the end would show the request.
    mWeb.Route("/b.bmp", CFakeWebServer::NotModified());
    mApp->GetRemoteBanner();
    AwaitIdle();
    // both keys are whole addresses; the second page's is its own host's
    EXPECT_EQ(mApp->mTempBannerList.mCount, 1u + (other.Count("/b.bmp") > 1 ? 1u : 0u));
    EXPECT_EQ(mWeb.Count("/b.bmp"), 0u);
}

TEST_F(Banners, TheCacheKeepsTheNewestTwentyPictures)
{
    const std::string picture = Bmp(40, 40, char(0x30));
    // Five more than the cache holds, so pictures 0 to 4 drop out and 5 is the oldest left. The
    // two searches below test both sides of that border.
    for (int i = 0; i < 25; i++) {
        std::string key = P("http://h/" + std::to_string(i) + ".bmp");
        mApp->SetBannerImage(picture.data(), Uint32(picture.size()), 'BMP ', PS(key), nullptr, nullptr, 0, false,
                             PS(P("date " + std::to_string(i))));
    }
    EXPECT_EQ(mApp->mTempBannerList.mCount, 20u);
    Uint8 info[64];
    Uint32 size;
    EXPECT_FALSE(mApp->SearchTempBanner(PS(P("http://h/4.bmp")), nullptr, nullptr, 0, info, size));
    // A hit does more than answer: it makes the copy the current banner picture, with the link and
    // level given in this call, and returns the stored date and size. The checks below go through
    // these effects one by one.
    ASSERT_TRUE(mApp->SearchTempBanner(PS(P("http://h/5.bmp")), PS(P("http://link")), nullptr, 3, info, size));
    EXPECT_EQ(Text(info), "date 5");
    EXPECT_EQ(size, picture.size());
    EXPECT_EQ(HdlBytes(mApp->mBannerImage), picture);
    EXPECT_EQ(mApp->mBannerImageType, Uint32('BMP '));
    EXPECT_EQ(Text(mApp->mBannerImageURL), "http://link");
    EXPECT_EQ(mApp->mBannerResolveLevel, 3);

    // the same key again replaces its copy; no cache leaves the copies alone
    std::string key = P("http://h/5.bmp");
    // A different size for the same key makes the replacement visible: 10 is found afterwards, and
    // the count stays at 20.
    mApp->SetBannerImage(picture.data(), 10, 'BMP ', PS(key), nullptr, nullptr, 0, false, nullptr);
    // The true before the date keeps this picture out of the cache. Otherwise it would push out
    // the oldest copy, the very one searched for next.
    mApp->SetBannerImage(picture.data(), 12, 'BMP ', PS(P("http://h/new")), nullptr, nullptr, 0, true, nullptr);
    EXPECT_EQ(mApp->mTempBannerList.mCount, 20u);
    ASSERT_TRUE(mApp->SearchTempBanner(PS(key), nullptr, nullptr, 0, info, size));
    EXPECT_EQ(size, 10u);
    mApp->DeleteAllTempBanner();
    EXPECT_EQ(mApp->mTempBannerList.mCount, 0u);
}

TEST_F(Banners, PagesWithoutAPictureAreTriedOnceRoundTheSixPerPeriod)
{
    // every page an error page: no picture anywhere
    mApp->GetRemoteBanner();
    RunLoopFor(2500);
    // A range, not an exact number: at most one request more than the six addresses, and at least
    // two, which shows that the rotation went on after the first error page.
    EXPECT_LE(mWeb.Heads().size(), 7u);
    EXPECT_GE(mWeb.Heads().size(), 2u);
    // Taken once the round is over; any request during the further second would make the count
    // differ.
    const size_t before = mWeb.Heads().size();
    RunLoopFor(1000);
    EXPECT_EQ(mWeb.Heads().size(), before) << "the rotation kept fetching";
    // the built-in picture stands meanwhile
    EXPECT_EQ(ShownLink(), Text(UMyWebAddresses::Get().makerSite));
}

TEST_F(Banners, BadPicturesAndPagesLeaveTheBanner)
{
    // The built-in picture is the known state that a failed fetch must leave as it is, so its link
    // and width are noted first.
    mApp->GetResourceBanner();
    const std::string builtIn = ShownLink();
    ASSERT_FALSE(builtIn.empty()) << "the built-in picture is missing";
    const Int32 width = ShownWidth();
    mWeb.Route(kBannerPath, CFakeWebServer::Page(BannerPage("bad.bmp")));
    // The two letters at the front and the content type are those of a BMP, so the bytes fail only
    // when they are read as a picture.
    mWeb.Route("/cgi-bin/network/bad.bmp", CFakeWebServer::Page("BM not a picture", "image/bmp"));
    mApp->GetRemoteBanner();
    // Waits for the request itself. Without this the banner could be unchanged merely because the
    // bad picture had not been fetched yet.
    ASSERT_TRUE(RunLoopUntil([&] { return mWeb.Count("/cgi-bin/network/bad.bmp") == 1; }, 8000));
    AwaitIdle();
    EXPECT_EQ(ShownWidth(), width);
    EXPECT_EQ(ShownLink(), builtIn);
}

// --- the steps of the rotation

TEST_F(Banners, TheServersPictureComesAfterRatioWebBanners)
{
    const std::string picture = Bmp(100, 20, char(0x40));
    mApp->mIsConnected = mApp->mIsAgreed = true;
    mApp->SetAgreementImage(picture.data(), Uint32(picture.size()), 'BMP ', PS(P("http://server/link")), nullptr, 0);
    // After three calls that leave the turn to web banners the fourth shows the server's picture,
    // and the count begins again. Eight calls therefore give true at the fourth and the eighth.
    mApp->mServRatio = 3;
    std::vector<bool> shown;
    for (int i = 0; i < 8; i++)
        shown.push_back(mApp->DoCheckServerBanner());
    EXPECT_EQ(shown, std::vector<bool>({false, false, false, true, false, false, false, true}));
    EXPECT_EQ(ShownLink(), "http://server/link");

    // not agreed, or a picture still behind a page: never
    mApp->mIsAgreed = false;
    // Five calls are more than the full turn of four, so the server's picture would have come up
    // if it were allowed.
    for (int i = 0; i < 5; i++)
        EXPECT_FALSE(mApp->DoCheckServerBanner());
    mApp->mIsAgreed = true;
    // With this type the picture is still only the address of a page, so there is nothing to show
    // yet.
    mApp->mAgreementImageType = 'URL ';
    for (int i = 0; i < 5; i++)
        EXPECT_FALSE(mApp->DoCheckServerBanner());
    // The flags were set by hand with no connection behind them, so they are cleared before the
    // fixture takes the application down.
    mApp->mIsConnected = mApp->mIsAgreed = false;
}

TEST_F(Banners, TheDefaultPagesGoRoundInACycleOfSix)
{
    std::vector<int> pages;
    mApp->mDefaultBannerCount = 3;
    for (int i = 0; i < 8; i++) {
        // Both values are set again before each call, so that the calls differ only in the page
        // count, which is carried from one to the next.
        mApp->mDefaultPagesFetched = 0;
        mApp->mIsAppBanner = true;
        mApp->DoShowBannerToolbar(false);
        pages.push_back(mApp->mDefaultBannerCount);
    }
    // Beginning at 3, each call moves on by one, and after 5 comes 0.
    EXPECT_EQ(pages, std::vector<int>({4, 5, 0, 1, 2, 3, 4, 5}));
    // a change not yet due drops the pending picture only
    mApp->mIsAppBanner = false;
    // A banner that started just now has not had its time, so the call below must not move on to
    // another page.
    mApp->mBannerStartTime = UDateTime::GetMilliseconds();
    const std::string picture = Bmp(100, 20, char(0x40));
    mApp->SetBannerImage(picture.data(), Uint32(picture.size()), 'BMP ', nullptr, nullptr, nullptr, 0, true, nullptr);
    mApp->DoShowBannerToolbar(false);
    // The waiting picture is gone while the page count still has the 5 from the loop above.
    EXPECT_EQ(mApp->mBannerImage, nullptr);
    EXPECT_EQ(mApp->mDefaultBannerCount, 5);
}

// --- banner links

TEST_F(Banners, ALinkFollowsAtMostItsLevelOfRedirectsAndOpensTheLastUnrequested)
{
    mWeb.Route("/a", CFakeWebServer::Redirect("/b"));
    mWeb.Route("/b", CFakeWebServer::Redirect(mWeb.URL("/c")));
    mWeb.Route("/c", CFakeWebServer::Redirect("/d"));
    // Level 2 allows two requests. /a and /b are asked and each redirects; /c is then opened
    // without being asked, so its own redirect to /d is left for the browser.
    mApp->LaunchUrl(PS(P(mWeb.URL("/a"))), 2);
    ASSERT_TRUE(RunLoopUntil([&] { return !gLaunched.empty(); }, 8000));
    EXPECT_EQ(gLaunched, std::vector<std::string>({mWeb.URL("/c")}));
    EXPECT_EQ(mWeb.Paths(), std::vector<std::string>({"/a", "/b"}));

    // level 0 opens nothing and asks nothing
    gLaunched.clear();
    mApp->LaunchUrl(PS(P(mWeb.URL("/a"))), 0);
    // Leaves time for a request or launch that should not happen. The two paths counted below are
    // those of the first launch.
    RunLoopFor(200);
    EXPECT_TRUE(gLaunched.empty());
    EXPECT_EQ(mWeb.Paths().size(), 2u);
}

TEST_F(Banners, ALinkThatStopsRedirectingOpensWhereItStoppedAndOtherSchemesOpenAtOnce)
{
    mWeb.Route("/a", CFakeWebServer::Redirect("/page"));
    mWeb.Route("/page", CFakeWebServer::Page("<html>landing</html>"));
    mWeb.Route("/m", CFakeWebServer::Redirect("mailto:ads@example.com"));
    // Five levels are more than the chain needs. /page answers without a redirect, so it is the
    // address that opens.
    mApp->LaunchUrl(PS(P(mWeb.URL("/a"))), 5);
    ASSERT_TRUE(RunLoopUntil([&] { return gLaunched.size() == 1; }, 8000));
    // Started only after the first launch has arrived, which fixes the order of the two entries
    // compared below. The mailto address is no web address to ask, so it opens as soon as the
    // redirect names it.
    mApp->LaunchUrl(PS(P(mWeb.URL("/m"))), 5);
    ASSERT_TRUE(RunLoopUntil([&] { return gLaunched.size() == 2; }, 8000));
    EXPECT_EQ(gLaunched, std::vector<std::string>({mWeb.URL("/page"), "mailto:ads@example.com"}));
}

TEST_F(Banners, AClickOnALinkWithALevelGoesThroughTheRedirects)
{
    mWeb.Route("/a", CFakeWebServer::Redirect("/b"));
    mWeb.Route("/b", CFakeWebServer::Page("<html>b</html>"));
    const std::string picture = Bmp(100, 20, char(0x40));
    THdlObj* hdl = UMemory::NewHandle(picture.data(), Uint32(picture.size()));
    ASSERT_TRUE(mApp->mToolsWin->SetImageHdl(hdl, 'BMP ', PS(P(mWeb.URL("/a"))), nullptr, 1));
    // The test gives back its own handle before the click, so the click must work without it.
    UMemory::Dispose(hdl);
    // The cast is needed because the toolbar holds its view under a more general type. Level 1
    // allows one request: /a is asked and the address it names is opened.
    static_cast<CMyImageView*>(mApp->mToolsWin->mImageView)->LaunchURL();
    ASSERT_TRUE(RunLoopUntil([&] { return !gLaunched.empty(); }, 8000));
    EXPECT_EQ(gLaunched, std::vector<std::string>({mWeb.URL("/b")}));
}

// --- the new version

TEST_F(Banners, OnlyARotationPageOfABannerHostAnnouncesANewVersionOncePerRun)
{
    CFakeWebServer& stranger = mOther;
    // without the toolbar the rotation does not go on to the next page
    delete mApp->mToolsWin;
    mApp->mToolsWin = nullptr;
    const std::string marked = "<html><UPDATE_QUORVEL_VERSION></html>";
    mWeb.Route(kBannerPath, CFakeWebServer::Page(marked));
    stranger.Route("/p", CFakeWebServer::Page(marked));
    // the box is answered Cancel: nothing is unpacked
    BoxAnswer() = 2;
    // a page of another host, and a page for the server's banner: nothing
    new CMyGetBannerTask(nullptr, PS(P(stranger.URL("/p"))), kMsgShowBanner);
    // The host is right here but the message is not: a page fetched for the server's banner does
    // not announce a version, even with the mark in it.
    new CMyGetBannerTask(nullptr, PS(P(mWeb.URL(kBannerPath))), kMsgShowServerBanner);
    AwaitIdle();
    // The box may come up only after the task has finished, so an idle list alone does not prove
    // that none was shown.
    RunLoopFor(200);
    EXPECT_TRUE(ShownBoxes().empty());
    // a rotation page of a banner host: asked once, however often it says so
    new CMyGetBannerTask(nullptr, PS(P(mWeb.URL(kBannerPath))), kMsgShowBanner);
    // Two pages carry the mark in the same run, and the count below must still be one.
    new CMyGetBannerTask(nullptr, PS(P(mWeb.URL(kBannerPath))), kMsgShowBanner);
    AwaitIdle();
    // The result is not used here; if no box comes in time, the count checked below fails.
    RunLoopUntil([&] { return !ShownBoxes().empty(); }, 2000);
    RunLoopFor(200);
    ASSERT_EQ(ShownBoxes().size(), 1u);
    EXPECT_EQ(ShownBoxes()[0], "There is a new version of Quorvel Client.\r\rClick \"Ok\" to begin the download.");
}

}  // namespace
