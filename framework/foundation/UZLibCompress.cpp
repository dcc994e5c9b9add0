// Zlib decompression over the zlib library's inflate, allocating through the framework's memory.
#include "UZLibCompress.h"
#include "UError.h"

#include <zlib.h>

#include <cstring>

Uint32 _gZLFailAllocations = 0;

struct TZDecompressObj {
    z_stream stream;
    Uint32 totalIn;      // bytes given in earlier calls
    Uint32 totalOut;     // bytes produced in earlier calls
    TPtrObj* spare;      // the first output buffer of a call, kept while calls produce nothing
    bool ended;          // the stream's end has been reached
};

namespace {

const Uint32 kMaxBuffer = 0x7FFFFFFF;

// The library is C: nothing may be thrown through it, so a failure becomes Z_NULL.
voidpf _ZLAlloc(voidpf /*inOpaque*/, uInt inItems, uInt inSize)
{
    if (_gZLFailAllocations) {
        _gZLFailAllocations--;
        return Z_NULL;
    }
    Uint64 n = Uint64(inItems) * inSize;
    if (n > kMaxBuffer)
        return Z_NULL;
    try {
        return UMemory::New(n ? Uint32(n) : 1);
    } catch (...) {
        return Z_NULL;
    }
}

void _ZLDealloc(voidpf /*inOpaque*/, voidpf inBlock)
{
    if (inBlock)
        UMemory::Dispose(inBlock);
}

} // namespace

TZDecompressObj* UZlibDecompress::New()
{
    TZDecompressObj* z = static_cast<TZDecompressObj*>(UMemory::NewClear(sizeof(TZDecompressObj)));
    z->stream.zalloc = _ZLAlloc;
    z->stream.zfree = _ZLDealloc;
    int result = inflateInit(&z->stream);
    if (result != Z_OK) {
        UMemory::Dispose(z);
        if (result == Z_MEM_ERROR)
            __Fail(kErrOutOfMemory);
        __Fail(kErrFailed);
    }
    return z;
}

TPtrObj* UZlibDecompress::Decompress(TZDecompressObj* inZ, const void* inData, Uint32 inSize, Uint32& outSize)
{
    outSize = 0;
    if (!inZ || (!inData && inSize))
        __Fail(kErrBadArgument);
    if (inZ->ended) {
        if (inSize)
            __Fail(kErrBadFormat);    // nothing may follow the end of the stream
        return nullptr;
    }
    if (!inZ->spare)
        inZ->spare = UMemory::New(1);

    Uint8* buf = static_cast<Uint8*>(inZ->spare);
    bool isSpare = true;
    Uint32 room = 1, produced = 0;
    z_stream& s = inZ->stream;
    s.next_in = static_cast<Bytef*>(const_cast<void*>(inData));
    s.avail_in = inSize;

    try {
        for (;;) {
            s.next_out = buf + produced;
            s.avail_out = room - produced;
            int result = inflate(&s, Z_NO_FLUSH);
            produced = room - s.avail_out;

            if (result == Z_STREAM_END) {
                inZ->ended = true;
                if (s.avail_in)
                    __Fail(kErrBadFormat);     // nothing may follow the end of the stream
                break;
            }
            if (result == Z_MEM_ERROR)
                __Fail(kErrOutOfMemory);
            if (result != Z_OK && result != Z_BUF_ERROR)
                __Fail(kErrBadFormat);
            if (!s.avail_in && s.avail_out)
                break;
            if (s.avail_in && s.avail_out)
                __Fail(kErrBadFormat);         // room and input left, yet the library stopped

            // the buffer is full: grow it by the ratio seen so far plus 1,024 bytes
            double consumed = double(inSize - s.avail_in);
            double grown = consumed * inZ->totalOut / (double(inZ->totalIn) + 1) + 1024 + room;
            if (grown > kMaxBuffer)
                __Fail(kErrOutOfMemory);
            buf = static_cast<Uint8*>(UMemory::Reallocate(buf, Uint32(grown)));
            if (isSpare) {
                inZ->spare = nullptr;
                isSpare = false;
            }
            room = Uint32(grown);
        }
    } catch (...) {
        if (!isSpare)
            UMemory::Dispose(buf);
        throw;
    }

    inZ->totalIn += inSize;
    inZ->totalOut += produced;
    if (produced == 0) {
        if (!isSpare)
            UMemory::Dispose(buf);
        return nullptr;
    }
    if (isSpare)
        inZ->spare = nullptr;
    else if (produced < room)
        buf = static_cast<Uint8*>(UMemory::Reallocate(buf, produced));
    outSize = produced;
    return buf;
}

void UZlibDecompress::Dispose(TZDecompressObj* inZ)
{
    CheckObject(inZ);
    inflateEnd(&inZ->stream);
    UMemory::Dispose(inZ->spare);
    UMemory::Dispose(inZ);
}
