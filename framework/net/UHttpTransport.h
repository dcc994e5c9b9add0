// Transports carried inside two long-lived HTTP requests, so that a connection passes through a web proxy.
#pragma once

#include "UTransport.h"

// Every write of the sending leg is padded to this block with a filler record.
const Uint32 kTunnelBlockSize = 14336;
// Record types of both legs' bodies; any other type closes the tunnel.
enum {
    kTunnelRecordClose  = 0,
    kTunnelRecordData   = 1,
    kTunnelRecordFiller = 2
};

class UHttpTransport {
public:
    // Once at start: the housekeeping of closing legs, and their last drain at exit.
    static void Init();

    // Used through UTransport: both legs go to the system's HTTP proxy, or straight to the
    // target without one; GetConnectStatus gives 2 while a leg is (re)opening and raises why
    // the tunnel failed.
    static TTransportObj* New(Uint32 inProtocol, Uint32 inOptions);

    // How long a leg may take to open (20,000 ms); tests shorten it.
    static void SetConnectTimeOut(Uint32 inMillisecs);
};
