// The password field: stars shown, bytes kept apart, capped, wiped, and the dummy password.
#include "Win32(W).h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "CPasswordTextView.h"
#include "CScrollerView.h"
#include "ClipboardLock.h"
#include "UClipboard.h"
#include "UGraphics.h"
#include "UMemory.h"
#include "ViewKit.h"

namespace {

// Drives a CPasswordTextView with keys, pastes and direct calls, and after each step compares its
// two stores: the real bytes in mPassword and the stars in mEditText, which must stay equally
// long. The fixture gives each test a fresh, visible, focused view 100 wide. Teardown deletes
// whatever mView points at, so a test that deletes the view must put another in its place. A heap
// walk looks for bytes left behind in freed blocks, and the last test reaches the field through
// its scroller and a root view.
class PasswordTest : public testing::Test {
protected:
    void SetUp() override
    {
        mView = new CPasswordTextView(&mHandler, SRect(0, 0, 100, 20));
        mView->SetVisible(true);
        mView->SetCanFocus(true);
        mView->ChangeState(viewState_Focus);
    }
    void TearDown() override { delete mView; }

    std::string Password() const
    {
        std::string s(UMemory::GetSize(mView->mPassword), '\0');
        UMemory::Read(mView->mPassword, 0, s.data(), Uint32(s.size()));
        return s;
    }
    std::string Shown() const
    {
        std::string s(UEditText::GetTextSize(mView->mEditText), '\0');
        UEditText::GetText(mView->mEditText, s.data(), Uint32(s.size()));
        return s;
    }
    void Type(const std::string& inText)
    {
        // letters' key codes are their upper case
        for (char c : inText)
            mView->KeyDown(Key(Uint16(c >= 'a' && c <= 'z' ? c - 32 : c), Uint8(c)));
    }

    CLogHandler mHandler;
    CPasswordTextView* mView = nullptr;
};

}  // namespace

TEST_F(PasswordTest, TypedBytesAreKeptAndShownAsStars)
{
    Type("abc");
    EXPECT_EQ(Password(), "abc");
    EXPECT_EQ(Shown(), "***");
    // Offsets 1 to 2 cover the middle star, so the X must replace the b in the hidden bytes too.
    UEditText::SetSelect(mView->mEditText, 1, 2);
    Type("X");
    EXPECT_EQ(Password(), "aXc");
    EXPECT_EQ(Shown(), "***");
    ASSERT_EQ(mHandler.mHits.size(), 1u) << "one change hit, for the first key";
    EXPECT_EQ(mHandler.mHits[0].type, Uint32(hitType_Change));

    // One Backspace empties the whole password, although the caret stands behind the X and nothing
    // is selected.
    EXPECT_TRUE(mView->KeyDown(Key(key_Backspace)));
    EXPECT_EQ(Password(), "");
    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(mView->IsEmpty());
}

TEST_F(PasswordTest, KeysThatWouldBreakTheStarsAreRefused)
{
    Type("secret");
    // With everything selected, a key that got through would replace or cut all six bytes and show
    // up at once.
    UEditText::SetSelect(mView->mEditText, 0, 0xFFFFFFFF);
    struct { const char* what; SKeyMsgData key; } rows[] = {
        {"Return", Key(key_Return, '\r')},
        {"keypad Enter", Key(key_Enter, '\r')},
        {"Num Lock", Key(key_NumLock)},
        {"Control+C", Key('C', 'c', mod_Control)},
        {"Control+X", Key('X', 'x', mod_Control)},
        {"Control+A", Key('A', 'a', mod_Control)},
        {"Control+Shift+V", Key('V', 'V', mod_Control | mod_Shift)},
    };
    // The rows share one view, so each relies on the earlier ones having left password and
    // selection alone.
    for (auto& row : rows) {
        EXPECT_FALSE(mView->KeyDown(row.key)) << row.what;
        EXPECT_EQ(Password(), "secret") << row.what;
        EXPECT_EQ(Shown(), "******") << row.what;
    }
}

TEST_F(PasswordTest, PasswordsStopAt31Bytes)
{
    StClipboardTestLock lock;
    const std::string longText(300, 'p');
    UClipboard::SetData("text/plain", longText.data(), Uint32(longText.size()));
    // A paste that is too long is cut, not refused: 31 of the 300 bytes are kept and the key
    // counts as handled.
    EXPECT_TRUE(mView->KeyDown(Key('V', 'v', mod_Control)));
    EXPECT_EQ(Password(), std::string(31, 'p'));
    EXPECT_EQ(Shown(), std::string(31, '*'));
    EXPECT_FALSE(mView->KeyDown(Key('Q', 'q'))) << "no room for a 32nd byte";
    EXPECT_EQ(Password(), std::string(31, 'p'));

    mView->SetText(longText.data(), Uint32(longText.size()));
    EXPECT_EQ(Password(), std::string(31, 'p'));
}

TEST_F(PasswordTest, TheDummyStandsForAPasswordUntilTheFirstKey)
{
    TImageObj* image = UGraphics::GetDummyImage();
    UGraphics::SetFont(image, nullptr);
    const Uint32 star = UGraphics::GetCharWidth(image, '*');
    // Guards the divisions by the star's width below.
    ASSERT_GT(star, 0u);
    mView->ChangeState(viewState_Inactive);
    mView->SetDummyPassword();
    // As many characters as there are stars fitting into the width of 100, but at most 31: a star
    // 6 wide gives 16, one 3 wide would give 33 and so gives 31.
    const Uint32 n = 100 / star < 31 ? 100 / star : 31;
    EXPECT_EQ(Password(), std::string(n, 'x'));
    EXPECT_FALSE(mView->IsEmpty());
    EXPECT_FALSE(mView->KeyDown(Key(key_Left)));
    EXPECT_FALSE(mView->KeyDown(Key(key_Right)));

    // Because every star is selected, the single n typed next replaces the whole dummy instead of
    // joining it.
    EXPECT_TRUE(mView->TabFocusNext()) << "tabbing in selects every star";
    Type("n");
    EXPECT_EQ(Password(), "n");
    EXPECT_FALSE(mView->mIsDummy);
    // Left was refused while the dummy stood; with a real password it is handled again.
    EXPECT_TRUE(mView->KeyDown(Key(key_Left)));
}

namespace {

// Whether the bytes lie anywhere in the free blocks of the process heap, where handles live.
bool InFreedMemory(const std::string& inBytes)
{
    HANDLE heap = ::GetProcessHeap();
    bool found = false;
    ::HeapLock(heap);
    // HeapWalk starts from the first block when lpData is null, hence the zeroed entry.
    PROCESS_HEAP_ENTRY entry = {};
    while (!found && ::HeapWalk(heap, &entry)) {
        // Only free, committed blocks are searched; reading an uncommitted range would fault.
        if (entry.wFlags & (PROCESS_HEAP_ENTRY_BUSY | PROCESS_HEAP_REGION | PROCESS_HEAP_UNCOMMITTED_RANGE))
            continue;
        const char* p = static_cast<const char*>(entry.lpData);
        found = std::search(p, p + entry.cbData, inBytes.begin(), inBytes.end()) != p + entry.cbData;
    }
    ::HeapUnlock(heap);
    return found;
}

}  // namespace

// Every change frees the old password's memory: the bytes must not be left in it.
TEST_F(PasswordTest, OldPasswordBytesAreWipedBeforeTheyAreFreed)
{
    // built piecewise in room reserved once, so that the test itself frees no copy of it
    std::string secret;
    secret.reserve(64);
    secret = "Zq7";
    // 3 + 26 = 29 bytes, so the extra '!' still fits under the cap of 31.
    secret += "wV9kLm2Pn4Rt8Xy6Bc1Hd5Gf3J";
    Type(secret);
    Type("!");
    EXPECT_EQ(UMemory::GetSize(mView->mPassword), secret.size() + 1);
    mView->KeyDown(Key(key_Backspace));
    delete mView;
    // TearDown deletes mView again, so it must point at a live view.
    mView = new CPasswordTextView(&mHandler, SRect(0, 0, 100, 20));
    // Only 16 bytes from the middle are sought, since the heap may write its own links over the
    // start of a freed block. The temporary copy is still allocated during the walk and cannot be
    // the match.
    EXPECT_FALSE(InFreedMemory(secret.substr(8, 16)));
}

// The box as a window lays it out: a hidden, focusable scroller whose field fills its content;
// Tab from the window's root reaches the field, and what is typed is kept behind stars.
TEST(PasswordBox, TabReachesTheFieldInsideTheScrollerAndKeysTypeIntoIt)
{
    CLogHandler handler;
    CContainerView root(&handler, SRect(0, 0, 300, 100));
    Activate(root);
    CPasswordTextView* field = nullptr;
    CScrollerView* box = MakePasswordBoxView(&root, SRect(10, 10, 130, 32), scrollOpt_StandardBox, &field);
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(box->mIsVisible);
    EXPECT_TRUE(box->mCanFocus);
    EXPECT_EQ(field->mHandler, box);
    EXPECT_EQ(field->mBounds, SRect(0, 0, box->GetVisibleContentWidth(), box->GetVisibleContentHeight()));
    EXPECT_EQ(field->mSizing, 0);
    EXPECT_TRUE(field->mIsVisible);
    box->SetVisible(true);

    ASSERT_TRUE(root.KeyDown(Key(key_Tab, '\t')));
    // The root's focus is the box, not the field; the field gets its focus state through the box.
    EXPECT_EQ(root.mFocusView, box);
    EXPECT_EQ(field->mState, viewState_Focus);
    for (char c : std::string("pw"))
        EXPECT_TRUE(root.KeyDown(Key(Uint16(c - 32), Uint8(c))));
    std::string kept(UMemory::GetSize(field->mPassword), '\0');
    UMemory::Read(field->mPassword, 0, kept.data(), Uint32(kept.size()));
    EXPECT_EQ(kept, "pw");
    EXPECT_EQ(UEditText::GetTextSize(field->mEditText), 2u);

    // without the out pointer the box is built all the same
    CScrollerView* other = MakePasswordBoxView(&root, SRect(10, 40, 130, 62), 0);
    EXPECT_NE(other->mView, nullptr);
}
