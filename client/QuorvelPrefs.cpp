// The preferences file on the application's side: read at start-up into the members and options, written at quit.
#include "Quorvel.h"
#include "CMyChatWin.h"
#include "CMyNewToolbarWin.h"
#include "CMyTasksWin.h"
#include "CMyTracker.h"
#include "CMyUserListWin.h"
#include "QuorvelMessages.h"
#include "UApplication.h"
#include "UFileSys.h"
#include "USound.h"
#include "UTooltip.h"
#include "UWindow.h"

#include <cstring>

// Moves the preferences between the application's members and their file. Reading goes from file
// to raw record, then to decoded values, then to the members; an error on the way puts defaults in
// place and brings up the wizard. Writing runs the other way, with window places put straight into
// the record and the rest encoded from a values struct. The server browser keeps its own block in
// the same file, behind the record. Sound and tooltip settings are also passed on to their
// libraries when preferences are applied.
static_assert(kPrefsDefaultIconID == kDefaultIconID);

// The first byte is the length of the name, 13 characters, and has to follow a change of the name.
static const Uint8 kPrefsFileName[] = "\x0D" "Quorvel Prefs";
static const Uint8 kDefaultUserName[] = "\x07" "unnamed";
constexpr Uint16 kDefaultFirewallPort = 1080;
constexpr Int16 kWizardPriority = -20;
// what a first run shows
constexpr Uint16 kDefaultWinBits = (1u << kPrefsWinToolbar) | (1u << kPrefsWinTasks) | (1u << kPrefsWinNews)
                                 | (1u << kPrefsWinChat) | (1u << kPrefsWinConnectedUsers);

// Cuts a length-prefixed text to the room of its target. With a limit of 31, a text of 40 is
// stored as length 31 and its first 31 bytes. outText needs inMaxLength + 1 bytes.
static void CopyText(const Uint8* inText, Uint8* outText, Uint32 inMaxLength)
{
    const Uint32 length = inText[0] < inMaxLength ? inText[0] : inMaxLength;
    outText[0] = Uint8(length);
    std::memcpy(outText + 1, inText + 1, length);
}

// --- reading

void CMyApplication::ReadPrefs(SMyPrefs& outRecord)
{
    try {
        // Any SError from here to the end of the block, whether from opening, a short record or a
        // wrong version, ends in the defaults below.
        StFileSysRef file(NewLocalDataFileRef(kPrefsFileName));
        StFileOpener opener(file, fsPerm_Read);
        SMyPrefs record;
        UMyPrefsFile::ReadRecord(file, record);
        // the server browser's block follows the record, read before the record's version is checked
        ReadTrackerBlock(file);
        // The caller's copy is set before decoding; should Decode fail, SetPrefsDefaults clears it
        // again, so window places of a refused record are not used.
        outRecord = record;
        SMyPrefsValues values = {};
        // Decoding goes into a local struct, so a failure halfway leaves the application's members
        // as they were.
        UMyPrefsFile::Decode(record, values);
        ApplyPrefs(values);
    } catch (const SError&) {
        // The tracker is reset as well, because its block may already have been read from a file
        // whose record was then refused.
        SetPrefsDefaults(outRecord);
        if (mTracker)
            mTracker->SetDefaultTracker();
    }
}

// A block that fails leaves the default tracker; the preferences go on.
void CMyApplication::ReadTrackerBlock(TFileSysRefObj* inFile)
{
    if (!mTracker)
        return;
    try {
        mTracker->ReadPrefs(inFile, kPrefsTrackerBlockAt);
    } catch (const SError&) {
        mTracker->SetDefaultTracker();
    }
}

void CMyApplication::ApplyPrefs(const SMyPrefsValues& inValues)
{
    mIconID = inValues.iconID;
    mTotalBytesUploaded = inValues.totalUploaded;
    mTotalBytesDownloaded = inValues.totalDownloaded;
    mTotalSecsOnline = inValues.totalOnline;
    mTotalChatBytes = inValues.totalChat;
    CopyText(inValues.userName, mUserName, sizeof(mUserName) - 1);
    CopyText(inValues.firewall, mFirewallAddress.name, sizeof(mFirewallAddress.name) - 1);
    // with a colon the port is read from the text when connecting
    const bool hasPort = std::memchr(mFirewallAddress.name + 1, ':', mFirewallAddress.name[0]) != nullptr;
    // "proxy:8080" gives port 0 and "proxy" gives 1080. The search is bounded by the length byte,
    // as the text has no terminator, and it runs on the copy that was already cut to size.
    mFirewallAddress.port = hasPort ? 0 : kDefaultFirewallPort;
    mOptions = inValues.options;
    // When sound is disabled for this run, the stored preference must not turn it on again.
    if (!mSoundDisabled)
        USound::SetCanPlay(mOptions.SoundPrefs.playSounds);
    UTooltip::SetEnable(mOptions.bShowTooltips);
}

// Options not named here keep the constructor's defaults.
void CMyApplication::SetPrefsDefaults(SMyPrefs& outRecord)
{
    std::memset(&outRecord, 0, sizeof(outRecord));
    // The record was just cleared, so the default windows are marked visible with empty
    // rectangles.
    UMyPrefsFile::SetWinVisible(outRecord, kDefaultWinBits);
    mIconID = kDefaultIconID;
    CopyText(kDefaultUserName, mUserName, sizeof(mUserName) - 1);
    mTotalBytesUploaded = mTotalBytesDownloaded = mTotalSecsOnline = mTotalChatBytes = 0;
    mOptions.ColorPublicChat = mOptions.ColorPrivateChat = kDefaultColorInfo;
    mOptions.ColorNews = mOptions.ColorViewText = kDefaultColorInfo;
    mOptions.nFilesWindow = kWindowStyleTree;
    mOptions.nNewsWindow = kWindowStylePaned;
    UApplication::PostMessage(kMsgShowWizard, nullptr, 0, kWizardPriority);
}

// --- writing

static void PutWinPlace(SMyPrefs& ioRecord, Uint32 inWin, CWindow* inWindow)
{
    // A window that does not exist leaves its bit and rectangle as the cleared record has them:
    // hidden and empty.
    if (!inWindow)
        return;
    SRect bounds;
    UWindow::GetBounds(inWindow->mWindow, bounds);
    UMyPrefsFile::SetWinPlace(ioRecord, inWin, UWindow::IsVisible(inWindow->mWindow), bounds);
}

void CMyApplication::WritePrefs()
{
    SMyPrefs record;
    // Clearing matters twice: bytes that no later step fills are written as zero, and SetWinPlace
    // changes single bits of a word it expects to be initialised.
    std::memset(&record, 0, sizeof(record));
    PutWinPlace(record, kPrefsWinToolbar, mToolsWin);
    PutWinPlace(record, kPrefsWinTasks, mTasksWin);
    PutWinPlace(record, kPrefsWinChat, mChatWin);
    PutWinPlace(record, kPrefsWinConnectedUsers, mConnectedUsersWin);

    // Takes the live sound state into the options, and so has to come before values.options is
    // copied from them.
    mOptions.SoundPrefs.playSounds = USound::IsCanPlay();
    SMyPrefsValues values = {};
    values.iconID = mIconID;
    values.totalUploaded = mTotalBytesUploaded;
    values.totalDownloaded = mTotalBytesDownloaded;
    values.totalOnline = mTotalSecsOnline;
    values.totalChat = mTotalChatBytes;
    CopyText(mUserName, values.userName, sizeof(values.userName) - 1);
    CopyText(mFirewallAddress.name, values.firewall, sizeof(values.firewall) - 1);
    values.options = mOptions;
    // Encode fills its own fields and clears nothing, so the window places put in above survive
    // it.
    UMyPrefsFile::Encode(values, record);

    StFileSysRef file(NewLocalDataFileRef(kPrefsFileName));
    WriteWholeFile(file, kPrefsFileType, kPrefsFileCreator, [&](TFileSysRefObj* inFile) {
        // A short write is turned into an error, so the tracker block is not written behind an
        // incomplete record.
        if (UFileSys::Write(inFile, 0, record.bytes, kPrefsRecordSize) != kPrefsRecordSize)
            __Fail(kErrDiskFull);
        if (mTracker)
            mTracker->WritePrefs(inFile, kPrefsTrackerBlockAt);
    });
}

// Quitting goes on whatever the preferences do: the next start then has the defaults.
void CMyApplication::WritePrefsAtQuit()
{
    try {
        WritePrefs();
    } catch (const SError&) {
    }
}
