// Native half of URegularTransport.h for the fuzz build: sockets without a network, whose
// peer is the fuzz target: it hands each socket its bytes and closes it, and takes what the
// program sends a little at a time; the events come through the application queue, as the
// system's would; twin of URegularTransport(W).cpp.
#include "URegularTransport(W).h"
#include "UTransport.h"

#include "UApplication.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// What a socket takes before the peer has read it: small, so that sends queue up.
const Uint32 kSendRoom = 64;
const Uint32 msg_LookupDone = 0x4E4C4B50;

struct SNativeSocket {
    std::string incoming;
    size_t read = 0;
    Uint32 room = kSendRoom;
    bool readPosted = false;     // a read event waits, and no receive has come since
    bool sendBlocked = false;    // a send found no room: a write event follows the room
    bool peerClosed = false;
    bool shut = false;
};

std::map<TSocketID, SNativeSocket> sSockets;
// Sockets in the order they connected; a closed one leaves its number unused.
std::vector<TSocketID> sConnected;
TSocketID sLastSocket = 0;
TLookupID sLastLookup = 0;
// the context of lookups' messages, which sockets' ids would otherwise match
int sLookupContext;
volatile Uint8 sSent;

void* AsObject(std::uintptr_t inID)
{
    return reinterpret_cast<void*>(inID);
}

void EventProc(void*, void* inObject, Uint32 inMsg, const void* inData, Uint32)
{
    const std::uintptr_t id = reinterpret_cast<std::uintptr_t>(inObject);
    int error;
    std::memcpy(&error, inData, sizeof(error));
    if (inMsg == msg_LookupDone) {
        _LookupDone(ELookupFor(error), id, 0);
        return;
    }
    if (inMsg == sockEvent_Read) {
        auto found = sSockets.find(id);
        if (found == sSockets.end())
            return;
        found->second.readPosted = false;
    }
    _SocketEvent(id, ESocketEvent(inMsg), error);
}

void PostEvent(TSocketID inSock, ESocketEvent inEvent, int inError = 0)
{
    UApplication::PostMessage(inEvent, &inError, sizeof(inError), 0, EventProc, nullptr, AsObject(inSock));
}

SNativeSocket* Find(TSocketID inSock)
{
    auto found = sSockets.find(inSock);
    return found == sSockets.end() ? nullptr : &found->second;
}

SNativeSocket* Connected(Uint32 inIndex)
{
    return inIndex < sConnected.size() ? Find(sConnected[inIndex]) : nullptr;
}

Uint32 Waiting(const SNativeSocket& inSocket)
{
    return inSocket.shut ? 0 : Uint32(inSocket.incoming.size() - inSocket.read);
}

// As the system does: each receive re-arms the read event, which comes at once while bytes wait.
void ArmRead(TSocketID inSock, SNativeSocket& ioSocket)
{
    if (Waiting(ioSocket) && !ioSocket.readPosted) {
        ioSocket.readPosted = true;
        PostEvent(inSock, sockEvent_Read);
    }
}

Uint32 Take(TSocketID inSock, SNativeSocket& ioSocket, Uint8* outData, Uint32 inSize)
{
    const Uint32 n = std::min(Waiting(ioSocket), inSize);
    if (n == 0)
        return 0;
    std::memcpy(outData, ioSocket.incoming.data() + ioSocket.read, n);
    ioSocket.read += n;
    if (ioSocket.read == ioSocket.incoming.size()) {
        ioSocket.incoming.clear();
        ioSocket.read = 0;
    }
    ArmRead(inSock, ioSocket);
    return n;
}

} // namespace

// --- what the fuzz targets call in place of a peer

Uint32 _NativeSocketCount()
{
    return Uint32(sConnected.size());
}

void _NativeSocketArrive(Uint32 inIndex, const void* inData, Uint32 inSize)
{
    SNativeSocket* s = Connected(inIndex);
    if (!s || s->peerClosed || !inSize)
        return;
    s->incoming.append(static_cast<const char*>(inData), inSize);
    ArmRead(sConnected[inIndex], *s);
}

void _NativeSocketTake(Uint32 inIndex, Uint32 inSize)
{
    SNativeSocket* s = Connected(inIndex);
    if (!s || !inSize)
        return;
    s->room = std::min(kSendRoom, s->room + std::min(inSize, kSendRoom));
    if (s->sendBlocked) {
        s->sendBlocked = false;
        PostEvent(sConnected[inIndex], sockEvent_Write);
    }
}

void _NativeSocketClose(Uint32 inIndex)
{
    SNativeSocket* s = Connected(inIndex);
    if (!s || s->peerClosed)
        return;
    s->peerClosed = true;
    PostEvent(sConnected[inIndex], sockEvent_Close);
}

Uint32 _NativeSocketsOpen()
{
    return Uint32(sSockets.size());
}

void _NativeSocketsForget()
{
    sConnected.clear();
}

// --- the system calls

void _StartSystemSockets()
{
}

Int32 gSystemSendBufSize = 65536;
std::map<TSocketID, Int32> sSendBufSizes;

void _SetSystemSendBufSize(TSocketID inSock, Int32 inBytes)
{
    sSendBufSizes[inSock] = inBytes;
}

Int32 _GetSystemSendBufSize(TSocketID inSock)
{
    auto found = sSendBufSizes.find(inSock);
    return found == sSendBufSizes.end() ? 0 : found->second;
}

TSocketID _NewSystemSocket(bool)
{
    sSendBufSizes[sLastSocket + 1] = gSystemSendBufSize;
    sSockets[++sLastSocket] = SNativeSocket();
    return sLastSocket;
}

void _CloseSystemSocket(TSocketID inSock)
{
    sSockets.erase(inSock);
    sSendBufSizes.erase(inSock);
    UApplication::FlushMessages(EventProc, nullptr, AsObject(inSock));
}

void _ShutdownSystemSocket(TSocketID inSock)
{
    if (SNativeSocket* s = Find(inSock))
        s->shut = true;
}

int _BindSystemSocket(TSocketID)
{
    return 0;
}

// The connect succeeds; the system then reports the room to send.
int _StartSystemConnect(TSocketID inSock, const Uint8*, Uint16)
{
    sConnected.push_back(inSock);
    PostEvent(inSock, sockEvent_Connect);
    PostEvent(inSock, sockEvent_Write);
    return 0;
}

Uint32 _SystemSend(TSocketID inSock, const Uint8* inData, Uint32 inSize)
{
    SNativeSocket* s = Find(inSock);
    if (!s || s->shut)
        return 0;
    const Uint32 n = std::min(inSize, s->room);
    Uint8 sum = 0;
    for (Uint32 i = 0; i < n; i++)
        sum += inData[i];
    sSent = sum;
    s->room -= n;
    s->sendBlocked = n < inSize;
    return n;
}

Uint32 _SystemReceive(TSocketID inSock, void* outData, Uint32 inSize)
{
    SNativeSocket* s = Find(inSock);
    return s ? Take(inSock, *s, static_cast<Uint8*>(outData), inSize) : 0;
}

Uint32 _SystemReceiveInto(TSocketID inSock, const SReceiveArea* inAreas, Uint32 inCount)
{
    SNativeSocket* s = Find(inSock);
    if (!s)
        return 0;
    Uint32 total = 0;
    for (Uint32 i = 0; i < inCount; i++) {
        const Uint32 n = Take(inSock, *s, static_cast<Uint8*>(inAreas[i].data), inAreas[i].size);
        total += n;
        if (n < inAreas[i].size)
            break;
    }
    return total;
}

bool _SystemWaiting(TSocketID inSock, Uint32& outSize)
{
    SNativeSocket* s = Find(inSock);
    outSize = s ? Waiting(*s) : 0;
    return s != nullptr;
}

void _SystemLocalAddress(TSocketID, Uint8 outHost[4], Uint16& outPort)
{
    const Uint8 loopback[4] = {127, 0, 0, 1};
    std::memcpy(outHost, loopback, 4);
    outPort = 1;
}

// Every name is looked up, and every lookup finds the loopback address.
bool _SystemDottedAddress(const char*, Uint8*)
{
    return false;
}

TLookupID _StartSystemLookup(const char*, ELookupFor inFor, Uint8* ioBuf)
{
    const Uint8 loopback[4] = {127, 0, 0, 1};
    std::memcpy(ioBuf, loopback, 4);
    const int whom = inFor;
    UApplication::PostMessage(msg_LookupDone, &whom, sizeof(whom), 0, EventProc, &sLookupContext,
                              AsObject(++sLastLookup));
    return sLastLookup;
}

void _CancelSystemLookup(TLookupID inLookup)
{
    UApplication::FlushMessages(EventProc, &sLookupContext, AsObject(inLookup));
}

bool _SystemLookupAddress(const Uint8* inBuf, Uint8 outHost[4])
{
    std::memcpy(outHost, inBuf, 4);
    return true;
}
