// Transaction speed over loopback against the fake server: round trips and a stream of large transactions, each beside plain Winsock.
#include <winsock2.h>
#include "Win32(W).h"

#include "FakeServer.h"
#include "RunLoop.h"

#include "UApplication.h"
#include "UFieldData.h"
#include "UTransact.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

const Uint16 kTypeEcho = 300;
const Uint16 kTypeStream = 301;
const Uint32 kStreamBytes = 64 << 20;

typedef std::chrono::steady_clock Clock;

double Seconds(Clock::time_point inStart)
{
    return std::chrono::duration<double>(Clock::now() - inStart).count();
}

TTransactObj* Connect(CFakeServer& inServer)
{
    TTransactObj* trn = UTransact::New(kProtocolTCP, true, 0);
    UTransact::SetVersion(trn, 'QUOR', 2);
    std::string rec = inServer.AddressRecord();
    UTransact::StartConnect(trn, rec.data(), Uint32(rec.size()), 30);
    if (!RunLoopUntil([&] { return UTransact::GetConnectStatus(trn) == kConnectStatus_Connected; })) {
        std::printf("could not connect\n");
        std::exit(1);
    }
    return trn;
}

const double kRoundTripSeconds = 1.0;

void EchoSmallFields(CFakeServer& inServer)
{
    inServer.On(kTypeEcho, [](CFakeConnection& c, const SFakeTransaction& t) {
        c.Reply(t, {FakeText(101, "a line of chat"), FakeInteger(103, 7), FakeInteger(104, 128)});
    });
}

// The request's field list, as the framework writes it.
TFieldDataObj* RequestFields()
{
    TFieldDataObj* fields = UFieldData::New();
    UFieldData::AddCString(fields, 101, "hello there");
    UFieldData::AddInteger(fields, 103, 42);
    return fields;
}

// Request and reply, one at a time, with a few small fields each way, waiting in the
// application's loop as the client does.
double RoundTrips(CFakeServer& inServer)
{
    EchoSmallFields(inServer);
    TTransactObj* trn = Connect(inServer);
    TFieldDataObj* fields = RequestFields();
    TFieldDataObj* reply = UFieldData::New();

    Uint32 done = 0;
    auto start = Clock::now();
    while (Seconds(start) < kRoundTripSeconds) {
        TTransactSessionObj* s = UTransact::NewSendSession(trn, kTypeEcho);
        UTransact::SendSessionData(s, fields);
        while (!UTransact::IsSessionReceiveComplete(s))
            UApplication::ProcessAndSleep();
        UTransact::ReceiveSessionData(s, reply);
        UTransact::DisposeSession(s);
        done++;
    }
    double rate = done / Seconds(start);
    UFieldData::Dispose(reply);
    UFieldData::Dispose(fields);
    UTransact::Dispose(trn);
    return rate;
}

bool ReceiveAll(SOCKET inSocket, char* outData, Uint32 inSize)
{
    for (Uint32 got = 0; got < inSize;) {
        int n = ::recv(inSocket, outData + got, int(inSize - got), 0);
        if (n <= 0)
            return false;
        got += Uint32(n);
    }
    return true;
}

SOCKET PlainConnect(CFakeServer& inServer)
{
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(inServer.GetPort());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        std::printf("could not connect\n");
        std::exit(1);
    }
    return s;
}

// The same requests and replies by plain blocking Winsock calls: the handshake, then the
// request in one send and the reply's header and data read whole.
double PlainRoundTrips(CFakeServer& inServer)
{
    EchoSmallFields(inServer);
    TFieldDataObj* fields = RequestFields();
    THdlObj* data = UFieldData::GetDataHandle(fields);
    Uint32 size = UMemory::GetSize(data);
    std::string request = EncodeFakeHeader(0, kTypeEcho, 0, 0, size, size) + std::string(size, '\0');
    UMemory::Read(data, 0, &request[kTransactHeaderSize], size);
    UFieldData::Dispose(fields);

    SOCKET s = PlainConnect(inServer);
    char answer[kHandshakeAnswerSize];
    ::send(s, "TRTP" "QUOR" "\0\1\0\2", kHandshakeSize, 0);
    if (!ReceiveAll(s, answer, sizeof(answer))) {
        std::printf("no handshake answer\n");
        std::exit(1);
    }
    Uint32 done = 0;
    std::string replyData;
    auto start = Clock::now();
    while (Seconds(start) < kRoundTripSeconds) {
        WriteBE32(&request[4], done + 1);
        char head[kTransactHeaderSize];
        if (::send(s, request.data(), int(request.size()), 0) != int(request.size()) ||
            !ReceiveAll(s, head, sizeof(head))) {
            std::printf("the plain round trip failed\n");
            std::exit(1);
        }
        replyData.resize(ReadBE32(reinterpret_cast<Uint8*>(head) + 16));
        ReceiveAll(s, &replyData[0], Uint32(replyData.size()));
        done++;
    }
    double rate = done / Seconds(start);
    ::closesocket(s);
    return rate;
}

// About 64 MiB of transactions, each of that many fields of 65,535 bytes.
std::string StreamBytes(Uint32 inFields, Uint32& outCount)
{
    SFakeFields fields;
    for (Uint32 i = 0; i < inFields; i++)
        fields.push_back({Uint16(200 + i), std::string(65535, char('a' + i))});
    std::string data = EncodeFakeFields(fields);
    std::string one = EncodeFakeHeader(0, 402, 0, 0, Uint32(data.size()), Uint32(data.size())) + data;
    outCount = Uint32(kStreamBytes / one.size());
    std::string all;
    all.reserve(one.size() * outCount);
    for (Uint32 i = 0; i < outCount; i++) {
        WriteBE32(&one[4], 0x10000 + i);
        all += one;
    }
    return all;
}

// The server sends the whole stream once asked; the client takes each transaction whole.
double TransactionStream(CFakeServer& inServer, const std::string& inBytes, Uint32 inCount)
{
    inServer.On(kTypeStream, [&](CFakeConnection& c, const SFakeTransaction&) { c.SendRaw(inBytes); });
    TTransactObj* trn = Connect(inServer);
    TFieldDataObj* fields = UFieldData::New();
    UFieldData::AddInteger(fields, 101, 1);

    Uint32 got = 0;
    Uint64 bytes = 0;
    auto start = Clock::now();
    UTransact::SendTransaction(trn, kTypeStream, fields);
    RunLoopUntil([&] {
        while (TTransactSessionObj* s = UTransact::NewReceiveSession(trn, 0, 1)) {
            bytes += UTransact::GetSessionReceiveSize(s) + kTransactHeaderSize;
            UTransact::ReceiveSessionData(s, fields);
            UTransact::DisposeSession(s);
            got++;
        }
        return got == inCount;
    }, 60000);
    double secs = Seconds(start);
    UFieldData::Dispose(fields);
    UTransact::Dispose(trn);
    if (bytes != inBytes.size()) {
        std::printf("the stream lost bytes\n");
        std::exit(1);
    }
    return bytes / secs / 1e6;
}

// The same bytes between the same two endpoints, read by plain blocking receives into one
// buffer, or into a new block for each piece of that size (as each transaction needs one).
double PlainCopy(CFakeServer& inServer, const std::string& inBytes, Uint32 inFreshBlockSize)
{
    inServer.SetScript([&](CFakeConnection& c) {
        char go;
        if (c.ReadExactly(&go, 1))
            c.SendRaw(inBytes);
    });
    SOCKET s = PlainConnect(inServer);
    Uint32 pieceSize = inFreshBlockSize ? inFreshBlockSize : 1 << 20;
    std::string buf(pieceSize, '\0');
    THdlObj* previous = nullptr;
    Uint64 bytes = 0;
    auto start = Clock::now();
    ::send(s, "g", 1, 0);
    while (bytes < inBytes.size()) {
        THdlObj* block = inFreshBlockSize ? UMemory::NewHandle(pieceSize) : nullptr;
        char* p = block ? static_cast<char*>(UMemory::Lock(block)) : &buf[0];
        Uint32 got = 0;
        int n = 1;
        while (got < pieceSize && bytes < inBytes.size() && n > 0) {
            n = ::recv(s, p + got, int(pieceSize - got), 0);
            got += n > 0 ? Uint32(n) : 0;
            bytes += n > 0 ? Uint32(n) : 0;
        }
        if (block) {
            UMemory::Unlock(block);
            UMemory::Dispose(previous);
            previous = block;
        }
        if (n <= 0)
            break;
    }
    UMemory::Dispose(previous);
    double secs = Seconds(start);
    ::closesocket(s);
    return bytes / secs / 1e6;
}

double Median(std::vector<double> inValues)
{
    std::sort(inValues.begin(), inValues.end());
    return inValues[inValues.size() / 2];
}

// Rates of rounds taken in pairs, the transactions then a plain way on the same bytes, so that
// a change in the shared machine's load falls on both halves of a pair alike: one median per
// side swings too much from run to run to show a goal held, the median of the pairs' ratios
// much less.
struct SPairs {
    std::vector<double> ours, plain;
    void Add(double inOurs, double inPlain)
    {
        ours.push_back(inOurs);
        plain.push_back(inPlain);
    }
    double RatioMedian() const
    {
        std::vector<double> ratios;
        for (size_t i = 0; i < ours.size(); i++)
            ratios.push_back(ours[i] / plain[i]);
        return Median(ratios);
    }
};

const int kPairs = 15;

}  // namespace

int main()
{
    UApplication::Init();
    UTransport::Init();
    SPairs trips;
    {
        CFakeServer server;
        for (int pair = 0; pair < kPairs; pair++) {
            const double ours = RoundTrips(server);
            trips.Add(ours, PlainRoundTrips(server));
        }
    }
    std::printf("round trips with small field lists, %d pairs of rounds: transactions %.0f per second, plain blocking "
                "Winsock %.0f per second (medians); ratio %.2f (median of the pairs' ratios)\n",
                kPairs, Median(trips.ours), Median(trips.plain), trips.RatioMedian());

    for (Uint32 fields : {16u, 4u, 1u}) {
        Uint32 count;
        std::string bytes = StreamBytes(fields, count);
        Uint32 each = Uint32(bytes.size() / count);
        // each round is a pair for both plain ways: the transactions, then the two copies
        SPairs plain, fresh;
        for (int pair = 0; pair < kPairs; pair++) {
            CFakeServer server;
            const double ours = TransactionStream(server, bytes, count);
            plain.Add(ours, PlainCopy(server, bytes, 0));
            fresh.Add(ours, PlainCopy(server, bytes, each - kTransactHeaderSize));
        }
        std::printf("stream of %u transactions of %u bytes, %d pairs of rounds (rates are medians, ratios the "
                    "median of the pairs' ratios):\n", count, each, kPairs);
        std::printf("  transactions %.0f MB/s; plain socket copy %.0f MB/s, ratio %.2f; plain copy into a new block "
                    "per transaction %.0f MB/s, ratio %.2f\n",
                    Median(plain.ours), Median(plain.plain), plain.RatioMedian(), Median(fresh.plain),
                    fresh.RatioMedian());
    }
    return 0;
}
