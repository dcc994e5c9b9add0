// The application queue and run loop, nested loops woken from inside the wait, the command line and the clean-up lists.
#include "Win32(W).h"

#include <gtest/gtest.h>

#include "UApplication.h"
#include "UApplication(W).h"
#include "UError.h"
#include "UMemory.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<Uint32> gRan;

void Note(void*, void*, Uint32 inMsg, const void*, Uint32)
{
    gRan.push_back(inMsg);
}

// Wakes this thread's wait after a few seconds, so that a missing wake-up fails a test
// instead of hanging it.
class StWaitRescue {
public:
    StWaitRescue()
        : mThread(::GetCurrentThreadId()), mGuard([this] {
              for (int i = 0; i < 500 && !mDone; ++i)
                  ::Sleep(10);
              if (!mDone) {
                  mRescued = true;
                  ::PostThreadMessageA(mThread, WM_NULL, 0, 0);
              }
          })
    {
    }
    ~StWaitRescue() { Finish(); }

    // Stops the guard; true when it had to wake the wait.
    bool Finish()
    {
        mDone = true;
        if (mGuard.joinable())
            mGuard.join();
        return mRescued;
    }

private:
    DWORD mThread;
    std::atomic<bool> mDone{false};
    std::atomic<bool> mRescued{false};
    std::thread mGuard;
};

class AppQueueTest : public testing::Test {
protected:
    void SetUp() override
    {
        UApplication::Init();
        UApplication::SetMessageHandler(Note, nullptr);
        gRan.clear();
    }
    void TearDown() override
    {
        UApplication::SetMessageHandler(nullptr, nullptr);
        UApplication::Process();
    }
};

TEST_F(AppQueueTest, ProcessRunsEverythingQueuedIncludingWhatHandlersPost)
{
    static auto postsMore = [](void*, void*, Uint32 inMsg, const void*, Uint32) {
        gRan.push_back(inMsg);
        UApplication::PostMessage(12, nullptr, 0, 0);
    };
    UApplication::PostMessage(10, nullptr, 0, 0);
    UApplication::PostMessage(11, nullptr, 0, 5, postsMore);
    UApplication::Process();
    EXPECT_EQ(gRan, (std::vector<Uint32>{11, 10, 12}));
}

TEST_F(AppQueueTest, ProcessOnlyLeavesTheOtherMessagesQueuedInOrder)
{
    UApplication::PostMessage(1, nullptr, 0, 0);
    UApplication::PostMessage(msg_OpenDocuments, nullptr, 0, 0);
    UApplication::PostMessage(3, nullptr, 0, 0);
    const Uint32 filter[] = {msg_OpenDocuments, 0};
    UApplication::ProcessOnly(filter);
    EXPECT_EQ(gRan, (std::vector<Uint32>{33}));
    UApplication::Process();
    EXPECT_EQ(gRan, (std::vector<Uint32>{33, 1, 3}));
}

TEST_F(AppQueueTest, FlushMessagesRemovesAHandlersMessagesOfEveryNumber)
{
    int ctx = 0;
    UApplication::PostMessage(1, nullptr, 0, 0, Note, &ctx);
    UApplication::PostMessage(2, nullptr, 0, 0, Note, nullptr);
    UApplication::PostMessage(3, nullptr, 0, 0, Note, &ctx, &ctx);
    UApplication::FlushMessages(Note, &ctx);
    UApplication::Process();
    EXPECT_EQ(gRan, (std::vector<Uint32>{2}));
}

TEST_F(AppQueueTest, SendMessageRunsAtOnceAndNothingEscapes)
{
    static auto fails = [](void*, void*, Uint32 inMsg, const void*, Uint32) {
        gRan.push_back(inMsg);
        __Fail(4, 103);
    };
    EXPECT_NO_THROW(UApplication::SendMessage(31, nullptr, 0, 0, fails));
    EXPECT_EQ(gRan, (std::vector<Uint32>{31}));
    UApplication::Process();   // the error report reaches the default receiver
    EXPECT_EQ(gRan, (std::vector<Uint32>{31, msg_Error}));
}

// --- Run and Quit

std::vector<std::string> gCleanups;

TEST_F(AppQueueTest, QuitRunsTheCleanupListAndRunEndsOnceTheQueueIsEmpty)
{
    gCleanups.clear();
    UProgramCleanup::InstallAppl([] { gCleanups.push_back("appl"); });
    static auto quits = [](void*, void*, Uint32 inMsg, const void*, Uint32) {
        gRan.push_back(inMsg);
        UApplication::PostMessage(4, nullptr, 0, 0);   // after the quit: still runs
        UApplication::Quit();
        EXPECT_EQ(gCleanups, (std::vector<std::string>{"appl"}));
    };
    UApplication::PostMessage(1, nullptr, 0, 5, quits);
    UApplication::PostMessage(2, nullptr, 0, 0);
    UApplication::PostMessage(3, nullptr, 0, 0);
    UApplication::Run();
    EXPECT_EQ(gRan, (std::vector<Uint32>{1, 2, 3, 4}));
}

UINT_PTR gQuitTimer;

void QuitsOnce(void*, void*, Uint32, const void*, Uint32)
{
    UApplication::Quit();
}

void CALLBACK QueuesQuit(HWND, UINT, UINT_PTR, DWORD)
{
    ::KillTimer(nullptr, gQuitTimer);
    UApplication::ReplaceMessage(7, nullptr, 0, 0, QuitsOnce);
}

TEST_F(AppQueueTest, RunEndsWhenAMessageQueuedByATimerQuits)
{
    // the tick arrives while Run sleeps, and queues without waking anything
    gQuitTimer = ::SetTimer(nullptr, 0, 10, QueuesQuit);
    StWaitRescue rescue;
    UApplication::Run();
    EXPECT_FALSE(rescue.Finish());
}

TEST(Cleanup, ApplicationListRunsInOrderPastFailuresThenIsEmpty)
{
    gCleanups.clear();
    UProgramCleanup::InstallAppl([] { gCleanups.push_back("a"); });
    UProgramCleanup::InstallAppl([] { gCleanups.push_back("b"); __Fail(1, 1); });
    UProgramCleanup::InstallAppl([] { gCleanups.push_back("c"); throw 5; });
    UProgramCleanup::InstallAppl([] { gCleanups.push_back("d"); });
    UProgramCleanup::CleanupAppl();
    EXPECT_EQ(gCleanups, (std::vector<std::string>{"a", "b", "c", "d"}));
    UProgramCleanup::CleanupAppl();
    EXPECT_EQ(gCleanups.size(), 4u);
}

// --- a nested loop woken from inside the wait

// A window that only takes messages, of a class of its own with the procedure.
HWND MessageWindow(const char* inClass, WNDPROC inProc)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = inProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = inClass;
    ::RegisterClassA(&wc);
    return ::CreateWindowA(inClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

LRESULT CALLBACK PostingWndProc(HWND inWnd, UINT inMsg, WPARAM inW, LPARAM inL)
{
    if (inMsg == WM_USER) {
        // the wait is blocked in the system while this runs; the post must wake it
        static auto sets = [](void* inContext, void*, Uint32, const void*, Uint32) {
            *static_cast<bool*>(inContext) = true;
        };
        UApplication::PostMessage(100, nullptr, 0, 0, sets, reinterpret_cast<void*>(inL));
        return 0;
    }
    return ::DefWindowProcA(inWnd, inMsg, inW, inL);
}

TEST_F(AppQueueTest, APostFromInsideTheWaitWakesANestedLoop)
{
    HWND wnd = MessageWindow("QueueWakeTest", PostingWndProc);
    ASSERT_NE(wnd, nullptr);

    bool condition = false;
    StWaitRescue rescue;
    std::thread other([&] {
        ::Sleep(20);
        // a message sent from another thread runs inside the owner's wait
        ::SendMessageA(wnd, WM_USER, 0, reinterpret_cast<LPARAM>(&condition));
    });
    while (!condition)
        UApplication::ProcessAndSleep();
    other.join();
    ::DestroyWindow(wnd);
    EXPECT_FALSE(rescue.Finish()) << "the posted message waited for other system activity";
}

// A look at the queue that leaves a message there (here, one for other message numbers)
// makes it old to the system; the wait must still see it, or it sleeps on a full queue.
TEST_F(AppQueueTest, AMessageLookedAtAndLeftStillEndsTheWait)
{
    StWaitRescue rescue;
    ::PostThreadMessageA(::GetCurrentThreadId(), WM_APP, 0, 0);
    MSG msg;
    ASSERT_FALSE(::PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    _WaitSystemMessage();
    EXPECT_FALSE(rescue.Finish()) << "the wait slept while a message was in the queue";
    EXPECT_TRUE(::PeekMessageA(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
}

// Each system message it dispatches notes itself, and the first has the queue run a message.
LRESULT CALLBACK NotingWndProc(HWND inWnd, UINT inMsg, WPARAM inW, LPARAM inL)
{
    if (inMsg >= WM_APP && inMsg < WM_APP + 10) {
        gRan.push_back(inMsg);
        if (inMsg == WM_APP)
            UApplication::PostMessage(500, nullptr, 0, 0);
        return 0;
    }
    return ::DefWindowProcA(inWnd, inMsg, inW, inL);
}

TEST_F(AppQueueTest, ProcessAndSleepTakesOneSystemMessageAPassWhereProcessTakesAll)
{
    HWND wnd = MessageWindow("QueueNotingTest", NotingWndProc);
    ASSERT_NE(wnd, nullptr);
    for (UINT m = WM_APP; m < WM_APP + 3; m++)
        ::PostMessageA(wnd, m, 0, 0);

    // the queue runs between the system messages, and nothing waits while any is left
    StWaitRescue rescue;
    UApplication::ProcessAndSleep();
    EXPECT_EQ(gRan, (std::vector<Uint32>{WM_APP, 500}));
    UApplication::ProcessAndSleep();
    UApplication::ProcessAndSleep();
    EXPECT_EQ(gRan, (std::vector<Uint32>{WM_APP, 500, WM_APP + 1, WM_APP + 2}));
    EXPECT_FALSE(rescue.Finish());

    gRan.clear();
    for (UINT m = WM_APP; m < WM_APP + 3; m++)
        ::PostMessageA(wnd, m, 0, 0);
    UApplication::Process();
    EXPECT_EQ(gRan, (std::vector<Uint32>{WM_APP, WM_APP + 1, WM_APP + 2, 500}));
    ::DestroyWindow(wnd);
}

// --- the command line

struct SEmbeddingCase {
    const char* line;
    bool embedding;
};

class EmbeddingLine : public testing::TestWithParam<SEmbeddingCase> {};

TEST_P(EmbeddingLine, ComparedWithoutCaseOverTheFirstTenCharacters)
{
    EXPECT_EQ(_IsEmbeddingCommandLine(GetParam().line), GetParam().embedding) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(Table, EmbeddingLine, testing::Values(
    SEmbeddingCase{"-Embedding", true},
    SEmbeddingCase{"-EMBEDDING", true},
    SEmbeddingCase{"-eMbEdDiNg /automation", true},
    SEmbeddingCase{"-Embeddingx", true},
    SEmbeddingCase{"-Embeddin", false},
    SEmbeddingCase{"", false},
    SEmbeddingCase{" -Embedding", false},
    SEmbeddingCase{"-Embeddong", false}));

struct SItemsCase {
    const char* line;
    std::vector<std::string> items;
};

class CommandLineItems : public testing::TestWithParam<SItemsCase> {};

TEST_P(CommandLineItems, SplitAsDocumentsAreTaken)
{
    _KeepCommandLine(GetParam().line);
    std::vector<std::string> items;
    Uint32 size;
    while (char* item = _TakeCommandLineItem(size)) {
        items.push_back(std::string(item, size));
        UMemory::Dispose(item);
    }
    EXPECT_EQ(items, GetParam().items);
    EXPECT_EQ(_gCmdLineStr, nullptr);   // all consumed: the copy is gone
    EXPECT_EQ(_gCmdLineStrSize, 0u);
    EXPECT_EQ(_gCmdLineStrOffset, 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLineItems, testing::Values(
    SItemsCase{"C:\\My Files\\home server.qbm", {"C:\\My Files\\home server.qbm"}},
    SItemsCase{"\"C:\\My Files\\home.qbm\"", {"C:\\My Files\\home.qbm"}},
    SItemsCase{"one.qbm two.qbm", {"one.qbm two.qbm"}},   // at most one colon: one item
    SItemsCase{"quorvel://host:5500", {"quorvel://host:5500"}},
    SItemsCase{"quorvel://a:1  C:\\b.qbm c", {"quorvel://a:1", "C:\\b.qbm", "c"}},
    SItemsCase{"-embedding", {}},
    SItemsCase{"", {}},
    SItemsCase{"\"", {}}));

} // namespace
