// Sound output of USound.h: the 'SOUN' item check, and playing that fails quietly where no sound device exists.
#include <gtest/gtest.h>

#include <string>

#include "RezFixture.h"
#include "USound.h"

using namespace rezfixture;

namespace {

// Builds the bytes of a sound item: a 32-byte header, then the samples. The defaults agree with
// each other (4 frames * 1 channel * 2 bytes = 8 bytes), so a test that overrides one field gets
// an item with just that fault.
struct SoundItem {
    const char* magic = "LWSN";
    Uint16 version = 1;
    Uint8 channels = 1;
    Uint8 bytesPerSample = 2;
    Uint32 frames = 4;
    Uint32 encoding = 0;
    Uint32 dataSize = 8;
    Uint32 samples = 8;     // bytes actually after the header

    std::string Bytes() const
    {
        // Filled with zeros, so header bytes that are not written below stay 0.
        std::string s(32 + samples, '\0');
        Uint8* p = reinterpret_cast<Uint8*>(s.data());
        // Copies the four characters without the terminating zero, which would fall into the
        // version field.
        std::copy_n(magic, 4, p);
        WriteBE16(p + 4, version);
        p[6] = channels;
        p[7] = bytesPerSample;
        WriteBE32(p + 8, 22050);
        WriteBE32(p + 12, frames);
        WriteBE32(p + 24, encoding);
        WriteBE32(p + 28, dataSize);
        return s;
    }
};

// For cases where just the raised error matters; the format read is dropped.
void CheckItem(const std::string& inItem)
{
    SSoundFormat format;
    _SoundCheckItem(inItem.data(), Uint32(inItem.size()), format);
}

TEST(USoundItem, HeaderChecks)
{
    SSoundFormat format;
    std::string good = SoundItem{}.Bytes();
    _SoundCheckItem(good.data(), Uint32(good.size()), format);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.bytesPerSample, 2);
    EXPECT_EQ(format.rate, 22050u);
    EXPECT_EQ(format.frames, 4u);
    EXPECT_EQ(format.dataSize, 8u);

    SoundItem empty;
    // A header with no samples behind it is valid: the check must raise nothing for these 32
    // bytes.
    empty.frames = empty.dataSize = empty.samples = 0;
    CheckItem(empty.Bytes());

    // Each row departs from the valid defaults. A data size of 0xFFFFFFF0 plus the 32-byte header
    // wraps to 16, less than the item's 40 bytes. Five frames need 10 bytes where 8 are given.
    // 0x80000001 frames of 2 channels * 2 bytes wrap to 4, which would seem to fit in 8.
    const struct {
        const char* what;
        SoundItem item;
        SErrorCode error;
    } bad[] = {
        {"magic", {.magic = "LWSM"}, kErrBadFormat},
        {"version", {.version = 2}, kErrBadVersion},
        {"encoding", {.encoding = 1}, kErrBadFormat},
        {"samples beyond the item", {.dataSize = 9}, kErrBadSize},
        {"data size that wraps", {.dataSize = 0xFFFFFFF0}, kErrBadSize},
        {"frames beyond the data", {.frames = 5}, kErrBadSize},
        {"frames that wrap", {.channels = 2, .frames = 0x80000001}, kErrBadSize},
    };
    for (const auto& row : bad) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(RaisedBy([&] { CheckItem(row.item.Bytes()); }), row.error);
    }
    // One byte short of a header: the size has to be checked before the fields are read.
    EXPECT_EQ(RaisedBy([&] { CheckItem(good.substr(0, 31)); }), kErrBadFormat);
}

// A resource file of sounds whose reads are counted.
struct SoundFile : OpenRez {
    // Item 1 is valid, 2 has the wrong magic, 3 is shorter than a header, 4 claims 9 frames (18
    // bytes) with 8 bytes of data, and 5 is valid but has no samples.
    SoundFile()
        : OpenRez({{'SOUN',
                    {{1, SoundItem{}.Bytes()},
                     {2, SoundItem{.magic = "RIFF"}.Bytes()},
                     {3, std::string(31, 'x')},
                     {4, SoundItem{.frames = 9}.Bytes()},
                     {5, SoundItem{.frames = 0, .dataSize = 0, .samples = 0}.Bytes()}}}})
    {
        // In the chain, so that Play with a null file can find the items as well.
        URez::AddSearchChainEnd(rez);
    }
};

TEST(USoundPlay, SwitchedOffTouchesNoResource)
{
    SoundFile f;
    // Taken after opening, so that reads of the index do not count.
    int reads = f.file.reads;
    USound::SetCanPlay(false);
    EXPECT_FALSE(USound::IsCanPlay());
    USound::Play(f.rez, 1);
    USound::Play(nullptr, 1);
    // The switch is shared by all callers and must be back on for the tests that follow.
    USound::SetCanPlay(true);
    EXPECT_TRUE(USound::IsCanPlay());
    // No read and no use: Play has to look at the switch before it loads the item.
    EXPECT_EQ(f.file.reads, reads);
    EXPECT_EQ(URez::GetUseCount(f.rez, 'SOUN', 1), 0u);
}

// Without a sound device nothing plays and every item is released again; a damaged item
// is released before any device is asked for.
TEST(USoundPlay, WhatCannotPlayIsReleasedQuietly)
{
    SoundFile f;
    // Ids 6 and 0 are not in the file, so a missing item must be passed over as quietly as a
    // damaged one.
    for (Int32 id : {1, 2, 3, 4, 5, 6, 0}) {
        SCOPED_TRACE(id);
        // Once through the chain and once from the given file; an error leaving either call would
        // fail the test.
        USound::Play(nullptr, id);
        USound::Play(f.rez, id);
        EXPECT_EQ(URez::GetUseCount(f.rez, 'SOUN', id), 0u);
    }
}

TEST(USoundOutput, ArgumentsAndAMissingDevice)
{
    // In each of these three calls one argument is 0 and the others are those of the valid call
    // below, so the 0 alone must cause the error.
    EXPECT_EQ(RaisedBy([] { USound::NewOutput(0, 22050, 2, 0, 0, 0, nullptr, nullptr); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([] { USound::NewOutput(1, 0, 2, 0, 0, 0, nullptr, nullptr); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([] { USound::NewOutput(1, 22050, 0, 0, 0, 0, nullptr, nullptr); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([] { USound::EnqueueOutput(nullptr, "x", 1); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([] { USound::GetOutputScratch(nullptr); }), kErrBadArgument);
    // Null is accepted here, unlike in the two calls above.
    USound::DisposeOutput(nullptr);

    // The result depends on the machine: with a device the output is closed at once and the test
    // is skipped; without one NewOutput raises and the handler checks the error.
    try {
        USound::DisposeOutput(USound::NewOutput(1, 22050, 2, 0, 0, 0, nullptr, nullptr));
        GTEST_SKIP() << "this machine has a sound device";
    } catch (const SError& e) {
        EXPECT_NE(e.special, 0);     // the device's own error number
    }
}

} // namespace
