// What the network fuzz targets share: the native sockets' peer, played by the target, and
// the framework's queue run until it is empty.
#pragma once

#include "FuzzInput.h"
#include "UApplication.h"
#include "UTransport.h"

#include <algorithm>
#include <string>

// The native socket half's peer (URegularTransport(N).cpp): sockets are numbered in the
// order they connect. A socket takes a few dozen bytes of sends until the peer takes them.
Uint32 _NativeSocketCount();
void _NativeSocketArrive(Uint32 inIndex, const void* inData, Uint32 inSize);
void _NativeSocketTake(Uint32 inIndex, Uint32 inSize);
void _NativeSocketClose(Uint32 inIndex);
// Sockets made and not yet closed by the program, whether they connected or not.
Uint32 _NativeSocketsOpen();
void _NativeSocketsForget();
// Ticks every running timer once, as if their time had come (UTimer(N).cpp).
void _NativeTimersFire();

// The framework set up once for every input.
inline void StartNetwork()
{
    static bool sStarted = false;
    if (!sStarted) {
        UApplication::Init();
        UTransport::Init();
        sStarted = true;
    }
    _NativeSocketsForget();
}

// Runs what the queue holds, and what that queues in turn, up to a bound: a message that
// keeps queueing itself would be a finding of its own.
inline void RunQueue()
{
    for (int i = 0; i < 64; i++)
        UApplication::Process();
}

// The end of an input, once the program has disposed of what it made: the peer closes every
// socket, those opened meanwhile too, and the time-outs come. No socket may be left open: a
// transport kept on would be a leak the sanitizer cannot see, as the unit's list holds it.
inline void CloseEverySocket()
{
    for (Uint32 i = 0; i < _NativeSocketCount() && i < 4096; i++) {
        _NativeSocketClose(i);
        RunQueue();
    }
    _NativeTimersFire();
    RunQueue();
    if (_NativeSocketsOpen())
        __builtin_trap();
}

// Pieces as they arrive with their runs written out: the marker byte, then n and b, stand
// for (n + 1) * 4 KiB bytes b, so that a few bytes of input bring pieces of 64 KiB and more,
// which inputs of the usual length cannot hold. A run may be cut between pieces. An input
// brings at most 16 MiB of runs.
class CRuns {
public:
    static const uint8_t kMarker = 0xF5;

    const std::string& Expand(const uint8_t* inData, Uint32 inSize)
    {
        mBytes.clear();
        for (Uint32 i = 0; i < inSize; i++) {
            const uint8_t b = inData[i];
            if (mStep == step_Length) {
                mLength = (b + 1) * 4096u;
                mStep = step_Byte;
            } else if (mStep == step_Byte) {
                const size_t run = std::min(mLength, kMaxRuns - mRuns);
                mBytes.append(run, char(b));
                mRuns += run;
                mStep = step_Plain;
            } else if (b == kMarker) {
                mStep = step_Length;
            } else {
                mBytes += char(b);
            }
        }
        return mBytes;
    }

private:
    static const size_t kMaxRuns = 16 << 20;
    enum { step_Plain, step_Length, step_Byte } mStep = step_Plain;
    size_t mLength = 0;
    size_t mRuns = 0;
    std::string mBytes;
};
