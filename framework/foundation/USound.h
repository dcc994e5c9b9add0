// Sound output: the system beep and 'SOUN' items of the resource files, played through the wave output without waiting.
#pragma once

#include "Types.h"
#include "UMessageSys.h"

struct TRezObj;

// One open wave output.
struct TSoundOutputObj;

// Sent to an output's procedure, the output as object, when a buffer has finished playing;
// data: the buffer's data pointer and its size (u32).
const Uint32 msg_SoundDone = 35;

// The header of a 'SOUN' item (32 bytes, big-endian) as checked by _SoundCheckItem.
struct SSoundFormat {
    Uint16 channels;
    Uint16 bytesPerSample;
    Uint32 rate;
    Uint32 frames;
    Uint32 dataSize;     // the samples follow the header, handed to the wave output unchanged
};
const Uint32 kSoundHeaderSize = 32;

class USound {
public:
    static void Init();
    static void Beep();

    // Opens a PCM output on the default device. A 0 for channels, rate or bytes per sample
    // fails (1,2); a device that cannot open raises its error through the Windows mapping.
    static TSoundOutputObj* NewOutput(Uint16 inChannels, Uint32 inRate, Uint16 inBytesPerSample,
                                      Uint32 inUnused1, Uint32 inUnused2, Uint32 inUnused3,
                                      TMessageProc inProc, void* inContext);
    // Queues a buffer, which must stay valid until msg_SoundDone reports it. Null output,
    // null data or size 0: (1,2).
    static void EnqueueOutput(TSoundOutputObj* inOutput, const void* inData, Uint32 inSize);
    // The output's 32-byte scratch area for its owner; null output: (1,2).
    static void* GetOutputScratch(TSoundOutputObj* inOutput);
    // Stops playback, closes the device and drops the output's queued messages; null ignored.
    static void DisposeOutput(TSoundOutputObj* inOutput);

    // Plays 'SOUN' id from the file, or from the first file of the chain holding it when the
    // file is null; never raises: what cannot play plays nothing.
    static void Play(TRezObj* inRez, Int32 inID, Uint32 inOptions = 0);
    static void SetCanPlay(bool inCanPlay);
    static bool IsCanPlay();
};

// Checks a 'SOUN' item of that size: magic (1,8), version (1,7), encoding (1,8), samples
// beyond the item or fewer bytes than the frames need (1,9).
void _SoundCheckItem(const void* inData, Uint32 inSize, SSoundFormat& outFormat);
