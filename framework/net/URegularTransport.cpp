// Portable half of URegularTransport.h: send buffers with their hidden queue head, the SOCKS version 4 bytes; twin of URegularTransport(W).cpp.
#include "URegularTransport.h"

#include "UError.h"
#include "UMemory.h"

#include <cstring>

static_assert(sizeof(SSendBufferHead) == 12 || sizeof(void*) != 4, "the buffer head is 12 bytes");

bool URegularTransport::HasTCP()
{
    return true;
}

void* URegularTransport::NewBuffer(Uint32 inSize)
{
    if (inSize > 0xFFFFFFFF - sizeof(SSendBufferHead))
        __Fail(kErrOutOfMemory);
    SSendBufferHead* head = static_cast<SSendBufferHead*>(UMemory::New(sizeof(SSendBufferHead) + inSize));
    head->next = nullptr;
    head->sent = 0;
    head->size = inSize;
    return head + 1;
}

void URegularTransport::DisposeBuffer(void* inBuf)
{
    if (inBuf)
        UMemory::Dispose(static_cast<SSendBufferHead*>(inBuf) - 1);
}

Uint32 URegularTransport::GetBufferSize(const void* inBuf)
{
    return inBuf ? (static_cast<const SSendBufferHead*>(inBuf) - 1)->size : 0;
}

// --- SOCKS version 4

void MakeSocksRequest(const Uint8 inHost[4], Uint16 inPort, Uint8 outRequest[kSocksRequestSize])
{
    outRequest[0] = 4;                        // version
    outRequest[1] = 1;                        // connect
    WriteBE16(outRequest + 2, inPort);
    std::memcpy(outRequest + 4, inHost, 4);
    outRequest[8] = 'x';                      // the user id, and its end
    outRequest[9] = 0;
}

bool IsSocksGranted(const Uint8 inReply[kSocksReplySize])
{
    const Uint8 kGranted = 90;
    // version 0 is what the protocol asks of a reply; some firewalls echo 4
    return (inReply[0] == 0 || inReply[0] == 4) && inReply[1] == kGranted;
}
