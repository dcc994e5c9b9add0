// Tests of the protocol's field encodings: complemented texts, date stamps, privileges, paths and list entries.
#include "QuorvelProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the encoders and decoders of UMyProtocol against byte values written out by hand, with no
// connection involved. Values are added to a field list held by StList and FieldBytes reads the
// raw field back, so a test sees the encoded bytes and not just a round trip. Listing entries are
// built byte by byte, with a name size that may disagree with the name, and NameOf turns the
// decoded length-prefixed name into a string.
typedef std::vector<Uint8> Bytes;

// Owns one field list and converts to the raw pointer the calls take. It must not be copied: both
// copies would dispose the same list.
struct StList {
    TFieldDataObj* list = UFieldData::New();
    ~StList() { UFieldData::Dispose(list); }
    operator TFieldDataObj*() const { return list; }
};

// Fields are counted from 1. The size is asked first, so a field longer or shorter than expected
// shows up in the comparison.
Bytes FieldBytes(TFieldDataObj* inList, Uint32 inIndex)
{
    Bytes b(UFieldData::GetFieldSizeByIndex(inList, inIndex));
    UFieldData::GetFieldByIndex(inList, inIndex, b.data(), Uint32(b.size()));
    return b;
}

TEST(Protocol, LoginsTravelComplemented)
{
    const Uint8 login[] = {2, 'a', 'b'};
    const Uint8 empty[] = {0};
    StList list;
    UMyProtocol::AddComplementedPString(list, kFieldUserLogin, login);
    UMyProtocol::AddComplementedPString(list, kFieldUserPassword, empty);   // a guest sends no password
    UMyProtocol::AddComplementedPString(list, kFieldUserPassword, nullptr);

    ASSERT_EQ(UFieldData::GetFieldCount(list), 1);
    EXPECT_EQ(UFieldData::GetFieldID(list, 1), kFieldUserLogin);
    // Only the text travels, without its length byte and with its bits flipped: 'a' is 0x61 and
    // becomes 0x9E, 'b' is 0x62 and becomes 0x9D.
    EXPECT_EQ(FieldBytes(list, 1), (Bytes{0x9E, 0x9D}));

    Uint8 back[32];
    UMyProtocol::GetComplementedPString(list, kFieldUserLogin, back, sizeof(back));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back + 1), back[0]), "ab");
    // No password field was added; reading it must set the length to 0 and not leave the 2 of the
    // previous read in the buffer.
    UMyProtocol::GetComplementedPString(list, kFieldUserPassword, back, sizeof(back));
    EXPECT_EQ(back[0], 0);

    Uint8 bytes[] = {0x00, 0x80, 0xFF, 0x7F};
    UMyProtocol::Complement(bytes, sizeof(bytes));
    EXPECT_EQ(Bytes(bytes, bytes + 4), (Bytes{0xFF, 0x7F, 0x00, 0x80}));
}

TEST(Protocol, DateStampsAreEightBigEndianBytes)
{
    // 1 March 00:00 of a leap year, and half a second.
    const SDateTimeStamp stamp = {2024, 500, 5270400};
    StList list;
    UMyProtocol::AddDateStamp(list, kFieldFileCreatedDate, stamp);
    // The year 2024 is 0x07E8 and 500 is 0x01F4, two bytes each, followed by the seconds in four:
    // 5270400 is 0x00506B80.
    EXPECT_EQ(FieldBytes(list, 1), (Bytes{0x07, 0xE8, 0x01, 0xF4, 0x00, 0x50, 0x6B, 0x80}));

    SDateTimeStamp back = {1, 1, 1};
    EXPECT_TRUE(UMyProtocol::GetDateStamp(list, kFieldFileCreatedDate, back));
    EXPECT_EQ(back.year, 2024);
    EXPECT_EQ(back.msecs, 500);
    EXPECT_EQ(back.seconds, 5270400u);

    // Seven bytes are one short of a stamp. The read fails and clears the result although the
    // year's bytes are there; the ones put in first make the clearing visible.
    UFieldData::AddField(list, kFieldFileModifiedDate, "\x07\xE8\x01\xF4\x00\x50\x6B", 7);
    back = {1, 1, 1};
    EXPECT_FALSE(UMyProtocol::GetDateStamp(list, kFieldFileModifiedDate, back));
    EXPECT_EQ(back.year, 0);
    EXPECT_EQ(back.seconds, 0u);
    EXPECT_FALSE(UMyProtocol::GetDateStamp(list, kFieldNewsArticleDate, back));
    EXPECT_FALSE(UMyProtocol::GetDateStamp(nullptr, kFieldNewsArticleDate, back));
}

TEST(Protocol, PrivilegeNIsBitEightyShiftedOfByteNOverEight)
{
    // Privilege n is in byte n / 8 under the mask 0x80 >> (n % 8). For 63 that is byte 7,
    // remainder 7, mask 0x01.
    struct SCase { Uint32 priv; Uint32 byte; Uint8 mask; };
    const SCase cases[] = {
        {kPrivDeleteFiles, 0, 0x80}, {kPrivDownloadFiles, 0, 0x20}, {kPrivMoveFolders, 1, 0x80},
        {kPrivSendChat, 1, 0x20}, {kPrivGetUserInfo, 3, 0x80}, {kPrivMakeAliases, 3, 0x01},
        {kPrivBroadcast, 4, 0x80}, {kPrivDeleteNewsBundles, 4, 0x04}, {63, 7, 0x01},
    };
    for (const SCase& c : cases) {
        SMyUserAccess access = {};
        UMyProtocol::SetPriv(access, c.priv, true);
        for (Uint32 i = 0; i < 8; i++)
            EXPECT_EQ(access.bits[i], i == c.byte ? c.mask : 0) << "privilege " << c.priv << " byte " << i;
        EXPECT_TRUE(UMyProtocol::HasPriv(access, c.priv)) << c.priv;

        SMyUserAccess all;
        std::memset(all.bits, 0xFF, sizeof(all.bits));
        UMyProtocol::SetPriv(all, c.priv, false);
        EXPECT_FALSE(UMyProtocol::HasPriv(all, c.priv)) << c.priv;
        // Clearing must take away that one bit alone. The complement is computed as an int, so it
        // is cut back to a byte before comparing: mask 0x20 leaves 0xDF.
        EXPECT_EQ(all.bits[c.byte], Uint8(~c.mask)) << c.priv;
    }

    SMyUserAccess all;
    std::memset(all.bits, 0xFF, sizeof(all.bits));
    // Privilege 64 would be in byte 8, one past the end. Asking for it gives false even with all
    // bits set, and setting it changes nothing.
    EXPECT_FALSE(UMyProtocol::HasPriv(all, 64));
    SMyUserAccess none = {};
    UMyProtocol::SetPriv(none, 64, true);
    UMyProtocol::SetPriv(none, 0xFFFFFFFF, true);
    EXPECT_EQ(Bytes(none.bits, none.bits + 8), Bytes(8, 0));
}

TEST(Protocol, AccessFieldRoundTripsAndShortFieldsGrantNoMore)
{
    SMyUserAccess access = {};
    UMyProtocol::SetPriv(access, kPrivReadChat, true);
    UMyProtocol::SetPriv(access, kPrivDeleteArticles, true);
    StList list;
    UMyProtocol::AddAccess(list, kFieldUserAccess, access);
    EXPECT_EQ(FieldBytes(list, 1), (Bytes{0, 0x40, 0, 0, 0x40, 0, 0, 0}));

    SMyUserAccess back;
    std::memset(back.bits, 0xEE, sizeof(back.bits));
    UMyProtocol::GetAccess(list, kFieldUserAccess, back);
    EXPECT_EQ(Bytes(back.bits, back.bits + 8), Bytes(access.bits, access.bits + 8));

    StList shortList;
    UFieldData::AddField(shortList, kFieldUserAccess, "\xFF\xFF", 2);
    // back still holds the bits of the full read, among them 0x40 in byte 4. GetAccess has to
    // clear the bytes a short field lacks, or privileges of an earlier read would survive.
    UMyProtocol::GetAccess(shortList, kFieldUserAccess, back);
    EXPECT_EQ(Bytes(back.bits, back.bits + 8), (Bytes{0xFF, 0xFF, 0, 0, 0, 0, 0, 0}));
    UMyProtocol::GetAccess(nullptr, kFieldUserAccess, back);
    EXPECT_EQ(Bytes(back.bits, back.bits + 8), Bytes(8, 0));
}

TEST(Protocol, TopFolderSendsNoPathField)
{
    const Uint8 path[] = {0, 1, 0, 0, 3, 'a', 'b', 'c'};
    const Uint8 root[] = {0, 0};
    StList list;
    UMyProtocol::AddPathData(list, kFieldFilePath, nullptr, 0);
    UMyProtocol::AddPathData(list, kFieldFilePath, path, 0);
    // A null path, a size of 0 and the two zero bytes of the root all mean the top folder, and
    // none of them adds a field.
    UMyProtocol::AddPathData(list, kFieldFilePath, root, sizeof(root));
    EXPECT_EQ(UFieldData::GetFieldCount(list), 0);
    UMyProtocol::AddPathData(list, kFieldFilePath, path, sizeof(path));
    EXPECT_EQ(FieldBytes(list, 1), Bytes(path, path + sizeof(path)));
}

// The header is 20 bytes with the name size at offset 18. That size is passed apart from the name
// so a test can declare more than follows. Bytes 12 to 17 are filler that no test compares.
Bytes FileEntry(Uint32 inType, Uint32 inCreator, Uint32 inSize, Uint16 inNameSize, const std::string& inName)
{
    Bytes b(20);
    WriteBE32(&b[0], inType);
    WriteBE32(&b[4], inCreator);
    WriteBE32(&b[8], inSize);
    WriteBE32(&b[12], 0xDEADBEEF);
    WriteBE16(&b[16], 0x1234);
    WriteBE16(&b[18], inNameSize);
    b.insert(b.end(), inName.begin(), inName.end());
    return b;
}

std::string NameOf(const Uint8* inText)
{
    return std::string(reinterpret_cast<const char*>(inText + 1), inText[0]);
}

TEST(Protocol, FileListEntriesFromAListing)
{
    StList list;
    const Bytes folder = FileEntry('fldr', 0, 12, 4, "Docs");
    const Bytes file = FileEntry('TEXT', 'ttxt', 70000, 9, "notes.txt");
    UFieldData::AddField(list, kFieldFileListEntry, folder.data(), Uint32(folder.size()));
    UFieldData::AddField(list, kFieldFileListEntry, file.data(), Uint32(file.size()));

    Uint8 buf[kMyFileListEntryMaxSize];
    SMyFileListEntry e;
    Uint32 n = UFieldData::GetFieldByIndex(list, 1, buf, sizeof(buf));
    ASSERT_TRUE(UMyProtocol::ReadFileListEntry(buf, n, e));
    EXPECT_EQ(e.type, kMyFolderType);
    EXPECT_EQ(e.fileSize, 12u);
    EXPECT_EQ(NameOf(e.name), "Docs");

    n = UFieldData::GetFieldByIndex(list, 2, buf, sizeof(buf));
    ASSERT_TRUE(UMyProtocol::ReadFileListEntry(buf, n, e));
    EXPECT_EQ(e.type, Uint32('TEXT'));
    EXPECT_EQ(e.creator, Uint32('ttxt'));
    EXPECT_EQ(e.fileSize, 70000u);
    EXPECT_EQ(NameOf(e.name), "notes.txt");

    // A name of 300 bytes keeps its first 255.
    const Bytes longName = FileEntry('TEXT', 'ttxt', 1, 300, std::string(255, 'n') + std::string(45, 'X'));
    ASSERT_TRUE(UMyProtocol::ReadFileListEntry(longName.data(), Uint32(longName.size()), e));
    EXPECT_EQ(NameOf(e.name), std::string(255, 'n'));
}

TEST(Protocol, UserListEntries)
{
    // The header is 8 bytes: id, icon, flags and name size, two each. The icon is signed, so
    // 0xFFFE reads as -2.
    Bytes b = {0x01, 0x02, 0xFF, 0xFE, 0x00, 0x03, 0, 3, 'B', 'o', 'b'};
    SMyUserListEntry u;
    ASSERT_TRUE(UMyProtocol::ReadUserListEntry(b.data(), Uint32(b.size()), u));
    EXPECT_EQ(u.id, 0x0102);
    EXPECT_EQ(u.iconID, -2);
    EXPECT_EQ(u.flags, 3);
    EXPECT_EQ(NameOf(u.name), "Bob");

    Bytes longName = {0, 1, 0, 0, 0, 0, 0, 100};
    longName.resize(8 + 100, 'u');
    ASSERT_TRUE(UMyProtocol::ReadUserListEntry(longName.data(), Uint32(longName.size()), u));
    EXPECT_EQ(NameOf(u.name), std::string(63, 'u'));
}

// Every cut of an entry, and every declared name size, reads within the bytes given.
TEST(Protocol, MalformedEntriesStayWithinTheirBytes)
{
    const std::string name(300, 'z');
    for (Uint32 declared : {0u, 1u, 5u, 63u, 64u, 255u, 256u, 300u, 65535u}) {
        const Bytes fileFull = FileEntry('TEXT', 'ttxt', 1, Uint16(declared), name.substr(0, declared > 300 ? 300 : declared));
        for (Uint32 size = 0; size <= fileFull.size(); size++) {
            SMyFileListEntry e;
            bool ok = UMyProtocol::ReadFileListEntry(fileFull.data(), size, e);
            ASSERT_EQ(ok, size >= 20) << size;
            // size - 20 is unsigned and would wrap below 20, so it is used only once the entry was
            // accepted. A declared 5 in a cut of 22 bytes leaves a name of 2; a declared 65535
            // with 300 bytes present gives 255. A refused entry must leave an empty name.
            Uint32 want = ok ? std::min({declared, size - 20, 255u}) : 0;
            ASSERT_EQ(e.name[0], want) << "declared " << declared << " size " << size;
        }

        Bytes userFull = {0, 1, 0, 0, 0, 0, Uint8(declared >> 8), Uint8(declared)};
        userFull.insert(userFull.end(), name.begin(), name.begin() + (declared > 300 ? 300 : declared));
        for (Uint32 size = 0; size <= userFull.size(); size++) {
            SMyUserListEntry u;
            bool ok = UMyProtocol::ReadUserListEntry(userFull.data(), size, u);
            ASSERT_EQ(ok, size >= 8) << size;
            Uint32 want = ok ? std::min({declared, size - 8, 63u}) : 0;
            ASSERT_EQ(u.name[0], want) << "declared " << declared << " size " << size;
        }
    }
    SMyFileListEntry e;
    EXPECT_FALSE(UMyProtocol::ReadFileListEntry(nullptr, 40, e));
}

} // namespace
