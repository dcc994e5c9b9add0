// A connection through a SOCKS version 4 firewall: the firewall's reply, then the target's
// bytes behind it, fed in pieces.
#include "FuzzNet.h"
#include "URegularTransport.h"

#include <cstring>

namespace {

void Owner(void*, void*, Uint32, const void*, Uint32)
{
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    StartNetwork();
    if (inSize >= kSocksReplySize) {
        Uint8 reply[kSocksReplySize];
        std::memcpy(reply, inData, sizeof(reply));
        IsSocksGranted(reply);
    }
    TTransportObj* tpt = UTransport::New(kProtocolTCP, true, 0);
    UTransport::SetMessageHandler(tpt, Owner, nullptr);
    SInternetAddress target = {kAddressType_Internet, 5500, {10, 0, 0, 7}, {}};
    SInternetAddress firewall = {kAddressType_Internet, 1080, {127, 0, 0, 1}, {}};
    UTransport::StartConnectThruFirewall(tpt, &target, sizeof(target), &firewall, sizeof(firewall), 10, 0);
    RunQueue();

    CPieces pieces(inData, inSize);
    const uint8_t* piece;
    Uint32 size;
    Uint8 buffer[64];
    bool refused = false;
    while (!refused && pieces.Next(piece, size)) {
        _NativeSocketArrive(0, piece, size);
        RunQueue();
        refused = Refused([&] { UTransport::GetConnectStatus(tpt); });
        UTransport::Receive(tpt, buffer, sizeof(buffer));
    }
    UTransport::Dispose(tpt);
    RunQueue();
    CloseEverySocket();
    return 0;
}
