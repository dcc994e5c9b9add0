// The server's file side for tests and the demo: a scratch tree served by 200, 202 to 210 and 213, and the transfer port beside the fake server's own, with scripts that cut, dribble, close and lie; twin of FakeFiles.cpp.
#pragma once

#include "FakeServer.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The client's first bytes on a transfer connection.
struct SFakeXferHeader {
    std::string magic;
    Uint32 refNum = 0;
    Uint32 dataSize = 0;
    Uint16 kind = 0;
    Uint16 reserved = 0;
};

// How the server sends what it sends on the transfer port (read when a transfer starts).
struct SFakeSendScript {
    Uint32 bytesPerWrite = 0;       // 0: as it comes; else dribbled in writes of this size
    Int64 cutAt = -1;               // close after this many bytes sent on the connection; -1 never
    Int64 totalDelta = 0;           // added to every total the server announces (108, a file's size s)
    bool keepOpen = false;          // after the last byte, wait for the client to close
    bool hold = false;              // send nothing: wait for the client to close
};

// An item of a scripted folder download: its whole header (length word included) and, for a
// file, the stream sent when the client asks for it.
struct SFakeFolderItem {
    std::string header;
    bool isFolder = false;
    std::string stream;
};

// Path data of the names, as the tests' own writer has it.
std::string FakePathData(const std::vector<std::string>& inNames);
// An item header of the folder exchange: length, type, then the path data as given.
std::string FakeItemHeader(bool inIsFolder, const std::string& inPathData);

class CFakeFileServer {
public:
    // Serves the tree under the folder (a system path without a closing backslash) on the
    // server and on the transfer port beside it.
    CFakeFileServer(CFakeServer& ioServer, const std::string& inRoot);
    ~CFakeFileServer();
    CFakeFileServer(const CFakeFileServer&) = delete;
    CFakeFileServer& operator=(const CFakeFileServer&) = delete;

    bool HasTransferPort() const { return mListener != ~std::uintptr_t(0); }

    // --- scripts (set before the request they are for)
    void SetSendScript(const SFakeSendScript& inScript);
    void SetQueuePosition(Uint32 inPosition);               // 116 of the download replies
    // A folder download sends these items instead of the tree's.
    void SetFolderItems(const std::vector<SFakeFolderItem>& inItems);

    // A download of a top-level file made ready without a request, as its reply would: the
    // reference a transfer connection names to get it (the benchmark's plain copy).
    Uint32 OfferDownload(const std::string& inName);

    // --- what happened
    std::vector<SFakeXferHeader> GetHeaders();
    Uint32 GetLastRefNum();
    // Actions the client answered in folder downloads, in order.
    std::vector<Uint16> GetActions();
    // Resume offsets the client asked for (download 203, folder action 2).
    std::vector<Uint32> GetResumeOffsets();
    // Transfers whose every byte went or came.
    Uint32 GetCompletedCount();
    // Waits until the transfer threads have ended (the client closed or the script did).
    bool AwaitIdle(Uint32 inMillisecs = 5000);

    static std::string TypeCodeOf(const std::string& inName);

private:
    struct SPending;
    void Install(CFakeServer& ioServer);
    void AcceptLoop();
    void Serve(std::uintptr_t inSocket);
    std::string LocalPath(const std::string& inPathData, const std::string& inName);
    Uint32 Register(const SPending& inPending);

    CFakeServer& mServer;
    std::string mRoot;
    std::uintptr_t mListener = ~std::uintptr_t(0);
    std::thread mAcceptThread;
    std::atomic<bool> mStopping{false};

    std::mutex mLock;
    std::map<Uint32, std::shared_ptr<SPending>> mPending;
    Uint32 mNextRef = 0x5000;
    SFakeSendScript mScript;
    Uint32 mQueuePosition = 0;
    std::vector<SFakeFolderItem> mFolderItems;
    std::vector<SFakeXferHeader> mHeaders;
    std::vector<Uint16> mActions;
    std::vector<Uint32> mResumeOffsets;
    Uint32 mCompleted = 0;
    std::vector<std::thread> mThreads;
    std::atomic<int> mBusy{0};
    std::vector<std::uintptr_t> mSockets;
};
