// Zlib decompression of UZLibCompress.h: streams fed in pieces, the end of the stream, corrupt data.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "RezFixture.h"
#include "UZLibCompress.h"

namespace {

// Text is packed with zlib itself and unpacked through UZlibDecompress, so the library serves as
// the reference. An Inflater owns one decompression object, which keeps the stream's state from
// one Feed to the next; a test that needs a fresh stream makes a new Inflater. Feed joins the
// blocks that Decompress returns and disposes of each, while errors pass through it to RaisedBy.
typedef std::vector<Uint8> Bytes;

Bytes Compress(const std::string& inText)
{
    // Holds the buffer's capacity going in and the packed length coming out, hence the resize
    // below.
    uLongf size = compressBound(uLong(inText.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, reinterpret_cast<const Bytef*>(inText.data()),
                        uLong(inText.size()), 9), Z_OK);
    out.resize(size);
    return out;
}

std::string SampleText()
{
    std::string s;
    // Gives 0, 919, 838 and so on; the numbers repeat after 1000 lines, so the text packs well
    // without being uniform.
    for (int i = 0; i < 3000; i++)
        s += "line " + std::to_string(i * 7919 % 1000) + " of the sample\r";
    return s;
}

// Feeds the stream in pieces of the given size; collects what each call returns.
struct Inflater {
    TZDecompressObj* z = UZlibDecompress::New();
    ~Inflater() { UZlibDecompress::Dispose(z); }

    // The piece size must not be zero, or the loop would not advance. The last piece may be
    // shorter: 8 bytes in pieces of 3 go in as 3, 3 and 2.
    std::string Feed(const Uint8* inData, size_t inSize, size_t inPiece, int* outNulls = nullptr)
    {
        std::string out;
        for (size_t at = 0; at < inSize; at += inPiece) {
            Uint32 n = Uint32(std::min(inPiece, inSize - at));
            // A value that cannot pass for a result, so the check for 0 proves that Decompress
            // wrote it.
            Uint32 produced = 12345;
            TPtrObj* block = UZlibDecompress::Decompress(z, inData + at, n, produced);
            if (!block) {
                EXPECT_EQ(produced, 0u);
                if (outNulls)
                    ++*outNulls;
                continue;
            }
            out.append(static_cast<const char*>(block), produced);
            UMemory::Dispose(block);
        }
        return out;
    }
    std::string Feed(const Bytes& inData, size_t inPiece) { return Feed(inData.data(), inData.size(), inPiece); }
};

TEST(UZlib, AnyPieceSizeGivesTheSameBytes)
{
    const std::string text = SampleText();
    const Bytes packed = Compress(text);
    for (size_t piece : {packed.size(), size_t(1), size_t(7), size_t(1000)}) {
        SCOPED_TRACE(piece);
        Inflater z;
        EXPECT_EQ(z.Feed(packed, piece), text);
    }
}

TEST(UZlib, PiecesThatProduceNothingOrOneByte)
{
    const Bytes packed = Compress("x");
    Inflater z;
    int nulls = 0;
    EXPECT_EQ(z.Feed(packed.data(), 2, 2, &nulls), "");   // the stream header alone
    EXPECT_EQ(nulls, 1);
    Uint32 produced = 0;
    // Goes on with the same stream where the two header bytes ended.
    TPtrObj* block = UZlibDecompress::Decompress(z.z, packed.data() + 2, Uint32(packed.size() - 2), produced);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(produced, 1u);
    EXPECT_EQ(*static_cast<Uint8*>(block), 'x');
    UMemory::Dispose(block);
}

TEST(UZlib, LargeOutputFromASmallPiece)
{
    // 3 MB of zeros pack into far less than one piece, so a single call has to return the whole
    // output.
    const std::string zeros(3 << 20, '\0');
    Inflater z;
    EXPECT_EQ(z.Feed(Compress(zeros), 1 << 20), zeros);
}

TEST(UZlib, NothingMayFollowTheEndOfTheStream)
{
    Bytes packed = Compress("hello");
    Bytes trailing = packed;
    trailing.push_back(0);
    {
        Inflater z;
        EXPECT_EQ(RaisedBy([&] { z.Feed(trailing, trailing.size()); }), kErrBadFormat);
    }
    Inflater z;
    EXPECT_EQ(z.Feed(packed, packed.size()), "hello");
    Uint32 produced = 7;
    // After the end, empty input is still accepted and yields nothing; real bytes raise, as the
    // last line shows.
    EXPECT_EQ(UZlibDecompress::Decompress(z.z, nullptr, 0, produced), nullptr);
    EXPECT_EQ(produced, 0u);
    EXPECT_EQ(RaisedBy([&] { z.Feed(packed, 3); }), kErrBadFormat);
}

TEST(UZlib, ArgumentsAndAStreamThatCannotStart)
{
    Uint32 produced;
    EXPECT_EQ(RaisedBy([&] { UZlibDecompress::Decompress(nullptr, "x", 1, produced); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([] { UZlibDecompress::Dispose(nullptr); }), kErrBadArgument);
    _gZLFailAllocations = 1;
    EXPECT_EQ(RaisedBy([] { UZlibDecompress::New(); }), kErrOutOfMemory);
    // Must go back to 0, or later allocations would fail too.
    _gZLFailAllocations = 0;
}

// Cut, bit-flipped and length-inflated streams, whole and in pieces: each either decodes
// (a cut stream simply stops early) or ends in (1,8); none runs away.
TEST(UZlib, MalformedStreamsEndInTheDefinedError)
{
    const std::string text = "stored and packed: " + std::string(40, 'a') + "0123456789";
    Bytes packed = Compress(text);
    // a stored block: header, LEN and its complement, the bytes, then the checksum
    Bytes stored = {0x78, 0x01, 0x01, 5, 0, Uint8(~5), 0xFF, 'h', 'e', 'l', 'l', 'o'};
    // The text starts at offset 7, after two header bytes, one block byte and four length bytes.
    // The checksum follows with its high byte first: 06 2C 02 15 for "hello".
    uLong adler = adler32(1, stored.data() + 7, 5);
    for (int i = 3; i >= 0; i--)
        stored.push_back(Uint8(adler >> (8 * i)));

    std::vector<Bytes> variants;
    for (const Bytes* base : {&packed, &stored}) {
        for (size_t n = 1; n < base->size(); n++)
            variants.emplace_back(base->begin(), base->begin() + n);
        for (size_t bit = 0; bit < base->size() * 8; bit++) {
            variants.push_back(*base);
            // Bit 13, for example, is mask 0x20 in byte 1.
            variants.back()[bit / 8] ^= Uint8(1u << (bit % 8));
        }
    }
    for (Uint8 len : {6, 0xFF}) {           // LEN grown beyond the data, complement kept or not
        variants.push_back(stored);
        variants.back()[3] = len;
        variants.push_back(variants.back());
        // Now length and complement agree, so the length itself must be found too large: 6 takes
        // the first checksum byte as data and leaves three for the checksum.
        variants.back()[5] = Uint8(~len);
    }

    for (const Bytes& v : variants) {
        for (size_t piece : {v.size(), size_t(3)}) {
            // A new stream for each run, since an error or an end would carry over; the Inflater
            // is disposed of even when Feed raises.
            const SErrorCode raised = RaisedBy([&] {
                Inflater z;
                EXPECT_LE(z.Feed(v, piece).size(), 64 * 1024u);
            });
            EXPECT_TRUE(raised == kNothingRaised || raised == kErrBadFormat) << testing::PrintToString(raised);
        }
    }
}

} // namespace
