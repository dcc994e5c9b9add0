// Malformed input through the file unit's parsers: truncated, bit-flipped and length-inflated streams, resume
// records, path data and listings, each read from memory that ends at a page the process may not touch.
#include "FlattenedBytes.h"
#include "GuardedBytes.h"
#include "UFileSysScratch.h"

#include <cstring>
#include <vector>

namespace {

// Lengths near the sent file's own and at the limits.
const std::vector<Uint32> kSizes32 = {0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 0x10000, 600, 1};
// Top of the 16-bit range: adding 3 to 0xFFFD in a Uint16 already wraps to 0.
const std::vector<Uint16> kSizes16 = {0xFFFF, 0xFFFE, 0xFFFD};

// No error counts as a pass too, because a mutation can leave the stream acceptable or cut it
// short where the parser is still waiting for bytes.
bool IsStreamError(SErrorCode inFailure)
{
    return inFailure == kErrBadVersion || inFailure == kErrBadFormat
           || inFailure == kErrBadSize || inFailure == kNothingRaised;
}

} // namespace

class MalformedInput : public ScratchFolder {};

TEST_F(MalformedInput, StreamsEndInTheirErrorsAndWriteOnlyWhatArrived)
{
    using namespace flattened;
    const std::string valid = Head() + Fork(kFlatForkInfo, Info("a.txt")) + Fork('MACR', "resource")
                              + Fork(kFlatForkData, std::string(40, 'd'));
    Mutator mutator(20240611, kSizes32, kSizes16);
    GuardedBytes guarded;
    MakeFile("out");
    StFileSysRef ref(Ref("out"));

    for (int i = 0; i < 3000; i++) {
        const std::string stream = mutator.Mutate(valid);
        UFileSys::StartUnflatten(ref);
        // All rounds share one file. Without emptying it, bytes from an earlier round would count
        // against the size limit checked below.
        UFileSys::SetSize(ref, 0);
        const auto failure = RaisedBy([&] {
            Uint32 at = 0;
            while (at < stream.size()) {
                // Pieces run from 1 byte to all that is left, so headers get split at arbitrary
                // places and the loop advances each time. With 10 bytes left, n is 1 to 10.
                const Uint32 n = 1 + mutator.Below(Uint32(stream.size()) - at);
                const Uint8* piece = guarded.Place(stream.substr(at, n));
                ASSERT_TRUE(UFileSys::ProcessUnflatten(ref, piece, n));
                at += n;
            }
        });
        ASSERT_TRUE(IsStreamError(failure)) << i << ": " << testing::PrintToString(failure);
        // An inflated length must not become file size: a fork that claims 0x7FFFFFFF bytes but
        // brings 40 may leave no more than the stream held.
        ASSERT_LE(UFileSys::GetSize(ref), stream.size()) << i;
        UFileSys::StopUnflatten(ref);
    }
}

TEST_F(MalformedInput, ResumeRecordsEndInTheirErrorsOrABoundedStream)
{
    MakeFile("sent.txt", std::string(600, 's'));
    const std::string valid = flattened::Resume(100);
    Mutator mutator(7, kSizes32, kSizes16);
    GuardedBytes guarded;
    StFileSysRef ref(Ref("sent.txt"));
    std::vector<Uint8> buffer(4096);

    for (int i = 0; i < 2000; i++) {
        const std::string record = mutator.Mutate(valid);
        const Uint8* placed = guarded.Place(record);
        const auto failure =
            RaisedBy([&] { UFileSys::ResumeFlatten(ref, placed, Uint32(record.size())); });
        if (failure != kNothingRaised) {
            ASSERT_TRUE(failure == kErrBadArgument || IsStreamError(failure)) << i;
            // A refused record must leave the reference idle, since the next round reuses it
            // without a Close.
            ASSERT_FALSE(UFileSys::IsFlattening(ref));
            continue;
        }
        const Uint32 size = UFileSys::GetFlattenSize(ref);
        // The last term is the whole file, so even a record that resumes from 0 must stay within
        // 738 bytes.
        ASSERT_LE(size, 56u + 74u + 8u + 600u);
        Uint32 total = 0;
        for (Uint32 n; (n = UFileSys::ProcessFlatten(ref, buffer.data(), 1 + mutator.Below(700))) != 0;)
            total += n;
        ASSERT_EQ(total, size) << i;
        UFileSys::Close(ref);
    }
}

TEST_F(MalformedInput, PathDataIsReadAndWrittenWithinItsBounds)
{
    static const char* kNames[] = {"a", "b", "..", ".", "", "CON", "a:b", "x\\y", "z/w", "l.lnk", "-ON", "a..b"};
    MakeFolder("a");
    MakeFolder("a\\b");
    MakeFolder("-ON");
    Mutator mutator(99, kSizes32, kSizes16);
    GuardedBytes guarded;
    char name[256];
    StFileSysRef folder(Ref(""));

    for (int i = 0; i < 4000; i++) {
        // A big-endian count, then for each element two zero bytes, a length byte and the name:
        // "a" and "b" give 00 02, 00 00 01 61, 00 00 01 62, ten bytes.
        std::string data(2, '\0');
        const Uint32 count = mutator.Below(5);
        WriteBE16(&data[0], Uint16(count));
        for (Uint32 e = 0; e < count; e++) {
            const std::string element = kNames[mutator.Below(12)];
            data += std::string(2, '\0') + char(element.size()) + element;
        }
        if (mutator.Below(2))
            data = mutator.Mutate(data);
        const Uint32 size = Uint32(data.size());

        const Uint8* placed = guarded.Place(data);
        UFileSys::GetPathTargetName(placed, size, name, sizeof(name));
        for (Uint32 depth = 0; depth < 6; depth++)
            ASSERT_LE(UFileSys::GetPathSize(placed, size, depth), size);

        Uint8* writable = guarded.Place(data);
        const auto failure = RaisedBy([&] { ASSERT_LE(UFileSys::ValidateFilePath(writable, size), size); });
        ASSERT_TRUE(failure == kNothingRaised || failure == kErrBadSize) << i;

        // Appending an element never writes past the room.
        const Uint32 room = size + mutator.Below(8);
        // In the layout above "name" needs 7 bytes, and the spare room is 0 to 7, so most rounds
        // have no space for it.
        Uint8* grown = guarded.Tail(room);
        std::memcpy(grown, data.data(), size);
        const auto appended = RaisedBy([&] { UFileSys::AppendToPath(grown, size, room, "name", 4, 0); });
        ASSERT_TRUE(appended.type == 0 || appended.type == 1) << i;

        if (i % 3 == 0) {
            Uint16 kind;
            TFileSysRefObj* ref = nullptr;
            // Raising is allowed here and leaves ref null; only a reference that was made has its
            // path checked.
            RaisedBy([&] {
                ref = UFileSys::New(folder, placed, size, mutator.Below(2) ? (const Uint8*)PStr("f") : nullptr,
                                    fsOption_ResolveAliases, &kind);
            });
            if (ref) {
                const std::string path = RefPath(ref);
                // The trailing separator matters: without it a sibling folder ending in "-10"
                // would pass for a root ending in "-1".
                ASSERT_EQ(path.substr(0, mRoot.size() + 1), mRoot + "\\") << i << ": " << path;
                ASSERT_EQ(path.find("\\..\\"), std::string::npos) << path;
                UFileSys::Dispose(ref);
            }
        }
    }

    for (int i = 0; i < 2000; i++) {
        std::string text(mutator.Below(40), '\0');
        // Half the characters come out as slashes and a quarter as dots, which gives many empty,
        // "." and ".." parts.
        for (char& c : text)
            c = "/./a"[mutator.Below(4)];
        const Uint32 room = mutator.Below(30);
        Uint8* out = guarded.Tail(room);
        const Uint32 size = UFileSys::ConvertUrlToPathData(guarded.Place(text), Uint32(text.size()), out, room);
        ASSERT_LE(size, room);
    }
}

TEST_F(MalformedInput, ListingsOfAnyBytesEndTheWalk)
{
    Mutator mutator(5);
    Uint8 name[256];
    for (int i = 0; i < 3000; i++) {
        std::string bytes(mutator.Below(200), '\0');
        for (char& c : bytes)
            c = char(mutator.Below(256));
        THdlObj* listing = UMemory::NewHandle(bytes.data(), Uint32(bytes.size()));
        // Two rounds in three start at 0; the rest start at 0 to 299, which can lie beyond the 199
        // bytes a listing has at most.
        Uint32 offset = mutator.Below(3) ? 0 : mutator.Below(300);
        Uint32 records = 0;
        for (Uint32 last = offset; UFileSys::GetListNext(listing, offset, name, nullptr, nullptr, nullptr, nullptr,
                                                         nullptr, nullptr);
             last = offset) {
            ASSERT_GT(offset, last);
            // Records are padded to a multiple of 4, so the last step may pass the end by up to 3
            // bytes.
            ASSERT_LE(offset, bytes.size() + 3);
            records++;
        }
        // The smallest record is 36 fixed bytes and a length byte, padded to 40, so 199 bytes can
        // yield at most 5.
        ASSERT_LE(records, bytes.size() / 40 + 1);
        UMemory::Dispose(listing);
    }
}
