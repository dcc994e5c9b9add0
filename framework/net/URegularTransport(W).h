// What the halves of URegularTransport.h share: the system's sockets and name lookups under the unit's own bookkeeping.
#pragma once

#include "Types.h"

#include <cstdint>

struct SReceiveArea;

// The system's socket (a SOCKET); kNoSocket when there is none.
typedef std::uintptr_t TSocketID;
const TSocketID kNoSocket = ~TSocketID(0);
// A name lookup under way (a HANDLE); 0 when there is none.
typedef std::uintptr_t TLookupID;

// Bytes of the buffer a lookup writes its answer into.
const Uint32 kLookupBufSize = 1024;
// At most this many areas go to one read of the system.
const Uint32 kMaxReceiveAreas = 128;
// Error numbers of the system that the unit sets itself: a name without an address, a refusal.
const int kSocketErrNoData = 11004;
const int kSocketErrRefused = 10061;

enum ESocketEvent : Uint8 {
    sockEvent_Read,
    sockEvent_Write,
    sockEvent_Connect,
    sockEvent_Close
};

// Whom a lookup's answer is for: a plain connect, or a firewall connection's target or firewall.
enum ELookupFor : Uint8 {
    lookup_Connect,
    lookup_FirewallTarget,
    lookup_Firewall
};

// --- the system half

// Once: whatever receives the sockets' events, and the socket library.
void _StartSystemSockets();
// A non-blocking socket whose events come to _SocketEvent; fails with the system's error.
TSocketID _NewSystemSocket(bool inStream);
// The socket send-buffer size new sockets get, and setting or reading it on one socket.
extern Int32 gSystemSendBufSize;
void _SetSystemSendBufSize(TSocketID inSock, Int32 inBytes);
Int32 _GetSystemSendBufSize(TSocketID inSock);
void _CloseSystemSocket(TSocketID inSock);
void _ShutdownSystemSocket(TSocketID inSock);
// Binds to any local address; 0, else the system's error.
int _BindSystemSocket(TSocketID inSock);
// Starts a connect; 0 once under way, else the system's error.
int _StartSystemConnect(TSocketID inSock, const Uint8 inHost[4], Uint16 inPort);
// Sends what the socket takes, until a send fails: only a send that would block has the
// socket report later that it can take more.
Uint32 _SystemSend(TSocketID inSock, const Uint8* inData, Uint32 inSize);
// Bytes read; 0 when none wait or the read fails.
Uint32 _SystemReceive(TSocketID inSock, void* outData, Uint32 inSize);
// One read into several areas, at most kMaxReceiveAreas of them, under 2 GiB together.
Uint32 _SystemReceiveInto(TSocketID inSock, const SReceiveArea* inAreas, Uint32 inCount);
// Bytes the socket holds; false when the query fails.
bool _SystemWaiting(TSocketID inSock, Uint32& outSize);
// The local end of the socket, the machine's own address when it is bound to any; fails
// with the system's error.
void _SystemLocalAddress(TSocketID inSock, Uint8 outHost[4], Uint16& outPort);
// A dotted name read as the address it spells; false when it spells none.
bool _SystemDottedAddress(const char* inName, Uint8 outHost[4]);
// Starts looking up a name, whose end comes to _LookupDone; the buffer of kLookupBufSize
// bytes stays the caller's until then, or until the lookup is cancelled. Fails with the
// system's error.
TLookupID _StartSystemLookup(const char* inName, ELookupFor inFor, Uint8* ioBuf);
void _CancelSystemLookup(TLookupID inLookup);
// The first address of a finished lookup; false when it has none.
bool _SystemLookupAddress(const Uint8* inBuf, Uint8 outHost[4]);

// --- the portable half, called as the system reports
void _SocketEvent(TSocketID inSock, ESocketEvent inEvent, int inError);
void _LookupDone(ELookupFor inFor, TLookupID inLookup, int inError);
