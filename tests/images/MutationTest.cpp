// Malformed pictures of every format: truncated, bit-flipped and with sizes blown up, fed in
// pieces from memory that ends at a page the process may not touch. None may crash, hang or
// read beyond the bytes handed in; each ends complete, waiting or with a decoding error.
#include "Win32(W).h"

#include "PictureBuilders.h"
#include "PictureFiles.h"
#include "CDecompressImage.h"
#include "UGraphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

namespace {

// Room for a picture whose last byte lies just before an inaccessible page.
class GuardedBytes {
public:
    explicit GuardedBytes(Uint32 inSize)
    {
        SYSTEM_INFO info;
        ::GetSystemInfo(&info);
        mRoom = (inSize + info.dwPageSize - 1) / info.dwPageSize * info.dwPageSize;
        mBase = static_cast<Uint8*>(::VirtualAlloc(nullptr, mRoom + info.dwPageSize, MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        ::VirtualProtect(mBase + mRoom, info.dwPageSize, PAGE_NOACCESS, &old);
    }
    ~GuardedBytes() { ::VirtualFree(mBase, 0, MEM_RELEASE); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    // The first count bytes, ending at the guard page.
    const Uint8* Place(const std::string& inBytes, Uint32 inCount)
    {
        Uint8* at = mBase + mRoom - inCount;
        std::memmove(at, inBytes.data(), inCount);
        return at;
    }

private:
    Uint32 mRoom;
    Uint8* mBase;
};

class Mutator {
public:
    explicit Mutator(Uint32 inSeed) : mRandom(inSeed) {}

    Uint32 Below(Uint32 inLimit) { return inLimit ? mRandom() % inLimit : 0; }

    // Truncated, bit-flipped or with a 16- or 32-bit field blown up in either byte order.
    std::string Mutate(std::string inBytes)
    {
        static const Uint32 kSizes[] = {0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 0x10000, 0xFFFF, 600, 1, 0};
        const Uint32 rounds = 1 + Below(3);
        for (Uint32 r = 0; r < rounds && inBytes.size() >= 4; r++) {
            const Uint32 at = Below(Uint32(inBytes.size()) - 3);
            switch (Below(5)) {
                case 0:
                    inBytes.resize(Below(Uint32(inBytes.size())));
                    break;
                case 1:
                case 2:
                    for (Uint32 i = 1 + Below(4); i > 0; i--)
                        inBytes[Below(Uint32(inBytes.size()))] ^= char(1 << Below(8));
                    break;
                case 3:
                    if (Below(2))
                        WriteBE32(&inBytes[at], kSizes[Below(8)]);
                    else {
                        std::string little;
                        PutLittle32(little, kSizes[Below(8)]);
                        inBytes.replace(at, 4, little);
                    }
                    break;
                default:
                    WriteBE16(&inBytes[at], Uint16(Below(2) ? 0xFFFF - Below(3) : Below(3)));
                    break;
            }
        }
        return inBytes;
    }

private:
    std::mt19937 mRandom;
};

struct SOutcomes {
    Uint32 complete = 0, failed = 0, unfinished = 0;    // unfinished: still waiting for bytes
};

// Fed in random pieces until all has arrived, then a few calls more.
void Feed(const std::string& inKind, const std::string& inBytes, Mutator& ioRandom, GuardedBytes& ioRoom,
          SOutcomes& ioOutcomes)
{
    const Uint32 total = Uint32(inBytes.size());
    // now and then the owner announces more than will come
    const Uint32 announced = ioRandom.Below(8) == 0 ? total + 1 + ioRandom.Below(5000) : total;
    try {
        std::unique_ptr<CDecompressImage> decoder(NewDecoder(inKind, announced));
        // once all has arrived, a GIF still gives one image a call
        Uint32 have = 0, extra = 0;
        while (!decoder->IsComplete() && extra < 64) {
            if (have < total)
                have += 1 + ioRandom.Below(ioRandom.Below(2) ? 16 : 2048);
            if (have >= total) {
                have = total;
                extra++;
            }
            decoder->Decompress(ioRoom.Place(inBytes, have), have);
        }
        if (decoder->IsComplete())
            ioOutcomes.complete++;
        else
            ioOutcomes.unfinished++;
        UGraphics::DisposeImage(decoder->DetachImagePtr());
    } catch (const CErrorMessage&) {
        ioOutcomes.failed++;
    }
}

class MalformedPictures : public testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { UGraphics::Init(); }
};

// The smallest few pictures of the kind start the mutations.
std::vector<std::string> Samples(const char* inKind)
{
    std::vector<std::string> samples;
    for (const SPicture& p : PictureFiles::ListKind(inKind)) {
        std::string bytes = PictureFiles::Read(p.name);
        if (bytes.size() <= 6000)
            samples.push_back(bytes);
    }
    return samples;
}

TEST_P(MalformedPictures, EndInAnErrorOrAPictureNeverBeyondTheirBytes)
{
    std::string error;
    PictureFiles::List(error);
    ASSERT_EQ(error, "");
    const std::vector<std::string> samples = Samples(GetParam());
    ASSERT_GE(samples.size(), 2u);
    Mutator random(20261217);
    GuardedBytes room(64 * 1024);
    SOutcomes outcomes;
    const Uint32 kPictures = 20000;
    for (Uint32 i = 0; i < kPictures; i++) {
        const std::string& sample = samples[i % samples.size()];
        Feed(GetParam(), random.Mutate(sample.substr(0, 64 * 1024)), random, room, outcomes);
    }
    EXPECT_GT(outcomes.complete, kPictures / 50) << "too few mutations decoded: the test shows little";
    EXPECT_GT(outcomes.failed, kPictures / 50) << "too few mutations refused: the test shows little";
}

INSTANTIATE_TEST_SUITE_P(Kinds, MalformedPictures, testing::Values("gif", "jpeg", "bmp", "pict"),
                         [](const testing::TestParamInfo<const char*>& inInfo) { return std::string(inInfo.param); });

} // namespace
