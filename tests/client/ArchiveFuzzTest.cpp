// Truncated, bit-flipped and size-inflated archives through the decoder, every piece read from memory that ends at a
// page the process may not touch.
#include "ArchiveScratch.h"
#include "ArchiveWriter.h"
#include "GuardedBytes.h"

namespace {

// Every kind of item and block, small enough that mutations hit each part often.
std::string SampleArchive()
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
    GuardedBytes guard(16);
    Mutator mutator(20261217);
    const std::string sample = SampleArchive();
    ASSERT_LT(sample.size(), guard.Room());
    Uint32 failed = 0, done = 0, more = 0;
    for (int round = 0; round < 6000; round++) {
        const std::string bytes = mutator.Mutate(sample);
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
