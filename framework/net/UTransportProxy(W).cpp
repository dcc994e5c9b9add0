// Windows half of the system proxy reading: the Internet settings through WinInet; twin of UTransportProxy.cpp.
#include <windows.h>
#include <wininet.h>
#undef PostMessage
#undef SendMessage
#undef GetMessage

#include "UTransport.h"

#include "UMemory.h"

Uint32 UTransport::GetProxyServerAddress(Uint16 inKind, void* outText, Uint32 inMaxSize, const void* inHost,
                                         Uint32 inHostSize)
{
    try {
        DWORD size = 512;
        void* block = UMemory::New(size);
        if (!::InternetQueryOptionA(nullptr, INTERNET_OPTION_PROXY, block, &size)) {
            if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
                UMemory::Dispose(block);
                return 0;
            }
            UMemory::Dispose(block);
            block = UMemory::New(size);
            if (!::InternetQueryOptionA(nullptr, INTERNET_OPTION_PROXY, block, &size)) {
                UMemory::Dispose(block);
                return 0;
            }
        }
        const INTERNET_PROXY_INFO* info = static_cast<const INTERNET_PROXY_INFO*>(block);
        Uint32 n = 0;
        if (info->dwAccessType == INTERNET_OPEN_TYPE_PROXY)
            n = _ChooseProxyServer(inKind, reinterpret_cast<const char*>(info->lpszProxy),
                                   reinterpret_cast<const char*>(info->lpszProxyBypass), inHost, inHostSize,
                                   outText, inMaxSize);
        UMemory::Dispose(block);
        return n;
    } catch (...) {
        return 0;                         // the settings are optional: no proxy
    }
}
