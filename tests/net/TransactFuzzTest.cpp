// A hostile server: thousands of corrupted headers, field lists and handshakes, each ending in an error or a close.
#include "FakeServer.h"
#include "NetTestUtil.h"

#include "UApplication.h"
#include "UFieldData.h"
#include "UTransact.h"

#include <algorithm>
#include <vector>

namespace {

// Feeds a client connection generated server output and checks that it ends in an expected way.
// CCases produces the bytes, Script loads them into the fake server, and a connection made by Open
// reads them while the loop runs. Spoilt field lists inside good headers must read exactly as
// LenientRead predicts; corrupted headers and handshakes go through RunCase, which reduces a
// connection to one error pair or a close. Script has to be called before Open, since it decides
// what the next connection receives.
const Uint16 kTypeEnd = 999;      // closes a batch of good headers with bad lists
// The tests add 0, 1 and 2 to it, so that they draw different sequences. Changing it changes the
// cases of all three.
const Uint32 kSeed = 20240601;

// A small deterministic generator, so that every run sends the same cases.
class CCases {
public:
    // The seed must not be 0: shifting and xoring zero gives zero, so Next would return 0 for
    // good.
    explicit CCases(Uint32 inSeed) : mState(inSeed) {}

    // A 32-bit xorshift step. Cases depend on the number of calls made before them, so an added or
    // removed draw shifts everything after it.
    Uint32 Next()
    {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return mState;
    }
    // Gives 0 to inLimit - 1; inLimit must not be 0, as it is the divisor.
    Uint32 Below(Uint32 inLimit) { return Next() % inLimit; }
    std::string Bytes(Uint32 inSize)
    {
        std::string s(inSize, '\0');
        for (char& c : s)
            c = char(Next());
        return s;
    }
    // A size that is often on an edge: 0, small, near the cap, huge.
    Uint32 Size()
    {
        // Case 2 gives the cap, one less or one more; case 3 the four largest 32-bit values, where
        // adding a header size would wrap; case 4 values that turn negative when taken as signed.
        switch (Below(6)) {
            case 0: return 0;
            case 1: return Below(64);
            case 2: return kTransactMaxSize - Below(2) + Below(2);
            case 3: return 0xFFFFFFFF - Below(4);
            case 4: return 0x80000000u + Below(16);
            default: return Below(4096);
        }
    }

    // A field list, well formed or spoilt in one of the ways a server could spoil it.
    std::string FieldList()
    {
        SFakeFields fields;
        Uint32 n = Below(6);
        // Two ids in three come from 100 to 107, so the same id often appears twice in a list. One
        // field in three may be up to 599 bytes long, the others stay below 24.
        for (Uint32 i = 0; i < n; i++)
            fields.push_back({Uint16(Below(3) ? 100 + Below(8) : Next()), Bytes(Below(3) ? Below(24) : Below(600))});
        std::string data = EncodeFakeFields(fields);
        switch (Below(7)) {
            // The stored count ends up between n + 1 and 0xFFFF, so it exceeds the real number of
            // fields and still fits 16 bits.
            case 0: WriteBE16(&data[0], Uint16(n + 1 + Below(0xFFFF - n))); break;     // count overruns
            // Cuts at least one byte off the end but keeps the 2-byte count, which then promises
            // more than is there.
            case 1: if (data.size() > 2) data.resize(2 + Below(Uint32(data.size()) - 2)); break;
            // Offset 4 is the first field's size, behind the count and the id. 0xFFF8 or more is
            // far beyond the longest list built here, about 3000 bytes.
            case 2: if (n) WriteBE16(&data[4], Uint16(0xFFFF - Below(8))); break;     // field size too big
            case 3: data = Bytes(Below(40)); break;
            case 4: data.clear(); break;
            default: break;                                                          // well formed
        }
        return data;
    }

private:
    Uint32 mState;
};

// What the client's list must read as: the fields wholly present, up to the stored count.
SFakeFields LenientRead(const std::string& inData)
{
    SFakeFields fields;
    // Two bytes are just a count with no field behind it. The check also keeps the subtraction
    // from at = 2 below from wrapping on shorter input.
    if (inData.size() < 3)
        return fields;
    Uint32 count = ReadBE16(inData.data());
    size_t at = 2;
    while (fields.size() < count && inData.size() - at >= 4) {
        Uint16 size = ReadBE16(inData.data() + at + 2);
        // A field that is not wholly there ends the list: with a count of 3, one whole field and a
        // second claiming 9 bytes where 4 remain, one field is returned. Stopping here also keeps
        // at within the data.
        if (inData.size() - at - 4 < size)
            break;
        fields.push_back({ReadBE16(inData.data() + at), inData.substr(at + 4, size)});
        at += 4 + size;
    }
    return fields;
}

// Reads a received list every way a task could.
void ReadEveryWay(TFieldDataObj* inList, const SFakeFields& inExpected)
{
    Uint16 count = UFieldData::GetFieldCount(inList);
    ASSERT_EQ(count, inExpected.size());
    // Larger than 65535, the biggest size a field can state, so a whole field fits.
    std::string buf(70000, '\0');
    // Indexes start at 1 in the list and at 0 in the expected vector.
    for (Uint16 i = 1; i <= count; i++) {
        Uint32 size = UFieldData::GetFieldSizeByIndex(inList, i);
        ASSERT_EQ(UFieldData::GetFieldID(inList, i), inExpected[i - 1].id);
        ASSERT_EQ(UFieldData::GetFieldByIndex(inList, i, &buf[0], size), size);
        ASSERT_EQ(buf.substr(0, size), inExpected[i - 1].data);
        // Starts halfway into the field and offers far more room than the rest needs. This result
        // and the four reads by id below are not compared: the data may suit no integer or string,
        // and a repeated id may find another field. The calls just have to return.
        UFieldData::ReadFieldByIndex(inList, i, size / 2, &buf[0], Uint32(buf.size()));
        Uint16 id = inExpected[i - 1].id;
        Uint8 pstr[256];
        char cstr[64];
        UFieldData::GetInteger(inList, id);
        UFieldData::GetPString(inList, id, pstr, sizeof(pstr));
        UFieldData::GetCString(inList, id, cstr, sizeof(cstr));
        UFieldData::ReadField(inList, id, 3, &buf[0], 16);
    }
    // One index past the end must yield 0 bytes.
    EXPECT_EQ(UFieldData::GetFieldByIndex(inList, count + 1, &buf[0], 10), 0u);
}

// Keeps two recorders apart: mMessages holds what the connection posts, mAppMessages what reaches
// the application's handler, such as errors that arise while the loop runs and not inside a call
// of the test.
class HostileServer : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        UApplication::Init();
        UTransport::Init();
    }

    void SetUp() override { UApplication::SetMessageHandler(SMessageRecorder::Proc, &mAppMessages); }

    void TearDown() override
    {
        // The recorder is a member of this fixture, so the handler must be unset before the
        // fixture is destroyed.
        UApplication::SetMessageHandler(nullptr, nullptr);
        gTransactHandshakeTimeout = 20000;
    }

    // The server answers the handshake with these bytes, sends the rest, and closes.
    void Script(const std::string& inAnswer, const std::string& inAfter)
    {
        // Both strings are captured by value because the script runs after this method has
        // returned. The 12 bytes read first are the client's handshake.
        mServer.SetScript([inAnswer, inAfter](CFakeConnection& c) {
            char hello[12];
            if (!c.ReadExactly(hello, sizeof(hello)))
                return;
            c.SendRaw(inAnswer + inAfter);
            c.Close();
        });
    }

    TTransactObj* Open()
    {
        TTransactObj* trn = UTransact::New(kProtocolTCP, true, 0);
        UTransact::SetMessageHandler(trn, SMessageRecorder::Proc, &mMessages);
        UTransact::SetVersion(trn, 'QUOR', 2);
        // The handler is set before connecting so that no message is missed. The caller owns the
        // connection and must dispose of it.
        std::string rec = mServer.AddressRecord();
        UTransact::StartConnect(trn, rec.data(), Uint32(rec.size()), 30);
        return trn;
    }

    // Drives one connection until an error ends it or the server's close has been read.
    // Returns the error, or (0, 0) for a close.
    SErrorCode RunCase(bool inSendRequest)
    {
        // Messages left from the previous case would end this one on its first pass.
        mMessages.messages.clear();
        mAppMessages.messages.clear();
        TTransactObj* trn = Open();
        TTransactSessionObj* request = nullptr;
        TFieldDataObj* list = UFieldData::New();
        // Stays (-1, -1) when the loop times out, so a stuck case cannot pass for a close.
        SErrorCode result{-1, -1};
        bool ready = false;
        bool ended = RunLoopUntil([&] {
            auto raised = RaisedBy([&] {
                // GetConnectStatus raises when the handshake fails, which ends the case. Once
                // connected, the request goes out a single time and receiving starts on the next
                // pass.
                if (!ready) {
                    ready = UTransact::GetConnectStatus(trn) == kConnectStatus_Connected;
                    if (ready && inSendRequest) {
                        request = UTransact::NewSendSession(trn, 300);
                        UTransact::SendSessionData(request, list);
                    }
                    return;
                }
                // One read can complete several transactions, so the loop takes them until none is
                // left.
                while (TTransactSessionObj* s = UTransact::NewReceiveSession(trn, 0, 1)) {
                    UTransact::ReceiveSessionData(s, list);
                    UFieldData::GetFieldCount(list);
                    UTransact::DisposeSession(s);
                }
                if (request && UTransact::IsSessionReceiveComplete(request)) {
                    UTransact::ReceiveSessionData(request, list);
                    UFieldData::GetFieldCount(list);
                }
            });
            if (raised != kNothingRaised) {
                result = raised;
                return true;
            }
            // Checked before the close, so that an error followed by a closed connection counts as
            // the error.
            if (mAppMessages.Count(msg_Error)) {
                result = mAppMessages.lastError;
                return true;
            }
            if (mMessages.Count(msg_ConnectionClosed) && !UTransact::IsConnected(trn)) {
                result = kNothingRaised;
                return true;
            }
            return false;
        });
        UFieldData::Dispose(list);
        UTransact::DisposeSession(request);
        UTransact::Dispose(trn);
        // EXPECT, because ASSERT returns without a value and cannot be used in a function that has
        // a result.
        EXPECT_TRUE(ended) << "a case neither failed nor closed";
        return result;
    }

    CFakeServer mServer;
    SMessageRecorder mMessages;
    SMessageRecorder mAppMessages;
};

TEST_F(HostileServer, SpoiltFieldListsReadAsTheirWholeFieldsAndKeepTheStreamInStep)
{
    CCases cases(kSeed);
    const int kConnections = 30, kPerConnection = 150;
    for (int c = 0; c < kConnections; c++) {
        std::vector<std::string> bodies;
        std::string stream;
        for (int i = 0; i < kPerConnection; i++) {
            bodies.push_back(cases.FieldList());
            const std::string& b = bodies.back();
            // The header states the body's true length, whatever the list inside claims. That is
            // what lets the client find the next header after a spoilt list.
            stream += EncodeFakeHeader(0, Uint16(400 + i), 1000 + i, 0, Uint32(b.size()), Uint32(b.size())) + b;
        }
        // The types before it run from 400 to 549, so 999 cannot be mistaken for one of them. Its
        // body is a list with a count of 0.
        stream += EncodeFakeHeader(0, kTypeEnd, 1, 0, 2, 2) + std::string(2, '\0');
        Script(std::string("TRTP\0\0\0\0", 8), stream);

        TTransactObj* trn = Open();
        TFieldDataObj* list = UFieldData::New();
        int seen = 0;
        bool atEnd = false;
        ASSERT_TRUE(RunLoopUntil([&] {
            if (UTransact::GetConnectStatus(trn) != kConnectStatus_Connected)
                return false;
            while (TTransactSessionObj* s = UTransact::NewReceiveSession(trn, 0, 1)) {
                Uint16 type = UTransact::GetSessionReceiveType(s);
                UTransact::ReceiveSessionData(s, list);
                // The list is read after its session is gone, so it must not depend on the
                // session.
                UTransact::DisposeSession(s);
                if (type == kTypeEnd) {
                    atEnd = true;
                    break;
                }
                EXPECT_EQ(type, 400 + seen);
                ReadEveryWay(list, LenientRead(bodies.at(seen)));
                seen++;
            }
            return atEnd;
        }));
        EXPECT_EQ(seen, kPerConnection);
        EXPECT_EQ(mAppMessages.Count(msg_Error), 0u);
        UFieldData::Dispose(list);
        UTransact::Dispose(trn);
        // An ASSERT in ReadEveryWay leaves just that function, so the failure is looked for here
        // to stop before the next connection.
        if (HasFailure())
            return;
    }
}

TEST_F(HostileServer, CorruptedHeadersEndInAnErrorOrAClose)
{
    CCases cases(kSeed + 1);
    const std::vector<SErrorCode> allowed = {kNothingRaised, kErrBadSize, kErrNotConnected};
    int closes = 0, failures = 0;
    for (int n = 0; n < 1500; n++) {
        std::string after;
        // Two cases in three aim at the pending request; the others mostly name an id the client
        // does not know.
        Uint32 id = cases.Below(3) ? 1 : cases.Next();    // the client's request has id 1
        switch (cases.Below(7)) {
            case 0:
                after = cases.Bytes(1 + cases.Below(200));
                break;
            case 1:
                after = EncodeFakeHeader(Uint8(cases.Below(3)), Uint16(cases.Next()), id, cases.Next(), cases.Size(),
                                         cases.Size()) + cases.Bytes(cases.Below(300));
                break;
            case 2: {     // a good header whose data stops short
                Uint32 size = 1 + cases.Below(5000);
                // Sends 0 to size - 1 bytes, so at least one is missing when the server closes.
                after = EncodeFakeHeader(Uint8(cases.Below(2)), 400, id, 0, size, size) + cases.Bytes(cases.Below(size));
                break;
            }
            case 3: {     // pieces that disagree with their first
                Uint32 total = 10 + cases.Below(100), first = 1 + cases.Below(total - 1);
                Uint32 nextTotal = cases.Below(2) ? total : total + 1 + cases.Below(50);
                // More than the first piece left over: with total 50 and first 20, 30 bytes remain
                // and the second piece claims 31 to 130. In about half of the cases it also states
                // a larger total.
                Uint32 nextSize = total - first + 1 + cases.Below(100);
                Uint8 reply = Uint8(cases.Below(2));
                after = EncodeFakeHeader(reply, 400, id, 0, total, first) + cases.Bytes(first) +
                        EncodeFakeHeader(reply, 400, id, 0, nextTotal, nextSize) + cases.Bytes(nextSize);
                break;
            }
            case 4:
                // Sends at most the first 19 bytes of a header and then closes.
                after = EncodeFakeHeader(1, 0, id, 0, cases.Size(), cases.Size()).substr(0, 1 + cases.Below(19));
                break;
            case 5: {     // good transactions, then a bad header
                // Up to seven transactions with correct headers come first, so the bad header is
                // met in the middle of a stream already being read.
                for (Uint32 i = cases.Below(8); i > 0; i--) {
                    std::string b = cases.FieldList();
                    after += EncodeFakeHeader(0, 401, 50 + i, 0, Uint32(b.size()), Uint32(b.size())) + b;
                }
                after += EncodeFakeHeader(1, 0, id, 0, cases.Size(), cases.Size()) + cases.Bytes(cases.Below(64));
                break;
            }
            default: {    // a good reply to the request, in pieces, then the close
                std::string b = cases.FieldList();
                Uint32 total = Uint32(b.size());
                // The at == 0 part lets an empty reply send its one header without data; the break
                // below is needed then, because at stays 0. Otherwise pieces of 1 to 64 bytes go
                // out, the last cut to what remains.
                for (Uint32 at = 0; at < total || at == 0;) {
                    Uint32 piece = std::min(total - at, 1 + cases.Below(64));
                    after += EncodeFakeHeader(1, 0, 1, 0, total, piece) + b.substr(at, piece);
                    at += piece;
                    if (total == 0)
                        break;
                }
                break;
            }
        }
        Script(std::string("TRTP\0\0\0\0", 8), after);
        auto result = RunCase(true);
        (result == kNothingRaised ? closes : failures)++;
        // Stops at the first unexpected ending and names the case number, which the fixed seed
        // makes repeatable.
        ASSERT_NE(std::find(allowed.begin(), allowed.end(), result), allowed.end())
            << "case " << n << " ended in " << testing::PrintToString(result);
    }
    // both endings occur, so the cases reach both
    EXPECT_GT(closes, 100);
    EXPECT_GT(failures, 100);
}

TEST_F(HostileServer, GarbledHandshakeAnswersFailTheConnect)
{
    // Shortens the wait for an answer that does not satisfy the client; TearDown restores 20000.
    gTransactHandshakeTimeout = 2000;
    CCases cases(kSeed + 2);
    const std::vector<SErrorCode> allowed = {kNothingRaised,   kErrBadVersion,   kErrBadFormat,
                                             kErrBadSize,      kErrNotConnected, kErrReplyTimeout};
    for (int n = 0; n < 200; n++) {
        std::string answer;
        switch (cases.Below(4)) {
            // Case 0 is noise of at least 8 bytes, the length of a good answer. Case 1 starts with
            // the right four letters and goes wrong after them. The default is a good answer with
            // noise where the first header belongs.
            case 0: answer = cases.Bytes(8 + cases.Below(40)); break;
            case 1: answer = "TRTP" + cases.Bytes(4 + cases.Below(40)); break;
            case 2: answer = cases.Bytes(cases.Below(8)); break;      // cut short, then closed
            default: answer = std::string("TRTP\0\0\0\0", 8) + cases.Bytes(1 + cases.Below(100)); break;
        }
        Script(answer, "");
        // No request is sent, so the result depends on the answer and the bytes behind it alone.
        auto result = RunCase(false);
        ASSERT_NE(std::find(allowed.begin(), allowed.end(), result), allowed.end())
            << "case " << n << " ended in " << testing::PrintToString(result);
    }
}

// The answer and everything behind it in one write, read by the connection's very first
// read: a reply in one piece and in two, a server request with and without data.
TEST_F(HostileServer, AWholeSessionInTheFirstReadIsReadToTheClose)
{
    const std::string reply = EncodeFakeFields({{162, "A server"}, {102, "guest"}});
    const std::string notice = EncodeFakeFields({{101, "Server going down in 5 minutes"}});
    // The list takes 2 + (4 + 8) + (4 + 5) = 23 bytes, so the pieces are 11 and 12 and the cut
    // falls inside "A server".
    const Uint32 half = Uint32(reply.size() / 2);
    std::string stream = EncodeFakeHeader(1, 0, 1, 0, Uint32(reply.size()), half) + reply.substr(0, half);
    stream += EncodeFakeHeader(1, 0, 1, 0, Uint32(reply.size()), Uint32(reply.size()) - half) + reply.substr(half);
    stream += EncodeFakeHeader(0, 104, 77, 0, Uint32(notice.size()), Uint32(notice.size())) + notice;
    stream += EncodeFakeHeader(0, 354, 78, 0, 0, 0);
    Script(std::string("TRTP\0\0\0\0", 8), stream);
    // The result must be the plain close: an error here would mean that data read along with the
    // handshake was lost or misread.
    EXPECT_EQ(RunCase(true), kNothingRaised);
}

}  // namespace
