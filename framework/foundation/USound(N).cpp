// Native half of USound.h for the fuzz build: an output without a device, which reads every
// buffer it is handed and is done with it at once; twin of USound(W).cpp.
#include "USound.h"
#include "UError.h"

struct TSoundOutputObj {
    TMessageProc proc;
    void* context;
    Uint8 scratch[32];
};

namespace {

volatile Uint8 sPlayed;

} // namespace

void USound::Init()
{
}

void USound::Beep()
{
}

TSoundOutputObj* USound::NewOutput(Uint16 inChannels, Uint32 inRate, Uint16 inBytesPerSample, Uint32, Uint32,
                                   Uint32, TMessageProc inProc, void* inContext)
{
    if (!inChannels || !inRate || !inBytesPerSample)
        __Fail(kErrBadArgument);
    return new TSoundOutputObj{inProc, inContext, {}};
}

void USound::EnqueueOutput(TSoundOutputObj* inOutput, const void* inData, Uint32 inSize)
{
    if (!inOutput || !inData || !inSize)
        __Fail(kErrBadArgument);
    const Uint8* samples = static_cast<const Uint8*>(inData);
    Uint8 sum = 0;
    for (Uint32 i = 0; i < inSize; i++)
        sum += samples[i];
    sPlayed = sum;
    if (inOutput->proc)
        inOutput->proc(inOutput->context, inOutput, msg_SoundDone, &inData, sizeof(inData));
}

void* USound::GetOutputScratch(TSoundOutputObj* inOutput)
{
    return CheckObject(inOutput)->scratch;
}

void USound::DisposeOutput(TSoundOutputObj* inOutput)
{
    delete inOutput;
}
