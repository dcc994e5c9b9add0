// The client's message boxes in Data/quorvel.dat: every box its commands show is there, well
// formed, and asks for exactly the parameters its callers pass.
#include <gtest/gtest.h>

#include <string>

#include "MsgBoxFormat.h"
#include "URez.h"

namespace {

// Checks the listed boxes of the client's resource file as raw items, without opening a window.
// The suite first puts the file on the search chain; then each case finds its item by id, copies
// the bytes out, releases the item and walks the copy: a fixed header, then a run of
// length-prefixed texts. The message's placeholders and the number of buttons the texts imply are
// compared with the table.
struct SBoxCase {
    Int32 id;
    const char* conversions;     // the message's placeholders in order, as their letters
    int buttons;
};

class ClientMsgBox : public testing::TestWithParam<SBoxCase> {
protected:
    static void SetUpTestSuite()
    {
        // The first byte is the path's length, 17. The literal is split after it because the D and
        // a of "Data" would otherwise be read as more hex digits.
        URez::AddProgramFileToSearchChain(reinterpret_cast<const Uint8*>("\x11" "Data//quorvel.dat"));
    }
};

// The conversions of a format ("%#s" gives "#s", "%%" nothing).
std::string Conversions(const std::string& inFormat)
{
    std::string found;
    for (size_t i = 0; i < inFormat.size(); i++) {
        if (inFormat[i] != '%')
            continue;
        if (++i < inFormat.size() && inFormat[i] == '%')
            continue;
        // Flags, width, precision and length letters are skipped and only # is kept, so "%s of
        // %#s" gives "s#s" and "%-3hd" gives "d".
        while (i < inFormat.size() && std::string("-+ #0123456789.*hlL").find(inFormat[i]) != std::string::npos)
            found += inFormat[i++] == '#' ? "#" : "";
        if (i < inFormat.size())
            found += inFormat[i];
    }
    return found;
}

TEST_P(ClientMsgBox, IsWellFormedAndTakesItsCallersParameters)
{
    const SBoxCase& c = GetParam();
    TRezObj* rez = URez::SearchChain(kMsgBoxRezType, c.id);
    ASSERT_NE(rez, nullptr);
    THdlObj* item = URez::LoadItem(rez, kMsgBoxRezType, c.id);
    const Uint32 size = UMemory::GetSize(item);
    std::string bytes(size, '\0');
    UMemory::Read(item, 0, bytes.data(), size);
    // Released before the checks below, since a failing ASSERT leaves the test at once.
    URez::ReleaseItem(rez, kMsgBoxRezType, c.id);

    ASSERT_GE(size, kMsgBoxHeaderSize);
    const Int16 icon = Int16(ReadBE16(bytes.data() + kMsgBoxIconOffset));
    EXPECT_GE(icon, 1000);
    EXPECT_LE(icon, 1003);
    std::string texts[kMsgBoxTextCount];
    size_t offset = kMsgBoxHeaderSize;
    for (std::string& text : texts) {
        // The length byte itself must lie inside the item before it is read; the next ASSERT then
        // does the same for the characters it promises.
        ASSERT_LT(offset, bytes.size());
        const Uint8 length = Uint8(bytes[offset]);
        ASSERT_LE(offset + 1 + length, bytes.size());
        text = bytes.substr(offset + 1, length);
        offset += 1 + length;
    }
    EXPECT_EQ(offset, bytes.size());
    EXPECT_FALSE(texts[0].empty()) << "a title";
    EXPECT_EQ(Conversions(texts[1]), c.conversions) << texts[1];
    // A third button counts only behind a second one, and an empty first title still means one
    // button.
    const int buttons = texts[2].empty() ? 1 : texts[3].empty() ? 1 : texts[4].empty() ? 2 : 3;
    EXPECT_EQ(buttons, c.buttons);
}

INSTANTIATE_TEST_SUITE_P(Boxes, ClientMsgBox, testing::Values(
    SBoxCase{128, "", 1}, SBoxCase{129, "", 1}, SBoxCase{131, "", 1}, SBoxCase{132, "", 1},
    SBoxCase{133, "#s", 3}, SBoxCase{134, "#s", 2}, SBoxCase{135, "", 1}, SBoxCase{137, "#s", 1},
    SBoxCase{138, "", 1}, SBoxCase{139, "#s", 1}, SBoxCase{140, "#s", 2}, SBoxCase{142, "#s", 1},
    SBoxCase{143, "#s", 1}, SBoxCase{144, "#s", 2}, SBoxCase{146, "", 1}, SBoxCase{147, "#s", 2},
    SBoxCase{148, "", 1}, SBoxCase{149, "#s", 2}, SBoxCase{151, "#s", 2}, SBoxCase{160, "s#s", 2},
    SBoxCase{161, "", 3}, SBoxCase{162, "", 2}, SBoxCase{163, "#s", 3}),
    [](const testing::TestParamInfo<SBoxCase>& i) { return std::to_string(i.param.id); });

} // namespace
