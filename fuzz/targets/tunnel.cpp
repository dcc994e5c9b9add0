// The HTTP tunnel's receiving leg, fed in pieces: the response head, then data, filler and
// close records; the owner reads and sends meanwhile, the proxy takes the sending leg's bytes
// a little at a time, and in the end the time-outs come and both legs close.
#include "FuzzNet.h"
#include "UHttpTransport.h"

namespace {

void Owner(void*, void*, Uint32, const void*, Uint32)
{
}

const Uint32 kSendingLeg = 0, kReceivingLeg = 1;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    StartNetwork();
    TTransportObj* tunnel = UTransport::New(kProtocolTCP, false, 0);
    UTransport::SetMessageHandler(tunnel, Owner, nullptr);
    SInternetAddress address = {kAddressType_Internet, 80, {127, 0, 0, 1}, {}};
    UTransport::StartConnect(tunnel, &address, sizeof(address), 10);
    RunQueue();

    static const char kSendingReply[] = "HTTP/1.0 200 OK\r\n\r\n";
    _NativeSocketArrive(kSendingLeg, kSendingReply, sizeof(kSendingReply) - 1);
    CPieces pieces(inData, inSize);
    const uint8_t* piece;
    Uint32 size;
    Uint8 buffer[512];
    for (Uint32 n = 0; pieces.Next(piece, size); n++) {
        _NativeSocketArrive(kReceivingLeg, piece, size);
        _NativeSocketTake(kSendingLeg, size * 8);
        RunQueue();
        Refused([&] { UTransport::GetConnectStatus(tunnel); });
        if (UTransport::Receive(tunnel, buffer, n % 2 ? sizeof(buffer) : 3) > sizeof(buffer))
            __builtin_trap();
        if (n % 4 == 0)
            Refused([&] { UTransport::Send(tunnel, "ping", 4); });
        UTransport::NotifyReceivedSize(tunnel, n % 7);
    }
    void* rest;
    Uint32 restSize;
    if (UTransport::ReceiveBuffer(tunnel, rest, restSize))
        UTransport::DisposeBuffer(rest);
    // a leg the proxy closes is reopened; the time-outs, then the closing legs, are dealt with
    _NativeSocketClose(kReceivingLeg);
    RunQueue();
    _NativeSocketClose(kSendingLeg);
    RunQueue();
    _NativeTimersFire();
    RunQueue();
    UTransport::Dispose(tunnel);
    RunQueue();
    CloseEverySocket();
    return 0;
}
