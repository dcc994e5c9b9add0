// Speed of the message queue: posts and runs of mixed priorities at several depths, ping-pong through the application loop, ticks replacing.
#include "UApplication.h"
#include "UMessageSys.h"

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

const Int16 kPriorities[] = {0, 10, -20, 12, 0, 0, 10, 0};

Uint32 gRuns = 0;

void Count(void*, void*, Uint32, const void*, Uint32)
{
    ++gRuns;
}

double Seconds(Clock::time_point inStart)
{
    return std::chrono::duration<double>(Clock::now() - inStart).count();
}

// Fills the queue to a depth, then runs it empty, again and again.
void MixedBatches(Uint32 inDepth, Uint32 inTotal)
{
    TMessageSysObj* queue = UMessageSys::New();
    Uint8 data[16] = {};
    gRuns = 0;
    Clock::time_point start = Clock::now();
    for (Uint32 done = 0; done < inTotal; done += inDepth) {
        for (Uint32 i = 0; i < inDepth; ++i)
            UMessageSys::Post(queue, 100 + (i & 7), data, (i & 1) ? sizeof(data) : 0,
                              kPriorities[i & 7], Count, nullptr, nullptr);
        while (UMessageSys::Execute(queue))
            ;
    }
    double secs = Seconds(start);
    std::printf("post+run, mixed priorities, depth %5u: %10.0f messages/s (%u posted and run in %.3f s)\n",
                inDepth, gRuns / secs, gRuns, secs);
}

// Each message posts the next one; all of it inside the application loop's Process.
Uint32 gPingPongLeft = 0;

void PingPong(void*, void*, Uint32 inMsg, const void* inData, Uint32 inDataSize)
{
    if (--gPingPongLeft)
        UApplication::PostMessage(inMsg ^ 1, inData, inDataSize, 0, PingPong);
}

void PingPongThroughTheLoop(Uint32 inCount)
{
    Uint32 payload = 0;
    gPingPongLeft = inCount;
    Clock::time_point start = Clock::now();
    UApplication::PostMessage(200, &payload, sizeof(payload), 0, PingPong);
    UApplication::Process();
    double secs = Seconds(start);
    std::printf("ping-pong through UApplication::Process:  %10.0f round trips/s (%u in %.3f s)\n",
                inCount / secs, inCount, secs);
}

// Timer-style ticks replacing a waiting message among other queued work.
void ReplaceAmongOthers(Uint32 inDepth, Uint32 inCount)
{
    TMessageSysObj* queue = UMessageSys::New();
    for (Uint32 i = 0; i < inDepth; ++i)
        UMessageSys::Post(queue, 100, nullptr, 0, 0, Count, nullptr, nullptr);
    int timer = 0;
    Clock::time_point start = Clock::now();
    for (Uint32 i = 0; i < inCount; ++i)
        UMessageSys::Replace(queue, msg_Timer, nullptr, 0, -20, Count, nullptr, &timer);
    double secs = Seconds(start);
    std::printf("replace a tick behind %5u messages:       %10.0f replaces/s\n", inDepth, inCount / secs);
    while (UMessageSys::Execute(queue))
        ;
}

// The cost of one pass of the loop with nothing to do: the system's message check.
void EmptyProcess(Uint32 inCount)
{
    Clock::time_point start = Clock::now();
    for (Uint32 i = 0; i < inCount; ++i)
        UApplication::Process();
    double secs = Seconds(start);
    std::printf("UApplication::Process with nothing to do:  %10.0f passes/s\n", inCount / secs);
}

} // namespace

int main()
{
    UApplication::Init();
    MixedBatches(1, 1000000);
    MixedBatches(16, 1000000);
    MixedBatches(256, 1000000);
    MixedBatches(4096, 200000);
    PingPongThroughTheLoop(1000000);
    ReplaceAmongOthers(16, 1000000);
    ReplaceAmongOthers(256, 200000);
    EmptyProcess(100000);
    return 0;
}
