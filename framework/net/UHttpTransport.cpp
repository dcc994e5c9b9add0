// The HTTP tunnel: a POST leg that sends and a GET leg that receives typed records, reopened when a proxy closes them.
#include "UHttpTransport.h"

#include "UApplication.h"
#include "UDateTime.h"
#include "UError.h"
#include "UGUID.h"
#include "UMemory.h"
#include "URegularTransport.h"
#include "UText.h"
#include "UTimer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

const Uint32 kRecordHeadSize = 8;
const Uint32 kFillerDelay = 2000;           // after a send, so that a proxy forwards it at once
const Uint32 kIdleFillerDelay = 40000;
const Uint32 kHousekeepingPeriod = 120000;
const Uint32 kExitDrainTime = 2000;
const Uint32 kMaxResponseHead = kTunnelBlockSize / 2;
const Uint32 kMaxHeldInput = 1024 * 1024;   // read no further ahead of the owner than this
const Uint32 kInitialFillerBlocks = 3;
const char kContentType[] = "quorvel/protocol";

Uint32 gConnectTimeOut = 20000;

// Steps of each leg, and what moves it on:
//   step                     moves on when                                   to
//   leg_Idle                 StartConnect                                    leg_Opening
//   leg_Opening              it reports 105: its request is written          sending: leg_Ready
//                                                                            receiving: leg_AwaitingHead
//   leg_AwaitingHead         the response head with status 200 is read       leg_AwaitingFirstRecord
//   leg_AwaitingFirstRecord  the head of the first record is read            leg_Ready
//   leg_Ready                the other leg is ready too: the tunnel is up    leg_Up
//   leg_Up                   it closes: a new leg takes its place            leg_Opening
// A leg between leg_Opening and leg_Ready is (re)opening: sends wait in the pending list
// while the sending leg is not up.
enum ELegStep : Uint8 {
    leg_Idle,
    leg_Opening,
    leg_AwaitingHead,
    leg_AwaitingFirstRecord,
    leg_Ready,
    leg_Up
};

// Steps of the tunnel:
//   step            moves on when                                            to
//   tunnel_Idle     StartConnect                                             tunnel_Opening
//                   Disconnect                                               tunnel_Closed
//   tunnel_Opening  both legs ready (105 to the owner)                       tunnel_Up
//                   the connect time-out, a leg lost (103)                   tunnel_Closed
//                   a peer that speaks no tunnel (106)                       tunnel_Failed
//   tunnel_Up       a close record, Disconnect, a leg that cannot reopen     tunnel_Closed
//                   (103); a leg that reopens leaves the tunnel up
//   tunnel_Closed   final
//   tunnel_Failed   final; GetConnectStatus raises why
enum ETunnelStep : Uint8 {
    tunnel_Idle,
    tunnel_Opening,
    tunnel_Up,
    tunnel_Closed,
    tunnel_Failed
};

struct SPendingItem {
    Uint8* data;            // a send buffer, or a copy of this unit's own (copied)
    Uint32 size;
    bool copied;
};

}  // namespace

struct THttpTransportObj {
    TRegularTransportObj* sendLeg;
    TRegularTransportObj* recvLeg;
    ELegStep sendStep;
    ELegStep recvStep;
    ETunnelStep step;
    SErrorCode failure;     // why the tunnel failed, raised by GetConnectStatus

    TMessageProc proc;
    void* context;
    void* object;
    TTimerObj* timer;

    std::vector<Uint8> target;      // the address record
    std::vector<Uint8> firewall;    // empty unless the legs go through a SOCKS firewall
    Uint32 protocol;
    Uint32 options;
    SGUID guid;

    // the receiving leg's response head and records
    std::string responseHead;
    Uint8 recordHead[kRecordHeadSize];
    Uint32 recordHeadRead;
    Uint32 recordType;
    Uint32 recordLeft;
    bool closeRecordSeen;   // nothing after it is read

    // data bytes read from the receiving leg ahead of the owner
    std::vector<Uint8> input;
    Uint32 inputRead;
    Uint32 wanted;

    std::vector<SPendingItem> pending;
};

namespace {

std::vector<THttpTransportObj*> gTunnels;
std::vector<TRegularTransportObj*> gClosingLegs;
TTimerObj* gHousekeeping = nullptr;

void PostToOwner(THttpTransportObj* inTpt, Uint32 inMsg)
{
    if (inTpt->proc)
        UApplication::PostMessage(inMsg, nullptr, 0, 0, inTpt->proc, inTpt->context, inTpt->object);
}

bool IsClosed(const THttpTransportObj* inTpt)
{
    return inTpt->step == tunnel_Closed || inTpt->step == tunnel_Failed;
}

bool IsReopening(ELegStep inStep)
{
    return inStep != leg_Idle && inStep != leg_Up;
}

// The receiving leg's records are read once the response head has been taken.
bool IsStreaming(const THttpTransportObj* inTpt)
{
    return inTpt->recvStep >= leg_AwaitingFirstRecord;
}

Uint32 InputSize(const THttpTransportObj* inTpt)
{
    return Uint32(inTpt->input.size()) - inTpt->inputRead;
}

void LegMessage(void* inContext, void* inObject, Uint32 inMsg, const void*, Uint32);
void ClosingLegMessage(void*, void*, Uint32, const void*, Uint32) {}

// --- sending records

// A filler record of that many bytes after its head.
void SendFiller(TRegularTransportObj* inLeg, Uint32 inSize)
{
    void* buf = URegularTransport::NewBuffer(kRecordHeadSize + inSize);
    Uint8* p = static_cast<Uint8*>(buf);
    WriteBE32(p, kTunnelRecordFiller);
    WriteBE32(p + 4, inSize);
    std::memset(p + kRecordHeadSize, 0, inSize);
    URegularTransport::SendBuffer(inLeg, buf);
}

// Completes a write of inWritten bytes to a block; a rest of a record head or less stays.
void CompleteBlock(TRegularTransportObj* inLeg, Uint32 inWritten)
{
    if (inWritten >= kTunnelBlockSize)
        return;
    Uint32 rest = kTunnelBlockSize - inWritten;
    if (rest > kRecordHeadSize)
        SendFiller(inLeg, rest - kRecordHeadSize);
}

void RestartTimer(THttpTransportObj* inTpt, Uint32 inMillisecs)
{
    UTimer::Start(inTpt->timer, inMillisecs, 0);
}

// --- requests

// 127.0.0.1 means this machine to us but the proxy's own machine to a proxy.
bool IsLoopbackTarget(const std::vector<Uint8>& inRecord, SAddressParts& outParts)
{
    UTransport::ReadAddressRecord(inRecord.data(), Uint32(inRecord.size()), outParts);
    static const Uint8 kLoopback[4] = {127, 0, 0, 1};
    return outParts.isName ? std::strcmp(outParts.name, "127.0.0.1") == 0
                           : std::memcmp(outParts.host, kLoopback, 4) == 0;
}

std::string AddressText(const std::vector<Uint8>& inRecord)
{
    char text[300];
    Uint32 n;
    Uint16 type, port;
    std::memcpy(&type, inRecord.data(), 2);
    std::memcpy(&port, inRecord.data() + 2, 2);
    if (type == kAddressType_Internet) {
        const Uint8* h = inRecord.data() + 4;
        n = port ? UText::Format(text, sizeof(text), "%d.%d.%d.%d:%hu", h[0], h[1], h[2], h[3], port)
                 : UText::Format(text, sizeof(text), "%d.%d.%d.%d", h[0], h[1], h[2], h[3]);
    } else {
        const Uint8* name = inRecord.data() + 4;
        bool hasColon = UMemory::SearchByte(':', name + 1, name[0]) != nullptr;
        n = hasColon || port == 0 ? UText::Format(text, sizeof(text), "%#s", name)
                                  : UText::Format(text, sizeof(text), "%#s:%hu", name, port);
    }
    return std::string(text, n);
}

std::string RequestHead(THttpTransportObj* inTpt, TRegularTransportObj* inLeg, bool inSending)
{
    SAddressParts parts;
    if (IsLoopbackTarget(inTpt->target, parts)) {
        SInternetAddress local;
        Uint8 room[16];
        URegularTransport::GetLocalAddress(inLeg, room, sizeof(room));
        std::memcpy(&local, room, sizeof(local));
        local.port = parts.port;
        inTpt->target.assign(reinterpret_cast<Uint8*>(&local), reinterpret_cast<Uint8*>(&local) + sizeof(local));
    }
    std::string address = AddressText(inTpt->target);
    char guid[40];
    Uint32 guidSize = UGUID::ToText(inTpt->guid, guid, sizeof(guid));

    std::string head = std::string(inSending ? "POST " : "GET ") + "http://" + address + "/" +
                       std::string(guid, guidSize) + " HTTP/1.0\r\n";
    head += "Proxy-Connection: Keep-Alive\r\n";
    head += "Pragma: no-cache\r\n";
    head += "Host: " + address + "\r\n";
    if (inSending) {
        head += "Content-Length: 999999999\r\n";
        head += std::string("Content-Type: ") + kContentType + "\r\n";
    } else {
        head += std::string("Accept: ") + kContentType + "\r\n";
    }
    return head + "\r\n";
}

void WriteRequest(THttpTransportObj* inTpt, TRegularTransportObj* inLeg)
{
    bool sending = inLeg == inTpt->sendLeg;
    std::string head = RequestHead(inTpt, inLeg, sending);
    URegularTransport::Send(inLeg, head.data(), Uint32(head.size()));
    if (sending) {
        CompleteBlock(inLeg, Uint32(head.size()));
        for (Uint32 i = 0; i < kInitialFillerBlocks; i++)
            SendFiller(inLeg, kTunnelBlockSize - kRecordHeadSize);
        inTpt->sendStep = leg_Ready;
    } else {
        inTpt->recvStep = leg_AwaitingHead;
    }
}

// --- legs

TRegularTransportObj* NewLeg(THttpTransportObj* inTpt)
{
    TRegularTransportObj* leg = URegularTransport::New(inTpt->protocol, inTpt->options);
    URegularTransport::SetMessageHandler(leg, LegMessage, inTpt, leg);
    return leg;
}

// To the system's HTTP proxy when it names one, else to the target; through the firewall
// when one was given.
void ConnectLeg(THttpTransportObj* inTpt, TRegularTransportObj* inLeg)
{
    char proxy[256];
    Uint32 proxySize = UTransport::GetProxyServerAddress(kProxyKind_HTTP, proxy, 255, nullptr, 0);
    std::vector<Uint8> to = inTpt->target;
    if (proxySize) {
        SInternetNameAddress rec;
        std::memset(&rec, 0, sizeof(rec));
        rec.type = kAddressType_InternetName;
        rec.port = UTransport::GetPortFromAddressText(kAddressType_InternetName, proxy, proxySize) ? 0 : 80;
        rec.name[0] = Uint8(proxySize);
        std::memcpy(rec.name + 1, proxy, proxySize);
        to.assign(reinterpret_cast<Uint8*>(&rec), reinterpret_cast<Uint8*>(&rec) + proxySize + 5);
    }
    if (inTpt->firewall.empty())
        URegularTransport::StartConnect(inLeg, to.data(), Uint32(to.size()), 0);
    else
        URegularTransport::StartConnectThruFirewall(inLeg, to.data(), Uint32(to.size()), inTpt->firewall.data(),
                                                    Uint32(inTpt->firewall.size()), 0, 0);
}

// Sends what the leg still holds, then shuts it down; housekeeping frees it.
void CloseLegGracefully(TRegularTransportObj* inLeg, const void* inLast, Uint32 inLastSize)
{
    if (!inLeg)
        return;
    URegularTransport::SetMessageHandler(inLeg, ClosingLegMessage, nullptr, inLeg);
    if (URegularTransport::IsConnected(inLeg)) {
        if (inLastSize)
            URegularTransport::Send(inLeg, inLast, inLastSize);
        URegularTransport::StartDisconnect(inLeg);
        gClosingLegs.push_back(inLeg);
    } else {
        URegularTransport::Dispose(inLeg);
    }
}

const Uint8 kCloseRecord[kRecordHeadSize] = {0};

std::string ClosingResponse()
{
    return std::string("HTTP/1.0 302 Found\r\nConnection: close\r\nContent-Length: 8\r\nContent-Type: ") +
           kContentType + "\r\n\r\n" + std::string(reinterpret_cast<const char*>(kCloseRecord), kRecordHeadSize);
}

// The tunnel ends for good: both legs close after what they hold, and the owner hears 103.
void CloseTunnel(THttpTransportObj* inTpt)
{
    if (IsClosed(inTpt))
        return;
    inTpt->step = tunnel_Closed;
    UTimer::Stop(inTpt->timer);
    UApplication::FlushMessages(LegMessage, inTpt);
    std::string response = ClosingResponse();
    CloseLegGracefully(inTpt->sendLeg, kCloseRecord, kRecordHeadSize);
    CloseLegGracefully(inTpt->recvLeg, response.data(), Uint32(response.size()));
    inTpt->sendLeg = inTpt->recvLeg = nullptr;
    PostToOwner(inTpt, msg_ConnectionClosed);
}

// A peer that does not speak the tunnel: the tunnel fails with a reason GetConnectStatus gives.
void FailTunnel(THttpTransportObj* inTpt, SErrorCode inFailure)
{
    if (IsClosed(inTpt))
        return;
    inTpt->failure = inFailure;
    inTpt->step = tunnel_Failed;
    UTimer::Stop(inTpt->timer);
    UApplication::FlushMessages(LegMessage, inTpt);
    URegularTransport::Dispose(inTpt->sendLeg);
    URegularTransport::Dispose(inTpt->recvLeg);
    inTpt->sendLeg = inTpt->recvLeg = nullptr;
    PostToOwner(inTpt, msg_ConnectionRefused);
}

void FreePending(THttpTransportObj* inTpt)
{
    for (SPendingItem& item : inTpt->pending) {
        if (item.copied)
            UMemory::Dispose(item.data);
        else
            URegularTransport::DisposeBuffer(item.data);
    }
    inTpt->pending.clear();
}

void AddPendingCopy(THttpTransportObj* inTpt, const void* inData, Uint32 inSize)
{
    SPendingItem item = {static_cast<Uint8*>(UMemory::New(inData, inSize)), inSize, true};
    inTpt->pending.push_back(item);
}

// --- receiving

// Reads the data of data records into the input, skipping fillers, until the input holds
// inLimit bytes. Stops at a close record.
void ReadRecords(THttpTransportObj* inTpt, Uint32 inLimit = kMaxHeldInput)
{
    TRegularTransportObj* leg = inTpt->recvLeg;
    Uint8 scratch[4096];
    while (leg && !inTpt->closeRecordSeen && InputSize(inTpt) < inLimit) {
        if (inTpt->recordLeft) {
            Uint32 want = std::min<Uint32>(inTpt->recordLeft, sizeof(scratch));
            Uint32 got = URegularTransport::Receive(leg, scratch, want);
            if (got == 0)
                return;
            inTpt->recordLeft -= got;
            if (inTpt->recordType == kTunnelRecordData) {
                if (inTpt->inputRead == inTpt->input.size()) {
                    inTpt->input.clear();
                    inTpt->inputRead = 0;
                }
                inTpt->input.insert(inTpt->input.end(), scratch, scratch + got);
            }
            continue;
        }
        Uint32 got = URegularTransport::Receive(leg, inTpt->recordHead + inTpt->recordHeadRead,
                                                kRecordHeadSize - inTpt->recordHeadRead);
        if (got == 0)
            return;
        inTpt->recordHeadRead += got;
        if (inTpt->recordHeadRead < kRecordHeadSize)
            continue;
        inTpt->recordHeadRead = 0;
        inTpt->recordType = ReadBE32(inTpt->recordHead);
        inTpt->recordLeft = ReadBE32(inTpt->recordHead + 4);
        if (inTpt->recvStep == leg_AwaitingFirstRecord)
            inTpt->recvStep = leg_Ready;
        if (inTpt->recordType != kTunnelRecordData && inTpt->recordType != kTunnelRecordFiller) {
            inTpt->recordLeft = 0;
            inTpt->closeRecordSeen = true;
        }
    }
}

// Tells the owner of waiting data: at once, or when the size it asked for is reached.
void TellOwnerOfInput(THttpTransportObj* inTpt, Uint32 inBefore)
{
    Uint32 now = InputSize(inTpt);
    if (inTpt->wanted) {
        if (now >= inTpt->wanted) {
            inTpt->wanted = 0;
            PostToOwner(inTpt, msg_DataArrived);
        }
    } else if (now > inBefore) {
        PostToOwner(inTpt, msg_DataArrived);
    }
}

// The response head: gathered over as many reads as it takes, and only status 200 accepted.
// False when the tunnel failed.
bool ReadResponseHead(THttpTransportObj* inTpt)
{
    TRegularTransportObj* leg = inTpt->recvLeg;
    // byte by byte, so that nothing of the records after the head is taken with it
    char c;
    while (URegularTransport::Receive(leg, &c, 1) == 1) {
        inTpt->responseHead += c;
        const std::string& h = inTpt->responseHead;
        if (h.size() >= 4 && h.compare(h.size() - 4, 4, "\r\n\r\n") == 0) {
            size_t space = h.find(' ');
            bool ok = h.compare(0, 7, "HTTP/1.") == 0 && space != std::string::npos &&
                      h.compare(space, 5, " 200 ") == 0;
            inTpt->responseHead.clear();
            if (!ok) {
                FailTunnel(inTpt, kErrRefused);
                return false;
            }
            inTpt->recvStep = leg_AwaitingFirstRecord;
            return true;
        }
        if (h.size() > kMaxResponseHead) {
            FailTunnel(inTpt, kErrConnectionLost);
            return false;
        }
    }
    return true;
}

// Both requests written and the first record in: the tunnel is up (again).
void CheckUp(THttpTransportObj* inTpt)
{
    if (IsClosed(inTpt) || inTpt->sendStep < leg_Ready || inTpt->recvStep < leg_Ready ||
        (inTpt->sendStep == leg_Up && inTpt->recvStep == leg_Up))
        return;
    inTpt->sendStep = inTpt->recvStep = leg_Up;
    if (inTpt->step == tunnel_Opening) {
        inTpt->step = tunnel_Up;
        PostToOwner(inTpt, msg_ConnectionEstablished);
    }
    bool wrote = !inTpt->pending.empty();
    for (SPendingItem& item : inTpt->pending) {
        if (item.copied) {
            URegularTransport::Send(inTpt->sendLeg, item.data, item.size);
            UMemory::Dispose(item.data);
        } else {
            URegularTransport::SendBuffer(inTpt->sendLeg, item.data);
        }
    }
    inTpt->pending.clear();
    RestartTimer(inTpt, wrote ? kFillerDelay : kIdleFillerDelay);
}

void ReceivingLegData(THttpTransportObj* inTpt)
{
    if (!IsStreaming(inTpt) && !ReadResponseHead(inTpt))
        return;
    if (!IsStreaming(inTpt))
        return;
    Uint32 before = InputSize(inTpt);
    ReadRecords(inTpt);
    CheckUp(inTpt);
    TellOwnerOfInput(inTpt, before);
    if (inTpt->closeRecordSeen)
        CloseTunnel(inTpt);
}

// --- reopening

void ReopenSendingLeg(THttpTransportObj* inTpt)
{
    // buffers that had not begun to go out go on the new leg; a partly sent one is lost with the old
    std::vector<SPendingItem> carried;
    for (void* buf = URegularTransport::TakeUnsentBuffers(inTpt->sendLeg); buf;) {
        void* next = (static_cast<SSendBufferHead*>(buf) - 1)->next;
        if (next)
            next = static_cast<SSendBufferHead*>(next) + 1;
        SPendingItem item = {static_cast<Uint8*>(buf), URegularTransport::GetBufferSize(buf), false};
        carried.push_back(item);
        buf = next;
    }
    inTpt->pending.insert(inTpt->pending.begin(), carried.begin(), carried.end());
    URegularTransport::Dispose(inTpt->sendLeg);
    inTpt->sendLeg = nullptr;
    inTpt->sendLeg = NewLeg(inTpt);
    inTpt->sendStep = leg_Opening;
    RestartTimer(inTpt, gConnectTimeOut);
    ConnectLeg(inTpt, inTpt->sendLeg);
}

// False when the receiving leg ended where the tunnel cannot go on.
bool ReopenReceivingLeg(THttpTransportObj* inTpt)
{
    // all of it: what stays in the old leg would be lost with it
    Uint32 before = InputSize(inTpt);
    ReadRecords(inTpt, 0xFFFFFFFF);
    TellOwnerOfInput(inTpt, before);
    bool insideData = inTpt->recordType == kTunnelRecordData && inTpt->recordLeft;
    if (insideData || inTpt->closeRecordSeen)
        return false;
    inTpt->recordHeadRead = 0;          // a head cut short is dropped
    URegularTransport::Dispose(inTpt->recvLeg);
    inTpt->recvLeg = nullptr;
    inTpt->recvLeg = NewLeg(inTpt);
    inTpt->recvStep = leg_Opening;
    inTpt->responseHead.clear();
    RestartTimer(inTpt, gConnectTimeOut);
    ConnectLeg(inTpt, inTpt->recvLeg);
    return true;
}

void LegClosed(THttpTransportObj* inTpt, TRegularTransportObj* inLeg)
{
    if (IsClosed(inTpt))
        return;
    if (inLeg == inTpt->sendLeg && inTpt->sendStep == leg_Up && !URegularTransport::IsConnected(inLeg)) {
        ReopenSendingLeg(inTpt);
        return;
    }
    if (inLeg == inTpt->recvLeg && inTpt->recvStep == leg_Up && !URegularTransport::IsConnected(inLeg) &&
        ReopenReceivingLeg(inTpt))
        return;
    CloseTunnel(inTpt);
}

void LegMessage(void* inContext, void* inObject, Uint32 inMsg, const void*, Uint32)
{
    THttpTransportObj* t = static_cast<THttpTransportObj*>(inContext);
    TRegularTransportObj* leg = static_cast<TRegularTransportObj*>(inObject);
    if (IsClosed(t) || (leg != t->sendLeg && leg != t->recvLeg))
        return;

    switch (inMsg) {
        case msg_ConnectionEstablished:
            if ((leg == t->sendLeg ? t->sendStep : t->recvStep) == leg_Opening)
                WriteRequest(t, leg);
            CheckUp(t);
            break;
        case msg_DataArrived:
            if (leg == t->recvLeg)
                ReceivingLegData(t);
            break;
        case msg_ConnectionClosed:
            LegClosed(t, leg);
            break;
        case msg_ReadyToSend:
        case msg_ConnectionRefused:
            PostToOwner(t, inMsg);
            break;
    }
}

void TimerMessage(void* inContext, void*, Uint32 inMsg, const void*, Uint32)
{
    THttpTransportObj* t = static_cast<THttpTransportObj*>(inContext);
    if (inMsg != msg_Timer || IsClosed(t))
        return;
    if (IsReopening(t->sendStep) || IsReopening(t->recvStep)) {
        CloseTunnel(t);                 // the connect time-out
        return;
    }
    if (URegularTransport::IsConnected(t->sendLeg)) {
        SendFiller(t->sendLeg, kTunnelBlockSize - kRecordHeadSize);
        RestartTimer(t, kIdleFillerDelay);
    }
}

void DisposeDisconnectedLegs()
{
    for (size_t i = 0; i < gClosingLegs.size();) {
        if (URegularTransport::IsConnected(gClosingLegs[i])) {
            i++;
            continue;
        }
        URegularTransport::Dispose(gClosingLegs[i]);
        gClosingLegs.erase(gClosingLegs.begin() + Int32(i));
    }
}

void HousekeepingMessage(void*, void*, Uint32 inMsg, const void*, Uint32)
{
    if (inMsg == msg_Timer)
        DisposeDisconnectedLegs();
}

// At exit the closing legs get a last moment to send what they hold.
void CleanupTunnels()
{
    UTimer::Dispose(gHousekeeping);
    gHousekeeping = nullptr;
    gTunnels.clear();
    Uint32 start = UDateTime::GetMilliseconds();
    for (TRegularTransportObj* leg : gClosingLegs) {
        while (URegularTransport::GetUnsentSize(leg) && UDateTime::GetMilliseconds() - start < kExitDrainTime)
            UApplication::Process();
        URegularTransport::Dispose(leg);
    }
    gClosingLegs.clear();
}

void StartConnecting(THttpTransportObj* inTpt, const void* inAddr, Uint32 inAddrSize, const void* inFirewall,
                     Uint32 inFirewallSize)
{
    SAddressParts parts;
    try {
        UTransport::ReadAddressRecord(inAddr, inAddrSize, parts);
    } catch (const SError&) {
        return;                         // an unusable target does nothing
    }
    const Uint8* addr = static_cast<const Uint8*>(inAddr);
    inTpt->target.assign(addr, addr + inAddrSize);
    if (inFirewall) {
        const Uint8* fw = static_cast<const Uint8*>(inFirewall);
        inTpt->firewall.assign(fw, fw + inFirewallSize);
    }
    inTpt->step = tunnel_Opening;
    inTpt->sendStep = inTpt->recvStep = leg_Opening;
    RestartTimer(inTpt, gConnectTimeOut);
    ConnectLeg(inTpt, inTpt->sendLeg);
    ConnectLeg(inTpt, inTpt->recvLeg);
}

}  // namespace

// --- the unit

void UHttpTransport::Init()
{
    if (gHousekeeping)
        return;
    gHousekeeping = UTimer::StartNew(HousekeepingMessage, nullptr, kHousekeepingPeriod, 1);
    UProgramCleanup::InstallAppl(CleanupTunnels);
}

void UHttpTransport::SetConnectTimeOut(Uint32 inMillisecs)
{
    gConnectTimeOut = inMillisecs;
}

THttpTransportObj* UHttpTransport::New(Uint32 inProtocol, Uint32 inOptions)
{
    THttpTransportObj* t = new THttpTransportObj();
    try {
        t->protocol = inProtocol;
        t->options = inOptions;
        t->sendLeg = NewLeg(t);
        t->recvLeg = NewLeg(t);
        t->timer = UTimer::New(TimerMessage, t);
        UGUID::Generate(t->guid);
    } catch (...) {
        URegularTransport::Dispose(t->sendLeg);
        URegularTransport::Dispose(t->recvLeg);
        UTimer::Dispose(t->timer);
        delete t;
        throw;
    }
    gTunnels.push_back(t);
    return t;
}

void UHttpTransport::Dispose(THttpTransportObj* inTpt)
{
    if (!inTpt)
        return;
    gTunnels.erase(std::remove(gTunnels.begin(), gTunnels.end(), inTpt), gTunnels.end());
    UApplication::FlushMessages(LegMessage, inTpt);
    if (inTpt->proc)
        UApplication::FlushMessages(inTpt->proc, inTpt->context, inTpt->object);
    UTimer::Dispose(inTpt->timer);
    if (IsClosed(inTpt)) {
        URegularTransport::Dispose(inTpt->sendLeg);
        URegularTransport::Dispose(inTpt->recvLeg);
    } else {
        std::string response = ClosingResponse();
        CloseLegGracefully(inTpt->sendLeg, kCloseRecord, kRecordHeadSize);
        CloseLegGracefully(inTpt->recvLeg, response.data(), Uint32(response.size()));
    }
    FreePending(inTpt);
    delete inTpt;
}

void UHttpTransport::SetMessageHandler(THttpTransportObj* inTpt, TMessageProc inProc, void* inContext,
                                       void* inObject)
{
    CheckObject(inTpt);
    inTpt->proc = inProc;
    inTpt->context = inContext;
    inTpt->object = inObject;
}

void UHttpTransport::PostMessage(THttpTransportObj* inTpt, Uint32 inMsg, const void* inData, Uint32 inDataSize,
                                 Int16 inPriority)
{
    CheckObject(inTpt);
    if (inTpt->proc)
        UApplication::PostMessage(inMsg, inData, inDataSize, inPriority, inTpt->proc, inTpt->context,
                                  inTpt->object);
}

Uint32 UHttpTransport::GetLocalAddress(THttpTransportObj* inTpt, void* outAddr, Uint32 inMaxSize)
{
    CheckObject(inTpt);
    if (!inTpt->sendLeg)
        __Fail(kErrNotConnected);
    return URegularTransport::GetLocalAddress(inTpt->sendLeg, outAddr, inMaxSize);
}

bool UHttpTransport::IsConnected(THttpTransportObj* inTpt)
{
    return CheckObject(inTpt)->step == tunnel_Up;
}

void UHttpTransport::StartConnect(THttpTransportObj* inTpt, const void* inAddr, Uint32 inAddrSize, Uint32)
{
    StartConnecting(CheckObject(inTpt), inAddr, inAddrSize, nullptr, 0);
}

void UHttpTransport::StartConnectThruFirewall(THttpTransportObj* inTpt, const void* inTarget, Uint32 inTargetSize,
                                              const void* inFirewall, Uint32 inFirewallSize, Uint32, Uint32)
{
    StartConnecting(CheckObject(inTpt), inTarget, inTargetSize, inFirewall, inFirewallSize);
}

Uint16 UHttpTransport::GetConnectStatus(THttpTransportObj* inTpt)
{
    CheckObject(inTpt);
    if (inTpt->step == tunnel_Failed)
        __Fail(inTpt->failure);
    if (IsReopening(inTpt->sendStep) || IsReopening(inTpt->recvStep)) {
        if (IsClosed(inTpt))
            __Fail(kErrReplyTimeout);
        return kConnectStatus_SettingUp;
    }
    // legs are up only once the tunnel has been: closed since, it was established
    return inTpt->sendStep == leg_Up ? kConnectStatus_Connected : kConnectStatus_Connecting;
}

void UHttpTransport::Disconnect(THttpTransportObj* inTpt)
{
    CloseTunnel(CheckObject(inTpt));
}

void UHttpTransport::SendBuffer(THttpTransportObj* inTpt, void* inBuf)
{
    CheckObject(inTpt);
    CheckObject(inBuf);
    Uint32 size = URegularTransport::GetBufferSize(inBuf);
    if (IsClosed(inTpt)) {
        URegularTransport::DisposeBuffer(inBuf);
        return;
    }
    Uint8 head[kRecordHeadSize];
    WriteBE32(head, kTunnelRecordData);
    WriteBE32(head + 4, size);
    if (inTpt->sendStep != leg_Up) {
        AddPendingCopy(inTpt, head, kRecordHeadSize);
        SPendingItem item = {static_cast<Uint8*>(inBuf), size, false};
        inTpt->pending.push_back(item);
        return;
    }
    URegularTransport::Send(inTpt->sendLeg, head, kRecordHeadSize);
    URegularTransport::SendBuffer(inTpt->sendLeg, inBuf);
    CompleteBlock(inTpt->sendLeg, kRecordHeadSize + size);
    RestartTimer(inTpt, kFillerDelay);
}

void UHttpTransport::Send(THttpTransportObj* inTpt, const void* inData, Uint32 inSize)
{
    CheckObject(inTpt);
    if (inSize == 0)
        return;
    void* buf = URegularTransport::NewBuffer(inSize);
    std::memcpy(buf, inData, inSize);
    SendBuffer(inTpt, buf);
}

bool UHttpTransport::ReceiveBuffer(THttpTransportObj* inTpt, void*& outBuf, Uint32& outSize)
{
    outBuf = nullptr;
    outSize = 0;
    Uint32 size = GetReceiveSize(inTpt);
    if (size == 0)
        return false;
    outBuf = URegularTransport::NewBuffer(size);
    outSize = Receive(inTpt, outBuf, size);
    return true;
}

Uint32 UHttpTransport::Receive(THttpTransportObj* inTpt, void* outData, Uint32 inMaxSize)
{
    CheckObject(inTpt);
    Uint32 n = std::min(InputSize(inTpt), inMaxSize);
    if (n == 0 || !outData)
        return 0;
    std::memcpy(outData, inTpt->input.data() + inTpt->inputRead, n);
    inTpt->inputRead += n;
    if (InputSize(inTpt) == 0) {
        inTpt->input.clear();
        inTpt->inputRead = 0;
    }
    inTpt->wanted = 0;
    // the leg may hold more than was read ahead: have it examined again
    if (inTpt->recvLeg && !IsClosed(inTpt))
        UApplication::PostMessage(msg_DataArrived, nullptr, 0, 0, LegMessage, inTpt, inTpt->recvLeg);
    return n;
}

Uint32 UHttpTransport::GetReceiveSize(THttpTransportObj* inTpt)
{
    CheckObject(inTpt);
    if (InputSize(inTpt) == 0 && inTpt->recvStep >= leg_Ready && !IsClosed(inTpt)) {
        // an owner that asks, finds data and then waits for 100 must get it
        ReadRecords(inTpt);
        TellOwnerOfInput(inTpt, 0);
        if (inTpt->closeRecordSeen)
            CloseTunnel(inTpt);
    }
    return InputSize(inTpt);
}

Uint32 UHttpTransport::GetUnsentSize(THttpTransportObj* inTpt)
{
    CheckObject(inTpt);
    if (inTpt->sendStep != leg_Up || !inTpt->sendLeg) {
        Uint32 n = 0;
        for (const SPendingItem& item : inTpt->pending)
            n += item.size;
        return n;
    }
    return URegularTransport::GetUnsentSize(inTpt->sendLeg);
}

void UHttpTransport::NotifyReceivedSize(THttpTransportObj* inTpt, Uint32 inSize)
{
    CheckObject(inTpt);
    inTpt->wanted = inSize;
    if (inSize && InputSize(inTpt) >= inSize) {
        inTpt->wanted = 0;
        PostToOwner(inTpt, msg_DataArrived);
    }
}

void UHttpTransport::NotifyReadyToSend(THttpTransportObj* inTpt)
{
    CheckObject(inTpt);
    if (inTpt->sendLeg && inTpt->sendStep == leg_Up)
        URegularTransport::NotifyReadyToSend(inTpt->sendLeg);
}

bool UHttpTransport::IsReadyToSend(THttpTransportObj* inTpt)
{
    CheckObject(inTpt);
    return inTpt->sendLeg && inTpt->sendStep == leg_Up && URegularTransport::IsReadyToSend(inTpt->sendLeg);
}
