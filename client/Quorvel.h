// The client's application object: its state, windows, connection, tasks and caches (twins: Quorvel*.cpp).
#pragma once

#include "CApplication.h"
#include "CPtrList.h"
#include "QuorvelOptions.h"
#include "QuorvelPrefsFile.h"
#include "QuorvelProtocol.h"
#include "StFieldData.h"
#include "UKeyboard.h"

#include <functional>
#include <string>

struct TTransactObj;
struct TTransportObj;
struct TTimerObj;
struct THttpTransactObj;
class CWindow;
class CMyTask;
class CMyItemsWin;
class CMyFileWin;
class CMyFileInfoWin;
class CMyNewToolbarWin;
class CMyTasksWin;
class CMyOldChatWin;
class CMyChatWin;
class CMyOldNewsWin;
class CMyUserListWin;
class CMyTracker;
class CMyNewsReadHistory;
class CEncodedTempFile;
class CMyLoginWin;
class CTextView;
class CMyNewsArticTextWin;
class CMyGetNewsArticleDataTask;

// A server's or firewall's address with the layout of the transport's name address record
// (type 42, port, length-prefixed host text), which the connection passes on as it is.
// Declared here because the windows, which read the application, never see the transports.
struct SMyNameAddress {
    Uint16 type;
    Uint16 port;
    Uint8 name[256];
};

// One cached listing: the path it lists (a copy; null for the top level) and the listing.
struct SMyCacheListInfo {
    TPtrObj* pPathData;
    Uint32 nPathSize;
    Uint32 nPathCheckSum;
    StFieldData pListData;
    bool bChanged;          // the server's content changed: not used until filled again
};

constexpr Uint32 kMaxCacheEntries = 20;
constexpr Uint16 kDefaultBasePort = 5500;
constexpr Uint16 kDefaultIconID = 414;
constexpr Uint32 kDefaultBannerPeriod = 301228;     // ms
// The last byte of a scrambled public chat line; clients that read each other's lines agree on it.
constexpr Uint8 kChatScramMarker = 0x7F;

class CMyApplication : public CApplication {
public:
    CMyApplication();
    ~CMyApplication() override;

    // --- lifecycle
    void StartUp();
    void UserQuit() override;
    void Timer(TTimerObj* inTimer) override;
    void Error(const SError& inError) override;
    void OpenDocument(TFileSysRefObj* inRef) override;
    // The folder "Data" and its resource file join the resource chain.
    void LoadRezFile();
    // The keyboard shortcuts, searched in order.
    static constexpr Uint32 kShortcutCount = 27;
    static const SKeyCmd kShortcuts[kShortcutCount];

    // --- dispatch
    void KeyCommand(Uint32 inCmd, const SKeyMsgData& inInfo) override;
    void WindowHit(CWindow* inWin, const SHitMsgData& inInfo) override;
    void HandleMessage(void* inObject, Uint32 inMsg, const void* inData, Uint32 inDataSize) override;
    bool HasGeneralPriv(Uint32 inPriv) const;
    bool HasFolderPriv(Uint32 inPriv) const;
    bool HasBundlePriv(Uint32 inPriv) const;
    void DisplayStandardMessage(const Uint8* inTitle, const Uint8* inText, Int16 inIcon, Int16 inSound);
    void ShowStandardMessage(TFieldDataObj* inFields, const Uint8* inTitle, bool inWithSound);
    // Plays the sound when its option bit is set.
    void PlaySound(bool inEnabled, Int32 inSoundID);

    // --- the task list and its pump
    void AddTask(CMyTask* inTask, const Uint8* inDesc);
    void RemoveTask(CMyTask* inTask);
    void ScheduleTaskProcess();
    void SetTaskProgress(CMyTask* inTask, Uint32 inValue, Uint32 inMax, const Uint8* inText);
    void FinishTask(CMyTask* inTask);
    void ProcessAll();
    void ProcessTasks();
    void KillFinishedTasks();
    void KillAllTasks();
    bool IsFirstQueuedTask(CMyTask* inTask);
    void DoStopTask();
    void DoStartTask();
    // --- end of the task list and its pump
    // --- file listings and transfers (QuorvelFileRouting.cpp)
    // A listing reply (200): the file windows and the file list cache take it.
    void SetFolderWinContent(const void* inPath, Uint32 inSize, TFieldDataObj* inFields);
    // 211: the first download past its queue stage whose reference it is shows the position.
    void ProcessTran_DownloadInfo(TFieldDataObj* inFields);
    Uint32 mViewWinPos = 0;             // where view tasks look for a viewer to reuse next
    // --- end of file listings and transfers

    // --- file windows and commands (QuorvelFileCommands.cpp)
    // Before the dispatchers' own cases: true when the file commands took the hit or key.
    bool FileWindowHit(CWindow* inWin, const SHitMsgData& inInfo);
    bool FileKeyCommand(Uint32 inCmd, const SKeyMsgData& inInfo);
    void DoShowPublicFiles();
    // The tear-down's step: every file window and every information window.
    void CloseFileWindows();
    // A window of the style of the options, hidden, taking the path block.
    CMyItemsWin* NewFileWindow(TPtrObj* inPath, Uint32 inSize, Uint32 inSum);
    bool IsFileWindowOpen(const CMyItemsWin* inWin) const;
    void RequestFileList(const void* inPath, Uint32 inSize);
    // Lists the folder when it is not cached and waits, running the loop, until its listing is
    // in, its task ended or the connection dropped; then true when the listing is cached and the
    // window is still open.
    bool AwaitFileList(const void* inPath, Uint32 inSize, const CMyItemsWin* inWin);
    // The promised file of a drag to another program: its download, which sets ioDone at its end.
    void StartPromisedDownload(const void* inPath, Uint32 inPathSize, const Uint8* inName, const Uint8* inLocalName,
                               TFileSysRefObj* inTarget, bool inIsFolder, bool inResume, bool& ioDone);
    void DoFileView(CWindow* inWin, Uint32 inMods);
    void DoFileView(const Uint8* inFileName, const void* inPathData, Uint32 inPathSize, Uint32 inTypeCode,
                    Uint32 inMods);
    void DoFileDownload(CWindow* inWin, Uint32 inMods);
    void DoFileDownload(const Uint8* inFileName, const void* inPathData, Uint32 inPathSize, Uint32 inTypeCode,
                        bool inIsFolder, Uint32 inMods);
    void DoFileUpload(CWindow* inWin, Uint32 inMods);
    void DoFileUpload(CMyFileWin* inWin, const void* inPathData, Uint32 inPathSize, Uint32 inMods);
    void DoFileUploadFromDrop(CWindow* inWin, bool inTreeList);
    void DoFileUploadFromDrop(CMyFileWin* inWin, const void* inPathData, Uint32 inPathSize);
    void DoFileMove(CWindow* inWin, Uint32 inMods, const Uint8* inFileName, const void* inPathData,
                    Uint32 inPathSize, bool inTreeList);
    void DoFileMove(Uint32 inMods, const Uint8* inFileName, const void* inPathData, Uint32 inPathSize,
                    const void* inDestPathData, Uint32 inDestPathSize);
    void DoFileDelete(CWindow* inWin);
    void DoFileDelete(const Uint8* inFileName, const void* inPathData, Uint32 inPathSize, bool inIsFolder);
    void DoFileRefresh(CWindow* inWin, Uint32 inMods);
    void DoFileDoubleClick(CWindow* inWin, Uint32 inMods, bool inTreeList);
    void DoFileDoubleClick(CMyItemsWin* inWin, TPtrObj* inPathData, Uint32 inPathSize, const Uint8* inName,
                           Uint32 inMods);
    void DoFileOpenParent(CWindow* inWin, Uint32 inMods);
    void DoFileNewFolder(CWindow* inWin);
    void DoFileNewFolder(const void* inPathData, Uint32 inPathSize);
    void DoFileGetInfo(CWindow* inWin);
    void DoFileSaveInfo(CMyFileInfoWin* inWin);
    // --- end of file windows and commands

    // --- the server connection
    void DoShowConnect(const Uint8* inAddress, const Uint8* inLogin, const Uint8* inPassword,
                       bool inKeepStartupPath);
    void DoConnect(const Uint8* inAddress, const Uint8* inServerName, const Uint8* inLogin,
                   const Uint8* inPassword, bool inKeepStartupPath);
    void DoDisconnect();
    TTransactObj* MakeTransactor();
    void DisposeTransactor();
    void StartTransactorConnect();
    TTransportObj* StartTransferTransportConnect();
    void KillTasksAndDisconnect();
    void ShowNotConnected();
    void ShowConnecting();
    void ShowConnected();
    void DisplayServerName(const Uint8* inName);
    void GetClientUserInfo(TFieldDataObj* ioFields);
    // The host and port an address text names: "0" and "0:port" are this machine, a
    // "quorvel:" link gives what follows it; the port is 0 when none is written.
    static void ReadServerAddress(const Uint8* inAddress, Uint8* outHost, Uint16& outPort);

    // --- what the server sends on its own
    void ProcessIncomingData();
    void ProcessTran_ServerMsg(TFieldDataObj* inFields);
    void ProcessTran_ShowAgreement(TFieldDataObj* inFields);
    void ProcessTran_DisconnectMsg(TFieldDataObj* inFields);
    // Without a list the rights stay as they are and only the windows read them again.
    void ProcessTran_UserAccess(TFieldDataObj* inFields);
    void ProcessTran_UserBroadcast(TFieldDataObj* inFields);
    // Copies a field into a block made or resized for it; an absent or empty one frees it.
    static bool GetAgreement(TFieldDataObj* inFields, Uint16 inID, THdlObj*& ioData);
    void ClearAgreementImage();

    // --- chat and the users online
    void ProcessTran_ChatMsg(TFieldDataObj* inFields);
    void ProcessTran_InviteToChat(TFieldDataObj* inFields);
    void ProcessTran_NotifyChatChangeUser(TFieldDataObj* inFields);
    void ProcessTran_NotifyChatDeleteUser(TFieldDataObj* inFields);
    void ProcessTran_NotifyChatSubject(TFieldDataObj* inFields);
    void ProcessTran_NotifyChangeUser(TFieldDataObj* inFields);
    void ProcessTran_NotifyDeleteUser(TFieldDataObj* inFields);
    CMyChatWin* GetChatWinByID(Uint32 inChatID);
    // The online users list emptied and filled from a reply to 300.
    void SetOnlineUsers(TFieldDataObj* inFields);
    Uint32 GetOnlineUserCount() const;
    bool IsPublicChatShown() const;
    // Without saved places: hidden, at the automatic place.
    void MakeChatWindow(const SMyPrefs& inPrefs = SMyPrefs());
    void MakeUsersWindow(const SMyPrefs& inPrefs = SMyPrefs());
    void RefreshInfoBar();
    // The rights just read: the online users window and every private chat read them again.
    void ReadChatRights();
    // --- end of chat and the users online

    // --- routing replies
    void CheckServerError(Uint32 inError, TFieldDataObj* inFields);
    CMyItemsWin* GetRootFolderWin();
    CMyItemsWin* GetFolderWinByPath(const void* inPath, Uint32 inSize, Uint32 inSum);
    CMyItemsWin* GetRootNewsFolderWin();
    CMyItemsWin* GetNewsFolderWinByPath(const void* inPath, Uint32 inSize, Uint32 inSum);
    CMyItemsWin* GetNewsArticleListWinByPath(const void* inPath, Uint32 inSize, Uint32 inSum);
    void GetTransferStatText(Uint32 inSoFar, Uint32 inTotal, Uint32 inRate, Uint32 inSecsLeft, Uint8* outText);

    // --- list caches
    bool AddCacheFileList(const void* inPath, Uint32 inSize, TFieldDataObj* inList);
    bool AddCacheBundleList(const void* inPath, Uint32 inSize, TFieldDataObj* inList);
    bool AddCacheArticleList(const void* inPath, Uint32 inSize, TFieldDataObj* inList);
    TFieldDataObj* SearchCacheFileList(const void* inPath, Uint32 inSize);
    TFieldDataObj* SearchCacheBundleList(const void* inPath, Uint32 inSize);
    TFieldDataObj* SearchCacheArticleList(const void* inPath, Uint32 inSize);
    bool ChangedCacheFileList(const void* inPath, Uint32 inSize);
    bool ChangedCacheBundleList(const void* inPath, Uint32 inSize);
    bool ChangedCacheArticleList(const void* inPath, Uint32 inSize);
    static bool AddCacheList(CPtrList<SMyCacheListInfo>& ioCache, const void* inPath, Uint32 inSize,
                             TFieldDataObj* inList);
    static TFieldDataObj* SearchCacheList(const CPtrList<SMyCacheListInfo>& inCache, const void* inPath,
                                          Uint32 inSize);
    static bool ChangedCacheList(CPtrList<SMyCacheListInfo>& ioCache, const void* inPath, Uint32 inSize);
    static void EmptyCacheList(CPtrList<SMyCacheListInfo>& ioCache);

    // --- preferences, bookmarks and the files beside the program
    // Reads the preferences into the application and the raw record into outRecord, whose
    // window places start-up uses. Never raises: on any failure the defaults are set and
    // the first-run wizard is posted.
    void ReadPrefs(SMyPrefs& outRecord);
    // Raises when it fails; the file on disk is then still the one before.
    void WritePrefs();
    // Length-prefixed outputs: the address up to 255 bytes, login and password up to 31.
    static void ReadServerFile(TFileSysRefObj* inFile, Uint8* outAddress, Uint8* outLogin, Uint8* outPassword);
    static void SaveServerFile(TFileSysRefObj* inFile, const Uint8* inAddress, const Uint8* inLogin,
                               const Uint8* inPassword);
    // The caller disposes each reference. A file of "Data", which is made when missing;
    // one of that name left beside the program by an older installation is moved in.
    static TFileSysRefObj* NewLocalDataFileRef(const Uint8* inName);
    TFileSysRefObj* GetNewsHistRef();
    TFileSysRefObj* GetDownloadFolder();
    static bool FindResumableFile(TFileSysRefObj* ioRef, bool inIsFolder);
    bool SaveTextAs(CTextView* inView);
    // Writes a whole file under a name of its own beside the target, then puts it in the
    // target's place: when writing fails the target is left as it was.
    static void WriteWholeFile(TFileSysRefObj* inTarget, Uint32 inType, Uint32 inCreator,
                               const std::function<void(TFileSysRefObj*)>& inWrite);
    static void WriteWholeFile(TFileSysRefObj* inTarget, Uint32 inType, Uint32 inCreator, const void* inData,
                               Uint32 inSize);
    // --- end of preferences, bookmarks and the files beside the program

    // --- sending chat, the scrambler and the colour sets
    void DoChatSend(bool inAction);
    void DoPrivChatSend(CMyChatWin* inWin, bool inAction);
    // In place: every byte outside double-quoted stretches through the scramble table.
    void ChatScram(Uint8* ioText, Uint32 inLength);
    // A public line that ends in the marker while scrambling is on: the text after its first
    // colon is unscrambled, the colon becomes a bullet (0xA5) and the marker goes. False,
    // and nothing changed, for any other line.
    bool ChatUnscram(Uint8* ioText, Uint32& ioLength);
    // Permutes one class's characters in the table by the key's three numbers.
    static void BuildSubsTable(const Uint8* inClass, Uint32 inClassLength, Uint8 inA, Uint8 inB, Uint8 inC,
                               Uint8* ioTable);
    // A key of three characters turns scrambling on with its tables; any other turns it off.
    void SetChatScramKey(const Uint8* inKey);
    // Text sizes are kept within 4 to 50; the windows that show each set take it.
    void SetChatColor(const SMyColorInfo& inPublic, const SMyColorInfo& inPrivate);
    void SetNewsColor(const SMyColorInfo& inColors);
    void SetViewTextColor(const SMyColorInfo& inColors);
    // --- end of sending chat, the scrambler and the colour sets

    // --- banners, web pages, quorvel: URLs and the update (QuorvelBanners.cpp, QuorvelUrls.cpp)
    static constexpr Int32 kBuiltInBannerID = 128;
    // The web banner pictures cached for the run at most; the oldest goes first.
    static constexpr Uint32 kMaxTempBanners = 20;
    static bool IsShownBannerKind(Uint32 inType);
    void GetResourceBanner();
    void GetRemoteBanner();
    void GetRemoteBannerTime();
    // The banner page in use, chosen again when empty, into a length-prefixed text.
    void ChooseBannerPage(Uint8* outAddress);
    void SetupHttpTransaction(THttpTransactObj* inReq, const Uint8* inReferer);
    void SetAgreementImage(const void* inData, Uint32 inSize, Uint32 inType, const Uint8* inURL,
                           const Uint8* inComment, Uint8 inResolveLevel);
    // The server's banner just downloaded becomes the agreement picture (its kind and link stay).
    void TakeServerBanner(THdlObj* inImage);
    void SetBannerImage(const void* inData, Uint32 inSize, Uint32 inType, const Uint8* inKey, const Uint8* inURL,
                        const Uint8* inComment, Uint8 inResolveLevel, bool inNoCache, const Uint8* inFileInfo);
    void ClearBannerImage();
    bool SearchTempBanner(const Uint8* inKey, const Uint8* inURL, const Uint8* inComment, Uint8 inResolveLevel,
                          Uint8* outFileInfo, Uint32& outSize);
    void DeleteAllTempBanner();
    void DoShowBannerToolbar(bool inCommunityBanner);
    void DoShowServerBannerToolbar();
    bool DoCheckServerBanner();
    void ProcessTran_ServerBanner(TFieldDataObj* inFields);
    // A newer banner or agreement ends the downloads of the server's banner under way.
    void EndServerBannerDownloads();
    void ShowBannerNotConnected();
    void LaunchUrl(const Uint8* inURL, Uint8 inResolveLevel);
    void LoadWebAddresses();
    void DoGoQuorvelURL(const void* inText, Uint32 inSize);
    bool IsCurrentServer(const Uint8* inAddress) const;
    void ProcessStartupPath();
    void ClearStartupInfo();
    // The start-up path's listing: path data (null for the top level) of a folder or a bundle.
    void OpenStartupFiles(const void* inPathData, Uint32 inPathSize);
    void OpenStartupNews(const void* inPathData, Uint32 inPathSize);
    // Once a run: DoUpdateVersion.
    void OfferUpdate();
    void DoUpdateVersion();
    Uint32 mDefaultPagesFetched = 0;    // default banner pages fetched this banner period
    bool mUpdateOffered = false;
    // --- end of banners, web pages, quorvel: URLs and the update
    // --- options, the first-run wizard, the fixed windows, the agreement and the about box
    // True when the options were saved. A failed preferences write raises after the options
    // are in effect.
    bool DoOptions();
    void DoWizard();
    // A hidden window is shown; one in front is hidden when mToggleWinVis is set, else
    // brought to the front.
    void DoShowChatWin();
    void DoShowTasksWin();
    void DoShowConnectedUsersWin();
    // True when the window was closed or hidden.
    bool DoCloseWindow(CWindow* inWin);
    void DoCloseAllFileWindows();
    // Never entered twice: a call while the about box runs returns at once.
    void DoAbout();
    // The action number of a custom toolbar's button (the parameter of command 1015).
    void DoCustToolbarAction(Uint32 inAction);
    // After the server's agreement was read: answered with 121, or disconnected on Disagree.
    // Never entered twice, and once answered a later agreement of the same session is not
    // shown again.
    void DoShowAgreement();
    // The community server the wizard connects to (a setting).
    static const Uint8* GetCommunityServerAddress();
    Uint16 mWindowPat = 0;              // the background pattern of new file and news windows
    bool mToggleWinVis = false;         // a show command hides its window when already in front
    CWindow* mCustToolsWin = nullptr;   // the custom toolbar, when one is shown
    bool mInAbout = false;
    bool mInAgreement = false;
    bool mWizardAfterAbout = false;     // the first run's wizard waits for the about box
    // --- end of options, the first-run wizard, the fixed windows, the agreement and the about box
    // --- threaded news (QuorvelNews.cpp, QuorvelNewsCommands.cpp)
    // Replies routed into the news windows; listings go to the caches too.
    void SetBundleWinContent(const void* inPath, Uint32 inSize, TFieldDataObj* inFields);
    void SetCategoryWinContent(const void* inPath, Uint32 inSize, TFieldDataObj* inFields);
    void SetArticleWinContent(const void* inPath, Uint32 inSize, Uint32 inID, TFieldDataObj* inFields);
    void SetCurrentArticle(const void* inPath, Uint32 inSize, Uint32 inSum, Uint32 inOldID, Uint32 inNewID);
    void SelectArticle(const void* inPath, Uint32 inSize, Uint32 inSum, Uint32 inID);
    CMyGetNewsArticleDataTask* SearchGetNewsArticleTask(const void* inPath, Uint32 inSize, Uint32 inID);
    // The start-up listing's reply: the news window of the path filled, a named category opened.
    void ShowStartupNews(const void* inPath, Uint32 inSize, TFieldDataObj* inFields, const Uint8* inCategoryName);
    // The threaded news of a server of version 150 or later: its top window to the front or made.
    void ShowThreadedNews();
    void DoShowNewsWin();
    void DoCloseAllNewsWindows();
    // Deletes a news window (category, article list or article); nothing for others.
    void CloseNewsWindow(CWindow* inWin);
    // A news command from a window's hit or a shortcut on the front window: false when it is none.
    bool NewsCommand(CWindow* inWin, Uint32 inCmd, Uint32 inMods, Uint32 inHitType);
    void DoNewsFldrOpen(CMyItemsWin* inWin, Uint32 inMods);
    void DoNewsFldrRefresh(CMyItemsWin* inWin, Uint32 inMods);
    void DoNewsFldrTrash(CMyItemsWin* inWin);
    void DoNewsFldrNewCat(CMyItemsWin* inWin);
    void DoNewsFldrNewFldr(CMyItemsWin* inWin);
    void DoNewsFldrOpenParent(CMyItemsWin* inWin, Uint32 inMods);
    void DoNewsCatOpenParent(CMyItemsWin* inWin);
    void DoNewsArticOpenParent(CMyNewsArticTextWin* inWin);
    void DoNewsCatRefresh(CMyItemsWin* inWin);
    void DoNewsCatOpen(CMyItemsWin* inWin);
    void DoNewsCatOpen(const void* inPath, Uint32 inSize, Uint32 inArticleID, const Uint8* inArticleName);
    void DoNewsCatNewArticle(CMyItemsWin* inWin);
    void DoNewsCatTrash(CMyItemsWin* inWin);
    void DoNewsArticSend(CMyNewsArticTextWin* inWin);
    void DoNewsArticReply(CWindow* inWin);
    void DoNewsArticTitleChanged(CMyNewsArticTextWin* inWin);
    void DoNewsArticGoParent(CMyNewsArticTextWin* inWin, Uint32 inMods);
    void DoNewsArticGoFirstChild(CMyNewsArticTextWin* inWin, Uint32 inMods);
    void DoNewsArticGoPrev(CMyNewsArticTextWin* inWin, Uint32 inMods);
    void DoNewsArticGoNext(CMyNewsArticTextWin* inWin, Uint32 inMods);
    void DoNewsNavigateArticle(CMyNewsArticTextWin* inWin, Uint32 inID, Uint32 inType, Uint32 inMods);
    // The read history of the news, made at start-up; null when it could not be made.
    void OpenNewsHistory();
    void PurgeNewsHistory();
    void DeleteNewsHistory();
    // --- end of threaded news

    // --- state
    Uint32 mTotalBytesUploaded;
    Uint32 mTotalBytesDownloaded;
    Uint32 mTotalSecsOnline;
    Uint32 mTotalChatBytes;
    Uint32 mConnectStartSecs;           // 0 while not connected
    Uint32 mBasePortNum;
    SMyNameAddress mAddress;
    SMyNameAddress mFirewallAddress;    // an empty name: no firewall
    Str31 mUserName;
    Str31 mUserLogin;
    Str31 mUserPassword;
    Str31 mServerName;
    TTransactObj* mTpt;
    CPtrList<CMyTask> mTaskList;        // creation order
    TPtrObj* mStartupPath;
    Uint32 mStartupPathSize;
    Uint8 mDefaultBannerCount;
    Uint32 mCommunityBannerID;
    bool mNoAgreement;
    THdlObj* mAgreementText;
    THdlObj* mAgreementImage;
    Str255 mAgreementImageURL;
    Str255 mAgreementImageComment;
    Uint8 mAgreementResolveLevel;
    Uint32 mAgreementImageType;
    Uint32 mAgreementImageCount;
    THdlObj* mBannerImage;
    Uint32 mBannerImageType;
    Str255 mBannerImageURL;
    Str255 mBannerImageComment;
    Uint8 mBannerResolveLevel;
    Uint16 mActiveTaskCount;
    Uint16 mQueuedTaskCount;
    TTimerObj* mFinishTaskTimer;
    TTimerObj* mBannerTimer;
    Uint16 mServerVers;                 // 0 until the login reply
    Uint16 mIconID;
    bool mIsConnected : 1;              // set on the handshake
    bool mIsAgreed : 1;
    bool mIsLeechMode : 1;
    bool mScramChat : 1;
    bool mSoundDisabled : 1;
    bool mPorkMode : 1;
    SMyOptions mOptions;
    SMyUserAccess mMyAccess;            // all zero while not connected
    Uint8* mScramTable;
    Uint8* mUnscramTable;
    Str255 mBannerURL;
    Uint32 mAppTime;
    Uint32 mServTime;
    Uint32 mTrakTime;
    Uint32 mServRatio;
    Uint32 mTrakRatio;
    bool mIsAppBanner;
    Uint32 mBannerStartTime;
    CWindow* mAboutWin;
    TTimerObj* mAboutTimer;
    CMyOldNewsWin* mOldNewsWin;
    CMyOldChatWin* mChatWin;
    CMyTasksWin* mTasksWin;
    CMyNewToolbarWin* mToolsWin;        // the main window
    CMyUserListWin* mConnectedUsersWin;
    CMyTracker* mTracker;
    CPtrList<CMyItemsWin> mFileWinList;
    CPtrList<CWindow> mViewWinList;
    CPtrList<CMyItemsWin> mCategoryWinList;
    CPtrList<CMyItemsWin> mArticleTreeWinList;
    CPtrList<CWindow> mNewsArticTxtWinList;
    CPtrList<CWindow> mUserInfoWinList;
    CPtrList<CEncodedTempFile> mTempBannerList;
    CPtrList<SMyCacheListInfo> mCacheFileList;
    CPtrList<SMyCacheListInfo> mCacheBundleList;
    CPtrList<SMyCacheListInfo> mCacheArticleList;
    CMyNewsReadHistory* mNZHist;

protected:
    // The tear-down's steps: each runs whatever the one before did; the first error is
    // raised once the last has run.
    typedef void (CMyApplication::*TTearDownStep)();
    void RunEachStep(const TTearDownStep* inSteps, Uint32 inCount);
    void KillConnectionTasks();
    void CloseTransactor();
    void ResetConnectionState();
    void ShowToolbarNotConnected();
    void ClearServerName();
    void EmptyListCaches();
    void CountTimeOnline();
    void ShowNotConnectedLine();
    void ForgetAccount();
    void ShowUsersNotConnected();
    void CloseChatWindows();
    void DisposeTimers();
    void EndLoop();
    void WritePrefsAtQuit();

private:
    void SetDefaultOptions();
    void RegisterDocumentKinds();
    void MakeToolbarWindow(const SMyPrefs& inPrefs);
    void MakeTasksWindow(const SMyPrefs& inPrefs);
    void ApplyPrefs(const SMyPrefsValues& inValues);
    void SetPrefsDefaults(SMyPrefs& outRecord);
    void SaveConnectBookmark(CMyLoginWin& inWin);
    bool MaySendChat(CTextView* inBox);
    void SendChatLine(std::string inText, bool inAction, Uint32 inChatID, bool inScramble);
    void SetToolbarButtons(bool inDisconnect, bool inConnected);
    void InviteDroppedUser(const SHitMsgData& inInfo);
    void ReadIncoming();
    void HandleIncoming(Uint16 inType, TFieldDataObj* inFields);
    bool WaitForLogin();
    bool HasUnfinishedLogin() const;
    void FinishDummyTasks();

    bool CheckFilePriv(Uint32 inPriv, const char* inRefusal);
    bool FileCommand(CWindow* inWin, Uint32 inCmd, Uint32 inMods);
    void FileViewHit(CWindow* inWin, const SHitMsgData& inInfo);

    bool mReadingIncoming = false;      // the reader is never entered again from a handler
};

extern CMyApplication* gApp;
// The folder whose "Data", "Downloads" and "Leeched Goods" the client uses for its
// preferences, news history and downloads; null is the program's own folder. Tests give
// each run a folder of its own.
extern TFileSysRefObj* gLocalFilesFolder;
