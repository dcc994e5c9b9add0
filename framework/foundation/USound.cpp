// Portable half of USound.h: the 'SOUN' item check, playing an item and freeing it when done; twin of USound(W).cpp.
#include "USound.h"
#include "UError.h"
#include "UMemory.h"
#include "URez.h"

namespace {

bool _gDisableSound = false;

const Uint32 kSoundMagic = 'LWSN';

// What a playing item keeps in its output's scratch area.
struct SPlaying {
    TRezObj* rez;
    Int32 id;
};
static_assert(sizeof(SPlaying) <= 32, "the scratch area holds 32 bytes");

// The item's handle is the context; the output frees itself with the item.
void SoundDone(void* inContext, void* inObject, Uint32 inMsg, const void* /*inData*/, Uint32 /*inDataSize*/)
{
    if (inMsg != msg_SoundDone)
        return;
    TSoundOutputObj* output = static_cast<TSoundOutputObj*>(inObject);
    SPlaying playing = *static_cast<SPlaying*>(USound::GetOutputScratch(output));
    UMemory::Unlock(static_cast<THdlObj*>(inContext));
    URez::ReleaseItem(playing.rez, 'SOUN', playing.id);
    USound::DisposeOutput(output);
}

} // namespace

void _SoundCheckItem(const void* inData, Uint32 inSize, SSoundFormat& outFormat)
{
    const Uint8* p = static_cast<const Uint8*>(inData);
    if (inSize < kSoundHeaderSize || ReadBE32(p) != kSoundMagic)
        __Fail(kErrBadFormat);
    if (ReadBE16(p + 4) != 1)
        __Fail(kErrBadVersion);
    if (ReadBE32(p + 24) != 0)
        __Fail(kErrBadFormat);
    outFormat.channels = p[6];
    outFormat.bytesPerSample = p[7];
    outFormat.rate = ReadBE32(p + 8);
    outFormat.frames = ReadBE32(p + 12);
    outFormat.dataSize = ReadBE32(p + 28);
    // in 64 bits: sizes from the item must not wrap around
    if (Uint64(outFormat.dataSize) + kSoundHeaderSize > inSize ||
        Uint64(outFormat.channels) * outFormat.bytesPerSample * outFormat.frames > outFormat.dataSize)
        __Fail(kErrBadSize);
}

void USound::Play(TRezObj* inRez, Int32 inID, Uint32 /*inOptions*/)
{
    if (_gDisableSound || inID == 0)
        return;
    TRezObj* rez = inRez ? inRez : URez::SearchChain('SOUN', inID);
    THdlObj* hdl = nullptr;
    try {
        hdl = URez::LoadItem(rez, 'SOUN', inID, true);
    } catch (const SError&) {
    }
    if (!hdl)
        return;

    TSoundOutputObj* output = nullptr;
    bool locked = false;
    try {
        Uint32 size = UMemory::GetSize(hdl);
        if (size < kSoundHeaderSize)
            __Fail(kErrBadSize);
        const Uint8* data = static_cast<const Uint8*>(UMemory::Lock(hdl));
        locked = true;
        SSoundFormat format;
        _SoundCheckItem(data, size, format);
        output = NewOutput(format.channels, format.rate, format.bytesPerSample, 0, 0, 0, SoundDone, hdl);
        *static_cast<SPlaying*>(GetOutputScratch(output)) = SPlaying{rez, inID};
        EnqueueOutput(output, data + kSoundHeaderSize, format.dataSize);
    } catch (const SError&) {
        DisposeOutput(output);
        if (locked)
            UMemory::Unlock(hdl);
        URez::ReleaseItem(rez, 'SOUN', inID);
    }
}

void USound::SetCanPlay(bool inCanPlay)
{
    _gDisableSound = !inCanPlay;
}

bool USound::IsCanPlay()
{
    return !_gDisableSound;
}
