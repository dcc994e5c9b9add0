// Errors: the error record, the Windows error table, error texts, detail lines, "IVA1" arrays and the error box.
#include "Win32(W).h"

#include <gtest/gtest.h>

#include "ModalBoxRecorder.h"
#include "UError.h"

#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

// --- raising

TEST(Fail, BuildsTheRecordOfEachForm)
{
    // FAIL() returns from the test body, so a __Fail that came back is reported here instead of
    // skipping the catch block and passing.
    try {
        __Fail(1, 2);
        FAIL() << "__Fail returned";
    } catch (const SError& err) {
        EXPECT_EQ(err.type, 1);
        EXPECT_EQ(err.id, 2);
        EXPECT_STREQ(err.file, "");
        EXPECT_EQ(err.line, 0u);
        EXPECT_EQ(err.special, 0);
        EXPECT_FALSE(err.fatal);
        EXPECT_FALSE(err.silent);
    }
    try {
        __Fail(8, 102, "Task.cpp", 77, true, true);
        FAIL() << "__Fail returned";
    } catch (const SError& err) {
        EXPECT_EQ(err.type, 8);
        EXPECT_EQ(err.id, 102);
        EXPECT_STREQ(err.file, "Task.cpp");
        EXPECT_EQ(err.line, 77u);
        EXPECT_EQ(err.special, 0);
        EXPECT_TRUE(err.fatal);
        EXPECT_TRUE(err.silent);
    }
}

// This size leaves no room for a name's characters, so the record refers to the file name and does
// not hold it.
TEST(Fail, RecordTravelsAsTwentyBytes)
{
    EXPECT_EQ(sizeof(SError), 20u);
}

// Message 1 carries the record's bytes: built the same way over different leftovers, two
// records must not differ in a single byte.
TEST(Fail, EqualRecordsAreEqualByteForByte)
{
    alignas(SError) Uint8 first[sizeof(SError)];
    alignas(SError) Uint8 second[sizeof(SError)];
    // Writing a record sets its fields, but padding between or after them keeps whatever the
    // memory held. Filling one buffer with 0x00 and the other with 0xFF makes each byte that
    // construction leaves untouched differ in the memcmp.
    const auto same = [&](auto inBuild) {
        std::memset(first, 0x00, sizeof(first));
        std::memset(second, 0xFF, sizeof(second));
        inBuild(first);
        inBuild(second);
        return std::memcmp(first, second, sizeof(SError)) == 0;
    };
    EXPECT_TRUE(same([](void* p) { new (p) SError(1, 2); }));
    EXPECT_TRUE(same([](void* p) { new (p) SError(8, 102, "Task.cpp", 77, true, false); }));
    EXPECT_TRUE(same([](void* p) { new (p) SError(kErrBadFormat); }));
    // The caught record is copied into the buffer, so this form checks copying as well as
    // construction. Both passes raise from the same source line, so the recorded place is equal
    // too.
    EXPECT_TRUE(same([](void* p) {
        try {
            _FailWinError(5);
        } catch (const SError& err) {
            new (p) SError(err);
        }
    }));
}

TEST(Fail, NamedRaiseRecordsItsPlace)
{
    // The raise stands two lines below this one. A line added between them makes the expected
    // number wrong.
    const Uint32 line = __LINE__ + 2;
    try {
        __Fail(kErrBadFormat);
    } catch (const SError& err) {
        EXPECT_EQ(err.type, 1);
        EXPECT_EQ(err.id, 8);
        EXPECT_NE(std::string(err.file).find("UErrorTest.cpp"), std::string::npos) << err.file;
        EXPECT_EQ(err.line, line);
        EXPECT_EQ(err.special, 0);
        EXPECT_FALSE(err.fatal);
        EXPECT_FALSE(err.silent);
    }
}

TEST(Fail, WindowsErrorWithoutPlaceRecordsTheRaisingOne)
{
    Uint32 line = __LINE__ + 2;
    try {
        _FailWinError(183);
    } catch (const SError& err) {
        EXPECT_EQ(err.id, 115);
        EXPECT_EQ(err.special, 183);
        EXPECT_NE(std::string(err.file).find("UErrorTest.cpp"), std::string::npos) << err.file;
        EXPECT_EQ(err.line, line);
    }
    // Here the offset is 3, because the try and the SetLastError call lie between this line and
    // the raise.
    line = __LINE__ + 3;
    try {
        ::SetLastError(32);
        // The number comes from the thread's last-error value, so no other system call may come
        // between setting it and this raise. 32 then maps to 4/116, as in the table below.
        _FailLastWinError();
    } catch (const SError& err) {
        EXPECT_EQ(err.id, 116);
        EXPECT_EQ(err.special, 32);
        EXPECT_NE(std::string(err.file).find("UErrorTest.cpp"), std::string::npos) << err.file;
        EXPECT_EQ(err.line, line);
    }
}

TEST(Fail, WindowsErrorKeepsItsNumberFileAndLine)
{
    try {
        _FailWinError(183, "File.cpp", 12);
        FAIL() << "_FailWinError returned";
    } catch (const SError& err) {
        EXPECT_EQ(err.type, 4);
        EXPECT_EQ(err.id, 115);
        EXPECT_EQ(err.special, 183);
        EXPECT_STREQ(err.file, "File.cpp");
        EXPECT_EQ(err.line, 12u);
        EXPECT_FALSE(err.fatal);
        EXPECT_FALSE(err.silent);
    }
    try {
        _FailWinError(6);   // not in the table
        FAIL() << "_FailWinError returned";
    } catch (const SError& err) {
        // A number without a row becomes the general 1/1, and special still carries the 6, so the
        // cause is not lost.
        EXPECT_EQ(err.type, 1);
        EXPECT_EQ(err.id, 1);
        EXPECT_EQ(err.special, 6);
    }
}

TEST(Fail, NullObjectFailsAtTheCallersPlace)
{
    int value = 0;
    // A valid pointer comes back unchanged, which lets the check be used inside an expression.
    EXPECT_EQ(CheckObject(&value), &value);
    const Uint32 line = __LINE__ + 2;
    try {
        CheckObject(static_cast<int*>(nullptr));
        FAIL() << "CheckObject let null pass";
    } catch (const SError& err) {
        // The extra parentheses are needed: the preprocessor does not treat braces as grouping and
        // would split the macro argument at the comma between type and id.
        EXPECT_TRUE((SErrorCode{err.type, err.id} == kErrBadArgument));
        EXPECT_NE(std::string(err.file).find("UErrorTest.cpp"), std::string::npos) << err.file;
        EXPECT_EQ(err.line, line);
    }
}

// --- the Windows error table

struct SWinErrorCase {
    Int32 winError;
    Int16 type;
    Int16 id;
};

class WinErrorTable : public testing::TestWithParam<SWinErrorCase> {};

TEST_P(WinErrorTable, MapsTheNumber)
{
    const SWinErrorCase& c = GetParam();
    // No row expects -1, so a mapping that returns without setting its outputs fails for every
    // number.
    Int16 type = -1, id = -1;
    _WinToGenError(c.winError, type, id);
    EXPECT_EQ(type, c.type) << c.winError;
    EXPECT_EQ(id, c.id) << c.winError;
}

// Several numbers may share one code: 52, 80 and 183 all become 4/115. The raising tests above
// rely on the rows for 5, 32 and 183.
INSTANTIATE_TEST_SUITE_P(EveryRow, WinErrorTable, testing::Values(
    SWinErrorCase{2, 4, 103}, SWinErrorCase{3, 4, 102}, SWinErrorCase{5, 4, 117},
    SWinErrorCase{8, 3, 101}, SWinErrorCase{14, 3, 101}, SWinErrorCase{15, 4, 105},
    SWinErrorCase{17, 4, 129}, SWinErrorCase{19, 4, 111}, SWinErrorCase{32, 4, 116},
    SWinErrorCase{50, 4, 110}, SWinErrorCase{52, 4, 115}, SWinErrorCase{80, 4, 115},
    SWinErrorCase{108, 4, 112}, SWinErrorCase{112, 4, 101}, SWinErrorCase{120, 4, 110},
    SWinErrorCase{123, 4, 119}, SWinErrorCase{161, 4, 119}, SWinErrorCase{183, 4, 115},
    SWinErrorCase{206, 4, 119}, SWinErrorCase{1393, 4, 106}, SWinErrorCase{1400, 3, 102},
    SWinErrorCase{1413, 1, 11}, SWinErrorCase{10048, 8, 112}, SWinErrorCase{10049, 8, 112},
    SWinErrorCase{10050, 8, 106}, SWinErrorCase{10051, 8, 106}, SWinErrorCase{10052, 8, 106},
    SWinErrorCase{10053, 8, 100}, SWinErrorCase{10054, 8, 100}, SWinErrorCase{10055, 8, 100},
    SWinErrorCase{10056, 8, 100}, SWinErrorCase{10057, 8, 100}, SWinErrorCase{10058, 8, 100},
    SWinErrorCase{10059, 8, 100}, SWinErrorCase{10060, 8, 103}, SWinErrorCase{10061, 8, 104},
    SWinErrorCase{10062, 8, 100}, SWinErrorCase{10063, 8, 100}, SWinErrorCase{10064, 8, 103},
    SWinErrorCase{10065, 8, 106}, SWinErrorCase{11001, 8, 101}, SWinErrorCase{11002, 8, 101}));

// Most of these lie right beside mapped numbers: 1 before 2, 184 after 183 and 11003 after 11002.
// A lookup that settles for the nearest row would be caught here.
INSTANTIATE_TEST_SUITE_P(Unmapped, WinErrorTable, testing::Values(
    SWinErrorCase{0, 1, 1}, SWinErrorCase{1, 1, 1}, SWinErrorCase{6, 1, 1},
    SWinErrorCase{184, 1, 1}, SWinErrorCase{11003, 1, 1}, SWinErrorCase{-1, 1, 1}));

// --- texts

namespace {

// The text is written without a terminator, so the string is built from the returned length. inMax
// must not exceed the 256 bytes of the buffer.
std::string Detail(const SError& inError, Uint32 inMax = 128)
{
    char buf[256];
    Uint32 n = UError::GetDetailMessage(inError, buf, inMax);
    return std::string(buf, n);
}

std::string Message(const SError& inError, Uint32 inMax = 255)
{
    char buf[256];
    Uint32 n = UError::GetMessage(inError, buf, inMax);
    return std::string(buf, n);
}

// The constructors used in these tests leave special at 0, so it is set afterwards on a copy, and
// the caller's record stays as it was.
SError WithSpecial(SError inError, Int32 inSpecial)
{
    inError.special = inSpecial;
    return inError;
}

} // namespace

TEST(DetailMessage, ShowsFileAndSpecialOnlyWhenGiven)
{
    // The line is put together from the left: type and id, then special in brackets if it is not
    // 0, then file and line if there is a file name. With a null file, line number 5 is dropped
    // too, as it would point nowhere.
    EXPECT_EQ(Detail(SError(1, 2)), "ID 1/2");
    EXPECT_EQ(Detail(SError(1, -1)), "ID 1/-1");
    EXPECT_EQ(Detail(WithSpecial(SError(4, 117), 5)), "ID 4/117 [5]");
    EXPECT_EQ(Detail(SError(6, 101, "URez.cpp", 42, false, false)), "ID 6/101 @ URez.cpp #42");
    EXPECT_EQ(Detail(WithSpecial(SError(8, 104, "Net.cpp", 9, false, false), -3)),
              "ID 8/104 [-3] @ Net.cpp #9");
    EXPECT_EQ(Detail(SError(1, 2, nullptr, 5, false, false)), "ID 1/2");
}

// The build's folders mean nothing in the box: a path shows as its file name alone.
TEST(DetailMessage, ShowsTheFileByItsName)
{
    EXPECT_EQ(Detail(SError(6, 101, "/home/build/framework/foundation/URez.cpp", 42, false, false)),
              "ID 6/101 @ URez.cpp #42");
    EXPECT_EQ(Detail(SError(6, 101, "C:\\src\\framework\\UFileSys(W).cpp", 7, false, false)),
              "ID 6/101 @ UFileSys(W).cpp #7");
    // A path that ends in a separator has an empty file name, so it counts as no file and the line
    // number goes with it.
    EXPECT_EQ(Detail(SError(6, 101, "folder/", 7, false, false)), "ID 6/101");
}

TEST(DetailMessage, WindowsErrorRaisedWithoutFile)
{
    try {
        // Passing a null file explicitly differs from leaving the place out: the form with one
        // argument records the caller's file and line, which would then appear in the text.
        _FailWinError(5, nullptr, 0);
    } catch (const SError& err) {
        EXPECT_EQ(Detail(err), "ID 4/117 [5]");
    }
}

TEST(DetailMessage, CutToTheBufferWithoutTerminator)
{
    char buf[8];
    // The filler shows where writing stopped. The full text is "ID 3/101"; with a limit of 5 only
    // "ID 3/" is written and the sixth byte must still be '*'.
    std::memset(buf, '*', sizeof(buf));
    EXPECT_EQ(UError::GetDetailMessage(SError(3, 101), buf, 5), 5u);
    EXPECT_EQ(std::string(buf, 6), "ID 3/*");
}

TEST(ErrorMessage, FallbackTextsWithoutResources)
{
    // Only the exact pair 3/101 has a text of its own here; 3/102 shares the type but gets the
    // general text.
    EXPECT_EQ(Message(SError(3, 101)), "Not enough memory.  Try closing windows.");
    EXPECT_EQ(Message(SError(1, 2)), "An unknown error has occured.");
    EXPECT_EQ(Message(SError(3, 102)), "An unknown error has occured.");
}

TEST(ErrorMessage, FallbackCutToTheBuffer)
{
    char buf[16];
    std::memset(buf, '*', sizeof(buf));
    EXPECT_EQ(UError::GetMessage(SError(1, 2), buf, 10), 10u);
    EXPECT_EQ(std::string(buf, 11), "An unknown*");
    // A buffer size of 0 is allowed and yields length 0.
    EXPECT_EQ(UError::GetMessage(SError(1, 2), buf, 0), 0u);
}

// --- "IVA1" arrays

namespace {

// An id-indexed array of the given items, with a terminator entry after the last.
std::vector<Uint8> MakeIDVarArray(const std::vector<std::pair<Uint32, std::string>>& inItems)
{
    // The layout is a 16-byte header with the item count at byte 12, then 8 bytes per entry (ID,
    // then offset), then the data. All numbers are big-endian. One entry more than there are items
    // is reserved for the terminator.
    std::vector<Uint8> a(16 + 8 * (inItems.size() + 1));
    std::memcpy(a.data(), "IVA1", 4);
    WriteBE32(&a[12], Uint32(inItems.size()));
    std::string data;
    for (size_t i = 0; i < inItems.size(); ++i) {
        WriteBE32(&a[16 + 8 * i], inItems[i].first);
        // Offsets count from the start of the data, not of the array. For kItems they are 0, 5,
        // 11, 16 and 22.
        WriteBE32(&a[16 + 8 * i + 4], Uint32(data.size()));
        data += inItems[i].second;
    }
    WriteBE32(&a[16 + 8 * inItems.size()], 0);
    // An item has no stored length; it ends where the next entry's offset begins. The terminator
    // gives the last item its end, 26 for kItems, and is not included in the count.
    WriteBE32(&a[16 + 8 * inItems.size() + 4], Uint32(data.size()));
    a.insert(a.end(), data.begin(), data.end());
    return a;
}

std::string Item(const std::vector<Uint8>& inArray, Uint32 inID, Uint32 inMax = 64)
{
    char buf[64];
    Uint32 n = UIDVarArray::GetItem(inArray.data(), Uint32(inArray.size()), inID, buf, inMax);
    return std::string(buf, n);
}

// The IDs ascend and leave gaps, so the lookups below can miss before, between and after the
// items.
const std::vector<std::pair<Uint32, std::string>> kItems = {
    {100, "first"}, {102, "second"}, {103, "third"}, {110, "fourth"}, {200, "last"}};

} // namespace

TEST(IDVarArray, FindsEveryItemByID)
{
    std::vector<Uint8> a = MakeIDVarArray(kItems);
    for (const auto& item : kItems)
        EXPECT_EQ(Item(a, item.first), item.second) << item.first;
    // A single item is the smallest valid table, where the first entry is also the last.
    EXPECT_EQ(Item(MakeIDVarArray({{7, "only"}}), 7), "only");
}

TEST(IDVarArray, MissingIDsYieldNothing)
{
    std::vector<Uint8> a = MakeIDVarArray(kItems);
    // 0 is also the ID written into the terminator entry, which must not be taken for an item.
    for (Uint32 id : {0u, 1u, 99u, 101u, 104u, 150u, 201u, 0xFFFFFFFFu})
        EXPECT_EQ(Item(a, id), "") << id;
}

TEST(IDVarArray, CopiesAtMostTheBufferSize)
{
    EXPECT_EQ(Item(MakeIDVarArray(kItems), 102, 3), "sec");
}

TEST(IDVarArray, MalformedArraysYieldNothing)
{
    std::vector<Uint8> good = MakeIDVarArray(kItems);

    std::vector<Uint8> magic = good;
    magic[3] = '2';
    EXPECT_EQ(Item(magic, 100), "");

    std::vector<Uint8> noCount = good;
    WriteBE32(&noCount[12], 0);
    EXPECT_EQ(Item(noCount, 100), "");

    std::vector<Uint8> hugeCount = good;
    // This count calls for a table of more than 134 million bytes, while the whole array has 90,
    // so it has to be refused before any entry is read.
    WriteBE32(&hugeCount[12], 0x1000000);
    EXPECT_EQ(Item(hugeCount, 100), "");

    // 40 bytes hold the header and three entries, but the count still promises five items and a
    // terminator.
    std::vector<Uint8> shortTable(good.begin(), good.begin() + 40);
    EXPECT_EQ(Item(shortTable, 100), "");

    // The header and one entry take 24 bytes; this array is one byte short of that.
    std::vector<Uint8> tiny(good.begin(), good.begin() + 23);
    EXPECT_EQ(Item(tiny, 100), "");

    // the last item's end lies beyond the data
    std::vector<Uint8> cut(good.begin(), good.end() - 1);
    EXPECT_EQ(Item(cut, 200), "");
    // The bounds are checked for the item asked for, not for the array as a whole: "first" ends at
    // offset 5, well inside the 25 bytes that are left.
    EXPECT_EQ(Item(cut, 100), "first");

    // an item whose end is not beyond its start
    std::vector<Uint8> backwards = good;
    // Entry 1 belongs to ID 102. It now starts at 100 while the next entry still starts at 11, so
    // its length would be negative, or huge when unsigned.
    WriteBE32(&backwards[16 + 8 * 1 + 4], 100);
    EXPECT_EQ(Item(backwards, 102), "");
}

// --- the error box

class ErrorBox : public testing::Test {
protected:
    // The recorder is shared by all tests, so it is cleared before each one; the expected counts
    // of 1 and 0 depend on that.
    void SetUp() override { ModalBoxRecorder::Reset(); }
};

TEST_F(ErrorBox, ShowsTextTwoReturnsAndDetailLine)
{
    UError::Alert(SError(1, 2));
    const SRecordedBox& box = ModalBoxRecorder::Last();
    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(box.title, "ERROR");
    EXPECT_EQ(box.text, "An unknown error has occured.\r\rID 1/2");
    EXPECT_EQ(box.style, 0x2030u);   // task-modal, exclamation icon, one OK button
}

TEST_F(ErrorBox, MemoryErrorWithFile)
{
    UError::Alert(SError(3, 101, "UMemory.cpp", 88, false, false));
    EXPECT_EQ(ModalBoxRecorder::Last().text,
              "Not enough memory.  Try closing windows.\r\rID 3/101 @ UMemory.cpp #88");
}

TEST_F(ErrorBox, NamedRaiseShowsWhereItWasRaised)
{
    const Uint32 line = __LINE__ + 2;
    try {
        __Fail(kErrBadArgument);
    } catch (const SError& err) {
        UError::Alert(err);
    }
    // The recorded file may carry a whole build path, yet the box shows the bare name because the
    // detail line shortens it.
    EXPECT_EQ(ModalBoxRecorder::Last().text,
              "An unknown error has occured.\r\rID 1/2 @ UErrorTest.cpp #" + std::to_string(line));
}

TEST_F(ErrorBox, SilentErrorShowsNothing)
{
    UError::Alert(SError(8, 102, "", 0, false, true));
    EXPECT_EQ(ModalBoxRecorder::Last().count, 0);
}

TEST_F(ErrorBox, LongDetailIsCutNotOverrun)
{
    // "ID 1/2 @ " takes 9 of the 128 characters allowed for the detail line, so 119 letters of the
    // name fit and the line number is cut off. With the 31 characters before it the text has 159.
    std::string longFile(300, 'f');
    UError::Alert(SError(1, 2, longFile.c_str(), 1, false, false));
    const std::string& text = ModalBoxRecorder::Last().text;
    EXPECT_EQ(text.size(), std::string("An unknown error has occured.\r\r").size() + 128);
}

// The system's own box shows the program's Macintosh Roman texts in its character set:
// "caf\x8E" is "café".
TEST(SystemBox, ShowsTitleAndTextInTheSystemsCharacterSet)
{
    // With no replacement set, ShowModalBox opens the real system box. The saved procedure is put
    // back afterwards, so that later tests do not open real boxes.
    const TModalBoxProc saved = gModalBoxProc;
    gModalBoxProc = nullptr;
    std::wstring shownText;
    bool found = false;
    // ShowModalBox blocks until its box is closed, so a second thread has to find the box, read it
    // and press OK.
    std::thread watcher([&] {
        // The search gives up after 500 rounds of 20 ms, about ten seconds.
        for (int tick = 0; tick < 500 && !found; ++tick) {
            if (HWND box = ::FindWindowW(L"#32770", L"caf\u00e9")) {
                wchar_t text[64] = {};
                ::GetDlgItemTextW(box, 0xFFFF, text, 64);
                // The text is taken before OK is posted, because the box and its controls are gone
                // once it closes.
                shownText = text;
                found = true;
                ::PostMessageW(box, WM_COMMAND, IDOK, 0);
            } else {
                ::Sleep(20);
            }
        }
    });
    UError::ShowModalBox("caf\x8E", "na\x95ve", MB_OK);
    // The watcher writes found and shownText, so they may be read here only after it has ended.
    watcher.join();
    gModalBoxProc = saved;
    ASSERT_TRUE(found) << "no box titled \"café\" came up";
    EXPECT_EQ(shownText, L"na\u00efve");
}
