// Memory data source of JpegGlue.h: chunks copied from the owner's growing buffer; the
// library is suspended while they have not arrived.
#include "JpegGlue.h"

#include <cstring>

namespace {

// A unit of the data (a marker segment, a block row) larger than this is no picture.
const Uint32 kMaxCapacity = 1u << 20;
// What has arrived goes to the library in pieces of up to this much: its fast decoding path
// needs several kilobytes ahead.
const Uint32 kStartCapacity = 64u * 1024;

SJpegMemorySource* Source(j_decompress_ptr inInfo)
{
    return reinterpret_cast<SJpegMemorySource*>(inInfo->src);
}

void InitSource(j_decompress_ptr inInfo)
{
    Source(inInfo)->startOfFile = true;
}

// Room for the kept bytes and at least one chunk more.
void MakeRoom(j_decompress_ptr inInfo, Uint32 inKeep)
{
    SJpegMemorySource* src = Source(inInfo);
    if (inKeep + src->chunkSize <= src->capacity)
        return;
    Uint32 capacity = src->capacity;
    while (inKeep + src->chunkSize > capacity)
        capacity *= 2;
    if (capacity > kMaxCapacity)
        ERREXIT(inInfo, JERR_BUFFER_SIZE);
    // the old chunk stays in the pool until the library object goes
    Uint8* chunk = static_cast<Uint8*>((*inInfo->mem->alloc_large)(reinterpret_cast<j_common_ptr>(inInfo),
                                                                   JPOOL_PERMANENT, capacity));
    std::memcpy(chunk, src->pub.next_input_byte, inKeep);
    src->chunk = chunk;
    src->capacity = capacity;
    src->pub.next_input_byte = chunk;
}

// When called, next byte and bytes in buffer still mark the library's restart point: should
// it suspend later, it starts again from there, so those bytes must stay in the chunk.
boolean FillInput(j_decompress_ptr inInfo)
{
    SJpegMemorySource* src = Source(inInfo);
    src->refilled = false;
    if (!src->data)
        return FALSE;
    const Uint32 present = src->available < src->total ? src->available : src->total;
    const bool complete = present >= src->total;
    if (src->end >= present) {
        if (!complete)
            return FALSE;
        if (src->startOfFile)
            ERREXIT(inInfo, JERR_INPUT_EMPTY);
        // a cut file ends cleanly with an end marker of our own
        WARNMS(inInfo, JWRN_JPEG_EOF);
        src->chunk[0] = 0xFF;
        src->chunk[1] = JPEG_EOI;
        src->pub.next_input_byte = src->chunk;
        src->pub.bytes_in_buffer = 2;
        src->endFaked = true;
        return TRUE;
    }
    const Uint32 arrived = present - src->end;
    const Uint32 keep = Uint32(src->pub.bytes_in_buffer);
    if (keep == 0 || complete) {
        // nothing to go back to, or no suspension can follow: a fresh chunk
        if (!complete && arrived < src->chunkSize)
            return FALSE;
        const Uint32 n = arrived < src->capacity ? arrived : src->capacity;
        std::memcpy(src->chunk, src->data + src->end, n);
        src->pub.next_input_byte = src->chunk;
        src->pub.bytes_in_buffer = n;
        src->end += n;
        src->startOfFile = false;
        return TRUE;
    }
    // A unit runs past the chunk: the new bytes go behind the kept ones, and the library,
    // suspended, reads the unit again from its restart point.
    MakeRoom(inInfo, keep);
    std::memmove(src->chunk, src->pub.next_input_byte, keep);
    const Uint32 room = src->capacity - keep;
    const Uint32 n = arrived < room ? arrived : room;
    std::memcpy(src->chunk + keep, src->data + src->end, n);
    src->pub.next_input_byte = src->chunk;
    src->pub.bytes_in_buffer = keep + n;
    src->end += n;
    src->refilled = true;
    return FALSE;
}

// Beyond the chunk, the skip moves the position in the data; the next fill waits for the
// bytes from there, or ends the file when the data is shorter.
void SkipInput(j_decompress_ptr inInfo, long inCount)
{
    SJpegMemorySource* src = Source(inInfo);
    if (inCount <= 0)
        return;
    if (size_t(inCount) <= src->pub.bytes_in_buffer) {
        src->pub.next_input_byte += inCount;
        src->pub.bytes_in_buffer -= size_t(inCount);
        return;
    }
    const Uint64 beyond = Uint64(inCount) - src->pub.bytes_in_buffer;
    src->pub.next_input_byte += src->pub.bytes_in_buffer;
    src->pub.bytes_in_buffer = 0;
    const Uint64 end = src->end + beyond;
    src->end = end < src->total ? Uint32(end) : src->total;
}

void TermSource(j_decompress_ptr)
{
}

} // namespace

void jpeg_lw_memory_src(j_decompress_ptr inInfo, Uint16 inChunkSize, Uint32 inTotal)
{
    if (!inInfo->src) {
        j_common_ptr common = reinterpret_cast<j_common_ptr>(inInfo);
        SJpegMemorySource* created = static_cast<SJpegMemorySource*>(
            (*inInfo->mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(SJpegMemorySource)));
        std::memset(created, 0, sizeof(*created));
        created->chunkSize = inChunkSize;
        created->capacity = kStartCapacity > 2u * inChunkSize ? kStartCapacity : 2u * inChunkSize;
        created->chunk = static_cast<Uint8*>((*inInfo->mem->alloc_large)(common, JPOOL_PERMANENT, created->capacity));
        created->pub.init_source = InitSource;
        created->pub.fill_input_buffer = FillInput;
        created->pub.skip_input_data = SkipInput;
        created->pub.resync_to_restart = jpeg_resync_to_restart;
        created->pub.term_source = TermSource;
        inInfo->src = &created->pub;
    }
    SJpegMemorySource* src = Source(inInfo);
    src->data = nullptr;
    src->total = inTotal;
    src->end = 0;
    src->available = 0;
    src->startOfFile = true;
    src->endFaked = false;
    src->refilled = false;
    src->pub.next_input_byte = nullptr;
    src->pub.bytes_in_buffer = 0;
}

Uint32 jpeg_lw_source_offset(j_decompress_ptr inInfo)
{
    SJpegMemorySource* src = Source(inInfo);
    return src->endFaked ? src->total : src->end - Uint32(src->pub.bytes_in_buffer);
}
