// Tests of the HTTP tunnel transport against a scripted tunnel end, directly and through a real HTTP proxy.
#include <winsock2.h>
#include "Win32(W).h"

#include "EdgeTestUtil.h"
#include "FakeTunnelEnd.h"
#include "NetTestUtil.h"
#include "RealPeer.h"

#include "UApplication.h"
#include "UFieldData.h"
#include "UHttpTransport.h"
#include "UTransact.h"
#include "UTransport.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// Drives a tunnelled transport against a fake tunnel end that runs beside it, with test and
// transport meeting through the message loop. Establish starts the connect and waits for an
// outcome message; after that, bytes sent show up in the end's record of the POST leg, while
// records the end sends come down the GET leg and are read back with ReceiveAll. The recorder
// collects what the transport posts, so the tests compare counts before and after a step. Nothing
// moves unless the loop is run, hence the waits between steps.
class HttpTunnel : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        UApplication::Init();
        UTransport::Init();
    }
    void SetUp() override
    {
        // The false is what sets this transport apart from the plain socket one in TransportTest,
        // which passes true.
        mTpt = UTransport::New(kProtocolTCP, false, 0);
        UTransport::SetMessageHandler(mTpt, SMessageRecorder::Proc, &mRecorder);
    }
    void TearDown() override
    {
        UTransport::Dispose(mTpt);
        // The legs are still winding down after Dispose, so the loop runs until the end has seen
        // them go. The connect limit is static and would otherwise carry over into the next test.
        RunLoopUntil([&] { return mEnd.LiveLegs() == 0; }, 10000);
        UHttpTransport::SetConnectTimeOut(20000);
    }

    bool Establish(Uint16 inPort)
    {
        std::string target = LoopbackRecord(inPort);
        UTransport::StartConnect(mTpt, target.data(), Uint32(target.size()), 0);
        // Any of the three outcomes stops the wait, so a refusal fails at once instead of after
        // 15000. The count must then be exactly one, which also catches a connection announced
        // twice.
        return RunLoopUntil([&] {
            return mRecorder.Count(msg_ConnectionEstablished) || mRecorder.Count(msg_ConnectionRefused) ||
                   mRecorder.Count(msg_ConnectionClosed);
        }, 15000) && mRecorder.Count(msg_ConnectionEstablished) == 1;
    }
    std::string ReceiveAll(size_t inSize)
    {
        std::string got;
        // Receive may return 0 or part of a record, so the pieces are gathered until the size is
        // reached. On a timeout the caller gets what has come so far, and its comparison fails
        // with that text shown.
        RunLoopUntil([&] {
            char buf[256];
            Uint32 n = UTransport::Receive(mTpt, buf, sizeof(buf));
            got.append(buf, n);
            return got.size() >= inSize;
        }, 10000);
        return got;
    }

    CFakeTunnelEnd mEnd;        // outlives the tunnel, whose legs end its reads
    StTestProxy mProxy;
    SMessageRecorder mRecorder;
    TTransportObj* mTpt = nullptr;
};

TEST_F(HttpTunnel, OpensBothLegsWithBlocksOfFillerAndPadsEverySend)
{
    CFakeTunnelEnd& end = mEnd;
    ASSERT_TRUE(Establish(end.GetPort()));
    EXPECT_EQ(UTransport::GetConnectStatus(mTpt), kConnectStatus_Connected);

    ASSERT_TRUE(RunLoopUntil([&] { return end.Records().size() >= 4; }));
    std::string post = end.Heads("POST")[0], get = end.Heads("GET")[0];
    std::string address = "127.0.0.1:" + std::to_string(end.GetPort());
    // Dropping the 5 characters of "POST " leaves the address together with the trailing "
    // HTTP/1.0".
    std::string path = HeadLine(post, "").substr(5);
    // The 36 characters after the slash are checked by length alone; the later checks reuse the
    // path as it was received.
    ASSERT_EQ(path.size(), std::string("http://" + address + "/ HTTP/1.0").size() + 36);
    EXPECT_EQ(path.compare(0, 8 + address.size(), "http://" + address + "/"), 0);
    EXPECT_EQ(post, "POST " + path + "\r\nProxy-Connection: Keep-Alive\r\nPragma: no-cache\r\nHost: " + address +
                    "\r\nContent-Length: 999999999\r\nContent-Type: quorvel/protocol\r\n\r\n");
    EXPECT_EQ(get, "GET " + path + "\r\nProxy-Connection: Keep-Alive\r\nPragma: no-cache\r\nHost: " + address +
                   "\r\nAccept: quorvel/protocol\r\n\r\n");

    // four blocks before any data: the head completed by a filler, then three whole ones
    std::vector<STunnelRecord> r = end.Records();
    EXPECT_EQ(r[0].type, Uint32(kTunnelRecordFiller));
    // A record is an 8-byte head plus its data, and the first block also holds the request head,
    // so this filler is shorter than the following ones.
    EXPECT_EQ(post.size() + 8 + r[0].size, kTunnelBlockSize);
    for (int i = 1; i < 4; i++)
        EXPECT_EQ(r[i].size, kTunnelBlockSize - 8);
    EXPECT_EQ(end.Data(), "");

    UTransport::Send(mTpt, "twelve bytes", 12);
    ASSERT_TRUE(RunLoopUntil([&] { return end.Records().size() >= 6; }));
    r = end.Records();
    EXPECT_EQ(r[4].type, Uint32(kTunnelRecordData));
    EXPECT_EQ(r[4].size, 12u);
    EXPECT_EQ(r[5].type, Uint32(kTunnelRecordFiller));
    // The block is 14336 bytes: 8 + 12 for the data record leave 14316, of which the filler's own
    // head takes 8.
    EXPECT_EQ(r[5].size, 14308u);

    // a rest of 6 bytes is left unfilled
    UTransport::Send(mTpt, std::string(14322, 'd').data(), 14322);
    // 8 + 14322 is 14330, and the 6 bytes left cannot hold a filler's 8-byte head. This extra byte
    // makes sure that another record follows the large one, so that r[at + 1] exists below.
    UTransport::Send(mTpt, "!", 1);
    ASSERT_TRUE(RunLoopUntil([&] { return end.Data().size() == 12 + 14322 + 1; }));
    r = end.Records();
    size_t at = 6;
    // Whole filler blocks may have gone out in between, so the data record is searched for, not
    // expected at a fixed index.
    while (r[at].type != kTunnelRecordData)
        at++;
    EXPECT_EQ(r[at].size, 14322u);
    // A whole block of filler may follow; a shorter one would mean that the 6-byte rest had been
    // padded after all.
    EXPECT_FALSE(r[at + 1].type == kTunnelRecordFiller && r[at + 1].size < kTunnelBlockSize - 8);
    EXPECT_EQ(end.Data(), "twelve bytes" + std::string(14322, 'd') + "!");
}

TEST_F(HttpTunnel, DeliversOnlyTheDataOfDataRecords)
{
    CFakeTunnelEnd& end = mEnd;
    ASSERT_TRUE(Establish(end.GetPort()));
    // Lets messages left over from connecting arrive first, so that the count taken next is a
    // steady baseline.
    RunLoopFor(100);
    size_t before = mRecorder.Count(msg_DataArrived);

    end.Send(TunnelFiller(40), 16);           // a filler in pieces: nothing for the owner
    RunLoopFor(300);
    EXPECT_EQ(mRecorder.Count(msg_DataArrived), before);
    EXPECT_EQ(UTransport::GetReceiveSize(mTpt), 0u);

    // Writes of 5 bytes cut through record heads as well as data, and the filler between the two
    // texts must leave no trace in the 11 bytes read.
    end.Send(TunnelRecord(kTunnelRecordData, "hello") + TunnelFiller(3) + TunnelRecord(kTunnelRecordData, " world"), 5);
    EXPECT_EQ(ReceiveAll(11), "hello world");
    EXPECT_GT(mRecorder.Count(msg_DataArrived), before);

    // the size asked for may span records
    UTransport::NotifyReceivedSize(mTpt, 6);
    // With 6 bytes asked for, the 3 of "abc" must stay silent; "def" completes the 6 and brings
    // the message.
    size_t arrived = mRecorder.Count(msg_DataArrived);
    end.Send(TunnelRecord(kTunnelRecordData, "abc"));
    RunLoopFor(200);
    EXPECT_EQ(mRecorder.Count(msg_DataArrived), arrived);
    end.Send(TunnelRecord(kTunnelRecordData, "def"));
    ASSERT_TRUE(RunLoopUntil([&] { return mRecorder.Count(msg_DataArrived) > arrived; }));
    char buf[8];
    EXPECT_EQ(UTransport::Receive(mTpt, buf, sizeof(buf)), 6u);
    EXPECT_EQ(std::string(buf, 6), "abcdef");
}

TEST_F(HttpTunnel, AnOwnerThatAsksForTheSizeFirstStillHearsOfTheData)
{
    ASSERT_TRUE(Establish(mEnd.GetPort()));
    RunLoopFor(100);
    size_t before = mRecorder.Count(msg_DataArrived);

    // asked before the leg's notice has run: the tunnel reads the record head itself
    mEnd.Send(TunnelRecord(kTunnelRecordData, "hello"));
    Uint32 size = 0;
    // Sleeps instead of running the loop, so no notice can be handled meanwhile; 1000 rounds of 2
    // ms bound the wait.
    for (int i = 0; i < 1000 && (size = UTransport::GetReceiveSize(mTpt)) == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GT(size, 0u);
    EXPECT_TRUE(RunLoopUntil([&] { return mRecorder.Count(msg_DataArrived) > before; }));
    EXPECT_EQ(ReceiveAll(5), "hello");
}

TEST_F(HttpTunnel, GathersAResponseHeadThatComesInPieces)
{
    CFakeTunnelEnd& end = mEnd;
    // The head arrives one byte at a time. The record sent afterwards shows that the transport
    // stopped reading the head exactly at its end.
    end.SetResponse(kTunnelResponseHead, 1);
    ASSERT_TRUE(Establish(end.GetPort()));
    end.Send(TunnelRecord(kTunnelRecordData, "intact"));
    EXPECT_EQ(ReceiveAll(6), "intact");
}

TEST_F(HttpTunnel, FailsOnAnyStatusButSuccess)
{
    CFakeTunnelEnd& end = mEnd;
    // The HTML body must not surface as received data, which the size of 0 at the end checks.
    end.SetResponse("HTTP/1.0 502 Bad Gateway\r\nContent-Type: text/html\r\n\r\n<html>proxy error</html>");
    EXPECT_FALSE(Establish(end.GetPort()));
    EXPECT_EQ(mRecorder.Count(msg_ConnectionRefused), 1u);
    EXPECT_FALSE(UTransport::IsConnected(mTpt));
    EXPECT_EQ(RaisedBy([&] { UTransport::GetConnectStatus(mTpt); }), kErrRefused);
    EXPECT_EQ(UTransport::GetReceiveSize(mTpt), 0u);
}

TEST_F(HttpTunnel, GivesUpWhenTheLegsDoNotOpenInTime)
{
    CFakeTunnelEnd& end = mEnd;
    end.SetResponse(kTunnelResponseHead, 0, false);
    // Has to be below the 15000 that Establish waits; with the 20000 that TearDown puts back,
    // Establish would give up first and see no message.
    UHttpTransport::SetConnectTimeOut(300);
    EXPECT_FALSE(Establish(end.GetPort()));
    EXPECT_EQ(mRecorder.Count(msg_ConnectionClosed), 1u);
    EXPECT_EQ(RaisedBy([&] { UTransport::GetConnectStatus(mTpt); }), kErrReplyTimeout);
}

TEST_F(HttpTunnel, ReopensALegThatCloses)
{
    CFakeTunnelEnd& end = mEnd;
    ASSERT_TRUE(Establish(end.GetPort()));
    ASSERT_TRUE(RunLoopUntil([&] { return end.Records().size() >= 4; }));

    end.CloseGet();
    ASSERT_TRUE(RunLoopUntil([&] { return end.Heads("GET").size() == 2; }));
    // Gives the tunnel time to take the new leg's response before data is sent down it.
    RunLoopFor(200);
    end.Send(TunnelRecord(kTunnelRecordData, "after"));
    EXPECT_EQ(ReceiveAll(5), "after");

    end.ClosePost();
    ASSERT_TRUE(RunLoopUntil([&] { return end.Heads("POST").size() == 2; }));
    UTransport::Send(mTpt, "again", 5);
    ASSERT_TRUE(RunLoopUntil([&] { return end.Data() == "again"; }));

    // one tunnel: every leg names the same path
    std::string path = HeadLine(end.Heads("POST")[0], "").substr(5);
    EXPECT_EQ(HeadLine(end.Heads("POST")[1], "").substr(5), path);
    EXPECT_EQ(HeadLine(end.Heads("GET")[1], "").substr(4), path);
    EXPECT_TRUE(UTransport::IsConnected(mTpt));
    // Losing a leg is the tunnel's own affair: the owner hears neither of a close nor of a second
    // connection.
    EXPECT_EQ(mRecorder.Count(msg_ConnectionClosed), 0u);
    EXPECT_EQ(mRecorder.Count(msg_ConnectionEstablished), 1u);
}

TEST_F(HttpTunnel, DisconnectEndsTheSendingLegWithACloseRecord)
{
    CFakeTunnelEnd& end = mEnd;
    ASSERT_TRUE(Establish(end.GetPort()));
    UTransport::Send(mTpt, "bye", 3);
    UTransport::Disconnect(mTpt);
    // Disconnect returns before the close is reported; the message comes once the loop runs. The
    // data sent just before must still go out ahead of the close record.
    EXPECT_EQ(mRecorder.Count(msg_ConnectionClosed), 0u);
    ASSERT_TRUE(RunLoopUntil([&] { return mRecorder.Count(msg_ConnectionClosed) == 1; }));
    EXPECT_FALSE(UTransport::IsConnected(mTpt));
    ASSERT_TRUE(RunLoopUntil([&] { return !end.Records().empty() && end.Records().back().type == 0; }));
    EXPECT_EQ(end.Records().back().size, 0u);
    EXPECT_EQ(end.Data(), "bye");
}

TEST_F(HttpTunnel, EndsAtACloseRecord)
{
    CFakeTunnelEnd& end = mEnd;
    ASSERT_TRUE(Establish(end.GetPort()));
    // Data and close arrive together, and the data must remain readable after the connection has
    // been reported closed.
    end.Send(TunnelRecord(kTunnelRecordData, "last") + TunnelRecord(kTunnelRecordClose, ""));
    ASSERT_TRUE(RunLoopUntil([&] { return mRecorder.Count(msg_ConnectionClosed) == 1; }));
    EXPECT_FALSE(UTransport::IsConnected(mTpt));
    EXPECT_EQ(ReceiveAll(4), "last");
}

// The transaction protocol end to end: through the tunnel to the fake server and back.
TEST_F(HttpTunnel, CarriesTheTransactionProtocol)
{
    const Uint16 kTypeEcho = 300, kFieldText = 101;
    CFakeServer server;
    server.On(kTypeEcho, [&](CFakeConnection& c, const SFakeTransaction& t) {
        c.Reply(t, {FakeText(kFieldText, FakeFieldData(t.fields, kFieldText) + " back")});
    });
    mEnd.RelayTo(server.GetPort());

    TTransactObj* trn = UTransact::New(kProtocolTCP, false, 0);
    UTransact::SetMessageHandler(trn, SMessageRecorder::Proc, &mRecorder);
    UTransact::SetVersion(trn, 'QUOR', 2);
    std::string target = LoopbackRecord(mEnd.GetPort());
    UTransact::StartConnect(trn, target.data(), Uint32(target.size()), 30);
    SErrorCode status = kNothingRaised;
    // Throwing (0, 3) once connected folds both results into one variable: that pair means
    // connected, another pair is the error raised, and kNothingRaised after the loop means a
    // timeout.
    RunLoopUntil([&] {
        status = RaisedBy([&] {
            if (UTransact::GetConnectStatus(trn) == kConnectStatus_Connected)
                throw SError(0, 3);
        });
        return status != kNothingRaised;
    }, 15000);
    EXPECT_EQ(status, (SErrorCode{0, 3}));
    // The length is given because the text holds zero bytes; the last two bytes carry the version
    // 2 set above.
    EXPECT_EQ(server.GetHandshake(), std::string("TRTPQUOR\0\1\0\2", 12));

    TFieldDataObj* fields = UFieldData::New();
    UFieldData::AddField(fields, kFieldText, "hello", 5);
    TTransactSessionObj* s = UTransact::NewSendSession(trn, kTypeEcho);
    UTransact::SendSessionData(s, fields);
    EXPECT_TRUE(RunLoopUntil([&] { return UTransact::IsSessionReceiveComplete(s); }, 10000));
    UTransact::ReceiveSessionData(s, fields);
    char text[32];
    Uint32 n = UFieldData::GetField(fields, kFieldText, text, sizeof(text));
    EXPECT_EQ(std::string(text, n), "hello back");

    UTransact::DisposeSession(s);
    UFieldData::Dispose(fields);
    UTransact::Dispose(trn);
    // The server is local to this test while mEnd belongs to the fixture, so the relay must end
    // before the server is destroyed. The checks above are EXPECT, not ASSERT, so that a failure
    // still reaches this cleanup.
    mEnd.EndRelay();
}

TEST_F(HttpTunnel, PassesThroughARealProxy)
{
    CRealPeer proxy("proxy");
    ASSERT_TRUE(proxy.IsRunning()) << proxy.GetError();
    // through the system's own settings this time
    StSystemProxy settings(proxy.GetAddress());
    // The settings must already point at the running proxy here, before Establish starts the
    // connect that depends on them.
    mProxy.UseSystem();
    CFakeTunnelEnd& end = mEnd;
    ASSERT_TRUE(Establish(end.GetPort()));
    // up once the requests are written: the proxy may still be passing the POST on
    ASSERT_TRUE(RunLoopUntil([&] { return !end.Heads("POST").empty(); }));
    EXPECT_EQ(end.Heads("POST").size(), 1u);

    UTransport::Send(mTpt, "up the tunnel", 13);
    ASSERT_TRUE(RunLoopUntil([&] { return end.Data() == "up the tunnel"; }, 10000));
    end.Send(TunnelRecord(kTunnelRecordData, "down the tunnel"));
    EXPECT_EQ(ReceiveAll(15), "down the tunnel");
}

}  // namespace
