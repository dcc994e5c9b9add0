// The banner and web tasks: the banner timing page, banner pages and their pictures, a banner
// link followed to the browser, and the server's banner over the transfer connection (twin:
// QuorvelWebTasks.cpp).
#pragma once

#include "QuorvelTasks.h"

struct THttpTransactObj;
struct TTimerObj;
struct TTransportObj;

// Reads a page that sets the banner timing (APP, SERV, TRAK, SERV_RATIO, TRAK_RATIO); 30
// seconds at most. A task without a usable address is finished at once, posting nothing.
class CMyGetBannerTimeTask : public CMyTask {
public:
    // The address is length-prefixed (at most 255 taken); the message is posted when a banner
    // task ends: 1105 and 1114 mark pages of the agreement or the server's banner.
    CMyGetBannerTimeTask(const Uint8* inDesc, const Uint8* inAddress, Uint32 inMsg);
    ~CMyGetBannerTimeTask() override;

    void Process() override;
    bool IsLoginTask() override;
    virtual void FinishBannerTask();
    // The 30-second guard: one more step, then the task ends whatever it has.
    void FinishTimer();

    // The timing values of a page into the application; the count read.
    static Uint32 SearchQVBannerTimeTag(const void* inPage, Uint32 inSize);

    const Uint8* GetAddress() const { return mAddress; }
    Uint32 GetMsg() const { return mMsg; }

protected:
    // Requests the address; false when the request could not start.
    bool Request(const Uint8* inAddress);

    THttpTransactObj* mHttpTransact = nullptr;
    Uint8 mAddress[256];
    Uint32 mMsg = 0;
    TTimerObj* mFinishTimer = nullptr;
};

// Reads a banner page, fetches its picture (conditionally on a cached copy) and hands it to
// the application, follows the page's refresh address and notices a new version's marker.
//   stage        does                                              next
//   ReadPage     the page: timing, refresh address, picture         RequestPicture, or Done
//   RequestPicture asks for the picture, conditional on the cache   AwaitPicture, or Done
//   AwaitPicture 304 keeps the copy; a redirect asks again;         Done, or RequestPicture
//                a picture goes to the application
//   Done         posts the message
class CMyGetBannerTask : public CMyGetBannerTimeTask {
public:
    enum EStage : Uint16 { stage_ReadPage = 1, stage_RequestPicture = 2, stage_AwaitPicture = 3, stage_Done = 4 };

    CMyGetBannerTask(const Uint8* inDesc, const Uint8* inAddress, Uint32 inMsg);

    void Process() override;
    void FinishBannerTask() override;

    // The refresh address into the application's banner page; false without one.
    bool SearchMetaTag(const void* inPage, Uint32 inSize);
    // The picture, its link, caption and options into the task; false without a picture.
    bool SearchImageTag(const void* inPage, Uint32 inSize);
    // Makes an address of this page absolute (cleaned first); false and emptied when it cannot.
    bool CheckURL(Uint8* ioAddress, bool inAllowOtherSchemes);

    const Uint8* GetImageSource() const { return mImgSrc; }
    const Uint8* GetImageLink() const { return mImgHref; }
    const Uint8* GetImageComment() const { return mImgComment; }
    Uint8 GetResolveLevel() const { return mResolveLevel; }
    bool IsNoCache() const { return mNoCache; }

private:
    bool IsForServer() const;
    void ReadPage(const Uint8* inPage, Uint32 inSize);
    void TakePicture(const void* inData, Uint32 inSize, Uint32 inType);
    void AskCache();

    Uint8 mImgSrc[256];
    Uint8 mImgHref[256];
    Uint8 mImgComment[256];
    Uint8 mResolveLevel = 0;
    bool mNoCache = false;
    Uint8 mLastModified[64];    // of the cached copy, with its size
    Uint32 mCachedSize = 0;
};

// Follows a banner link's redirects, at most the resolve level of them, then opens the address
// reached in the browser (an address of another scheme opens at once, unrequested).
//   stage        does                                      next
//   AwaitReply   a redirect within the level: Request       Request, or Done (opened)
//   Request      asks for the new address                   AwaitReply, or Done
//   Done
class CMyLaunchUrlTask : public CMyTask {
public:
    enum EStage : Uint16 { stage_AwaitReply = 1, stage_Request = 2, stage_Done = 3 };

    CMyLaunchUrlTask(const Uint8* inAddress, Uint8 inResolveLevel);
    ~CMyLaunchUrlTask() override;

    void Process() override;
    void FinishTimer();

private:
    void Open();
    void Done();

    THttpTransactObj* mHttpTransact = nullptr;
    Uint8 mAddress[256];
    Uint8 mResolveLevel = 0;
    TTimerObj* mFinishTimer = nullptr;
};

// The server's banner over the transfer connection (212, then kind 2), into a block of its
// own that the application takes when complete; a newer banner or agreement ends it.
//   stage        waits for                         then
//   AwaitReply   the reply to 212: size, number    Connect (nothing for size 0 or > 8 MiB)
//   Connect      the transfer connection           header sent; Receive
//   Receive      the bytes                         the picture to the application, 1114
class CMyDownloadBannerTask : public CMyTransactTask {
public:
    enum EStage : Uint16 { stage_AwaitReply = 1, stage_Connect = 2, stage_Receive = 3 };

    CMyDownloadBannerTask();
    ~CMyDownloadBannerTask() override;

    void Process() override;
    // The application's banner changed under the task: it ends, taking nothing.
    void Abandon();

    Uint32 GetTotalSize() const { return mTotalSize; }

private:
    void End();

    TTransportObj* mTpt = nullptr;
    Uint32 mTotalSize = 0;
    Uint32 mDownloadedSize = 0;
    Uint32 mRefNum = 0;
    THdlObj* mImage = nullptr;
};
