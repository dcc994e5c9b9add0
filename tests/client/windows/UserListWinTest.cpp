// The online users window: its layout and buttons, the rows of users and how much of a name
// each operation keeps, type-to-search, and what a row looks like by its flags.
#include "ClientWindowKit.h"

#include "CButtonView.h"
#include "CMyUserListWin.h"
#include "CScrollerView.h"
#include "CStaticViews.h"
#include "QuorvelCommands.h"
#include "UFieldData.h"
#include "UMemory.h"

namespace {

// The name is stored as a length byte followed by its text, so the count comes from name[0] and no
// terminator is relied on.
std::string Name(const SMyUserListItem* inRow)
{
    return std::string(reinterpret_cast<const char*>(inRow->name + 1), inRow->name[0]);
}

// High byte first: 414, which is 0x019E, becomes the bytes 01 9E.
std::string BE16(Uint16 inValue)
{
    return {char(inValue >> 8), char(inValue & 0xFF)};
}

// A user entry as the server sends it; the declared name size may differ from the bytes.
std::string Entry(Uint16 inID, Int16 inIcon, Uint16 inFlags, const std::string& inName, int inDeclared = -1)
{
    // Four 16-bit values make an 8-byte head before the name. A negative inDeclared means the true
    // size, so declaring 200 for "short" writes 00 C8 in front of just five bytes.
    return BE16(inID) + BE16(Uint16(inIcon)) + BE16(inFlags) +
           BE16(Uint16(inDeclared < 0 ? inName.size() : inDeclared)) + inName;
}

class UsersWin : public testing::Test {
protected:
    UsersWin()
    {
        // The constructor runs again for each test, so the static flag limits the loading to the
        // first one in the process.
        static bool sLoaded = false;
        if (!sLoaded)
            mApp->LoadRezFile();
        sLoaded = true;
        // Built here and not in an initializer, so that the resource file is loaded before the
        // window is made.
        mWin = std::make_unique<CMyUserListWin>();
    }

    CMyUserListView* List() const { return mWin->mViews.list; }
    void Fill(const std::vector<std::string>& inNames)
    {
        // IDs count up from 1, so in a list that was empty a user's ID equals its row number.
        Uint16 id = 1;
        for (const std::string& name : inNames)
            List()->AddUser(id++, 414, 0, name.data(), Uint32(name.size()));
    }
    std::string Typed() const
    {
        THdlObj* text = mWin->mViews.searchText->mText;
        if (!text || !UMemory::GetSize(text))
            return "";
        // The lock has to last until the bytes are copied into the returned string.
        StHdlLock lock(text);
        return std::string(reinterpret_cast<const char*>(lock.Data()), UMemory::GetSize(text));
    }
    void Type(const char* inKeys)
    {
        // Keys go straight to the window's KeyDown with only the character set, and '\r' stands
        // for Return. The cast to Uint8 keeps characters above 127 from turning negative.
        for (const char* p = inKeys; *p; p++) {
            SKeyMsgData key = {};
            key.keyChar = Uint8(*p);
            mWin->KeyDown(key);
        }
    }

    // Members are destroyed in reverse order, so the window goes before the application it was
    // built under.
    StClientApp mApp;
    StHitRecorder mHits;
    std::unique_ptr<CMyUserListWin> mWin;
};

TEST_F(UsersWin, TheLayoutAndTheButtonsByTheRights)
{
    const CMyUserListWin::SViews& v = mWin->mViews;
    EXPECT_EQ(RectText(ContentBounds(*mWin)), "0,0,200,220");
    EXPECT_EQ(WindowTitle(*mWin), "Online Users");
    EXPECT_EQ(RectText(v.box->mBounds), "0,0,200,30");
    EXPECT_EQ(RectText(v.chatBtn->mBounds), "3,3,27,27");
    EXPECT_EQ(RectText(v.msgBtn->mBounds), "30,3,54,27");
    EXPECT_EQ(RectText(v.infoBtn->mBounds), "57,3,81,27");
    EXPECT_EQ(RectText(v.discBtn->mBounds), "173,3,197,27");
    EXPECT_EQ(RectText(v.searchText->mBounds), "86,10,168,24");
    // The scroller reaches one pixel beyond the 200 by 220 content at the left, right and bottom.
    EXPECT_EQ(RectText(v.listScroll->mBounds), "-1,30,201,221");
    EXPECT_EQ(v.list->mID, kCmdUserList);
    EXPECT_EQ(v.list->mBehaviour, 0x161);
    EXPECT_EQ(v.list->mCellHeight, 19);
    EXPECT_EQ(v.list->mStatus, Uint32(kStatusCustom));

    // The second and third rows each hold a different chat right, so either one alone must enable
    // the chat button.
    struct {
        std::vector<Uint32> grants;
        bool chat, info, disc, discShown;
    } rows[] = {
        {{}, false, false, false, false},
        {{kPrivReadChat}, true, false, false, false},
        {{kPrivSendChat, kPrivGetUserInfo, kPrivDisconnectUsers}, true, true, true, true},
    };
    for (auto& r : rows) {
        // One window serves all the rows, so rights left from the previous row would otherwise add
        // up.
        std::memset(&mApp->mMyAccess, 0, sizeof(mApp->mMyAccess));
        for (Uint32 p : r.grants)
            mApp.Grant(p);
        mWin->SetAccess();
        EXPECT_EQ(bool(v.chatBtn->mIsEnabled), r.chat);
        EXPECT_TRUE(v.msgBtn->mIsEnabled);
        EXPECT_EQ(bool(v.infoBtn->mIsEnabled), r.info);
        EXPECT_EQ(bool(v.discBtn->mIsVisible), r.discShown);
    }
    // This follows the row that granted everything, so the buttons go from enabled to disabled,
    // while the disconnect button stays visible.
    mWin->DisableIcons();
    for (CIconButtonView* b : {v.chatBtn, v.msgBtn, v.infoBtn, v.discBtn})
        EXPECT_FALSE(b->mIsEnabled);
    EXPECT_TRUE(v.discBtn->mIsVisible);
}

TEST_F(UsersWin, EntriesAreReadWithinTheirFieldsAndNamesKeptTo63Bytes)
{
    const std::string longName(80, 'L');
    StFieldData fields;
    const std::string entries[] = {
        Entry(1, 0, 0, "default icon"),
        Entry(2, 128, 1, "short", 200),          // says 200 bytes, has 5
        std::string("\x00\x03\x00", 3),          // no whole head: dropped
        Entry(4, 128, 2, longName),
    };
    for (const std::string& e : entries)
        UFieldData::AddField(fields, kFieldUserListEntry, e.data(), Uint32(e.size()));
    // A field of another type among the entries must not become a row.
    UFieldData::AddPString(fields, kFieldUserName, reinterpret_cast<const Uint8*>("\x05" "other"));
    List()->AddListFromFields(fields);

    // The dropped entry takes no row, so user 4 sits in row 3. The check is fatal because the
    // lines below read those rows.
    ASSERT_EQ(List()->GetItemCount(), 3u);
    EXPECT_NE(List()->mUserList.GetItem(1)->icon, nullptr) << "icon 0 shows icon 414";
    EXPECT_EQ(Name(List()->mUserList.GetItem(2)), "short");
    EXPECT_EQ(Name(List()->mUserList.GetItem(3)), longName.substr(0, 63));
    EXPECT_EQ(List()->GetFullHeight(), 3u * 19 + 1);

    List()->AddUser(9, 0, 0, "no icon", 7);
    EXPECT_EQ(List()->mUserList.GetItem(4)->icon, nullptr) << "AddUser loads icon 0 itself";

    List()->SetItemSelect(3, true);
    // Room for the length byte and the 63 bytes that UpdateUser and DeleteUserByID can return;
    // GetSelectedUserID gives at most 31.
    Uint8 name[64];
    EXPECT_EQ(List()->GetSelectedUserID(name), 4);
    EXPECT_EQ(FromPText(name), longName.substr(0, 31));
    EXPECT_TRUE(List()->UpdateUser(4, 128, 0, longName.data(), 80, name));
    EXPECT_EQ(FromPText(name), longName.substr(0, 63)) << "the whole kept name, to compare";
    EXPECT_TRUE(List()->IsItemSelected(3)) << "an update keeps the row's place and selection";
    EXPECT_EQ(List()->mUserList.GetItem(3)->id, 4);
    EXPECT_FALSE(List()->UpdateUser(99, 0, 0, "x", 1, name));
    EXPECT_TRUE(List()->DeleteUserByID(4, name));
    EXPECT_EQ(FromPText(name), longName.substr(0, 63));
    // The same ID again finds nobody, which shows that the first call removed the row.
    EXPECT_FALSE(List()->DeleteUserByID(4, name));

    List()->DeleteAll();
    EXPECT_EQ(List()->GetItemCount(), 0u);
    EXPECT_EQ(List()->GetSelectedUserID(name), 0);
}

TEST_F(UsersWin, SearchingFindsTheFirstNameHoldingTheTextInAnyCase)
{
    Fill({"alice", "Bobby", "ROBERT", "carol"});
    // Row 0 means no match. "ert" matches inside ROBERT, and an empty text finds nothing instead
    // of matching the first name.
    const struct {
        const char* text;
        Uint32 row;
    } rows[] = {{"bo", 2}, {"BO", 2}, {"ert", 3}, {"zz", 0}, {"", 0}};
    for (auto& r : rows)
        EXPECT_EQ(List()->SearchNames(SPText(r.text)), r.row) << r.text;
}

TEST_F(UsersWin, TypedLettersSelectAfterASecondOrAtReturn)
{
    Fill({"alice", "Bobby", "ROBERT", "carol"});
    // Both ROBERT and carol hold "ro" in some case, so the expected row 3 also shows that the
    // first match wins.
    Type("rO");
    EXPECT_EQ(Typed(), "rO");
    EXPECT_EQ(List()->GetFirstSelectedItem(), 0u) << "not before the pause";
    Settle(1300);
    EXPECT_EQ(List()->GetFirstSelectedItem(), 3u);
    // The search empties the text, so the next letters start afresh: "ca" is looked up, not
    // "rOca".
    EXPECT_EQ(Typed(), "");

    Type("ca\r");
    EXPECT_EQ(List()->GetFirstSelectedItem(), 4u) << "Return searches at once";
    // Row 4 is still selected here, so a result of 0 can only come from the failed search clearing
    // it.
    Type("zz\r");
    EXPECT_EQ(List()->GetFirstSelectedItem(), 0u) << "nothing found deselects";
}

TEST_F(UsersWin, RowsShowTheirFlagsInColourAndIcons)
{
    List()->AddUser(1, 414, 0x3, "both", 4);
    List()->AddUser(2, 414, 0x1, "away", 4);
    List()->AddUser(3, 414, 0x2, "admin", 5);
    List()->AddUser(4, 414, 0x8, "chatty", 6);
    List()->AddUser(5, 414, 0x0, "plain", 5);
    CProbeView* probe = ShowWithProbe(*mWin, static_cast<CContainerView*>(mWin->mViews.box->mHandler));
    // Pixels mean something only once the window has drawn.
    ASSERT_GE(probe->mDraws, 1);
    probe->SaveArtifact("online-users-window.bmp");

    // row n spans y 30 + 19 (n - 1) to 30 + 19 n in the window; the list starts at x 0
    auto rowHas = [&](int inRow, Int32 inLeft, Int32 inRight, COLORREF inColor) {
        // Row 3, for example, starts at 30 + 38 = 68 and covers y 68 to 86. One pixel of exactly
        // the wanted colour is enough.
        const Int32 top = 30 + 19 * (inRow - 1);
        for (Int32 y = top; y < top + 19; y++)
            for (Int32 x = inLeft; x < inRight; x++)
                if (probe->Pixel(x, y) == inColor)
                    return true;
        return false;
    };
    EXPECT_TRUE(rowHas(1, 36, 120, RGB(0xEE, 0x77, 0x77))) << "light red";
    EXPECT_TRUE(rowHas(2, 36, 120, RGB(0x77, 0x77, 0x77))) << "grey";
    EXPECT_TRUE(rowHas(3, 36, 120, RGB(0xDD, 0, 0))) << "red";
    // The row without flags is the control: red must come from the flag and not from ordinary
    // drawing.
    EXPECT_FALSE(rowHas(5, 36, 120, RGB(0xDD, 0, 0)));

    // The background is sampled in row 5, which has no flags, at y 116, to the right of its short
    // name.
    const COLORREF back = probe->Pixel(120, 30 + 19 * 4 + 10);
    const Int32 right = mWin->mViews.list->mBounds.right;
    auto slotDrawn = [&](int inRow, Int32 inFromRight) {
        const Int32 top = 30 + 19 * (inRow - 1);
        // Slots are 16 pixels wide and 20 apart, counted from the right edge: offsets 10, 30 and
        // 50 are slots 1, 2 and 3. More than 10 of the 224 pixels must differ from the background.
        return PixelsOtherThan(*probe, SRect(right - inFromRight - 16, top + 3, right - inFromRight, top + 17), back) > 10;
    };
    EXPECT_TRUE(slotDrawn(3, 10)) << "the disconnect icon in slot 1";
    // Slots 1 and 2 stay empty although slot 3 is filled, so icons keep fixed places and do not
    // close up to the right.
    EXPECT_FALSE(slotDrawn(4, 10));
    EXPECT_FALSE(slotDrawn(4, 30));
    EXPECT_TRUE(slotDrawn(4, 50)) << "the chat icon in slot 3";
}

} // namespace
