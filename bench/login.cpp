// Connect to logged in (handshake, 107, 304) against the fake server: the client's tasks beside a bare transaction client.
#include "FakeLogin.h"
#include "Figures.h"
#include "ModalBoxRecorder.h"
#include "RunLoop.h"

#include "Quorvel.h"
#include "QuorvelProtocol.h"

#include "UApplication.h"
#include "UFieldData.h"
#include "UTransact.h"
#include "UTransport.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const int kRuns = 300;

typedef std::chrono::steady_clock Clock;

double Millisecs(Clock::time_point inStart)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - inStart).count();
}

// The 304s the server has had: counted as they come, so that waiting costs nothing.
std::atomic<size_t> gIntroductions{0};

// Until the server has this many 304s: the client logged in and introduced itself.
void AwaitIntroductions(CFakeServer& inServer, size_t inCount)
{
    if (!RunLoopUntil([&] { return gIntroductions >= inCount; }, 10000)) {
        std::printf("the login did not end in 304\n");
        std::exit(1);
    }
}

// The same exchange written straight on the transaction layer, as small as it can be.
double BareLogin(CFakeServer& inServer, size_t inCount)
{
    std::string rec = inServer.AddressRecord();
    auto start = Clock::now();
    TTransactObj* trn = UTransact::New(kProtocolTCP, true, 0);
    UTransact::SetVersion(trn, 'QUOR', 2);
    UTransact::StartConnect(trn, rec.data(), Uint32(rec.size()), 30);
    while (UTransact::GetConnectStatus(trn) != kConnectStatus_Connected)
        UApplication::ProcessAndSleep();
    TFieldDataObj* fields = UFieldData::New();
    UFieldData::AddInteger(fields, kFieldVersion, kMyProtocolVersion);
    TTransactSessionObj* s = UTransact::NewSendSession(trn, kTranLogin);
    UTransact::SendSessionData(s, fields);
    while (!UTransact::IsSessionReceiveComplete(s))
        UApplication::ProcessAndSleep();
    UTransact::ReceiveSessionData(s, fields);
    UTransact::DisposeSession(s);
    UFieldData::DeleteAllFields(fields);
    UFieldData::AddCString(fields, kFieldUserName, "bench");
    UFieldData::AddInteger(fields, kFieldIconID, 414);
    UTransact::SendTransaction(trn, kTranClientUserInfo, fields);
    AwaitIntroductions(inServer, inCount);
    double ms = Millisecs(start);
    UFieldData::Dispose(fields);
    UTransact::Disconnect(trn);
    UTransact::Dispose(trn);
    return ms;
}

double ClientLogin(CFakeServer& inServer, size_t inCount)
{
    std::string text = "127.0.0.1:" + std::to_string(inServer.GetPort());
    std::string address = std::string(1, char(text.size())) + text;
    auto start = Clock::now();
    gApp->DoConnect(reinterpret_cast<const Uint8*>(address.data()), nullptr, nullptr, nullptr, false);
    AwaitIntroductions(inServer, inCount);
    double ms = Millisecs(start);
    gApp->DoDisconnect();
    RunLoopFor(20);
    return ms;
}

}  // namespace

int main()
{
    // boxes of the start (no sound device) are answered, as in the tests
    gModalBoxProc = ModalBoxRecorder::Answer;
    gModalDialogProc = ModalBoxRecorder::AnswerDialog;
    UTransport::Init();
    gApp = new CMyApplication;
    gApp->StartUp();
    CFakeServer server;
    SFakeLogin login;
    login.version = 149;    // no agreement: 304 ends the login
    InstallFakeLogin(server, login);
    server.On(kTranClientUserInfo, [](CFakeConnection&, const SFakeTransaction&) { gIntroductions++; });

    std::vector<double> bare, client;
    size_t count = 0;
    // alternating, so that both see the same machine
    for (int i = 0; i < kRuns; i++) {
        bare.push_back(BareLogin(server, ++count));
        client.push_back(ClientLogin(server, ++count));
    }
    double b = Median(bare), c = Median(client);
    std::printf("connect to logged in, median (least) of %d runs:\n", kRuns);
    std::printf("  bare transaction client  %8.2f ms (%6.2f)\n", b, Least(bare));
    std::printf("  the client's tasks       %8.2f ms (%6.2f)  %.2f x, goal <= 1.5 x\n", c, Least(client), c / b);
    delete gApp;
    gApp = nullptr;
    return 0;
}
