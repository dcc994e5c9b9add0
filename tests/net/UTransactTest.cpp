// Tests of UTransact against the fake server: handshake, headers, ids, replies, pieces, pushes, time-outs, bad sizes.
#include "FakeServer.h"
#include "NetTestUtil.h"

#include "UApplication.h"
#include "UFieldData.h"
#include "UTransact.h"

#include <algorithm>
#include <cstring>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

// Drives a UTransact connection against a fake server and checks both the bytes sent and what
// comes back. A typical test tells the server how to answer, connects, sends through Request, and
// runs the message loop until a condition holds; the reply's fields then land in mFields. Messages
// of the connection collect in mMessages. Sessions are kept in mSessions because they must be
// disposed before their connection. The later tests send streams cut in awkward places, closes,
// late replies and sizes that must end the connection.
const Uint16 kTypeEcho = 300;     // the fake server answers these as each test tells it
const Uint16 kTypeNotice = 301;
const Uint16 kFieldText = 101;
// An error reply carries its text in this field, and its code in the header.
const Uint16 kFieldErrorText = 100;

// Asks for the size first and then fills a string of exactly that length. A missing field and an
// empty one both give "".
std::string FieldText(TFieldDataObj* inList, Uint16 inID)
{
    std::string s(UFieldData::GetFieldSize(inList, inID), '\0');
    if (!s.empty())
        UFieldData::GetField(inList, inID, &s[0], Uint32(s.size()));
    return s;
}

// A connection to a fresh fake server, handshake done unless a test changes the server first.
class Transact : public testing::Test {
protected:
    // googletest runs this once for each suite, and the parameterized classes below inherit it.
    // Both Init calls therefore have to bear being repeated within one process.
    static void SetUpTestSuite()
    {
        UApplication::Init();
        UTransport::Init();
    }

    void SetUp() override
    {
        mTrn = UTransact::New(kProtocolTCP, true, 0);
        // The recorder is a member of the fixture, so it outlives the connection that reports to
        // it.
        UTransact::SetMessageHandler(mTrn, SMessageRecorder::Proc, &mMessages);
        // These values go out in the handshake, where a test below finds them as "QUOR" and 0, 2.
        UTransact::SetVersion(mTrn, 'QUOR', 2);
        mFields = UFieldData::New();
    }

    void TearDown() override
    {
        // Comes first because some tests point the application's handler at a recorder local to
        // their body, which is gone by now.
        UApplication::SetMessageHandler(nullptr, nullptr);
        // Sessions go before the connection; the other order stops the program, as
        // TransactLifetime checks.
        for (TTransactSessionObj* s : mSessions)
            UTransact::DisposeSession(s);
        UFieldData::Dispose(mFields);
        UTransact::Dispose(mTrn);
        // The time-out is a global that some tests shorten, so it is put back for the tests that
        // follow.
        gTransactHandshakeTimeout = 20000;
    }

    // Only begins connecting. The status moves on while the message loop runs, so callers wait
    // with RunLoopUntil.
    void StartConnect()
    {
        std::string rec = mServer.AddressRecord();
        UTransact::StartConnect(mTrn, rec.data(), Uint32(rec.size()), 30);
    }

    // The status once it is no longer 1 or 2, or the error it raises.
    SErrorCode Handshake()
    {
        StartConnect();
        // kNothingRaised means "still under way" inside the loop, so success needs a mark of its
        // own: SError(0, 3) is thrown once connected, caught by RaisedBy, and turned back into
        // kNothingRaised at the end. An error raised by GetConnectStatus itself ends the loop and
        // is returned as it is.
        SErrorCode result = kNothingRaised;
        RunLoopUntil([&] {
            result = RaisedBy([&] {
                if (UTransact::GetConnectStatus(mTrn) == kConnectStatus_Connected)
                    throw SError(0, 3);
            });
            return result != kNothingRaised;
        });
        return result == SErrorCode{0, 3} ? kNothingRaised : result;
    }

    // An ASSERT returns from the function it stands in and needs that function to return void, so
    // Handshake hands its result here to be checked.
    void Connect() { ASSERT_EQ(Handshake(), kNothingRaised); }

    // Sends one request and returns its session, which stays the fixture's: TearDown disposes it
    // unless Forget does so earlier.
    TTransactSessionObj* Request(Uint16 inType, const SFakeFields& inFields = {})
    {
        TFieldDataObj* list = UFieldData::New();
        for (const SFakeField& f : inFields)
            UFieldData::AddField(list, f.id, f.data.data(), Uint32(f.data.size()));
        TTransactSessionObj* s = UTransact::NewSendSession(mTrn, inType);
        // Listed before anything is sent, so that TearDown still disposes it if sending raises an
        // error.
        mSessions.push_back(s);
        UTransact::SendSessionData(s, list);
        // The list is disposed straight after sending, so SendSessionData must have finished with
        // it by the time it returns.
        UFieldData::Dispose(list);
        return s;
    }

    // Runs the loop until the whole reply is in; false means the time ran out first.
    bool WaitComplete(TTransactSessionObj* inSession, Uint32 inMillisecs = 5000)
    {
        return RunLoopUntil([&] { return UTransact::IsSessionReceiveComplete(inSession); }, inMillisecs);
    }

    // Takes the session off the list before disposing it, or TearDown would dispose it again. The
    // session must be in the list, as erase needs a valid position.
    void Forget(TTransactSessionObj* inSession)
    {
        mSessions.erase(std::find(mSessions.begin(), mSessions.end(), inSession));
        UTransact::DisposeSession(inSession);
    }

    CFakeServer mServer;
    SMessageRecorder mMessages;
    TTransactObj* mTrn = nullptr;
    // Serves as an empty list to send and as the target for received data; ReceiveSessionData
    // replaces whatever it held.
    TFieldDataObj* mFields = nullptr;
    std::vector<TTransactSessionObj*> mSessions;
};

TEST_F(Transact, HandshakeSendsTheProtocolAndVersion)
{
    // An empty answer leaves the client waiting after its own bytes, so the status can be checked
    // in between.
    mServer.SetHandshakeAnswer("");
    StartConnect();
    EXPECT_EQ(UTransact::GetConnectStatus(mTrn), kConnectStatus_Connecting);
    ASSERT_TRUE(RunLoopUntil([&] { return UTransact::GetConnectStatus(mTrn) == kConnectStatus_SettingUp; }));
    ASSERT_TRUE(RunLoopUntil([&] { return mServer.GetHandshake().size() == 12; }));
    // Four bytes each of "TRTP" and "QUOR", then the 16-bit values 1 and 2. The length 12 is given
    // because the text contains zero bytes, at which a plain literal would end.
    EXPECT_EQ(mServer.GetHandshake(), std::string("TRTPQUOR\0\1\0\2", 12));
    EXPECT_EQ(UTransact::GetConnectStatus(mTrn), kConnectStatus_SettingUp);
}

struct SAnswerRow {
    std::string answer;
    SErrorCode result;
};

// Prints the length alone, as the answers contain zero bytes.
void PrintTo(const SAnswerRow& inRow, std::ostream* outStream)
{
    *outStream << "answer of " << inRow.answer.size() << " bytes";
}

class HandshakeAnswer : public Transact, public testing::WithParamInterface<SAnswerRow> {};

TEST_P(HandshakeAnswer, AcceptsOnlyTRTPWithErrorZero)
{
    // Shortened because the row with 6 of the 8 bytes can end in no other way than by this
    // time-out.
    gTransactHandshakeTimeout = 300;
    mServer.SetHandshakeAnswer(GetParam().answer);
    EXPECT_EQ(Handshake(), GetParam().result);
}

// An answer is "TRTP" followed by a 4-byte error. "HTTP/1.0" is also 8 bytes long, so it is
// refused for its contents and not for its length.
INSTANTIATE_TEST_SUITE_P(Answers, HandshakeAnswer, testing::Values(
    SAnswerRow{std::string("TRTP\0\0\0\0", 8), kNothingRaised},
    SAnswerRow{std::string("TRTP\0\0\0\5", 8), kErrBadVersion},      // refused
    SAnswerRow{std::string("HTTP/1.0", 8), kErrBadFormat},
    SAnswerRow{std::string("TRTP\0\0", 6), kErrReplyTimeout}));       // never complete: times out

TEST_F(Transact, AHandshakeWithoutAnswerTimesOutWithMessage101)
{
    gTransactHandshakeTimeout = 100;
    mServer.SetHandshakeAnswer("");
    StartConnect();
    // Reaching this status shows that the connection itself stands, so the time-out that follows
    // belongs to the handshake.
    ASSERT_TRUE(RunLoopUntil([&] { return UTransact::GetConnectStatus(mTrn) == kConnectStatus_SettingUp; }));
    ASSERT_TRUE(RunLoopUntil([&] { return mMessages.Count(msg_DataTimeOut) > 0; }));
    EXPECT_EQ(RaisedBy([&] { UTransact::GetConnectStatus(mTrn); }), kErrReplyTimeout);
}

// The answer is read from bytes the transport set aside, so no socket read follows it; a push
// that came in the same write must still be read without the owner asking.
TEST_F(Transact, APushRightBehindTheHandshakeAnswerIsRead)
{
    std::string push = EncodeFakeFields({FakeText(kFieldText, "hello")});
    // The 8-byte answer, a header and its data go out in one write. The header's arguments are
    // reply flag, type, id, error, total size and the size of this piece.
    std::string bytes = std::string("TRTP\0\0\0\0", 8) +
                        EncodeFakeHeader(0, 401, 9, 0, Uint32(push.size()), Uint32(push.size())) + push;
    mServer.SetScript([bytes](CFakeConnection& c) {
        char hello[12];
        // answer only once the client waits for the answer's 8 bytes
        if (!c.ReadExactly(hello, sizeof(hello)) || !c.WaitToProceed())
            return;
        c.SendRaw(bytes);
        c.DrainUntilClosed();
    });
    StartConnect();
    int settingUp = 0;
    ASSERT_TRUE(RunLoopUntil([&] {
        Uint16 status = UTransact::GetConnectStatus(mTrn);
        // Proceed is called exactly once, when the count of calls that saw this status reaches 2;
        // later calls pass by.
        if (status == kConnectStatus_SettingUp && ++settingUp == 2)
            mServer.Proceed();      // the second call asked the transport for the 8 bytes
        return status == kConnectStatus_Connected;
    }));
    TTransportObj* tpt = UTransact::GetTransport(mTrn);
    // The test asks for no session until the transport's store is empty, which shows that the push
    // was read without being asked for.
    EXPECT_TRUE(RunLoopUntil([&] { return UTransport::GetReceiveSize(tpt) == 0; }, 2000));
    // Type 0 takes a request of any type, and the final 1 takes one only when all its data is in.
    TTransactSessionObj* s = UTransact::NewReceiveSession(mTrn, 0, 1);
    ASSERT_NE(s, nullptr);
    mSessions.push_back(s);
    EXPECT_EQ(UTransact::GetSessionReceiveType(s), 401);
}

TEST_F(Transact, IdsCountFromOneAcrossSessionsAndOneWayTransactions)
{
    Connect();
    Request(kTypeEcho, {FakeText(kFieldText, "first")});
    // A one-way transaction draws from the same counter as the sessions, so the requests around it
    // get ids 1 and 3.
    UTransact::SendTransaction(mTrn, kTypeNotice, mFields);     // an empty list
    Request(kTypeEcho);
    ASSERT_TRUE(RunLoopUntil([&] { return mServer.GetReceivedCount() == 3; }));

    auto got = mServer.GetReceived();
    // A list without fields still sends its count word, two zero bytes. The total size equals the
    // data's length in each row, so each transaction went out as one piece.
    struct { Uint16 type; Uint32 id; std::string data; } expected[] = {
        {kTypeEcho, 1, EncodeFakeFields({FakeText(kFieldText, "first")})},
        {kTypeNotice, 2, std::string(2, '\0')},
        {kTypeEcho, 3, std::string(2, '\0')}};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(got[i].type, expected[i].type);
        EXPECT_EQ(got[i].id, expected[i].id);
        EXPECT_EQ(got[i].data, expected[i].data);
        EXPECT_EQ(got[i].totalSize, got[i].data.size());
        EXPECT_EQ(got[i].flags, 0);
        EXPECT_EQ(got[i].isReply, 0);
        EXPECT_EQ(got[i].error, 0u);
    }
}

TEST_F(Transact, ARequestGetsItsReplyByIdAndAnErrorWithItsText)
{
    // One handler serves both requests and chooses by the text received. 70000 does not fit 16
    // bits, so the integer has to come back at full width.
    mServer.On(kTypeEcho, [](CFakeConnection& c, const SFakeTransaction& t) {
        std::string text = FakeFieldData(t.fields, kFieldText);
        if (text == "fail")
            c.ReplyError(t, 5, "No such thing.");
        else
            c.Reply(t, {FakeText(kFieldText, text + " back"), FakeInteger(102, 70000)});
    });
    Connect();
    TTransactSessionObj* ok = Request(kTypeEcho, {FakeText(kFieldText, "hello")});
    TTransactSessionObj* bad = Request(kTypeEcho, {FakeText(kFieldText, "fail")});
    // The second request is awaited first, so the replies must have been matched by id and not by
    // the order of waiting.
    ASSERT_TRUE(WaitComplete(bad));
    ASSERT_TRUE(WaitComplete(ok));

    UTransact::ReceiveSessionData(ok, mFields);
    EXPECT_EQ(UTransact::GetSessionReceiveError(ok), 0u);
    EXPECT_EQ(FieldText(mFields, kFieldText), "hello back");
    EXPECT_EQ(UFieldData::GetInteger(mFields, 102), 70000);

    // An error reply still completes the session and delivers its fields; the error is asked for
    // separately and is not raised.
    UTransact::ReceiveSessionData(bad, mFields);
    EXPECT_EQ(UTransact::GetSessionReceiveError(bad), 5u);
    EXPECT_EQ(FieldText(mFields, kFieldErrorText), "No such thing.");

    UTransact::ReceiveSessionData(bad, mFields);       // the data has been handed over
    EXPECT_EQ(UFieldData::GetFieldCount(mFields), 0);
}

TEST_F(Transact, AReplyWrittenInDribblesShowsItsProgressAndCompletesOnItsLastByte)
{
    std::string text(200, 'd');
    // The reply goes out 16 bytes at a time, so the client sees it unfinished many times over.
    mServer.On(kTypeEcho, [&](CFakeConnection& c, const SFakeTransaction& t) {
        c.ReplyInDribbles(t, {FakeText(kFieldText, text)}, 16);
    });
    Connect();
    TTransactSessionObj* s = Request(kTypeEcho);
    std::vector<Uint32> seen;
    bool complete = false;
    ASSERT_TRUE(RunLoopUntil([&] {
        complete = UTransact::IsSessionReceiveComplete(s);
        Uint32 n = UTransact::GetSessionReceiveTransferedSize(s);
        // Notes a size only when it differs from the last one, so seen lists the steps of progress
        // and not the number of calls.
        if (seen.empty() || seen.back() != n)
            seen.push_back(n);
        return complete;
    }));
    // Count word, field head and text make 206. The 20-byte header is not part of the size.
    Uint32 total = 2 + 4 + 200;
    EXPECT_EQ(UTransact::GetSessionReceiveSize(s), total);
    EXPECT_EQ(seen.back(), total);
    // More than three different sizes prove that progress shows while data comes in; the sorted
    // check proves that it never runs backwards.
    EXPECT_GT(seen.size(), 3u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    UTransact::ReceiveSessionData(s, mFields);
    EXPECT_EQ(FieldText(mFields, kFieldText), text);
}

TEST_F(Transact, AReplyInSeveralPiecesIsJoined)
{
    mServer.On(kTypeEcho, [](CFakeConnection& c, const SFakeTransaction& t) {
        // The field data is 2 + 1004 + 8 = 1014 bytes, sent in 4 pieces, and both fields must come
        // out unbroken once the pieces are joined.
        c.ReplyInPieces(t, {FakeText(kFieldText, std::string(1000, 'p')), FakeText(103, "tail")}, 4);
    });
    Connect();
    TTransactSessionObj* s = Request(kTypeEcho);
    ASSERT_TRUE(WaitComplete(s));
    EXPECT_EQ(UTransact::GetSessionReceiveTransferedSize(s), UTransact::GetSessionReceiveSize(s));
    UTransact::ReceiveSessionData(s, mFields);
    EXPECT_EQ(FieldText(mFields, kFieldText), std::string(1000, 'p'));
    EXPECT_EQ(FieldText(mFields, 103), "tail");
}

TEST_F(Transact, AnEmptyReplyCompletesWithAnEmptyList)
{
    mServer.On(kTypeEcho, [](CFakeConnection& c, const SFakeTransaction& t) {
        // A header with total 0 and nothing after it, not even a count word. No data will follow
        // to complete the session, so the header alone has to do it.
        c.SendRaw(EncodeFakeHeader(1, 0, t.id, 0, 0, 0));
    });
    Connect();
    TTransactSessionObj* s = Request(kTypeEcho);
    UTransact::SetSessionTimeout(s, 2000);
    ASSERT_TRUE(WaitComplete(s));
    // Puts a field in first, so that the empty result shows the list was cleared and not merely
    // left alone.
    UFieldData::AddInteger(mFields, 1, 1);
    UTransact::ReceiveSessionData(s, mFields);
    EXPECT_EQ(UFieldData::GetFieldCount(mFields), 0);
}

TEST_F(Transact, AReplyForADisposedSessionIsDroppedAndTheStreamStaysInStep)
{
    SFakeTransaction first;
    mServer.On(kTypeEcho, [&](CFakeConnection& c, const SFakeTransaction& t) {
        // The first request gets no answer. Its reply goes out twice when the second one arrives,
        // by which time the first session is gone.
        if (t.id == 1) {
            first = t;
            return;
        }
        // The data of a dropped reply must be skipped along with its header; otherwise its bytes
        // would be taken for the next header and the push below would be lost.
        c.Reply(first, {FakeText(kFieldText, "late")});
        c.Reply(first, {FakeText(kFieldText, "twice")});
        c.Push(kTypeNotice, {FakeText(kFieldText, "after")});
    });
    Connect();
    // Disposed as soon as it is sent. Its id, 1, stays used, so the next request has id 2.
    Forget(Request(kTypeEcho));
    Request(kTypeEcho);
    TTransactSessionObj* push = nullptr;
    ASSERT_TRUE(RunLoopUntil([&] { return (push = UTransact::NewReceiveSession(mTrn, 0, 1)) != nullptr; }));
    mSessions.push_back(push);
    UTransact::ReceiveSessionData(push, mFields);
    EXPECT_EQ(FieldText(mFields, kFieldText), "after");
    EXPECT_EQ(UTransact::GetSessionReceiveType(push), kTypeNotice);
}

TEST_F(Transact, ServerRequestsAreTakenOldestFirstAndWholeWhenAsked)
{
    Connect();
    mServer.Push(401, {FakeText(kFieldText, "older")});
    mServer.Push(402, {FakeText(kFieldText, "newer")});
    // a third whose second piece is still on its way
    mServer.SendRaw(EncodeFakeHeader(0, 403, 77, 0, 10, 2) + std::string("\0\1", 2));
    TTransactSessionObj* partial = nullptr;
    // The final 0 accepts a request whose data is still incomplete. It was sent last, so once it
    // is here the two pushes before it have come too.
    ASSERT_TRUE(RunLoopUntil([&] { return (partial = UTransact::NewReceiveSession(mTrn, 403, 0)) != nullptr; }));
    mSessions.push_back(partial);
    EXPECT_FALSE(UTransact::IsSessionReceiveComplete(partial));
    EXPECT_EQ(UTransact::GetSessionReceiveSize(partial), 10u);
    EXPECT_EQ(UTransact::GetSessionReceiveTransferedSize(partial), 2u);

    std::vector<Uint16> types;
    // A request already taken is not offered again, so the loop yields the two older ones and then
    // null.
    while (TTransactSessionObj* s = UTransact::NewReceiveSession(mTrn, 0, 1)) {
        types.push_back(UTransact::GetSessionReceiveType(s));
        mSessions.push_back(s);
    }
    EXPECT_EQ(types, (std::vector<Uint16>{401, 402}));
}

// Large transactions are read a few at a time so that the owner can take them as they come;
// the reading must still go on through those nobody takes, to the reply behind them.
TEST_F(Transact, LargePushesNobodyTakesLetTheReplyBehindThemThroughWholeAndInOrder)
{
    const int kPushes = 6;
    // Five fields of 60000 bytes make 300022 bytes for each push, with each field below the 65535
    // a size word can state. The letter depends on push and field, so neighbours that changed
    // places would show.
    auto fieldsOf = [](int inPush) {
        SFakeFields fields;
        for (Uint16 f = 0; f < 5; f++)
            fields.push_back(FakeText(Uint16(200 + f), std::string(60000, char('a' + inPush + f))));
        return fields;
    };
    mServer.On(kTypeEcho, [&](CFakeConnection& c, const SFakeTransaction& t) {
        for (int i = 0; i < kPushes; i++)
            c.Push(Uint16(401 + i), fieldsOf(i));
        c.Reply(t, {FakeText(kFieldText, "behind")});
    });
    Connect();
    TTransactSessionObj* s = Request(kTypeEcho);
    // Nothing takes the pushes during this wait. If reading stopped until someone did, the reply
    // behind them would never arrive.
    ASSERT_TRUE(WaitComplete(s));
    UTransact::ReceiveSessionData(s, mFields);
    EXPECT_EQ(FieldText(mFields, kFieldText), "behind");

    for (int i = 0; i < kPushes; i++) {
        TTransactSessionObj* push = UTransact::NewReceiveSession(mTrn, 0, 1);
        ASSERT_NE(push, nullptr);
        mSessions.push_back(push);
        EXPECT_EQ(UTransact::GetSessionReceiveType(push), 401 + i);
        UTransact::ReceiveSessionData(push, mFields);
        for (const SFakeField& f : fieldsOf(i))
            EXPECT_EQ(FieldText(mFields, f.id), f.data) << "push " << i << " field " << f.id;
    }
    EXPECT_EQ(UTransact::NewReceiveSession(mTrn, 0, 1), nullptr);
}

// A server may stream thousands of whole transactions that nobody has taken yet; pieces of
// the reply and of the request left open before them still find their own.
TEST_F(Transact, AFloodOfWholeRequestsLeavesTheOpenReplyAndRequestInStep)
{
    const Uint32 kFlood = 20000;
    mServer.On(kTypeEcho, [&](CFakeConnection& c, const SFakeTransaction& t) {
        // Opens the reply with 2 of its 4 bytes and request 77 with 2 of its 10. The remaining
        // pieces follow the flood in reverse order, so each must find its transaction by id and
        // not by being the latest.
        std::string bytes = EncodeFakeHeader(1, 0, t.id, 0, 4, 2) + "ab" +
                            EncodeFakeHeader(0, 403, 77, 0, 10, 2) + std::string("\0\1", 2);
        for (Uint32 i = 0; i < kFlood; i++)
            bytes += EncodeFakeHeader(0, 405, 1000 + i, 0, 0, 0);
        bytes += EncodeFakeHeader(0, 403, 77, 0, 10, 8) + std::string(8, 'r');
        bytes += EncodeFakeHeader(1, 0, t.id, 0, 4, 2) + "cd";
        c.SendRaw(bytes);
    });
    Connect();
    TTransactSessionObj* s = Request(kTypeEcho);
    ASSERT_TRUE(WaitComplete(s));
    // All four bytes are in, so the pieces on either side of the flood joined the same reply.
    EXPECT_EQ(UTransact::GetSessionReceiveTransferedSize(s), 4u);
    EXPECT_EQ(UTransact::GetSessionReceiveSize(s), 4u);

    // the one begun first is the oldest
    std::vector<Uint16> types;
    Uint32 firstSize = 0;
    while (TTransactSessionObj* push = UTransact::NewReceiveSession(mTrn, 0, 1)) {
        if (types.empty())
            firstSize = UTransact::GetSessionReceiveTransferedSize(push);
        types.push_back(UTransact::GetSessionReceiveType(push));
        // Disposed here and not stored in mSessions, since thousands pass through this loop.
        UTransact::DisposeSession(push);
    }
    ASSERT_EQ(types.size(), kFlood + 1);
    EXPECT_EQ(types.front(), 403);
    // Request 403 was finished last but begun first, so it comes out first, with all 10 bytes.
    EXPECT_EQ(firstSize, 10u);
    EXPECT_EQ(Uint32(std::count(types.begin(), types.end(), 405)), kFlood);
}

// Transactions of the server one after another, of sizes that stay or change, written whole
// or in writes that end anywhere, even inside a header: each arrives whole, in order, with
// every byte in its place.
struct SStreamRow {
    const char* what;
    std::vector<Uint32> sizes;  // of each transaction's one field; kEmpty for one without data
    Uint32 bytesPerWrite;       // 0: all in one write; kCutHeaders: a write ends inside each header
    bool inTwoPieces;           // each transaction with data comes as two pieces
};

const Uint32 kCutHeaders = 0xFFFFFFFF;

// Shares its value with kCutHeaders without a clash, as this one is compared with entries of sizes
// and the other with bytesPerWrite. It is not the same as size 0, which would still send a count
// word.
const Uint32 kEmpty = 0xFFFFFFFF;

void PrintTo(const SStreamRow& inRow, std::ostream* outStream)
{
    *outStream << inRow.what;
}

class Streams : public Transact, public testing::WithParamInterface<SStreamRow> {};

// Makes text that depends on transaction and position. j * 7 alone repeats every 256 bytes; j /
// 251 shifts it a little further each time, so data moved by 256 bytes is noticed too. For index 1
// and j = 251 the byte is (1757 + 13 + 1) & 0xFF = 235.
std::string Pattern(size_t inIndex, Uint32 inSize)
{
    std::string text(inSize, '\0');
    for (Uint32 j = 0; j < inSize; j++)
        text[j] = char((j * 7 + inIndex * 13 + j / 251) & 0xFF);
    return text;
}

// The pattern in fields of at most 60,000 bytes, numbered from kFieldText.
SFakeFields PatternFields(size_t inIndex, Uint32 inSize)
{
    std::string text = Pattern(inIndex, inSize);
    SFakeFields fields;
    // 200000 bytes become three fields of 60000 and one of 20000, numbered 101 to 104. A size of 0
    // gives no fields.
    for (Uint32 at = 0; at < inSize; at += 60000)
        fields.push_back(FakeText(Uint16(kFieldText + fields.size()), text.substr(at, 60000)));
    return fields;
}

TEST_P(Streams, ArriveWholeInOrderAndByteForByte)
{
    const SStreamRow& row = GetParam();
    // Starts with one empty write so that writes.back() is valid from the first piece on.
    std::vector<std::string> writes(1);
    auto piece = [&](std::string inHeader, const std::string& inData) {
        if (row.bytesPerWrite == kCutHeaders) {
            // The current write ends after 7 bytes of the header; the other 13 open the next
            // write, ahead of the data.
            writes.back() += inHeader.substr(0, 7);
            writes.push_back(inHeader.substr(7));
        } else {
            writes.back() += inHeader;
        }
        writes.back() += inData;
    };
    for (size_t i = 0; i < row.sizes.size(); i++) {
        Uint16 type = Uint16(401 + i);
        if (row.sizes[i] == kEmpty) {
            piece(EncodeFakeHeader(0, type, Uint32(1000 + i), 0, 0, 0), "");
            continue;
        }
        std::string data = EncodeFakeFields(PatternFields(i, row.sizes[i]));
        Uint32 total = Uint32(data.size());
        // Half of the total, rounded down: a field of 5 bytes makes 11 in all, split into 5 and 6.
        // Both pieces repeat the same id and total.
        Uint32 first = row.inTwoPieces ? total / 2 : total;
        piece(EncodeFakeHeader(0, type, Uint32(1000 + i), 0, total, first), data.substr(0, first));
        if (first < total)
            piece(EncodeFakeHeader(0, type, Uint32(1000 + i), 0, total, total - first), data.substr(first));
    }
    // written by the server's own thread, so that each write can arrive on its own
    mServer.On(kTypeEcho, [&](CFakeConnection& c, const SFakeTransaction&) {
        for (const std::string& w : writes) {
            c.SendRaw(w, row.bytesPerWrite == kCutHeaders ? 0 : row.bytesPerWrite);
            // The pause lets the client read what has come before the next write, so the cuts
            // really reach it.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    Connect();
    // Used just to start the server's writes; it gets no reply and none is awaited.
    Request(kTypeEcho);

    for (size_t i = 0; i < row.sizes.size(); i++) {
        TTransactSessionObj* s = nullptr;
        ASSERT_TRUE(RunLoopUntil([&] { return (s = UTransact::NewReceiveSession(mTrn, 0, 1)) != nullptr; }, 20000))
            << "transaction " << i;
        mSessions.push_back(s);
        // Types count up from 401 in the order of sending, so a transaction out of turn is seen
        // here before its data is compared.
        EXPECT_EQ(UTransact::GetSessionReceiveType(s), 401 + i);
        UTransact::ReceiveSessionData(s, mFields);
        if (row.sizes[i] == kEmpty) {
            EXPECT_EQ(UFieldData::GetFieldCount(mFields), 0) << "transaction " << i;
        } else {
            std::string text;
            // The fields were numbered from kFieldText upwards, so joining them by id gives back
            // the whole pattern.
            for (Uint16 f = 0; f < UFieldData::GetFieldCount(mFields); f++)
                text += FieldText(mFields, Uint16(kFieldText + f));
            // Compares inside EXPECT_TRUE so that a failure reports two lengths and does not print
            // up to a million bytes.
            EXPECT_TRUE(text == Pattern(i, row.sizes[i])) << "transaction " << i << " of " << row.sizes[i]
                                                          << " bytes came as " << text.size();
        }
    }
    // Nothing may be left over, and the connection must still stand: a misread header could show
    // as an extra transaction or as a close.
    EXPECT_EQ(UTransact::NewReceiveSession(mTrn, 0, 1), nullptr);
    EXPECT_TRUE(UTransact::IsConnected(mTrn));
}

// Mixes equal neighbours, jumps up and down, tiny sizes and one without data, so that nothing
// expected from the last transaction holds for long.
const std::vector<Uint32> kChanging = {200000, 200000, kEmpty, 200000, 70000, 100, 100, 300000, 300000,
                                       65530, 65530, 5, 1000000, 200000};

// The same sizes run whole, in writes of 9973 bytes, in two pieces and with cut headers, so a
// failure in one row points to the way of cutting. The names may contain spaces because they are
// printed and not used as test names.
INSTANTIATE_TEST_SUITE_P(Pieces, Streams, testing::Values(
    SStreamRow{"one large size", std::vector<Uint32>(12, 300000), 0, false},
    SStreamRow{"more of one size than a read lays out", std::vector<Uint32>(96, 65530), 0, false},
    SStreamRow{"sizes that change", kChanging, 0, false},
    SStreamRow{"sizes that change, written in odd pieces", kChanging, 9973, false},
    SStreamRow{"sizes that change, each in two pieces", kChanging, 0, true},
    SStreamRow{"two sizes taking turns", {66000, 66001, 66000, 66001, 66000, 66001, 66000, 66001}, 0, false},
    SStreamRow{"sizes that change, each header cut", kChanging, kCutHeaders, false},
    SStreamRow{"large and empty taking turns, each header cut", {100000, kEmpty, 100000, kEmpty, 100000, kEmpty},
               kCutHeaders, false}));

TEST_F(Transact, AReplyThatNeverComesTimesOutAndStaysTimedOut)
{
    std::vector<SFakeTransaction> held;
    // The handler runs on the server's thread while the test reads held on its own, so both take
    // this lock.
    std::mutex lock;
    mServer.On(kTypeEcho, [&](CFakeConnection&, const SFakeTransaction& t) {
        std::lock_guard<std::mutex> hold(lock);
        held.push_back(t);
    });
    Connect();
    // Built by hand and not through Request, because the time-out has to be set before the request
    // is sent.
    TTransactSessionObj* s = UTransact::NewSendSession(mTrn, kTypeEcho);
    mSessions.push_back(s);
    UTransact::SetSessionTimeout(s, 100);
    UTransact::SendSessionData(s, mFields);
    ASSERT_TRUE(RunLoopUntil([&] { return mMessages.Count(msg_DataTimeOut) > 0; }));
    EXPECT_EQ(RaisedBy([&] { UTransact::IsSessionReceiveComplete(s); }), kErrReplyTimeout);

    // the reply that comes after all changes nothing
    SFakeTransaction request;
    {
        std::lock_guard<std::mutex> hold(lock);
        ASSERT_EQ(held.size(), 1u);
        request = held[0];
    }
    // A complete reply to the right id, just too late. The session must keep its error and not
    // turn into a completed one.
    mServer.SendRaw(EncodeFakeHeader(1, 0, request.id, 0, 2, 2) + std::string(2, '\0'));
    mServer.Push(401, {});     // a marker: once it is in, so is the reply before it
    TTransactSessionObj* marker = nullptr;
    ASSERT_TRUE(RunLoopUntil([&] { return (marker = UTransact::NewReceiveSession(mTrn, 0, 1)) != nullptr; }));
    mSessions.push_back(marker);
    EXPECT_EQ(RaisedBy([&] { UTransact::IsSessionReceiveComplete(s); }), kErrReplyTimeout);
}

// A server may say its last words and close at once: all it sent is read, and the owner hears
// of it, before the close is relayed.
TEST_F(Transact, EverythingSentBeforeACloseIsReadBeforeTheCloseIsRelayed)
{
    const int kPushes = 8;
    mServer.On(kTypeEcho, [&](CFakeConnection& c, const SFakeTransaction&) {
        // Each push is 180014 bytes, about 1.4 million in all, and the server closes straight
        // after writing them. Much can still be unread when the close is noticed.
        for (int i = 0; i < kPushes; i++)
            c.Push(Uint16(401 + i), {FakeText(200, std::string(60000, 'p')), FakeText(201, std::string(60000, 'q')),
                                     FakeText(202, std::string(60000, 'r'))});
        c.Close();
    });
    Connect();
    Request(kTypeEcho);
    ASSERT_TRUE(RunLoopUntil([&] { return mMessages.Count(msg_ConnectionClosed) > 0; }));
    EXPECT_EQ(UTransport::GetReceiveSize(UTransact::GetTransport(mTrn)), 0u);
    // The close has to be the last message, with news of data right before it. An owner who stops
    // at the close would otherwise miss what came in last.
    EXPECT_EQ(mMessages.messages.back().first, Uint32(msg_ConnectionClosed));
    ASSERT_GE(mMessages.messages.size(), 2u);
    EXPECT_EQ(mMessages.messages[mMessages.messages.size() - 2].first, Uint32(msg_DataArrived));
    // The received pushes can still be taken after the connection has closed.
    for (int i = 0; i < kPushes; i++) {
        TTransactSessionObj* push = UTransact::NewReceiveSession(mTrn, 0, 1);
        ASSERT_NE(push, nullptr);
        mSessions.push_back(push);
        EXPECT_EQ(UTransact::GetSessionReceiveType(push), 401 + i);
    }
}

TEST_F(Transact, TheServerClosingIsRelayed)
{
    Connect();
    mServer.CloseConnection();
    ASSERT_TRUE(RunLoopUntil([&] { return mMessages.Count(msg_ConnectionClosed) > 0; }));
    EXPECT_FALSE(UTransact::IsConnected(mTrn));
    // The message carries the connection itself, which tells an owner of several connections which
    // one closed.
    EXPECT_EQ(mMessages.messages.back().second, (void*)mTrn);
}

// A session's records belong to its connection: a connection disposed first would leave the
// session to free them a second time, so the program stops at the broken rule instead.
TEST(TransactLifetime, DisposingAConnectionBeforeItsSessionsStopsAtTheRule)
{
    // googletest runs the block in a child process and matches the text, as a regular expression,
    // against what that process writes to its error output. The set-up is inside the block, so the
    // test's own process is not stopped.
    EXPECT_DEATH(
        {
            UApplication::Init();
            UTransport::Init();
            TTransactObj* trn = UTransact::New(kProtocolTCP, true, 0);
            TTransactSessionObj* session = UTransact::NewSendSession(trn, 300);
            UTransact::Dispose(trn);
            UTransact::DisposeSession(session);
        },
        "sessions must be disposed before their connection");
}

struct SBadHeaderRow {
    const char* what;
    std::string bytes;     // after the reply's own id has been filled in
};

void PrintTo(const SBadHeaderRow& inRow, std::ostream* outStream)
{
    *outStream << inRow.what;
}

class BadSizes : public Transact, public testing::WithParamInterface<SBadHeaderRow> {};

TEST_P(BadSizes, CloseTheConnectionAndFailTheWaitingSession)
{
    std::string bytes = GetParam().bytes;
    mServer.On(kTypeEcho, [&](CFakeConnection& c, const SFakeTransaction& t) {
        std::string b = bytes;
        // Steps from header to header, 20 bytes plus the data size read at offset 16, and writes
        // the request's id at offset 4. The bad pieces must belong to a waiting session, and its
        // id is known only when the request arrives.
        for (size_t at = 0; at + 20 <= b.size(); at += 20 + ReadBE32(b.data() + at + 16))
            WriteBE32(&b[at + 4], t.id);
        c.SendRaw(b);
    });
    // errors that escape the relay reach the application's receiver
    SMessageRecorder appMessages;
    UApplication::SetMessageHandler(SMessageRecorder::Proc, &appMessages);
    Connect();
    TTransactSessionObj* s = Request(kTypeEcho);
    ASSERT_TRUE(RunLoopUntil([&] { return !UTransact::IsConnected(mTrn); }));
    // Exactly one error, although several headers may stand in the same write: reading stops at
    // the first bad one.
    EXPECT_EQ(appMessages.Count(msg_Error), 1u);
    EXPECT_EQ(appMessages.lastError, kErrBadSize);
    EXPECT_GT(mMessages.Count(msg_ConnectionClosed), 0u);
    // The session fails because its connection is gone, without waiting for its own time-out.
    EXPECT_EQ(RaisedBy([&] { UTransact::IsSessionReceiveComplete(s); }), kErrNotConnected);
}

// A reply piece that states inTotal and carries inData bytes. Its id is 0 until the test fills in
// the real one.
std::string Piece(Uint32 inTotal, Uint32 inData)
{
    return EncodeFakeHeader(1, 0, 0, 0, inTotal, inData) + std::string(inData, 'x');
}

// Each row breaks one rule. Two pieces of 6 exceed a total of 10, although either would fit alone.
// In "total changes" the second piece would complete the 10 bytes exactly, so the differing total
// is the one thing wrong. The last row puts the bad header behind 400000 bytes of a reply that is
// still open.
INSTANTIATE_TEST_SUITE_P(Headers, BadSizes, testing::Values(
    SBadHeaderRow{"huge", EncodeFakeHeader(1, 0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF)},
    SBadHeaderRow{"over the cap", EncodeFakeHeader(1, 0, 0, 0, kTransactMaxSize + 1, 10)},
    SBadHeaderRow{"piece above its total", EncodeFakeHeader(1, 0, 0, 0, 4, 8)},
    SBadHeaderRow{"pieces beyond the total", Piece(10, 6) + Piece(10, 6)},
    SBadHeaderRow{"total changes", Piece(10, 6) + Piece(12, 4)},
    SBadHeaderRow{"huge, behind large pieces", Piece(600000, 200000) + Piece(600000, 200000) +
                                                   EncodeFakeHeader(1, 0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF)}));

// Requests of the server begun and left unfinished would each hold their data until the
// connection ends: beyond a bound the connection closes.
class UnfinishedRequests : public Transact, public testing::WithParamInterface<SBadHeaderRow> {};

TEST_P(UnfinishedRequests, BeyondABoundCloseTheConnection)
{
    SMessageRecorder appMessages;
    UApplication::SetMessageHandler(SMessageRecorder::Proc, &appMessages);
    Connect();
    // Sent without any request from the client, as these are the server's own transactions.
    mServer.SendRaw(GetParam().bytes);
    EXPECT_TRUE(RunLoopUntil([&] { return !UTransact::IsConnected(mTrn); }));
    EXPECT_EQ(appMessages.lastError, kErrBadSize);
}

// Begins inCount requests with ids from 501 up, each announcing inTotal bytes and sending one. As
// long as inTotal is above 1, none of them completes.
std::string Unfinished(Uint32 inCount, Uint32 inTotal)
{
    std::string bytes;
    for (Uint32 id = 1; id <= inCount; id++)
        bytes += EncodeFakeHeader(0, 401, 500 + id, 0, inTotal, 1) + "x";
    return bytes;
}

// In the first row each request is within the cap, and the two pass it only together; the
// announced totals must be what counts, since just 2 bytes of data arrive. The second row
// announces 650 bytes in all, so there the number of open requests is the cause.
INSTANTIATE_TEST_SUITE_P(Requests, UnfinishedRequests, testing::Values(
    SBadHeaderRow{"together above the cap", Unfinished(2, kTransactMaxSize / 2 + 1)},
    SBadHeaderRow{"too many", Unfinished(65, 10)}));

}  // namespace
