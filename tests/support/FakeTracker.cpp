// The fake tracker of FakeTracker.h: its own encoder of the tracker protocol.
#include "FakeTracker.h"

#include <algorithm>
#include <cstring>

namespace {

std::string BE16(Uint16 inValue)
{
    // High byte first: 5500 goes out as 15 7C.
    const char bytes[2] = {char(inValue >> 8), char(inValue)};
    return std::string(bytes, 2);
}

std::string Pascal(const std::string& inText)
{
    // Length byte and text are cut alike, so they agree even for longer texts.
    const size_t n = std::min<size_t>(inText.size(), 255);
    return std::string(1, char(n)) + inText.substr(0, n);
}

// Holds a zero byte, so it is always used with sizeof and never as a C string.
const char kRequest[] = {'Q', 'R', 'R', 'K', 0, 1};

} // namespace

std::string FakeServerRecord(const SFakeTrackedServer& inServer)
{
    // Ten fixed bytes come before the two texts: address 4, port 2, users 2 and two zeros. With
    // both texts empty a record takes 12 bytes.
    std::string r(reinterpret_cast<const char*>(inServer.address), 4);
    r += BE16(inServer.port) + BE16(inServer.users) + std::string(2, '\0');
    return r + Pascal(inServer.name) + Pascal(inServer.desc);
}

std::string FakeServerListData(Uint16 inTotal, const std::vector<SFakeTrackedServer>& inServers)
{
    // inTotal is sent as given, so a test can announce more servers than the list holds.
    std::string data = BE16(inTotal) + std::string(2, '\0');
    for (const SFakeTrackedServer& s : inServers)
        data += FakeServerRecord(s);
    return data;
}

std::string FakeTrackerMessage(Uint16 inType, const std::string& inData)
{
    return BE16(inType) + BE16(Uint16(inData.size())) + inData;
}

// Records are never split, and each batch repeats the total of all servers. With inMaxBytes 100
// and three records of 45 bytes, the first batch takes 4 + 45 + 45 = 94 bytes and the second 49.
// The limit leaves out the message's own 4-byte header and must have room for 4 bytes plus the
// largest record.
std::string FakeServerListBatches(const std::vector<SFakeTrackedServer>& inServers, Uint32 inMaxBytes)
{
    const Uint16 total = Uint16(inServers.size());
    std::string out, data = BE16(total) + std::string(2, '\0');
    for (const SFakeTrackedServer& s : inServers) {
        const std::string record = FakeServerRecord(s);
        if (data.size() + record.size() > inMaxBytes) {
            out += FakeTrackerMessage(1, data);
            data = BE16(total) + std::string(2, '\0');
        }
        data += record;
    }
    // An empty list still gives one message, with total 0.
    if (data.size() > 4 || inServers.empty())
        out += FakeTrackerMessage(1, data);
    return out;
}

SFakeTrackedServer FakeNumberedServer(Uint32 inNumber)
{
    SFakeTrackedServer s;
    s.address[0] = 10;
    s.address[1] = Uint8(inNumber >> 16);
    s.address[2] = Uint8(inNumber >> 8);
    s.address[3] = Uint8(inNumber);
    s.port = Uint16(5500 + inNumber % 3);
    s.users = Uint16(inNumber % 97);
    s.name = "Server " + std::to_string(inNumber);
    s.desc = "The community of number " + std::to_string(inNumber) + (inNumber % 10 == 0 ? " (tenth)" : "");
    return s;
}

// The default head is the request's own bytes sent back.
CFakeTracker::CFakeTracker() : mHead(kRequest, sizeof(kRequest))
{
    mServer.SetScript([this](CFakeConnection& conn) { Serve(conn); });
}

std::string CFakeTracker::GetAddress() const
{
    return "127.0.0.1:" + std::to_string(GetPort());
}

void CFakeTracker::SetHead(const std::string& inBytes)
{
    std::lock_guard<std::mutex> hold(mLock);
    mHead = inBytes;
}

void CFakeTracker::AddBytes(const std::string& inBytes)
{
    std::lock_guard<std::mutex> hold(mLock);
    // Steps add up, and each connection plays them all from the first.
    mSteps.push_back({false, inBytes});
}

void CFakeTracker::AddMessage(Uint16 inType, const std::string& inData)
{
    // AddBytes takes the lock, which is not recursive, so it must not be held here.
    AddBytes(FakeTrackerMessage(inType, inData));
}

void CFakeTracker::AddServerList(Uint16 inTotal, const std::vector<SFakeTrackedServer>& inServers)
{
    AddMessage(1, FakeServerListData(inTotal, inServers));
}

void CFakeTracker::AddStall()
{
    std::lock_guard<std::mutex> hold(mLock);
    // Each stall uses up one Proceed, so two stalls need two calls.
    mSteps.push_back({true, ""});
}

void CFakeTracker::SetBytesPerWrite(Uint32 inBytes)
{
    std::lock_guard<std::mutex> hold(mLock);
    // 0 sends the head and each step in one go; otherwise each is cut up separately, so no write
    // spans two steps.
    mBytesPerWrite = inBytes;
}

void CFakeTracker::SetCloseAtEnd(bool inClose)
{
    std::lock_guard<std::mutex> hold(mLock);
    mCloseAtEnd = inClose;
}

std::vector<std::string> CFakeTracker::GetRequests()
{
    std::lock_guard<std::mutex> hold(mLock);
    return mRequests;
}

void CFakeTracker::Serve(CFakeConnection& inConn)
{
    std::string request;
    // Read byte by byte so that a request cut short is still recorded with what came.
    for (size_t i = 0; i < sizeof(kRequest); i++) {
        char c;
        if (!inConn.ReadExactly(&c, 1))
            break;
        request += c;
    }
    std::string head;
    std::vector<SStep> steps;
    Uint32 perWrite;
    bool closeAtEnd;
    {
        // Copied once the request is in, so settings may change until then. The sends and stalls
        // below run without the lock, leaving the test free to call in.
        std::lock_guard<std::mutex> hold(mLock);
        mRequests.push_back(request);
        head = mHead;
        steps = mSteps;
        perWrite = mBytesPerWrite;
        closeAtEnd = mCloseAtEnd;
    }
    // a tracker answers only the request it knows
    if (request != std::string(kRequest, sizeof(kRequest)))
        return;
    inConn.SendRaw(head, perWrite);
    for (const SStep& step : steps) {
        if (step.stall) {
            if (!inConn.WaitToProceed())
                return;
        } else {
            inConn.SendRaw(step.bytes, perWrite);
        }
    }
    // Returning ends the connection, so staying open means reading on until the client closes.
    if (!closeAtEnd)
        inConn.DrainUntilClosed();
}
