// Truncated, bit-flipped and size-inflated archives through the decoder, every piece read from memory that ends at a
// page the process may not touch.
#include "ArchiveScratch.h"
#include "ArchiveWriter.h"

#include "Win32(W).h"

#include <cstring>
#include <random>

namespace {

// Bytes placed so that they end where an inaccessible page begins: reading one byte beyond
// them ends the test program.
class GuardedBytes {
public:
    GuardedBytes()
    {
        SYSTEM_INFO info;
        ::GetSystemInfo(&info);
        mRoom = 16 * info.dwPageSize;
        mBase = static_cast<Uint8*>(::VirtualAlloc(nullptr, mRoom + info.dwPageSize, MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        ::VirtualProtect(mBase + mRoom, info.dwPageSize, PAGE_NOACCESS, &old);
    }
    ~GuardedBytes() { ::VirtualFree(mBase, 0, MEM_RELEASE); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    const Uint8* Place(const char* inBytes, Uint32 inSize)
    {
        Uint8* at = mBase + mRoom - inSize;
        std::memcpy(at, inBytes, inSize);
        return at;
    }
    Uint32 Room() const { return mRoom; }

private:
    Uint32 mRoom;
    Uint8* mBase;
};

class Mutator {
public:
    explicit Mutator(Uint32 inSeed) : mRandom(inSeed) {}

    Uint32 Below(Uint32 inLimit) { return inLimit ? mRandom() % inLimit : 0; }

    // Cut short, bits flipped, or a 16- or 32-bit field blown up; one to three of these.
    std::string Mutate(std::string inBytes)
    {
        static const Uint32 kSizes32[] = {0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 0x10000, 2049, 0};
        static const Uint32 kSizes16[] = {0xFFFF, 0x8000, 2049, 0};
        for (Uint32 r = 1 + Below(3); r > 0 && !inBytes.empty(); r--) {
            const Uint32 size = Uint32(inBytes.size());
            switch (Below(4)) {
                case 0:
                    inBytes.resize(Below(size));
                    break;
                case 1:
                    for (Uint32 i = 1 + Below(4); i > 0; i--)
                        inBytes[Below(size)] ^= char(1 << Below(8));
                    break;
                case 2:
                    if (size >= 4)
                        WriteBE32(&inBytes[Below(size - 3)], kSizes32[Below(6)]);
                    break;
                default:
                    if (size >= 2)
                        WriteBE16(&inBytes[Below(size - 1)], Uint16(kSizes16[Below(4)]));
                    break;
            }
        }
        return inBytes;
    }

private:
    std::mt19937 mRandom;
};

// Every kind of item and block, small enough that mutations hit each part often.
std::string Seed()
{
    archive::Archive a;
    a.autoLaunch = 3;
    a.rsvd = "rs";
    archive::Item other{"note", archive::PathData({"n"}), "abc"};
    a.items = {archive::Folder({"d"}), archive::File({"d", "r.txt"}, "raw file"),
               archive::File({"z.bin"}, std::string(300, 'z') + "end", true), other};
    a.items[1].rsvd = "x";
    return archive::Write(a);
}

class ArchiveMutations : public ArchiveScratch {};

TEST_F(ArchiveMutations, EndInAnErrorOrAResultAndStayInTheFolder)
{
    GuardedBytes guard;
    Mutator mutator(20261217);
    const std::string seed = Seed();
    ASSERT_LT(seed.size(), guard.Room());
    Uint32 failed = 0, done = 0, more = 0;
    for (int round = 0; round < 6000; round++) {
        const std::string bytes = mutator.Mutate(seed);
        // Whole, or in pieces of one size that cut the heads in different places.
        const Uint32 piece = mutator.Below(2) ? Uint32(bytes.size()) : 1 + mutator.Below(40);
        try {
            CMyArchiveDecoder decoder(mFolder);
            Uint32 result = 0;
            for (Uint32 at = 0; at < bytes.size(); at += piece) {
                const Uint32 n = std::min<Uint32>(piece, Uint32(bytes.size()) - at);
                result = decoder.ProcessData(guard.Place(bytes.data() + at, n), n);
            }
            (result == CMyArchiveDecoder::result_Done ? done : more)++;
        } catch (const SError&) {
            failed++;
        }
        if (round % 500 == 499) {
            ASSERT_TRUE(NothingEscaped()) << "round " << round;
            Clear();
        }
    }
    EXPECT_TRUE(NothingEscaped());
    EXPECT_GT(failed, 1000u);
    EXPECT_GT(done, 500u);
    EXPECT_GT(more, 500u);
}

} // namespace
