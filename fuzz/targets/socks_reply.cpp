// A connection through a SOCKS version 4 firewall, the names of either looked up first: the
// firewall's reply, then the target's bytes behind it, fed in pieces.
#include "FuzzNet.h"
#include "URegularTransport.h"

#include <cstring>
#include <string>

namespace {

void Owner(void*, void*, Uint32, const void*, Uint32)
{
}

// An address record: a name, or the host's four bytes.
std::string Address(bool inName, Uint16 inPort, const char inHost[4], const char* inHostName)
{
    if (!inName) {
        SInternetAddress address = {kAddressType_Internet, inPort, {}, {}};
        std::memcpy(address.host, inHost, 4);
        return std::string(reinterpret_cast<const char*>(&address), sizeof(address));
    }
    SInternetNameAddress address = {kAddressType_InternetName, inPort, {}};
    address.name[0] = Uint8(std::strlen(inHostName));
    std::memcpy(address.name + 1, inHostName, address.name[0]);
    return std::string(reinterpret_cast<const char*>(&address), 5 + address.name[0]);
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
    // the input's length picks which of the two are names to look up first
    const std::string target = Address(inSize % 2, 5500, "\x0a\x00\x00\x07", "server.example");
    const std::string firewall = Address(inSize / 2 % 2, 1080, "\x7f\x00\x00\x01", "socks.example");
    UTransport::StartConnectThruFirewall(tpt, target.data(), Uint32(target.size()), firewall.data(),
                                         Uint32(firewall.size()), 10, 0);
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
