// Resource files: the index read when a file is opened, then every item it lists loaded and
// handed to the reader of its type.
#include "FuzzInput.h"
#include "URez.h"
#include "URezFormat.h"
#include "USound.h"
#include "UPixmap.h"
#include "GrafTypes.h"

#include <cstring>
#include <vector>

namespace {

// Passed to URez::New by address and cast back in both callbacks, so it has to outlive the TRezObj
// that holds it.
struct SFile {
    std::vector<Uint8> bytes;
};

// Reads like a file: nothing at or past the end, and a short count when the request crosses it.
// With 10 bytes, offset 8 and size 4 give 2.
Uint32 ReadFile(void* inRef, Uint32 inOffset, void* outData, Uint32 inSize)
{
    const std::vector<Uint8>& bytes = static_cast<SFile*>(inRef)->bytes;
    // Tested first, as the subtraction below would wrap for an offset past the end.
    if (inOffset >= bytes.size())
        return 0;
    Uint32 n = inSize < bytes.size() - inOffset ? inSize : Uint32(bytes.size() - inOffset);
    std::memcpy(outData, bytes.data() + inOffset, n);
    return n;
}

Uint32 GetFileSize(void* inRef)
{
    return Uint32(static_cast<SFile*>(inRef)->bytes.size());
}

void ReadItem(TRezObj* inRez, Uint32 inType, Int32 inID, THdlObj* inItem)
{
    StHdlLock lock(inItem);
    const Uint32 size = UMemory::GetSize(inItem);
    switch (inType) {
        case 'SOUN': {
            SSoundFormat format;
            Refused([&] { _SoundCheckItem(lock.Data(), size, format); });
            // Runs even when the check refused, since Play is given the resource and ID and not
            // the checked format.
            USound::Play(inRez, inID);
            break;
        }
        case 'EMSG': {
            Uint8 text[256];
            for (Uint32 id = 100; id < 140; id++)
                UIDVarArray::GetItem(lock.Data(), size, id, text, sizeof(text));
            break;
        }
        case 'PIXM':
        case 'ICON':
            Refused([&] { UPixmap::Draw(inItem, 0, nullptr, SRect(0, 0, 32, 32), 0, pixmapTransform_None); });
            break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize > 0x40000)
        return 0;
    SFile file{std::vector<Uint8>(inData, inData + inSize)};
    TRezObj* rez = nullptr;
    if (Refused([&] { rez = URez::New(ReadFile, nullptr, GetFileSize, nullptr, nullptr, &file, false); }))
        return 0;

    // the items as the index lists them, found again through the reader's own lookup
    auto number = [&](Uint64 inAt) { return inAt + 4 <= inSize ? ReadBE32(inData + inAt) : 0; };
    // Added in 64 bits: a data size of 0xFFFFFFFF gives an offset far past the input, which
    // number() reads as 0, where a 32-bit sum would wrap back to the start.
    const Uint64 indexOffset = kRezHeadSize + Uint64(number(kRezHeadDataSize));
    const Uint32 typeCount = number(indexOffset + kRezIndexTypeCount);
    Uint64 pos = indexOffset + kRezIndexHeadSize;
    // The count comes from the input and may be huge; the walk also ends once pos leaves the
    // input.
    for (Uint32 t = 0; t < typeCount && pos < inSize; t++) {
        const Uint32 type = number(pos + kRezTypeCode);
        const Uint32 count = number(pos + kRezTypeItemCount);
        pos += kRezTypeHeadSize;
        // pos moves on in the loop header, so an item skipped by continue is still stepped over.
        for (Uint32 i = 0; i < count && pos < inSize; i++, pos += kRezItemSize) {
            const Int32 id = Int32(number(pos + kRezItemID));
            THdlObj* item = nullptr;
            // A refused load leaves nothing to read or release.
            if (Refused([&] { item = URez::LoadItem(rez, type, id); }))
                continue;
            ReadItem(rez, type, id, item);
            URez::ReleaseItem(rez, type, id);
        }
    }
    URez::Dispose(rez);
    return 0;
}
