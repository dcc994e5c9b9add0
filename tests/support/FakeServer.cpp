// The fake protocol server of FakeServer.h: blocking sockets on its own threads, and the loop helpers of the tests.
#include <winsock2.h>
#include "Win32(W).h"

#include "FakeServer.h"

#include "UTransport.h"

#include <chrono>
#include <cstring>

namespace {

// BE32 sends this value high byte first, so its letters leave in reading order.
const Uint32 kMagic = 'TRTP';
const Uint16 kFieldErrorText = 100;

// Lives as a static inside the CFakeServer constructor, so Winsock starts with the first server
// and is released at program exit, after many servers may have come and gone.
struct SWinsockUser {
    SWinsockUser()
    {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~SWinsockUser() { ::WSACleanup(); }
};

std::string BE16(Uint16 inValue)
{
    char b[2];
    WriteBE16(b, inValue);
    return std::string(b, 2);
}

std::string BE32(Uint32 inValue)
{
    char b[4];
    WriteBE32(b, inValue);
    return std::string(b, 4);
}

// A send may take only part of the bytes, so this loops until all are handed over. False means the
// connection failed partway, with some bytes possibly gone already.
bool SendAll(SOCKET inSock, const char* inData, size_t inSize)
{
    while (inSize) {
        int n = ::send(inSock, inData, int(inSize), 0);
        if (n <= 0)
            return false;
        inData += n;
        inSize -= size_t(n);
    }
    return true;
}

}  // namespace

// --- field lists and headers

SFakeField FakeInteger(Uint16 inID, Uint32 inValue)
{
    // The width follows the value: 65,535 goes out as FF FF, 65,536 as 00 01 00 00.
    return {inID, inValue < 0x10000 ? BE16(Uint16(inValue)) : BE32(inValue)};
}

SFakeField FakeText(Uint16 inID, const std::string& inText)
{
    return {inID, inText};
}

// Layout: a 2-byte count, then id, size and data for each field. One field 100 holding "no"
// becomes 00 01 00 64 00 02 6E 6F. Count and size have 16 bits each, so neither may pass 65,535.
std::string EncodeFakeFields(const SFakeFields& inFields)
{
    std::string out = BE16(Uint16(inFields.size()));
    for (const SFakeField& f : inFields)
        out += BE16(f.id) + BE16(Uint16(f.data.size())) + f.data;
    return out;
}

// On false, outFields keeps the fields read before the bad spot. An empty list still takes its two
// count bytes, so no data at all is malformed.
bool DecodeFakeFields(const std::string& inData, SFakeFields& outFields)
{
    outFields.clear();
    if (inData.size() < 2)
        return false;
    Uint32 count = ReadBE16(inData.data());
    size_t at = 2;
    for (Uint32 i = 0; i < count; i++) {
        // at never passes the end of the data, so this subtraction cannot wrap around.
        if (inData.size() - at < 4)
            return false;
        Uint16 id = ReadBE16(inData.data() + at);
        Uint16 size = ReadBE16(inData.data() + at + 2);
        at += 4;
        if (inData.size() - at < size)
            return false;
        outFields.push_back({id, inData.substr(at, size)});
        at += size;
    }
    // Bytes left over after the counted fields make the list malformed too.
    return at == inData.size();
}

std::string FakeFieldData(const SFakeFields& inFields, Uint16 inID)
{
    for (const SFakeField& f : inFields)
        if (f.id == inID)
            return f.data;
    // A caller cannot tell a missing field from one with empty data by this result.
    return std::string();
}

std::string EncodeFakeHeader(Uint8 inIsReply, Uint16 inType, Uint32 inID, Uint32 inError, Uint32 inTotal,
                             Uint32 inDataSize)
{
    // The flags byte is 0, then 1 + 2 + 4 + 4 + 4 + 4 bytes follow, 20 in all. inTotal is the size
    // of the whole transaction, inDataSize that of the piece behind this header.
    return std::string(1, '\0') + std::string(1, char(inIsReply)) + BE16(inType) + BE32(inID) + BE32(inError) +
           BE32(inTotal) + BE32(inDataSize);
}

// --- one connection

CFakeConnection::CFakeConnection(CFakeServer& inServer, std::uintptr_t inSocket)
    : mServer(inServer), mSocket(inSocket)
{
    // Without TCP_NODELAY small writes could be held back and merged, which would defeat the
    // replies sent in pieces and dribbles.
    BOOL on = TRUE;
    ::setsockopt(SOCKET(mSocket), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof(on));
    // large sends go out in a few system calls rather than many (the benchmark's streams)
    int sndBuf = 1 << 20;
    ::setsockopt(SOCKET(mSocket), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&sndBuf), sizeof(sndBuf));
}

CFakeConnection::~CFakeConnection()
{
    // Destroying a std::thread that is still joinable ends the program.
    if (mThread.joinable())
        mThread.join();
}

void CFakeConnection::SendRaw(const std::string& inBytes, Uint32 inBytesPerWrite)
{
    // Held for the whole call, pauses included, so the bytes of two threads never mix inside one
    // message. Close and the end of Run wait for it as well.
    std::lock_guard<std::mutex> hold(mSendLock);
    // Once Run has closed the socket, its handle value may belong to another connection.
    if (mClosed)
        return;
    if (inBytesPerWrite == 0) {
        SendAll(SOCKET(mSocket), inBytes.data(), inBytes.size());
        return;
    }
    // separate writes only arrive separately when the client has read the one before
    for (size_t at = 0; at < inBytes.size(); at += inBytesPerWrite) {
        // The last write takes what is left: 10 bytes at 3 per write go as 3, 3, 3 and 1.
        size_t n = std::min<size_t>(inBytesPerWrite, inBytes.size() - at);
        if (!SendAll(SOCKET(mSocket), inBytes.data() + at, n))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void CFakeConnection::Reply(const SFakeTransaction& inRequest, const SFakeFields& inFields, Uint32 inError)
{
    std::string data = EncodeFakeFields(inFields);
    // The type is 0 in a reply; the request's id ties the two together. Equal total and data size
    // mark it as complete in one piece.
    SendRaw(EncodeFakeHeader(1, 0, inRequest.id, inError, Uint32(data.size()), Uint32(data.size())) + data);
}

void CFakeConnection::ReplyError(const SFakeTransaction& inRequest, Uint32 inError, const std::string& inText)
{
    Reply(inRequest, {FakeText(kFieldErrorText, inText)}, inError);
}

void CFakeConnection::ReplyInPieces(const SFakeTransaction& inRequest, const SFakeFields& inFields,
                                    Uint32 inPieces)
{
    std::string data = EncodeFakeFields(inFields);
    Uint32 total = Uint32(data.size());
    // Rounded up so that no byte is left over: 10 bytes in 3 pieces go as 4, 4 and 2. Short data
    // can give fewer pieces than asked, as 4 bytes in 3 pieces go as 2 and 2. inPieces must not be
    // 0.
    Uint32 share = (total + inPieces - 1) / inPieces;
    for (Uint32 at = 0; at < total; at += share) {
        Uint32 n = std::min(share, total - at);
        // Each piece takes the send lock by itself, so a push from another thread can land between
        // two pieces, but not inside one.
        SendRaw(EncodeFakeHeader(1, 0, inRequest.id, 0, total, n) + data.substr(at, n));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void CFakeConnection::ReplyInDribbles(const SFakeTransaction& inRequest, const SFakeFields& inFields,
                                      Uint32 inBytesPerWrite)
{
    std::string data = EncodeFakeFields(inFields);
    // The header is cut up along with the data, so a client may see only part of its 20 bytes at
    // first.
    SendRaw(EncodeFakeHeader(1, 0, inRequest.id, 0, Uint32(data.size()), Uint32(data.size())) + data,
            inBytesPerWrite);
}

void CFakeConnection::Push(Uint16 inType, const SFakeFields& inFields)
{
    std::string data = EncodeFakeFields(inFields);
    SendRaw(EncodeFakeHeader(0, inType, mNextPushID++, 0, Uint32(data.size()), Uint32(data.size())) + data);
}

void CFakeConnection::Close()
{
    std::lock_guard<std::mutex> hold(mSendLock);
    // Shutdown wakes a recv blocked on the connection's thread, and Run then closes the socket
    // there. The exchange makes a second call, or one after Run has ended, do nothing.
    if (!mClosed.exchange(true))
        ::shutdown(SOCKET(mSocket), SD_BOTH);
}

bool CFakeConnection::ReadExactly(void* outData, Uint32 inSize)
{
    char* p = static_cast<char*>(outData);
    while (inSize) {
        int n = ::recv(SOCKET(mSocket), p, int(inSize), 0);
        // 0 is an orderly close and a negative value an error; both end the read, and outData may
        // then be partly filled.
        if (n <= 0)
            return false;
        p += n;
        inSize -= Uint32(n);
    }
    return true;
}

bool CFakeConnection::WaitToProceed()
{
    std::unique_lock<std::mutex> hold(mServer.mLock);
    // Calls are counted, not just signalled, so a Proceed made before the script gets here is not
    // lost: after two early calls the next two waits return at once. Each connection counts for
    // itself, so one call releases every connection that waits.
    mServer.mProceedSignal.wait(hold, [this] { return mServer.mProceeds > mProceeded || mServer.mStopping; });
    // Nothing new was counted, so it was the stopping server that ended the wait.
    if (mServer.mProceeds == mProceeded)
        return false;
    mProceeded++;
    return true;
}

Uint64 CFakeConnection::DrainUntilClosed()
{
    char buf[16384];
    Uint64 total = 0;
    for (;;) {
        int n = ::recv(SOCKET(mSocket), buf, sizeof(buf), 0);
        if (n <= 0)
            return total;
        total += Uint64(n);
    }
}

bool CFakeConnection::ReadTransaction(SFakeTransaction& outTrn)
{
    Uint8 h[20];
    if (!ReadExactly(h, sizeof(h)))
        return false;
    outTrn.flags = h[0];
    outTrn.isReply = h[1];
    outTrn.type = ReadBE16(h + 2);
    outTrn.id = ReadBE32(h + 4);
    outTrn.error = ReadBE32(h + 8);
    outTrn.totalSize = ReadBE32(h + 12);
    Uint32 size = ReadBE32(h + 16);
    // A size above 64 MB ends the connection before any memory is taken for it.
    if (size > (64u << 20))
        return false;
    outTrn.data.resize(size);
    if (size && !ReadExactly(&outTrn.data[0], size))
        return false;
    // Data that is no field list does not fail the read; the transaction is still recorded and
    // handled, with fieldsValid false.
    outTrn.fieldsValid = DecodeFakeFields(outTrn.data, outTrn.fields);
    return true;
}

void CFakeConnection::Run()
{
    Serve();
    // The socket is closed under the send lock with mClosed already set, so no sender or Close can
    // touch the handle afterwards.
    std::lock_guard<std::mutex> hold(mSendLock);
    mClosed = true;
    ::closesocket(SOCKET(mSocket));
    // Set last: AcceptLoop joins such threads while holding the server's lock, which is fine only
    // because nothing after this needs that lock.
    mDone = true;
}

void CFakeConnection::Serve()
{
    TFakeScript script;
    std::string answer;
    {
        // Taken once at the start, so later changes reach only later connections. Copies let the
        // script run without the lock, which the server's own methods take.
        std::lock_guard<std::mutex> hold(mServer.mLock);
        script = mServer.mScript;
        answer = mServer.mHandshakeAnswer;
    }
    if (script) {
        script(*this);
        return;
    }

    // The client's opening 12 bytes are recorded but not checked; a newer connection overwrites
    // them.
    char hello[12];
    if (!ReadExactly(hello, sizeof(hello)))
        return;
    {
        std::lock_guard<std::mutex> hold(mServer.mLock);
        mServer.mHandshake.assign(hello, sizeof(hello));
    }
    // With an empty answer the connection stays open and goes on reading, so the client sees
    // silence rather than a close.
    if (!answer.empty())
        SendRaw(answer);

    SFakeTransaction trn;
    while (ReadTransaction(trn)) {
        TFakeHandler handler;
        {
            std::lock_guard<std::mutex> hold(mServer.mLock);
            // Recorded before the handler runs, so a test that has seen the reply also finds the
            // request.
            mServer.mReceived.push_back(trn);
            // The search does not stop at a match, so the handler added last for a type wins and a
            // test can override an earlier one. It is copied and called outside the lock, so it
            // may use the server itself.
            for (auto& h : mServer.mHandlers)
                if (h.first == trn.type)
                    handler = h.second;
        }
        if (handler)
            handler(*this, trn);
    }
}

// --- the server

CFakeServer::CFakeServer()
{
    static SWinsockUser winsock;
    mHandshakeAnswer = BE32(kMagic) + BE32(0);

    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    // The port stays 0, so the system picks a free one, and getsockname reads back which.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof(addr);
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::listen(s, 16);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    // the transfer port is the next one: the pair is taken together, and the next port is
    // held until a transfer port of the tests takes it
    for (int tries = 0; tries < 64; tries++) {
        SOCKET next = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in nextAddr = addr;
        nextAddr.sin_port = htons(Uint16(ntohs(addr.sin_port) + 1));
        // Port 65,535 has no next one: the sum would be cut to 0, which bind takes as any free
        // port.
        if (ntohs(addr.sin_port) < 65535 &&
            ::bind(next, reinterpret_cast<sockaddr*>(&nextAddr), sizeof(nextAddr)) == 0) {
            mTransferListener = next;
            break;
        }
        ::closesocket(next);
        ::closesocket(s);
        // The next port was taken, so both sockets are dropped and a new pair is tried. After 64
        // failures the server still runs, without a transfer listener.
        s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        addr.sin_port = 0;
        ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        ::listen(s, 16);
        len = sizeof(addr);
        ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    }
    mListener = s;
    mPort = ntohs(addr.sin_port);
    // Started last, since AcceptLoop uses mListener at once.
    mAcceptThread = std::thread([this] { AcceptLoop(); });
}

CFakeServer::~CFakeServer()
{
    {
        std::lock_guard<std::mutex> hold(mLock);
        // Set under the lock so that a script about to wait cannot miss it, and before the
        // listener closes so that AcceptLoop sees why accept failed.
        mStopping = true;
    }
    mProceedSignal.notify_all();
    ::closesocket(SOCKET(mListener));
    if (mTransferListener != std::uintptr_t(INVALID_SOCKET))
        ::closesocket(SOCKET(mTransferListener));
    // Joined before the list is taken, so no connection can be added behind it.
    mAcceptThread.join();
    std::vector<std::shared_ptr<CFakeConnection>> connections;
    {
        std::lock_guard<std::mutex> hold(mLock);
        // Swapped out so that the joins run without the lock, which the connection threads may
        // still need to finish.
        connections.swap(mConnections);
    }
    for (auto& c : connections) {
        c->Close();
        c->mThread.join();
    }
}

void CFakeServer::AcceptLoop()
{
    for (;;) {
        SOCKET s = ::accept(SOCKET(mListener), nullptr, nullptr);
        if (s == INVALID_SOCKET) {
            if (mStopping)
                return;
            continue;
        }
        auto conn = std::make_shared<CFakeConnection>(*this, std::uintptr_t(s));
        // Held until the thread is stored. The new thread's first step in Serve takes this lock,
        // so its script or handlers find the connection already listed.
        std::lock_guard<std::mutex> hold(mLock);
        // connections that have ended make room, so that thousands of short ones stay cheap
        for (auto it = mConnections.begin(); it != mConnections.end();) {
            if ((*it)->mDone) {
                (*it)->mThread.join();
                it = mConnections.erase(it);
            } else {
                ++it;
            }
        }
        mConnections.push_back(conn);
        // Counted apart from mConnections, whose ended entries are erased.
        mAcceptedCount++;
        // The thread does not own its connection; the list keeps it alive until the thread is
        // joined. An owning pointer could leave the thread to destroy, and so join, itself.
        CFakeConnection* raw = conn.get();
        conn->mThread = std::thread([raw] { raw->Run(); });
    }
}

std::string MakeNameRecord(const std::string& inName, Uint16 inPort)
{
    SInternetNameAddress rec = {};
    rec.type = kAddressType_InternetName;
    rec.port = inPort;
    rec.name[0] = Uint8(inName.size());
    inName.copy(reinterpret_cast<char*>(rec.name + 1), 255);
    return std::string(reinterpret_cast<const char*>(&rec), std::min<size_t>(inName.size(), 255) + 5);
}

std::uintptr_t CFakeServer::TakeTransferListener()
{
    // The socket now belongs to the caller, and the destructor no longer closes it.
    std::uintptr_t listener = mTransferListener;
    mTransferListener = std::uintptr_t(INVALID_SOCKET);
    return listener;
}

std::string CFakeServer::AddressRecord() const
{
    return MakeNameRecord("127.0.0.1:" + std::to_string(mPort));
}

void CFakeServer::SetHandshakeError(Uint32 inError)
{
    SetHandshakeAnswer(BE32(kMagic) + BE32(inError));
}

void CFakeServer::SetHandshakeAnswer(const std::string& inBytes)
{
    std::lock_guard<std::mutex> hold(mLock);
    mHandshakeAnswer = inBytes;
}

void CFakeServer::On(Uint16 inType, TFakeHandler inHandler)
{
    std::lock_guard<std::mutex> hold(mLock);
    mHandlers.emplace_back(inType, std::move(inHandler));
}

void CFakeServer::SetScript(TFakeScript inScript)
{
    std::lock_guard<std::mutex> hold(mLock);
    // An empty function brings the normal protocol back for later connections.
    mScript = std::move(inScript);
}

void CFakeServer::Proceed()
{
    {
        std::lock_guard<std::mutex> hold(mLock);
        mProceeds++;
    }
    mProceedSignal.notify_all();
}

std::string CFakeServer::GetHandshake()
{
    std::lock_guard<std::mutex> hold(mLock);
    return mHandshake;
}

std::vector<SFakeTransaction> CFakeServer::GetReceived()
{
    std::lock_guard<std::mutex> hold(mLock);
    // A copy, since connection threads may append while the test reads.
    return mReceived;
}

std::vector<Uint16> CFakeServer::GetReceivedTypes()
{
    std::lock_guard<std::mutex> hold(mLock);
    std::vector<Uint16> types;
    for (const SFakeTransaction& t : mReceived)
        types.push_back(t.type);
    return types;
}

size_t CFakeServer::GetReceivedCount()
{
    std::lock_guard<std::mutex> hold(mLock);
    return mReceived.size();
}

size_t CFakeServer::GetConnectionCount()
{
    std::lock_guard<std::mutex> hold(mLock);
    return mAcceptedCount;
}

size_t CFakeServer::GetOpenConnectionCount()
{
    std::lock_guard<std::mutex> hold(mLock);
    size_t open = 0;
    // Ended connections stay listed until the next accept, so the size of the list would count too
    // many.
    for (const auto& c : mConnections)
        open += !c->mDone;
    return open;
}

std::shared_ptr<CFakeConnection> CFakeServer::Newest()
{
    std::lock_guard<std::mutex> hold(mLock);
    // The shared pointer keeps the connection valid even if AcceptLoop drops it meanwhile. Before
    // the first client it is null, and the calls built on it do nothing, so a test must wait for
    // the connection first.
    return mConnections.empty() ? nullptr : mConnections.back();
}

void CFakeServer::Push(Uint16 inType, const SFakeFields& inFields)
{
    if (auto c = Newest())
        c->Push(inType, inFields);
}

void CFakeServer::SendRaw(const std::string& inBytes, Uint32 inBytesPerWrite)
{
    if (auto c = Newest())
        c->SendRaw(inBytes, inBytesPerWrite);
}

void CFakeServer::CloseConnection()
{
    if (auto c = Newest())
        c->Close();
}

std::string ReadHttpHead(CFakeConnection& inConn)
{
    std::string head;
    char c;
    // Read byte by byte so that nothing behind the head is consumed; a body can then be read with
    // ReadExactly. A head that reaches 65,536 bytes without its end also gives "".
    while (head.size() < 65536 && inConn.ReadExactly(&c, 1)) {
        head += c;
        if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0)
            return head;
    }
    return std::string();
}
