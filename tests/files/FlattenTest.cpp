// The flattened-file stream on real files: its bytes, any split of it in both directions, resuming, and bad streams.
#include "FlattenedBytes.h"
#include "UFileSysScratch.h"

#include <cstring>

using namespace flattened;

namespace {

// Each value is cut to one byte, so numbers from 0 to 255 fit. Appending char by char keeps zero
// bytes, which a string literal passed as a C string would end at.
std::string Bytes(std::initializer_list<int> inBytes)
{
    std::string s;
    for (int b : inBytes)
        s += char(b);
    return s;
}

// Big-endian, highest byte first: 137 becomes 0, 0, 0, 137.
std::string BE32(Uint32 inValue)
{
    // The casts to int are required, because a braced list refuses an implicit narrowing from
    // Uint32.
    return Bytes({int(inValue >> 24), int((inValue >> 16) & 255), int((inValue >> 8) & 255), int(inValue & 255)});
}

// The bytes start 7, 138, 18 and repeat only after 251 positions, since 251 is prime. Within that
// span no value comes twice, so a piece lost, doubled or moved by a few bytes changes the
// comparison.
std::string Pattern(size_t inSize)
{
    std::string s(inSize, '\0');
    for (size_t i = 0; i < inSize; i++)
        s[i] = char((i * 131 + 7) % 251);
    return s;
}

// Drains the stream in buffers of the given size; every call but the last fills its buffer.
std::string FlattenAll(TFileSysRefObj* inRef, Uint32 inChunk)
{
    std::string out;
    std::string buffer(inChunk, '\0');
    for (;;) {
        // The count returned, not the buffer's size, tells how much of the buffer belongs to the
        // stream; the rest may still hold bytes of the previous round.
        const Uint32 n = UFileSys::ProcessFlatten(inRef, &buffer[0], inChunk);
        // A stream whose length is a multiple of the chunk ends here, as its last piece fills the
        // buffer and gives no earlier sign of the end.
        if (n == 0)
            break;
        out.append(buffer, 0, n);
        // A part-filled buffer marks the end. The extra call checks that a finished stream keeps
        // giving 0 instead of starting over.
        if (n < inChunk) {
            EXPECT_EQ(UFileSys::ProcessFlatten(inRef, &buffer[0], inChunk), 0u);
            break;
        }
    }
    return out;
}

// Where the parts of a stream begin.
const size_t kInfoFork = kFlatHeadSize;
// INFO is the first fork, so its data follows the stream's head and one fork head. Tests add the
// kFlatInfo offsets to this.
const size_t kInfoData = kInfoFork + kFlatForkHeadSize;
// The stream's length without the INFO data and the file's bytes.
const size_t kStreamHeads = kFlatHeadSize + 2 * kFlatForkHeadSize;

} // namespace

class Flatten : public ScratchFolder {
protected:
    // Flattens a file from start to end and returns the stream. The size announced before the
    // first piece must equal the number of bytes that then come out.
    std::string FlattenFile(const std::string& inName, Uint32 inChunk = 4096)
    {
        StFileSysRef ref(Ref(inName));
        UFileSys::StartFlatten(ref);
        const Uint32 size = UFileSys::GetFlattenSize(ref);
        const std::string stream = FlattenAll(ref, inChunk);
        EXPECT_EQ(stream.size(), size);
        return stream;
    }

    // Feeds the stream into a new empty file, in pieces cut at the given offsets.
    std::string Unflatten(const std::string& inStream, std::initializer_list<size_t> inCuts = {})
    {
        MakeFile("received");
        StFileSysRef ref(Ref("received"));
        UFileSys::StartUnflatten(ref);
        size_t at = 0;
        // Cuts are absolute offsets in rising order, not lengths: {3, 5} on 8 bytes feeds pieces
        // of 3, 2 and 3. A falling order would make cut - at wrap to a huge length.
        for (size_t cut : inCuts) {
            EXPECT_TRUE(UFileSys::ProcessUnflatten(ref, inStream.data() + at, Uint32(cut - at)));
            at = cut;
        }
        // With no cuts this feeds the whole stream at once. It is skipped when the last cut is
        // already the stream's end.
        if (at < inStream.size()) {
            EXPECT_TRUE(UFileSys::ProcessUnflatten(ref, inStream.data() + at, Uint32(inStream.size() - at)));
        }
        // Calls that bring bytes return true, even the one with the last byte; an empty call after
        // the complete stream returns false.
        EXPECT_FALSE(UFileSys::ProcessUnflatten(ref, nullptr, 0));
        UFileSys::StopUnflatten(ref);
        const std::string contents = Contents("received");
        // The split test calls this helper once per offset under the same name, so nothing may be
        // left for the next round.
        Remove("received");
        return contents;
    }
};

TEST_F(Flatten, WritesHeaderInfoAndDataForks)
{
    MakeFile("a.txt");
    const std::string expected = Stream("a.txt", "");
    const std::string stream = FlattenFile("a.txt");
    // The empty file leaves the 56 bytes of heads, 74 fixed INFO bytes and the 5 bytes of the
    // name.
    EXPECT_EQ(stream.size(), 135u);
    EXPECT_EQ(stream, expected);

    MakeFile("data.bin", "hello");
    const std::string data = FlattenFile("data.bin");
    EXPECT_EQ(data.substr(kInfoData + kFlatInfoType, 8), "BINAdosa");
    // Counted from the end, the DATA fork is its head plus the 5 bytes of "hello", so the check
    // does not depend on the INFO length.
    EXPECT_EQ(data.substr(data.size() - kFlatForkHeadSize - 5), Fork(kFlatForkData, "hello"));
}

TEST_F(Flatten, CutsLongNamesTo63Bytes)
{
    // 104 bytes in all. The first 63 are all 'n', so the extension is lost in the cut name.
    const std::string name = std::string(100, 'n') + ".txt";
    MakeFile(name);
    const std::string stream = FlattenFile(name);
    // The fork's size field must follow the cut name, not the real one: 74 fixed bytes and 63 name
    // bytes make 137.
    EXPECT_EQ(stream.substr(kInfoFork + kFlatForkDataSize, 4), BE32(137));
    EXPECT_EQ(stream.substr(kInfoData + kFlatInfoNameLength, 2), Bytes({0, 63}));
    EXPECT_EQ(stream.substr(kInfoData + kFlatInfoName, 63), std::string(63, 'n'));
    EXPECT_EQ(stream.size(), kStreamHeads + 137u);
}

TEST_F(Flatten, AnyBufferSizeGivesTheSameBytes)
{
    MakeFile("f.gif", Pattern(300));
    // The buffer is far larger than the stream, so a single call produces the reference that the
    // small buffers are compared with.
    const std::string whole = FlattenFile("f.gif", 100000);
    // 56 + 74 + 5 + 300 = 435 bytes. The buffer sizes below depend on this number.
    ASSERT_EQ(whole.size(), kStreamHeads + kFlatInfoFixedSize + 5u + 300u);
    // 135 ends exactly where the file's contents begin, 434 leaves one byte for a second call, and
    // 435 takes the stream in one full buffer. 1, 3 and 435 divide the length, so those runs end
    // with a call that returns 0.
    for (Uint32 chunk : {1u, 2u, 3u, 7u, 16u, 23u, 24u, 25u, 64u, 135u, 434u, 435u}) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(FlattenFile("f.gif", chunk), whole);
    }
}

TEST_F(Flatten, UnflattensAnySplitIntoTheSameFile)
{
    const std::string contents = Pattern(200);
    MakeFile("source.dat", contents);
    const std::string stream = FlattenFile("source.dat");
    EXPECT_EQ(Unflatten(stream), contents);

    // The range leaves out 0 and the full size, so both pieces hold at least one byte. Every
    // boundary inside heads, INFO and contents is crossed once.
    for (size_t cut = 1; cut < stream.size(); cut++) {
        SCOPED_TRACE(cut);
        // ASSERT stops at the first bad offset, which the trace names, instead of reporting
        // hundreds of similar failures.
        ASSERT_EQ(Unflatten(stream, {cut}), contents);
    }

    // One byte per call.
    MakeFile("received");
    StFileSysRef ref(Ref("received"));
    UFileSys::StartUnflatten(ref);
    // The byte lives in the loop variable, so the stream has to take it before the call returns; a
    // pointer kept for later would see the next byte.
    for (char c : stream)
        ASSERT_TRUE(UFileSys::ProcessUnflatten(ref, &c, 1));
    UFileSys::StopUnflatten(ref);
    EXPECT_EQ(Contents("received"), contents);
}

TEST_F(Flatten, SkipsOtherForksAndOverlongInfo)
{
    // INFO is given 700 bytes, far more than the 137 a sender here writes at most, and an unknown
    // fork stands before DATA. The bytes of both have to be counted off exactly, or DATA's head
    // would be read from the wrong place.
    const std::string stream = Head() + Fork(kFlatForkInfo, std::string(700, 'i')) + Fork('MACR', std::string(33, 'r'))
                               + Fork(kFlatForkData, "payload");
    EXPECT_EQ(Unflatten(stream), "payload");
    // The first two cuts fall one byte before and one byte after the limit of the INFO bytes that
    // are kept. The third lies 20 bytes past the INFO data, inside the MACR fork.
    EXPECT_EQ(Unflatten(stream, {kInfoData + kFlatInfoKept - 1, kInfoData + kFlatInfoKept + 1, kInfoData + 700 + 20}), "payload");
}

TEST_F(Flatten, RejectsBadHeadersOnlyOnceAByteBeyondThemArrives)
{
    // The first two rows are wrong in the stream's own head, the third in the head of the INFO
    // fork, so checkedAt differs.
    struct Row {
        std::string stream;
        size_t checkedAt;   // the stream's length up to the end of the bad header
        SErrorCode failure;
    } rows[] = {
        {Head(2) + Fork(kFlatForkInfo, Info("x")), kFlatHeadSize, kErrBadVersion},
        {"FILQ" + Head().substr(4) + Fork(kFlatForkInfo, Info("x")), kFlatHeadSize, kErrBadFormat},
        {Head() + Fork(kFlatForkInfo, Info("x"), 1), kInfoData, kErrBadFormat},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Printable(row.stream.substr(0, 8)));
        MakeFile("bad");
        StFileSysRef ref(Ref("bad"));
        UFileSys::StartUnflatten(ref);
        // Up to and including the last byte of the bad header the call still succeeds. The header
        // is judged when the next byte comes.
        EXPECT_TRUE(UFileSys::ProcessUnflatten(ref, row.stream.data(), Uint32(row.checkedAt)));
        EXPECT_EQ(RaisedBy([&] { UFileSys::ProcessUnflatten(ref, row.stream.data() + row.checkedAt, 1); }),
                  row.failure);
        // The stream stays where it failed.
        EXPECT_EQ(RaisedBy([&] { UFileSys::ProcessUnflatten(ref, row.stream.data() + row.checkedAt, 1); }),
                  row.failure);
        // Release takes the reference out of its holder, so it is disposed of once. This also
        // shows that a failed stream can be given up without StopUnflatten.
        UFileSys::Dispose(ref.Release());
        Remove("bad");
    }
}

TEST_F(Flatten, ResumesTheSenderFromTheReceiversRecord)
{
    const std::string contents = Pattern(600);
    MakeFile("big.dat", contents);
    // Plays the sender: takes the receiver's record and returns what would be sent. A new
    // reference for each record keeps the cases independent, and the announced size must fit the
    // shortened stream too.
    auto resumed = [&](const std::string& inRecord) {
        StFileSysRef ref(Ref("big.dat"));
        UFileSys::ResumeFlatten(ref, inRecord.data(), Uint32(inRecord.size()));
        const Uint32 size = UFileSys::GetFlattenSize(ref);
        const std::string stream = FlattenAll(ref, 64);
        EXPECT_EQ(stream.size(), size);
        return stream;
    };
    const std::string full = FlattenFile("big.dat");
    // Everything ahead of the DATA fork, with 7 for the length of "big.dat". A resumed stream
    // repeats this part in full and shortens only DATA.
    const std::string infoPart = full.substr(0, kInfoData + kFlatInfoFixedSize + 7);

    EXPECT_EQ(resumed(Resume(0)), full);
    // The DATA head announces the 500 bytes still to come, not the file's 600.
    EXPECT_EQ(resumed(Resume(100)), infoPart + Fork(kFlatForkData, contents.substr(100)));
    // An offset past the 600 bytes gives an empty DATA fork instead of an error.
    EXPECT_EQ(resumed(Resume(1000)), infoPart + Fork(kFlatForkData, ""));
    EXPECT_EQ(resumed(Resume(100, 1, kFlatForkInfo)), full) << "no DATA entry sends the whole file";
    // The count says 9 but the record holds one entry; reading stops at the record's end and that
    // entry still counts.
    EXPECT_EQ(resumed(Resume(100, 9)), infoPart + Fork(kFlatForkData, contents.substr(100)))
        << "entries beyond the record are not read";
    EXPECT_EQ(resumed(Resume(100, 0)), full);

    StFileSysRef ref(Ref("big.dat"));
    const std::string good = Resume(0);
    // One byte less than the part before the entries is refused as an argument, before any field
    // is judged.
    EXPECT_EQ(RaisedBy([&] { UFileSys::ResumeFlatten(ref, good.data(), kFlatResumeEntries - 1); }), kErrBadArgument);
    const std::string badMagic = "RFLX" + good.substr(4);
    EXPECT_EQ(RaisedBy([&] { UFileSys::ResumeFlatten(ref, badMagic.data(), kFlatResumeWrittenSize); }), kErrBadFormat);
    // The two bytes after the magic hold the version, big-endian. The magic is right here, so the
    // version alone causes the failure.
    const std::string badVersion = "RFLT" + Bytes({0, 2}) + good.substr(6);
    EXPECT_EQ(RaisedBy([&] { UFileSys::ResumeFlatten(ref, badVersion.data(), kFlatResumeWrittenSize); }), kErrBadVersion);
    // Three refused records have left the reference without a started stream.
    EXPECT_FALSE(UFileSys::IsFlattening(ref));
}

TEST_F(Flatten, ResumesAPartialDownloadWhereItStopped)
{
    const std::string contents = Pattern(5000);
    MakeFile("whole.dat", contents);
    // The part file holds the first 4096 of 5000 bytes, so 904 remain.
    MakeFile("part.qpf", contents.substr(0, 4096));

    StFileSysRef part(Ref("part.qpf"));
    // This both builds the record for the sender and readies the part file to receive, so no
    // StartUnflatten follows. The caller owns the record and disposes of it.
    THdlObj* record = UFileSys::ResumeUnflatten(part);
    ASSERT_EQ(UMemory::GetSize(record), kFlatResumeWrittenSize);
    // The copy is made while the block is locked, so the bytes stay usable after the unlock and
    // the later Dispose.
    const std::string bytes((const char*)UMemory::Lock(record), kFlatResumeWrittenSize);
    UMemory::Unlock(record);
    EXPECT_EQ(bytes, Resume(4096));

    StFileSysRef whole(Ref("whole.dat"));
    UFileSys::ResumeFlatten(whole, bytes.data(), kFlatResumeWrittenSize);
    const std::string rest = FlattenAll(whole, 1000);
    UMemory::Dispose(record);
    UFileSys::ProcessUnflatten(part, rest.data(), Uint32(rest.size()));
    UFileSys::StopUnflatten(part);
    // The 904 new bytes must follow the 4096 old ones; writing from the start would damage the
    // file's beginning.
    EXPECT_EQ(Contents("part.qpf"), contents);
}

TEST_F(Flatten, RefusesStreamsInTheWrongState)
{
    MakeFile("f", "abc");
    StFileSysRef ref(Ref("f"));
    char buffer[8];
    // No stream has been started, so asking for bytes or a size, or bringing bytes, is a wrong
    // state.
    EXPECT_EQ(RaisedBy([&] { UFileSys::ProcessFlatten(ref, buffer, 8); }), kErrWrongState);
    EXPECT_EQ(RaisedBy([&] { UFileSys::GetFlattenSize(ref); }), kErrWrongState);
    EXPECT_EQ(RaisedBy([&] { UFileSys::ProcessUnflatten(ref, buffer, 8); }), kErrWrongState);
    // Stopping is allowed without a stream and even without a reference, so cleanup code needs no
    // check. Starting or feeding a null reference raises.
    UFileSys::StopUnflatten(ref);
    UFileSys::StopUnflatten(nullptr);
    EXPECT_FALSE(UFileSys::IsFlattening(nullptr));
    EXPECT_EQ(RaisedBy([] { UFileSys::StartFlatten(nullptr); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([] { UFileSys::ProcessUnflatten(nullptr, nullptr, 0); }), kErrBadArgument);

    // A file opened for ordinary reading cannot also carry a stream, in either direction, until it
    // is closed.
    UFileSys::Open(ref, fsPerm_Read);
    EXPECT_EQ(RaisedBy([&] { UFileSys::StartFlatten(ref); }), kErrWrongState);
    EXPECT_EQ(RaisedBy([&] { UFileSys::StartUnflatten(ref); }), kErrWrongState);
    EXPECT_EQ(RaisedBy([&] { UFileSys::ResumeUnflatten(ref); }), kErrWrongState);
    UFileSys::Close(ref);

    UFileSys::StartFlatten(ref);
    EXPECT_TRUE(UFileSys::IsFlattening(ref));
    // Close also ends a running stream, with no separate stop.
    UFileSys::Close(ref);
    EXPECT_FALSE(UFileSys::IsFlattening(ref));

    // A file that cannot be opened leaves the reference as it was.
    StFileSysRef missing(Ref("missing"));
    EXPECT_EQ(RaisedBy([&] { UFileSys::StartFlatten(missing); }), kErrFileNotFound);
    EXPECT_EQ(RaisedBy([&] { UFileSys::StartUnflatten(missing); }), kErrFileNotFound);
    EXPECT_EQ(RaisedBy([&] { UFileSys::ResumeUnflatten(missing); }), kErrFileNotFound);
    EXPECT_FALSE(UFileSys::IsFlattening(missing));
    // Read reports a wrong state, which shows that the failed starts did not leave the reference
    // open.
    EXPECT_EQ(RaisedBy([&] { UFileSys::Read(missing, 0, buffer, 1); }), kErrWrongState);
}
