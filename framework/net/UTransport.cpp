// Portable half of UTransport.h: the facade over the socket transport, address records and texts; twin of UTransport(W).cpp.
#include "UTransportObj.h"

#include "UApplication.h"
#include "UError.h"
#include "UMemory.h"
#include "UHttpTransport.h"
#include "URegularTransport.h"

#include <cstring>

namespace {

// Accepts 0x21 to 0x7E, so the space, control bytes, DEL and every byte from 0x80 up fail;
// CleanUpAddressText writes 'x' in their place.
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
    // "host:" with nothing after the colon reaches here with size 0 and so reads like a text that
    // names no port.
    if (inSize == 0)
        return 0;
    Uint32 value = 0;
    for (Uint32 i = 0; i < inSize; i++) {
        if (inText[i] < '0' || inText[i] > '9')
            return 0;
        // The value is at most 65,535 before this step, so the sum stays below 655,360 and fits.
        // For "65536" it goes 6553, then 65536, and gives 0. Leading zeros are accepted: "0080"
        // gives 80.
        value = value * 10 + (inText[i] - '0');
        if (value > 0xFFFF)     // stops before the sum could wrap
            return 0;
    }
    return Uint16(value);
}

}  // namespace

// --- the facade: the implementation is chosen at creation, and every call goes through its interface

void _PostToOwner(TTransportObj* inTpt, Uint32 inMsg, const void* inData, Uint32 inDataSize, Int16 inPriority)
{
    // Without a handler the message is dropped, not kept for one set later.
    if (inTpt->proc)
        UApplication::PostMessage(inMsg, inData, inDataSize, inPriority, inTpt->proc, inTpt->context, inTpt);
}

bool UTransport::HasTCP()
{
    return URegularTransport::HasTCP();
}

void UTransport::Init()
{
    // Both implementations are set up here, since New may pick either one for each transport.
    URegularTransport::Init();
    UHttpTransport::Init();
}

TTransportObj* UTransport::New(Uint32 inProtocol, bool inIsRegular, Uint32 inOptions)
{
    // The protocol is checked before the choice, so both implementations are only ever asked for
    // TCP or UDP.
    if (inProtocol != kProtocolTCP && inProtocol != kProtocolUDP)
        __Fail(kErrTransportNotSupported);
    return inIsRegular ? URegularTransport::New(inProtocol, inOptions) : UHttpTransport::New(inProtocol, inOptions);
}

void UTransport::Dispose(TTransportObj* inTpt)
{
    // Deleting null does nothing, so unlike the calls below this one needs no CheckObject.
    delete inTpt;
}

void UTransport::SetMessageHandler(TTransportObj* inTpt, TMessageProc inProc, void* inContext)
{
    CheckObject(inTpt);
    inTpt->proc = inProc;
    inTpt->context = inContext;
}

void UTransport::PostMessage(TTransportObj* inTpt, Uint32 inMsg, const void* inData, Uint32 inDataSize,
                             Int16 inPriority)
{
    _PostToOwner(CheckObject(inTpt), inMsg, inData, inDataSize, inPriority);
}

Uint32 UTransport::GetLocalAddress(TTransportObj* inTpt, void* outAddr, Uint32 inMaxSize)
{
    return CheckObject(inTpt)->GetLocalAddress(outAddr, inMaxSize);
}

bool UTransport::IsConnected(TTransportObj* inTpt)
{
    return CheckObject(inTpt)->IsConnected();
}

void UTransport::StartConnect(TTransportObj* inTpt, const void* inAddr, Uint32 inAddrSize, Uint32 inMaxSecs)
{
    CheckObject(inTpt)->StartConnect(inAddr, inAddrSize, inMaxSecs);
}

void UTransport::StartConnectThruFirewall(TTransportObj* inTpt, const void* inTarget, Uint32 inTargetSize,
                                         const void* inFirewall, Uint32 inFirewallSize, Uint32 inMaxSecs,
                                         Uint32 inOptions)
{
    CheckObject(inTpt)->StartConnectThruFirewall(inTarget, inTargetSize, inFirewall, inFirewallSize, inMaxSecs,
                                                 inOptions);
}

Uint16 UTransport::GetConnectStatus(TTransportObj* inTpt)
{
    return CheckObject(inTpt)->GetConnectStatus();
}

void UTransport::Disconnect(TTransportObj* inTpt)
{
    CheckObject(inTpt)->Disconnect();
}

void* UTransport::NewBuffer(Uint32 inSize)
{
    // Buffers belong to no particular transport: they come from the regular implementation even
    // when an HTTP transport will send them.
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
    CheckObject(inTpt)->SendBuffer(CheckObject(inBuf));
}

void UTransport::Send(TTransportObj* inTpt, const void* inData, Uint32 inSize)
{
    CheckObject(inTpt)->Send(inData, inSize);
}

bool UTransport::ReceiveBuffer(TTransportObj* inTpt, void*& outBuf, Uint32& outSize)
{
    return CheckObject(inTpt)->ReceiveBuffer(outBuf, outSize);
}

Uint32 UTransport::Receive(TTransportObj* inTpt, void* outData, Uint32 inMaxSize)
{
    // A count below inMaxSize matters to callers: ReadAhead in the transaction input takes it to
    // mean that nothing more is waiting, and stops reading.
    return CheckObject(inTpt)->Receive(outData, inMaxSize);
}

Uint32 UTransport::ReceiveInto(TTransportObj* inTpt, const SReceiveArea* inAreas, Uint32 inCount)
{
    return CheckObject(inTpt)->ReceiveInto(inAreas, inCount);
}

// Fills the areas in order with one Receive each. The caller gets only a total and works out from
// the sizes where the bytes lie, so an area may be started only when the one before it is full.
Uint32 TTransportObj::ReceiveInto(const SReceiveArea* inAreas, Uint32 inCount)
{
    Uint32 total = 0;
    for (Uint32 i = 0; i < inCount; i++) {
        Uint32 n = inAreas[i].size ? Receive(inAreas[i].data, inAreas[i].size) : 0;
        total += n;
        // With areas of 20, 65,536 and 65,536 bytes and 1,020 bytes waiting, the second Receive
        // brings 1,000, the loop ends and the third area stays untouched. An area of size 0 counts
        // as full and is passed over.
        if (n < inAreas[i].size)
            break;
    }
    return total;
}

Uint32 UTransport::GetReceiveSize(TTransportObj* inTpt)
{
    return CheckObject(inTpt)->GetReceiveSize();
}

Uint32 UTransport::GetUnsentSize(TTransportObj* inTpt)
{
    return CheckObject(inTpt)->GetUnsentSize();
}

void UTransport::NotifyReceivedSize(TTransportObj* inTpt, Uint32 inSize)
{
    // The size is what the caller still waits for: with 12 bytes of a 20-byte transaction header
    // read, _ReadTransactInput passes 8.
    CheckObject(inTpt)->NotifyReceivedSize(inSize);
}

void UTransport::NotifyReadyToSend(TTransportObj* inTpt)
{
    CheckObject(inTpt)->NotifyReadyToSend();
}

bool UTransport::IsReadyToSend(TTransportObj* inTpt)
{
    return CheckObject(inTpt)->IsReadyToSend();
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
    // Stops at the first white space after the text, so "  host:80 x" gives "host:80". A longer
    // text is cut at inMaxSize without an error, and no terminator is written. The write index
    // never passes the read index, so the text may be cleaned in place.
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
    // A port needs a host before it: ":80" gives 0, as does a text without a colon.
    if (!colon || colon == text)
        return 0;
    Uint32 after = Uint32(colon - text) + 1;
    return ParsePort(text + after, inTextSize - after);
}

Uint32 UTransport::SplitAddressText(const void* inText, Uint32 inTextSize, Uint16& outPort)
{
    const Uint8* text = static_cast<const Uint8*>(inText);
    const Uint8* colon = static_cast<const Uint8*>(UMemory::SearchByte(':', text, inTextSize));
    Uint32 hostLen = colon ? Uint32(colon - text) : inTextSize;
    // For "host:8080" the host length is 4 and the port text is 9 - 4 - 1 = 4 characters. A
    // malformed port gives 0 but leaves the host length valid, so the caller must check both.
    outPort = colon ? ParsePort(colon + 1, inTextSize - hostLen - 1) : 0;
    return hostLen;
}

void UTransport::ReadAddressRecord(const void* inAddr, Uint32 inAddrSize, SAddressParts& outParts)
{
    std::memset(&outParts, 0, sizeof(outParts));
    const Uint8* rec = static_cast<const Uint8*>(inAddr);
    // Six bytes hold the type, the port, the name's length byte and one character, so all the
    // fixed fields can be read below before the kind of record is known.
    if (!rec || inAddrSize < 6)
        __Fail(kErrHostNotFound);

    // records are built in memory, so their numbers are in the machine's order
    Uint16 type, port;
    // Copied rather than read through a cast, since the caller's record need not be aligned.
    std::memcpy(&type, rec, 2);
    std::memcpy(&port, rec + 2, 2);

    if (type == kAddressType_Internet) {
        if (inAddrSize < sizeof(SInternetAddress))
            __Fail(kErrHostNotFound);
        outParts.isName = false;
        outParts.port = port;
        // The four address bytes keep the order they have in the record.
        std::memcpy(outParts.host, rec + 4, 4);
        return;
    }
    if (type != kAddressType_InternetName)
        __Fail(kErrHostNotFound);

    const Uint8* name = rec + 5;
    Uint32 len = rec[4];
    // A 9-character name needs a record of at least 14 bytes; spare bytes behind the name are
    // ignored.
    if (len == 0 || len + 5 > inAddrSize)
        __Fail(kErrHostNotFound);

    Uint16 textPort;
    Uint32 hostLen = SplitAddressText(name, len, textPort);
    // The record's own port wins: "host:8080" with port 80 gives 80, and with port 0 gives 8080.
    // Either way the name is cut before the colon.
    if (port == 0)
        port = textPort;
    if (hostLen == 0 || port == 0)
        __Fail(kErrHostNotFound);

    outParts.isName = true;
    outParts.port = port;
    std::memcpy(outParts.name, name, hostLen);
    // The length byte allows a host of up to 255 characters, so the name field must hold 256 with
    // this terminator.
    outParts.name[hostLen] = 0;
}
