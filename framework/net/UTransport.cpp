// Portable half of UTransport.h: the facade over the socket transport, address records and texts; twin of UTransport(W).cpp.
#include "UTransport.h"

#include "UError.h"
#include "UMemory.h"
#include "UHttpTransport.h"
#include "URegularTransport.h"

#include <cstring>

// The implementation is chosen at creation: a socket, or an HTTP tunnel when is regular is false.
struct TTransportObj {
    TRegularTransportObj* regular;
    THttpTransportObj* tunnel;
    bool isRegular;
};

namespace {

TRegularTransportObj* Regular(TTransportObj* inTpt)
{
    if (!inTpt)
        __Fail(kErrBadArgument);
    return inTpt->regular;
}

// The tunnel that carries the transport, or null for a socket.
THttpTransportObj* Tunnel(TTransportObj* inTpt)
{
    if (!inTpt)
        __Fail(kErrBadArgument);
    return inTpt->isRegular ? nullptr : inTpt->tunnel;
}

bool IsPrintable(Uint8 inChar)
{
    return inChar > 0x20 && inChar < 0x7F;
}

bool IsWhite(Uint8 inChar)
{
    return inChar == ' ' || inChar == '\t' || inChar == '\n' || inChar == '\v' || inChar == '\f' ||
           inChar == '\r';
}

// A port is decimal digits worth 1 to 65,535; anything else gives 0.
Uint16 ParsePort(const Uint8* inText, Uint32 inSize)
{
    if (inSize == 0)
        return 0;
    Uint32 value = 0;
    for (Uint32 i = 0; i < inSize; i++) {
        if (inText[i] < '0' || inText[i] > '9')
            return 0;
        value = value * 10 + (inText[i] - '0');
        if (value > 0xFFFF)     // stops before the sum could wrap
            return 0;
    }
    return Uint16(value);
}

}  // namespace

// --- the facade

bool UTransport::HasTCP()
{
    return URegularTransport::HasTCP();
}

void UTransport::Init()
{
    URegularTransport::Init();
    UHttpTransport::Init();
}

TTransportObj* UTransport::New(Uint32 inProtocol, bool inIsRegular, Uint32 inOptions)
{
    if (inProtocol != kProtocolTCP && inProtocol != kProtocolUDP)
        __Fail(kErrTransportNotSupported);
    TTransportObj* tpt = static_cast<TTransportObj*>(UMemory::NewClear(sizeof(TTransportObj)));
    try {
        if (inIsRegular)
            tpt->regular = URegularTransport::New(inProtocol, inOptions);
        else
            tpt->tunnel = UHttpTransport::New(inProtocol, inOptions);
    } catch (...) {
        UMemory::Dispose(tpt);
        throw;
    }
    tpt->isRegular = inIsRegular;
    return tpt;
}

void UTransport::Dispose(TTransportObj* inTpt)
{
    if (!inTpt)
        return;
    URegularTransport::Dispose(inTpt->regular);
    UHttpTransport::Dispose(inTpt->tunnel);
    UMemory::Dispose(inTpt);
}

void UTransport::SetMessageHandler(TTransportObj* inTpt, TMessageProc inProc, void* inContext)
{
    if (THttpTransportObj* t = Tunnel(inTpt))
        return UHttpTransport::SetMessageHandler(t, inProc, inContext, inTpt);
    URegularTransport::SetMessageHandler(Regular(inTpt), inProc, inContext, inTpt);
}

void UTransport::PostMessage(TTransportObj* inTpt, Uint32 inMsg, const void* inData, Uint32 inDataSize,
                             Int16 inPriority)
{
    if (THttpTransportObj* t = Tunnel(inTpt))
        return UHttpTransport::PostMessage(t, inMsg, inData, inDataSize, inPriority);
    URegularTransport::PostMessage(Regular(inTpt), inMsg, inData, inDataSize, inPriority);
}

Uint32 UTransport::GetLocalAddress(TTransportObj* inTpt, void* outAddr, Uint32 inMaxSize)
{
    if (THttpTransportObj* t = Tunnel(inTpt))
        return UHttpTransport::GetLocalAddress(t, outAddr, inMaxSize);
    return URegularTransport::GetLocalAddress(Regular(inTpt), outAddr, inMaxSize);
}

bool UTransport::IsConnected(TTransportObj* inTpt)
{
    if (THttpTransportObj* t = Tunnel(inTpt))
        return UHttpTransport::IsConnected(t);
    return URegularTransport::IsConnected(Regular(inTpt));
}

void UTransport::StartConnect(TTransportObj* inTpt, const void* inAddr, Uint32 inAddrSize, Uint32 inMaxSecs)
{
    if (THttpTransportObj* t = Tunnel(inTpt))
        return UHttpTransport::StartConnect(t, inAddr, inAddrSize, inMaxSecs);
    URegularTransport::StartConnect(Regular(inTpt), inAddr, inAddrSize, inMaxSecs);
}

void UTransport::StartConnectThruFirewall(TTransportObj* inTpt, const void* inTarget, Uint32 inTargetSize,
                                         const void* inFirewall, Uint32 inFirewallSize, Uint32 inMaxSecs,
                                         Uint32 inOptions)
{
    if (THttpTransportObj* t = Tunnel(inTpt))
        return UHttpTransport::StartConnectThruFirewall(t, inTarget, inTargetSize, inFirewall, inFirewallSize,
                                                        inMaxSecs, inOptions);
    URegularTransport::StartConnectThruFirewall(Regular(inTpt), inTarget, inTargetSize, inFirewall, inFirewallSize,
                                                inMaxSecs, inOptions);
}

Uint16 UTransport::GetConnectStatus(TTransportObj* inTpt)
{
    if (THttpTransportObj* t = Tunnel(inTpt))
        return UHttpTransport::GetConnectStatus(t);
    return URegularTransport::GetConnectStatus(Regular(inTpt));
}

void UTransport::Disconnect(TTransportObj* inTpt)
{
    if (THttpTransportObj* t = Tunnel(inTpt))
        return UHttpTransport::Disconnect(t);
    URegularTransport::Disconnect(Regular(inTpt));
}

void* UTransport::NewBuffer(Uint32 inSize)
{
    return URegularTransport::NewBuffer(inSize);
}

void UTransport::DisposeBuffer(void* inBuf)
{
    URegularTransport::DisposeBuffer(inBuf);
}

Uint32 UTransport::GetBufferSize(const void* inBuf)
{
    return URegularTransport::GetBufferSize(inBuf);
}

void UTransport::SendBuffer(TTransportObj* inTpt, void* inBuf)
{
    if (THttpTransportObj* t = Tunnel(inTpt))
        return UHttpTransport::SendBuffer(t, inBuf);
    URegularTransport::SendBuffer(Regular(inTpt), inBuf);
}

void UTransport::Send(TTransportObj* inTpt, const void* inData, Uint32 inSize)
{
    if (THttpTransportObj* t = Tunnel(inTpt))
        return UHttpTransport::Send(t, inData, inSize);
    URegularTransport::Send(Regular(inTpt), inData, inSize);
}

bool UTransport::ReceiveBuffer(TTransportObj* inTpt, void*& outBuf, Uint32& outSize)
{
    if (THttpTransportObj* t = Tunnel(inTpt))
        return UHttpTransport::ReceiveBuffer(t, outBuf, outSize);
    return URegularTransport::ReceiveBuffer(Regular(inTpt), outBuf, outSize);
}

Uint32 UTransport::Receive(TTransportObj* inTpt, void* outData, Uint32 inMaxSize)
{
    if (THttpTransportObj* t = Tunnel(inTpt))
        return UHttpTransport::Receive(t, outData, inMaxSize);
    return URegularTransport::Receive(Regular(inTpt), outData, inMaxSize);
}

Uint32 UTransport::GetReceiveSize(TTransportObj* inTpt)
{
    if (THttpTransportObj* t = Tunnel(inTpt))
        return UHttpTransport::GetReceiveSize(t);
    return URegularTransport::GetReceiveSize(Regular(inTpt));
}

Uint32 UTransport::GetUnsentSize(TTransportObj* inTpt)
{
    if (THttpTransportObj* t = Tunnel(inTpt))
        return UHttpTransport::GetUnsentSize(t);
    return URegularTransport::GetUnsentSize(Regular(inTpt));
}

void UTransport::NotifyReceivedSize(TTransportObj* inTpt, Uint32 inSize)
{
    if (THttpTransportObj* t = Tunnel(inTpt))
        return UHttpTransport::NotifyReceivedSize(t, inSize);
    URegularTransport::NotifyReceivedSize(Regular(inTpt), inSize);
}

void UTransport::NotifyReadyToSend(TTransportObj* inTpt)
{
    if (THttpTransportObj* t = Tunnel(inTpt))
        return UHttpTransport::NotifyReadyToSend(t);
    URegularTransport::NotifyReadyToSend(Regular(inTpt));
}

bool UTransport::IsReadyToSend(TTransportObj* inTpt)
{
    if (THttpTransportObj* t = Tunnel(inTpt))
        return UHttpTransport::IsReadyToSend(t);
    return URegularTransport::IsReadyToSend(Regular(inTpt));
}

// --- address texts and records

Uint32 UTransport::CleanUpAddressText(Uint16, const void* inText, Uint32 inTextSize, void* outText,
                                      Uint32 inMaxSize)
{
    const Uint8* text = static_cast<const Uint8*>(inText);
    Uint8* out = static_cast<Uint8*>(outText);
    if (!text || !out)
        return 0;

    Uint32 i = 0;
    while (i < inTextSize && IsWhite(text[i]))
        i++;
    Uint32 n = 0;
    for (; i < inTextSize && !IsWhite(text[i]) && n < inMaxSize; i++)
        out[n++] = IsPrintable(text[i]) ? text[i] : 'x';
    return n;
}

Uint32 UTransport::GetPortFromAddressText(Uint16, const void* inText, Uint32 inTextSize)
{
    const Uint8* text = static_cast<const Uint8*>(inText);
    if (!text || inTextSize == 0)
        return 0;
    const Uint8* colon = static_cast<const Uint8*>(UMemory::SearchByteBackwards(':', text, inTextSize));
    if (!colon || colon == text)
        return 0;
    Uint32 after = Uint32(colon - text) + 1;
    return ParsePort(text + after, inTextSize - after);
}

void UTransport::ReadAddressRecord(const void* inAddr, Uint32 inAddrSize, SAddressParts& outParts)
{
    std::memset(&outParts, 0, sizeof(outParts));
    const Uint8* rec = static_cast<const Uint8*>(inAddr);
    if (!rec || inAddrSize < 6)
        __Fail(kErrHostNotFound);

    // records are built in memory, so their numbers are in the machine's order
    Uint16 type, port;
    std::memcpy(&type, rec, 2);
    std::memcpy(&port, rec + 2, 2);

    if (type == kAddressType_Internet) {
        if (inAddrSize < sizeof(SInternetAddress))
            __Fail(kErrHostNotFound);
        outParts.isName = false;
        outParts.port = port;
        std::memcpy(outParts.host, rec + 4, 4);
        return;
    }
    if (type != kAddressType_InternetName)
        __Fail(kErrHostNotFound);

    const Uint8* name = rec + 5;
    Uint32 len = rec[4];
    if (len == 0 || len + 5 > inAddrSize)
        __Fail(kErrHostNotFound);

    const Uint8* colon = static_cast<const Uint8*>(UMemory::SearchByte(':', name, len));
    Uint32 hostLen = colon ? Uint32(colon - name) : len;
    if (port == 0) {
        // the port comes from the text: strictly digits, 1 to 65,535
        if (!colon)
            __Fail(kErrHostNotFound);
        port = ParsePort(colon + 1, len - hostLen - 1);
        if (port == 0)
            __Fail(kErrHostNotFound);
    }
    if (hostLen == 0)
        __Fail(kErrHostNotFound);

    outParts.isName = true;
    outParts.port = port;
    std::memcpy(outParts.name, name, hostLen);
    outParts.name[hostLen] = 0;
}
