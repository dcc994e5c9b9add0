// The preferences file: written byte for byte, read back into the application, damaged files giving the defaults and the wizard, writes that fail.
#include "AppFixture.h"

#include "CMyChatWin.h"
#include "CMyNewToolbarWin.h"
#include "CMyUserListWin.h"
#include "CMyTasksWin.h"
#include "QuorvelMessages.h"
#include "UApplication.h"
#include "UFileSys.h"
#include "UMemory.h"
#include "USound.h"
#include "UTooltip.h"
#include "UWindow.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <iterator>

namespace {

std::string DataPath()
{
    return LocalFolderPath() + "Data\\";
}

std::string PrefsPath()
{
    return DataPath() + "Quorvel Prefs";
}

// --- a record built from the layout by hand, in the machine's order

void Put16(std::string& ioBytes, size_t inAt, Uint16 inValue)
{
    // The narrowing cast keeps the low eight bits, so the low byte goes first: 0xBEEF is stored as
    // EF BE.
    ioBytes[inAt] = char(inValue);
    ioBytes[inAt + 1] = char(inValue >> 8);
}

// Two Put16 calls, low half first, so 0x01020304 lands as 04 03 02 01.
void Put32(std::string& ioBytes, size_t inAt, Uint32 inValue)
{
    Put16(ioBytes, inAt, Uint16(inValue));
    Put16(ioBytes, inAt + 2, Uint16(inValue >> 16));
}

// Stores a length byte and then the characters, with no terminator. As many bytes are replaced as
// are put in, so the record keeps its size and later offsets hold. The text must fit its field,
// since nothing here checks that.
void PutText(std::string& ioBytes, size_t inAt, const std::string& inText)
{
    ioBytes[inAt] = char(inText.size());
    ioBytes.replace(inAt + 1, inText.size(), inText);
}

void PutIcon(std::string& ioBytes, Uint16 inIcon)
{
    // The icon is kept as its complement: 2019 is 0x07E3, so 0xF81C is stored. The check covers
    // bytes 184 to 191 and goes to 192, so bytes 186 to 191 must be in place before this function
    // is called.
    Put16(ioBytes, 184, Uint16(~inIcon));
    Put32(ioBytes, 192, UMemory::CRC(ioBytes.data() + 184, 8, kPrefsIconCheckStart));
}

// The record of "Ann" with icon 2019, distinct totals, options off their defaults and a firewall.
std::string AnnRecord()
{
    // Starting from zeros means that what isn't set below, such as the window places from byte 4
    // on, reads as zero.
    std::string bytes(784, '\0');
    Put16(bytes, 0, 7);
    bytes[164] = 1;                             // snap sounds
    Put16(bytes, 180, 0x0001 | 0x0002 | 0x0100);   // play, chat, error
    // These six bytes are arbitrary filler inside the checked range, so they have to come before
    // PutIcon.
    Put16(bytes, 186, 0xBEEF);
    Put32(bytes, 188, 0x12345678);
    PutIcon(bytes, 2019);
    Put32(bytes, 196, 0x01020304);
    Put32(bytes, 200, 0x05060708);
    Put32(bytes, 204, 3600);
    Put32(bytes, 208, 77);
    Put32(bytes, 212, (1u << 0) | (1u << 4) | (1u << 8));    // at back, browse folders, automatic response
    PutText(bytes, 216, "back soon");
    PutText(bytes, 344, "Ann");
    // Each row is the text colour, the background colour and the text size, for public chat,
    // private chat, news and viewed text in that order.
    const Uint16 colors[4][7] = {{0xFFFF, 0, 0, 0, 0, 0, 14},
                                 {0, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 4},
                                 {0, 0, 0xFFFF, 0x8000, 0x8000, 0x8000, 50},
                                 {1, 2, 3, 4, 5, 6, 9}};
    // A set takes 14 bytes, so they start at 505, 519, 533 and 547 and end at 561, where the
    // firewall text begins. The size is at offset 12 of its set.
    for (size_t set = 0; set < 4; set++)
        for (size_t i = 0; i < 7; i++)
            Put16(bytes, 505 + set * 14 + i * 2, colors[set][i]);
    PutText(bytes, 561, "socks.example.com");
    bytes[753] = 1 << 2;                        // HTTP tunnel, no tooltips, no snapping
    bytes[754] = 2;
    bytes[755] = 0;
    return bytes;
}

// Reads a string whose first byte is its length; inText must point at that byte.
std::string Text(const Uint8* inText)
{
    return std::string(reinterpret_cast<const char*>(inText + 1), inText[0]);
}

// Notes the messages start-up posts for later (the wizard, the about box) instead of running them.
class CNotingApp : public CMyApplication {
public:
    void HandleMessage(void* inObject, Uint32 inMsg, const void* inData, Uint32 inSize) override
    {
        if (inMsg == kMsgShowWizard || inMsg == kMsgShowAbout || inMsg >= kFirstMarker) {
            mNoted.push_back(inMsg);
            return;
        }
        CMyApplication::HandleMessage(inObject, inMsg, inData, inSize);
    }
    // A posted message reaches HandleMessage only when the queue is run, so that is done before
    // looking. mNoted is never cleared, so once the wizard was seen the answer stays true for this
    // object.
    bool PostedWizard()
    {
        UApplication::Process();
        return std::find(mNoted.begin(), mNoted.end(), kMsgShowWizard) != mNoted.end();
    }
    // Numbers from here up are free for a test's own messages, which are noted in the order they
    // arrive.
    static constexpr Uint32 kFirstMarker = 9000;
    std::vector<Uint32> mNoted;
};

class Prefs : public CMyAppTest {
protected:
    void SetUp() override
    {
        CMyAppTest::SetUp();
        // The fixture's application is swapped for the noting one. mApp, mNoting and gApp must all
        // be changed together, or one of them would point at the deleted object.
        delete mApp;
        mApp = mNoting = new CNotingApp;
        gApp = mApp;
        std::filesystem::create_directories(DataPath());
    }
    void TearDown() override
    {
        // Reading a record can switch sounds and tooltips off for the whole process, so both are
        // put back on before the next test.
        USound::SetCanPlay(true);
        UTooltip::SetEnable(true);
        CMyAppTest::TearDown();
    }
    // A new application object, as the next start has.
    void Restart()
    {
        // Nothing in memory passes to the new object, mNoted included, so what a test finds
        // afterwards came from the file.
        delete mApp;
        mApp = mNoting = new CNotingApp;
        gApp = mApp;
    }
    SMyPrefs Read()
    {
        SMyPrefs record;
        // The filler makes any byte that ReadPrefs leaves unset show up when the whole record is
        // compared.
        std::memset(&record, 0xEE, sizeof(record));
        mApp->ReadPrefs(record);
        return record;
    }

    CNotingApp* mNoting = nullptr;
};

// --- writing

TEST_F(Prefs, WritesTheRecordByteForByte)
{
    CMyApplication& app = *mApp;
    // The literal is split because A is a hex digit and would otherwise be taken into the \x03
    // escape. Four bytes are the length and three letters.
    std::memcpy(app.mUserName, "\x03" "Ann", 4);
    app.mIconID = 2019;
    app.mTotalBytesUploaded = 0x01020304;
    app.mTotalBytesDownloaded = 0x05060708;
    app.mTotalSecsOnline = 3600;
    app.mTotalChatBytes = 77;
    SMyOptions& o = app.mOptions;
    // Cleared first, so that only the sounds named below are set and the expected bits 0x0002 and
    // 0x0100 are exact.
    std::memset(&o.SoundPrefs, 0, sizeof(o.SoundPrefs));
    o.SoundPrefs.magneticWindows = 1;
    o.SoundPrefs.chat = 1;
    o.SoundPrefs.error = 1;
    o.bShowPrivMsgAtBack = o.bBrowseFolders = o.bAutomaticResponse = true;
    o.bQueueTransfers = o.bShowJoinLeaveInChat = o.bShowDateTime = o.bShowTooltips = false;
    o.bUseHttp = true;
    std::memcpy(o.psAutomaticResponseText, "\x09" "back soon", 10);
    o.ColorPublicChat = {SColor(0xFFFF, 0, 0), SColor(0, 0, 0), 14};
    o.ColorPrivateChat = {SColor(0, 0xFFFF, 0), SColor(0xFFFF, 0xFFFF, 0xFFFF), 4};
    o.ColorNews = {SColor(0, 0, 0xFFFF), SColor(0x8000, 0x8000, 0x8000), 50};
    o.ColorViewText = {SColor(1, 2, 3), SColor(4, 5, 6), 9};
    o.nFilesWindow = 2;
    o.nNewsWindow = 0;
    std::memcpy(app.mFirewallAddress.name, "\x11" "socks.example.com", 18);
    USound::SetCanPlay(true);     // refreshes playSounds as it is written

    app.WritePrefs();
    const std::string written = ReadFileBytes(PrefsPath());
    // This has to stop the test on failure, since the copy and the loop below index up to byte
    // 783.
    ASSERT_EQ(written.size(), 784u) << "no tracker block yet";
    std::string expected = AnnRecord();
    // the random bytes of the icon check are the writer's
    expected.replace(186, 6, written, 186, 6);
    // The check is worked out again over the six bytes just copied, so the written check at 192 to
    // 195 is still compared in full.
    PutIcon(expected, 2019);
    for (size_t i = 0; i < 784; i++)
        EXPECT_EQ(Uint8(written[i]), Uint8(expected[i])) << "byte " << i;
}

TEST_F(Prefs, WhatIsWrittenIsReadAtTheNextStart)
{
    WriteFileBytes(PrefsPath(), AnnRecord());
    Read();
    // A copy, because Restart deletes the application that holds these options.
    SMyOptions before = mApp->mOptions;
    mApp->WritePrefs();
    Restart();
    Read();
    EXPECT_FALSE(mNoting->PostedWizard());
    EXPECT_EQ(Text(mApp->mUserName), "Ann");
    EXPECT_EQ(mApp->mIconID, 2019);
    EXPECT_EQ(mApp->mTotalBytesUploaded, 0x01020304u);
    EXPECT_EQ(mApp->mTotalBytesDownloaded, 0x05060708u);
    EXPECT_EQ(mApp->mTotalSecsOnline, 3600u);
    EXPECT_EQ(mApp->mTotalChatBytes, 77u);
    const SMyOptions& o = mApp->mOptions;
    EXPECT_TRUE(o.bShowPrivMsgAtBack && o.bBrowseFolders && o.bAutomaticResponse && o.bUseHttp);
    // bMagneticWindows is separate from SoundPrefs.magneticWindows: the first is off through the
    // flags at byte 753, the second on through byte 164.
    EXPECT_FALSE(o.bQueueTransfers || o.bShowJoinLeaveInChat || o.bShowDateTime || o.bShowTooltips ||
                 o.bMagneticWindows || o.bToolbarButtonsTop || o.bRefusePrivateMsg || o.bRefusePrivateChat);
    EXPECT_EQ(Text(o.psAutomaticResponseText), "back soon");
    EXPECT_TRUE(o.SoundPrefs.magneticWindows && o.SoundPrefs.chat && o.SoundPrefs.error);
    EXPECT_FALSE(o.SoundPrefs.news || o.SoundPrefs.join);
    EXPECT_EQ(o.ColorPublicChat.textColor, before.ColorPublicChat.textColor);
    EXPECT_EQ(o.ColorPrivateChat.textSize, 4) << "the options window allows 4";
    EXPECT_EQ(o.ColorNews.textSize, 50);
    EXPECT_EQ(o.ColorNews.backColor, SColor(0x8000, 0x8000, 0x8000));
    EXPECT_EQ(o.ColorViewText.backColor, SColor(4, 5, 6));
    EXPECT_EQ(o.nFilesWindow, 2);
    EXPECT_EQ(o.nNewsWindow, 0);
    EXPECT_EQ(Text(mApp->mFirewallAddress.name), "socks.example.com");
    EXPECT_EQ(mApp->mFirewallAddress.port, 1080) << "a host alone";
    // With sound disabled in the application, whether sounds can play says nothing about the file,
    // so the check is left out.
    if (!mApp->mSoundDisabled) {
        EXPECT_TRUE(USound::IsCanPlay());
    }
    EXPECT_FALSE(UTooltip::IsEnabled());
}

// Start-up puts the windows where the file says; quitting writes where they are.
TEST_F(Prefs, WindowPlacesComeBackAtTheNextStartAndQuittingWritesThem)
{
    // Places start at byte 4, 16 bytes a window, as left, top, right and bottom. The toolbar is
    // window 0 and tasks window 1, so the tasks place starts at byte 20.
    std::string record = AnnRecord();
    const Int32 toolbar[4] = {30, 40, 530, 140};
    for (int i = 0; i < 4; i++)
        Put32(record, 4 + 4 * i, Uint32(toolbar[i]));
    // Byte 2 holds one bit for each shown window; only the toolbar's is set here.
    Put16(record, 2, 1 << 0);       // the tasks window hidden
    const Int32 tasks[4] = {100, 200, 400, 350};
    for (int i = 0; i < 4; i++)
        Put32(record, 4 + 16 + 4 * i, Uint32(tasks[i]));
    WriteFileBytes(PrefsPath(), record);

    mApp->StartUp();
    SRect bounds;
    UWindow::GetBounds(mApp->mToolsWin->mWindow, bounds);
    EXPECT_EQ(bounds, SRect(30, 40, 530, 140));
    UWindow::GetBounds(mApp->mTasksWin->mWindow, bounds);
    EXPECT_EQ(bounds, SRect(100, 200, 400, 350));
    EXPECT_FALSE(UWindow::IsVisible(mApp->mTasksWin->mWindow));

    // The window is moved by 10 and shown, so the file can only match below if quitting writes the
    // present state and not the one that was read.
    mApp->mTasksWin->SetBounds(SRect(110, 210, 410, 360));
    UWindow::SetVisible(mApp->mTasksWin->mWindow, windowShow_Front);
    mApp->UserQuit();
    UApplication::Run();
    const std::string written = ReadFileBytes(PrefsPath());
    // the record, then the server browser's block (version 3)
    ASSERT_GE(written.size(), 784u + 30);
    // The length is given because the text begins with zero bytes. This number has its high byte
    // first, unlike those in the record.
    EXPECT_EQ(written.substr(784, 4), std::string("\0\0\0\3", 4));
    EXPECT_EQ(Uint8(written[2]), (1 << 0) | (1 << 1)) << "toolbar and tasks shown";
    std::string places(32, '\0');
    const Int32 expected[8] = {30, 40, 530, 140, 110, 210, 410, 360};
    for (int i = 0; i < 8; i++)
        Put32(places, 4 * i, Uint32(expected[i]));
    EXPECT_EQ(written.substr(4, 32), places);
    // the chat and users windows hidden where they are; no other window has a place
    for (Uint32 win = 2; win < 10; win++) {
        SCOPED_TRACE(win);
        std::string rect(16, '\0');
        CWindow* kept = win == 3 ? static_cast<CWindow*>(mApp->mChatWin)
                      : win == 5 ? static_cast<CWindow*>(mApp->mConnectedUsersWin) : nullptr;
        if (kept) {
            UWindow::GetBounds(kept->mWindow, bounds);
            const Int32 sides[4] = {bounds.left, bounds.top, bounds.right, bounds.bottom};
            for (int i = 0; i < 4; i++)
                Put32(rect, 4 * i, Uint32(sides[i]));
        }
        EXPECT_EQ(written.substr(4 + 16 * win, 16), rect);
    }
}

// --- reading damaged files

struct SDamage {
    const char* name;
    // Changes a good record in place before it is written to disk.
    std::function<void(std::string&)> damage;
    bool defaults;      // the defaults and the wizard
    // Called only for rows that don't expect the defaults, which is why the others can leave it
    // null.
    std::function<void(const CMyApplication&)> check;
};

// Found by the test library through the argument's type, so a failing row is shown by its name.
void PrintTo(const SDamage& inRow, std::ostream* outStream)
{
    *outStream << inRow.name;
}

void IsAnn(const CMyApplication& inApp)
{
    EXPECT_EQ(Text(inApp.mUserName), "Ann");
    EXPECT_EQ(inApp.mIconID, 2019);
}

const SDamage kDamages[] = {
    {"exactly 784 bytes", [](std::string&) {}, false, IsAnn},
    {"a tracker block after it", [](std::string& b) { b += std::string(300, 'T'); }, false, IsAnn},
    {"no file", [](std::string& b) { b = "(none)"; }, true, nullptr},
    {"empty", [](std::string& b) { b.clear(); }, true, nullptr},
    {"783 bytes", [](std::string& b) { b.resize(783); }, true, nullptr},
    {"version 6", [](std::string& b) { Put16(b, 0, 6); }, true, nullptr},
    {"version 7 big-endian", [](std::string& b) { Put16(b, 0, 0x0700); }, true, nullptr},
    {"name length 255",
     [](std::string& b) {
         // The n's fill bytes 345 to 376 and the X's 377 to 504, just short of the colours at 505.
         // Only 31 characters may come back, so reading one too many gives another n and trusting
         // the 255 brings in X's.
         PutText(b, 344, std::string(32, 'n'));
         b[344] = char(255);
         b.replace(377, 128, std::string(128, 'X'));
     },
     false, [](const CMyApplication& a) { EXPECT_EQ(Text(a.mUserName), std::string(31, 'n')); }},
    {"automatic response length 255",
     [](std::string& b) {
         // The a's end at byte 343 and the name starts at 344, so a length of 255 taken as it is
         // would run into "Ann".
         PutText(b, 216, std::string(127, 'a'));
         b[216] = char(255);
     },
     false,
     [](const CMyApplication& a) {
         EXPECT_EQ(Text(a.mOptions.psAutomaticResponseText), std::string(127, 'a'));
         EXPECT_EQ(Text(a.mUserName), "Ann");
     }},
    {"firewall length 255",
     [](std::string& b) {
         // The f's end at byte 688 and the R's at 752, leaving the option flags at 753 whole.
         PutText(b, 561, std::string(127, 'f'));
         b[561] = char(255);
         b.replace(689, 64, std::string(64, 'R'));
     },
     false, [](const CMyApplication& a) { EXPECT_EQ(Text(a.mFirewallAddress.name), std::string(127, 'f')); }},
    {"sounds off", [](std::string& b) { Put16(b, 180, 0x0002); }, false,
     [](const CMyApplication& a) {
         EXPECT_FALSE(a.mOptions.SoundPrefs.playSounds);
         if (!a.mSoundDisabled) {
             EXPECT_FALSE(USound::IsCanPlay());
         }
     }},
    {"firewall with a port",
     [](std::string& b) { PutText(b, 561, "socks.example.com:1081"); },
     false,
     [](const CMyApplication& a) {
         EXPECT_EQ(Text(a.mFirewallAddress.name), "socks.example.com:1081");
         EXPECT_EQ(a.mFirewallAddress.port, 0) << "read from the text when connecting";
     }},
    {"text sizes 3, 51, 0 and 4",
     [](std::string& b) {
         // Allowed sizes run from 4 to 50, so 3 and 51 are the nearest bad values on either side
         // and the last 4 is the lowest good one.
         Put16(b, 505 + 12, 3);
         Put16(b, 519 + 12, 51);
         Put16(b, 533 + 12, 0);
         Put16(b, 547 + 12, 4);
     },
     false,
     [](const CMyApplication& a) {
         // A bad size discards its whole set: the colours also fall back to black on white, though
         // those in the record were readable.
         for (const SMyColorInfo* c : {&a.mOptions.ColorPublicChat, &a.mOptions.ColorPrivateChat, &a.mOptions.ColorNews}) {
             EXPECT_EQ(c->textSize, 12);
             EXPECT_EQ(c->textColor, SColor(0, 0, 0));
             EXPECT_EQ(c->backColor, SColor(0xFFFF, 0xFFFF, 0xFFFF));
         }
         EXPECT_EQ(a.mOptions.ColorViewText.textSize, 4);
         EXPECT_EQ(a.mOptions.ColorViewText.backColor, SColor(4, 5, 6));
     }},
};

class PrefsFiles : public Prefs, public testing::WithParamInterface<SDamage> {};

TEST_P(PrefsFiles, GiveTheDefaultsAndTheWizardOrReadWhatHolds)
{
    const SDamage& row = GetParam();
    std::string bytes = AnnRecord();
    row.damage(bytes);
    // This text is a marker for having no file at all, which differs from the empty row, where a
    // file of no bytes is written.
    if (bytes != "(none)")
        WriteFileBytes(PrefsPath(), bytes);
    // the options before: what the defaults keep
    mApp->mOptions.bShowPrivMsgAtBack = true;
    // Neither 30 nor the default 12 is in the record, so the defaults must really set the size for
    // the check below to hold.
    mApp->mOptions.ColorNews.textSize = 30;

    const SMyPrefs record = Read();
    EXPECT_EQ(mNoting->PostedWizard(), row.defaults);
    if (row.defaults) {
        EXPECT_EQ(Text(mApp->mUserName), "unnamed");
        EXPECT_EQ(mApp->mIconID, 414);
        EXPECT_EQ(mApp->mTotalBytesUploaded + mApp->mTotalBytesDownloaded + mApp->mTotalSecsOnline +
                      mApp->mTotalChatBytes, 0u);
        EXPECT_EQ(mApp->mOptions.ColorNews.textSize, 12);
        EXPECT_EQ(mApp->mOptions.nFilesWindow, 1);
        EXPECT_EQ(mApp->mOptions.nNewsWindow, 2);
        EXPECT_TRUE(mApp->mOptions.bShowPrivMsgAtBack) << "options not named keep what they were";
        SMyPrefs cleared;
        std::memset(&cleared, 0, sizeof(cleared));
        // 0x2F is bits 0, 1, 2, 3 and 5, the windows shown by default.
        cleared.bytes[2] = 0x2F;    // toolbar, tasks, news, chat and online users
        EXPECT_EQ(std::memcmp(&record, &cleared, sizeof(record)), 0);
    } else {
        // The record comes back with its damage, such as a length of 255; limits are applied only
        // to what goes into the application. Bytes after 784 don't count.
        EXPECT_EQ(std::memcmp(record.bytes, bytes.data(), 784), 0) << "the raw record";
        row.check(*mApp);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, PrefsFiles, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<SDamage>& inInfo) {
                             // Test names may hold only letters, digits and underscores, so "783
                             // bytes" becomes "783_bytes". Two rows must not differ in punctuation
                             // alone, or their names would clash.
                             std::string name = inInfo.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(Uint8(c)))
                                     c = '_';
                             return name;
                         });

// Any of the eight checked bytes changed gives icon 414 and nothing else.
TEST_F(Prefs, ChangingAnIconByteGivesIcon414)
{
    for (size_t at = 184; at < 192; at++) {
        SCOPED_TRACE(at);
        std::string bytes = AnnRecord();
        // Flipping one bit always changes the byte, while the check at 192 stays as it was for the
        // old bytes.
        bytes[at] = char(bytes[at] ^ 0x10);
        WriteFileBytes(PrefsPath(), bytes);
        // Reset in each round, so that 414 can't be left over from the round before.
        mApp->mIconID = 1;
        Read();
        EXPECT_EQ(mApp->mIconID, 414);
        EXPECT_EQ(Text(mApp->mUserName), "Ann");
    }
    EXPECT_FALSE(mNoting->PostedWizard());
}

// The wizard comes after ordinary work and the timers' ticks that came before it.
TEST_F(Prefs, TheWizardIsPostedAtPriorityMinus20)
{
    // There is no file yet, so this read posts the wizard ahead of the three markers.
    Read();
    UApplication::PostMessage(9001, nullptr, 0, -19);
    UApplication::PostMessage(9002, nullptr, 0, -20);
    UApplication::PostMessage(9003, nullptr, 0, -21);
    UApplication::Process();
    // Higher priorities run first and equal ones in the order posted. The wizard comes after -19
    // and before the later -20, which only a priority of -20 gives.
    EXPECT_EQ(mNoting->mNoted, (std::vector<Uint32>{9001, kMsgShowWizard, 9002, 9003}));
}

TEST_F(Prefs, AFileBesideTheProgramMovesIntoData)
{
    // SetUp made this folder; without it, reading has to create it before the file can move.
    std::filesystem::remove_all(DataPath());
    WriteFileBytes(LocalFolderPath() + "Quorvel Prefs", AnnRecord());
    Read();
    EXPECT_EQ(Text(mApp->mUserName), "Ann");
    EXPECT_FALSE(std::filesystem::exists(LocalFolderPath() + "Quorvel Prefs"));
    EXPECT_EQ(ReadFileBytes(PrefsPath()), AnnRecord());
}

// --- writes that fail

TEST_F(Prefs, AWriteThatFailsLeavesTheFileBefore)
{
    WriteFileBytes(PrefsPath(), AnnRecord());
    // A folder already holds the name the new file would be written under, so the write fails
    // before the old file is touched.
    std::filesystem::create_directory(PrefsPath() + ".new");    // nothing can be made there
    std::memcpy(mApp->mUserName, "\x03" "Bob", 4);
    EXPECT_THROW(mApp->WritePrefs(), SError);
    EXPECT_EQ(ReadFileBytes(PrefsPath()), AnnRecord());

    // quitting goes on and the file stays
    mApp->UserQuit();
    // Coming back from here shows that the failed write doesn't hold up quitting.
    UApplication::Run();
    EXPECT_EQ(ReadFileBytes(PrefsPath()), AnnRecord());
}

TEST_F(Prefs, AWholeFileReplacesTheOldOnlyWhenComplete)
{
    const std::string path = DataPath() + "notes";
    WriteFileBytes(path, "old text");
    StFileSysRef file(UFileSys::_FSNewRefFromWinPath(path.data(), Uint32(path.size())));
    // Fails after three bytes are written, so a half-made file exists at the moment of the error.
    auto halfThenFail = [](TFileSysRefObj* inFile) {
        UFileSys::Write(inFile, 0, "new", 3);
        __Fail(kErrDiskFull);
    };
    EXPECT_THROW(CMyApplication::WriteWholeFile(file, 'TEXT', 'ttxt', halfThenFail), SError);
    EXPECT_EQ(ReadFileBytes(path), "old text");
    // The folder holds only "notes", so a count of 1 means the unfinished file was removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(DataPath()), {}), 1) << "nothing left beside it";

    // This form takes the bytes and their count in place of a writing function; after success too,
    // only the one file may remain.
    CMyApplication::WriteWholeFile(file, 'TEXT', 'ttxt', "new text", 8);
    EXPECT_EQ(ReadFileBytes(path), "new text");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(DataPath()), {}), 1);
}

}  // namespace
