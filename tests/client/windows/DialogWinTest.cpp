// The small dialogs on real windows: the agreement window's three layouts, the about box's
// click, the command window, the options window's values in and out, the icon chooser and the
// step-by-step window; each drawn and kept as a picture.
#include "ClientWindowKit.h"

#include "CButtonView.h"
#include "CCheckBoxView.h"
#include "CColorView.h"
#include "CMyAboutWin.h"
#include "CMyAgreementWin.h"
#include "CMyOptIconTab.h"
#include "CMyOptionsWin.h"
#include "CMySecretWin.h"
#include "CMyWizardWin.h"
#include "CScrollerView.h"
#include "CStaticViews.h"
#include "CTabbedView.h"
#include "CTextView.h"
#include "PictureBuilders.h"
#include "QuorvelFonts.h"
#include "UEditText.h"
#include "UTimer.h"

#include <memory>

namespace {

// A 24-bit BMP file of one colour (blue).
std::string BlueBmp(Int32 inWidth, Int32 inHeight)
{
    // BMP rows are padded to a multiple of four bytes: a width of 50 needs 150 bytes and gets 152,
    // a width of 300 needs 900 and gets no padding.
    const Uint32 rowSize = (Uint32(inWidth) * 3 + 3) & ~3u;
    std::string row(rowSize, '\0');
    for (Int32 x = 0; x < inWidth; x++)
        row[x * 3] = char(0xC0);
    std::string rows;
    for (Int32 y = 0; y < inHeight; y++)
        rows += row;
    return BmpFile(inWidth, inHeight, 24, "", rows);
}

THdlObj* Handle(const std::string& inBytes)
{
    return UMemory::NewHandle(inBytes.data(), Uint32(inBytes.size()));
}

// Owns a handle for one scope. As a temporary in a call's arguments it lives until the whole
// expression ends, so the callee can read the handle during the call and the handle is disposed
// right after.
class StHandle {
public:
    explicit StHandle(const std::string& inBytes) : mHdl(Handle(inBytes)) {}
    ~StHandle() { UMemory::Dispose(mHdl); }
    operator THdlObj*() const { return mHdl; }

private:
    THdlObj* mHdl;
};

// Each test gets the resources and the shared fonts before it builds a window. The windows are
// locals of the test body, so they are gone when TearDown settles what is still pending, while
// mHits, a member, still exists.
class Dialogs : public testing::Test {
protected:
    void SetUp() override
    {
        UseClientResources();
        MakeSharedFonts();
    }
    void TearDown() override { Settle(); }

    StHitRecorder mHits;
};

// --- the agreement window

TEST_F(Dialogs, AnAgreementOfAPictureAloneHasBothButtonsUnderItAroundTheCentre)
{
    CMyAgreementWin win;
    EXPECT_EQ(WindowTitle(win), "Agreement");
    EXPECT_EQ(UWindow::GetLayer(win.mWindow), Uint16(windowLayer_Modal));
    EXPECT_EQ(ContentBounds(win).GetHeight(), 10);
    // Two ways to be refused: good BMP bytes under a kind the window does not show, and a kind
    // with bytes that are no picture. Neither may leave buttons behind, so the successful call
    // further down is what creates them.
    EXPECT_FALSE(win.SetImageHdl(StHandle(BlueBmp(50, 50)), 'TIFF', nullptr, nullptr, 0)) << "not a kind shown";
    EXPECT_FALSE(win.SetImageHdl(StHandle("not a picture"), 'JPEG', nullptr, nullptr, 0));
    EXPECT_EQ(win.mAgreeBtn, nullptr);

    ASSERT_TRUE(win.SetImageHdl(StHandle(BlueBmp(300, 100)), 'BMP ', nullptr, nullptr, 0));
    const SRect b = ContentBounds(win);
    const Int32 w = b.GetWidth(), h = b.GetHeight(), c = w / 2;
    EXPECT_EQ(w, 400) << "the least width";
    // The strip of 50 under the picture holds the buttons: a gap of 14, the button height of 24
    // and 12 below.
    EXPECT_EQ(h, win.mImageScrollerView->mBounds.bottom + 50);
    ASSERT_NE(win.mAgreeBtn, nullptr);
    ASSERT_NE(win.mDisagreeBtn, nullptr);
    EXPECT_EQ(RectText(win.mAgreeBtn->mBounds), RectText(SRect(c - 87, h - 36, c - 15, h - 12)));
    EXPECT_EQ(RectText(win.mDisagreeBtn->mBounds), RectText(SRect(c + 15, h - 36, c + 87, h - 12)));
    EXPECT_EQ(win.mAgreeBtn->mID, Uint32(kAgreementAgreeHit));
    EXPECT_EQ(win.mDisagreeBtn->mID, Uint32(kAgreementDisagreeHit));

    CProbeView* probe = ShowWithProbe(win, win.mContainerView);
    const SRect pic = win.mImageScrollerView->mBounds;
    EXPECT_EQ(probe->Pixel(pic.left + 150, pic.top + 50), RGB(0, 0, 0xC0)) << "the picture is drawn";
    probe->SaveArtifact("agreement-picture-window.bmp");
}

TEST_F(Dialogs, APictureAndATextPutThePictureAt62AndAgreeAtTheEndOfTheText)
{
    CMyAgreementWin win;
    ASSERT_TRUE(win.SetImageHdl(StHandle(BlueBmp(300, 60)), 'BMP ', nullptr, nullptr, 0));
    const Int32 picHeight = win.mImageScrollerView->mBounds.GetHeight();
    // The text goes in as a bare handle that the test does not dispose, unlike the pictures, whose
    // StHandle disposes them after the call.
    win.SetTextHdl(Handle("Be kind.\rNo spam."));
    const SRect b = ContentBounds(win);
    const Int32 w = b.GetWidth(), h = b.GetHeight(), c = w / 2;

    EXPECT_EQ(win.mImageScrollerView->mBounds.top, 62);
    EXPECT_EQ(win.mImageScrollerView->mBounds.GetHeight(), picHeight);
    const Int32 y = 62 + picHeight + 10;
    ASSERT_NE(win.mTextScrollerView, nullptr);
    EXPECT_EQ(RectText(win.mTextScrollerView->mBounds), RectText(SRect(11, y, w - 10, h - 50)));
    ASSERT_NE(win.mAgreeBtn, nullptr);
    // Agree's handler is another view than the window's container, so its bounds count from the
    // top of the text, not of the window. The height check further down relies on that.
    EXPECT_NE(win.mAgreeBtn->mHandler, static_cast<CViewHandler*>(win.mContainerView)) << "it scrolls with the text";
    EXPECT_EQ(RectText(win.mDisagreeBtn->mBounds), RectText(SRect(c - 36, h - 36, c + 36, h - 12)));
    // the short text: the window is as high as the text needs
    const Int32 t = win.mAgreeBtn->mBounds.top - 14;
    // The text box spans y to h - 50, so this makes it t + 54 high: the text itself, then room for
    // the gap of 14 and the button.
    EXPECT_EQ(h, y + t + 104);

    CProbeView* probe = ShowWithProbe(win, win.mContainerView);
    probe->SaveArtifact("agreement-window.bmp");
}

TEST_F(Dialogs, ALongAgreementTextStopsTheWindowAt400AndScrolls)
{
    std::string text;
    for (int i = 0; i < 200; i++)
        text += "Line " + std::to_string(i) + " of the rules.\r";
    CMyAgreementWin win;
    win.SetTextHdl(Handle(text));
    EXPECT_EQ(ContentBounds(win).GetHeight(), 400);
    EXPECT_EQ(win.mTextScrollerView->mBounds.top, 62);
    EXPECT_GT(win.mAgreeBtn->mBounds.top, 400) << "below the end of the text, out of sight";
    EXPECT_EQ(win.mContainerView->mFocusView, win.mTextScrollerView);
}

// --- the about box

TEST_F(Dialogs, TheAboutBoxEndsOnAClickOnItsPictureButNotOnItsTextLine)
{
    std::unique_ptr<CWindow> win(MakeClickPicWin(SRect(0, 0, 216, 333), 130, SPText("1.7.2GM - 0920")));
    EXPECT_FALSE(UWindow::IsVisible(win->mWindow));
    EXPECT_EQ(ContentBounds(*win).GetWidth(), 216);
    EXPECT_EQ(ContentBounds(*win).GetHeight(), 333);
    auto* root = dynamic_cast<CContainerView*>(win->mView);
    ASSERT_NE(root, nullptr);

    Activate(*root);
    // Settle after each click lets a hit arrive before the list is read. Without that wait an
    // empty list would prove nothing about the text line.
    root->MouseDown(Mouse(100, 8));
    root->MouseUp(Mouse(100, 8));
    Settle();
    EXPECT_TRUE(mHits.mHits.empty()) << "the text line takes the click";
    root->MouseDown(Mouse(100, 200));
    root->MouseUp(Mouse(100, 200));
    Settle();
    ASSERT_EQ(mHits.mHits.size(), 1u);
    EXPECT_EQ(mHits.mHits[0].type, Uint32(hitType_Activate));
    EXPECT_EQ(mHits.mHits[0].part, 1u);

    // the probe lies over everything: clicks first, then the picture
    CProbeView* probe = ShowWithProbe(*win, root);
    EXPECT_GT(PixelsOtherThan(*probe, SRect(0, 100, 216, 300), RGB(0xFF, 0xFF, 0xFF)), 10000) << "the picture";
    probe->SaveArtifact("about-box.bmp");
}

// --- the command window

TEST_F(Dialogs, TheCommandWindowExecutesOnReturnInEitherBoxAndGivesAtMost31Bytes)
{
    CMySecretWin win;
    EXPECT_EQ(WindowTitle(win), "Secret");
    EXPECT_EQ(ContentBounds(win).GetWidth(), 180);
    EXPECT_EQ(ContentBounds(win).GetHeight(), 116);
    EXPECT_EQ(RectText(win.mViews.executeBtn->mBounds), "55,80,125,106");
    EXPECT_EQ(win.mViews.container->mDefaultView, win.mViews.executeBtn);

    // A Pascal string in 32 bytes has one byte for the length and 31 for text, so of 40 letters
    // GetInfo gives the first 31.
    const std::string longWord(40, 'w');
    win.mViews.codeText->SetText(longWord.data(), Uint32(longWord.size()));
    win.mViews.valText->SetText("42", 2);
    Uint8 code[32], value[32];
    win.GetInfo(code, value);
    EXPECT_EQ(FromPText(code), std::string(31, 'w'));
    EXPECT_EQ(FromPText(value), "42");

    Activate(*win.mViews.container);
    // Return is sent to the container, whose default view is the Execute button, while the focus
    // is on the scroller around one text box and then the other. The recorder is cleared each time
    // so that the second round cannot pass on the first round's hit, and each round must give
    // exactly one.
    for (CTextView* box : {win.mViews.codeText, win.mViews.valText}) {
        win.mViews.container->SetFocusView(dynamic_cast<CScrollerView*>(box->mHandler));
        mHits.mHits.clear();
        win.mViews.container->KeyDown(Key(key_Return, '\r'));
        win.mViews.container->KeyUp(Key(key_Return, '\r'));
        EXPECT_TRUE(RunLoopUntil([&] { return !mHits.mHits.empty(); }, 2000));
        ASSERT_EQ(mHits.Ids(), std::vector<Uint32>({kSecretExecuteHit}));
    }
    CProbeView* probe = ShowWithProbe(win, win.mViews.container);
    probe->SaveArtifact("command-window.bmp");
}

// --- the options window

SMyOptions SomeOptions()
{
    SMyOptions o = {};
    o.bQueueTransfers = true;
    o.bShowJoinLeaveInChat = false;
    o.bShowDateTime = true;
    o.bRefusePrivateChat = true;
    o.bAutomaticResponse = false;
    o.bShowTooltips = true;
    o.nFilesWindow = kWindowStyleTree;
    o.nNewsWindow = 7;
    o.psAutomaticResponseText[0] = 4;
    std::memcpy(o.psAutomaticResponseText + 1, "away", 4);
    o.ColorPublicChat = {SColor(0xFFFF, 0, 0), SColor(0, 0, 0xFFFF), 14};
    o.ColorPrivateChat = kDefaultColorInfo;
    o.ColorNews = kDefaultColorInfo;
    o.ColorViewText = {SColor(0, 0x8000, 0), SColor(0xFFFF, 0xFFFF, 0xFFFF), 9};
    // The sound settings are filled as raw bytes: 16 and 17 hold the flags for the events, and
    // byte 0 must come through the window unchanged.
    Uint8* sounds = reinterpret_cast<Uint8*>(&o.SoundPrefs);
    sounds[16] = 0x01 | 0x02 | 0x04 | 0x20;    // play, chat, news, join
    sounds[17] = 0x02;                         // chat invitation
    sounds[0] = 0x01;
    return o;
}

TEST_F(Dialogs, OptionsGoInAndComeBackOutAsTheControlsHoldThem)
{
    CMyOptionsWin win;
    EXPECT_EQ(WindowTitle(win), "Options");
    EXPECT_EQ(ContentBounds(win).GetWidth(), 400);
    EXPECT_EQ(ContentBounds(win).GetHeight(), 326);
    EXPECT_EQ(RectText(win.mViews.tabs->mBounds), "10,10,390,280");
    EXPECT_EQ(win.mViews.tabs->mTabCount, 5);
    EXPECT_EQ(win.mViews.tabs->mCurrentTab, 1);
    EXPECT_EQ(win.mViews.showJoinLeave->mID, Uint32(kOptionsJoinLeaveHit));
    EXPECT_EQ(win.mViews.automaticResponse->mID, Uint32(kOptionsAutoResponseHit));
    EXPECT_EQ(win.mSoundChecks[0]->mID, Uint32(kOptionsSoundsHit));
    EXPECT_EQ(RectText(win.mViews.fontNews.backCol->mBounds), RectText(SRect(308, 121 + 6, 348, 121 + 30)));
    EXPECT_EQ(RectText(win.mSoundChecks[9]->mBounds), "100,210,290,228");

    const SMyOptions in = SomeOptions();
    win.SetInfo(SPText("Ada"), SPText("proxy.local:1080"), in);
    // A disabled box still keeps its mark: date and time is on in the options, but depends on
    // join/leave, which is off.
    EXPECT_FALSE(win.mViews.showDateTime->mIsEnabled) << "join/leave is off";
    EXPECT_TRUE(win.mViews.showDateTime->mMark);
    EXPECT_FALSE(win.mViews.automaticResponseScroll->mIsVisible);
    EXPECT_TRUE(win.mViews.filesTree->mMark);
    EXPECT_TRUE(win.mViews.newsExpl->mMark) << "any other style is Paned";

    // edits: the response box's text while unchecked stays unread; sizes read as numbers
    win.mViews.automaticResponseText->SetText("typed", 5);
    win.mViews.fontChat.size->SetText("012", 3);
    win.mViews.fontPrivChat.size->SetText("70000", 5);
    win.mViews.fontNews.size->SetText("big", 3);
    Uint8 name[32], firewall[256];
    // Starts as a copy of the input, so a field that GetInfo does not write keeps its old value.
    // That is how the response text is still "away" after "typed" went into the hidden box.
    SMyOptions out = in;
    win.GetInfo(name, firewall, out);
    EXPECT_EQ(FromPText(name), "Ada");
    EXPECT_EQ(FromPText(firewall), "proxy.local:1080");
    EXPECT_TRUE(out.bShowDateTime) << "a disabled box is still read";
    EXPECT_TRUE(out.bRefusePrivateChat);
    EXPECT_FALSE(out.bRefusePrivateMsg);
    EXPECT_EQ(FromPText(out.psAutomaticResponseText), "away");
    EXPECT_EQ(out.ColorPublicChat.textSize, 10) << "012 is octal";
    // 70000 does not fit 16 bits and wraps to 4464; the word in the news box has no digits and
    // gives 0.
    EXPECT_EQ(out.ColorPrivateChat.textSize, Uint16(70000 & 0xFFFF));
    EXPECT_EQ(out.ColorNews.textSize, 0);
    EXPECT_EQ(ToRGB(out.ColorPublicChat.textColor), ToRGB(SColor(0xFFFF, 0, 0)));
    EXPECT_EQ(out.nFilesWindow, kWindowStyleTree);
    EXPECT_EQ(out.nNewsWindow, kWindowStylePaned);
    // Points into out, so each later GetInfo call changes what it shows, and the check after the
    // sounds are turned off needs no new pointer.
    const Uint8* sounds = reinterpret_cast<const Uint8*>(&out.SoundPrefs);
    EXPECT_EQ(sounds[16], 0x01 | 0x02 | 0x20) << "the news bit has no box and is cleared";
    EXPECT_EQ(sounds[17], 0x02);
    EXPECT_EQ(sounds[0], 0x01);

    win.mViews.automaticResponse->SetMark(1);
    // The test calls this itself after changing the mark. It brings the text box into view, and
    // with the mark set GetInfo reads the text. Null for the name and the firewall skips those
    // two.
    win.ShowHideAutomaticResponseText();
    EXPECT_TRUE(win.mViews.automaticResponseScroll->mIsVisible);
    win.GetInfo(nullptr, nullptr, out);
    EXPECT_EQ(FromPText(out.psAutomaticResponseText), "typed");

    win.mSoundChecks[0]->SetMark(0);
    win.UpdateSoundChecks();
    for (Uint32 i = 1; i < CMyOptionsWin::kSoundCheckCount; i++)
        EXPECT_FALSE(win.mSoundChecks[i]->mIsEnabled);
    win.GetInfo(nullptr, nullptr, out);
    EXPECT_EQ(sounds[16], 0x02 | 0x20) << "marks of disabled boxes are still read";

    CProbeView* probe = ShowWithProbe(win, win.mViews.container);
    probe->SaveArtifact("options-window.bmp");
    win.mViews.tabs->SetCurrentTab(2);
    Redraw(win);
    probe->SaveArtifact("options-window-icon-tab.bmp");
    win.mViews.tabs->SetCurrentTab(3);
    Redraw(win);
    probe->SaveArtifact("options-window-display-tab.bmp");
}

// --- the icon chooser

TEST_F(Dialogs, TheIconTabMarksOneCellAtATimeAndDrawsItRaised)
{
    CContainerView root(nullptr, SRect(0, 0, 340, 230));
    auto* tab = new CMyOptIconTab(&root);
    // Seven cells to a row, each 32 square and starting 35 after the one before. Cell 20 is in row
    // 2, column 6, and lies at 260,130 to 292,162.
    for (Uint32 i = 0; i < CMyOptIconTab::kCellCount; i++) {
        const Int32 r = Int32(i / 7), c = Int32(i % 7);
        ASSERT_EQ(RectText(tab->mIcons[i]->mBounds), RectText(SRect(50 + 35 * c, 60 + 35 * r, 82 + 35 * c, 92 + 35 * r)));
        // The cells form a ring, the last pointing back to the first, so every other cell can be
        // reached from the one clicked.
        EXPECT_EQ(tab->mIcons[i]->mNext, tab->mIcons[(i + 1) % CMyOptIconTab::kCellCount]);
        // 0 is what GetIconID gives when no cell is marked, so no cell may have it as its icon.
        EXPECT_NE(CMyOptIconTab::CellIconID(i), 0);
    }
    EXPECT_EQ(tab->GetIconID(), 0);
    tab->SetIconID(CMyOptIconTab::CellIconID(3));
    EXPECT_EQ(tab->GetIconID(), CMyOptIconTab::CellIconID(3));
    tab->SetIconID(31000);
    EXPECT_EQ(tab->GetIconID(), 0) << "an id no cell shows marks none";

    tab->mIcons[5]->MouseDown(Mouse(5, 5));
    EXPECT_EQ(tab->GetIconID(), CMyOptIconTab::CellIconID(5));
    tab->mIcons[20]->MouseDown(Mouse(5, 5));
    EXPECT_EQ(tab->GetIconID(), CMyOptIconTab::CellIconID(20));
    EXPECT_FALSE(tab->mIcons[5]->mMark);
    tab->mIcons[20]->MouseDown(Mouse(5, 5));
    EXPECT_TRUE(tab->mIcons[20]->mMark) << "a click on the marked cell changes nothing";
    EXPECT_TRUE(mHits.mHits.empty());

    // marked: a light outer edge at the top left, a dark one at the bottom right
    StImage marked(32, 32, color_Black), plain(32, 32, color_Black);
    // One cell is drawn twice, first unmarked and then marked, into images that start black. The
    // unmarked drawing leaves pixel 1,10 black, so the white there in the other comes from the
    // mark.
    CMyIconPickView probeCell(nullptr, SRect(0, 0, 32, 32), 0);
    probeCell.Draw(plain, SRect(0, 0, 32, 32), 32);
    probeCell.mMark = true;
    probeCell.Draw(marked, SRect(0, 0, 32, 32), 32);
    EXPECT_EQ(marked.Pixel(1, 10), ToRGB(color_White));
    EXPECT_EQ(marked.Pixel(30, 10), ToRGB(color_Gray8));
    EXPECT_EQ(marked.Pixel(3, 10), ToRGB(color_Gray8));
    EXPECT_EQ(plain.Pixel(1, 10), RGB(0, 0, 0));
}

// --- the step-by-step window

CView* Pane(CContainerView* inIn, Int32 inWidth, Int32 inHeight)
{
    // The new label sits in the container at once; AddPane takes it out again until its turn
    // comes.
    return new CLabelView(inIn, SRect(0, 0, inWidth, inHeight), SPText("pane"), nullptr);
}

TEST_F(Dialogs, AWizardOfOnePaneOffersFinishAtOnce)
{
    CWizard wiz;
    EXPECT_THROW(wiz.AddPane(nullptr), SError);
    wiz.AddPane(Pane(wiz.mContainerView, 100, 150));
    // The pane is 100 by 150: the width is raised to 300 for the buttons, and 30 is added below
    // for them.
    EXPECT_EQ(ContentBounds(wiz).GetWidth(), 300) << "never narrower than its buttons";
    EXPECT_EQ(ContentBounds(wiz).GetHeight(), 180);
    wiz.Reset();
    EXPECT_FALSE(wiz.mBackBtn->mIsEnabled);
    EXPECT_FALSE(wiz.mNextBtn->mIsVisible);
    EXPECT_TRUE(wiz.mFinishBtn->mIsVisible);
    EXPECT_EQ(wiz.mContainerView->mDefaultView, wiz.mFinishBtn);
    EXPECT_EQ(wiz.mContainerView->mCancelView, wiz.mCancelBtn);
    EXPECT_EQ(RectText(wiz.mFinishBtn->mBounds), "210,150,290,178") << "the buttons follow the bottom edge";
}

TEST_F(Dialogs, AWizardWalksItsPanesAndReturnsFinishOrCancel)
{
    CWizard wiz;
    CView* panes[4];
    for (int i = 0; i < 4; i++) {
        // Widths fall from 340 to 280 while heights rise from 100 to 130, so no pane has both
        // maxima: the window must take 340 from the first, and 130 from the last plus 30 for the
        // buttons.
        panes[i] = Pane(wiz.mContainerView, 340 - 20 * i, 100 + 10 * i);
        wiz.AddPane(panes[i]);
        EXPECT_EQ(panes[i]->mHandler, nullptr) << "a pane waits detached";
    }
    EXPECT_EQ(ContentBounds(wiz).GetWidth(), 340);
    EXPECT_EQ(ContentBounds(wiz).GetHeight(), 160);
    wiz.Reset();
    EXPECT_EQ(panes[0]->mHandler, static_cast<CViewHandler*>(wiz.mContainerView));
    EXPECT_EQ(wiz.mContainerView->mDefaultView, wiz.mNextBtn);
    wiz.GoNext();
    EXPECT_TRUE(wiz.mBackBtn->mIsEnabled);
    EXPECT_EQ(panes[0]->mHandler, nullptr);
    wiz.GoNext();
    wiz.GoNext();
    EXPECT_EQ(panes[3]->mHandler, static_cast<CViewHandler*>(wiz.mContainerView));
    EXPECT_TRUE(wiz.mFinishBtn->mIsVisible);
    EXPECT_FALSE(wiz.mNextBtn->mIsVisible);
    wiz.GoBack();
    EXPECT_TRUE(wiz.mNextBtn->mIsVisible);
    EXPECT_FALSE(wiz.mFinishBtn->mIsVisible);
    wiz.GoBack();
    wiz.GoBack();
    EXPECT_FALSE(wiz.mBackBtn->mIsEnabled);

    // the modal run: Return is Next until the last pane, where it is Finish
    mHits.mReaction = nullptr;
    // Process does not return until the window is done, so a timer has to press the keys. The
    // function captures nothing and gets the wizard through inContext. From the first pane it
    // takes three Returns for Next and a fourth for Finish.
    TTimerObj* timer = UTimer::StartNew(
        [](void* inContext, void*, Uint32, const void*, Uint32) {
            auto* w = static_cast<CWizard*>(inContext);
            // No key is sent before the modal run has begun, nor while a hit is still queued, so
            // one Return cannot overtake the step caused by the one before.
            if (!w->mIsModal || w->mHitQueue.mHead)
                return;
            Activate(*w->mContainerView);
            w->mContainerView->KeyDown(Key(key_Return, '\r'));
            w->mContainerView->KeyUp(Key(key_Return, '\r'));
        },
        &wiz, 200, 200);
    const bool finished = wiz.Process();
    // Stopped as soon as the run ends, because the callback holds a pointer to wiz, a local of
    // this test.
    UTimer::Dispose(timer);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(UWindow::IsVisible(wiz.mWindow));
    EXPECT_EQ(panes[3]->mHandler, nullptr) << "no pane is left in the container";
}

} // namespace
