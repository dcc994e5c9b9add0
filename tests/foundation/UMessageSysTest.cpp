// The prioritised queue of UMessageSys: order, replacing, flushing, filters and errors escaping procedures.
#include <gtest/gtest.h>

#include "RaisedBy.h"
#include "UError.h"
#include "UMessageSys.h"

#include <cstring>
#include <vector>

namespace {

// One call of a message procedure as it arrived. The data is copied, so a test can look at it
// after the message is gone.
struct SDelivery {
    Uint32 msg;
    void* context;
    void* object;
    std::vector<Uint8> data;
};

// Global because message procedures are plain functions; SetUp empties it for each test.
std::vector<SDelivery> gLog;

void Record(void* inContext, void* inObject, Uint32 inMsg, const void* inData, Uint32 inDataSize)
{
    // Messages without data arrive here with size 0, and the range from p to p is then empty.
    const Uint8* p = static_cast<const Uint8*>(inData);
    gLog.push_back({inMsg, inContext, inObject, std::vector<Uint8>(p, p + inDataSize)});
}

// Does nothing but have another address than Record, for the test that compares procedures.
void Other(void*, void*, Uint32, const void*, Uint32)
{
}

// Makes a pointer that serves as a mere label and must not be followed. Tests use numbers from 1
// up, since a null object has a meaning of its own.
void* Obj(int n)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(n));
}

class QueueTest : public testing::Test {
protected:
    void SetUp() override
    {
        gLog.clear();
        mQueue = UMessageSys::New();
        // Messages without a procedure and error reports go to the default receiver, so they too
        // end up in gLog. Of mDefaultContext only the address counts.
        UMessageSys::SetDefaultProc(mQueue, Record, &mDefaultContext);
    }
    void TearDown() override
    {
        // A test may have set another default receiver, or none; it is put back before the
        // messages left over are run.
        UMessageSys::SetDefaultProc(mQueue, Record, &mDefaultContext);
        RunAll();
    }

    void Post(Uint32 inMsg, Int16 inPriority, void* inObject = nullptr)
    {
        UMessageSys::Post(mQueue, inMsg, nullptr, 0, inPriority, Record, nullptr, inObject);
    }
    void RunAll()
    {
        // Execute returns true for each message it takes off the queue, so this also runs messages
        // posted by the procedures on the way.
        while (UMessageSys::Execute(mQueue))
            ;
    }
    // Returns the message numbers in the order of the calls and empties the log, so a test can run
    // a second part with a clean one.
    std::vector<Uint32> RunAndTakeMessages()
    {
        RunAll();
        std::vector<Uint32> msgs;
        for (const SDelivery& d : gLog)
            msgs.push_back(d.msg);
        gLog.clear();
        return msgs;
    }

    TMessageSysObj* mQueue = nullptr;
    int mDefaultContext = 0;
};

// --- order

struct SOrderCase {
    std::vector<Int16> priorities;   // message n+1 is posted with priorities[n]
    std::vector<Uint32> expected;
};

class QueueOrder : public QueueTest, public testing::WithParamInterface<SOrderCase> {};

TEST_P(QueueOrder, HighestPriorityFirstOldestAmongEquals)
{
    Uint32 msg = 1;
    // Adding 100 keeps the numbers clear of 1, the message for errors.
    for (Int16 p : GetParam().priorities)
        Post(100 + msg++, p);
    std::vector<Uint32> expected;
    for (Uint32 m : GetParam().expected)
        expected.push_back(100 + m);
    EXPECT_EQ(RunAndTakeMessages(), expected);
}

// In the second row both messages of priority 12 come first, 3 before 5 as posted, then 10, 0 and
// -20. The fourth row takes both ends of Int16, whose difference does not fit 16 bits, so
// comparing by a 16-bit subtraction would fail there.
INSTANTIATE_TEST_SUITE_P(Table, QueueOrder, testing::Values(
    SOrderCase{{0, 10, 0}, {2, 1, 3}},
    SOrderCase{{-20, 0, 12, 10, 12}, {3, 5, 4, 2, 1}},
    SOrderCase{{5, 5, 5, 5}, {1, 2, 3, 4}},
    SOrderCase{{-32768, 32767, 0}, {2, 3, 1}},
    SOrderCase{{0}, {1}}));

void PostsDuringCall(void* inContext, void*, Uint32 inMsg, const void*, Uint32)
{
    gLog.push_back({inMsg, nullptr, nullptr, {}});
    // The context is the queue itself, through which the two messages are posted while message 1
    // is still being handled.
    if (inMsg == 1) {
        auto* queue = static_cast<TMessageSysObj*>(inContext);
        UMessageSys::Post(queue, 4, nullptr, 0, 0, Record, nullptr, nullptr);
        UMessageSys::Post(queue, 5, nullptr, 0, 10, Record, nullptr, nullptr);
    }
}

TEST_F(QueueTest, MessagesPostedDuringACallQueueBehindEqualsAndOvertakeLowerOnes)
{
    UMessageSys::Post(mQueue, 1, nullptr, 0, 0, PostsDuringCall, mQueue, nullptr);
    Post(2, 0);
    Post(3, 0);
    // Message 5 has priority 10 and passes 2 and 3, which were waiting; 4 equals them in priority
    // and goes behind.
    EXPECT_EQ(RunAndTakeMessages(), (std::vector<Uint32>{1, 5, 2, 3, 4}));
}

TEST_F(QueueTest, DataIsCopiedWhenPosting)
{
    char text[] = "first";
    UMessageSys::Post(mQueue, 7, text, 5, 0, Record, nullptr, nullptr);
    // The caller's buffer changes before the message runs, so the delivery shows whether the queue
    // held a copy or the pointer.
    std::memcpy(text, "later", 5);
    RunAll();
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_EQ(std::string(gLog[0].data.begin(), gLog[0].data.end()), "first");
}

TEST_F(QueueTest, NullProcedureGoesToTheDefaultReceiverOfThatMoment)
{
    UMessageSys::Post(mQueue, 9, nullptr, 0, 0, nullptr, Obj(1), Obj(2));
    int later = 0;
    // Set after posting and before running: the receiver is looked up on delivery. The object
    // stays the one posted.
    UMessageSys::SetDefaultProc(mQueue, Record, &later);
    RunAll();
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_EQ(gLog[0].context, &later);   // the default context, not the one posted
    EXPECT_EQ(gLog[0].object, Obj(2));

    UMessageSys::SetDefaultProc(mQueue, nullptr, nullptr);
    UMessageSys::Post(mQueue, 9, nullptr, 0, 0, nullptr, nullptr, nullptr);
    // True means that a message was taken off the queue, not that a procedure was called; the log
    // stays at one entry.
    EXPECT_TRUE(UMessageSys::Execute(mQueue));   // removed without a call
    EXPECT_FALSE(UMessageSys::Execute(mQueue));
    EXPECT_EQ(gLog.size(), 1u);
}

TEST_F(QueueTest, FilterRunsOnlyListedMessagesAndKeepsTheOthersInOrder)
{
    Post(1, 0);
    Post(33, 0);
    Post(2, 5);
    Post(33, 3);
    // A zero ends the list. The loop stops because Execute returns false once just unlisted
    // messages remain: 33 runs twice, then RunAll takes 2 before 1 by priority.
    const Uint32 filter[] = {33, 0};
    while (UMessageSys::Execute(mQueue, filter))
        ;
    EXPECT_EQ(RunAndTakeMessages(), (std::vector<Uint32>{33, 33, 2, 1}));

    const Uint32 empty[] = {0};
    Post(1, 0);
    EXPECT_TRUE(UMessageSys::Execute(mQueue, empty));   // an empty list means every message
}

// --- replacing

TEST_F(QueueTest, ReplaceUpdatesInPlaceAndKeepsThePlaceAmongEquals)
{
    Post(1, 0);
    UMessageSys::Post(mQueue, 2, "aa", 2, -5, Record, nullptr, Obj(1));
    Post(3, 0);
    // Raised from -5 to 0, message 2 runs between 1 and 3, where it was posted. Queued anew it
    // would come after 3, and with its old priority it would be last as well.
    UMessageSys::Replace(mQueue, 2, "bb", 2, 0, Record, nullptr, Obj(1));
    EXPECT_EQ(RunAndTakeMessages(), (std::vector<Uint32>{1, 2, 3}));
}

TEST_F(QueueTest, ReplaceWithNullDataKeepsTheOldDataAndNullObjectMatchesAnyThenClearsIt)
{
    UMessageSys::Post(mQueue, 2, "aa", 2, 0, Record, nullptr, Obj(7));
    // Null data of the same size leaves the two bytes as they were. The null object finds the
    // message with Obj(7) and then replaces that object.
    UMessageSys::Replace(mQueue, 2, nullptr, 2, 0, Record, nullptr, nullptr);
    RunAll();
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_EQ(gLog[0].object, nullptr);
    EXPECT_EQ(std::string(gLog[0].data.begin(), gLog[0].data.end()), "aa");
}

TEST_F(QueueTest, ReplaceWithAnotherSizeKeepsThePosition)
{
    Post(1, 0);
    UMessageSys::Post(mQueue, 2, "a", 1, 0, Record, nullptr, nullptr);
    Post(3, 0);
    // Six bytes instead of one cannot simply overwrite the old data, yet the message must still
    // run between 1 and 3.
    UMessageSys::Replace(mQueue, 2, "longer", 6, 0, Record, nullptr, nullptr);
    Post(4, 0);   // the tail is still right after replacing
    RunAll();
    ASSERT_EQ(gLog.size(), 4u);
    EXPECT_EQ(gLog[1].msg, 2u);
    EXPECT_EQ(std::string(gLog[1].data.begin(), gLog[1].data.end()), "longer");
    EXPECT_EQ(gLog[3].msg, 4u);
}

TEST_F(QueueTest, ReplaceMatchesOnlyTheSameMessageProcedureContextAndObject)
{
    // Each call but the last differs from the posted message in one respect, finds no match and is
    // posted as a new message. Five are queued in the end, of which the one for Other leaves no
    // trace in the log.
    int ctx = 0;
    UMessageSys::Post(mQueue, 2, nullptr, 0, 0, Record, nullptr, Obj(1));
    UMessageSys::Replace(mQueue, 2, nullptr, 0, 0, Record, &ctx, Obj(1));    // other context
    UMessageSys::Replace(mQueue, 2, nullptr, 0, 0, Other, nullptr, Obj(1));  // other procedure
    UMessageSys::Replace(mQueue, 3, nullptr, 0, 0, Record, nullptr, Obj(1)); // other message
    UMessageSys::Replace(mQueue, 2, nullptr, 0, 0, Record, nullptr, Obj(2)); // other object
    UMessageSys::Replace(mQueue, 2, nullptr, 0, 0, Record, nullptr, Obj(1)); // the same: merged
    EXPECT_EQ(RunAndTakeMessages(), (std::vector<Uint32>{2, 2, 3, 2}));
}

// --- flushing

TEST_F(QueueTest, FlushRemovesEveryMessageOfProcedureAndContextNarrowedByObject)
{
    int a = 0, b = 0;
    UMessageSys::Post(mQueue, 1, nullptr, 0, 0, Record, &a, Obj(1));
    UMessageSys::Post(mQueue, 2, nullptr, 0, 0, Record, &a, Obj(2));
    UMessageSys::Post(mQueue, 3, nullptr, 0, 0, Record, &b, Obj(1));
    UMessageSys::Post(mQueue, 4, nullptr, 0, 0, Record, &a, Obj(1));
    // Removes 1 and 4; message 2 has another object and 3 another context. Message 4 was the last
    // in the queue, so the next post depends on the tail having been moved back.
    UMessageSys::Flush(mQueue, Record, &a, Obj(1));
    UMessageSys::Post(mQueue, 5, nullptr, 0, 0, Record, &a, Obj(3));   // the tail survived flushing
    EXPECT_EQ(RunAndTakeMessages(), (std::vector<Uint32>{2, 3, 5}));

    UMessageSys::Post(mQueue, 1, nullptr, 0, 0, Record, &a, Obj(1));
    UMessageSys::Post(mQueue, 2, nullptr, 0, 9, Record, &a, Obj(2));
    UMessageSys::Post(mQueue, 3, nullptr, 0, 0, Record, &b, Obj(1));
    // A null object stands for any object, so both messages for this context go, whatever their
    // priority.
    UMessageSys::Flush(mQueue, Record, &a, nullptr);
    UMessageSys::Post(mQueue, 6, nullptr, 0, 0, Record, &b, Obj(1));
    EXPECT_EQ(RunAndTakeMessages(), (std::vector<Uint32>{3, 6}));
}

// --- errors escaping a procedure

void Throws(void* inContext, void*, Uint32 inMsg, const void*, Uint32)
{
    // Logged before throwing, so the log proves that the procedure was called. A context then
    // selects an exception that is a plain int; without one the library's own error is raised.
    gLog.push_back({inMsg, nullptr, nullptr, {}});
    if (inContext)
        throw 42;
    __Fail(8, 5, "here.cpp", 12, false, false);
}

TEST_F(QueueTest, AnEscapingErrorArrivesAsMessage1WithTheErrorRecordAtPriority10)
{
    // The priorities 12, 10 and 9 show the order: the failing message, the report of its error,
    // then this one, although it was posted first.
    Post(50, 9);
    UMessageSys::Post(mQueue, 31, nullptr, 0, 12, Throws, nullptr, nullptr);
    RunAll();
    ASSERT_EQ(gLog.size(), 3u);
    EXPECT_EQ(gLog[0].msg, 31u);
    EXPECT_EQ(gLog[1].msg, Uint32(msg_Error));   // priority 10 overtakes the 9
    EXPECT_EQ(gLog[1].context, &mDefaultContext);
    ASSERT_EQ(gLog[1].data.size(), sizeof(SError));
    SError err(0, 0);
    // The record arrives as plain bytes, so it is copied into a real SError before its fields are
    // read.
    std::memcpy(&err, gLog[1].data.data(), sizeof(err));
    EXPECT_EQ(err.type, 8);
    EXPECT_EQ(err.id, 5);
    EXPECT_EQ(err.line, 12u);
    EXPECT_EQ(gLog[2].msg, 50u);
}

TEST_F(QueueTest, AnErrorWhileHandlingMessage1OrAnyOtherExceptionIsDropped)
{
    // Failing on message 1 must not post another message 1, or a receiver that fails on each
    // report would keep the queue busy without end.
    UMessageSys::Post(mQueue, msg_Error, nullptr, 0, 0, Throws, nullptr, nullptr);
    // An int carries no error record, so there is nothing to report and the log ends with 31.
    UMessageSys::Post(mQueue, 31, nullptr, 0, 0, Throws, Obj(1), nullptr);   // throws an int
    EXPECT_EQ(RunAndTakeMessages(), (std::vector<Uint32>{1, 31}));
}

TEST_F(QueueTest, SendCallsAtOnceAndTurnsAnErrorIntoMessage1)
{
    // No RunAll is needed before looking at the log. The null procedure again means the default
    // receiver with its own context.
    UMessageSys::Send(mQueue, 6, "x", 1, nullptr, nullptr, Obj(4));
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_EQ(gLog[0].context, &mDefaultContext);
    EXPECT_EQ(gLog[0].object, Obj(4));
    gLog.clear();

    // The error must not reach the caller of Send; it waits in the queue as a report instead.
    EXPECT_NO_THROW(UMessageSys::Send(mQueue, 31, nullptr, 0, Throws, nullptr, nullptr));
    EXPECT_NO_THROW(UMessageSys::Send(mQueue, msg_Error, nullptr, 0, Throws, nullptr, nullptr));
    // The entries 31 and the first 1 come from the two direct calls; the second 1 is the report
    // delivered by RunAll.
    EXPECT_EQ(RunAndTakeMessages(), (std::vector<Uint32>{31, 1, 1}));   // one report, for the 31
}

TEST(QueueNull, EveryOperationFailsOnANullQueue)
{
    // Left unset because GetDefaultProc takes them as outputs, and here it must fail on the null
    // queue first.
    TMessageProc proc;
    void* ctx;
    EXPECT_EQ(RaisedBy([] { UMessageSys::Post(nullptr, 1, nullptr, 0, 0, nullptr, nullptr, nullptr); }),
              kErrBadArgument);
    EXPECT_EQ(RaisedBy([] { UMessageSys::Replace(nullptr, 1, nullptr, 0, 0, nullptr, nullptr, nullptr); }),
              kErrBadArgument);
    EXPECT_EQ(RaisedBy([] { UMessageSys::Flush(nullptr, nullptr, nullptr, nullptr); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([] { UMessageSys::Execute(nullptr); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([] { UMessageSys::SetDefaultProc(nullptr, nullptr, nullptr); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UMessageSys::GetDefaultProc(nullptr, proc, ctx); }), kErrBadArgument);
}

} // namespace
