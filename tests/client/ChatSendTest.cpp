// Sending chat: public and private lines as the fake server records them, the length limit, joke mode, refusals, the scrambler both ways, colour sets.
#include "AppFixture.h"

#include "CMyChatWin.h"
#include "CScrollerView.h"
#include "CTextView.h"
#include "QuorvelCommands.h"
#include "UEditText.h"
#include "UWindow.h"

#include <cstring>
#include <set>

namespace {

// The text is sized first and then copied into that buffer, so the order matters. An empty box
// gives an empty string. It reads the send boxes and the transcript alike.
std::string BoxText(CTextView* inView)
{
    std::string text(UEditText::GetTextSize(inView->mText), '\0');
    UEditText::GetText(inView->mText, text.data(), Uint32(text.size()));
    return text;
}

std::string Field(const SFakeTransaction& inTrn, Uint16 inID)
{
    return FakeFieldData(inTrn.fields, inID);
}

class ChatSend : public CMyAppTest {
protected:
    // Each test starts logged in, with the public chat window open and mSent placed after the
    // login's own traffic. If the login fails, the fatal assertion ends SetUp and the test body is
    // not run.
    void SetUp() override
    {
        CMyAppTest::SetUp();
        ASSERT_TRUE(LogIn());
        mApp->mChatWin = new CMyOldChatWin;
        UWindow::SetVisible(mApp->mChatWin->mWindow, windowShow_Front);
        // Read last, so that transactions the login already delivered are not taken for chat lines
        // by NextSent.
        mSent = Server().GetReceivedCount();
    }
    void TearDown() override
    {
        // The window goes before the base tear-down, and the pointer is nulled so that nothing run
        // there can reach a deleted window through mApp.
        delete mApp->mChatWin;
        mApp->mChatWin = nullptr;
        CMyAppTest::TearDown();
    }

    // Types the text into the public chat's send box and presses Return (with Alt for an action line).
    void Send(const std::string& inText, bool inAction = false)
    {
        CTextView* box = mApp->mChatWin->mViews.sendText;
        // The length is passed explicitly, so control bytes in a test line reach the box as they
        // are.
        box->SetText(inText.data(), Uint32(inText.size()));
        SHitMsgData hit;
        // Only the command and the hit type matter to these tests; zeroing the rest keeps stack
        // garbage out of the handler.
        std::memset(&hit, 0, sizeof(hit));
        hit.id = kCmdChatSend;
        hit.type = inAction ? hitType_AltActivate : hitType_Activate;
        mApp->WindowHit(mApp->mChatWin, hit);
    }
    // The next chat line the server received; a line sent after a refused one shows that
    // nothing came in between.
    SFakeTransaction NextSent()
    {
        EXPECT_TRUE(AwaitReceived(Server(), mSent + 1));
        const std::vector<SFakeTransaction> received = Server().GetReceived();
        // On a timeout the wait above has already recorded the failure. An empty transaction comes
        // back instead of indexing past the end, and mSent stays where it was.
        if (received.size() <= mSent)
            return {};
        return received[mSent++];
    }

    // Index of the first received transaction that no test step has read yet; NextSent moves it on
    // by one per line.
    size_t mSent = 0;
};

struct SLine {
    const char* name;
    std::string typed;
    bool action;
    std::string sent;       // field 101; "" when refused
};

// In the controls row, 0x01, 0x7F and 0x1B each become one space, while tab, LF, FF, VT and the
// bytes above 0x7F stay, so 12 bytes remain 12. The literal is split after \x01 because the b
// would otherwise be read as another hex digit. Of two closing CRs only one goes: 16 typed bytes
// leave as 15.
const SLine kLines[] = {
    {"plain", "hello", false, "hello"},
    {"action", "waves", true, "waves"},
    {"one_cr_dropped", "two lines\rhere\r\r", false, "two lines\rhere\r"},
    {"controls_become_spaces_accents_stay", "a\x01" "b\x7F\tc\xE9\x8E\n\f\v\x1B", false,
     "a b \tc\xE9\x8E\n\f\v "},
    {"2048_bytes", std::string(2048, 'x'), false, std::string(2048, 'x')},
    {"2049_bytes", std::string(2049, 'x'), false, ""},
};

TEST_F(ChatSend, LinesGoOutAsTyped)
{
    // A running total over all rows. It follows the bytes sent, not those typed, so the row with
    // two closing CRs adds 15 rather than 16.
    Uint32 total = mApp->mTotalChatBytes;
    for (const SLine& line : kLines) {
        SCOPED_TRACE(line.name);
        // Boxes pile up from row to row, so a refusal is recognised by one more than before the
        // send.
        const size_t boxes = ShownBoxes().size();
        Send(line.typed, line.action);
        EXPECT_EQ(BoxText(mApp->mChatWin->mViews.sendText), "") << "taken out of the box";
        if (line.sent.empty()) {
            ASSERT_EQ(ShownBoxes().size(), boxes + 1);
            EXPECT_NE(ShownBoxes().back().find("2048"), std::string::npos);
            // Had the long line gone out after all, NextSent would return it here in place of this
            // one. The 5 bytes of "after" are then all that the total gains.
            Send("after");
            EXPECT_EQ(Field(NextSent(), 101), "after") << "nothing was sent before it";
            total += 5;
        } else {
            const SFakeTransaction sent = NextSent();
            EXPECT_EQ(sent.type, 105);
            EXPECT_EQ(sent.fields.size(), line.action ? 2u : 1u);
            // The length 2 is needed because the value begins with a zero byte, where a plain C
            // string would end. For an ordinary line the field is absent, and that has to read as
            // empty.
            EXPECT_EQ(Field(sent, 109), line.action ? std::string("\0\1", 2) : "");
            EXPECT_EQ(Field(sent, 101), line.sent);
            total += Uint32(line.sent.size());
        }
        EXPECT_EQ(mApp->mTotalChatBytes, total);
    }
}

TEST_F(ChatSend, AnEmptyBoxTypingAndNoConnectionSendNothing)
{
    Send("");
    mApp->mChatWin->mViews.sendText->SetText("typed", 5);
    SHitMsgData typing;
    std::memset(&typing, 0, sizeof(typing));
    typing.id = kCmdChatSend;
    // Same command as Return but with the type of a mere edit, so the handler has to look at the
    // type too or each keystroke would send.
    typing.type = hitType_Change;
    mApp->WindowHit(mApp->mChatWin, typing);
    EXPECT_EQ(BoxText(mApp->mChatWin->mViews.sendText), "typed");
    // This line arriving first proves that neither the empty box nor the edit sent anything.
    Send("marker");
    EXPECT_EQ(Field(NextSent(), 101), "marker");

    mApp->DoDisconnect();
    Send("offline");
    EXPECT_EQ(BoxText(mApp->mChatWin->mViews.sendText), "offline");
    EXPECT_TRUE(ShownBoxes().empty());
}

TEST_F(ChatSend, WithoutTheRightTheStandardRefusalAndTheTextStays)
{
    // The rights are wiped after the login granted them, so the connection is up and only the
    // missing right can stop the line. Unlike a line that is too long, this one stays in the box.
    std::memset(&mApp->mMyAccess, 0, sizeof(mApp->mMyAccess));
    Send("hello");
    ASSERT_EQ(ShownBoxes().size(), 1u);
    EXPECT_EQ(ShownBoxes()[0], "You are not allowed to participate in chat.");
    EXPECT_EQ(BoxText(mApp->mChatWin->mViews.sendText), "hello");
    EXPECT_EQ(mApp->mTotalChatBytes, 0u);
}

TEST_F(ChatSend, JokeModeSendsAJokeLineInsteadAndCountsNothing)
{
    mApp->mPorkMode = true;
    const std::set<std::string> jokes = {"doze frogz are gunna pay", "pork pork", "pork pork pork",
                                         "pork pork pork pork", "pork"};
    // Which joke comes is left open: each of the six lines only has to be one of the five. Action
    // is requested every time, so the single field shows that it was ignored.
    for (int i = 0; i < 6; i++) {
        Send("something serious", true);
        const SFakeTransaction sent = NextSent();
        EXPECT_EQ(sent.fields.size(), 1u) << "the text alone, never an action";
        EXPECT_EQ(jokes.count(Field(sent, 101)), 1u) << Field(sent, 101);
        EXPECT_EQ(BoxText(mApp->mChatWin->mViews.sendText), "");
    }
    EXPECT_EQ(mApp->mTotalChatBytes, 0u);
}

TEST_F(ChatSend, APrivateLineCarriesItsChatAndIsNeverScrambledNorAJoke)
{
    // Both the scrambler and joke mode are on, so the clear text below shows that the private path
    // passes by the two of them.
    mApp->SetChatScramKey(PS(P("123")));
    mApp->mPorkMode = true;
    auto* win = new CMyChatWin;
    win->mChatID = 7;
    // Nine bytes go in and the closing CR is dropped, which leaves the 8 bytes that field 101 and
    // the byte total show. Private lines thus count in the same total as public ones.
    win->mViews.sendText->SetText("hi there\r", 9);
    SHitMsgData hit;
    std::memset(&hit, 0, sizeof(hit));
    hit.id = kCmdPrivChatSend;
    hit.type = hitType_AltActivate;
    mApp->WindowHit(win, hit);
    const SFakeTransaction sent = NextSent();
    EXPECT_EQ(Field(sent, 109), std::string("\0\1", 2));
    EXPECT_EQ(Field(sent, 101), "hi there");
    EXPECT_EQ(Field(sent, 114), std::string("\0\7", 2));
    EXPECT_EQ(BoxText(win->mViews.sendText), "");
    EXPECT_EQ(mApp->mTotalChatBytes, 8u);
    delete win;
}

// --- the scrambler

TEST(ChatScrambler, AKeyPermutesEachClassAndTheUnscrambleTableUndoesIt)
{
    CMyApplication app;
    std::set<std::string> tables;
    for (const char* key : {"123", "321", "000", "999", "5a~"}) {
        SCOPED_TRACE(key);
        app.SetChatScramKey(PS(P(key)));
        ASSERT_TRUE(app.mScramChat);
        // Built with an explicit 256, since the table holds a zero byte that would cut a C string
        // short. The set keeps one copy of equal tables, so five entries at the end mean five
        // different keys gave five different tables.
        tables.insert(std::string(reinterpret_cast<const char*>(app.mScramTable), 256));
        // Consonants keep their case, but the vowels form one class of ten, so a small vowel may
        // turn into a capital one.
        for (const char* cls : {"bcdfghjklmnpqrstvwxyz", "BCDFGHJKLMNPQRSTVWXYZ", "aeiouAEIOU", "0123456789"}) {
            std::set<Uint8> images;
            for (const char* c = cls; *c; c++) {
                EXPECT_NE(std::strchr(cls, app.mScramTable[Uint8(*c)]), nullptr) << *c << " stays in its class";
                images.insert(app.mScramTable[Uint8(*c)]);
            }
            // As many different images as characters, all inside the class, means no two
            // characters share an image. Without that the line could not be turned back.
            EXPECT_EQ(images.size(), std::strlen(cls)) << "a permutation";
        }
        for (Uint32 b = 0; b < 256; b++) {
            EXPECT_EQ(app.mUnscramTable[app.mScramTable[b]], b);
            // Bytes from 128 up are tested as unchanged whatever isalnum says of them, so accented
            // letters pass through.
            if (!std::isalnum(int(b)) || b >= 128)
                EXPECT_EQ(app.mScramTable[b], b) << "outside the classes";
        }
    }
    EXPECT_EQ(tables.size(), 5u) << "each key its own table";

    for (const char* key : {"12", "1234", ""}) {
        // Scrambling is switched on first. The false below then shows that a key not three
        // characters long turns it off, rather than leaving the old key in force.
        app.SetChatScramKey(PS(P("123")));
        app.SetChatScramKey(PS(P(key)));
        EXPECT_FALSE(app.mScramChat) << key;
    }
}

TEST(ChatScrambler, QuotedStretchesStayReadable)
{
    CMyApplication app;
    app.SetChatScramKey(PS(P("482")));
    // The argument is a copy because ChatScram works in place; the caller's line stays available
    // for comparison. The length does not change.
    auto scram = [&](std::string inText) {
        app.ChatScram(reinterpret_cast<Uint8*>(inText.data()), Uint32(inText.size()));
        return inText;
    };
    const std::string line = "say \"hello there\" to \"Bob\" now";
    const std::string scrambled = scram(line);
    // The opening quote is at 4 and the closing one at 16, hence 13 characters with both quotes.
    // The second stretch runs from 21 to 25, and scrambling resumes at 26.
    EXPECT_EQ(scrambled.substr(4, 13), "\"hello there\"");
    EXPECT_EQ(scrambled.substr(21, 5), "\"Bob\"");
    EXPECT_NE(scrambled.substr(0, 4), "say ");
    EXPECT_NE(scrambled.substr(26), " now");
    EXPECT_EQ(scrambled[3], ' ');
    const std::string open = scram("ab \"cd ef");
    EXPECT_EQ(open.substr(2), " \"cd ef") << "an unclosed quote keeps the rest";
    EXPECT_NE(open.substr(0, 2), "ab");
}

// What the server sends back of a scrambled line: the sender's name and a colon before it.
TEST(ChatScrambler, OnlyAMarkedLineWithAColonIsUnscrambled)
{
    CMyApplication app;
    app.SetChatScramKey(PS(P("713")));
    std::string scrambled = "Hello \"x\" 42";
    app.ChatScram(reinterpret_cast<Uint8*>(scrambled.data()), Uint32(scrambled.size()));
    struct SRow {
        std::string received;
        std::string shown;
    };
    // Only the first row has both the colon and the final 0x7F. There the colon becomes 0xA5, the
    // marker is cut off and the text is clear again; the other rows must come back byte for byte.
    const SRow rows[] = {
        {"\r  Ann:  " + scrambled + "\x7F", "\r  Ann\xA5  Hello \"x\" 42"},
        {"\r  Ann:  " + scrambled, "\r  Ann:  " + scrambled},
        {"no colon " + scrambled + "\x7F", "no colon " + scrambled + "\x7F"},
        {"\x7F", "\x7F"},
    };
    for (const SRow& row : rows) {
        std::string text = row.received;
        // ChatUnscram shortens this variable when it drops the marker. The string itself keeps its
        // size, so the comparison must stop at the new length.
        Uint32 length = Uint32(text.size());
        app.ChatUnscram(reinterpret_cast<Uint8*>(text.data()), length);
        EXPECT_EQ(text.substr(0, length), row.shown);
    }
    app.SetChatScramKey(PS(P("no")));
    std::string text = "\r  Ann:  " + scrambled + "\x7F";
    Uint32 length = Uint32(text.size());
    EXPECT_FALSE(app.ChatUnscram(reinterpret_cast<Uint8*>(text.data()), length)) << "scrambling off";
}

TEST_F(ChatSend, AScrambledLineGoesOutMarkedAndComesBackInClear)
{
    // The echo has to be in place before the send, or no line would come back to fill the
    // transcript.
    InstallFakeChatEcho(Server());
    mApp->SetChatScramKey(PS(P("265")));
    const std::string typed = "meet at \"Gate 7\" at 9\r";
    Send(typed);
    const SFakeTransaction sent = NextSent();
    const std::string line = Field(sent, 101);
    // The 22 typed bytes become 23. With the marker behind it the CR is no longer last, so it is
    // not dropped as in a plain line. The byte total includes the marker.
    ASSERT_EQ(line.size(), typed.size() + 1) << "the CR before the marker stays";
    EXPECT_EQ(line.back(), '\x7F');
    EXPECT_EQ(line.substr(8, 8), "\"Gate 7\"");
    EXPECT_NE(line.substr(0, 8), "meet at ");
    EXPECT_EQ(mApp->mTotalChatBytes, line.size());

    // the server puts the sender before the line and sends it to everyone, this client too
    CTextView* transcript = mApp->mChatWin->mViews.allText;
    ASSERT_TRUE(RunLoopUntil([&] { return UEditText::GetTextSize(transcript->mText) != 0; }));
    EXPECT_EQ(BoxText(transcript), "guest\xA5  meet at \"Gate 7\" at 9\r");
}

// --- colour sets

TEST_F(ChatSend, ColourSetsKeepTheirTextSizeWithin4And50)
{
    // Opened before the colours are set, so that the call has an existing private chat to repaint.
    auto* priv = new CMyChatWin;
    // Text colour, background and size, in that order. Size 2 is raised to 4 and 60 is lowered to
    // 50, while the colours pass unchanged.
    SMyColorInfo small = {SColor(0xFFFF, 0, 0), SColor(0x1111, 0x2222, 0x3333), 2};
    SMyColorInfo large = {SColor(0, 0xFFFF, 0), SColor(0x4444, 0x5555, 0x6666), 60};
    mApp->SetChatColor(small, large);
    EXPECT_EQ(mApp->mOptions.ColorPublicChat.textSize, 4);
    EXPECT_EQ(mApp->mOptions.ColorPublicChat.textColor, SColor(0xFFFF, 0, 0));
    EXPECT_EQ(mApp->mOptions.ColorPrivateChat.textSize, 50);
    EXPECT_EQ(mApp->mChatWin->mViews.allScroll->mContentColor, small.backColor) << "the public chat shows it";
    EXPECT_EQ(priv->mViews.allScroll->mContentColor, large.backColor) << "and every private chat its own";
    mApp->SetNewsColor(large);
    EXPECT_EQ(mApp->mOptions.ColorNews.textSize, 50);
    // The lower bound itself is allowed: 4 stays 4.
    small.textSize = 4;
    mApp->SetViewTextColor(small);
    EXPECT_EQ(mApp->mOptions.ColorViewText.textSize, 4);
    delete priv;
}

}  // namespace
