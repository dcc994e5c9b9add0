// The message, user information and account windows: their layout, the rights list, the keys of a
// received message and how the windows grow to fit a text or a quote.
#include "ClientWindowKit.h"

#include "CButtonView.h"
#include "CMyBroadcastWin.h"
#include "CMyEditUserWin.h"
#include "CMyEnterMsgWin.h"
#include "CMyOldNewsWin.h"
#include "CMyPrivMsgWin.h"
#include "CMySendPrivMsgWin.h"
#include "CMyUserInfoWin.h"
#include "CScrollerView.h"
#include "CStaticViews.h"
#include "CTextView.h"
#include "QuorvelCommands.h"
#include "UMemory.h"

#include <thread>

namespace {

// Each call makes a new handle. The tests pass it to a window and keep no copy of it.
THdlObj* Block(const std::string& inText)
{
    return UMemory::NewHandle(inText.data(), Uint32(inText.size()));
}

std::string Lines(int inCount)
{
    std::string text;
    for (int i = 0; i < inCount; i++)
        text += "line " + std::to_string(i) + "\r";
    return text;
}

Int32 Height(CWindow& inWin)
{
    return ContentBounds(inWin).GetHeight();
}

class MessageWins : public testing::Test {
protected:
    MessageWins()
    {
        // Static, so the resource file is loaded once per process although each test makes its own
        // application object.
        static bool sLoaded = false;
        if (!sLoaded)
            mApp->LoadRezFile();
        sLoaded = true;
    }

    // Declared first, so the application outlives the hit recorder and the windows made in the
    // tests.
    StClientApp mApp;
    StHitRecorder mHits;
};

TEST_F(MessageWins, TheRightsListHasSixGroupsOf33BoxesAtTheirPlaces)
{
    CMyEditUserWin win(true);
    std::vector<CView*> titles;
    CContainerView* list = win.mViews.accessContainer;
    // GetItem counts from 1 and returns null past the end, which ends the loop. The list mixes
    // titles and boxes, so the titles are picked out by type.
    for (Uint32 i = 1; CView* v = list->mViewList.GetItem(i); i++)
        if (dynamic_cast<CLabelView*>(v))
            titles.push_back(v);
    // Fatal, because the titles are indexed below.
    ASSERT_EQ(titles.size(), 6u);
    EXPECT_EQ(titles[0]->mBounds.top, 6 + 1);
    // Boxes follow each other every 20 pixels from here, so the second title is at 26 + 280 + 17 =
    // 323. Adding a box to the first group moves everything below it.
    EXPECT_EQ(win.mAccessChecks[0]->mBounds.top, 26);
    EXPECT_EQ(win.mAccessChecks[0]->mAccessID, 2u);
    // the second title: 14 boxes after the first, then 16 more
    EXPECT_EQ(titles[1]->mBounds.top, 26 + 14 * 20 + 16 + 1);
    // The IDs do not follow the order of the boxes: the first has 2 and the last, at index 32, has
    // 27. Look a box up by mAccessID, not by position.
    EXPECT_EQ(win.mAccessChecks[32]->mAccessID, 27u);
    EXPECT_EQ(list->mBounds.bottom, win.mAccessChecks[32]->mBounds.bottom + 2 + 6);
}

TEST_F(MessageWins, BoxesTheUserLacksAreDisabledButDontShowAgreement)
{
    // Granted before the window is built, so the boxes can take their state from it during
    // construction.
    mApp.Grant(kPrivReadChat);
    CMyEditUserWin win(false);
    for (CMyAccessCheckBoxView* box : win.mAccessChecks) {
        // The agreement box is enabled although its right was not granted; every other box needs
        // the user to hold the right.
        const bool enabled = box->mAccessID == kPrivReadChat || box->mAccessID == kPrivNoAgreement;
        EXPECT_EQ(bool(box->mIsEnabled), enabled) << box->mAccessID;
    }
}

TEST_F(MessageWins, RightsWithoutABoxKeepTheirValues)
{
    CMyEditUserWin win(false);
    SMyUserAccess all;
    // Sets all 64 bits, while there are 33 boxes. The bits without a box cannot be read from the
    // screen, so the window has to remember them from SetAccess.
    std::memset(all.bits, 0xFF, 8);
    win.SetAccess(all);
    SMyUserAccess got;
    win.GetAccess(got);
    EXPECT_EQ(std::memcmp(got.bits, all.bits, 8), 0);
    // Clearing one box may change its own bit and no other; 11 and 63 must come back still set.
    win.mAccessChecks[0]->SetMark(0);       // download
    win.GetAccess(got);
    EXPECT_FALSE(UMyProtocol::HasPriv(got, kPrivDownloadFiles));
    EXPECT_TRUE(UMyProtocol::HasPriv(got, 11));
    EXPECT_TRUE(UMyProtocol::HasPriv(got, 63));

    CMyEditUserWin fresh(true);
    // got still holds bits from the call above, so reading zeros shows that GetAccess writes all 8
    // bytes and does not merge into the old ones.
    fresh.GetAccess(got);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.bits), 8), std::string(8, '\0'));
}

TEST_F(MessageWins, TheEditorReadsBackWhatItHolds)
{
    CMyEditUserWin win(false);
    // The length byte is a separate literal because "\x03ann" would take the a as a third hex
    // digit.
    win.SetInfo(reinterpret_cast<const Uint8*>("\x03" "Ann"), reinterpret_cast<const Uint8*>("\x03" "ann"),
                reinterpret_cast<const Uint8*>("\x02" "pw"));
    // Room for a length byte and 31 characters each.
    Uint8 name[32], login[32], password[32];
    win.GetInfo(name, login, password);
    EXPECT_EQ(FromPText(name), "Ann");
    EXPECT_EQ(FromPText(login), "ann");
    EXPECT_EQ(FromPText(password), "pw");
    EXPECT_FALSE(win.IsPasswordDummy());
    EXPECT_EQ(ContentBounds(win).GetWidth(), 310);
    EXPECT_EQ(Height(win), 386);
    EXPECT_EQ(WindowTitle(win), "Edit User");
}

// The button does not follow the box by itself: someone has to call UpdateOpenButton after a
// change, which the test does by hand.
TEST_F(MessageWins, OpenIsEnabledExactlyWhileALoginIsTyped)
{
    CMyOpenUserWin win;
    EXPECT_FALSE(win.mViews.openBtn->mIsEnabled);
    UWindow::SetVisible(win.mWindow, windowShow_Front);
    win.mViews.loginText->KeyDown(Key(0, 'a'));
    EXPECT_TRUE(win.mViews.loginText->mHasChanged);
    win.UpdateOpenButton();
    EXPECT_TRUE(win.mViews.openBtn->mIsEnabled);
    // The call also clears the changed mark, so that the next key can be reported as a new change.
    EXPECT_FALSE(win.mViews.loginText->mHasChanged);
    // The button must follow the text the box holds, also when it was emptied by code and not by a
    // key.
    win.mViews.loginText->SetText("", 0);
    win.UpdateOpenButton();
    EXPECT_FALSE(win.mViews.openBtn->mIsEnabled);
}

TEST_F(MessageWins, AReceivedMessageGrowsToItsTextUpToALimit)
{
    CMyPrivMsgWin shortOne(false);
    // Two short lines give 160, while the 40 lines below stop at 324, so a long message does not
    // make the window grow without end.
    shortOne.SetTextHandle(Block("two\rlines"));
    EXPECT_EQ(Height(shortOne), 160);
    CMyPrivMsgWin longOne(false);
    longOne.SetTextHandle(Block(Lines(40)));
    EXPECT_EQ(Height(longOne), 250 + 74);
}

TEST_F(MessageWins, AQuoteMakesTheWindowTallerWithItsLabels)
{
    CMyPrivMsgWin win(false);
    // Writes the name as a length byte of 63 and 63 letters. It is in place before the quote
    // arrives, because the label is built from it.
    std::memcpy(win.mUserName, "\x3F", 1);
    std::memset(win.mUserName + 1, 'N', 63);
    win.SetTextHandle(Block("reply"));
    win.SetQuotHandle(Block("original"));
    EXPECT_EQ(Height(win), 260);
    EXPECT_TRUE(win.mViews.quotScroll->mIsVisible);
    EXPECT_EQ(win.mViews.msgScroll->mBounds.top, 110);
    // The text is copied while the handle is locked, so the pointer is no longer needed once it is
    // unlocked.
    const std::string label(static_cast<const char*>(UMemory::Lock(win.mViews.msgLabel->mText)),
                            UMemory::GetSize(win.mViews.msgLabel->mText));
    UMemory::Unlock(win.mViews.msgLabel->mText);
    // The "<" takes one of the 63 places, so a name of 63 letters cannot fit whole.
    EXPECT_EQ(label.size(), 63u) << "cut at 63 characters in all";
    EXPECT_EQ(label.substr(0, 2), "<N");
    // Asks for less than the window allows; with a quote it must keep at least 250 by 230.
    win.SetBounds(SRect(0, 0, 100, 100));
    EXPECT_GE(Height(win), 230);
    EXPECT_GE(ContentBounds(win).GetWidth(), 250);
}

TEST_F(MessageWins, ReturnWaitsHalfASecondAndRAnswers)
{
    int dismissed = 0;
    mHits.mReaction = [&](CWindow*, const SHitMsgData& h) { dismissed += h.id == kCmdDismiss; };
    CMyPrivMsgWin win(false);
    Activate(*win.mView);
    // Sent right after the window is made, so a Return meant for something else does not dismiss a
    // message that has just appeared.
    win.KeyDown(Key(key_Return, 13));
    Settle(200);
    EXPECT_EQ(dismissed, 0) << "Return in the first 500 ms does nothing";
    // Together with the earlier wait this passes the 500 ms. A shorter sleep could make the next
    // Return fall inside the delay.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    win.KeyDown(Key(key_Return, 13));
    Settle(300);
    EXPECT_EQ(dismissed, 1);

    // Removes the dismissal, so that the reply is the one hit left to compare.
    mHits.mHits.clear();
    win.KeyDown(Key(0, 'R'));
    Settle(300);
    EXPECT_EQ(mHits.Ids(), std::vector<Uint32>{kCmdReply});

    // Built with true, the window ignores the reply key. The lower-case letter is used here and
    // the capital above.
    CMyPrivMsgWin noReply(true);
    Activate(*noReply.mView);
    mHits.mHits.clear();
    noReply.KeyDown(Key(0, 'r'));
    Settle(300);
    EXPECT_TRUE(mHits.mHits.empty());
    // Shows that the window does receive keys, so the silence after r was not a lost key. Escape
    // reports the close command, not the dismissal.
    noReply.KeyDown(Key(key_Escape, 27));
    Settle();
    EXPECT_EQ(mHits.Ids(), std::vector<Uint32>{kCmdCloseWindow});
}

TEST_F(MessageWins, TheComposeWindowsAndTheirQuote)
{
    CMyEnterMsgWin post;
    EXPECT_EQ(ContentBounds(post).GetWidth(), 420);
    EXPECT_EQ(Height(post), 256);
    CMyBroadcastWin broadcast;
    EXPECT_EQ(ContentBounds(broadcast).GetWidth(), 340);
    EXPECT_EQ(Height(broadcast), 264);
    CMySendPrivMsgWin send;
    EXPECT_FALSE(send.mViews.quotScroll->mIsVisible);
    // The quote adds 70 to the height, 264 to 334, and the message box then runs from 140 to 290.
    send.SetQuotHandle(Block("earlier"));
    EXPECT_EQ(Height(send), 264 + 70);
    EXPECT_TRUE(send.mViews.quotScroll->mIsVisible);
    EXPECT_EQ(send.mViews.msgScroll->mBounds.top, 140);
    EXPECT_EQ(send.mViews.msgScroll->mBounds.bottom, 290) << "the message box follows the bottom";
}

TEST_F(MessageWins, TheInformationWindowFitsItsTextAndShowsButtonsByRights)
{
    mApp.Grant(kPrivReadChat);
    mApp.Grant(kPrivReadUsers);
    CMyUserInfoWin win;
    // The window enters itself in the application's list when it is constructed.
    EXPECT_EQ(mApp->mUserInfoWinList.mCount, 1u);
    win.SetAccess();
    // Missing rights show in two ways: the chat and refresh buttons stay visible and are disabled,
    // while the open and disconnect buttons are hidden.
    EXPECT_TRUE(win.mViews.chatBtn->mIsEnabled);
    EXPECT_FALSE(win.mViews.refreshBtn->mIsEnabled);
    EXPECT_TRUE(win.mViews.openUserBtn->mIsVisible);
    EXPECT_FALSE(win.mViews.discBtn->mIsVisible);
    StFieldData fields;
    UFieldData::AddPString(fields, kFieldUserName, reinterpret_cast<const Uint8*>("\x03" "Ada"));
    const std::string text = Lines(3);
    UFieldData::AddField(fields, kFieldText, text.data(), Uint32(text.size()));
    win.SetContent(7, reinterpret_cast<const Uint8*>("\x03" "Ada"), fields, true);
    EXPECT_EQ(WindowTitle(win), "Ada");
    EXPECT_EQ(ContentBounds(win).GetWidth(), 260);
    // An upper bound, since the height follows the three lines of text.
    EXPECT_LT(Height(win), 300);
}

TEST_F(MessageWins, TheFlatNewsWindow)
{
    CMyOldNewsWin win;
    EXPECT_EQ(ContentBounds(win).GetWidth(), 370);
    EXPECT_EQ(Height(win), 300);
    // Colour channels have 16 bits, so full red is 0xFFFF and not 0xFF.
    SMyColorInfo colors = {SColor(0xFFFF, 0, 0), SColor(0, 0, 0xFFFF), 18};
    win.SetTextColor(colors);
    // Checked after the colours are set, which must leave the news text read-only.
    EXPECT_FALSE(UEditText::IsEditable(win.mTextView->mText));
}

} // namespace
