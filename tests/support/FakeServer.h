// A server peer for tests on 127.0.0.1: speaks the handshake, headers and field lists byte for byte on its own threads.
#pragma once

#include "RunLoop.h"
#include "Types.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A field list as the fake server writes and reads it: its own encoder, so that it checks
// the client's instead of sharing it.
struct SFakeField {
    Uint16 id;
    std::string data;
};
typedef std::vector<SFakeField> SFakeFields;

SFakeField FakeInteger(Uint16 inID, Uint32 inValue);      // 2 bytes below 65,536, else 4
SFakeField FakeText(Uint16 inID, const std::string& inText);
std::string EncodeFakeFields(const SFakeFields& inFields);
// False when the bytes are not exactly a well-formed list.
bool DecodeFakeFields(const std::string& inData, SFakeFields& outFields);
// The data of the first field with the id, or "" when there is none.
std::string FakeFieldData(const SFakeFields& inFields, Uint16 inID);

// The 20-byte header and its data, in both directions.
struct SFakeTransaction {
    Uint8 flags = 0;
    Uint8 isReply = 0;
    Uint16 type = 0;
    Uint32 id = 0;
    Uint32 error = 0;
    Uint32 totalSize = 0;
    std::string data;           // the data of all pieces, joined
    SFakeFields fields;         // data read as a field list
    bool fieldsValid = false;
};
std::string EncodeFakeHeader(Uint8 inIsReply, Uint16 inType, Uint32 inID, Uint32 inError, Uint32 inTotal,
                             Uint32 inDataSize);

class CFakeServer;

// One accepted client. Its writes may come from the server thread and the test thread alike.
class CFakeConnection {
public:
    CFakeConnection(CFakeServer& inServer, std::uintptr_t inSocket);
    ~CFakeConnection();

    void Reply(const SFakeTransaction& inRequest, const SFakeFields& inFields, Uint32 inError = 0);
    // An error code with its text in field 100.
    void ReplyError(const SFakeTransaction& inRequest, Uint32 inError, const std::string& inText);
    // The reply as several headers with the request's id, each with its share of the data.
    void ReplyInPieces(const SFakeTransaction& inRequest, const SFakeFields& inFields, Uint32 inPieces);
    // The reply as one transaction, written a few bytes at a time.
    void ReplyInDribbles(const SFakeTransaction& inRequest, const SFakeFields& inFields, Uint32 inBytesPerWrite);
    // A one-way transaction of the server's own; its id is the next of the server's ids.
    void Push(Uint16 inType, const SFakeFields& inFields);
    void SendRaw(const std::string& inBytes, Uint32 inBytesPerWrite = 0);
    void Close();

    // For scripts: blocking reads; false when the connection ends first.
    bool ReadExactly(void* outData, Uint32 inSize);
    // For scripts that wait on the test: until the test's next Proceed, false when the server
    // stops first (a test that failed early), so that the script ends rather than hangs.
    bool WaitToProceed();
    // Until the client closes; returns the bytes that came meanwhile.
    Uint64 DrainUntilClosed();

private:
    friend class CFakeServer;
    void Run();
    void Serve();
    bool ReadTransaction(SFakeTransaction& outTrn);

    CFakeServer& mServer;
    std::uintptr_t mSocket;
    std::thread mThread;
    std::mutex mSendLock;
    std::atomic<bool> mClosed{false};
    std::atomic<bool> mDone{false};
    Uint32 mNextPushID = 0x10000;
    Uint32 mProceeded = 0;      // the server's Proceed calls this script has taken
};

typedef std::function<void(CFakeConnection&, const SFakeTransaction&)> TFakeHandler;
typedef std::function<void(CFakeConnection&)> TFakeScript;

class CFakeServer {
public:
    CFakeServer();
    ~CFakeServer();

    Uint16 GetPort() const { return mPort; }
    // A name record "127.0.0.1:port" with port field 0.
    std::string AddressRecord() const;

    // --- the handshake: answered with this error code (0 accepts)...
    void SetHandshakeError(Uint32 inError);
    // ...or with these bytes instead; empty never answers.
    void SetHandshakeAnswer(const std::string& inBytes);

    // --- what it answers: a handler per transaction type; without one, a request is only recorded
    void On(Uint16 inType, TFakeHandler inHandler);
    // Replaces the protocol for the next connections: the script runs on its own with the socket.
    void SetScript(TFakeScript inScript);
    // Lets a script waiting in WaitToProceed go on.
    void Proceed();

    // --- what it received
    std::string GetHandshake();
    std::vector<SFakeTransaction> GetReceived();
    // The types of what it received, in order.
    std::vector<Uint16> GetReceivedTypes();
    size_t GetReceivedCount();
    size_t GetConnectionCount();
    // Connections whose client has not closed them yet.
    size_t GetOpenConnectionCount();

    // --- the transfer port (this port + 1), bound with the server's own so that the pair is
    // free: its socket, bound and not listening, for a transfer port of the tests to take
    // (FakeTransfer.h); an invalid socket once taken or when no pair was free
    std::uintptr_t TakeTransferListener();

    // --- acting on the newest connection from the test
    void Push(Uint16 inType, const SFakeFields& inFields);
    void SendRaw(const std::string& inBytes, Uint32 inBytesPerWrite = 0);
    void CloseConnection();

private:
    friend class CFakeConnection;
    void AcceptLoop();
    std::shared_ptr<CFakeConnection> Newest();

    std::uintptr_t mListener;
    std::uintptr_t mTransferListener = ~std::uintptr_t(0);
    Uint16 mPort = 0;
    std::thread mAcceptThread;
    std::atomic<bool> mStopping{false};

    std::mutex mLock;           // guards everything below
    std::condition_variable mProceedSignal;
    Uint32 mProceeds = 0;
    std::string mHandshakeAnswer;
    std::string mHandshake;
    std::vector<std::pair<Uint16, TFakeHandler>> mHandlers;
    TFakeScript mScript;
    std::vector<SFakeTransaction> mReceived;
    std::vector<std::shared_ptr<CFakeConnection>> mConnections;   // live ones
    size_t mAcceptedCount = 0;
};

// A name record (type 42) of that text and port field, as many bytes as it takes.
std::string MakeNameRecord(const std::string& inName, Uint16 inPort = 0);

// Reads up to and including the empty line that ends an HTTP head; "" when the peer closes first.
std::string ReadHttpHead(CFakeConnection& inConn);
