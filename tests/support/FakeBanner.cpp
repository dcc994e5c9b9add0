// The server's side of banners for the tests (twin: FakeBanner.h).
#include <winsock2.h>
#include "Win32(W).h"

#include "FakeBanner.h"

#include "QuorvelProtocol.h"

#include <cstring>
#include <map>

// Plays the server's part in a banner download: functions build the reply fields, and a listening
// port sends the bytes. Listen starts a thread that accepts connections and gives each a thread of
// its own, which reads a header and sends the answer for its kind. They share this state, whose
// lock guards answers, headers, count and thread list. Serve must come before a client's header
// arrives.
struct CFakeTransferPort::SState {
    std::mutex lock;
    SOCKET listener = INVALID_SOCKET;
    std::thread acceptThread;
    std::vector<std::thread> threads;
    std::map<Uint16, std::string> answers;
    std::vector<std::string> headers;
    // Counted on accept, before a header is read, so it can exceed the number of headers.
    size_t connections = 0;
    std::atomic<bool> stopping{false};
};

namespace {

// recv may deliver less than asked, say 10 bytes and then 6 of a header, so it loops. False means
// the peer closed or the call failed first.
bool ReadAll(SOCKET inSocket, char* outData, int inSize)
{
    while (inSize > 0) {
        int n = ::recv(inSocket, outData, inSize, 0);
        if (n <= 0)
            return false;
        outData += n;
        inSize -= n;
    }
    return true;
}

}  // namespace

SFakeFields FakeServerBanner(const std::string& inKind, const std::string& inURL)
{
    SFakeFields fields = {{kFieldBannerType, inKind}};
    if (!inURL.empty())
        fields.push_back(FakeText(kFieldBannerURL, inURL));
    return fields;
}

SFakeFields FakeAgreementWithBanner(const std::string& inText, Uint16 inKind, const std::string& inImage,
                                    const std::string& inURL)
{
    SFakeFields fields = {FakeText(kFieldText, inText), FakeInteger(kFieldBannerType, inKind)};
    if (!inImage.empty())
        fields.push_back({kFieldBannerImage, inImage});
    if (!inURL.empty())
        fields.push_back(FakeText(kFieldBannerURL, inURL));
    return fields;
}

void InstallFakeBannerReply(CFakeServer& ioServer, Uint32 inRefNum, Uint32 inSize, Uint32 inError)
{
    // Captures by value, because the handler runs after this function has returned.
    ioServer.On(kTranDownloadBanner, [=](CFakeConnection& conn, const SFakeTransaction& req) {
        if (inError)
            conn.ReplyError(req, inError, "The banner cannot be sent.");
        else
            conn.Reply(req, {FakeInteger(kFieldRefNum, inRefNum), FakeInteger(kFieldTotalSize, inSize)});
    });
}

CFakeTransferPort::CFakeTransferPort() : mState(std::make_shared<SState>()) {}

CFakeTransferPort::~CFakeTransferPort()
{
    mState->stopping = true;
    if (mState->listener != INVALID_SOCKET)
        ::closesocket(mState->listener);
    if (mState->acceptThread.joinable())
        mState->acceptThread.join();
    // Joined last, because the accept thread adds to this list. Each join waits until that client
    // has closed its side.
    for (std::thread& t : mState->threads)
        t.join();
}

bool CFakeTransferPort::Listen(std::uintptr_t inBoundSocket)
{
    SOCKET s = SOCKET(inBoundSocket);
    if (s == INVALID_SOCKET)
        return false;
    if (::listen(s, 8) != 0) {
        ::closesocket(s);
        return false;
    }
    mState->listener = s;
    std::shared_ptr<SState> state = mState;
    // For one call per object: assigning over a thread not yet joined would terminate the program.
    mState->acceptThread = std::thread([state] {
        for (;;) {
            SOCKET c = ::accept(state->listener, nullptr, nullptr);
            if (c == INVALID_SOCKET || state->stopping) {
                if (c != INVALID_SOCKET)
                    ::closesocket(c);
                return;
            }
            std::lock_guard<std::mutex> hold(state->lock);
            state->connections++;
            state->threads.emplace_back([state, c] {
                char head[16];
                if (ReadAll(c, head, sizeof(head))) {
                    // Copied out under the lock, so that a slow send does not hold up Serve or
                    // Headers. A kind without an answer gets no bytes.
                    std::string answer;
                    {
                        std::lock_guard<std::mutex> hold(state->lock);
                        state->headers.emplace_back(head, sizeof(head));
                        auto found = state->answers.find(ReadBE16(head + 12));
                        if (found != state->answers.end())
                            answer = found->second;
                    }
                    for (size_t sent = 0; sent < answer.size();) {
                        int n = ::send(c, answer.data() + sent, int(answer.size() - sent), 0);
                        if (n <= 0)
                            break;
                        sent += size_t(n);
                    }
                }
                ::shutdown(c, SD_SEND);
                // Reads until the client closes: closing a socket with unread bytes can reset the
                // connection and lose the answer on its way.
                char rest[256];
                while (::recv(c, rest, sizeof(rest), 0) > 0) {
                }
                ::closesocket(c);
            });
        }
    });
    return true;
}

void CFakeTransferPort::Serve(Uint16 inKind, const std::string& inBytes)
{
    std::lock_guard<std::mutex> hold(mState->lock);
    mState->answers[inKind] = inBytes;
}

std::vector<std::string> CFakeTransferPort::Headers()
{
    std::lock_guard<std::mutex> hold(mState->lock);
    return mState->headers;
}

size_t CFakeTransferPort::ConnectionCount()
{
    std::lock_guard<std::mutex> hold(mState->lock);
    return mState->connections;
}

std::unique_ptr<CFakeServer> NewServerWithTransferPort(CFakeTransferPort& outPort)
{
    auto server = std::make_unique<CFakeServer>();
    // Listen takes over the socket and closes it if listening fails; the server is then dropped
    // and the result is null.
    return outPort.Listen(server->TakeTransferListener()) ? std::move(server) : nullptr;
}
