// The file tasks: listings, file administration, downloads, views and uploads of files and folders over the transfer connection. Twins: QuorvelFileListTasks.cpp, QuorvelFileAdminTasks.cpp, QuorvelTransferTasks.cpp, QuorvelDownloadTasks.cpp, QuorvelUploadTasks.cpp, QuorvelFolderTasks.cpp.
#pragma once

#include "CPtrList.h"
#include "QuorvelTasks.h"
#include "QuorvelTransferFormat.h"
#include "UFileSys.h"

struct TTransportObj;
class CMyViewTextImageWin;

// --- listings

// Lists one server folder (200) and hands the reply to the application.
//   stage        waits for             then
//   AwaitList    the reply, progress   SetFolderWinContent, finished
//                by bytes
class CMyGetFileListTask : public CMyTransactTask {
public:
    enum EStage : Uint16 { stage_AwaitList = 1 };

    // The path is copied; none for the root.
    CMyGetFileListTask(const void* inPath, Uint32 inPathSize);
    ~CMyGetFileListTask() override;

    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;

    // The folder it lists (null for the root), for windows that wait for a listing to end.
    const void* GetPath(Uint32& outSize) const { outSize = mPathSize; return mPathData; }
    bool ListsPath(const void* inPath, Uint32 inPathSize) const;

protected:
    TPtrObj* mPathData = nullptr;
    Uint32 mPathSize = 0;
    Str255 mName;
};

// The listing of a path given at start-up: opens its window; a path naming a file lists the
// parent, selects the file and downloads it.
class CMyStartupGetFileListTask : public CMyGetFileListTask {
public:
    CMyStartupGetFileListTask(const void* inPath, Uint32 inPathSize, const Uint8* inFileName);

    void Process() override;

private:
    Str255 mFileName;
};

// --- file administration: one request, its verdict

class CMyDeleteFileTask : public CMyTransactTask {
public:
    CMyDeleteFileTask(const void* inPath, Uint32 inPathSize, const Uint8* inName, bool inIsFolder);
    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;
private:
    Str255 mName;
};

class CMyNewFolderTask : public CMyTransactTask {
public:
    CMyNewFolderTask(const void* inPath, Uint32 inPathSize, const Uint8* inName);
    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;
private:
    Str255 mName;
};

// Opens a CMyFileInfoWin with the reply.
class CMyGetFileInfoTask : public CMyTransactTask {
public:
    CMyGetFileInfoTask(const void* inPath, Uint32 inPathSize, const Uint8* inName);
    ~CMyGetFileInfoTask() override;
    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;
private:
    TPtrObj* mPathData = nullptr;
    Uint32 mPathSize = 0;
    Str255 mName;
};

// Rename and comment; empty texts send no field.
class CMySetFileInfoTask : public CMyTransactTask {
public:
    CMySetFileInfoTask(const void* inPath, Uint32 inPathSize, const Uint8* inName, const Uint8* inNewName,
                       const Uint8* inComment);
    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;
private:
    Str255 mName;
};

class CMyMoveFileTask : public CMyTransactTask {
public:
    CMyMoveFileTask(const Uint8* inName, const void* inPath, Uint32 inPathSize, const void* inDestPath,
                    Uint32 inDestPathSize);
    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;
private:
    Str255 mName;
};

class CMyMakeFileAliasTask : public CMyTransactTask {
public:
    CMyMakeFileAliasTask(const Uint8* inName, const void* inPath, Uint32 inPathSize, const void* inDestPath,
                         Uint32 inDestPathSize);
    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;
private:
    Str255 mName;
};

// --- transfers

// What every transfer shows while bytes flow: done of total, the rate and the time left.
struct SMyTransferStats {
    Uint32 startSecs = 0;
    Uint32 shownSize = 0, shownBPS = 0, shownETR = 0;

    enum { kStats_Below = 0, kStats_Same = 1, kStats_Text = 2 };
    // Statistics text for done of total after the start: below the threshold (nothing
    // elapsed, 1,024 bytes or less), the same as shown last, or a new text. The time left is
    // 0 once done reaches total, and while the rate is 0.
    Uint32 Make(Uint32 inDone, Uint32 inTotal, Uint8* outText);
};

// The state shared by file and folder downloads.
//   0 queued, 1 request, 2 reply, 3 connect, then each its own
class CMyDownloadTask : public CMyTransactTask {
public:
    CMyDownloadTask(const void* inPath, Uint32 inPathSize, const Uint8* inServerName, const Uint8* inLocalName);
    ~CMyDownloadTask() override;

    bool QueueUnder() override;
    // Begin Task: a queued download starts at once.
    void Start();
    // A server queue position (211 or the reply's 116): false when the reference is another's.
    bool ShowWaitingCount(Uint32 inRefNum, Uint32 inPosition);

    Uint32 GetTotalSize() const { return mTotalSize; }
    Uint32 GetDownloadedSize() const { return mDownloadedSize; }

protected:
    virtual const char* QueueItemText() const { return nullptr; }
    void ShowQueueText(Uint32 inPosition);
    // Checks the transfer connection: lost, it posts 1103 and raises the silent (8,102).
    void FailTransferLost();

    TTransportObj* mTpt = nullptr;
    SMyTransferStats mStats;
    Uint32 mTotalSize = 0;
    Uint32 mDownloadedSize = 0;
    Uint32 mRefNum = 0;
    TPtrObj* mPath = nullptr;
    Uint32 mPathSize = 0;
    Str255 mFileFldrName;
    Str255 mValidatedName;
    bool mWasQueued = false;
    Uint32 mWaitingCount = 0;
};

// One server file into a partial file (".qpf") that takes its final name once whole.
class CMyDownloadFileTask : public CMyDownloadTask {
public:
    // inFile names the local target (the task keeps a clone). With inResume the reference
    // names the partial file to go on with. inCreateNew false: a file of the target's name
    // exists and takes the partial name. *outDownloadEnd is set true when the task goes.
    CMyDownloadFileTask(const void* inPath, Uint32 inPathSize, const Uint8* inServerName, const Uint8* inLocalName,
                        TFileSysRefObj* inFile, bool inResume, bool inQueued, bool inCreateNew,
                        bool* outDownloadEnd);
    ~CMyDownloadFileTask() override;

    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;

private:
    void ReceiveData();
    void Complete();

    TFileSysRefObj* mFile = nullptr;
    THdlObj* mResumeData = nullptr;
    bool* mDownloadEnd = nullptr;
    SMyStreamWatch mWatch;
    Str255 mFinalName;          // the name the file takes once whole
    Uint8* mChunk = nullptr;    // what one receive reads
};

// A server folder, item by item, into a local folder.
class CMyDownloadFldrTask : public CMyDownloadTask {
public:
    CMyDownloadFldrTask(const void* inPath, Uint32 inPathSize, const Uint8* inName, TFileSysRefObj* inFolder,
                        bool inResume, bool inQueued, bool inCreateNew, bool* outDownloadEnd);
    ~CMyDownloadFldrTask() override;

    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;

    Uint32 GetTotalItems() const { return mTotalItems; }
    Uint32 GetDownloadedItems() const { return mDownloadedItems; }

private:
    // Each false when it waits for more bytes.
    bool ReadHeaderSize();
    bool ReadItemHeader();
    bool ReadFileSize();
    bool ReceiveFileData();
    // The item counted: true when the download has ended with it.
    bool CountItem();
    void EndDownload();
    void SendAction(Uint16 inAction);
    // False while fewer than the bytes wait; a closed connection then fails.
    bool Await(Uint32 inSize);
    void ShowStats();

    TFileSysRefObj* mFldr = nullptr;
    bool mCreatedFldr = false;
    Uint32 mTotalItems = 0;
    Uint32 mDownloadedItems = 0;
    TFileSysRefObj* mFile = nullptr;
    Uint32 mFileTotalSize = 0;
    Uint32 mFileDlSize = 0;
    Uint32 mHeaderSize = 0;
    bool* mDownloadEnd = nullptr;
    SMyStreamWatch mWatch;
    Uint8* mChunk = nullptr;    // what one step reads of a file's data
};

// A server file shown in a viewer window while it arrives.
class CMyViewFileTask : public CMyTransactTask {
public:
    CMyViewFileTask(const void* inPath, Uint32 inPathSize, const Uint8* inName, Uint32 inFileType, bool inQueued,
                    bool inNewWindow);
    ~CMyViewFileTask() override;

    void Process() override;
    bool QueueUnder() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;

    // The viewer is closing: what still arrives is counted and dropped.
    void EndViewWin() { mViewWin = nullptr; }
    CMyViewTextImageWin* GetViewWin() const { return mViewWin; }

private:
    void MakeViewWin();

    CMyViewTextImageWin* mViewWin = nullptr;
    Str255 mName;
    TTransportObj* mTpt = nullptr;
    SMyTransferStats mStats;
    Uint32 mTotalSize = 0;
    Uint32 mDownloadedSize = 0;
    Uint32 mRefNum = 0;
    Uint32 mFileType;
    TPtrObj* mPath = nullptr;
    Uint32 mPathSize = 0;
    Str31 mFileName;                // the name cut to 31, for the texts
    bool mWasQueued;
    bool mNewWindow;
};

// --- uploads

class CMyUploadTask : public CMyTransactTask {
public:
    explicit CMyUploadTask(TFileSysRefObj* inRef);
    ~CMyUploadTask() override;

    bool QueueUnder() override;
    void Start();

    Uint32 GetTotalSize() const { return mTotalSize; }
    Uint32 GetUploadedSize() const { return mUploadedSize; }

protected:
    void FailTransferLost();

    TTransportObj* mTpt = nullptr;
    TFileSysRefObj* mFile = nullptr;
    Str255 mFileFldrName;
    SMyTransferStats mStats;
    Uint32 mTotalSize = 0;
    Uint32 mUploadedSize = 0;
    Uint32 mSendSize = 0;
    Uint32 mSendSecs = 0;
    Uint32 mRefNum = 0;
    bool mWasQueued = false;
};

class CMyUploadFileTask : public CMyUploadTask {
public:
    CMyUploadFileTask(const void* inPath, Uint32 inPathSize, TFileSysRefObj* inFile, bool inResume, bool inQueued);
    ~CMyUploadFileTask() override;

    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;

    Uint32 GetSendSize() const { return mSendSize; }

private:
    void SendSome();
    void ShowStats();

    bool mDisplayedFinish = false;
};

class CMyDLFldr;

// A local folder's item for the walker: a file once, or a sub-walker; empty for one the
// walk holds already.
class CMyDLItem {
public:
    CMyDLItem(TFileSysRefObj* inParent, const Uint8* inName, Uint32 inType, CMyDLFldr* inRoot);
    ~CMyDLItem();
    CMyDLItem(const CMyDLItem&) = delete;
    CMyDLItem& operator=(const CMyDLItem&) = delete;

    TFileSysRefObj* GetNextItem(Uint8*& ioPathStart, Int16& ioRoom, Uint16& ioLevels, bool& outIsFolder);
    bool HasItem(TFileSysRefObj* inRef) const;
    Uint32 GetTotalItems() const;
    Uint32 GetTotalSize() const;

private:
    TFileSysRefObj* mFile = nullptr;
    CMyDLFldr* mFldr = nullptr;
    bool mIsDone = false;
};

// Walks a local folder depth first, each folder before its contents; every path starts with
// the walked folder's own name.
class CMyDLFldr {
public:
    // Takes over the reference. inRoot: the walker of the whole tree, none for that one.
    CMyDLFldr(TFileSysRefObj* inRef, CMyDLFldr* inRoot);
    ~CMyDLFldr();
    CMyDLFldr(const CMyDLFldr&) = delete;
    CMyDLFldr& operator=(const CMyDLFldr&) = delete;

    Uint32 GetTotalItems() const;
    Uint32 GetTotalSize() const;
    // The next item (owned by the walker), none when done. The path is written backwards in
    // front of ioPathStart within ioRoom bytes; a room of -1 says it did not fit.
    TFileSysRefObj* GetNextItem(Uint8*& ioPathStart, Int16& ioRoom, Uint16& ioLevels, bool& outIsFolder);
    bool HasItem(TFileSysRefObj* inRef) const;

private:
    friend class CMyDLItem;
    static void PrependName(const Uint8* inName, Uint8*& ioPathStart, Int16& ioRoom, Uint16& ioLevels);

    TFileSysRefObj* mRef;
    Uint32 mCurrentItem = 0;
    CPtrList<CMyDLItem> mItems;
    // The root's record of every folder taken into the walk, marked before it is walked into,
    // so that shortcuts between folders add nothing twice and never nest without end.
    CPtrList<TFileSysRefObj> mHeld;
};

class CMyUploadFldrTask : public CMyUploadTask {
public:
    CMyUploadFldrTask(const void* inPath, Uint32 inPathSize, TFileSysRefObj* inFolder, bool inResume, bool inQueued);
    ~CMyUploadFldrTask() override;

    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;

    Uint32 GetTotalItems() const { return mTotalItems; }
    Uint32 GetUploadedItems() const { return mUploadedItems; }

private:
    bool NextItem();
    void SendFileSize();
    void SendSome();
    void Done();

    CMyDLFldr* mFldr = nullptr;
    Uint32 mFileTotalSize = 0;
    Uint32 mFileUlSize = 0;
    Uint32 mTotalItems = 0;
    Uint32 mUploadedItems = 0;
    Uint16 mResumeHdrSize = 0;
    bool mFileSent = true;      // the current file (if any) has gone whole
};
