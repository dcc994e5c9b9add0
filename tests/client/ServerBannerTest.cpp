// The server's own banner: 122 by URL and by transfer (212, kind 2), its limits and failures, and 109's picture behind a page.
#include "AppFixture.h"

#include "CMyNewToolbarWin.h"
#include "FakeBanner.h"
#include "FakeWebServer.h"
#include "PictureBuilders.h"
#include "QuorvelWebAddresses.h"
#include "QuorvelWebTasks.h"
#include "UMemory.h"

#include <string>

namespace {

// Logs the client in to a fake server, pushes banners or agreements to it and checks what becomes
// of the picture. A picture comes over a transfer connection, by way of a web page, or inside the
// agreement itself; the tests then look at the bytes the application holds and at the link in the
// toolbar's image view. Replies and web routes must be installed before the push or connect that
// leads to them. The web addresses are set through static calls and outlive a test, so TearDown
// resets them.
std::string Bmp(Int32 inWidth, Int32 inHeight)
{
    // Rows of a BMP are padded to a multiple of 4 bytes. A width of 220 gives 660 and needs no
    // padding; a width of 1 would give 3 and round up to 4.
    const Uint32 rowSize = (Uint32(inWidth) * 3 + 3) & ~3u;
    std::string rows(rowSize * Uint32(inHeight), '\x50');
    return BmpFile(inWidth, inHeight, 24, "", rows);
}

// A null handle gives an empty string, so that comparing it with a picture fails with a message
// instead of reading through null.
std::string HdlBytes(THdlObj* inHdl)
{
    if (!inHdl)
        return "";
    std::string bytes(UMemory::GetSize(inHdl), '\0');
    UMemory::Read(inHdl, 0, bytes.data(), Uint32(bytes.size()));
    return bytes;
}

class ServerBanner : public CMyAppTest {
protected:
    void SetUp() override
    {
        CMyAppTest::SetUp();
        mServer = NewServerWithTransferPort(mTransfer);
        ASSERT_TRUE(mServer) << "no pair of free ports";
        mApp->mToolsWin = new CMyNewToolbarWin;
        // the web rotation goes to a page without pictures, so only the server's picture shows
        std::string settings;
        for (int i = 0; i < 6; i++)
            settings += "banner" + std::to_string(i) + " " + mWeb.HostAndPort() + "\n";
        UMyWebAddresses::Read(settings.data(), Uint32(settings.size()));
    }
    void TearDown() override
    {
        CMyAppTest::TearDown();
        UMyWebAddresses::Reset();
    }
    // True once the client is both connected and agreed. The tests with version 151 don't use
    // this, as they install a login handler of their own.
    bool LogInHere(Uint32 inVersion = 149)
    {
        SFakeLogin login;
        login.version = inVersion;
        InstallFakeLogin(*mServer, login);
        const std::string address = P("127.0.0.1:" + std::to_string(mServer->GetPort()));
        mApp->DoConnect(PS(address), nullptr, nullptr, nullptr, false);
        return RunLoopUntil([this] { return mApp->mIsConnected && mApp->mIsAgreed; }, 8000);
    }
    // Empty while there is no view or its picture has no link, so it can be polled before the
    // toolbar has anything to show.
    std::string ShownLink()
    {
        CImageView* view = mApp->mToolsWin->mImageView;
        return view && view->IsURL() ? HdlBytes(view->mURL) : "";
    }
    // Waits until no unfinished banner task of either kind is left. Finished tasks may still be in
    // the list and are passed over; items count from 1 and a null ends the loop.
    bool NoTaskLeft()
    {
        return RunLoopUntil([&] {
            for (Uint32 i = 1; CMyTask* t = mApp->mTaskList.GetItem(i); i++)
                if (!t->IsFinished() && (dynamic_cast<CMyDownloadBannerTask*>(t) || dynamic_cast<CMyGetBannerTask*>(t)))
                    return false;
            return true;
        }, 8000);
    }

    CFakeWebServer mWeb;
    CFakeTransferPort mTransfer;
    std::unique_ptr<CFakeServer> mServer;
};

TEST_F(ServerBanner, APictureComesOverTheTransferConnectionAndIsShown)
{
    ASSERT_TRUE(LogInHere());
    const std::string picture = Bmp(220, 50);
    InstallFakeBannerReply(*mServer, 77, Uint32(picture.size()));
    // more than announced: the extra bytes are dropped
    mTransfer.Serve(2, picture + "extra bytes");
    mServer->Push(kTranServerBanner, FakeServerBanner("BMP ", "http://server.example/"));
    ASSERT_TRUE(RunLoopUntil([&] { return ShownLink() == "http://server.example/"; }, 8000))
        << "the server's banner was not shown";
    EXPECT_EQ(HdlBytes(mApp->mAgreementImage), picture);
    EXPECT_EQ(mApp->mAgreementImageType, Uint32('BMP '));
    ASSERT_EQ(mTransfer.Headers().size(), 1u);
    // The header holds zero bytes, hence the explicit size of 16. 0x4D is 77, the number given in
    // the server's reply, and the 2 matches the kind passed to Serve.
    EXPECT_EQ(mTransfer.Headers()[0], std::string("QRXF\0\0\0\x4d\0\0\0\0\0\x02\0\0", 16));
    // the request carried no fields
    bool found = false;
    for (const SFakeTransaction& t : mServer->GetReceived())
        if (t.type == kTranDownloadBanner)
            found = t.fields.empty();
    EXPECT_TRUE(found);
}

TEST_F(ServerBanner, NothingOrTooMuchOrARefusalEndsQuietly)
{
    ASSERT_TRUE(LogInHere());
    struct SCase {
        Uint32 size;
        Uint32 error;
    };
    // Size 0, one byte above 8 MiB and an error reply must each stop before a transfer connection
    // is opened; the count of 0 below covers all three.
    for (SCase c : {SCase{0, 0}, SCase{8 * 1024 * 1024 + 1, 0}, SCase{100, 5}}) {
        InstallFakeBannerReply(*mServer, 9, c.size, c.error);
        // Taken before the push. Without the wait for a new request, NoTaskLeft could pass before
        // the client had begun its task.
        const size_t before = mServer->GetReceivedCount();
        mServer->Push(kTranServerBanner, FakeServerBanner("JPEG", ""));
        ASSERT_TRUE(RunLoopUntil([&] { return mServer->GetReceivedCount() > before; }));
        EXPECT_TRUE(NoTaskLeft()) << c.size;
        EXPECT_EQ(mApp->mAgreementImage, nullptr) << c.size;
    }
    EXPECT_EQ(mTransfer.ConnectionCount(), 0u);
    EXPECT_TRUE(mApp->mIsConnected);
}

TEST_F(ServerBanner, ACutOffPictureIsDroppedAndANewerBannerEndsTheDownload)
{
    ASSERT_TRUE(LogInHere());
    const std::string picture = Bmp(220, 50);
    InstallFakeBannerReply(*mServer, 5, Uint32(picture.size()));
    mTransfer.Serve(2, picture.substr(0, 100));
    mServer->Push(kTranServerBanner, FakeServerBanner("BMP ", "http://cut/"));
    ASSERT_TRUE(RunLoopUntil([&] { return mTransfer.ConnectionCount() == 1; }, 8000));
    EXPECT_TRUE(NoTaskLeft());
    EXPECT_EQ(mApp->mAgreementImage, nullptr);
    EXPECT_NE(ShownLink(), "http://cut/");

    // a download under way ends when the server sends another banner
    mTransfer.Serve(2, "");
    InstallFakeBannerReply(*mServer, 6, 1000);
    mServer->Push(kTranServerBanner, FakeServerBanner("BMP ", "http://first/"));
    // The connection count runs on through the test, so 2 means that this download has connected;
    // only then does the next push meet it under way.
    ASSERT_TRUE(RunLoopUntil([&] { return mTransfer.ConnectionCount() == 2; }, 8000));
    mServer->Push(kTranServerBanner, FakeServerBanner("TIFF", "http://second/"));
    EXPECT_TRUE(NoTaskLeft());
    EXPECT_EQ(mApp->mAgreementImage, nullptr);
    EXPECT_EQ(mApp->mAgreementImageType, 0u);
}

TEST_F(ServerBanner, APictureByURLIsFetchedWithTheServerAsReferer)
{
    ASSERT_TRUE(LogInHere());
    const std::string picture = Bmp(300, 60);
    mWeb.Route("/server.html", CFakeWebServer::Page("<a href=\"go.html\"><img src=\"pic.bmp\" alt=\"Ours\"></a>"));
    mWeb.Route("/pic.bmp", CFakeWebServer::Page(picture, "image/bmp"));
    mServer->Push(kTranServerBanner, FakeServerBanner("URL ", mWeb.URL("/server.html")));
    // The link go.html is relative and gets resolved against the address of the page.
    ASSERT_TRUE(RunLoopUntil([&] { return ShownLink() == mWeb.URL("/go.html"); }, 8000));
    EXPECT_EQ(HdlBytes(mApp->mAgreementImage), picture);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mApp->mAgreementImageComment + 1),
                          mApp->mAgreementImageComment[0]),
              "Ours");
    // The toolbar's own rotation is pointed at the same web server, so the page's request is
    // searched for and not taken to be the first.
    const std::vector<std::string> heads = mWeb.Heads();
    size_t page = 0;
    while (page < heads.size() && heads[page].find("/server.html") == std::string::npos)
        page++;
    ASSERT_LT(page, heads.size());
    EXPECT_EQ(CFakeWebServer::Header(heads[page], "Referer"), "127.0.0.1");
    // a 122 of kind "URL " without an address, or of another scheme, changes nothing
    mServer->Push(kTranServerBanner, FakeServerBanner("URL ", ""));
    mServer->Push(kTranServerBanner, FakeServerBanner("URL ", "file:///c:/x.bmp"));
    EXPECT_TRUE(NoTaskLeft());
}

TEST_F(ServerBanner, AnAgreementPictureBehindAPageIsFetchedBeforeTheAgreementShows)
{
    const std::string picture = Bmp(100, 40);
    mWeb.Route("/agree.html", CFakeWebServer::Page("<img src=\"a.bmp\">"));
    mWeb.Route("/a.bmp", CFakeWebServer::Page(picture, "image/bmp"));
    SFakeLogin login;
    login.version = 151;
    InstallFakeLogin(*mServer, login);
    // the login's own 109 is replaced by one with a picture behind a page
    mServer->On(kTranLogin, [&](CFakeConnection& conn, const SFakeTransaction& req) {
        conn.Reply(req, {FakeInteger(kFieldVersion, 151)});
        conn.Push(kTranShowAgreement, FakeAgreementWithBanner("Be kind.", 1, "", mWeb.URL("/agree.html")));
    });
    const std::string address = P("127.0.0.1:" + std::to_string(mServer->GetPort()));
    mApp->DoConnect(PS(address), nullptr, nullptr, nullptr, false);
    // the agreement window opens with the picture once it is there, and the user agrees
    SModalAnswers answers;
    // Has to be in place before the loop runs, since the agreement window is answered from inside
    // it, and has to stay until the client has agreed.
    StModalAnswerer user(answers);
    ASSERT_TRUE(RunLoopUntil([&] { return mApp->mIsAgreed; }, 8000));
    EXPECT_EQ(answers.agreement, 1);
    EXPECT_EQ(HdlBytes(mApp->mAgreementImage), picture);
    EXPECT_EQ(mApp->mAgreementImageType, Uint32('BMP '));
    // agreed with the picture shown: it goes on to the toolbar
    EXPECT_TRUE(RunLoopUntil([&] {
        // This picture came without a link, so ShownLink can't tell that it arrived; its width of
        // 100 does.
        CImageView* view = mApp->mToolsWin->mImageView;
        return view && view->mBounds.GetWidth() == 100;
    }));
}

TEST_F(ServerBanner, WithoutAnAgreementTheServersPictureGoesStraightToTheToolbar)
{
    const std::string picture = Bmp(260, 50);
    SFakeLogin login;
    login.version = 151;
    InstallFakeLogin(*mServer, login);
    mServer->On(kTranLogin, [&](CFakeConnection& conn, const SFakeTransaction& req) {
        conn.Reply(req, {FakeInteger(kFieldVersion, 151)});
        SFakeFields agreement = FakeAgreementWithBanner("", 5, picture, "http://server.example/home");
        // No answerer is set up in this test: with an empty text and this field the client must
        // agree by itself. The picture's bytes travel in the push.
        agreement.push_back(FakeInteger(kFieldNoAgreement, 1));
        conn.Push(kTranShowAgreement, agreement);
    });
    const std::string address = P("127.0.0.1:" + std::to_string(mServer->GetPort()));
    mApp->DoConnect(PS(address), nullptr, nullptr, nullptr, false);
    ASSERT_TRUE(RunLoopUntil([&] { return ShownLink() == "http://server.example/home"; }, 8000))
        << "the server's picture did not reach the toolbar";
    EXPECT_TRUE(RunLoopUntil([&] { return mApp->mIsAgreed; }, 8000));
}

}  // namespace
