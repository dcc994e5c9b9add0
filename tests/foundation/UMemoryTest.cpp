// Handles: size prefix, locking, resizing that keeps contents, and the insert, remove and replace edges.
#include <gtest/gtest.h>

#include "RaisedBy.h"
#include "UMemory.h"
#include "UMemory(W).h"

#include <cstring>
#include <string>

namespace {

// A handle holding a text, disposed with the fixture.
class Handle : public testing::Test {
protected:
    // A test that made no handle leaves mHdl null, which Dispose accepts.
    void TearDown() override { UMemory::Dispose(mHdl); }

    // Meant to be called once per test: a second call would overwrite mHdl without disposing the
    // first handle.
    void Make(const std::string& inText) { mHdl = UMemory::NewHandle(inText.data(), Uint32(inText.size())); }

    // Copies the data out under a lock and releases it before returning, so the string outlives
    // later resizing and the lock count is as it was.
    std::string Text()
    {
        Uint32 size = UMemory::GetSize(mHdl);
        std::string s(static_cast<char*>(UMemory::Lock(mHdl)), size);
        UMemory::Unlock(mHdl);
        return s;
    }

    THdlObj* mHdl = nullptr;
};

} // namespace

TEST_F(Handle, HoldsItsSizeAndData)
{
    Make("0123456789");
    EXPECT_EQ(UMemory::GetSize(mHdl), 10u);
    EXPECT_EQ(Text(), "0123456789");

    // Size 0 gives a real handle that has a size and must be disposed, not null.
    THdlObj* empty = UMemory::NewHandle(0);
    EXPECT_EQ(UMemory::GetSize(empty), 0u);
    UMemory::Dispose(empty);

    THdlObj* zero = UMemory::NewHandleClear(37);
    const Uint8* p = static_cast<const Uint8*>(UMemory::Lock(zero));
    for (int i = 0; i < 37; ++i)
        EXPECT_EQ(p[i], 0) << i;
    UMemory::Unlock(zero);
    UMemory::Dispose(zero);
}

TEST_F(Handle, LocksNestAndTheDataStaysPut)
{
    Make("abc");
    void* first = UMemory::Lock(mHdl);
    void* second = UMemory::Lock(mHdl);
    EXPECT_EQ(first, second);
    // One lock is still held after this, so the pointer from the first Lock must remain valid.
    UMemory::Unlock(mHdl);
    EXPECT_EQ(std::memcmp(first, "abc", 3), 0);
    UMemory::Unlock(mHdl);
    // Unlocking null is ignored, unlike locking it.
    UMemory::Unlock(nullptr);
}

// An unlock beyond the locks is the program's own fault: it stops there, not later.
using HandleDeathTest = Handle;

// GoogleTest runs suites whose names end in DeathTest before the others, which is why the fixture
// has a second name.
TEST_F(HandleDeathTest, UnlockingMoreOftenThanLockingStops)
{
    Make("abc");
    UMemory::Lock(mHdl);
    UMemory::Unlock(mHdl);
    // The statement runs in a child process. There it must end the process with this text on the
    // error output; here the handle stays as it was, and TearDown can dispose it.
    EXPECT_DEATH(UMemory::Unlock(mHdl), "unlocked more often than locked");
}

TEST_F(Handle, ResizingKeepsTheContents)
{
    Make("keep me");
    UMemory::SetSize(mHdl, 100000);
    EXPECT_EQ(UMemory::GetSize(mHdl), 100000u);
    // Only the old bytes are compared, since those added by growing have no promised value.
    EXPECT_EQ(Text().substr(0, 7), "keep me");
    UMemory::SetSize(mHdl, 4);
    EXPECT_EQ(Text(), "keep");

    // Reallocate keeps the contents too; it only clears the purgeable mark first
    UMemory::SetDiscardable(mHdl);
    UMemory::Reallocate(mHdl, 6);
    EXPECT_EQ(Text().substr(0, 4), "keep");
    // False shows that the mark was already gone before this call.
    EXPECT_FALSE(UMemory::ClearDiscardable(mHdl));

    // Here even the bytes that would fit the new size are cleared: nothing is left of "kee".
    UMemory::ReallocateClear(mHdl, 3);
    EXPECT_EQ(Text(), std::string(3, '\0'));
}

TEST_F(Handle, TooLargeFailsAndKeepsTheHandle)
{
    Make("safe");
    EXPECT_EQ(RaisedBy([&] { UMemory::SetSize(mHdl, 0x80000000); }), kErrOutOfMemory);
    // The 4 bytes held and 0x7FFFFFFE more make 0x80000002, so the sum must be checked and not
    // just the added size. The failure has to come before copying, as "x" has nowhere near that
    // many bytes.
    EXPECT_EQ(RaisedBy([&] { UMemory::Append(mHdl, "x", 0x7FFFFFFE); }), kErrOutOfMemory);
    // In 32 bits 4 + 0xFFFFFFFF wraps to 3, which would look like a small handle if the sum were
    // not checked for overflow.
    EXPECT_EQ(RaisedBy([&] { UMemory::Insert(mHdl, 0, nullptr, 0xFFFFFFFF); }), kErrOutOfMemory);
    EXPECT_EQ(RaisedBy([&] { UMemory::NewHandle(0x80000000); }), kErrOutOfMemory);
    EXPECT_EQ(Text(), "safe");
}

TEST_F(Handle, SetAppendAndClone)
{
    Make("");
    UMemory::Set(mHdl, "hello", 5);
    UMemory::Append(mHdl, " world", 6);
    UMemory::Append(mHdl, "ignored", 0);
    EXPECT_EQ(Text(), "hello world");
    THdlObj* copy = UMemory::Clone(mHdl);
    // Changing the handle after cloning shows that the clone has data of its own.
    UMemory::Set(mHdl, "x", 1);
    EXPECT_EQ(UMemory::GetSize(copy), 11u);
    EXPECT_EQ(std::memcmp(UMemory::Lock(copy), "hello world", 11), 0);
    UMemory::Unlock(copy);
    UMemory::Dispose(copy);
}

// One edit of the twelve bytes "0123456789AB" and what must come of it.
struct SEditCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    enum { insert, remove, replace } op;
    // The old size matters to replace alone; insert and remove leave it at 0.
    Uint32 offset, oldSize;
    const char* data;     // null: a gap of new size (checked as '?')
    // The number of new bytes, or for remove the number of bytes to take out.
    Uint32 size;
    // The offset the call returns: where the edit took place after clamping, or the offset as
    // given when there was nothing to insert or remove.
    Uint32 result;
    const char* after;
};

class HandleEdit : public Handle, public testing::WithParamInterface<SEditCase> {};

TEST_P(HandleEdit, FromTwelveBytes)
{
    const SEditCase& c = GetParam();
    Make("0123456789AB");
    Uint32 result = 0;
    switch (c.op) {
    case SEditCase::insert:
        result = UMemory::Insert(mHdl, c.offset, c.data, c.size);
        break;
    case SEditCase::remove:
        result = UMemory::Remove(mHdl, c.offset, c.size);
        break;
    case SEditCase::replace:
        result = UMemory::Replace(mHdl, c.offset, c.oldSize, c.data, c.size);
        break;
    }
    EXPECT_EQ(result, c.result);
    std::string text = Text();
    // The bytes of a gap are undefined, so they are overwritten with '?' before comparing. Remove
    // also has null data but opens no gap and must be left out.
    if (!c.data && c.op != SEditCase::remove) {
        for (Uint32 i = 0; i < c.size; ++i)
            text[result + i] = '?';
    }
    EXPECT_EQ(text, c.after);
}

// Offsets beyond the end are clamped to the size, so an insert at 100 appends at 12, yet inserting
// no bytes at 100 returns 100. Old sizes are clamped too: replacing 50 bytes at 10 takes out the 2
// that exist and puts in 3, which makes 13.
INSTANTIATE_TEST_SUITE_P(Edges, HandleEdit, testing::Values(
    SEditCase{"InsertInside", SEditCase::insert, 2, 0, "xy", 2, 2, "01xy23456789AB"},
    SEditCase{"InsertAtStart", SEditCase::insert, 0, 0, "x", 1, 0, "x0123456789AB"},
    SEditCase{"InsertBeyondEndAppends", SEditCase::insert, 100, 0, "wxyz", 4, 12, "0123456789ABwxyz"},
    SEditCase{"InsertGap", SEditCase::insert, 4, 0, nullptr, 3, 4, "0123???456789AB"},
    SEditCase{"InsertNothingKeepsOffset", SEditCase::insert, 100, 0, "x", 0, 100, "0123456789AB"},
    SEditCase{"RemoveInside", SEditCase::remove, 3, 0, nullptr, 4, 3, "012789AB"},
    SEditCase{"RemoveClampedAtEnd", SEditCase::remove, 10, 0, nullptr, 5, 10, "0123456789"},
    SEditCase{"RemoveAtEnd", SEditCase::remove, 12, 0, nullptr, 5, 12, "0123456789AB"},
    SEditCase{"RemoveBeyondEnd", SEditCase::remove, 50, 0, nullptr, 5, 12, "0123456789AB"},
    SEditCase{"RemoveNothing", SEditCase::remove, 50, 0, nullptr, 0, 50, "0123456789AB"},
    SEditCase{"ReplaceSameSize", SEditCase::replace, 2, 3, "xyz", 3, 2, "01xyz56789AB"},
    SEditCase{"ReplaceGrowing", SEditCase::replace, 2, 1, "xyz", 3, 2, "01xyz3456789AB"},
    SEditCase{"ReplaceShrinking", SEditCase::replace, 2, 6, "x", 1, 2, "01x89AB"},
    SEditCase{"ReplaceByNothing", SEditCase::replace, 0, 10, "", 0, 0, "AB"},
    SEditCase{"ReplaceOldClamped", SEditCase::replace, 10, 50, "xyz", 3, 10, "0123456789xyz"},
    SEditCase{"ReplaceOffsetClamped", SEditCase::replace, 40, 2, "xy", 2, 12, "0123456789ABxy"},
    SEditCase{"ReplaceWithGap", SEditCase::replace, 1, 1, nullptr, 2, 1, "0??23456789AB"}),
    [](const testing::TestParamInfo<SEditCase>& info) { return std::string(info.param.name); });

TEST_F(Handle, ReadsStayInside)
{
    Make("0123456789AB");
    char buf[8] = {};
    // From offset 9 there are 12 - 9 = 3 bytes left; the result is the number read, not the 8
    // asked for.
    EXPECT_EQ(UMemory::Read(mHdl, 9, buf, 8), 3u);
    EXPECT_EQ(std::string(buf, 3), "9AB");
    EXPECT_EQ(UMemory::Read(mHdl, 12, buf, 8), 0u);
    // Reading from a null handle gives nothing and raises no error, unlike the writing calls.
    EXPECT_EQ(UMemory::Read(nullptr, 0, buf, 8), 0u);

    Uint32 expected;
    // Copying the bytes gives the value in the machine's own byte order, which is what ReadLong is
    // expected to return.
    std::memcpy(&expected, "89AB", 4);
    EXPECT_EQ(UMemory::ReadLong(mHdl, 8), expected);
    EXPECT_EQ(UMemory::ReadLong(mHdl, 9), 0u);    // size - 3
    // Offset + 4 wraps to 2 in 32 bits, so a check that simply adds would take this for an offset
    // inside.
    EXPECT_EQ(UMemory::ReadLong(mHdl, 0xFFFFFFFE), 0u);
    EXPECT_EQ(UMemory::ReadLong(nullptr, 0), 0u);
    Uint16 word;
    std::memcpy(&word, "AB", 2);
    // The last word begins at 10 and ends exactly at the size; one byte further on there is no
    // whole word.
    EXPECT_EQ(UMemory::ReadWord(mHdl, 10), word);
    EXPECT_EQ(UMemory::ReadWord(mHdl, 11), 0u);

    UMemory::WriteLong(mHdl, 9, 0x41414141);   // would cross the end: nothing written
    // All four bytes are 'x', so the result does not depend on the byte order.
    UMemory::WriteLong(mHdl, 0, 0x78787878);
    EXPECT_EQ(Text(), "xxxx456789AB");
}

TEST(HandleNull, FailsBadArgumentExceptDisposeAndUnlock)
{
    // The buffer is left unset: the null handle has to be noticed before any data is read.
    char buf[4];
    EXPECT_EQ(RaisedBy([&] { UMemory::GetSize(nullptr); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UMemory::SetSize(nullptr, 1); }), kErrBadArgument);
    // The cast chooses the overload for handles rather than the one for fixed blocks.
    EXPECT_EQ(RaisedBy([&] { UMemory::Reallocate(static_cast<THdlObj*>(nullptr), 1); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UMemory::Lock(nullptr); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UMemory::Clone(nullptr); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UMemory::SetDiscardable(nullptr); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UMemory::ClearDiscardable(nullptr); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UMemory::Set(nullptr, buf, 1); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UMemory::Append(nullptr, buf, 1); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UMemory::Insert(nullptr, 0, buf, 1); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UMemory::Remove(nullptr, 0, 1); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UMemory::Replace(nullptr, 0, 1, buf, 1); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UMemory::WriteLong(nullptr, 0, 1); }), kErrBadArgument);
    Uint32 size;
    EXPECT_EQ(RaisedBy([&] { _HdlToWinHdl(nullptr, size); }), kErrBadArgument);
    UMemory::Dispose(static_cast<THdlObj*>(nullptr));
}
