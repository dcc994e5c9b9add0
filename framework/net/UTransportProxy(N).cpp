// Native half of the proxy settings of UTransport.h for the fuzz build: the system names no
// proxy; twin of UTransportProxy(W).cpp.
#include "UTransport.h"

bool _ReadSystemProxySettings(char*, Uint32, char*, Uint32)
{
    return false;
}
