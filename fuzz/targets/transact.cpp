// The transaction stream from a server, fed in pieces: the handshake answer, then headers
// and pieces of replies to two requests and of requests of the server's own; runs written
// short in the input (see CRuns) bring pieces large enough for the laid-out reads. The
// server takes what the client sends a little at a time.
#include "FuzzNet.h"
#include "UTransact.h"

#include <initializer_list>

namespace {

void ReadFields(TFieldDataObj* inList)
{
    Uint8 buffer[64];
    for (Uint32 i = 1; i <= UFieldData::GetFieldCount(inList); i++)
        UFieldData::GetFieldByIndex(inList, i, buffer, sizeof(buffer));
}

// A reply or request that has wholly arrived, read as its owner would.
void ReadSession(TTransactSessionObj* inSession)
{
    UTransact::GetSessionReceiveType(inSession);
    UTransact::GetSessionReceiveError(inSession);
    if (UTransact::GetSessionReceiveTransferedSize(inSession) > UTransact::GetSessionReceiveSize(inSession)
        && UTransact::IsSessionReceiveComplete(inSession))
        __builtin_trap();
    TFieldDataObj* fields = UFieldData::New();
    UTransact::ReceiveSessionData(inSession, fields);
    ReadFields(fields);
    UFieldData::Dispose(fields);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    StartNetwork();
    TTransactObj* trn = UTransact::New(kProtocolTCP, true, 0);
    UTransact::SetVersion(trn, 'QRVL', 1);
    SInternetAddress address = {kAddressType_Internet, 5500, {127, 0, 0, 1}, {}};
    UTransact::StartConnect(trn, &address, sizeof(address), 10);
    RunQueue();

    TTransactSessionObj* requests[2] = {};
    bool connected = false, failed = false, sent = false;
    CPieces pieces(inData, inSize);
    CRuns runs;
    const uint8_t* piece;
    Uint32 size;
    while (!failed && pieces.Next(piece, size)) {
        if (!connected)
            failed = Refused([&] { connected = UTransact::GetConnectStatus(trn) == kConnectStatus_Connected; });
        if (connected && !sent) {
            sent = true;
            // the requests go out once the handshake is done: their ids are 1 and 2
            for (TTransactSessionObj*& request : requests) {
                request = UTransact::NewSendSession(trn, 107);
                TFieldDataObj* fields = UFieldData::New();
                UFieldData::AddCString(fields, 102, "guest");
                UTransact::SendSessionData(request, fields);
                UFieldData::Dispose(fields);
            }
        }
        const std::string& bytes = runs.Expand(piece, size);
        _NativeSocketArrive(0, bytes.data(), Uint32(bytes.size()));
        _NativeSocketTake(0, size * 4);
        RunQueue();
        for (TTransactSessionObj*& request : requests) {
            bool complete = false;
            if (request && !Refused([&] { complete = UTransact::IsSessionReceiveComplete(request); }) && complete) {
                ReadSession(request);
                UTransact::DisposeSession(request);
                request = nullptr;
            }
        }
        for (Uint16 completeOnly : {1, 0}) {
            TTransactSessionObj* incoming = nullptr;
            failed = Refused([&] { incoming = UTransact::NewReceiveSession(trn, 0, completeOnly); }) || failed;
            if (incoming) {
                Refused([&] { ReadSession(incoming); });
                UTransact::DisposeSession(incoming);
            }
        }
    }
    // the time-outs come, then the close
    _NativeTimersFire();
    RunQueue();
    for (TTransactSessionObj* request : requests)
        if (request)
            Refused([&] { UTransact::IsSessionReceiveComplete(request); });
    Refused([&] { UTransact::GetConnectStatus(trn); });
    _NativeSocketClose(0);
    RunQueue();
    for (TTransactSessionObj* request : requests)
        UTransact::DisposeSession(request);
    UTransact::Dispose(trn);
    RunQueue();
    CloseEverySocket();
    return 0;
}
