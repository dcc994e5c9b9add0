// The chat windows: their layout, the subject in the title and on the subject line, the keys,
// the subject line's press and release, user drags onto a private chat, and what they look like.
#include "ClientWindowKit.h"
#include "UDragAndDropOle(W).h"

#include "CButtonView.h"
#include "CMyChatInviteWin.h"
#include "CMyChatWin.h"
#include "CMyUserListWin.h"
#include "CPaneView.h"
#include "CScrollerView.h"
#include "CStaticViews.h"
#include "CTextView.h"
#include "QuorvelCommands.h"
#include "UDragAndDrop.h"
#include "UMemory.h"

namespace {

// The string is first made as long as the view's text size, then cut to the count GetText reports,
// so no trailing zero bytes can spoil a comparison.
std::string Text(CTextView* inView)
{
    std::string s(UEditText::GetTextSize(inView->mText), '\0');
    s.resize(UEditText::GetText(inView->mText, s.data(), Uint32(s.size())));
    return s;
}

// Bounds in the window's content, whatever containers lie between.
std::string InWindow(CView* inView)
{
    // GetScreenDelta gives the shift from the view's coordinates to the screen. Taking away the
    // window's own left and top leaves a shift to content coordinates: with the window at 100,100
    // and a delta of 100,100 the bounds stay as they are.
    Int32 h, v;
    inView->GetScreenDelta(h, v);
    SRect win;
    UWindow::GetBounds(inView->GetOwningWindow(), win);
    SRect r = inView->mBounds;
    r.Offset(h - win.left, v - win.top);
    return RectText(r);
}

// The application object is declared before the recorder, so it exists before a test body makes a
// window and goes after the recorder has unhooked itself.
class ChatWins : public testing::Test {
protected:
    ChatWins()
    {
        // the icons of the client's resource file, once
        static bool sLoaded = false;
        // Each test gets a new application object but only the first one loads the file, so the
        // later tests count on its items staying loaded after that object is gone.
        if (!sLoaded)
            mApp->LoadRezFile();
        sLoaded = true;
    }

    StClientApp mApp;
    StHitRecorder mHits;
};

TEST_F(ChatWins, ThePublicChatIsATranscriptAboveASendBox)
{
    CMyOldChatWin win;
    EXPECT_EQ(RectText(ContentBounds(win)), "0,0,360,193");
    EXPECT_EQ(WindowTitle(win), "Chat");
    EXPECT_EQ(InWindow(win.mViews.allScroll), "5,5,355,140");
    EXPECT_EQ(InWindow(win.mViews.sendScroll), "5,145,355,188");
    EXPECT_EQ(win.mViews.sendText->mID, kCmdChatSend);
    EXPECT_EQ(win.mViews.sendText->mReturnKeyAction, keyAction_Hit);
    EXPECT_EQ(win.mViews.sendText->mEnterKeyAction, keyAction_Hit);
    EXPECT_FALSE(UEditText::IsEditable(win.mViews.allText->mText));
    EXPECT_EQ(win.mViews.allScroll->GetOptions(), scrollOpt_VertBar | scrollOpt_StandardBox);
}

// The inner scope destroys both windows before the last check, which shows that a closed chat
// takes itself out of gList.
TEST_F(ChatWins, APrivateChatHasItsMembersButtonsAndSubjectLineAndSitsInTheList)
{
    {
        CMyChatWin win;
        EXPECT_EQ(RectText(ContentBounds(win)), "0,0,565,208");
        EXPECT_EQ(WindowTitle(win), "Private Chat");
        EXPECT_EQ(InWindow(win.mViews.allScroll), "5,5,355,140");
        EXPECT_EQ(InWindow(win.mViews.sendScroll), "5,145,355,188");
        EXPECT_EQ(win.mViews.sendText->mID, kCmdPrivChatSend);
        EXPECT_EQ(InWindow(win.mViews.chatBtn), "360,3,384,27");
        EXPECT_EQ(InWindow(win.mViews.msgBtn), "387,3,411,27");
        EXPECT_EQ(InWindow(win.mViews.infoBtn), "414,3,438,27");
        EXPECT_EQ(InWindow(win.mViews.listScroll), "360,28,560,188");
        EXPECT_EQ(win.mViews.list->mID, kCmdChatUserList);
        EXPECT_EQ(win.mViews.list->mBehaviour, 0x161);
        // The subject line reaches one pixel past the 565 by 208 content at the left, right and
        // bottom, so those edges fall outside the window.
        EXPECT_EQ(RectText(win.mViews.subject->mBounds), "-1,193,566,209");
        EXPECT_EQ(win.mViews.subject->mID, kCmdSetSubject);
        EXPECT_EQ(win.mChatID, 0u);
        EXPECT_EQ(gList.mHead, static_cast<CLink*>(&win));

        // Only the older window gets an ID. Finding 42 therefore means walking past the newer one
        // at the head, whose ID differs.
        win.mChatID = 42;
        CMyChatWin newer;
        EXPECT_EQ(gList.mHead, static_cast<CLink*>(&newer)) << "newest first";
        EXPECT_EQ(CMyChatWin::FindByID(42), &win);
        EXPECT_EQ(CMyChatWin::FindByID(43), nullptr);
    }
    EXPECT_EQ(gList.mHead, nullptr);
}

// Granting only sets bits in the application's access bitmap; the second SetAccess carries them
// over to the buttons. The message button is enabled even with no rights granted.
TEST_F(ChatWins, TheButtonsFollowTheRights)
{
    CMyChatWin win;
    win.SetAccess();
    EXPECT_FALSE(win.mViews.chatBtn->mIsEnabled);
    EXPECT_TRUE(win.mViews.msgBtn->mIsEnabled);
    EXPECT_FALSE(win.mViews.infoBtn->mIsEnabled);
    mApp.Grant(kPrivSendChat);
    mApp.Grant(kPrivGetUserInfo);
    win.SetAccess();
    EXPECT_TRUE(win.mViews.chatBtn->mIsEnabled);
    EXPECT_TRUE(win.mViews.infoBtn->mIsEnabled);
}

// One row: how many bytes of the long subject are set, and the complete title expected for them.
struct SSubjectCase {
    size_t length;
    std::string title;
};

// The prefix with its two spaces is 15 bytes, so 49 bytes of subject bring the title to 64. From
// 50 bytes on, the subject is cut to 49 and the dots are added on top, making 67. The full subject
// here is 62 bytes.
TEST_F(ChatWins, TheTitleShowsAtMost64BytesOfTheSubjectAndTheLineAllOfIt)
{
    const std::string subject = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const SSubjectCase cases[] = {
        {0, "Private Chat"},
        {5, "Private Chat:  01234"},
        {49, "Private Chat:  " + subject.substr(0, 49)},
        {50, "Private Chat:  " + subject.substr(0, 49) + "..."},
        {62, "Private Chat:  " + subject.substr(0, 49) + "..."},
    };
    CMyChatWin win;
    for (const SSubjectCase& c : cases) {
        // The temporary SPText lives until the call returns, so SetSubject must be done with the
        // pointer by then.
        win.SetSubject(SPText(subject.substr(0, c.length)));
        EXPECT_EQ(WindowTitle(win), c.title) << c.length;
        THdlObj* line = win.mViews.subject->mText;
        // Even the row of length 0 must leave a handle, one of size 0 and not a null one.
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(UMemory::GetSize(line), c.length) << "the subject line keeps it whole";
    }
}

TEST_F(ChatWins, EscapeEmptiesTheSendBoxAndOtherKeysReachIt)
{
    CMyOldChatWin pub;
    CMyChatWin priv;
    for (CTextView* send : {pub.mViews.sendText, priv.mViews.sendText}) {
        // The keys go to the window and not to the box, so the window that owns this box is picked
        // by comparing pointers. The cast gives both arms of the choice a common type.
        CWindow& win = send == pub.mViews.sendText ? static_cast<CWindow&>(pub) : priv;
        send->SetText("hello", 5);
        SKeyMsgData esc = {};
        esc.keyCode = key_Escape;
        win.KeyDown(esc);
        EXPECT_EQ(Text(send), "");
        win.KeyDown(esc);    // already empty: stays so
        EXPECT_EQ(Text(send), "");
    }
}

// Stands in for the modal dialogs: it counts the save dialogs only, and its answer of 0 means that
// no file is written.
Uint32 sSaveAsked = 0;
Int32 CountSaveDialog(Uint32 inKind, const Uint8*, void*, Uint32)
{
    sSaveAsked += inKind == modalDialog_SaveFile;
    return 0;    // cancelled
}

TEST_F(ChatWins, ControlSSavesTheTranscriptOnlyWithControlAlone)
{
    // The dialog hook is global and has to be put back at the end. The checks in between are
    // EXPECTs, which carry on after a failure; an ASSERT would return early and leave the hook in
    // place for later tests.
    const TModalDialogProc old = gModalDialogProc;
    gModalDialogProc = CountSaveDialog;
    CMyChatWin win;
    win.Transcript().Append("hello", 5);
    const struct {
        Uint16 keyChar, mods;
        // A capital S with Control alone, as Caps Lock gives it, still saves; with Shift held as
        // well it does not.
        Uint32 saves;
    } rows[] = {{'s', mod_Control, 1}, {'S', mod_Control, 1}, {'S', mod_Control | mod_Shift, 0}, {'s', 0, 0}};
    for (auto& r : rows) {
        sSaveAsked = 0;
        SKeyMsgData key = {};
        key.keyChar = r.keyChar;
        key.mods = r.mods;
        win.KeyDown(key);
        EXPECT_EQ(sSaveAsked, r.saves) << char(r.keyChar) << " mods " << r.mods;
    }
    gModalDialogProc = old;
}

// The CR at the front of a line separates it from the one before, so it is dropped while the
// transcript is empty. A lone CR thus adds nothing and "\r one" becomes " one", while the next
// line keeps its CR, giving the ten characters " one\r more".
TEST_F(ChatWins, TranscriptLinesLoseTheFirstCrAndFollowTheEnd)
{
    CMyOldChatWin win;
    const SMyTranscript t = win.Transcript();
    t.Append("\r", 1);
    EXPECT_EQ(Text(win.mViews.allText), "") << "a line that is only a CR";
    t.Append("\r one", 5);
    for (int i = 0; i < 40; i++)
        t.Append("\r more", 6);
    EXPECT_EQ(Text(win.mViews.allText).substr(0, 10), " one\r more");
    Uint32 h, v;
    win.mViews.allScroll->GetScroll(h, v);
    EXPECT_GT(v, 0u) << "scrolled to the end";
    t.Clear();
    EXPECT_EQ(Text(win.mViews.allText), "");
}

// Serves for presses, releases, enters and leaves alike; the fields not set here are zero.
SMouseMsgData Press(Int32 x, Int32 y, Uint16 inMods = 0)
{
    SMouseMsgData m = {};
    m.loc = SPoint(x, y);
    m.button = mouseButton_Left;
    m.mods = inMods;
    return m;
}

// The line spans 193 to 209 down the window, so y 200 is on it and y 300 is below. Leaving while
// pressed drops the highlight, and a release in that state makes no hit.
TEST_F(ChatWins, TheSubjectLineHitsOnlyOnAReleaseWithinIt)
{
    CMyChatWin win;
    CMySubjectView* line = win.mViews.subject;
    CProbeView* probe = ShowWithProbe(win, static_cast<CContainerView*>(line->mHandler));
    (void)probe;

    line->MouseDown(Press(100, 200));
    EXPECT_TRUE(line->mIsHilited);
    line->MouseLeave(Press(100, 300));
    EXPECT_FALSE(line->mIsHilited);
    line->MouseEnter(Press(100, 200));
    EXPECT_TRUE(line->mIsHilited) << "back in while pressed";
    line->MouseLeave(Press(100, 300));
    line->MouseUp(Press(100, 300));
    // Hits are posted, so without running the messages the list would be empty whatever the view
    // did.
    Settle();
    EXPECT_TRUE(mHits.mHits.empty()) << "released outside";

    line->MouseDown(Press(100, 200));
    line->MouseUp(Press(100, 200));
    line->MouseDown(Press(100, 200));
    // Alt is held at the release only, which is enough to turn the hit into the alternative one.
    line->MouseUp(Press(100, 200, mod_Alt));
    Settle();
    ASSERT_EQ(mHits.mHits.size(), 2u);
    EXPECT_EQ(mHits.mHits[0].id, kCmdSetSubject);
    EXPECT_EQ(mHits.mHits[0].type, Uint32(hitType_Activate));
    EXPECT_EQ(mHits.mHits[1].type, Uint32(hitType_AltActivate));
}

// What the system's drag loop does over the member list of a shown private chat.
class ChatDrops : public ChatWins {
protected:
    void SetUp() override
    {
        mWin = std::make_unique<CMyChatWin>();
        mWin->mChatID = 0x01020304;
        // Keeps the 565 by 208 content size and puts its corner at 100,100, which the drop point
        // in DragOntoList relies on.
        mWin->SetBounds(SRect(100, 100, 665, 308));
        UWindow::SetVisible(mWin->mWindow, windowShow_Front);
        Settle();
        mTarget = _DDNewDropTarget(mWin->mWindow);
    }
    // The target was made from the window's handle, so it is released before the window goes. The
    // global drag state is reset because DragOntoList leaves it pointing at a drag that the test
    // has since disposed.
    void TearDown() override
    {
        mTarget->Release();
        _gDDData = SDragState{true};
        mWin.reset();
        Settle();
    }

    // Enter and drop over the member list: the effect offered during the drag, then the drop's.
    std::pair<DWORD, DWORD> DragOntoList(TDragObj* inDrag)
    {
        // Makes the drag look like one that began in this program.
        _gDDData.running = inDrag;
        _gDDData.source = true;
        IDataObject* data = _DDNewDataObject(inDrag);
        // A screen point: 400,100 within the content, which lies inside the member list's
        // 360,28,560,188.
        const POINTL at = {100 + 400, 100 + 100};
        DWORD over = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        mTarget->DragEnter(data, MK_LBUTTON, at, &over);
        // The effect goes in as what the source allows and comes out as what the target chose, so
        // Drop needs a fresh value.
        DWORD dropped = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        mTarget->Drop(data, 0, at, &dropped);
        data->Release();
        // The drop's hit arrives here, before the caller disposes the drag.
        Settle();
        return {over, dropped};
    }

    // One item in two flavors: the ID as its four raw bytes, and a name as text. The caller must
    // dispose the drag.
    static TDragObj* UserDrag(Uint32 inID)
    {
        TDragObj* drag = UDragAndDrop::New();
        UDragAndDrop::AddFlavor(drag, 1, kUserDragFlavor, &inID, sizeof(inID));
        UDragAndDrop::AddTextFlavor(drag, 1, "bob", 3);
        return drag;
    }

    std::unique_ptr<CMyChatWin> mWin;
    IDropTarget* mTarget = nullptr;
};

// The hit carries two 32-bit numbers, the dropped user's ID and then the ID of the chat. The size
// is asserted first, since the copy reads all 8 bytes.
TEST_F(ChatDrops, AUserDroppedOnTheMembersIsAnInvitationHit)
{
    TDragObj* drag = UserDrag(77);
    const auto effects = DragOntoList(drag);
    UDragAndDrop::Dispose(drag);
    EXPECT_EQ(effects.first, DWORD(DROPEFFECT_COPY));
    ASSERT_EQ(mHits.mHits.size(), 1u);
    const SHitMsgData& hit = mHits.mHits[0];
    EXPECT_EQ(hit.id, kCmdChatUserList);
    EXPECT_EQ(hit.type, Uint32(hitType_Drop));
    ASSERT_EQ(hit.dataSize, 8u);
    Uint32 ids[2];
    std::memcpy(ids, hit.data, 8);
    EXPECT_EQ(ids[0], 77u);
    EXPECT_EQ(ids[1], 0x01020304u);
}

TEST_F(ChatDrops, TextAloneAndTheChatsOwnMembersAreRefused)
{
    TDragObj* text = UDragAndDrop::New();
    UDragAndDrop::AddTextFlavor(text, 1, "bob", 3);
    EXPECT_EQ(DragOntoList(text).first, DWORD(DROPEFFECT_NONE));
    UDragAndDrop::Dispose(text);

    TDragObj* own = UserDrag(5);
    // The window knows its own drag by this pointer; the same user flavor from another drag is
    // accepted, as the invitation test shows. It is cleared again before the drag is disposed.
    mWin->mCurrentDrag = own;    // as while the member list runs its own drag
    EXPECT_EQ(DragOntoList(own).first, DWORD(DROPEFFECT_NONE));
    mWin->mCurrentDrag = nullptr;
    UDragAndDrop::Dispose(own);

    TDragObj* shortID = UDragAndDrop::New();
    // Two bytes are too few for a user ID, so the drop must make no hit; the offered effect is not
    // checked here.
    UDragAndDrop::AddFlavor(shortID, 1, kUserDragFlavor, "\x01\x02", 2);
    DragOntoList(shortID);
    UDragAndDrop::Dispose(shortID);
    EXPECT_TRUE(mHits.mHits.empty());
}

TEST_F(ChatWins, ThePrivateChatDrawsItsLinesMembersAndSubject)
{
    CMyChatWin win;
    win.mViews.list->AddUser(1, 414, 0, "anna", 4);
    win.mViews.list->AddUser(2, 128, 0xA, "bob", 3);
    win.Transcript().Append("\r <<< anna has joined the chat >>>\r anna: hello", 47);
    win.SetSubject(SPText("Weekend plans"));
    CProbeView* probe = ShowWithProbe(win, static_cast<CContainerView*>(win.mViews.subject->mHandler));
    ASSERT_GE(probe->mDraws, 1);
    // Each area is compared with a pixel taken from an empty part of the same view, so the test
    // depends on no fixed colours. The counts are low bounds, leaving room for differences in how
    // text is drawn.
    const COLORREF back = probe->Pixel(300, 120);
    EXPECT_GT(PixelsOtherThan(*probe, SRect(10, 10, 300, 40), back), 50) << "the transcript's lines";
    EXPECT_GT(PixelsOtherThan(*probe, SRect(400, 30, 540, 70), probe->Pixel(540, 150)), 50) << "two members";
    EXPECT_GT(PixelsOtherThan(*probe, SRect(70, 195, 300, 207), probe->Pixel(500, 201)), 20) << "the subject";
    probe->SaveArtifact("private-chat-window.bmp");
}

TEST_F(ChatWins, ThePublicChatDrawsItsLines)
{
    CMyOldChatWin win;
    win.Transcript().Append(" <<<   bob has joined   >>>\r bob: hi all", 40);
    // the pane fills the window alone: a root over it leaves room for the probe
    auto* pane = static_cast<CView*>(static_cast<CPaneView*>(win.mViews.allScroll->mHandler));
    // Spans the whole 360 by 193 content, because ShowWithProbe sizes the probe from the root's
    // bounds.
    auto* root = new CContainerView(nullptr, SRect(0, 0, 360, 193));
    pane->SetHandler(root);
    pane->SetVisible(true);
    root->SetFocusView(pane);
    root->SetHandler(&win);
    root->SetVisible(true);
    CProbeView* probe = ShowWithProbe(win, root);
    EXPECT_GT(PixelsOtherThan(*probe, SRect(10, 10, 300, 40), probe->Pixel(300, 120)), 50);
    probe->SaveArtifact("public-chat-window.bmp");
}

TEST_F(ChatWins, TheInvitationAndTheSubjectDialogAtTheirPlaces)
{
    CMyChatInviteWin invite;
    EXPECT_EQ(ContentBounds(invite).GetWidth(), 280);
    EXPECT_EQ(ContentBounds(invite).GetHeight(), 96);
    EXPECT_EQ(WindowTitle(invite), "Chat Invitation");
    EXPECT_EQ(RectText(invite.mNameLabel->mBounds), "50,28,270,44");
    invite.mNameLabel->SetText("carol", 5);
    CProbeView* probe = ShowWithProbe(invite, static_cast<CContainerView*>(invite.mNameLabel->mHandler));
    EXPECT_GT(PixelsOtherThan(*probe, SRect(50, 28, 120, 44), probe->Pixel(200, 50)), 10) << "the name";
    probe->SaveArtifact("chat-invitation-window.bmp");

    CMyChatSubjectWin subject;
    EXPECT_EQ(ContentBounds(subject).GetWidth(), 320);
    EXPECT_EQ(ContentBounds(subject).GetHeight(), 136);
    EXPECT_EQ(WindowTitle(subject), "Chat Subject");
    // Return makes no hit here, unlike in the send boxes of the chats.
    EXPECT_EQ(subject.mTextView->mReturnKeyAction, keyAction_None);
    subject.mTextView->SetText("Weekend plans", 13);
    // The text view lies one level deeper than the invitation's label, so the root to cover is its
    // handler's handler. This picture is only saved; no pixels are checked.
    CProbeView* probe2 = ShowWithProbe(subject, static_cast<CContainerView*>(dynamic_cast<CView*>(subject.mTextView->mHandler)->mHandler));
    probe2->SaveArtifact("chat-subject-window.bmp");
}

} // namespace
