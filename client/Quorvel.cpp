// The application object's lifecycle: construction with its defaults, start-up, timers, errors, documents, quitting.
#include "Quorvel.h"
#include "CMyBookmarkFormat.h"
#include "CMyNewToolbarWin.h"
#include "CMyChatWin.h"
#include "CMyTasksWin.h"
#include "CMyTracker.h"
#include "CMyUserListWin.h"
#include "QuorvelCommands.h"
#include "QuorvelFonts.h"
#include "QuorvelMessages.h"
#include "MsgBox.h"
#include "UApplication.h"
#include "UExternalApp.h"
#include "UFileSys.h"
#include "UKeyboard.h"
#include "UMouse.h"
#include "USound.h"
#include "UTimer.h"
#include "UTransport.h"
#include "UWindow.h"

#include <cstring>

// Carries the application from construction to quitting. The constructor sets only defaults,
// timers and shortcuts; StartUp then loads resources, reads the preferences and builds the four
// fixed windows from them, so each Make method relies on mOptions and the record being filled.
// While the loop runs, Timer, Error and OpenDocument answer events. UserQuit tears down through a
// table of steps that ends the loop last, and the destructor frees what is left. Members shared
// with the rest of the client start empty or null here.
CMyApplication* gApp = nullptr;

// --- the message boxes and sounds of this file
enum {
    kBoxNotADocument = 137,
    kBoxNoSound = 138,
    kBoxServerDocument = 139,
    kBoxNetworkError = 142,
    kSoundError = 134,
    // Boxes 137 and 138 share these numbers without conflict: one set goes to MsgBox, the other to
    // the sound calls.
    kSoundSnap = 137,
    kSoundUnsnap = 138
};

constexpr Uint32 kAboutBoxMillisecs = 3000;
constexpr Uint32 kClientCreator = 'QRLC';
constexpr Uint32 kServerDocType = 'QRss';
constexpr Uint16 kMainScreen = 4;
constexpr Int16 kTasksWinIcon = 416;
constexpr Int16 kChatWinIcon = 238;
constexpr Int16 kUsersWinIcon = 237;
// The SError type that Error shows in its own box, with attention and sound; other types go to
// UError::Alert.
constexpr Int16 kNetworkErrorType = 8;

// Searched in this order, extra modifiers allowed: Alt+F4 finds Show Files (row 7), whose
// command closes the front window when Alt is held.
const SKeyCmd CMyApplication::kShortcuts[kShortcutCount] = {
    {kCmdOptions, key_F1, keyCmd_KeyCode | mod_Control},
    {kCmdPrivateChat, key_F1 + 3, keyCmd_KeyCode | mod_Control},
    {kCmdPrivateMessage, key_F1 + 8, keyCmd_KeyCode | mod_Control},
    {kCmdConnect, key_F1, keyCmd_KeyCode},
    {kCmdShowNews, key_F1 + 1, keyCmd_KeyCode},
    {kCmdShowChat, key_F1 + 2, keyCmd_KeyCode},
    {kCmdShowFiles, key_F1 + 3, keyCmd_KeyCode},
    {kCmdShowUsers, key_F1 + 4, keyCmd_KeyCode},
    {kCmdShowTasks, key_F1 + 5, keyCmd_KeyCode},
    {kCmdShowPrivMsg, key_F1 + 8, keyCmd_KeyCode},
    {kCmdSecret, key_F1 + 11, keyCmd_KeyCode | mod_Control},
    {kCmdGoParent, key_Up, keyCmd_KeyCode | mod_Control},
    {kCmdView, 'e', mod_Control},
    {kCmdBroadcast, 'b', mod_Control},
    {kCmdQuit, 'q', mod_Control},
    {kCmdConnect, 'k', mod_Control},
    {kCmdClose, 'w', mod_Control},
    {kCmdClose, key_F1 + 3, keyCmd_KeyCode | mod_Alt},
    {kCmdCloseFileWindows, 'f', mod_Control | mod_Alt},
    {kCmdShowNews, 'n', mod_Control},
    {kCmdShowUsers, 'u', mod_Control},
    {kCmdShowFiles, 'f', mod_Control},
    {kCmdShowChat, 'h', mod_Control},
    {kCmdShowTasks, 't', mod_Control},
    {kCmdShowServers, 'r', mod_Control},
    {kCmdNewUser, 'm', mod_Control},
    {kCmdOpenUser, 'o', mod_Control},
};

// --- construction

CMyApplication::CMyApplication()
    : mTotalBytesUploaded(0), mTotalBytesDownloaded(0), mTotalSecsOnline(0), mTotalChatBytes(0),
      mConnectStartSecs(0), mBasePortNum(0), mTpt(nullptr), mStartupPath(nullptr), mStartupPathSize(0),
      mDefaultBannerCount(0), mCommunityBannerID(0), mNoAgreement(false), mAgreementText(nullptr),
      mAgreementImage(nullptr), mAgreementResolveLevel(0), mAgreementImageType(0), mAgreementImageCount(0),
      mBannerImage(nullptr), mBannerImageType(0), mBannerResolveLevel(0), mActiveTaskCount(0),
      mQueuedTaskCount(0), mFinishTaskTimer(nullptr), mBannerTimer(nullptr), mServerVers(0),
      mIconID(kDefaultIconID), mIsConnected(false), mIsAgreed(false), mIsLeechMode(false),
      mScramChat(false), mSoundDisabled(false), mPorkMode(false), mScramTable(nullptr),
      mUnscramTable(nullptr), mAppTime(kDefaultBannerPeriod), mServTime(kDefaultBannerPeriod),
      mTrakTime(kDefaultBannerPeriod), mServRatio(3), mTrakRatio(6), mIsAppBanner(false),
      mBannerStartTime(0), mAboutWin(nullptr), mAboutTimer(nullptr), mOldNewsWin(nullptr),
      mChatWin(nullptr), mTasksWin(nullptr), mToolsWin(nullptr), mConnectedUsersWin(nullptr),
      mTracker(nullptr), mNZHist(nullptr)
{
    // A machine without working sound must still start, so the failure is only noted here; StartUp
    // tells the user once the resource file is loaded.
    try {
        USound::Init();
    } catch (const SError&) {
        mSoundDisabled = true;
        USound::SetCanPlay(false);
    }
    SetDefaultOptions();
    std::memset(&mAddress, 0, sizeof(mAddress));
    std::memset(&mFirewallAddress, 0, sizeof(mFirewallAddress));
    // The type is set although the name stays empty; the empty name is what means no firewall.
    mFirewallAddress.type = kAddressType_InternetName;
    // These texts are length-prefixed, so a zero first byte is enough to make each one empty.
    mUserName[0] = mUserLogin[0] = mUserPassword[0] = mServerName[0] = 0;
    mAgreementImageURL[0] = mAgreementImageComment[0] = 0;
    mBannerImageURL[0] = mBannerImageComment[0] = mBannerURL[0] = 0;
    std::memset(&mMyAccess, 0, sizeof(mMyAccess));

    mFinishTaskTimer = UTimer::New(MessageHandler, this);
    mBannerTimer = UTimer::New(MessageHandler, this);
    mAboutTimer = UTimer::New(MessageHandler, this);

    UApplication::SetCanOpenDocuments(true);
    // The first matching row wins and extra modifiers are allowed, so a row with more modifiers
    // must precede the plainer one: Ctrl+Alt+F (row 19) would otherwise be taken by Ctrl+F (row
    // 22). A row too few in the table would leave a zeroed entry, since the count is fixed at 27.
    UWindow::InstallKeyCommands(kShortcuts, kShortcutCount, MessageHandler, this);
}

void CMyApplication::SetDefaultOptions()
{
    // Replaces the whole structure, so earlier choices are lost and whatever is not set below
    // takes the structure's own initial value.
    mOptions = SMyOptions();
    // the first word of the sound options: the snap sounds on
    std::memset(&mOptions.SoundPrefs, 0xFF, 4);
    mOptions.bQueueTransfers = true;
    mOptions.bShowJoinLeaveInChat = true;
    mOptions.bShowDateTime = true;
    mOptions.bShowTooltips = true;
    mOptions.ColorPublicChat = kDefaultColorInfo;
    mOptions.ColorPrivateChat = kDefaultColorInfo;
    mOptions.ColorNews = kDefaultColorInfo;
    mOptions.ColorViewText = kDefaultColorInfo;
}

// The objects in the lists are gone by now: tasks were deleted at quit, windows go with the
// framework's window list.
CMyApplication::~CMyApplication()
{
    // After a normal quit this is the second call; DisposeTimers has left null pointers, so no
    // timer already disposed is passed on again.
    DisposeTimers();
    EmptyListCaches();
    DeleteNewsHistory();
    // Null unless a scramble key made the tables, which delete[] accepts.
    delete[] mScramTable;
    delete[] mUnscramTable;
    // Cleared only when it points at this object, so destroying one application does not unhook
    // another.
    if (gApp == this)
        gApp = nullptr;
}

// --- start-up

void CMyApplication::StartUp()
{
    LoadRezFile();
    LoadWebAddresses();
    RegisterDocumentKinds();
    SMyPrefs prefs;
    // A zeroed record has empty rectangles, which PlaceWindow takes as no saved place.
    std::memset(&prefs, 0, sizeof(prefs));
    // Made before the preferences are read, because their file holds the server browser's block
    // right after the 784-byte record.
    mTracker = new CMyTracker;
    // Must come before the windows: it supplies their places and visibility, and the chat colours
    // in mOptions.
    ReadPrefs(prefs);
    OpenNewsHistory();
    UMouse::SetImage(mouseImage_Wait);
    MakeSharedFonts();
    MakeToolbarWindow(prefs);
    MakeTasksWindow(prefs);
    MakeChatWindow(prefs);
    MakeUsersWindow(prefs);
    UMouse::SetImage(mouseImage_Standard);
    if (mSoundDisabled)
        MsgBox(kBoxNoSound);
    if (mOptions.bMagneticWindows) {
        // Snapping works with or without its sounds; zero is passed for both when they are
        // switched off.
        if (mOptions.SoundPrefs.magneticWindows)
            UWindow::EnableSnapWindows(true, kSoundSnap, kSoundUnsnap);
        else
            UWindow::EnableSnapWindows(true, 0, 0);
    }
    // Posted instead of called, so the about box opens from the event loop after StartUp has
    // returned. The timer below counts from now, not from the box's appearance.
    UApplication::PostMessage(kMsgShowAbout, nullptr, 0, 0);
    UTimer::Start(mAboutTimer, kAboutBoxMillisecs, 0);
}

void CMyApplication::RegisterDocumentKinds()
{
    // The first byte is the length and must be changed along with the text: 7 for the scheme, 0x10
    // (16) for "Quorvel Bookmark", 0x14 (20) for "Quorvel Partial File". A text starting with a
    // hexadecimal digit such as "b" would be swallowed by the escape.
    static const Uint8 kScheme[] = "\x07quorvel";
    // Asked first, here and below, so that an existing registration is not made again at each
    // start.
    if (!UTransport::IsRegisteredForProtocol(kScheme))
        UTransport::RegisterProtocol(kScheme);
    static const Uint8 kBookmarkExt[] = "\x03qbm";
    static const Uint8 kBookmarkDesc[] = "\x10Quorvel Bookmark";
    static const Uint8 kPartialExt[] = "\x03qpf";
    static const Uint8 kPartialDesc[] = "\x14Quorvel Partial File";
    if (!UExternalApp::IsRegisteredAssociation(kBookmarkExt))
        UExternalApp::RegisterAssociation(kBookmarkExt, kBookmarkDesc);
    if (!UExternalApp::IsRegisteredAssociation(kPartialExt))
        UExternalApp::RegisterAssociation(kPartialExt, kPartialDesc);
}

// A window goes to its saved place, kept on the screen, or else to its automatic one.
static void PlaceWindow(CWindow* inWin, const SMyPrefs& inPrefs, Uint32 inPrefsWin, Uint16 inAutoPosition)
{
    SRect saved;
    UMyPrefsFile::GetWinRect(inPrefs, inPrefsWin, saved);
    if (!saved.IsEmpty()) {
        // The saved bounds go in first; the position then becomes windowPos_OnScreen, so the call
        // below adjusts them instead of moving the window to its automatic corner.
        inWin->SetBounds(saved);
        inAutoPosition = windowPos_OnScreen;
    }
    inWin->SetAutoBounds(inAutoPosition, kMainScreen);
}

void CMyApplication::MakeToolbarWindow(const SMyPrefs& inPrefs)
{
    mToolsWin = new CMyNewToolbarWin;
    UWindow::SetMainWindow(mToolsWin->mWindow);
    GetResourceBanner();
    PlaceWindow(mToolsWin, inPrefs, kPrefsWinToolbar, windowPos_BottomLeft);
    // Shown whatever the record says: as the main window it does not consult its visibility bit,
    // unlike the other three.
    UWindow::SetVisible(mToolsWin->mWindow, windowShow_Front);
    mToolsWin->MakeKeepOnScreenWin();
}

void CMyApplication::MakeTasksWindow(const SMyPrefs& inPrefs)
{
    mTasksWin = new CMyTasksWin;
    _SetWinIcon(mTasksWin->mWindow, kTasksWinIcon);
    PlaceWindow(mTasksWin, inPrefs, kPrefsWinTasks, windowPos_BottomRight);
    // Placed first and shown second, so the window does not jump; without its bit it exists but
    // stays hidden.
    if (UMyPrefsFile::IsWinVisible(inPrefs, kPrefsWinTasks))
        UWindow::SetVisible(mTasksWin->mWindow, windowShow_Front);
}

void CMyApplication::MakeChatWindow(const SMyPrefs& inPrefs)
{
    mChatWin = new CMyOldChatWin;
    _SetWinIcon(mChatWin->mWindow, kChatWinIcon);
    // Takes the colours from mOptions, not from the record passed in, so it also works when called
    // later with the default empty record.
    mChatWin->SetTextColor(mOptions.ColorPublicChat);
    PlaceWindow(mChatWin, inPrefs, kPrefsWinChat, windowPos_TopLeft);
    if (UMyPrefsFile::IsWinVisible(inPrefs, kPrefsWinChat))
        UWindow::SetVisible(mChatWin->mWindow, windowShow_Front);
}

void CMyApplication::MakeUsersWindow(const SMyPrefs& inPrefs)
{
    mConnectedUsersWin = new CMyUserListWin;
    _SetWinIcon(mConnectedUsersWin->mWindow, kUsersWinIcon);
    PlaceWindow(mConnectedUsersWin, inPrefs, kPrefsWinConnectedUsers, windowPos_Center);
    if (UMyPrefsFile::IsWinVisible(inPrefs, kPrefsWinConnectedUsers))
        UWindow::SetVisible(mConnectedUsersWin->mWindow, windowShow_Front);
}

// --- timers, errors, documents

void CMyApplication::Timer(TTimerObj* inTimer)
{
    // One handler serves three timers, told apart by pointer. The about box may be gone when its
    // time is up; then nothing happens.
    if (inTimer == mFinishTaskTimer)
        KillFinishedTasks();
    else if (inTimer == mBannerTimer)
        GetRemoteBanner();
    else if (inTimer == mAboutTimer && mAboutWin) {
        SHitMsgData hit;
        std::memset(&hit, 0, sizeof(hit));
        mAboutWin->Hit(hit);
    }
}

void CMyApplication::Error(const SError& inError)
{
    // Silent errors end here, with neither box nor sound.
    if (inError.silent)
        return;
    if (inError.type != kNetworkErrorType) {
        UError::Alert(inError);
        return;
    }
    UApplication::ShowWantsAttention();
    Uint8 text[256];
    // The message is written from the second byte and its length put in the first: 40 characters
    // give text[0] = 40 and fill text[1] to text[40]. The limit of 255 keeps the length within one
    // byte and the text within the buffer.
    text[0] = Uint8(UError::GetMessage(inError, text + 1, 255));
    PlaySound(mOptions.SoundPrefs.error, kSoundError);
    MsgBox(kBoxNetworkError, text);
}

void CMyApplication::PlaySound(bool inEnabled, Int32 inSoundID)
{
    if (inEnabled)
        USound::Play(nullptr, inSoundID);
}

void CMyApplication::OpenDocument(TFileSysRefObj* inRef)
{
    // Zero matches neither code below, so a file whose codes are not filled in ends at the "not a
    // document" box.
    Uint32 type = 0, creator = 0;
    UFileSys::GetTypeAndCreatorCode(inRef, &type, &creator);
    // the file unit gives codes as their four characters in order
    type = ReadBE32(&type);
    // Converted in place to compare with the constants: the bytes 51 52 62 6D load as 0x6D625251
    // on a little-endian machine and become 0x5152626D, which is 'QRbm'.
    creator = ReadBE32(&creator);
    Str255 name;
    UFileSys::GetName(inRef, name);
    if (creator == kClientCreator && type == kBookmarkFileType) {
        // a bookmark of another version leaves them empty
        Str255 address;
        Str31 login, password;
        address[0] = login[0] = password[0] = 0;
        ReadServerFile(inRef, address, login, password);
        // The bookmark's file name serves as the server's name; false means a start-up path is not
        // kept for this connection.
        DoConnect(address, name, login, password, false);
        return;
    }
    MsgBox(creator == kClientCreator && type == kServerDocType ? kBoxServerDocument : kBoxNotADocument, name);
}

// --- quitting

// Quitting works in every state: a step that fails does not keep the others from running.
void CMyApplication::UserQuit()
{
    // The order matters: the preferences are written while the tracker still exists, since its
    // block belongs to their file, and EndLoop comes last. RunEachStep raises the first error only
    // after the last step, so a failed write still lets the program quit.
    static const TTearDownStep kSteps[] = {
        &CMyApplication::DoDisconnect,
        &CMyApplication::KillAllTasks,
        &CMyApplication::DeleteAllTempBanner,
        &CMyApplication::DeleteNewsHistory,
        &CMyApplication::DisposeTimers,
        &CMyApplication::WritePrefsAtQuit,
        &CMyApplication::DeleteTracker,
        &CMyApplication::EndLoop,
    };
    RunEachStep(kSteps, sizeof(kSteps) / sizeof(kSteps[0]));
}

// May run twice, at quit and in the destructor; each pointer is nulled as soon as its timer is
// disposed.
void CMyApplication::DisposeTimers()
{
    UTimer::Dispose(mFinishTaskTimer);
    mFinishTaskTimer = nullptr;
    UTimer::Dispose(mBannerTimer);
    mBannerTimer = nullptr;
    UTimer::Dispose(mAboutTimer);
    mAboutTimer = nullptr;
}

void CMyApplication::EndLoop()
{
    // Named with its class to reach the base version; a plain UserQuit() would start the tear-down
    // again. The wrapper is needed because a member pointer to the virtual method would also call
    // the override.
    CApplication::UserQuit();
}
