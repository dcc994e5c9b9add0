// The server browser: the user's trackers and the servers they list, the bookmarks, the search
// filter, and the tracker block of the preferences file (twin: CMyTracker.cpp). The application
// owns one from start-up to quit and offers it every key command and window hit first.
#pragma once

#include "CMyServerWin.h"
#include "CPtrList.h"
#include "CPtrTree.h"

struct TFileSysRefObj;
struct TTimerObj;
struct TIconObj;
struct SKeyMsgData;
struct SHitMsgData;
struct SMyTrackerText;
class CMyTrackServWindow;

// One tracker entry; allocated zero-filled; texts length-prefixed, at most 255 characters.
struct SMyTrackerInfo {
    Uint8 Login[256];
    Uint8 Pass[256];        // as typed; only the preferences file holds it protected
    Uint8 Address[256];     // host name or dotted address, maybe ":port", as typed
    Uint8 Name[256];
    Uint8 Comments[256];
    Uint16 hasAccount;
    Uint16 nTrackerID;      // from 1; 0 is the Bookmarks row
};

// The tracker a new user starts with: settings of the program.
extern const Uint8 kDefaultTrackerName[];
extern const Uint8 kDefaultTrackerAddress[];

// Icons of the rows and windows.
enum {
    kBookmarksRowIcon = 401,
    kTrackerRowIcon = 232,
    kServerRowIcon = 233,
    kBookmarkRowIcon = 408,
    kServersWinIcon = 420
};

// The browser's own tree of rows: a pointer tree that can make room ahead for a batch of rows,
// so that a listing of thousands does not move the whole array every eight rows.
class CMyServerRowTree : public CPtrTree<SMyServerInfo> {
public:
    // Room for inMore more entries, at least doubling the room when it grows.
    void ReserveMore(Uint32 inMore);
};

class CMyTracker {
public:
    CMyTracker();
    ~CMyTracker();
    CMyTracker(const CMyTracker&) = delete;
    CMyTracker& operator=(const CMyTracker&) = delete;

    // --- window and commands
    void ShowServersWindow();
    bool CloseWindow(CWindow* inWin);
    bool KeyCommand(Uint32 inCmd, const SKeyMsgData& inInfo);
    bool WindowHit(CWindow* inWin, const SHitMsgData& inInfo);
    static void TimerProc(void* inContext, void* inObject, Uint32 inMsg, const void* inData, Uint32 inDataSize);
    void Timer();

    // --- trackers and rows
    SMyTrackerInfo* AddTrackerInList(const Uint8* inName, const Uint8* inComments, const Uint8* inAddress,
                                     const Uint8* inLogin, const Uint8* inPass, Uint16 inHasAccount, Uint16 inID,
                                     bool inWithRow = true);
    void UpdateTrackerInList(Uint16 inID, const Uint8* inName, const Uint8* inComments, const Uint8* inAddress,
                             const Uint8* inLogin, const Uint8* inPass, Uint16 inHasAccount);
    void AddBookmarksInTree();
    void AddTrackerInTree(SMyTrackerInfo* inEntry);
    void UpdateTrackerInTree(SMyTrackerInfo* inEntry);
    void AddServerInTree(Uint32 inRootIndex, Uint32 inViewRootIndex, const Uint8* inName, const Uint8* inDesc,
                         Uint32 inAddress, Uint16 inPort, Uint16 inUserCount, Uint16 inFlags);
    Uint32 AddListFromData(Uint16 inID, const void* inData, Uint32 inSize);
    void UpdateServersCount(Uint16 inID);
    void SetStatusMsg(Uint16 inID, const Uint8* inText);
    void SetServerCountLabel();
    void RemoveTrackerInTree(Uint16 inID, bool inWhole);
    void RemoveTrackersInTree();
    void RemoveSelectedTracker();
    bool EditSelectedTracker();
    Uint32 GetTrackerIndex(Uint16 inID) const;
    SMyTrackerInfo* GetTrackerInfoByID(Uint16 inID) const;
    void SetDefaultTracker();

    // --- refreshing
    void RefreshTrackers();
    void RefreshTrackers(Uint32 inMods);
    void RefreshTracker(Uint16 inID);
    bool RefreshBookmarks();

    // --- filtering
    void FilterServerList();
    void FilterServerList(const Uint8* inText);
    Int16 FilterServer(const Uint8* inText, const SMyServerInfo* inRow);

    // --- connecting: outputs of 256 bytes, each may be null
    bool GetSelectedServInfo(Uint8* outName, Uint8* outAddress, Uint8* outLogin, Uint8* outPass);

    // --- the tracker block after the preferences record
    Uint32 WritePrefs(TFileSysRefObj* inFile, Uint32 inOffset);
    Uint32 ReadPrefs(TFileSysRefObj* inFile, Uint32 inOffset);

    CMyServerWindow* mServerWin;    // first: the application knows the window by it
    CMyServerTreeView* mServerTreeView;
    CPtrList<SMyTrackerInfo> mTrackerList;
    CMyServerRowTree mServerTree;
    Uint16 mLastTrackerID;
    TTimerObj* mTimer;

private:
    void StartListing(SMyTrackerInfo* inEntry);
    void OpenRoot(Uint32 inViewIndex);
    void FreeRow(SMyServerInfo* inRow);
    SMyServerInfo* NewRow(Int32 inIcon, const Uint8* inName, const Uint8* inDesc, bool inSearchable);
    static void SetRowTexts(SMyServerInfo* ioRow, const Uint8* inName, const Uint8* inDesc, bool inSearchable);
    void RemoveEntry(Uint16 inID);
    void SaveTrackerWindow(CMyTrackServWindow* inWin);
    void AddDefaultTracker();
    void AddRootsForAll();
    TIconObj* SharedIcon(Int32 inID);
    static constexpr Uint32 kRowIconCount = 4;
    TIconObj* mIcons[kRowIconCount] = {};
    // The search box's text, made into terms, held while rows are added in a batch.
    const void* mBatchTerms = nullptr;
    // While set, rows that pass are collected here rather than shown one by one.
    CPtrList<SMyServerInfo>* mDeferredRows = nullptr;
};
