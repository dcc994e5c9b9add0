// Tests of UTransport and URegularTransport: address texts, URLs, records, and real sockets on loopback.
#include <winsock2.h>
#include <windows.h>
#undef PostMessage
#undef SendMessage
#undef GetMessage

#include "FakeServer.h"
#include "NetTestUtil.h"

#include "UApplication.h"
#include "URegularTransport.h"
#include "UTransport.h"
#include "UUrlText.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// --- address texts

struct SPortRow {
    // The size is passed separately to the function under test, so the text's terminating null is
    // not part of what it reads.
    const char* text;
    // The expected result, where 0 stands both for no port and for a port text that is refused.
    Uint32 port;
};

// googletest finds this by the argument's type, so it has to stay in the same namespace as the
// struct. Without it a failing row would be shown as raw bytes instead of its text.
void PrintTo(const SPortRow& inRow, std::ostream* outStream)
{
    *outStream << '"' << inRow.text << '"';
}

class PortFromText : public testing::TestWithParam<SPortRow> {};

TEST_P(PortFromText, ReadsOnlyADecimalPortAfterTheLastColon)
{
    const SPortRow& row = GetParam();
    // The strlen size leaves the terminator out, so the empty row is passed with size 0.
    EXPECT_EQ(UTransport::GetPortFromAddressText(kAddressType_InternetName, row.text, Uint32(std::strlen(row.text))),
              row.port);
}

INSTANTIATE_TEST_SUITE_P(Texts, PortFromText, testing::Values(
    SPortRow{"host:5500", 5500},
    SPortRow{"10.0.0.1", 0},          // no colon
    SPortRow{":5500", 0},             // the only colon comes first
    SPortRow{"a:b:7", 7},             // the last colon counts
    SPortRow{"host:", 0},
    SPortRow{"", 0},
    SPortRow{"host:65535", 65535},
    SPortRow{"host:70000", 0},        // beyond 16 bits: no port, not 4464
    SPortRow{"host:0", 0},
    SPortRow{"host:55x0", 0},         // only digits count as digits
    SPortRow{"host:+80", 0},
    SPortRow{"host:0000080", 80},     // leading zeros are still decimal digits
    SPortRow{"host:4294967376", 0})); // would wrap to 80 in 32 bits

// The expected cut: how many characters come before the first colon, and the port read after it,
// or 0 if there is none.
struct SSplitRow {
    const char* text;
    Uint32 hostSize;
    Uint16 port;
};

void PrintTo(const SSplitRow& inRow, std::ostream* outStream)
{
    *outStream << '"' << inRow.text << '"';
}

class SplitText : public testing::TestWithParam<SSplitRow> {};

TEST_P(SplitText, CutsAtTheFirstColonAndReadsTheWholePortAfterIt)
{
    const SSplitRow& row = GetParam();
    // Starts at 1, a value no row expects, so the rows with port 0 prove that the function writes
    // the port even when it finds none.
    Uint16 port = 1;
    EXPECT_EQ(UTransport::SplitAddressText(row.text, Uint32(std::strlen(row.text)), port), row.hostSize);
    EXPECT_EQ(port, row.port);
}

// "a:b:7" gives host size 1 and port 0 here, because "b:7" is not all digits, while
// GetPortFromAddressText reads 7 from the same text. The two functions choose different colons,
// and both tables have to keep that difference.
INSTANTIATE_TEST_SUITE_P(Texts, SplitText, testing::Values(
    SSplitRow{"host:5500", 4, 5500},
    SSplitRow{"host", 4, 0},
    SSplitRow{"host:", 4, 0},
    SSplitRow{":80", 0, 80},
    SSplitRow{"a:b:7", 1, 0},         // what follows the first colon is not a port
    SSplitRow{"host:70000", 4, 0},
    SSplitRow{"", 0, 0}));

TEST(AddressText, CleanUpTakesTheFirstWordAndMasksOddBytes)
{
    // Results are built from the buffer and the returned size, so these checks do not depend on a
    // terminating null.
    char out[64];
    const char text[] = "  host:5500 more words";
    Uint32 n = UTransport::CleanUpAddressText(kAddressType_InternetName, text, sizeof(text) - 1, out, sizeof(out));
    EXPECT_EQ(std::string(out, n), "host:5500");

    // The leading tab is skipped and the carriage return ends the word. The bytes E9 and 01 in
    // between each become an x, so the length of the word stays the same.
    const char odd[] = "\tho\xE9st\x01:1\r\n";
    n = UTransport::CleanUpAddressText(kAddressType_InternetName, odd, sizeof(odd) - 1, out, sizeof(out));
    EXPECT_EQ(std::string(out, n), "hoxstx:1");

    // With room for 4 bytes the result is cut to "host", which fills the room completely and
    // leaves no place for a terminator.
    n = UTransport::CleanUpAddressText(kAddressType_InternetName, text, sizeof(text) - 1, out, 4);
    EXPECT_EQ(std::string(out, n), "host");
}

// --- URLs

struct SURLRow {
    // The expected split of one URL. When isURL is false the other fields are not looked at, so
    // those rows leave them empty.
    const char* url;
    bool isURL;
    const char* login;
    const char* password;
    const char* address;
    const char* path;
};

void PrintTo(const SURLRow& inRow, std::ostream* outStream)
{
    *outStream << '"' << inRow.url << '"';
}

class LoginPassURL : public testing::TestWithParam<SURLRow> {};

TEST_P(LoginPassURL, SplitsIntoItsParts)
{
    const SURLRow& row = GetParam();
    // Four pairs of start and length, all counted from the beginning of the URL: login, password,
    // address and path.
    Uint32 ls, ln, ps, pn, as, an, ts, tn;
    Uint32 size = Uint32(std::strlen(row.url));
    // Fatal on a mismatch, because the offsets below are used to build strings and mean something
    // only after a successful split.
    ASSERT_EQ(_GetLoginPassURLAddress(row.url, size, ls, ln, ps, pn, as, an, ts, tn), row.isURL);
    if (!row.isURL)
        return;
    EXPECT_EQ(std::string(row.url + ls, ln), row.login);
    EXPECT_EQ(std::string(row.url + ps, pn), row.password);
    EXPECT_EQ(std::string(row.url + as, an), row.address);
    EXPECT_EQ(std::string(row.url + ts, tn), row.path);

    Uint32 start, length;
    // This second function has to agree with the first, but it returns login, password and address
    // as one piece.
    ASSERT_TRUE(_GetURLAddress(row.url, size, start, length));
    // The expected piece is put together from the row: "me:pw@host:5500" with both, "me@host"
    // without a password, and just the address when there is no login. The path is never part of
    // it.
    EXPECT_EQ(std::string(row.url + start, length), std::string(row.login).empty() ? row.address :
              std::string(row.login) + (std::string(row.password).empty() ? "" : ":" + std::string(row.password)) +
              "@" + row.address);
}

// One, two or no slashes after the scheme lead to the same kind of address, but backslashes do not
// count as slashes.
INSTANTIATE_TEST_SUITE_P(URLs, LoginPassURL, testing::Values(
    SURLRow{"quorvel://me:pw@host:5500/files/new", true, "me", "pw", "host:5500", "files/new"},
    SURLRow{"quorvel:host", true, "", "", "host", ""},
    SURLRow{"quorvel:/host/a", true, "", "", "host", "a"},
    SURLRow{"quorvel://me@host", true, "me", "", "host", ""},
    SURLRow{"quorvel:///a", true, "", "", "", "a"},     // the third slash ends the address
    SURLRow{"quorvel:\\\\host", false, "", "", "", ""},
    SURLRow{"quorvel:h", false, "", "", "", ""},        // fewer than two characters
    SURLRow{"no scheme here", false, "", "", "", ""}));

// --- address records

struct SRecordRow {
    // A std::string with its own size, since the binary records contain zero bytes that would end
    // a C string early.
    std::string record;
    // The error that reading must raise, or kNothingRaised when the record is good and the fields
    // below apply.
    SErrorCode error;
    const char* name;                 // "" for a numeric record
    Uint16 port;
};

// Builds a record for 127.0.0.1. A smaller inSize gives a record that is cut short; it must not
// exceed the size of the struct, because that many bytes are copied from it.
std::string NumericRecord(Uint16 inPort, Uint32 inSize = sizeof(SInternetAddress))
{
    SInternetAddress rec = {kAddressType_Internet, inPort, {127, 0, 0, 1}, {0, 0, 0, 0}};
    return std::string(reinterpret_cast<const char*>(&rec), inSize);
}

void PrintTo(const SRecordRow& inRow, std::ostream* outStream)
{
    *outStream << "record of " << inRow.record.size() << " bytes";
}

class AddressRecord : public testing::TestWithParam<SRecordRow> {};

TEST_P(AddressRecord, ReadsIntoPartsOrFails)
{
    const SRecordRow& row = GetParam();
    SAddressParts parts;
    auto raised = RaisedBy([&] { UTransport::ReadAddressRecord(row.record.data(), Uint32(row.record.size()), parts); });
    ASSERT_EQ(raised, row.error);
    if (raised != kNothingRaised)
        return;
    // A record counts as a name exactly when the row expects a non-empty one; a numeric record
    // must leave the name empty.
    EXPECT_EQ(parts.isName, *row.name != 0);
    EXPECT_STREQ(parts.name, row.name);
    EXPECT_EQ(parts.port, row.port);
}

// Only the first two bytes change, and the rest remains a good name record, so a failure can come
// only from the type.
std::string OtherType()
{
    std::string rec = MakeNameRecord("host:1");
    rec[0] = 7;
    rec[1] = 0;
    return rec;
}

// A port field of 80 beats the 5500 in the text, and the text's port is used only when the field
// is not given. A bad port in the text raises an error instead of wrapping: 70000 must not become
// 4464. Numeric records of 8 and 5 bytes are shorter than the struct and fail as well.
INSTANTIATE_TEST_SUITE_P(Records, AddressRecord, testing::Values(
    SRecordRow{MakeNameRecord("127.0.0.1:5500"), kNothingRaised, "127.0.0.1", 5500},
    SRecordRow{MakeNameRecord("host:5500", 80), kNothingRaised, "host", 80},   // the port field wins
    SRecordRow{MakeNameRecord("host", 80), kNothingRaised, "host", 80},
    SRecordRow{MakeNameRecord("host"), kErrHostNotFound, "", 0},               // no port anywhere
    SRecordRow{MakeNameRecord("host:70000"), kErrHostNotFound, "", 0},
    SRecordRow{MakeNameRecord("host:44x"), kErrHostNotFound, "", 0},
    SRecordRow{MakeNameRecord(":5500"), kErrHostNotFound, "", 0},
    SRecordRow{MakeNameRecord(""), kErrHostNotFound, "", 0},
    SRecordRow{MakeNameRecord("host:5500").substr(0, 8), kErrHostNotFound, "", 0},   // name cut short
    SRecordRow{OtherType(), kErrHostNotFound, "", 0},
    SRecordRow{NumericRecord(5500), kNothingRaised, "", 5500},
    SRecordRow{NumericRecord(5500, 8), kErrHostNotFound, "", 0},
    SRecordRow{NumericRecord(5500, 5), kErrHostNotFound, "", 0}));

// --- sockets

class SocketTransport : public TransportTest {
protected:
    // A failed assertion in here ends only this helper; the calling test goes on and has to cope
    // with a transport that is not connected.
    void Connect(const std::string& inRecord)
    {
        UTransport::StartConnect(mTpt, inRecord.data(), Uint32(inRecord.size()), 30);
        // Waits for the message and not just for the state, so on success the message is already
        // in mMessages when this returns. Tests that count later messages clear the list first.
        ASSERT_TRUE(RunLoopUntil([&] { return mMessages.Count(msg_ConnectionEstablished) > 0; }));
    }

    // googletest builds a new fixture for each test, so every test has its own server and the
    // exact connection counts below start from zero.
    CFakeServer mServer;
};

TEST_F(SocketTransport, ConnectsByDottedAddressAndByName)
{
    // Reading until the close keeps the server's end open while the test looks at the connection.
    mServer.SetScript([](CFakeConnection& c) { c.DrainUntilClosed(); });
    EXPECT_EQ(UTransport::IsConnected(mTpt), false);
    Connect(mServer.AddressRecord());
    EXPECT_TRUE(UTransport::IsConnected(mTpt));
    EXPECT_EQ(UTransport::GetConnectStatus(mTpt), kConnectStatus_Connected);
    // The first message must be the connection one, with the transport itself as the sender. at()
    // throws on an empty list where an index would read out of bounds.
    EXPECT_EQ(mMessages.messages.at(0), std::make_pair(Uint32(msg_ConnectionEstablished), (void*)mTpt));

    SInternetAddress local;
    Uint8 room[16];
    // A room of 12 bytes is refused with an error instead of being filled with part of the
    // address.
    EXPECT_EQ(RaisedBy([&] { UTransport::GetLocalAddress(mTpt, room, 12); }), kErrBadArgument);
    ASSERT_EQ(UTransport::GetLocalAddress(mTpt, room, sizeof(room)), sizeof(SInternetAddress));
    // Copied into a real struct, because the byte array need not be aligned for one.
    std::memcpy(&local, room, sizeof(local));
    EXPECT_EQ(local.type, kAddressType_Internet);
    // The system picks the local port, so only its being set can be checked.
    EXPECT_NE(local.port, 0);
    EXPECT_EQ(std::vector<int>(local.host, local.host + 4), (std::vector<int>{127, 0, 0, 1}));

    // This transport belongs to the test and not to the fixture, so the test has to dispose of it.
    TTransportObj* byName = UTransport::New(kProtocolTCP, true, 0);
    SMessageRecorder named;
    UTransport::SetMessageHandler(byName, SMessageRecorder::Proc, &named);
    std::string rec = MakeNameRecord("localhost", mServer.GetPort());
    UTransport::StartConnect(byName, rec.data(), Uint32(rec.size()), 30);
    // Checked before the message loop runs again, while the name lookup that StartConnect began
    // cannot yet have been reported.
    EXPECT_EQ(UTransport::GetConnectStatus(byName), kConnectStatus_Connecting);   // looking up
    // EXPECT and not ASSERT: an early return would skip Dispose and leave the transport with a
    // pointer to the recorder on this stack frame.
    EXPECT_TRUE(RunLoopUntil([&] { return named.Count(msg_ConnectionEstablished) > 0; }));
    UTransport::Dispose(byName);
}

TEST_F(SocketTransport, ASecondConnectFailsWhileTheFirstIsUnderWay)
{
    std::string rec = mServer.AddressRecord();
    // Does not use Connect, which would run the loop until the connection is made; the next call
    // has to come while this one is still pending.
    UTransport::StartConnect(mTpt, rec.data(), Uint32(rec.size()), 30);
    EXPECT_EQ(RaisedBy([&] { UTransport::StartConnect(mTpt, rec.data(), Uint32(rec.size()), 30); }), kErrWrongState);
    ASSERT_TRUE(RunLoopUntil([&] { return UTransport::IsConnected(mTpt); }));
    // The same error applies once connected: a transport in use does not take a new connect.
    EXPECT_EQ(RaisedBy([&] { UTransport::StartConnect(mTpt, rec.data(), Uint32(rec.size()), 30); }), kErrWrongState);
}

TEST_F(SocketTransport, ARefusedConnectionIsReportedAndRaisedByTheStatus)
{
    // a port that nothing listens on: the fake server's, once it is gone
    Uint16 port;
    {
        // The server lives only in this block; its end frees the port before the connect.
        CFakeServer gone;
        port = gone.GetPort();
    }
    std::string rec = MakeNameRecord("127.0.0.1", port);
    UTransport::StartConnect(mTpt, rec.data(), Uint32(rec.size()), 30);
    ASSERT_TRUE(RunLoopUntil([&] { return mMessages.Count(msg_ConnectionRefused) > 0; }));
    // After a refusal the status is not returned as a value: asking for it raises the error.
    EXPECT_EQ(RaisedBy([&] { UTransport::GetConnectStatus(mTpt); }), kErrRefused);
}

TEST_F(SocketTransport, AnInvalidPortInTheTextConnectsNowhere)
{
    // The port is 65536 too high, so cutting it to 16 bits would give exactly the server's own
    // port: 5500 would be written as 71036 and wrap back to 5500. A wrapped port would therefore
    // show up as an extra connection.
    std::string rec = MakeNameRecord("127.0.0.1:" + std::to_string(mServer.GetPort() + 65536));
    EXPECT_EQ(RaisedBy([&] { UTransport::StartConnect(mTpt, rec.data(), Uint32(rec.size()), 30); }), kErrHostNotFound);
    // a marker: a good connection started afterwards, by the same kind of record, reaches the
    // server behind anything the refused one might have started
    TTransportObj* marker = UTransport::New(kProtocolTCP, true, 0);
    std::string good = mServer.AddressRecord();
    UTransport::StartConnect(marker, good.data(), Uint32(good.size()), 30);
    EXPECT_TRUE(RunLoopUntil([&] { return UTransport::IsConnected(marker) && mServer.GetConnectionCount() > 0; }));
    UTransport::Dispose(marker);
    // The one connection is the marker's, and the refused transport has sent no message either.
    EXPECT_EQ(mServer.GetConnectionCount(), 1u);
    EXPECT_TRUE(mMessages.messages.empty());
}

TEST_F(SocketTransport, ReportsTheSizeAskedForOnceItHasArrived)
{
    // Sends 12 bytes, then holds back the last 8 until the test calls Proceed, so the test decides
    // when the size of 20 is reached.
    mServer.SetScript([](CFakeConnection& c) {
        c.SendRaw("0123456789ab");
        if (!c.WaitToProceed())
            return;
        c.SendRaw("cdefghij");
        c.DrainUntilClosed();
    });
    Connect(mServer.AddressRecord());
    ASSERT_TRUE(RunLoopUntil([&] { return UTransport::GetReceiveSize(mTpt) == 12; }));
    // Messages from connecting and from the first 12 bytes must not be counted below.
    mMessages.messages.clear();

    // 12 of the 20 bytes are here, so the request has to stay open without a message.
    UTransport::NotifyReceivedSize(mTpt, 20);
    UApplication::Process();
    EXPECT_EQ(mMessages.Count(msg_DataArrived), 0u);

    mServer.Proceed();
    ASSERT_TRUE(RunLoopUntil([&] { return mMessages.Count(msg_DataArrived) > 0; }));
    // Runs on a little longer, so that a second message for the same request would be caught.
    RunLoopFor(50);
    EXPECT_EQ(mMessages.Count(msg_DataArrived), 1u);
    EXPECT_EQ(UTransport::GetReceiveSize(mTpt), 20u);
    char buf[32];
    ASSERT_EQ(UTransport::Receive(mTpt, buf, 20), 20u);
    EXPECT_EQ(std::string(buf, 20), "0123456789abcdefghij");
    // With nothing waiting, Receive returns 0 and raises no error.
    EXPECT_EQ(UTransport::Receive(mTpt, buf, sizeof(buf)), 0u);
}

TEST_F(SocketTransport, QueuesWhatTheSocketDoesNotTakeAndKeepsTheOrder)
{
    // the script's own until the whole has come, and alive as long as the script runs
    struct SReceived {
        std::mutex lock;
        std::string bytes;
        bool whole = false;
    };
    auto received = std::make_shared<SReceived>();
    mServer.SetScript([received](CFakeConnection& c) {
        std::string got(16 * 1024 * 1024 + 10, '\0');
        // The server reads nothing before Proceed, so the socket buffers fill up and the rest has
        // to stay in the transport's queue.
        if (!c.WaitToProceed() || !c.ReadExactly(&got[0], Uint32(got.size())))
            return;
        std::lock_guard<std::mutex> hold(received->lock);
        // Swapping keeps the lock short, with no copy of 16 MB while the test thread may be
        // waiting for it.
        received->bytes.swap(got);
        received->whole = true;
    });
    Connect(mServer.AddressRecord());

    std::string big(16 * 1024 * 1024, '\0');
    // The first term repeats every 256 bytes; the second adds 1 for each block of 64 KB. Byte 0 is
    // 0 and byte 65536 is 1, so the 256 blocks all differ and a swapped or repeated block is
    // noticed.
    for (size_t i = 0; i < big.size(); i++)
        big[i] = char(i * 7 + (i >> 16));
    UTransport::Send(mTpt, big.data(), Uint32(big.size()));
    Uint32 unsent = UTransport::GetUnsentSize(mTpt);
    EXPECT_GT(unsent, 0u);
    EXPECT_TRUE(UTransport::IsReadyToSend(mTpt));      // one buffer queued
    UTransport::Send(mTpt, "0123456789", 10);          // behind it, not first
    // The loop has not run since the first Send, so nothing has left the queue and the sum is
    // exact.
    EXPECT_EQ(UTransport::GetUnsentSize(mTpt), unsent + 10);
    EXPECT_FALSE(UTransport::IsReadyToSend(mTpt));

    // Asked for while two buffers are queued, so the message has to wait until the queue has
    // drained.
    UTransport::NotifyReadyToSend(mTpt);
    EXPECT_EQ(mMessages.Count(msg_ReadyToSend), 0u);
    mServer.Proceed();
    ASSERT_TRUE(RunLoopUntil([&] { return UTransport::GetUnsentSize(mTpt) == 0; }, 20000));
    EXPECT_EQ(mMessages.Count(msg_ReadyToSend), 1u);
    // An empty queue means only that the socket took the bytes. The server may still be reading
    // them, so the test waits for it separately.
    ASSERT_TRUE(RunLoopUntil([&] {
        std::lock_guard<std::mutex> hold(received->lock);
        return received->whole;
    }));
    EXPECT_EQ(mServer.GetConnectionCount(), 1u);
    // Compared inside EXPECT_TRUE so that a failure does not print both 16 MB strings. No lock is
    // needed: the script writes nothing after it has set whole.
    EXPECT_TRUE(received->bytes == big + "0123456789");
}

TEST_F(SocketTransport, AGracefulDisconnectSendsWhatIsQueuedFirst)
{
    // Atomic because the script writes it while the test's loop polls it, and shared so that it
    // lives as long as the script does.
    auto got = std::make_shared<std::atomic<Uint64>>(0);
    mServer.SetScript([got](CFakeConnection& c) {
        if (c.WaitToProceed())
            *got = c.DrainUntilClosed();
    });
    std::string rec = mServer.AddressRecord();
    UTransport::StartConnect(mTpt, rec.data(), Uint32(rec.size()), 30);
    ASSERT_TRUE(RunLoopUntil([&] { return UTransport::IsConnected(mTpt); }));

    std::string big(16 * 1024 * 1024, 'q');
    UTransport::Send(mTpt, big.data(), Uint32(big.size()));
    // Without bytes still in the queue the disconnect would have nothing to hold back for, and the
    // test would prove nothing.
    ASSERT_GT(UTransport::GetUnsentSize(mTpt), 0u);
    // Comes before Proceed on purpose: the server has not read anything yet, so the queue is still
    // waiting when the disconnect starts.
    URegularTransport::StartDisconnect(mTpt);
    mServer.Proceed();
    // The count is stored only when draining ends, so a match shows both that all the bytes came
    // and that the connection was closed after them.
    EXPECT_TRUE(RunLoopUntil([&] { return *got == big.size(); }, 20000));
}

TEST_F(SocketTransport, ReadyToSendComesAtOnceWithAnEmptyQueue)
{
    Connect(mServer.AddressRecord());
    // Nothing was sent, so there is no queue to wait for and one pass of the loop must deliver the
    // message.
    UTransport::NotifyReadyToSend(mTpt);
    UApplication::Process();
    EXPECT_EQ(mMessages.Count(msg_ReadyToSend), 1u);
}

TEST_F(SocketTransport, HandsOutEverythingWaitingAndReportsTheClose)
{
    // The script ends right after sending, and the connection closes with it.
    mServer.SetScript([](CFakeConnection& c) { c.SendRaw("hello, world"); });
    Connect(mServer.AddressRecord());
    ASSERT_TRUE(RunLoopUntil([&] { return UTransport::GetReceiveSize(mTpt) == 12; }));
    mMessages.messages.clear();
    UTransport::NotifyReceivedSize(mTpt, 5);      // enough waits already: at once
    UApplication::Process();
    EXPECT_GE(mMessages.Count(msg_DataArrived), 1u);

    void* buf;
    Uint32 size;
    // Hands over everything that waits in one buffer, which the caller then owns and gives back
    // with DisposeBuffer.
    ASSERT_TRUE(UTransport::ReceiveBuffer(mTpt, buf, size));
    EXPECT_EQ(std::string(static_cast<char*>(buf), size), "hello, world");
    EXPECT_EQ(UTransport::GetBufferSize(buf), size);
    UTransport::DisposeBuffer(buf);
    // With nothing left the call returns false and sets the pointer to null, so the old, disposed
    // buffer cannot be taken for a new one.
    EXPECT_FALSE(UTransport::ReceiveBuffer(mTpt, buf, size));
    EXPECT_EQ(buf, nullptr);

    // the close is told once everything has been read
    ASSERT_TRUE(RunLoopUntil([&] { return mMessages.Count(msg_ConnectionClosed) > 0; }));
    EXPECT_FALSE(UTransport::IsConnected(mTpt));
}

// The socket of this process that is connected from that local port to that server port.
SOCKET FindSocket(Uint16 inLocalPort, Uint16 inPeerPort)
{
    // Windows handle values are multiples of 4, so this tries each one below 0x10000. Handles that
    // are not sockets make getsockname fail and are passed over.
    for (UINT_PTR h = 4; h < 0x10000; h += 4) {
        sockaddr_in local = {}, peer = {};
        int size = sizeof(local);
        if (::getsockname(SOCKET(h), reinterpret_cast<sockaddr*>(&local), &size) != 0)
            continue;
        // The size is both input and output, and getsockname may have changed it.
        size = sizeof(peer);
        // Both ports have to match, because the server's end is in this process too, with the
        // ports the other way round. With client port 50000 and server port 5500, only the
        // client's socket is local 50000 and peer 5500.
        if (::getpeername(SOCKET(h), reinterpret_cast<sockaddr*>(&peer), &size) == 0 &&
            ntohs(local.sin_port) == inLocalPort && ntohs(peer.sin_port) == inPeerPort)
            return SOCKET(h);
    }
    return INVALID_SOCKET;
}

// The transport unit's socket window of this thread: other test programs have their own on
// the same desktop.
BOOL CALLBACK TakeSocketWindow(HWND inWnd, LPARAM outFound)
{
    char name[64];
    // The class name decides which window it is; FALSE then ends the enumeration, and TRUE goes on
    // to the next window.
    if (::GetClassNameA(inWnd, name, sizeof(name)) && std::strcmp(name, "URegularTransport-sock") == 0) {
        *reinterpret_cast<HWND*>(outFound) = inWnd;
        return FALSE;
    }
    return TRUE;
}

// Looks only at the calling thread's windows, so it has to be called on the thread that runs the
// transport. Returns null if there is no such window.
HWND FindSocketWindow()
{
    HWND found = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), TakeSocketWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Windows may report the peer's close while its last bytes still wait unread (Wine reports it
// only once they are read): that event, as the system posts it, is given to the transport.
TEST_F(SocketTransport, BytesWaitingAtTheCloseAreToldBeforeIt)
{
    // The server keeps its end open, so the only close event is the one the test posts itself.
    mServer.SetScript([](CFakeConnection& c) {
        c.SendRaw("abcdef");
        c.DrainUntilClosed();
    });
    Connect(mServer.AddressRecord());
    ASSERT_TRUE(RunLoopUntil([&] { return mMessages.Count(msg_DataArrived) > 0; }));
    // All six bytes must be here before the list is cleared; a late arrival would add a message of
    // its own and spoil the count below.
    ASSERT_TRUE(RunLoopUntil([&] { return UTransport::GetReceiveSize(mTpt) == 6; }));
    mMessages.messages.clear();

    SInternetAddress local;
    Uint8 room[16];
    UTransport::GetLocalAddress(mTpt, room, sizeof(room));
    std::memcpy(&local, room, sizeof(local));
    // The transport does not give out its socket, so it is found by its two ports.
    SOCKET sock = FindSocket(local.port, mServer.GetPort());
    ASSERT_NE(sock, INVALID_SOCKET);
    HWND window = FindSocketWindow();
    ASSERT_NE(window, nullptr);
    ::PostMessageA(window, 883, WPARAM(sock), WSAMAKESELECTREPLY(FD_CLOSE, 0));

    ASSERT_TRUE(RunLoopUntil([&] { return mMessages.Count(msg_ConnectionClosed) > 0; }));
    // Exactly two messages, with the data first: a handler that stops at the close has then
    // already been told of the bytes.
    ASSERT_EQ(mMessages.messages.size(), 2u);
    EXPECT_EQ(mMessages.messages[0].first, Uint32(msg_DataArrived));
    EXPECT_EQ(mMessages.messages[1].first, Uint32(msg_ConnectionClosed));
    char buf[8];
    // The bytes can still be read after the close has been reported.
    EXPECT_EQ(UTransport::Receive(mTpt, buf, sizeof(buf)), 6u);
    EXPECT_EQ(std::string(buf, 6), "abcdef");
}

TEST_F(SocketTransport, DisposingTakesItsQueuedMessagesWithIt)
{
    // Only queued here; the loop does not run before Dispose, so the message is still waiting when
    // its transport goes away.
    UTransport::PostMessage(mTpt, msg_DataTimeOut, nullptr, 0, 0);
    UTransport::Dispose(mTpt);
    // The fixture's handle is no longer valid, so it is cleared to keep later code from using it.
    mTpt = nullptr;
    UApplication::Process();
    EXPECT_TRUE(mMessages.messages.empty());
}

TEST(Transport, RefusesUnknownProtocolsAndNullHandles)
{
    // A plain test without the fixture, so it has to do the set-up itself, the application before
    // the transport.
    UApplication::Init();
    UTransport::Init();
    EXPECT_EQ(RaisedBy([] { UTransport::New(3, true, 0); }), kErrTransportNotSupported);
    char buf[4];
    EXPECT_EQ(RaisedBy([] { UTransport::IsConnected(nullptr); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UTransport::Receive(nullptr, buf, 4); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([] { UTransport::Send(nullptr, "x", 1); }), kErrBadArgument);
    // Dispose is the exception among these calls: it accepts null and does nothing that raises an
    // error.
    EXPECT_EQ(RaisedBy([] { UTransport::Dispose(nullptr); }), kNothingRaised);
}

}  // namespace
