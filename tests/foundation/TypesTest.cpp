// Big-endian helpers of Types.h.
#include <gtest/gtest.h>
#include "Types.h"

TEST(ByteOrder, ReadsAndWritesBigEndianAtAnyAlignment)
{
    // Seven bytes hold a four-byte value at offset 1 and a two-byte one at offset 5, with none
    // spare.
    Uint8 buf[7] = {};
    WriteBE32(buf + 1, 0x01020304);
    WriteBE16(buf + 5, 0xA0B0);
    EXPECT_EQ(buf[1], 0x01);
    EXPECT_EQ(buf[4], 0x04);
    EXPECT_EQ(ReadBE32(buf + 1), 0x01020304u);
    EXPECT_EQ(ReadBE16(buf + 5), 0xA0B0);
}
