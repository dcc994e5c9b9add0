// A tracker for tests on 127.0.0.1, on the fake server's scripts: checks the 6-byte request,
// answers the head and its scripted messages byte for byte, and records what it received.
#pragma once

#include "FakeServer.h"

#include <mutex>
#include <string>
#include <vector>

// One server as a tracker lists it.
struct SFakeTrackedServer {
    Uint8 address[4];
    Uint16 port;
    Uint16 users;
    std::string name;
    std::string desc;
};

// A server record; the texts are cut to 255 bytes.
std::string FakeServerRecord(const SFakeTrackedServer& inServer);
// The data of a server-list message: the total, two reserved bytes, then the records.
std::string FakeServerListData(Uint16 inTotal, const std::vector<SFakeTrackedServer>& inServers);
// A whole message: type, size, data.
std::string FakeTrackerMessage(Uint16 inType, const std::string& inData);
// The servers as server-list messages of at most inMaxBytes data each, every one with the total.
std::string FakeServerListBatches(const std::vector<SFakeTrackedServer>& inServers, Uint32 inMaxBytes);
// A made-up server n of a list, "Server n" with a description that names it.
SFakeTrackedServer FakeNumberedServer(Uint32 inNumber);

class CFakeTracker {
public:
    CFakeTracker();

    Uint16 GetPort() const { return mServer.GetPort(); }
    // "127.0.0.1:port"
    std::string GetAddress() const;

    // --- what it answers each connection, in order; set before the client connects
    // The reply head; "QRRK" and version 1 unless set.
    void SetHead(const std::string& inBytes);
    void AddBytes(const std::string& inBytes);
    void AddMessage(Uint16 inType, const std::string& inData);
    void AddServerList(Uint16 inTotal, const std::vector<SFakeTrackedServer>& inServers);
    // Waits here until Proceed (or the tracker stops): the client hears nothing meanwhile.
    void AddStall();
    // Writes in pieces of this many bytes.
    void SetBytesPerWrite(Uint32 inBytes);
    // Closes the connection after the last answer instead of waiting for the client to close it.
    void SetCloseAtEnd(bool inClose);
    void Proceed() { mServer.Proceed(); }

    // --- what it received
    // The first 6 bytes of each connection, in order; a connection that sent fewer gives them.
    std::vector<std::string> GetRequests();
    size_t GetConnectionCount() { return mServer.GetConnectionCount(); }
    size_t GetOpenConnectionCount() { return mServer.GetOpenConnectionCount(); }

    CFakeServer& Server() { return mServer; }

private:
    struct SStep {
        bool stall;
        std::string bytes;
    };
    void Serve(CFakeConnection& inConn);

    std::mutex mLock;           // guards everything below
    std::string mHead;
    std::vector<SStep> mSteps;
    Uint32 mBytesPerWrite = 0;
    bool mCloseAtEnd = false;
    std::vector<std::string> mRequests;
    CFakeServer mServer;        // last: its threads stop before the rest goes
};
