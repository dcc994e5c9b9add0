// Tests of UHttpTransact: requests and responses against a real web server and a scripted fake one, and cookies.
#include "EdgeTestUtil.h"
#include "FakeServer.h"
#include "FakeWebServer.h"
#include "NetTestUtil.h"
#include "RealPeer.h"

#include "UApplication.h"
#include "UHttpTransact.h"
#include "UTransport.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Drives UHttpTransact through whole fetches and checks the bodies, state flags, request heads and
// cookies that result. The fixture makes one request object per test; Fetch starts it and runs the
// message loop until it completes or a new refusal is recorded, and Body then reads what arrived.
// The peer is a real web server, a fake one with given responses, or a fake server standing as the
// proxy, whose script stores the heads it reads in mHeads under mLock. Addresses and header values
// pass as length-prefixed strings, which PStr and FromPStr convert; the single length byte limits
// a text to 255 characters.
std::vector<Uint8> PStr(const std::string& inText)
{
    std::vector<Uint8> p(inText.size() + 1);
    p[0] = Uint8(inText.size());
    std::memcpy(p.data() + 1, inText.data(), inText.size());
    return p;
}

std::string FromPStr(const Uint8* inText)
{
    return std::string(reinterpret_cast<const char*>(inText + 1), inText[0]);
}

class HttpClient : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        UApplication::Init();
        UTransport::Init();
    }

    // The cookie list is global, so it is emptied from its last item down until RemoveItem returns
    // null. The handler is set here because StartConnect refuses a request that has none.
    void SetUp() override
    {
        // cookies last for the run, and a run may hold several tests
        while (SHttpCookie* c = _gCookieList.RemoveItem(_gCookieList.mCount))
            CCookieList::DisposeCookie(c);
        mReq = UHttpTransact::New();
        UHttpTransact::SetMessageHandler(mReq, SMessageRecorder::Proc, &mRecorder);
    }
    void TearDown() override { UHttpTransact::Dispose(mReq); }

    // Starts the request and runs the loop until it ends one way or another.
    bool Fetch(const std::string& inURL, Uint16 inVersion = kHttpVersion11, bool inKeepAlive = true)
    {
        std::vector<Uint8> url = PStr(inURL);
        if (!UHttpTransact::StartConnect(mReq, url.data(), inVersion, inKeepAlive, 0))
            return false;
        // The recorder keeps the messages of earlier fetches in the same test, so only a count
        // above this one tells of a new refusal.
        size_t refusedBefore = mRecorder.Count(msg_ConnectionRefused);
        // True says only that the request ended, even by refusal; a test that cares how it ended
        // must ask IsComplete or IsFailed.
        return RunLoopUntil([&] {
            return UHttpTransact::IsComplete(mReq) || mRecorder.Count(msg_ConnectionRefused) > refusedBefore;
        }, 10000);
    }

    // A null result becomes "", so an empty body and no body look the same to the caller.
    std::string Body(Uint32* outType = nullptr)
    {
        Uint32 size, type;
        const void* data = UHttpTransact::ReceiveHttpData(mReq, size, type);
        if (outType)
            *outType = type;
        return data ? std::string(static_cast<const char*>(data), size) : std::string();
    }

    // Servers outlive the request: TearDown closes the client side first, which ends their
    // threads' reads.
    CFakeWebServer& Web(std::vector<std::string> inResponses, bool inCloseAfterEach = false)
    {
        mWeb = std::make_unique<CFakeWebServer>(std::move(inResponses), inCloseAfterEach);
        return *mWeb;
    }

    // Guards mHeads, which the proxy script fills while the test's own thread runs the message
    // loop.
    std::mutex mLock;
    std::vector<std::string> mHeads;
    // Declared after mLock and mHeads so that it is destroyed before them, since its script uses
    // both.
    CFakeServer mPeer;
    std::unique_ptr<CFakeWebServer> mWeb;
    // Built with no text, so the stub reports no proxy and fetches go straight to the server; the
    // cookie tests point it at mPeer instead.
    StTestProxy mNoProxy;
    SMessageRecorder mRecorder;
    THttpTransactObj* mReq = nullptr;
};

const char kOK[] = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 2\r\n\r\nok";

// --- the real web server

class HttpClientRealServer : public HttpClient {
protected:
    // Hides the mWeb of the base class, which stays null here because these tests do not call Web.
    CRealPeer mWeb{"http"};
    std::string URL(const std::string& inPath) { return "http://" + mWeb.GetAddress() + inPath; }
};

TEST_F(HttpClientRealServer, FetchesAPageAChunkedPageARedirectAndACookie)
{
    ASSERT_TRUE(mWeb.IsRunning()) << mWeb.GetError();

    Uint32 type;
    ASSERT_TRUE(Fetch(URL("/page.html")));
    EXPECT_TRUE(UHttpTransact::IsComplete(mReq));
    EXPECT_EQ(Body(&type), "<html>plain page</html>\n");
    EXPECT_EQ(type, Uint32('TEXT'));
    Uint8 date[64];
    EXPECT_TRUE(UHttpTransact::GetLastModified(mReq, date, sizeof(date)));

    std::string expected;
    // Each line is 30 bytes, 12,000 in all, and the numbers would show a piece that was lost,
    // repeated or out of order.
    for (int i = 1; i <= 400; i++) {
        char line[64];
        std::snprintf(line, sizeof(line), "line %04d OF THE chunked page\n", i);
        expected += line;
    }
    ASSERT_TRUE(Fetch("/chunked.html"));        // relative, on the same connection
    EXPECT_EQ(Body(), expected);

    ASSERT_TRUE(Fetch(URL("/old.html")));
    Uint8 location[256];
    // The request reports the redirect but does not follow it, so the test takes the location and
    // fetches it itself.
    ASSERT_TRUE(UHttpTransact::GetLocation(mReq, location, sizeof(location)));
    EXPECT_NE(FromPStr(location).find("/page.html"), std::string::npos);
    ASSERT_TRUE(Fetch(FromPStr(location)));
    EXPECT_EQ(Body(), "<html>plain page</html>\n");

    ASSERT_TRUE(Fetch(URL("/cookie.html"), kHttpVersion10, false));
    SHttpCookie* cookie = nullptr;
    // Zero starts the walk through the list; GetNextCookie moves the index on.
    Uint32 index = 0;
    ASSERT_TRUE(_gCookieList.GetNextCookie(cookie, index));
    // The cookie's text has its length beside it in textSize, whereas domain and path carry theirs
    // in the first byte.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(cookie->text), cookie->textSize), "visit=42");
    EXPECT_EQ(FromPStr(cookie->domain), "127.0.0.1");
    EXPECT_EQ(FromPStr(cookie->path), "/");
}

// --- the request head

TEST_F(HttpClient, WritesTheRequestHeadAndReusesTheConnectionForTheSameHost)
{
    CFakeWebServer& web = Web({"HTTP/1.1 200 OK\r\nLast-Modified: Tue, 01 Dec 2026 10:00:00 GMT\r\n"
                        "Content-Length: 2\r\n\r\nok"});
    std::vector<Uint8> referer = PStr("http://referer/"), agent = PStr("Tester/1.0"), date = PStr("Mon, 30 Nov 2026");
    UHttpTransact::SetReferer(mReq, referer.data());
    UHttpTransact::SetUserAgent(mReq, agent.data());
    // The 512 comes back in the expected head as "; length=512" after the date.
    UHttpTransact::SetLastModified(mReq, date.data(), 512);

    ASSERT_TRUE(Fetch(web.URL("/dir/a.html")));
    EXPECT_EQ(Body(), "ok");
    Uint8 lastModified[64];
    ASSERT_TRUE(UHttpTransact::GetLastModified(mReq, lastModified, sizeof(lastModified)));
    EXPECT_EQ(FromPStr(lastModified), "Tue, 01 Dec 2026 10:00:00 GMT");

    // The relative name takes its directory from the previous address, giving /dir/b.html.
    // Keep-alive stays on although the version drops to 1.0, so the same connection must serve
    // both requests.
    ASSERT_TRUE(Fetch("b.html", kHttpVersion10));
    ASSERT_EQ(web.Heads().size(), 2u);
    std::string first = web.Heads()[0], second = web.Heads()[1];
    std::string host = web.URL("").substr(7);
    // The whole head is compared, so a header that is added, dropped or moved has to be changed
    // here too.
    EXPECT_EQ(first, "GET /dir/a.html HTTP/1.1\r\n"
                     "If-Modified-Since: Mon, 30 Nov 2026; length=512\r\n"
                     "Referer: http://referer/\r\n"
                     "Connection: Keep-Alive\r\n"
                     "User-Agent: Tester/1.0\r\n"
                     "Pragma: no-cache\r\n"
                     "Host: " + host + "\r\n"
                     "Accept: text/*, image/*\r\n"
                     "Accept-Encoding: identity\r\n"
                     "Accept-Language: en\r\n"
                     "Accept-Charset: iso-8859-1,*,utf-8\r\n\r\n");
    // the date served one request only
    EXPECT_EQ(HeadLine(second, ""), "GET /dir/b.html HTTP/1.0");
    // HeadLine gives "" for a missing line, which is what is expected here.
    EXPECT_EQ(HeadLine(second, "If-Modified-Since"), "");
    EXPECT_EQ(web.Connections(), 1u);
}

// One row makes two fetches: previous sets the base, address is resolved against it, and requested
// is the path expected in the second request line. The name becomes part of the test's name, so it
// must be unique and hold only letters and digits.
struct SResolveRow {
    const char* name;
    const char* previous;
    const char* address;
    const char* requested;
};

class HttpResolve : public HttpClient, public testing::WithParamInterface<SResolveRow> {};

TEST_P(HttpResolve, ResolvesAddressesAgainstThePreviousOne)
{
    const SResolveRow& row = GetParam();
    CFakeWebServer& web = Web({kOK});
    ASSERT_TRUE(Fetch(web.URL(row.previous)));
    std::string address = row.address;
    if (address.compare(0, 7, "http://") == 0)
        address = web.URL(address.substr(7));
    ASSERT_TRUE(Fetch(address));
    ASSERT_EQ(web.Heads().size(), 2u);
    EXPECT_EQ(HeadLine(web.Heads()[1], ""), std::string("GET ") + row.requested + " HTTP/1.1");
}

// In the Dots row the single dots vanish and ".." cancels y, so "./x/./y/../z.gif" below /d/
// becomes /d/x/z.gif. A new query replaces the old one and keeps the page, and a fragment is not
// sent.
INSTANTIATE_TEST_SUITE_P(Addresses, HttpResolve, testing::Values(
    SResolveRow{"File", "/d/e/page.html", "pic.gif", "/d/e/pic.gif"},
    SResolveRow{"Up", "/d/e/page.html", "../pic.gif", "/d/pic.gif"},
    SResolveRow{"Root", "/d/e/page.html", "/pic.gif", "/pic.gif"},          // from the root, not one level up
    SResolveRow{"NeverAboveRoot", "/page.html", "../../pic.gif", "/pic.gif"},          // never above the root
    SResolveRow{"Dots", "/d/page.html", "./x/./y/../z.gif", "/d/x/z.gif"},
    SResolveRow{"Query", "/d/page.html?a=1", "?b=2", "/d/page.html?b=2"},
    SResolveRow{"Fragment", "/d/page.html", "next.html#part", "/d/next.html"},
    SResolveRow{"NoPath", "", "http://", "/"}),                                  // a host without a path
    [](const testing::TestParamInfo<SResolveRow>& info) { return std::string(info.param.name); });

TEST_F(HttpClient, RefusesAddressesItCannotUse)
{
    // StartConnect itself must refuse each of these, so no server runs and no loop is needed. The
    // relative name relies on a request that has not fetched anything yet. Port 99999 is above
    // 65535, the largest a port can be.
    const char* bad[] = {
        "relative.html",                        // no previous address
        "ftp://127.0.0.1/file",
        "http://",
        "http://127.0.0.1:99999/",
        "http://127.0.0.1:/",
        "http://127.0.0.1/a b",                 // would split the request line
        "http://127.0.0.1/a\r\nX-Injected: 1",
        "http://user@127.0.0.1/",
    };
    for (const char* url : bad) {
        std::vector<Uint8> p = PStr(url);
        EXPECT_FALSE(UHttpTransact::StartConnect(mReq, p.data(), kHttpVersion11, true, 0)) << url;
    }
    // The address is a usable one this time, so that the refusal comes from the missing handler.
    THttpTransactObj* noHandler = UHttpTransact::New();
    std::vector<Uint8> p = PStr("http://127.0.0.1/");
    EXPECT_FALSE(UHttpTransact::StartConnect(noHandler, p.data(), kHttpVersion11, true, 0));
    UHttpTransact::Dispose(noHandler);
    EXPECT_EQ(RaisedBy([] { UHttpTransact::IsComplete(nullptr); }), kErrBadArgument);
}

// --- reading responses

struct SResponseRow {
    const char* name;
    std::string response;
    // The small sizes, 3 and 2, make the reader meet line ends, chunk sizes and the status line in
    // pieces.
    Uint32 bytesPerWrite;
    // What must be left once the head and the chunk framing are taken off and bytes past the end
    // are dropped.
    std::string body;
    bool notModified;
};

class HttpResponse : public HttpClient, public testing::WithParamInterface<SResponseRow> {};

TEST_P(HttpResponse, ReadsTheBody)
{
    const SResponseRow& row = GetParam();
    // The server closes after each response because rows such as UntilClosed and HexLengthIgnored
    // give no usable length, and only the close ends their bodies.
    CFakeWebServer& web = Web({row.response}, true);
    web.SetBytesPerWrite(row.bytesPerWrite);
    ASSERT_TRUE(Fetch(web.URL("/x")));
    // This holds for every row: even a head cut short by the close ends as complete with an empty
    // body, not as failed.
    EXPECT_TRUE(UHttpTransact::IsComplete(mReq));
    EXPECT_FALSE(UHttpTransact::IsFailed(mReq));
    EXPECT_EQ(Body(), row.body);
    EXPECT_EQ(UHttpTransact::IsNotModified(mReq), row.notModified);
}

// 0x10000 is 65,536 bytes, the size that the LargeChunk row announces as "10000". It is one more
// than 16 bits can hold, so a size kept in 16 bits would come out as zero.
std::string BigChunk()
{
    return std::string(0x10000, 'c');
}

// In the Chunks row "a" is hexadecimal for 10 and "5; ext=1" counts as 5, so 15 bytes remain; the
// chunk of size 0 ends the body and the junk after it is ignored. Sized stops after the 5 bytes of
// "hello". NotModified has no body although its head announces 9 bytes.
INSTANTIATE_TEST_SUITE_P(Responses, HttpResponse, testing::Values(
    SResponseRow{"Sized", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello and more", 0, "hello", false},
    // a leading zero is not octal
    SResponseRow{"DecimalLength", "HTTP/1.0 200 OK\r\nContent-Length: 010\r\n\r\n0123456789xyz", 0, "0123456789", false},
    SResponseRow{"HexLengthIgnored", "HTTP/1.0 200 OK\r\nContent-Length: 0x4\r\n\r\nuntil closed", 0, "until closed", false},
    SResponseRow{"UntilClosed", "HTTP/1.0 200 OK\r\n\r\nall of it", 0, "all of it", false},
    SResponseRow{"NotModified", "HTTP/1.1 304 Not Modified\r\nContent-Length: 9\r\n\r\n", 0, "", true},
    SResponseRow{"Chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                           "a\r\n0123456789\r\n5; ext=1\r\nabcde\r\n0\r\n\r\ntrailing junk", 0, "0123456789abcde", false},
    SResponseRow{"ChunksDribbled", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                   "a\r\n0123456789\r\n5\r\nabcde\r\n0\r\nTrailer: x\r\n\r\n", 3, "0123456789abcde", false},
    // five hexadecimal digits: a chunk of 65,536 bytes
    SResponseRow{"LargeChunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10000\r\n" + BigChunk() +
                               "\r\n0\r\n\r\n", 0, BigChunk(), false},
    // the status line is judged only once five bytes are in
    SResponseRow{"StatusInPieces", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok", 2, "ok", false},
    SResponseRow{"NotHTTP", "<html>old style</html>", 0, "<html>old style</html>", false},
    // closed before the head ends: no body, although chunks were announced
    SResponseRow{"ChunkedHeadCutShort", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Ty", 0, "", false}),
    [](const testing::TestParamInfo<SResponseRow>& info) { return std::string(info.param.name); });

TEST_F(HttpClient, AbandonsAResponseBeyondTheLimit)
{
    // The bytes sent really pass the limit by 4096, so the test does not rest on the announced
    // length alone.
    std::string big = "HTTP/1.0 200 OK\r\nContent-Length: 20000000\r\n\r\n" + std::string(kHttpMaxResponseSize + 4096, 'z');
    CFakeWebServer& web = Web({big});
    ASSERT_TRUE(Fetch(web.URL("/big")));
    // IsComplete stays false here, so it is the refusal message that ends Fetch.
    EXPECT_TRUE(UHttpTransact::IsFailed(mReq));
    EXPECT_FALSE(UHttpTransact::IsComplete(mReq));
    EXPECT_EQ(Body(), "");
    EXPECT_GE(mRecorder.Count(msg_ConnectionRefused), 1u);
    EXPECT_FALSE(UHttpTransact::IsConnected(mReq));
}

// --- cookies, through the fake server acting as the proxy so that hosts can have names

class HttpCookies : public HttpClient {};

TEST_F(HttpCookies, GoToMatchingDomainsAndPathsLongestPathFirst)
{
    // The literals have no commas between them and join into one string, so all six cookies arrive
    // with a single response.
    std::vector<std::string> setCookies = {
        "Set-Cookie: site=1; Domain=.example.test; Path=/\r\n"
           "Set-Cookie: deep=2; path=/a/\r\n"
           "Set-Cookie: evil=3; Domain=other.test\r\n"          // not the setting host's domain
           "Set-Cookie: tail=4; Domain=xample.test\r\n"         // not on a dot boundary
           "Set-Cookie: secure=5; Path=/a; secure\r\n"
           "Set-Cookie: split=6\nX-Injected: 1\r\n",             // would write a line of its own
    };
    CFakeServer& proxy = mPeer;
    // The script serves one connection in a loop, as the client may send several requests over it,
    // and returns when ReadHttpHead gives an empty head.
    proxy.SetScript([this, setCookies](CFakeConnection& conn) {
        for (;;) {
            std::string head = ReadHttpHead(conn);
            if (head.empty())
                return;
            std::string extra;
            {
                std::lock_guard<std::mutex> hold(mLock);
                // Tested before the head is stored and under the same lock, so only the first
                // request of the test is answered with cookies.
                if (mHeads.empty())
                    extra = setCookies[0];
                mHeads.push_back(head);
            }
            conn.SendRaw("HTTP/1.1 200 OK\r\n" + extra + "Content-Length: 2\r\n\r\nok");
        }
    });
    // With a proxy set, the client connects to it and sends the full address in the request line,
    // so the host names need not exist.
    mNoProxy.Set("127.0.0.1:" + std::to_string(proxy.GetPort()));

    const char* urls[] = {
        "http://www.example.test/a/page",       // sets them
        "http://www.example.test/A/x",          // the path compares regardless of case
        "http://news.example.test/b",           // a sibling gets only the domain cookie
        "http://xample.test/a/",                // shares only a tail with the domain
        "http://sub.www.example.test/a/b",      // below the setting host: the domain cookie only
    };
    for (const char* url : urls)
        ASSERT_TRUE(Fetch(url)) << url;

    // Taken for reading as well, because the script's thread may still be waiting on an open
    // connection.
    std::lock_guard<std::mutex> hold(mLock);
    ASSERT_EQ(mHeads.size(), 5u);
    EXPECT_EQ(HeadLine(mHeads[0], ""), "GET http://www.example.test/a/page HTTP/1.1");
    EXPECT_EQ(HeadLine(mHeads[0], "Proxy-Connection"), "Keep-Alive");
    EXPECT_EQ(HeadLine(mHeads[0], "Cookie"), "");
    // The paths /a/, /a and / are 3, 2 and 1 characters long, which gives this order. The other
    // three cookies must have been refused when they were set.
    EXPECT_EQ(HeadLine(mHeads[1], "Cookie"), "deep=2; secure=5; site=1");
    EXPECT_EQ(mHeads[1].find("X-Injected"), std::string::npos);
    EXPECT_EQ(HeadLine(mHeads[2], "Cookie"), "site=1");
    EXPECT_EQ(HeadLine(mHeads[3], "Cookie"), "");
    EXPECT_EQ(HeadLine(mHeads[4], "Cookie"), "site=1");
}

TEST_F(HttpCookies, AHostOnlyCookieStaysWithItsHostAndAnEqualOneReplacesIt)
{
    CFakeServer& proxy = mPeer;
    proxy.SetScript([this](CFakeConnection& conn) {
        for (;;) {
            std::string head = ReadHttpHead(conn);
            if (head.empty())
                return;
            bool first;
            {
                std::lock_guard<std::mutex> hold(mLock);
                // Read before the push, so that it is true for one request only, the one answered
                // with cookies.
                first = mHeads.empty();
                mHeads.push_back(head);
            }
            conn.SendRaw(std::string("HTTP/1.1 200 OK\r\n") +
                         (first ? "Set-Cookie: id=1; Path=/\r\nSet-Cookie: id=1; Path=/; Expires=later\r\n"
                                  "Set-Cookie: id=2; Path=/\r\nSet-Cookie: ; Path=/\r\n" : "") +
                         "Content-Length: 2\r\n\r\nok");
        }
    });
    mNoProxy.Set("127.0.0.1:" + std::to_string(proxy.GetPort()));

    ASSERT_TRUE(Fetch("http://host.test/"));
    ASSERT_TRUE(Fetch("http://host.test/again"));
    ASSERT_TRUE(Fetch("http://www.host.test/"));

    std::lock_guard<std::mutex> hold(mLock);
    // the same name with another value is kept beside the first
    EXPECT_EQ(HeadLine(mHeads[1], "Cookie"), "id=1; id=2");
    // The cookies named no domain, so a host below host.test gets none of them.
    EXPECT_EQ(HeadLine(mHeads[2], "Cookie"), "");
    SHttpCookie* cookie;
    Uint32 index = 0, count = 0;
    while (_gCookieList.GetNextCookie(cookie, index))
        count++;
    // Four cookie lines leave two cookies: the second id=1 takes the place of the first, and the
    // line with empty text adds nothing.
    EXPECT_EQ(count, 2u);
    // Item 1 is the id=1 cookie. Only its second line had an expiry, so "later" proves that the
    // newer cookie replaced the older one and was not dropped as a duplicate.
    EXPECT_TRUE(_gCookieList.GetItem(1)->hostOnly);
    EXPECT_EQ(FromPStr(_gCookieList.GetItem(1)->expires), "later");
}

}  // namespace
