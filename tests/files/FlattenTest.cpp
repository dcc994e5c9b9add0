// The flattened-file stream on real files: its bytes, any split of it in both directions, resuming, and bad streams.
#include "UFileSysScratch.h"

#include <cstring>

namespace {

std::string Bytes(std::initializer_list<int> inBytes)
{
    std::string s;
    for (int b : inBytes)
        s += char(b);
    return s;
}

std::string BE32(Uint32 inValue)
{
    return Bytes({int(inValue >> 24), int((inValue >> 16) & 255), int((inValue >> 8) & 255), int(inValue & 255)});
}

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
        const Uint32 n = UFileSys::ProcessFlatten(inRef, &buffer[0], inChunk);
        if (n == 0)
            break;
        out.append(buffer, 0, n);
        if (n < inChunk) {
            EXPECT_EQ(UFileSys::ProcessFlatten(inRef, &buffer[0], inChunk), 0u);
            break;
        }
    }
    return out;
}

std::string Header(int inVersion = 1)
{
    return "FILP" + Bytes({0, inVersion}) + std::string(16, '\0') + Bytes({0, 2});
}

std::string Fork(const std::string& inType, const std::string& inData, Uint32 inCompression = 0)
{
    return inType + BE32(inCompression) + BE32(0) + BE32(Uint32(inData.size())) + inData;
}

std::string Info(const std::string& inName)
{
    return "MWIN" + std::string("TEXTttxt") + std::string(58, '\0') + Bytes({0, int(inName.size())}) + inName
           + Bytes({0, 0});
}

} // namespace

class Flatten : public ScratchFolder {
protected:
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
        for (size_t cut : inCuts) {
            EXPECT_TRUE(UFileSys::ProcessUnflatten(ref, inStream.data() + at, Uint32(cut - at)));
            at = cut;
        }
        if (at < inStream.size()) {
            EXPECT_TRUE(UFileSys::ProcessUnflatten(ref, inStream.data() + at, Uint32(inStream.size() - at)));
        }
        EXPECT_FALSE(UFileSys::ProcessUnflatten(ref, nullptr, 0));
        UFileSys::StopUnflatten(ref);
        const std::string contents = Contents("received");
        Remove("received");
        return contents;
    }
};

TEST_F(Flatten, WritesHeaderInfoAndDataForks)
{
    MakeFile("a.txt");
    const std::string expected = Header() + Fork("INFO", Info("a.txt")) + Fork("DATA", "");
    const std::string stream = FlattenFile("a.txt");
    EXPECT_EQ(stream.size(), 135u);
    EXPECT_EQ(stream, expected);

    MakeFile("data.bin", "hello");
    const std::string data = FlattenFile("data.bin");
    EXPECT_EQ(data.substr(24 + 16 + 4, 8), "BINAdosa");
    EXPECT_EQ(data.substr(data.size() - 16 - 5), Fork("DATA", "hello"));
}

TEST_F(Flatten, CutsLongNamesTo63Bytes)
{
    const std::string name = std::string(100, 'n') + ".txt";
    MakeFile(name);
    const std::string stream = FlattenFile(name);
    EXPECT_EQ(stream.substr(24 + 12, 4), BE32(137));
    EXPECT_EQ(stream.substr(24 + 16 + 70, 2), Bytes({0, 63}));
    EXPECT_EQ(stream.substr(24 + 16 + 72, 63), std::string(63, 'n'));
    EXPECT_EQ(stream.size(), 56u + 137u);
}

TEST_F(Flatten, AnyBufferSizeGivesTheSameBytes)
{
    MakeFile("f.gif", Pattern(300));
    const std::string whole = FlattenFile("f.gif", 100000);
    ASSERT_EQ(whole.size(), 56u + 74u + 5u + 300u);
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

    for (size_t cut = 1; cut < stream.size(); cut++) {
        SCOPED_TRACE(cut);
        ASSERT_EQ(Unflatten(stream, {cut}), contents);
    }

    // One byte per call.
    MakeFile("received");
    StFileSysRef ref(Ref("received"));
    UFileSys::StartUnflatten(ref);
    for (char c : stream)
        ASSERT_TRUE(UFileSys::ProcessUnflatten(ref, &c, 1));
    UFileSys::StopUnflatten(ref);
    EXPECT_EQ(Contents("received"), contents);
}

TEST_F(Flatten, SkipsOtherForksAndOverlongInfo)
{
    const std::string stream = Header() + Fork("INFO", std::string(700, 'i')) + Fork("MACR", std::string(33, 'r'))
                               + Fork("DATA", "payload");
    EXPECT_EQ(Unflatten(stream), "payload");
    EXPECT_EQ(Unflatten(stream, {24 + 16 + 591, 24 + 16 + 593, 24 + 16 + 700 + 20}), "payload");
}

TEST_F(Flatten, RejectsBadHeadersOnlyOnceAByteBeyondThemArrives)
{
    struct Row {
        std::string stream;
        size_t checkedAt;   // the stream's length up to the end of the bad header
        SErrorCode failure;
    } rows[] = {
        {Header(2) + Fork("INFO", Info("x")), 24, kErrBadVersion},
        {"FILQ" + Header().substr(4) + Fork("INFO", Info("x")), 24, kErrBadFormat},
        {Header() + Fork("INFO", Info("x"), 1), 40, kErrBadFormat},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Printable(row.stream.substr(0, 8)));
        MakeFile("bad");
        StFileSysRef ref(Ref("bad"));
        UFileSys::StartUnflatten(ref);
        EXPECT_TRUE(UFileSys::ProcessUnflatten(ref, row.stream.data(), Uint32(row.checkedAt)));
        EXPECT_EQ(RaisedBy([&] { UFileSys::ProcessUnflatten(ref, row.stream.data() + row.checkedAt, 1); }),
                  row.failure);
        // The stream stays where it failed.
        EXPECT_EQ(RaisedBy([&] { UFileSys::ProcessUnflatten(ref, row.stream.data() + row.checkedAt, 1); }),
                  row.failure);
        UFileSys::Dispose(ref.Release());
        Remove("bad");
    }
}

TEST_F(Flatten, ResumesTheSenderFromTheReceiversRecord)
{
    const std::string contents = Pattern(600);
    MakeFile("big.dat", contents);
    auto record = [](Uint32 inPresent, int inCount = 2, const std::string& inType = "DATA") {
        return "RFLT" + Bytes({0, 1}) + std::string(34, '\0') + Bytes({0, inCount}) + inType + BE32(inPresent)
               + std::string(8, '\0');
    };
    auto resumed = [&](const std::string& inRecord) {
        StFileSysRef ref(Ref("big.dat"));
        UFileSys::ResumeFlatten(ref, inRecord.data(), Uint32(inRecord.size()));
        const Uint32 size = UFileSys::GetFlattenSize(ref);
        const std::string stream = FlattenAll(ref, 64);
        EXPECT_EQ(stream.size(), size);
        return stream;
    };
    const std::string full = FlattenFile("big.dat");
    const std::string infoPart = full.substr(0, 24 + 16 + 74 + 7);

    EXPECT_EQ(resumed(record(0)), full);
    EXPECT_EQ(resumed(record(100)), infoPart + Fork("DATA", contents.substr(100)));
    EXPECT_EQ(resumed(record(1000)), infoPart + Fork("DATA", ""));
    EXPECT_EQ(resumed(record(100, 1, "INFO")), full) << "no DATA entry sends the whole file";
    EXPECT_EQ(resumed(record(100, 9)), infoPart + Fork("DATA", contents.substr(100)))
        << "entries beyond the record are not read";
    EXPECT_EQ(resumed(record(100, 0)), full);

    StFileSysRef ref(Ref("big.dat"));
    const std::string good = record(0);
    EXPECT_EQ(RaisedBy([&] { UFileSys::ResumeFlatten(ref, good.data(), 41); }), kErrBadArgument);
    const std::string badMagic = "RFLX" + good.substr(4);
    EXPECT_EQ(RaisedBy([&] { UFileSys::ResumeFlatten(ref, badMagic.data(), 58); }), kErrBadFormat);
    const std::string badVersion = "RFLT" + Bytes({0, 2}) + good.substr(6);
    EXPECT_EQ(RaisedBy([&] { UFileSys::ResumeFlatten(ref, badVersion.data(), 58); }), kErrBadVersion);
    EXPECT_FALSE(UFileSys::IsFlattening(ref));
}

TEST_F(Flatten, ResumesAPartialDownloadWhereItStopped)
{
    const std::string contents = Pattern(5000);
    MakeFile("whole.dat", contents);
    MakeFile("part.qpf", contents.substr(0, 4096));

    StFileSysRef part(Ref("part.qpf"));
    THdlObj* record = UFileSys::ResumeUnflatten(part);
    ASSERT_EQ(UMemory::GetSize(record), 58u);
    const std::string bytes((const char*)UMemory::Lock(record), 58);
    UMemory::Unlock(record);
    EXPECT_EQ(bytes.substr(0, 6), "RFLT" + Bytes({0, 1}));
    EXPECT_EQ(bytes.substr(40, 2), Bytes({0, 2}));
    EXPECT_EQ(bytes.substr(42, 4), "DATA");
    EXPECT_EQ(bytes.substr(46, 4), Bytes({0, 0, 0x10, 0}));
    EXPECT_EQ(bytes.substr(50), std::string(8, '\0'));

    StFileSysRef whole(Ref("whole.dat"));
    UFileSys::ResumeFlatten(whole, bytes.data(), 58);
    const std::string rest = FlattenAll(whole, 1000);
    UMemory::Dispose(record);
    UFileSys::ProcessUnflatten(part, rest.data(), Uint32(rest.size()));
    UFileSys::StopUnflatten(part);
    EXPECT_EQ(Contents("part.qpf"), contents);
}

TEST_F(Flatten, RefusesStreamsInTheWrongState)
{
    MakeFile("f", "abc");
    StFileSysRef ref(Ref("f"));
    char buffer[8];
    EXPECT_EQ(RaisedBy([&] { UFileSys::ProcessFlatten(ref, buffer, 8); }), kErrWrongState);
    EXPECT_EQ(RaisedBy([&] { UFileSys::GetFlattenSize(ref); }), kErrWrongState);
    EXPECT_EQ(RaisedBy([&] { UFileSys::ProcessUnflatten(ref, buffer, 8); }), kErrWrongState);
    UFileSys::StopUnflatten(ref);
    UFileSys::StopUnflatten(nullptr);
    EXPECT_FALSE(UFileSys::IsFlattening(nullptr));
    EXPECT_EQ(RaisedBy([] { UFileSys::StartFlatten(nullptr); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([] { UFileSys::ProcessUnflatten(nullptr, nullptr, 0); }), kErrBadArgument);

    UFileSys::Open(ref, fsPerm_Read);
    EXPECT_EQ(RaisedBy([&] { UFileSys::StartFlatten(ref); }), kErrWrongState);
    EXPECT_EQ(RaisedBy([&] { UFileSys::StartUnflatten(ref); }), kErrWrongState);
    EXPECT_EQ(RaisedBy([&] { UFileSys::ResumeUnflatten(ref); }), kErrWrongState);
    UFileSys::Close(ref);

    UFileSys::StartFlatten(ref);
    EXPECT_TRUE(UFileSys::IsFlattening(ref));
    UFileSys::Close(ref);
    EXPECT_FALSE(UFileSys::IsFlattening(ref));

    // A file that cannot be opened leaves the reference as it was.
    StFileSysRef missing(Ref("missing"));
    EXPECT_EQ(RaisedBy([&] { UFileSys::StartFlatten(missing); }), kErrFileNotFound);
    EXPECT_EQ(RaisedBy([&] { UFileSys::StartUnflatten(missing); }), kErrFileNotFound);
    EXPECT_EQ(RaisedBy([&] { UFileSys::ResumeUnflatten(missing); }), kErrFileNotFound);
    EXPECT_FALSE(UFileSys::IsFlattening(missing));
    EXPECT_EQ(RaisedBy([&] { UFileSys::Read(missing, 0, buffer, 1); }), kErrWrongState);
}
