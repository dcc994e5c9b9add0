// Windows half of the system proxy reading: the Internet settings through WinInet; twin of UTransportProxy.cpp.
#include "Win32(W).h"
#include <wininet.h>

#include "UTransport.h"
#include "UTransportProxy(W).h"

#include "UMemory.h"

#include <cstring>

namespace {

// Copies at most inSize - 1 characters and ends the copy with a zero: with a size of 4, "proxy"
// becomes "pro". A null text gives an empty string.
void CopyText(const void* inText, char* outText, Uint32 inSize)
{
    // A size of 0 has no room even for the ending zero, and inSize - 1 below would wrap around to
    // a huge number.
    if (inSize == 0)
        return;
    const char* text = inText ? static_cast<const char*>(inText) : "";
    Uint32 n = Uint32(std::strlen(text));
    n = n < inSize - 1 ? n : inSize - 1;
    std::memcpy(outText, text, n);
    outText[n] = 0;
}

}  // namespace

bool _ReadSystemProxySettings(char* outProxy, Uint32 inProxySize, char* outBypass, Uint32 inBypassSize)
{
    DWORD size = 512;
    void* block = nullptr;
    try {
        block = UMemory::New(size);
        // When 512 bytes are too few, the call puts the size it needs into size, and the second
        // try uses a block of that size.
        if (!::InternetQueryOptionA(nullptr, INTERNET_OPTION_PROXY, block, &size)) {
            if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
                UMemory::Dispose(block);
                return false;
            }
            block = UMemory::Reallocate(block, size);
            if (!::InternetQueryOptionA(nullptr, INTERNET_OPTION_PROXY, block, &size)) {
                UMemory::Dispose(block);
                return false;
            }
        }
    } catch (...) {
        UMemory::Dispose(block);
        return false;                     // the settings are optional: no proxy
    }
    const INTERNET_PROXY_INFO* info = static_cast<const INTERNET_PROXY_INFO*>(block);
    bool named = info->dwAccessType == INTERNET_OPEN_TYPE_PROXY;
    if (named) {
        // The texts that info points to lie inside the block, so they are copied out before it is
        // disposed.
        CopyText(info->lpszProxy, outProxy, inProxySize);
        CopyText(info->lpszProxyBypass, outBypass, inBypassSize);
    }
    UMemory::Dispose(block);
    return named;
}
