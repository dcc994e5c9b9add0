// The server end of HTTP tunnels for tests: answers each leg as a tunnel server would, records what the
// client's legs bring and may relay the tunnel's data to a real server.
#pragma once

#include <winsock2.h>

#include "FakeServer.h"
#include "UHttpTransport.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

struct STunnelRecord {
    Uint32 type;
    Uint32 size;
};

inline std::string TunnelRecord(Uint32 inType, const std::string& inBytes)
{
    char head[8];
    WriteBE32(head, inType);
    WriteBE32(head + 4, Uint32(inBytes.size()));
    return std::string(head, 8) + inBytes;
}

inline std::string TunnelFiller(Uint32 inSize)
{
    return TunnelRecord(kTunnelRecordFiller, std::string(inSize, '\0'));
}

inline const char kTunnelResponseHead[] = "HTTP/1.0 200 OK\r\nContent-Type: quorvel/protocol\r\n\r\n";

// The server end of tunnels: records what both legs bring and answers each GET with a
// response head and a filler record. It may also relay the tunnel's data to a server and back.
class CFakeTunnelEnd {
public:
    CFakeTunnelEnd()
    {
        WSADATA data;
        ::WSAStartup(0x0202, &data);
        mServer.SetScript([this](CFakeConnection& conn) { Serve(conn); });
    }
    ~CFakeTunnelEnd()
    {
        EndRelay();
        ::WSACleanup();
    }

    // The data of the tunnel goes to the server on 127.0.0.1 at that port, its answers come back.
    void RelayTo(Uint16 inPort) { mRelayPort = inPort; }
    // Hangs up on the relayed server, which ends its reads and the relay's, so that the
    // threads of both can be joined.
    void EndRelay()
    {
        std::lock_guard<std::mutex> hold(mLock);
        if (mUpstream != INVALID_SOCKET)
            ::shutdown(mUpstream, SD_BOTH);
    }

    Uint16 GetPort() const { return mServer.GetPort(); }

    void SetResponse(const std::string& inHead, Uint32 inBytesPerWrite = 0, bool inAnswer = true)
    {
        std::lock_guard<std::mutex> hold(mLock);
        mResponse = inHead;
        mBytesPerWrite = inBytesPerWrite;
        mAnswer = inAnswer;
    }

    // On the newest receiving leg.
    void Send(const std::string& inBytes, Uint32 inBytesPerWrite = 0)
    {
        std::lock_guard<std::mutex> hold(mLock);
        if (mGet)
            mGet->SendRaw(inBytes, inBytesPerWrite);
    }
    void CloseGet()
    {
        std::lock_guard<std::mutex> hold(mLock);
        if (mGet)
            mGet->Close();
    }
    void ClosePost()
    {
        std::lock_guard<std::mutex> hold(mLock);
        if (mPost)
            mPost->Close();
    }

    std::vector<std::string> Heads(const char* inMethod)
    {
        std::lock_guard<std::mutex> hold(mLock);
        std::vector<std::string> out;
        for (auto& h : mHeads)
            if (h.compare(0, std::strlen(inMethod), inMethod) == 0)
                out.push_back(h);
        return out;
    }
    // Connections still open; the client's legs close only as its message loop runs.
    int LiveLegs()
    {
        std::lock_guard<std::mutex> hold(mLock);
        return mLive;
    }
    std::vector<STunnelRecord> Records()
    {
        std::lock_guard<std::mutex> hold(mLock);
        return mRecords;
    }
    std::string Data()
    {
        std::lock_guard<std::mutex> hold(mLock);
        return mData;
    }

private:
    void Serve(CFakeConnection& inConn)
    {
        std::string head = ReadHttpHead(inConn);
        if (head.empty())
            return;
        bool post = head.compare(0, 5, "POST ") == 0;
        std::string response;
        Uint32 perWrite;
        bool answer;
        {
            std::lock_guard<std::mutex> hold(mLock);
            mHeads.push_back(head);
            (post ? mPost : mGet) = &inConn;
            mLive++;
            response = mResponse;
            perWrite = mBytesPerWrite;
            answer = mAnswer;
        }
        if (post) {
            ReadRecords(inConn);
        } else if (answer) {
            inConn.SendRaw(response, perWrite);
            inConn.SendRaw(TunnelFiller(100));
            if (mRelayPort)
                RelayDown(inConn);
            inConn.DrainUntilClosed();
        } else {
            inConn.DrainUntilClosed();
        }
        std::lock_guard<std::mutex> hold(mLock);
        mLive--;
        if (mPost == &inConn)
            mPost = nullptr;
        if (mGet == &inConn)
            mGet = nullptr;
    }

    // The socket to the relayed server, connected on first use.
    SOCKET Upstream()
    {
        std::lock_guard<std::mutex> hold(mLock);
        if (mUpstream == INVALID_SOCKET) {
            mUpstream = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr = {};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(mRelayPort);
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::connect(mUpstream, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        }
        return mUpstream;
    }

    void RelayDown(CFakeConnection& inConn)
    {
        SOCKET up = Upstream();
        char buf[4096];
        for (int n; (n = ::recv(up, buf, sizeof(buf), 0)) > 0;)
            inConn.SendRaw(TunnelRecord(kTunnelRecordData, std::string(buf, n)));
    }

    void ReadRecords(CFakeConnection& inConn)
    {
        char head[8];
        while (inConn.ReadExactly(head, 8)) {
            STunnelRecord r = {ReadBE32(head), ReadBE32(head + 4)};
            std::string bytes(r.size, '\0');
            if (r.size > 1 << 20 || (r.size && !inConn.ReadExactly(&bytes[0], r.size)))
                return;
            if (mRelayPort && r.type == kTunnelRecordData && !bytes.empty())
                ::send(Upstream(), bytes.data(), int(bytes.size()), 0);
            std::lock_guard<std::mutex> hold(mLock);
            mRecords.push_back(r);
            if (r.type == kTunnelRecordData)
                mData += bytes;
        }
    }

    std::mutex mLock;
    std::atomic<Uint16> mRelayPort{0};
    SOCKET mUpstream = INVALID_SOCKET;
    std::string mResponse = kTunnelResponseHead;
    Uint32 mBytesPerWrite = 0;
    bool mAnswer = true;
    CFakeConnection* mGet = nullptr;
    CFakeConnection* mPost = nullptr;
    int mLive = 0;
    std::vector<std::string> mHeads;
    std::vector<STunnelRecord> mRecords;
    std::string mData;
    CFakeServer mServer;        // last: its threads use the members above until it goes
};
