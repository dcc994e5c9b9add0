// The system proxy settings of the Wine prefix for tests, and reads of HTTP heads by fake peers.
#include "Win32(W).h"

#include "EdgeTestUtil.h"

#include "UTransport.h"
#include "UTransportProxy(W).h"

#include <cstring>

namespace {

// Gives tests two ways to set the proxy that the net code sees, and two helpers for address
// records and HTTP heads. StTestProxy points the global gProxySettingsProc at a stub that answers
// from gTestProxy, so its effect stays in this process. StSystemProxy writes the registry, which
// other processes share, and so holds a named mutex until it is destroyed. After UseSystem the net
// code reads what StSystemProxy wrote.
std::string gTestProxy;

bool TestProxySettings(char* outProxy, Uint32 inProxySize, char* outBypass, Uint32 inBypassSize)
{
    if (gTestProxy.empty() || inProxySize <= gTestProxy.size() || inBypassSize == 0)
        return false;
    std::memcpy(outProxy, gTestProxy.c_str(), gTestProxy.size() + 1);
    outBypass[0] = 0;
    return true;
}

const char kSettingsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

void WriteSettings(const std::string& inProxy, const std::string& inBypass)
{
    HKEY key;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr))
        return;
    DWORD enable = inProxy.empty() ? 0 : 1;
    ::RegSetValueExA(key, "ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enable), sizeof(enable));
    ::RegSetValueExA(key, "ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(inProxy.c_str()),
                     DWORD(inProxy.size() + 1));
    ::RegSetValueExA(key, "ProxyOverride", 0, REG_SZ, reinterpret_cast<const BYTE*>(inBypass.c_str()),
                     DWORD(inBypass.size() + 1));
    ::RegCloseKey(key);
}

}  // namespace

StTestProxy::StTestProxy(const std::string& inProxy)
{
    Set(inProxy);
}

StTestProxy::~StTestProxy()
{
    gTestProxy.clear();
    gProxySettingsProc = _ReadSystemProxySettings;
}

void StTestProxy::Set(const std::string& inProxy)
{
    gTestProxy = inProxy;
    gProxySettingsProc = TestProxySettings;
}

void StTestProxy::UseSystem()
{
    gProxySettingsProc = _ReadSystemProxySettings;
}

StSystemProxy::StSystemProxy(const std::string& inProxy, const std::string& inBypass)
{
    mLock = ::CreateMutexA(nullptr, FALSE, "QuorvelTestSystemProxy");
    ::WaitForSingleObject(static_cast<HANDLE>(mLock), 100000);
    WriteSettings(inProxy, inBypass);
}

StSystemProxy::~StSystemProxy()
{
    // The proxy goes off while the mutex is still held; done after the release, this could wipe
    // the settings of the next holder.
    WriteSettings(std::string(), std::string());
    ::ReleaseMutex(static_cast<HANDLE>(mLock));
    ::CloseHandle(static_cast<HANDLE>(mLock));
}

void StSystemProxy::Set(const std::string& inProxy, const std::string& inBypass)
{
    WriteSettings(inProxy, inBypass);
}

std::string LoopbackRecord(Uint16 inPort)
{
    SInternetAddress addr = {};
    addr.type = kAddressType_Internet;
    addr.port = inPort;
    addr.host[0] = 127;
    addr.host[3] = 1;
    return std::string(reinterpret_cast<const char*>(&addr), sizeof(addr));
}

std::string HeadLine(const std::string& inHead, const std::string& inName)
{
    if (inName.empty())
        return inHead.substr(0, inHead.find("\r\n"));
    // The leading line end makes the name match only at the start of a line, never inside a value.
    std::string key = "\r\n" + inName + ": ";
    size_t at = inHead.find(key);
    if (at == std::string::npos)
        return std::string();
    at += key.size();
    // Without a closing line end the count becomes huge, and substr then stops at the end of the
    // head.
    return inHead.substr(at, inHead.find("\r\n", at) - at);
}
