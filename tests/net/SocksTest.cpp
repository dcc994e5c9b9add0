// Tests of connections through a SOCKS version 4 firewall (a real one and a scripted one) and of the system proxy reading.
#include "EdgeTestUtil.h"
#include "FakeServer.h"
#include "NetTestUtil.h"
#include "RealPeer.h"

#include "UApplication.h"
#include "URegularTransport.h"
#include "UTransport.h"
#include "UTransportProxy(W).h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// Connects a transport to a target by way of a firewall, either a real one or a scripted server,
// and checks the request bytes, the verdict on the reply and the messages posted. Connect starts
// the attempt, Outcome runs the loop until it is granted or refused, and the script leaves the
// request it read in mRequest for the test to compare. Scripts run on the servers' threads, so
// that handover needs the lock or the atomic flag. The later tests need no firewall: they pick a
// proxy entry from settings text, then from the system's settings.
class Socks : public TransportTest {
protected:
    void Connect(const std::string& inTarget, const std::string& inFirewall)
    {
        UTransport::StartConnectThruFirewall(mTpt, inTarget.data(), Uint32(inTarget.size()), inFirewall.data(),
                                             Uint32(inFirewall.size()), 0, 0);
    }
    // Runs until the firewall grants or refuses; the message that came.
    Uint32 Outcome()
    {
        RunLoopUntil([&] {
            return mMessages.Count(msg_ConnectionEstablished) || mMessages.Count(msg_ConnectionRefused);
        }, 10000);
        // The result is 0 when neither message came in time, so a comparison with either message
        // then fails.
        return mMessages.Count(msg_ConnectionEstablished) ? msg_ConnectionEstablished
             : mMessages.Count(msg_ConnectionRefused)     ? msg_ConnectionRefused
                                                          : 0;
    }

    // Peers outlive the transport: TearDown closes the client side first, which ends their
    // threads' reads.
    std::mutex mLock;
    std::string mRequest;
    // Set after mRequest is filled, so a test that sees it true may read the request without the
    // lock.
    std::atomic<bool> mCalled{false};
    CFakeServer mFirewall;
    CFakeServer mTarget;
};

// A server that answers "ping" with "pong", behind the firewall.
void PingPong(CFakeServer& inServer)
{
    inServer.SetScript([](CFakeConnection& conn) {
        char ping[4];
        if (conn.ReadExactly(ping, 4) && std::string(ping, 4) == "ping")
            conn.SendRaw("pong");
        // Keeps the connection open until the client closes it; returning earlier could end it
        // before the reply has been read.
        conn.DrainUntilClosed();
    });
}

// --- the request and reply bytes, without a socket

TEST(SocksBytes, TheRequestCarriesTheTargetPortBigEndianAndItsAddressAsItIs)
{
    const Uint8 host[4] = {10, 0, 0, 1};
    Uint8 request[kSocksRequestSize];
    // 5500 is 0x157C, so the port goes out as 15 7C. Before it stand version 4 and command 1
    // (connect); after it come the address bytes and the user id "x" with its closing zero, 10
    // bytes in all.
    MakeSocksRequest(host, 5500, request);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(request), sizeof(request)),
              std::string("\x04\x01\x15\x7C\x0A\x00\x00\x01x\0", 10));
}

struct SSocksReplyRow {
    const char* name;
    Uint8 reply[kSocksReplySize];
    bool granted;
};

class SocksReplyBytes : public testing::TestWithParam<SSocksReplyRow> {};

TEST_P(SocksReplyBytes, GrantOnlyWithVersionZeroOrFourAndStatus90)
{
    EXPECT_EQ(IsSocksGranted(GetParam().reply), GetParam().granted);
}

// The first row fills the last six bytes with other values, which must not affect the verdict. The
// last row has 90 where the version belongs, so finding that number somewhere in the reply is not
// enough.
INSTANTIATE_TEST_SUITE_P(Replies, SocksReplyBytes, testing::Values(
    SSocksReplyRow{"Granted", {0, 90, 1, 2, 3, 4, 5, 6}, true},
    SSocksReplyRow{"GrantedWithVersion4", {4, 90, 0, 0, 0, 0, 0, 0}, true},
    SSocksReplyRow{"Refused", {0, 91, 0, 0, 0, 0, 0, 0}, false},
    SSocksReplyRow{"NoIdentService", {0, 92, 0, 0, 0, 0, 0, 0}, false},
    SSocksReplyRow{"OtherVersion", {5, 90, 0, 0, 0, 0, 0, 0}, false},
    SSocksReplyRow{"StatusInTheWrongByte", {90, 0, 0, 0, 0, 0, 0, 0}, false}),
    [](const testing::TestParamInfo<SSocksReplyRow>& inInfo) { return std::string(inInfo.param.name); });

TEST_F(Socks, ARealFirewallCarriesTheConnection)
{
    CRealPeer firewall("socks");
    ASSERT_TRUE(firewall.IsRunning()) << firewall.GetError();
    PingPong(mTarget);

    Connect(LoopbackRecord(mTarget.GetPort()), MakeNameRecord(firewall.GetAddress()));
    ASSERT_EQ(Outcome(), Uint32(msg_ConnectionEstablished));
    EXPECT_EQ(UTransport::GetConnectStatus(mTpt), kConnectStatus_Connected);

    UTransport::Send(mTpt, "ping", 4);
    // Waits for the full 4 bytes, as "pong" might arrive in parts and Receive returns what is
    // there.
    ASSERT_TRUE(RunLoopUntil([&] { return UTransport::GetReceiveSize(mTpt) >= 4; }, 10000));
    char pong[4];
    ASSERT_EQ(UTransport::Receive(mTpt, pong, 4), 4u);
    EXPECT_EQ(std::string(pong, 4), "pong");
}

// A scripted firewall: it records the request and answers with the bytes given.
struct SFirewallRow {
    const char* name;
    std::string reply;
    // A value of 3 sends an 8-byte reply as 3, 3 and 2 bytes, so the transport has to gather it
    // before judging.
    Uint32 bytesPerWrite;
    bool hangUp;            // the firewall closes after its reply
    bool granted;
};

// Socks already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class SocksReply : public Socks, public testing::WithParamInterface<SFirewallRow> {};

TEST_P(SocksReply, IsGatheredAndJudged)
{
    const SFirewallRow& row = GetParam();
    // The row is captured by value because the script runs later, on the server's thread.
    mFirewall.SetScript([this, row](CFakeConnection& conn) {
        char req[10];
        if (!conn.ReadExactly(req, sizeof(req)))
            return;
        {
            std::lock_guard<std::mutex> hold(mLock);
            mRequest.assign(req, sizeof(req));
        }
        if (!row.reply.empty())
            conn.SendRaw(row.reply, row.bytesPerWrite);
        // Hanging up tests a reply that ends early. Staying open makes the transport refuse on the
        // bytes alone, without a close to help it.
        if (row.hangUp)
            conn.Close();
        else
            conn.DrainUntilClosed();
    });

    // Nothing needs to listen on this port: the scripted firewall does not call the target, and
    // the port's two bytes, 12 34, are looked for in the request.
    Connect(LoopbackRecord(0x1234), MakeNameRecord("127.0.0.1", mFirewall.GetPort()));
    Uint32 outcome = Outcome();
    EXPECT_EQ(outcome, Uint32(row.granted ? msg_ConnectionEstablished : msg_ConnectionRefused));
    EXPECT_EQ(UTransport::IsConnected(mTpt), row.granted);
    if (!row.granted) {
        EXPECT_EQ(RaisedBy([&] { UTransport::GetConnectStatus(mTpt); }), kErrRefused);
        // a connection that never came up is never reported closed
        RunLoopFor(200);
        // The extra loop time gives a late close message, or a second refusal, the chance to
        // appear.
        EXPECT_EQ(mMessages.Count(msg_ConnectionClosed), 0u);
        EXPECT_EQ(mMessages.Count(msg_ConnectionRefused), 1u);
    }
    std::lock_guard<std::mutex> hold(mLock);
    EXPECT_EQ(mRequest, std::string("\x04\x01\x12\x34\x7F\x00\x00\x01x\0", 10));
}

// A refusal is expected for a status other than 0x5A (90), for another version, and for a reply
// that is not whole. ShortThenHungUp already holds the granting status in its 3 bytes, yet must
// fail for want of the other 5.
INSTANTIATE_TEST_SUITE_P(Replies, SocksReply, testing::Values(
    SFirewallRow{"Granted", std::string("\x00\x5A\x00\x00\x00\x00\x00\x00", 8), 0, false, true},
    SFirewallRow{"GrantedWithVersion4", std::string("\x04\x5A\x12\x34\x7F\x00\x00\x01", 8), 0, false, true},
    SFirewallRow{"GrantedInPieces", std::string("\x00\x5A\x00\x00\x00\x00\x00\x00", 8), 3, false, true},
    SFirewallRow{"Refused", std::string("\x00\x5B\x00\x00\x00\x00\x00\x00", 8), 0, false, false},
    SFirewallRow{"RefusedThenHungUp", std::string("\x00\x5B\x00\x00\x00\x00\x00\x00", 8), 0, true, false},
    SFirewallRow{"OtherVersion", std::string("\x05\x5A\x00\x00\x00\x00\x00\x00", 8), 0, false, false},
    SFirewallRow{"HungUp", std::string(), 0, true, false},
    SFirewallRow{"ShortThenHungUp", std::string("\x00\x5A\x00", 3), 0, true, false}),
    [](const testing::TestParamInfo<SFirewallRow>& info) { return std::string(info.param.name); });

TEST_F(Socks, ATargetNameIsLookedUpBeforeTheFirewallIsCalled)
{
    mFirewall.SetScript([this](CFakeConnection& conn) {
        char req[10];
        if (!conn.ReadExactly(req, sizeof(req)))
            return;
        mRequest.assign(req, sizeof(req));
        // Must follow the assignment above and precede the reply, since the reply is what lets the
        // test go on to read mRequest.
        mCalled = true;
        conn.SendRaw(std::string("\x00\x5A\x00\x00\x00\x00\x00\x00", 8));
        conn.DrainUntilClosed();
    });
    Connect(MakeNameRecord("localhost", 0x0102), MakeNameRecord("127.0.0.1", mFirewall.GetPort()));
    // Starting with a name returns at once with the attempt still pending; the lookup finishes
    // while the loop runs.
    EXPECT_EQ(UTransport::GetConnectStatus(mTpt), kConnectStatus_Connecting);
    ASSERT_EQ(Outcome(), Uint32(msg_ConnectionEstablished));
    ASSERT_TRUE(mCalled);
    EXPECT_EQ(mRequest.substr(2, 6), std::string("\x01\x02\x7F\x00\x00\x01", 6));

    // The transport is connected by now, so a second start must be rejected by the call itself.
    EXPECT_EQ(RaisedBy([&] { Connect(LoopbackRecord(1), LoopbackRecord(2)); }), kErrWrongState);
}

TEST_F(Socks, AFirewallNameIsLookedUpToo)
{
    mFirewall.SetScript([](CFakeConnection& conn) {
        char req[10];
        if (conn.ReadExactly(req, sizeof(req)))
            conn.SendRaw(std::string("\x00\x5A\x00\x00\x00\x00\x00\x00", 8));
        conn.DrainUntilClosed();
    });
    // Here the target is an address and the firewall a name, so the lookup under test is the
    // firewall's.
    Connect(LoopbackRecord(80), MakeNameRecord("localhost", mFirewall.GetPort()));
    EXPECT_EQ(UTransport::GetConnectStatus(mTpt), kConnectStatus_Connecting);
    EXPECT_EQ(Outcome(), Uint32(msg_ConnectionEstablished));
}

TEST_F(Socks, RefusesInvalidRecordsAndLeavesTheTransportReusable)
{
    std::string bad("\x07\x00\x00\x00\x00\x00", 6);
    // Bad records raise from the call itself, first as the target, then as a firewall name without
    // a port. The third call uses the same transport with valid records and must be accepted;
    // whether port 1 answers would be known only later, through messages.
    EXPECT_EQ(RaisedBy([&] { Connect(bad, LoopbackRecord(1080)); }), kErrHostNotFound);
    EXPECT_EQ(RaisedBy([&] { Connect(LoopbackRecord(80), MakeNameRecord("host")); }), kErrHostNotFound);
    EXPECT_EQ(RaisedBy([&] { Connect(LoopbackRecord(80), LoopbackRecord(1)); }), kNothingRaised);
    EXPECT_EQ(RaisedBy([] { UTransport::StartConnectThruFirewall(nullptr, "", 0, "", 0, 0, 0); }), kErrBadArgument);
}

// --- the system proxy

struct SProxyRow {
    const char* proxy;
    const char* bypass;
    // Null asks for the entry without a bypass check; the length passed is then 0.
    const char* host;
    Uint16 kind;
    const char* expected;
};

class ProxyChoice : public testing::TestWithParam<SProxyRow> {};

TEST_P(ProxyChoice, PicksTheEntryOfTheKindUnlessTheHostIsBypassed)
{
    const SProxyRow& row = GetParam();
    char out[64];
    Uint32 n = _ChooseProxyServer(row.kind, row.proxy, row.bypass, row.host, row.host ? Uint32(std::strlen(row.host)) : 0,
                                  out, sizeof(out));
    EXPECT_EQ(std::string(out, n), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Settings, ProxyChoice, testing::Values(
    SProxyRow{"host:8080", "", nullptr, kProxyKind_HTTP, "host:8080"},
    SProxyRow{"host:8080", "", nullptr, kProxyKind_FTP, "host:8080"},
    SProxyRow{"http=web:80 ftp=files:21", "", nullptr, kProxyKind_HTTP, "web:80"},
    SProxyRow{"http=web:80 ftp=files:21", "", nullptr, kProxyKind_FTP, "files:21"},
    SProxyRow{"http=web:80 ftp=files:21", "", nullptr, kProxyKind_HTTPS, ""},
    SProxyRow{"http=web:80;https=safe:443", "", nullptr, kProxyKind_HTTPS, "safe:443"},
    SProxyRow{"http=web:80", "", nullptr, 9, ""},
    SProxyRow{"http= ftp=files:21", "", nullptr, kProxyKind_HTTP, ""},
    SProxyRow{"host:8080", "10. intra", "10.1.2.3", kProxyKind_HTTP, ""},
    SProxyRow{"host:8080", "10. intra", "intranet", kProxyKind_HTTP, ""},
    SProxyRow{"host:8080", "10. intra", "www.test", kProxyKind_HTTP, "host:8080"},
    SProxyRow{"host:8080", "*.test", "www.test", kProxyKind_HTTP, "host:8080"},      // no wildcards
    SProxyRow{"host:8080", "longer.than.host", "host", kProxyKind_HTTP, "host:8080"},
    // empty entries match nothing
    SProxyRow{"host:8080", " ;; 10.  ;", "www.test", kProxyKind_HTTP, "host:8080"},
    SProxyRow{"host:8080", "  ", "www.test", kProxyKind_HTTP, "host:8080"},
    SProxyRow{"", "", nullptr, kProxyKind_HTTP, ""}));

TEST(SystemProxy, IsReadFromTheInternetSettings)
{
    StSystemProxy settings("127.0.0.1:3128", "10.;intra");
    char out[64];
    Uint32 n = UTransport::GetProxyServerAddress(kProxyKind_HTTP, out, sizeof(out), nullptr, 0);
    EXPECT_EQ(std::string(out, n), "127.0.0.1:3128");
    // The host starts with the bypass entry "10.", so no proxy is returned.
    EXPECT_EQ(UTransport::GetProxyServerAddress(kProxyKind_HTTP, out, sizeof(out), "10.0.0.7", 8), 0u);
    n = UTransport::GetProxyServerAddress(kProxyKind_HTTP, out, sizeof(out), "www.test", 8);
    EXPECT_EQ(std::string(out, n), "127.0.0.1:3128");
    // A buffer that is too small gets the first 4 characters and the count 4, not an error.
    n = UTransport::GetProxyServerAddress(kProxyKind_HTTP, out, 4, nullptr, 0);
    EXPECT_EQ(std::string(out, n), "127.");

    // The settings change between calls, and the next call must show it, so an answer kept from
    // the calls above would fail here.
    settings.Set(std::string());
    EXPECT_EQ(UTransport::GetProxyServerAddress(kProxyKind_HTTP, out, sizeof(out), nullptr, 0), 0u);
}

}  // namespace
