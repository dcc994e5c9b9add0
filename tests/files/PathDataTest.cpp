// Folder path data: measuring, reading, building and validating it, and references built from a peer's path data.
#include "UFileSysScratch.h"

#include <cstring>
#include <vector>

namespace {

typedef std::vector<std::string> Names;

// Builds a two-byte big-endian count, then per name two zero bytes, a length byte and the name.
// {"abc", "de"} gives 2 + 6 + 5 = 13 bytes. A count of 0 or more replaces the true one, to make
// data that lies about its elements.
std::string PathData(const Names& inNames, int inCount = -1)
{
    const int count = inCount < 0 ? int(inNames.size()) : inCount;
    std::string data{char(count >> 8), char(count & 255)};
    for (const std::string& name : inNames)
        data += std::string(2, '\0') + char(name.size()) + name;
    return data;
}

// The reverse of PathData. It trusts the count and the lengths without checking the size, so it
// may be given well-formed data only.
Names Elements(const std::string& inData)
{
    Names names;
    const Uint8* p = (const Uint8*)inData.data();
    size_t offset = 2;
    // The offset moves by 3 plus the name's length: for {"abc", "de"} it goes 2, 8, 13.
    for (unsigned i = 0; i < ReadBE16(p); i++) {
        names.push_back(inData.substr(offset + 3, p[offset + 2]));
        offset += 3 + p[offset + 2];
    }
    return names;
}

} // namespace

TEST(PathData, ReadsTheLastNameAndMeasuresLevels)
{
    const std::string data = PathData({"abc", "de"});
    ASSERT_EQ(data.size(), 13u);
    char name[256];
    // 9 is a value the call must replace, so an output left alone would be noticed.
    Uint16 value = 9;
    const Uint8* namePtr = nullptr;
    EXPECT_EQ(UFileSys::GetPathTargetName(data.data(), 13, name, sizeof(name), &value, &namePtr), 2u);
    EXPECT_EQ(std::string(name, 2), "de");
    // PathData writes zeros in the two bytes before each length, and this is the value expected
    // back.
    EXPECT_EQ(value, 0);
    // The second element starts at 8 and its length byte is at 10, so the pointer leads to a
    // length followed by the name, not to the first letter.
    EXPECT_EQ((const char*)namePtr, data.data() + 10);
    // Room for one byte cuts "de" to "d", and the length returned is the cut one.
    EXPECT_EQ(UFileSys::GetPathTargetName(data.data(), 13, name, 1), 1u);

    // Nothing to read: null, 5 bytes or less, no element, or elements cut short.
    EXPECT_EQ(UFileSys::GetPathTargetName(nullptr, 13, name, 255, nullptr, &namePtr), 0u);
    // The earlier call had set this pointer, so a failed read has to clear it.
    EXPECT_EQ(namePtr, nullptr);
    EXPECT_EQ(UFileSys::GetPathTargetName(PathData({"ab"}).data(), 5, name, 255), 0u);
    // The count rules: with 0 the bytes of both elements are ignored.
    EXPECT_EQ(UFileSys::GetPathTargetName(PathData({"abc", "de"}, 0).data(), 13, name, 255), 0u);
    // The last name is one byte short. The intact first name is not given in its place.
    EXPECT_EQ(UFileSys::GetPathTargetName(data.data(), 12, name, 255), 0u);
    EXPECT_EQ(UFileSys::GetPathTargetName(PathData({"abc", "de"}, 3).data(), 13, name, 255), 0u);

    // No levels still measures the two count bytes. One level adds the 6 bytes of "abc", and
    // asking for more levels than exist measures all 13.
    EXPECT_EQ(UFileSys::GetPathSize(data.data(), 13, 0), 2u);
    EXPECT_EQ(UFileSys::GetPathSize(data.data(), 13, 1), 8u);
    EXPECT_EQ(UFileSys::GetPathSize(data.data(), 13, 5), 13u);
    EXPECT_EQ(UFileSys::GetPathSize(nullptr, 13, 1), 0u);
    // Data shorter than the levels it is asked to measure.
    EXPECT_EQ(UFileSys::GetPathSize(data.data(), 12, 2), 0u);
    // The damage lies in the second element, so measuring just the first still works.
    EXPECT_EQ(UFileSys::GetPathSize(data.data(), 12, 1), 8u);
    // The count promises 200 elements where 8 bytes hold one, so the walk has to stop at the
    // data's end, not at the count.
    EXPECT_EQ(UFileSys::GetPathSize(PathData({"abc"}, 200).data(), 8, 300), 0u);
    EXPECT_EQ(UFileSys::GetPathSize(data.data(), 1, 1), 0u);
}

// The room is the size of the output buffer, and the names are the elements expected in it.
struct UrlCase {
    std::string text;
    Uint32 room;
    Names names;
};

// GoogleTest finds this by its name and argument type and uses it to show the parameter. The text
// is cut to 16 characters so that the 300-letter case stays readable.
void PrintTo(const UrlCase& c, std::ostream* os)
{
    *os << Printable(c.text.substr(0, 16)) << " in " << c.room;
}

class UrlToPathData : public testing::TestWithParam<UrlCase> {};

TEST_P(UrlToPathData, SplitsAtSlashes)
{
    const UrlCase& c = GetParam();
    // The filler makes a write beyond the returned size visible in the last check.
    std::string out(c.room, '\xEE');
    const Uint32 size = UFileSys::ConvertUrlToPathData(c.text.data(), Uint32(c.text.size()), &out[0], c.room);
    // ASSERT, because a size larger than the room would make c.room - size wrap below.
    ASSERT_EQ(size, PathData(c.names).size());
    EXPECT_EQ(out.substr(0, size), PathData(c.names));
    EXPECT_EQ(out.substr(size), std::string(c.room - size, '\xEE')) << "nothing written beyond the result";
}

// ".." is dropped without removing the element before it, leading slashes give nothing, but an
// empty element in the middle stays. "abc/defg" needs 2 + 6 + 7 = 15 bytes; with 10 the second
// name is left out whole, not cut. "abcd" needs 9, so 8 leaves a count of zero. Names longer than
// the length byte can tell are cut to 255.
INSTANTIATE_TEST_SUITE_P(Table, UrlToPathData, testing::Values(
    UrlCase{"/a/../b", 100, {"a", "b"}},
    UrlCase{"//x", 100, {"x"}},
    UrlCase{"a//b", 100, {"a", "", "b"}},
    UrlCase{"a/b/", 100, {"a", "b"}},
    UrlCase{"a/...", 100, {"a", "..."}},
    UrlCase{"abc/defg", 10, {"abc"}},
    UrlCase{"abc/defg", 15, {"abc", "defg"}},
    UrlCase{"abcd", 8, {}},
    UrlCase{std::string(300, 'x'), 1000, {std::string(255, 'x')}}));

TEST(PathData, ConvertsNothingWithoutTextOrRoom)
{
    char out[64];
    // One name of one letter takes 6 bytes. With less room the result is 0 bytes, unlike "abcd" in
    // 8 above, which still gives the two bytes of an empty count.
    EXPECT_EQ(UFileSys::ConvertUrlToPathData("a", 1, out, 5), 0u);
    EXPECT_EQ(UFileSys::ConvertUrlToPathData("", 0, out, 64), 0u);
    EXPECT_EQ(UFileSys::ConvertUrlToPathData(nullptr, 3, out, 64), 0u);
    EXPECT_EQ(UFileSys::ConvertUrlToPathData("a", 1, nullptr, 64), 0u);
}

TEST(PathData, AppendsWithinTheRoomGiven)
{
    char data[16];
    std::memset(data, 0xEE, sizeof(data));
    // A current size of 0 starts new path data, so the two count bytes are added: 2 + 3 + 1 = 6.
    EXPECT_EQ(UFileSys::AppendToPath(data, 0, 16, "f", 1, 0), 6u);
    EXPECT_EQ(std::string(data, 6), PathData({"f"}));
    // The element takes 5 bytes, 6 + 5 = 11, and the count at the front must rise to 2 for
    // Elements to find it.
    EXPECT_EQ(UFileSys::AppendToPath(data, 6, 16, "gh", 2, 7), 11u);
    EXPECT_EQ(Elements(std::string(data, 11)), (Names{"f", "gh"}));
    // The second element starts at 6 with its two-byte value, so the low byte is at 7.
    EXPECT_EQ(data[7], 7);

    // 11 + 6 = 17 is one byte too many for 16. Two letters then fill the buffer exactly.
    EXPECT_EQ(RaisedBy([&] { UFileSys::AppendToPath(data, 11, 16, "abc", 3, 0); }), kErrBadSize);
    EXPECT_EQ((unsigned char)data[11], 0xEE) << "nothing written past the room";
    EXPECT_EQ(UFileSys::AppendToPath(data, 11, 16, "ab", 2, 0), 16u);
    // 256 does not fit the length byte. This is reported ahead of the lack of room, which would be
    // a different error.
    EXPECT_EQ(RaisedBy([&] { UFileSys::AppendToPath(data, 0, 16, std::string(256, 'n').data(), 256, 0); }),
              kErrBadArgument);
    // One byte cannot hold the count, so the data is malformed, while a size beyond the room is a
    // bad argument.
    EXPECT_EQ(RaisedBy([&] { UFileSys::AppendToPath(data, 1, 16, "a", 1, 0); }), kErrBadFormat);
    EXPECT_EQ(RaisedBy([&] { UFileSys::AppendToPath(data, 17, 16, "a", 1, 0); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UFileSys::AppendToPath(nullptr, 0, 16, "a", 1, 0); }), kErrBadArgument);
}

TEST(PathData, ValidatesEveryNameOrRefusesMalformedData)
{
    // The 8 bytes of "trailing" belong to no element, so they are not part of the size returned.
    std::string data = PathData({"..", "a:b", "CON", "ok"}) + "trailing";
    const Uint32 size = UFileSys::ValidateFilePath(&data[0], Uint32(data.size()));
    EXPECT_EQ(size, data.size() - 8);
    // Bad characters are replaced one for one in place. The lengths stay the same and no element
    // has to move.
    EXPECT_EQ(Elements(data.substr(0, size)), (Names{"--", "a-b", "-ON", "ok"}));

    // Both names need correcting, but the count promises a third. The whole data has to be walked
    // before the first change is made.
    std::string promising = PathData({"a?", "b?"}, 3);
    const std::string before = promising;
    EXPECT_EQ(RaisedBy([&] { UFileSys::ValidateFilePath(&promising[0], Uint32(promising.size())); }),
              kErrBadSize);
    EXPECT_EQ(promising, before) << "malformed data is left as it was";
    std::string cut = PathData({"abc"});
    EXPECT_EQ(RaisedBy([&] { UFileSys::ValidateFilePath(&cut[0], 5); }), kErrBadSize);
    EXPECT_EQ(RaisedBy([&] { UFileSys::ValidateFilePath(&cut[0], 1); }), kErrBadSize);
    // Size 0 is accepted as nothing to do, though size 1 is refused.
    EXPECT_EQ(UFileSys::ValidateFilePath(&cut[0], 0), 0u);

    // 2048 bytes is the most that is accepted. All zeros means a count of 0, so the valid size is
    // just the count.
    std::string big(2049, '\0');
    EXPECT_EQ(RaisedBy([&] { UFileSys::ValidateFilePath(&big[0], 2049); }), kErrBadIndex);
    EXPECT_EQ(UFileSys::ValidateFilePath(&big[0], 2048), 2u) << "no elements";
}

// --- references from a peer's path data

class PeerPaths : public ScratchFolder {
protected:
    // The reference's path relative to the scratch folder, "<null>" or "<type,id>" when refused.
    std::string Build(const std::string& inData, const char* inName, Uint32 inOptions = 0, Uint16* outKind = nullptr)
    {
        // Turns the three outcomes into one string, so that each case in the tests is a single
        // comparison.
        std::string result;
        const auto failure = RaisedBy([&] {
            StFileSysRef folder(Ref(""));
            // The temporary PStr lives until the whole call has returned, long enough for its
            // pointer. A null name asks for the item named by the last element.
            StFileSysRef ref(UFileSys::New(folder, inData.data(), Uint32(inData.size()),
                                           inName ? (const Uint8*)PStr(inName) : nullptr, inOptions, outKind));
            if (!ref) {
                result = "<null>";
                return;
            }
            const std::string path = RefPath(ref);
            // Checked for every reference built, so a case that expects a plain path also proves
            // that it stays below the scratch folder.
            EXPECT_EQ(path.substr(0, mRoot.size() + 1), mRoot + "\\") << "left the folder: " << path;
            result = path.substr(mRoot.size() + 1);
        });
        if (failure != kNothingRaised)
            result = "<" + std::to_string(failure.type) + "," + std::to_string(failure.id) + ">";
        return result;
    }
};

TEST_F(PeerPaths, BuildsFoldersInsideTheParent)
{
    MakeFolder("a");
    MakeFolder("a\\b");
    // "x..y" is left out of the path and no such folder is needed, while a plain ".." refuses the
    // whole path.
    EXPECT_EQ(Build(PathData({"a", "x..y", "b"}), "f"), "a\\b\\f");
    EXPECT_EQ(Build(PathData({"a", "b"}), nullptr), "a\\b") << "the last element names the item";
    // The item itself need not exist, but the folders leading to it must.
    EXPECT_EQ(Build(PathData({"a", "b", "g"}), nullptr), "a\\b\\g");
    EXPECT_EQ(Build(PathData({}), "f"), "f");
    // One empty name makes exactly 2 + 3 = 5 bytes.
    EXPECT_EQ(Build(PathData({""}), "f"), "f") << "data of 5 bytes or less holds no element";
    EXPECT_EQ(Build(PathData({"a"}), ".hidden"), "a\\-hidden");
    EXPECT_EQ(Build(PathData({"a"}), "nul.txt"), "a\\-ul.txt");

    Uint16 kind = 99;
    // The kind is reported for an existing item, here a folder. Under 0x002 a missing item gives
    // no reference, and the kind tells why.
    EXPECT_EQ(Build(PathData({"a"}), "b", 0x010, &kind), "a\\b");
    EXPECT_EQ(kind, fsKind_Folder);
    EXPECT_EQ(Build(PathData({"a"}), "new", 0x002, &kind), "<null>");
    EXPECT_EQ(kind, fsKind_Missing);
}

TEST_F(PeerPaths, MakesEveryElementAValidName)
{
    // The folders carry the corrected names. A path resolves only if the correction gives exactly
    // these, since missing folders are refused.
    MakeFolder("a-b");
    MakeFolder("-ON");
    MakeFolder("x---");
    EXPECT_EQ(Build(PathData({"a:b"}), "f"), "a-b\\f");
    EXPECT_EQ(Build(PathData({"a\\b"}), "f"), "a-b\\f");
    EXPECT_EQ(Build(PathData({"a/b"}), "f"), "a-b\\f");
    EXPECT_EQ(Build(PathData({"CON"}), "f"), "-ON\\f");
    // The dot and both spaces at the end are replaced, one dash for each.
    EXPECT_EQ(Build(PathData({"x . "}), "f"), "x---\\f");
}

TEST_F(PeerPaths, RefusesNamesAndElementsThatWouldLeaveTheFolder)
{
    MakeFolder("a");
    // Bad item names.
    for (const char* name : {"..", ".", "", "a.", "a/b", "a\\b", "c:d", "..\\..\\x"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Build(PathData({"a"}), name), "<4,119>");
    }
    // Without a name the last element is the item, so it fails as a bad name (119), not as a bad
    // folder (104).
    EXPECT_EQ(Build(PathData({"a", ".."}), nullptr), "<4,119>");
    EXPECT_EQ(Build(PathData({}), nullptr), "<4,119>") << "no item named: not the parent itself";
    EXPECT_EQ(Build(PathData({""}), nullptr), "<4,119>");

    // Bad elements: refused whatever the name.
    Uint16 kind = 99;
    // Two empty names make 8 bytes, past the 5-byte limit, so here the empty elements are read and
    // refused.
    for (const Names& names : {Names{".."}, Names{"."}, Names{"", ""}, Names{"a", ".."}, Names{"a", "", "b"}}) {
        SCOPED_TRACE(names.size());
        EXPECT_EQ(Build(PathData(names), "f"), "<4,104>");
        // Under 0x002 the same refusal comes back as null, and the kind separates a bad parent
        // from a missing item.
        EXPECT_EQ(Build(PathData(names), "f", 0x002, &kind), "<null>");
        EXPECT_EQ(kind, fsKind_NoParent);
    }
    // Missing folders, malformed data and overlong paths.
    EXPECT_EQ(Build(PathData({"missing"}), "f"), "<4,104>");
    EXPECT_EQ(Build(PathData({"missing"}), "f", 0x001), "<null>");
    // The count promises a third element, so nothing is built even from the two that are there.
    EXPECT_EQ(Build(PathData({"a", "b"}, 3), "f"), "<4,104>");
    EXPECT_EQ(Build(PathData({"a", "b"}, 3), nullptr), "<4,104>");
    const std::string longName(250, 'l');
    // 17 names of 250 letters make 4250 characters before any separators.
    EXPECT_EQ(Build(PathData(Names(17, longName)), "f"), "<4,104>");
}

TEST_F(PeerPaths, NeverFollowShortcuts)
{
    // The target is a real folder with a real file, so a followed shortcut would succeed and show
    // up in the result.
    MakeFolder("outside");
    MakeFile("outside\\secret", "s");
    MakeFolder("inside");
    MakeShortcut("inside\\escape.lnk", Path("outside"));
    MakeShortcut("inside\\file.lnk", Path("outside\\secret"));

    // Neither as a folder of the path nor as the item, under any option.
    EXPECT_EQ(Build(PathData({"inside", "escape.lnk"}), "secret"), "<4,104>");
    // The name without its extension must not find the shortcut either.
    EXPECT_EQ(Build(PathData({"inside", "escape"}), "secret"), "<4,104>");
    Uint16 kind = 99;
    // Under 0x200 the reference names the shortcut itself, not its target.
    EXPECT_EQ(Build(PathData({"inside"}), "file.lnk", 0x200, &kind), "inside\\file.lnk");
    EXPECT_EQ(kind, fsKind_File);
    EXPECT_EQ(Build(PathData({"inside", "escape.lnk"}), nullptr, 0x200, &kind), "inside\\escape.lnk");
    // The kind is a file although the target is a folder, so the target was not looked at.
    EXPECT_EQ(kind, fsKind_File);
}
