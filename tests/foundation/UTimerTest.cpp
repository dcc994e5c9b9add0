// Timers of UTimer: real short ticks through the run loop, merging, one-shot, Stop, Simulate and Dispose.
#include "Win32(W).h"

#include <gtest/gtest.h>

#include "RaisedBy.h"
#include "RunLoop.h"
#include "UApplication.h"
#include "UApplication(W).h"
#include "UError.h"
#include "UTimer.h"
#include "UTimer(W).h"

#include <vector>

namespace {

// Each timer gets CountTick with the address of gTicks as its context, so the vector records how
// many ticks were handled and which timer each came from. A tick travels in two steps: dispatching
// system messages puts msg_Timer in the application's queue, and processing the queue calls
// CountTick. LetTicksPileUp does the first step alone and RunQueuedTicks the second, so a test can
// look at ticks that are still waiting.
std::vector<TTimerObj*> gTicks;

// Serves as a timer's procedure and also as the application's message handler; both routes must
// pass the same context and no data.
void CountTick(void* inContext, void* inObject, Uint32 inMsg, const void*, Uint32 inDataSize)
{
    EXPECT_EQ(inMsg, Uint32(msg_Timer));
    EXPECT_EQ(inDataSize, 0u);
    EXPECT_EQ(inContext, &gTicks);
    gTicks.push_back(static_cast<TTimerObj*>(inObject));
}

class TimerTest : public testing::Test {
protected:
    void SetUp() override
    {
        UApplication::Init();
        gTicks.clear();
    }
    void TearDown() override
    {
        // mTimer may be null here, which Dispose accepts. The queue runs last, once neither timer
        // nor handler leads to CountTick.
        UTimer::Dispose(mTimer);
        UApplication::SetMessageHandler(nullptr, nullptr);
        UApplication::Process();
    }

    // Dispatches system messages (the ticks) without running the queue.
    void LetTicksPileUp(DWORD inMillisecs)
    {
        DWORD start = ::GetTickCount();
        // The unsigned difference survives a wrap of the counter: from 0xFFFFFFF0 to 0x10 is 32
        // ms.
        while (::GetTickCount() - start < inMillisecs) {
            _DispatchSystemMessages();
            ::Sleep(2);
        }
    }

    Uint32 RunQueuedTicks()
    {
        // Counts the growth, so ticks handled earlier in a test do not matter.
        size_t before = gTicks.size();
        const Uint32 ticks[] = {msg_Timer, 0};
        UApplication::ProcessOnly(ticks);
        return Uint32(gTicks.size() - before);
    }

    TTimerObj* mTimer = nullptr;
};

TEST_F(TimerTest, ARepeatingTimerTicksThroughTheRunLoop)
{
    mTimer = UTimer::StartNew(CountTick, &gTicks, 10, 1);
    EXPECT_TRUE(RunLoopUntil([] { return gTicks.size() >= 3; }));
    EXPECT_EQ(gTicks[0], mTimer);
}

TEST_F(TimerTest, TicksNotHandledMergeIntoOneQueuedMessage)
{
    mTimer = UTimer::StartNew(CountTick, &gTicks, 5, 1);
    LetTicksPileUp(120);
    EXPECT_EQ(RunQueuedTicks(), 1u);
}

TEST_F(TimerTest, AOneShotTimerTicksOnceAndStartArmsItAgain)
{
    mTimer = UTimer::StartNew(CountTick, &gTicks, 10, 0);
    EXPECT_TRUE(RunLoopUntil([] { return !gTicks.empty(); }));
    // Six more periods, in which a repeating timer would show itself.
    RunLoopFor(60);
    EXPECT_EQ(gTicks.size(), 1u);

    UTimer::Start(mTimer, 10, 0);
    EXPECT_TRUE(RunLoopUntil([] { return gTicks.size() == 2; }));
}

TEST_F(TimerTest, StartRestartsARunningTimerWithTheNewMode)
{
    mTimer = UTimer::New(CountTick, &gTicks);
    UTimer::Start(mTimer, 5, 1);
    // Must replace the 5 ms repeating mode, or the 60 ms below would bring further ticks.
    UTimer::Start(mTimer, 10, 0);
    EXPECT_TRUE(RunLoopUntil([] { return !gTicks.empty(); }));
    RunLoopFor(60);
    EXPECT_EQ(gTicks.size(), 1u);
}

TEST_F(TimerTest, SimulateQueuesOneTickAndLeavesAStoppedTimerStopped)
{
    mTimer = UTimer::New(CountTick, &gTicks);
    UTimer::Simulate(mTimer);
    UTimer::Simulate(mTimer);   // replaces the waiting tick
    EXPECT_EQ(RunQueuedTicks(), 1u);
    RunLoopFor(40);
    EXPECT_EQ(gTicks.size(), 1u);
}

TEST_F(TimerTest, StopKeepsAQueuedTickButDisposeRemovesIt)
{
    // The long period keeps real ticks out, leaving the simulated one.
    mTimer = UTimer::StartNew(CountTick, &gTicks, 1000, 1);
    UTimer::Simulate(mTimer);
    UTimer::Stop(mTimer);
    UTimer::Stop(mTimer);   // stopped already: nothing
    EXPECT_EQ(RunQueuedTicks(), 1u);

    UTimer::Simulate(mTimer);
    UTimer::Dispose(mTimer);
    // Keeps TearDown from disposing of the timer a second time.
    mTimer = nullptr;
    EXPECT_EQ(RunQueuedTicks(), 0u);
}

TEST_F(TimerTest, DisposeTakesOnlyItsOwnTicks)
{
    TTimerObj* other = UTimer::New(CountTick, &gTicks);
    mTimer = UTimer::New(CountTick, &gTicks);
    UTimer::Simulate(other);
    UTimer::Simulate(mTimer);
    UTimer::Dispose(mTimer);
    // Hands the surviving timer to TearDown.
    mTimer = other;
    RunQueuedTicks();
    EXPECT_EQ(gTicks, (std::vector<TTimerObj*>{other}));
}

TEST_F(TimerTest, ATickOfAnUnknownSystemTimerAndNullTimersAreIgnored)
{
    _TimerTick(0xFFFF0001);
    UTimer::Stop(nullptr);
    UTimer::Simulate(nullptr);
    UTimer::Dispose(nullptr);
    EXPECT_EQ(RunQueuedTicks(), 0u);
    // Start raises on null, where the three calls above return quietly.
    EXPECT_EQ(RaisedBy([] { UTimer::Start(nullptr, 10, 1); }), kErrBadArgument);
}

TEST_F(TimerTest, ATickWithoutProcedureReachesTheDefaultReceiver)
{
    UApplication::SetMessageHandler(CountTick, &gTicks);
    mTimer = UTimer::New(nullptr, nullptr);
    UTimer::Simulate(mTimer);
    EXPECT_EQ(RunQueuedTicks(), 1u);
}

} // namespace
