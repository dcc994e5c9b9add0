// Portable half of URegularTransport.h: send buffers with their hidden queue head; twin of URegularTransport(W).cpp.
#include "URegularTransport.h"

#include "UError.h"
#include "UMemory.h"

static_assert(sizeof(SSendBufferHead) == 12 || sizeof(void*) != 4, "the buffer head is 12 bytes");

bool URegularTransport::HasTCP()
{
    return true;
}

void* URegularTransport::NewBuffer(Uint32 inSize)
{
    if (inSize > 0xFFFFFFFF - sizeof(SSendBufferHead))
        __Fail(3, 101);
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
