// What the network fuzz targets share: the native sockets' peer, played by the target, and
// the framework's queue run until it is empty.
#pragma once

#include "FuzzInput.h"
#include "UApplication.h"
#include "UTransport.h"

// The native socket half's peer (URegularTransport(N).cpp): sockets are numbered in the
// order they connect.
Uint32 _NativeSocketCount();
void _NativeSocketArrive(Uint32 inIndex, const void* inData, Uint32 inSize);
void _NativeSocketClose(Uint32 inIndex);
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
