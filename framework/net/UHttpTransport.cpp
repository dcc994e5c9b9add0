// The HTTP tunnel: a POST leg that sends and a GET leg that receives typed records, reopened when a proxy closes them.
#include "UHttpTransport.h"

#include "UApplication.h"
#include "UDateTime.h"
#include "UError.h"
#include "UGUID.h"
#include "UMemory.h"
#include "URegularTransport.h"
#include "UTransportObj.h"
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

struct THttpTransportObj final : TTransportObj {
    ~THttpTransportObj() override;

    Uint32 GetLocalAddress(void* outAddr, Uint32 inMaxSize) override;
    bool IsConnected() override;
    void StartConnect(const void* inAddr, Uint32 inAddrSize, Uint32 inMaxSecs) override;
    void StartConnectThruFirewall(const void* inTarget, Uint32 inTargetSize, const void* inFirewall,
                                  Uint32 inFirewallSize, Uint32 inMaxSecs, Uint32 inOptions) override;
    Uint16 GetConnectStatus() override;
    void Disconnect() override;
    void SendBuffer(void* inBuf) override;
    void Send(const void* inData, Uint32 inSize) override;
    bool ReceiveBuffer(void*& outBuf, Uint32& outSize) override;
    Uint32 Receive(void* outData, Uint32 inMaxSize) override;
    Uint32 GetReceiveSize() override;
    Uint32 GetUnsentSize() override;
    void NotifyReceivedSize(Uint32 inSize) override;
    void NotifyReadyToSend() override;
    bool IsReadyToSend() override;

    TTransportObj* sendLeg = nullptr;   // socket transports whose messages come to this unit
    TTransportObj* recvLeg = nullptr;
    ELegStep sendStep = leg_Idle;
    ELegStep recvStep = leg_Idle;
    ETunnelStep step = tunnel_Idle;
    SErrorCode failure{};   // why the tunnel failed, raised by GetConnectStatus
    TTimerObj* timer = nullptr;

    std::vector<Uint8> target;      // the address record
    std::vector<Uint8> firewall;    // empty unless the legs go through a SOCKS firewall
    Uint32 protocol = 0;
    Uint32 options = 0;
    SGUID guid{};

    // the receiving leg's response head and records
    std::string responseHead;
    Uint8 recordHead[kRecordHeadSize] = {};
    Uint32 recordHeadRead = 0;
    Uint32 recordType = 0;
    Uint32 recordLeft = 0;
    bool closeRecordSeen = false;   // nothing after it is read

    // data bytes read from the receiving leg ahead of the owner
    std::vector<Uint8> input;
    Uint32 inputRead = 0;
    Uint32 wanted = 0;

    std::vector<SPendingItem> pending;
};

namespace {

std::vector<THttpTransportObj*> gTunnels;
std::vector<TTransportObj*> gClosingLegs;
TTimerObj* gHousekeeping = nullptr;

void PostToOwner(THttpTransportObj* inTpt, Uint32 inMsg)
{
    _PostToOwner(inTpt, inMsg);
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
void SendFiller(TTransportObj* inLeg, Uint32 inSize)
{
    void* buf = URegularTransport::NewBuffer(kRecordHeadSize + inSize);
    Uint8* p = static_cast<Uint8*>(buf);
    WriteBE32(p, kTunnelRecordFiller);
    WriteBE32(p + 4, inSize);
    std::memset(p + kRecordHeadSize, 0, inSize);
    inLeg->SendBuffer(buf);
}

// Completes a write of inWritten bytes to a block; a rest of a record head or less stays.
void CompleteBlock(TTransportObj* inLeg, Uint32 inWritten)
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

std::string RequestHead(THttpTransportObj* inTpt, TTransportObj* inLeg, bool inSending)
{
    SAddressParts parts;
    if (IsLoopbackTarget(inTpt->target, parts)) {
        SInternetAddress local;
        Uint8 room[16];
        inLeg->GetLocalAddress(room, sizeof(room));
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

void WriteRequest(THttpTransportObj* inTpt, TTransportObj* inLeg)
{
    bool sending = inLeg == inTpt->sendLeg;
    std::string head = RequestHead(inTpt, inLeg, sending);
    inLeg->Send(head.data(), Uint32(head.size()));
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

TTransportObj* NewLeg(THttpTransportObj* inTpt)
{
    TTransportObj* leg = URegularTransport::New(inTpt->protocol, inTpt->options);
    UTransport::SetMessageHandler(leg, LegMessage, inTpt);
    return leg;
}

// To the system's HTTP proxy when it names one, else to the target; through the firewall
// when one was given.
void ConnectLeg(THttpTransportObj* inTpt, TTransportObj* inLeg)
{
    char proxy[256];
    Uint32 proxySize = UTransport::GetProxyServerAddress(kProxyKind_HTTP, proxy, 255, nullptr, 0);
    std::vector<Uint8> to = inTpt->target;
    if (proxySize) {
        SInternetNameAddress rec;
        std::memset(&rec, 0, sizeof(rec));
        rec.type = kAddressType_InternetName;
        Uint16 port;
        UTransport::SplitAddressText(proxy, proxySize, port);
        rec.port = port ? 0 : 80;
        rec.name[0] = Uint8(proxySize);
        std::memcpy(rec.name + 1, proxy, proxySize);
        to.assign(reinterpret_cast<Uint8*>(&rec), reinterpret_cast<Uint8*>(&rec) + proxySize + 5);
    }
    if (inTpt->firewall.empty())
        inLeg->StartConnect(to.data(), Uint32(to.size()), 0);
    else
        inLeg->StartConnectThruFirewall(to.data(), Uint32(to.size()), inTpt->firewall.data(),
                                                    Uint32(inTpt->firewall.size()), 0, 0);
}

// Sends what the leg still holds, then shuts it down; housekeeping frees it.
void CloseLegGracefully(TTransportObj* inLeg, const void* inLast, Uint32 inLastSize)
{
    if (!inLeg)
        return;
    UTransport::SetMessageHandler(inLeg, ClosingLegMessage, nullptr);
    if (inLeg->IsConnected()) {
        if (inLastSize)
            inLeg->Send(inLast, inLastSize);
        URegularTransport::StartDisconnect(inLeg);
        gClosingLegs.push_back(inLeg);
    } else {
        UTransport::Dispose(inLeg);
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
    UTransport::Dispose(inTpt->sendLeg);
    UTransport::Dispose(inTpt->recvLeg);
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
    TTransportObj* leg = inTpt->recvLeg;
    Uint8 scratch[4096];
    while (leg && !inTpt->closeRecordSeen && InputSize(inTpt) < inLimit) {
        if (inTpt->recordLeft) {
            Uint32 want = std::min<Uint32>(inTpt->recordLeft, sizeof(scratch));
            Uint32 got = leg->Receive(scratch, want);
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
        Uint32 got = leg->Receive(inTpt->recordHead + inTpt->recordHeadRead,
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
    TTransportObj* leg = inTpt->recvLeg;
    // byte by byte, so that nothing of the records after the head is taken with it
    char c;
    while (leg->Receive(&c, 1) == 1) {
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
            inTpt->sendLeg->Send(item.data, item.size);
            UMemory::Dispose(item.data);
        } else {
            inTpt->sendLeg->SendBuffer(item.data);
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
    UTransport::Dispose(inTpt->sendLeg);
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
    UTransport::Dispose(inTpt->recvLeg);
    inTpt->recvLeg = nullptr;
    inTpt->recvLeg = NewLeg(inTpt);
    inTpt->recvStep = leg_Opening;
    inTpt->responseHead.clear();
    RestartTimer(inTpt, gConnectTimeOut);
    ConnectLeg(inTpt, inTpt->recvLeg);
    return true;
}

void LegClosed(THttpTransportObj* inTpt, TTransportObj* inLeg)
{
    if (IsClosed(inTpt))
        return;
    if (inLeg == inTpt->sendLeg && inTpt->sendStep == leg_Up && !inLeg->IsConnected()) {
        ReopenSendingLeg(inTpt);
        return;
    }
    if (inLeg == inTpt->recvLeg && inTpt->recvStep == leg_Up && !inLeg->IsConnected() &&
        ReopenReceivingLeg(inTpt))
        return;
    CloseTunnel(inTpt);
}

void LegMessage(void* inContext, void* inObject, Uint32 inMsg, const void*, Uint32)
{
    THttpTransportObj* t = static_cast<THttpTransportObj*>(inContext);
    TTransportObj* leg = static_cast<TTransportObj*>(inObject);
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
    if (t->sendLeg->IsConnected()) {
        SendFiller(t->sendLeg, kTunnelBlockSize - kRecordHeadSize);
        RestartTimer(t, kIdleFillerDelay);
    }
}

void DisposeDisconnectedLegs()
{
    for (size_t i = 0; i < gClosingLegs.size();) {
        if (gClosingLegs[i]->IsConnected()) {
            i++;
            continue;
        }
        UTransport::Dispose(gClosingLegs[i]);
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
    for (TTransportObj* leg : gClosingLegs) {
        while (leg->GetUnsentSize() && UDateTime::GetMilliseconds() - start < kExitDrainTime)
            UApplication::Process();
        UTransport::Dispose(leg);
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

TTransportObj* UHttpTransport::New(Uint32 inProtocol, Uint32 inOptions)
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
        delete t;
        throw;
    }
    gTunnels.push_back(t);
    return t;
}

THttpTransportObj::~THttpTransportObj()
{
    gTunnels.erase(std::remove(gTunnels.begin(), gTunnels.end(), this), gTunnels.end());
    UApplication::FlushMessages(LegMessage, this);
    if (proc)
        UApplication::FlushMessages(proc, context, static_cast<TTransportObj*>(this));
    UTimer::Dispose(timer);
    if (IsClosed(this)) {
        UTransport::Dispose(sendLeg);
        UTransport::Dispose(recvLeg);
    } else {
        std::string response = ClosingResponse();
        CloseLegGracefully(sendLeg, kCloseRecord, kRecordHeadSize);
        CloseLegGracefully(recvLeg, response.data(), Uint32(response.size()));
    }
    FreePending(this);
}

Uint32 THttpTransportObj::GetLocalAddress(void* outAddr, Uint32 inMaxSize)
{
    if (!sendLeg)
        __Fail(kErrNotConnected);
    return sendLeg->GetLocalAddress(outAddr, inMaxSize);
}

bool THttpTransportObj::IsConnected()
{
    return step == tunnel_Up;
}

void THttpTransportObj::StartConnect(const void* inAddr, Uint32 inAddrSize, Uint32)
{
    StartConnecting(this, inAddr, inAddrSize, nullptr, 0);
}

void THttpTransportObj::StartConnectThruFirewall(const void* inTarget, Uint32 inTargetSize,
                                              const void* inFirewall, Uint32 inFirewallSize, Uint32, Uint32)
{
    StartConnecting(this, inTarget, inTargetSize, inFirewall, inFirewallSize);
}

Uint16 THttpTransportObj::GetConnectStatus()
{
    if (step == tunnel_Failed)
        __Fail(failure);
    if (IsReopening(sendStep) || IsReopening(recvStep)) {
        if (IsClosed(this))
            __Fail(kErrReplyTimeout);
        return kConnectStatus_SettingUp;
    }
    // legs are up only once the tunnel has been: closed since, it was established
    return sendStep == leg_Up ? kConnectStatus_Connected : kConnectStatus_Connecting;
}

void THttpTransportObj::Disconnect()
{
    CloseTunnel(this);
}

void THttpTransportObj::SendBuffer(void* inBuf)
{
    CheckObject(inBuf);
    Uint32 size = URegularTransport::GetBufferSize(inBuf);
    if (IsClosed(this)) {
        URegularTransport::DisposeBuffer(inBuf);
        return;
    }
    Uint8 head[kRecordHeadSize];
    WriteBE32(head, kTunnelRecordData);
    WriteBE32(head + 4, size);
    if (sendStep != leg_Up) {
        AddPendingCopy(this, head, kRecordHeadSize);
        SPendingItem item = {static_cast<Uint8*>(inBuf), size, false};
        pending.push_back(item);
        return;
    }
    sendLeg->Send(head, kRecordHeadSize);
    sendLeg->SendBuffer(inBuf);
    CompleteBlock(sendLeg, kRecordHeadSize + size);
    RestartTimer(this, kFillerDelay);
}

void THttpTransportObj::Send(const void* inData, Uint32 inSize)
{
    if (inSize == 0)
        return;
    void* buf = URegularTransport::NewBuffer(inSize);
    std::memcpy(buf, inData, inSize);
    SendBuffer(buf);
}

bool THttpTransportObj::ReceiveBuffer(void*& outBuf, Uint32& outSize)
{
    outBuf = nullptr;
    outSize = 0;
    Uint32 size = GetReceiveSize();
    if (size == 0)
        return false;
    outBuf = URegularTransport::NewBuffer(size);
    outSize = Receive(outBuf, size);
    return true;
}

Uint32 THttpTransportObj::Receive(void* outData, Uint32 inMaxSize)
{
    Uint32 n = std::min(InputSize(this), inMaxSize);
    if (n == 0 || !outData)
        return 0;
    std::memcpy(outData, input.data() + inputRead, n);
    inputRead += n;
    if (InputSize(this) == 0) {
        input.clear();
        inputRead = 0;
    }
    wanted = 0;
    // the leg may hold more than was read ahead: have it examined again
    if (recvLeg && !IsClosed(this))
        UApplication::PostMessage(msg_DataArrived, nullptr, 0, 0, LegMessage, this, recvLeg);
    return n;
}

Uint32 THttpTransportObj::GetReceiveSize()
{
    if (InputSize(this) == 0 && recvStep >= leg_Ready && !IsClosed(this) && recvLeg->GetReceiveSize()) {
        // an owner that asks, finds data and then waits for 100 must get it
        ReadRecords(this);
        TellOwnerOfInput(this, 0);
        if (closeRecordSeen)
            CloseTunnel(this);
    }
    return InputSize(this);
}

Uint32 THttpTransportObj::GetUnsentSize()
{
    if (sendStep != leg_Up || !sendLeg) {
        Uint32 n = 0;
        for (const SPendingItem& item : pending)
            n += item.size;
        return n;
    }
    return sendLeg->GetUnsentSize();
}

void THttpTransportObj::NotifyReceivedSize(Uint32 inSize)
{
    wanted = inSize;
    if (inSize && InputSize(this) >= inSize) {
        wanted = 0;
        PostToOwner(this, msg_DataArrived);
    }
}

void THttpTransportObj::NotifyReadyToSend()
{
    if (sendLeg && sendStep == leg_Up)
        sendLeg->NotifyReadyToSend();
}

bool THttpTransportObj::IsReadyToSend()
{
    return sendLeg && sendStep == leg_Up && sendLeg->IsReadyToSend();
}
