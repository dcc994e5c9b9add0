// Malformed peers, generated from fixed seeds: HTTP responses, tunnel heads and records, SOCKS replies; each ends bounded.
#include "EdgeTestUtil.h"
#include "FakeServer.h"
#include "NetTestUtil.h"

#include "UApplication.h"
#include "UHttpTransact.h"
#include "UHttpTransport.h"
#include "UTransport.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// A small fixed generator, so that every run sends the same bytes.
class CSequence {
public:
    // Unsigned arithmetic wraps at 32 bits, so a seed gives the same sequence on every run. An
    // added or removed call to Next shifts every case after it.
    explicit CSequence(Uint32 inSeed) : mState(inSeed * 2654435761u + 1) {}
    // Gives 0 to inBound - 1, so inBound must not be zero. The low eight bits are dropped because
    // in a generator of this kind they repeat after short periods.
    Uint32 Next(Uint32 inBound)
    {
        mState = mState * 1103515245u + 12345u;
        return (mState >> 8) % inBound;
    }
    std::string Bytes(Uint32 inCount)
    {
        std::string s;
        for (Uint32 i = 0; i < inCount; i++)
            s += char(Next(256));
        return s;
    }
    // N is deduced from the table, so every entry can be picked, but a new entry also changes what
    // a seed produces.
    template <size_t N>
    const char* Pick(const char* const (&inChoices)[N]) { return inChoices[Next(N)]; }

private:
    Uint32 mState;
};

std::string MalformedResponse(CSequence& inSeq)
{
    static const char* const kStatus[] = {"HTTP/1.1 200 OK", "HTTP/1.0 304 x", "HTTP/", "HTTP/1.1 2", "HTTP/1.1 abc",
                                          "HTTP/9.9 999 Z", "garbage", ""};
    static const char* const kHeaders[] = {"Content-Length: 5", "Content-Length: -3", "Content-Length: 99999999999",
                                           "Content-Length: 0x10", "Transfer-Encoding: chunked", "Location: /x",
                                           "Set-Cookie: a=b; Domain=.; Path=", "Set-Cookie: ;;;", "Content-Type: image/gif",
                                           "no colon at all", ":", "Last-Modified: "};
    static const char* const kChunks[] = {"5\r\nhello\r\n", "zz\r\n", "ffffffffff\r\n", "-1\r\n", "5\r\nhel",
                                          "0\r\n\r\n", "3;\r\nabc\r\n", "\r\n", "10000000\r\n", "2\r\nab"};
    std::string r = inSeq.Pick(kStatus);
    // Cases 0 to 3 come up about one time in six each, and 4 and 5 share the default. Case 3
    // ignores the status line already picked.
    switch (inSeq.Next(6)) {
        case 0:         // a head cut short
            return r + "\r\nContent-Le";
        case 1:         // one endless header line
            return r + "\r\nX-Long: " + std::string(100000 + inSeq.Next(50000), 'a');
        case 2: {       // endless headers
            r += "\r\n";
            // "Endless" means long but finite: the head passes 120,000 bytes and never gets the
            // empty line that would end it.
            while (r.size() < 120000)
                r += "X-Header-" + std::to_string(r.size()) + ": value\r\n";
            return r;
        }
        case 3:         // garbage
            return inSeq.Bytes(1 + inSeq.Next(4000));
        default: {      // headers and a body from the tables, in any order
            r += "\r\n";
            for (Uint32 i = inSeq.Next(5); i; i--)
                r += std::string(inSeq.Pick(kHeaders)) + "\r\n";
            r += "\r\n";
            // Adds 0 to 5 pieces, about three in four from the table and the others up to 63
            // random bytes, so chunk sizes often disagree with what follows.
            for (Uint32 i = inSeq.Next(6); i; i--)
                r += inSeq.Next(4) ? inSeq.Pick(kChunks) : inSeq.Bytes(inSeq.Next(64));
            return r;
        }
    }
}

class Malformed : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        UApplication::Init();
        UTransport::Init();
    }
    // Keeps a proxy set on the machine from coming between the client and the fake peers.
    StTestProxy mNoProxy;
};

TEST_F(Malformed, HttpResponsesEndCompleteOrFailed)
{
    CSequence seq(7);
    std::mutex lock;
    std::string response;
    // Declared after lock and response, which its script uses by reference, so that it is
    // destroyed first.
    CFakeServer web;
    web.SetScript([&](CFakeConnection& conn) {
        if (ReadHttpHead(conn).empty())
            return;
        std::string r;
        {
            std::lock_guard<std::mutex> hold(lock);
            r = response;
        }
        // Responses under 200 bytes go out 7 bytes at a time to split status lines and chunk
        // sizes; the long ones would take too many writes that way.
        conn.SendRaw(r, r.size() < 200 ? 7 : 0);
        // The close is needed to end responses that have no usable length or stop in the middle of
        // a head.
        conn.Close();
    });
    std::string url = "http://127.0.0.1:" + std::to_string(web.GetPort()) + "/";
    std::vector<Uint8> purl(url.size() + 1);
    purl[0] = Uint8(url.size());
    std::memcpy(purl.data() + 1, url.data(), url.size());

    for (int i = 0; i < 40; i++) {
        {
            std::lock_guard<std::mutex> hold(lock);
            // Set before StartConnect, so the script cannot pick up the response of the round
            // before.
            response = MalformedResponse(seq);
        }
        SMessageRecorder recorder;
        THttpTransactObj* req = UHttpTransact::New();
        UHttpTransact::SetMessageHandler(req, SMessageRecorder::Proc, &recorder);
        ASSERT_TRUE(UHttpTransact::StartConnect(req, purl.data(), kHttpVersion11, false, 0));
        bool ended = RunLoopUntil([&] { return UHttpTransact::IsComplete(req) || UHttpTransact::IsFailed(req); }, 10000);
        EXPECT_TRUE(ended) << "response " << i;
        Uint32 size, type;
        UHttpTransact::ReceiveHttpData(req, size, type);
        // A body larger than everything the server sent would mean that a claimed length was
        // believed. Reading response without the lock is fine, as only this thread changes it.
        EXPECT_LE(size, response.size()) << "response " << i;
        UHttpTransact::Dispose(req);
    }
}

TEST_F(Malformed, TunnelHeadsAndRecordsEndTheTunnelOrAreRead)
{
    CSequence seq(11);
    std::mutex lock;
    std::string stream;
    // Counts the scripts still running, so that a round can wait for its connections to end before
    // the next one starts.
    std::atomic<int> live{0};
    CFakeServer end;
    end.SetScript([&](CFakeConnection& conn) {
        // The destructor lowers the count on every way out of the script, including the early
        // returns.
        struct StLive {
            std::atomic<int>& n;
            explicit StLive(std::atomic<int>& inN) : n(inN) { n++; }
            ~StLive() { n--; }
        } hold(live);
        std::string head = ReadHttpHead(conn);
        // Only the leg that asks with GET is sent the generated stream; any other is read until it
        // closes.
        if (head.compare(0, 4, "GET ") == 0) {
            // a reopened leg gets no answer, so that every tunnel ends
            std::string s;
            {
                std::lock_guard<std::mutex> hold(lock);
                s = stream;
                // Cleared once taken, so a later GET of the same round finds it empty.
                stream.clear();
            }
            if (s.empty()) {
                conn.DrainUntilClosed();
                return;
            }
            // Pieces of 97 bytes make heads and records straddle separate reads.
            conn.SendRaw(s, 97);
            conn.Close();
            return;
        }
        conn.DrainUntilClosed();
    });

    static const char* const kHeads[] = {"HTTP/1.0 200 OK\r\n\r\n", "HTTP/1.0 200 OK\r\n", "HTTP/1.1 407 Auth\r\n\r\n",
                                         "\r\n\r\n", "HTTP/1.0 200OK\r\n\r\n", ""};
    for (int i = 0; i < 24; i++) {
        std::string s = seq.Pick(kHeads);
        if (seq.Next(3) == 0)
            s += std::string(9000, 'h');            // a head that never ends
        for (Uint32 n = seq.Next(6); n; n--) {
            char rec[8];
            // A record starts with two big-endian numbers, the first from 0 to 3. The second is
            // either below 64 or 0xFFFFFFF0, where adding as little as 16 wraps to zero in 32
            // bits. Neither is tied to the 0 to 79 bytes that follow.
            WriteBE32(rec, seq.Next(4));
            WriteBE32(rec + 4, seq.Next(2) ? seq.Next(64) : 0xFFFFFFF0u);
            s += std::string(rec, 8) + seq.Bytes(seq.Next(80));
        }
        {
            std::lock_guard<std::mutex> hold(lock);
            stream = s;
        }
        // Shorter than the loop's limit of 10000, so that a tunnel left without an answer times
        // out before the loop gives up.
        UHttpTransport::SetConnectTimeOut(2000);
        SMessageRecorder recorder;
        TTransportObj* tpt = UTransport::New(kProtocolTCP, false, 0);
        UTransport::SetMessageHandler(tpt, SMessageRecorder::Proc, &recorder);
        SInternetAddress addr = {kAddressType_Internet, end.GetPort(), {127, 0, 0, 1}, {0}};
        UTransport::StartConnect(tpt, &addr, sizeof(addr), 0);
        bool ended = RunLoopUntil([&] {
            return recorder.Count(msg_ConnectionClosed) || recorder.Count(msg_ConnectionRefused);
        }, 10000);
        EXPECT_TRUE(ended) << "stream " << i;
        char buf[256];
        Uint32 total = 0;
        for (Uint32 n; (n = UTransport::Receive(tpt, buf, sizeof(buf))) != 0;)
            total += n;
        EXPECT_LE(total, s.size()) << "stream " << i;
        UTransport::Dispose(tpt);
        // the closing legs end the peer's reads as the loop runs
        RunLoopUntil([&] { return live == 0; }, 10000);
    }
    // The time-out is shared by all tunnels, so the short value must not stay behind for later
    // tests.
    UHttpTransport::SetConnectTimeOut(20000);
}

TEST_F(Malformed, SocksRepliesGrantOnlyWhenWellFormed)
{
    CSequence seq(3);
    std::mutex lock;
    std::string reply;
    CFakeServer firewall;
    firewall.SetScript([&](CFakeConnection& conn) {
        // The script takes in the client's 10 request bytes before it replies.
        char req[10];
        if (!conn.ReadExactly(req, sizeof(req)))
            return;
        std::string r;
        {
            std::lock_guard<std::mutex> hold(lock);
            r = reply;
        }
        // Sent in threes, a reply of 8 bytes arrives as 3, 3 and 2, so the client has to gather
        // it.
        conn.SendRaw(r, 3);
        conn.Close();
    });
    for (int i = 0; i < 30; i++) {
        std::string r = seq.Bytes(seq.Next(14));
        // Random bytes alone would start with a granting pair only about once in 32,768 replies,
        // so about half of those with two bytes or more are given one.
        if (r.size() >= 2 && seq.Next(2)) {
            r[0] = char(seq.Next(2) ? 0 : 4);
            r[1] = char(90);
        }
        {
            std::lock_guard<std::mutex> hold(lock);
            reply = r;
        }
        // The expected result, worked out apart from the client: at least 8 bytes, a first byte of
        // 0 or 4, and 90 as the second. A granting pair in a reply of 5 bytes must still be
        // refused, while bytes beyond the eighth do no harm.
        bool wellFormed = r.size() >= 8 && (r[0] == 0 || r[0] == 4) && Uint8(r[1]) == 90;
        SMessageRecorder recorder;
        TTransportObj* tpt = UTransport::New(kProtocolTCP, true, 0);
        UTransport::SetMessageHandler(tpt, SMessageRecorder::Proc, &recorder);
        // Nothing has to listen on this port, because the fake firewall answers without connecting
        // to the target.
        SInternetAddress target = {kAddressType_Internet, 9, {127, 0, 0, 1}, {0}};
        SInternetAddress fw = {kAddressType_Internet, firewall.GetPort(), {127, 0, 0, 1}, {0}};
        UTransport::StartConnectThruFirewall(tpt, &target, sizeof(target), &fw, sizeof(fw), 0, 0);
        RunLoopUntil([&] {
            return recorder.Count(msg_ConnectionEstablished) || recorder.Count(msg_ConnectionRefused);
        }, 10000);
        // The counts are exact, so a client that reports both outcomes, or one of them twice,
        // fails as well.
        EXPECT_EQ(recorder.Count(msg_ConnectionEstablished), wellFormed ? 1u : 0u) << "reply " << i;
        EXPECT_EQ(recorder.Count(msg_ConnectionRefused), wellFormed ? 0u : 1u) << "reply " << i;
        UTransport::Dispose(tpt);
    }
}

}  // namespace
