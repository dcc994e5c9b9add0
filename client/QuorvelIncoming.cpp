// What the server sends on its own: the reader of its transactions and their handlers.
#include "Quorvel.h"
#include "CMyItemsWin.h"
#include "CMyNewToolbarWin.h"
#include "MsgBox.h"
#include "QuorvelMessages.h"
#include "QuorvelTasks.h"
#include "QuorvelWebTasks.h"
#include "UApplication.h"
#include "UMemory.h"
#include "UTransact.h"

#include <cstring>

// Takes the transactions that the server starts from the connection and acts on each by its type.
// ProcessIncomingData lets one ReadIncoming run at a time; that loop reads a transaction's fields
// and hands them to HandleIncoming, whose switch picks the handler. The agreement takes the
// longest path: its handler waits for the login, ends the placeholder tasks, stores text and
// picture, then posts the message that shows them, unless the picture must be fetched first.
constexpr Int16 kIconInformation = 1001;
constexpr Int16 kSoundAdminMessage = 132;

// A Pascal string: the first byte is the length, hex 15 being the 21 characters that follow. The
// literal is split because the A of the text would otherwise be read as another hex digit.
static const Uint8 kAdminMessageTitle[] = "\x15" "Administrator Message";

// Picture kinds of field 152: small numbers, or the codes themselves.
static Uint32 AgreementImageKind(Int32 inKind)
{
    // Both forms end as a code: 3 and 'JPEG' both give 'JPEG'. Another value, such as 2, gives 0,
    // which the agreement's handler takes as no picture.
    switch (inKind) {
        case 1: return 'URL ';
        case 3: return 'JPEG';
        case 4: return 'GIFf';
        case 5: return 'BMP ';
        case 6: return 'PICT';
        case 'URL ': case 'JPEG': case 'GIFf': case 'BMP ': case 'PICT':
            return Uint32(inKind);
    }
    return 0;
}

// --- the reader

// Each transaction's session is gone before its handler runs, and the reader is never
// entered again from inside a handler (a message box or a nested loop runs the queue): a
// handler may end the connection, after which nothing more is read.
void CMyApplication::ProcessIncomingData()
{
    if (mReadingIncoming)
        return;
    // The destructor clears the flag even when a handler throws; left set, it would stop all later
    // reading.
    struct StReading {
        bool& reading;
        explicit StReading(bool& ioReading) : reading(ioReading) { reading = true; }
        ~StReading() { reading = false; }
    } hold(mReadingIncoming);
    ReadIncoming();
}

void CMyApplication::ReadIncoming()
{
    // The transactor the loop began with. A handler may drop the connection or open another, and
    // comparing mTpt with this copy ends the loop in both cases.
    TTransactObj* const tpt = mTpt;
    StFieldData fields;
    while (mIsConnected && mTpt == tpt && tpt) {
        TTransactSessionObj* session = UTransact::NewReceiveSession(tpt, 0, 1);
        // Null means that there is nothing to take now, so the loop ends here and not by waiting.
        if (!session)
            return;
        Uint16 type;
        try {
            type = UTransact::GetSessionReceiveType(session);
            UTransact::ReceiveSessionData(session, fields);
        } catch (...) {
            // An error while reading must not leave the session behind; it is disposed of, then
            // the error goes on to the caller.
            UTransact::DisposeSession(session);
            throw;
        }
        UTransact::DisposeSession(session);
        HandleIncoming(type, fields);
    }
}

void CMyApplication::HandleIncoming(Uint16 inType, TFieldDataObj* inFields)
{
    // A type without a case is dropped; its fields have been read by then, so the next transaction
    // is not held up.
    switch (inType) {
        case kTranServerMsg: ProcessTran_ServerMsg(inFields); break;
        case kTranShowAgreement: ProcessTran_ShowAgreement(inFields); break;
        case kTranDisconnectMsg: ProcessTran_DisconnectMsg(inFields); break;
        case kTranUserAccess: ProcessTran_UserAccess(inFields); break;
        case kTranUserBroadcast: ProcessTran_UserBroadcast(inFields); break;
        case kTranServerBanner: ProcessTran_ServerBanner(inFields); break;
        case kTranChatMsg: ProcessTran_ChatMsg(inFields); break;
        case kTranInviteToChat: ProcessTran_InviteToChat(inFields); break;
        case kTranNotifyChatChangeUser: ProcessTran_NotifyChatChangeUser(inFields); break;
        case kTranNotifyChatDeleteUser: ProcessTran_NotifyChatDeleteUser(inFields); break;
        case kTranNotifyChatSubject: ProcessTran_NotifyChatSubject(inFields); break;
        case kTranNotifyChangeUser: ProcessTran_NotifyChangeUser(inFields); break;
        case kTranNotifyDeleteUser: ProcessTran_NotifyDeleteUser(inFields); break;
        case kTranDownloadInfo: ProcessTran_DownloadInfo(inFields); break;
    }
}

// --- the handlers

void CMyApplication::ProcessTran_ServerMsg(TFieldDataObj* inFields)
{
    // Comes before the tests below, so a message that is then dropped, from a user or without
    // text, still asks for attention.
    UApplication::ShowWantsAttention();
    // a message from a user is shown once private messages are
    if (UFieldData::GetInteger(inFields, kFieldUserID) != 0)
        return;
    Str255 text;
    UFieldData::GetPString(inFields, kFieldText, text, sizeof(text));
    if (!text[0])
        return;
    const Uint32 msg = UFieldData::GetInteger(inFields, kFieldMsgKind) == 1 ? kMsgServerMessage : kMsgAdminMessage;
    // The size counts the length byte as well: a text of 5 characters is posted as 6 bytes.
    UApplication::PostMessage(msg, text, text[0] + 1, 0);
}

void CMyApplication::ProcessTran_ShowAgreement(TFieldDataObj* inFields)
{
    // This wait runs the queue from inside a handler; the flag set in ProcessIncomingData keeps
    // the reader from starting a second time meanwhile.
    if (!WaitForLogin())
        return;
    // Ends the "Loading Agreement..." placeholder that the login task makes, which is one reason
    // the login must be done first.
    FinishDummyTasks();
    GetAgreement(inFields, kFieldText, mAgreementText);
    EndServerBannerDownloads();
    // Must come before the new picture kind is set, as it resets the kind, the address and the
    // handle of the previous agreement's picture.
    ClearAgreementImage();
    mNoAgreement = UFieldData::GetInteger(inFields, kFieldNoAgreement) == 1;
    mAgreementImageType = AgreementImageKind(UFieldData::GetInteger(inFields, kFieldBannerType));
    if (mAgreementImageType == 'URL ') {
        // the page names the picture: the agreement shows once it is fetched (or not)
        Str255 url;
        UFieldData::GetPString(inFields, kFieldBannerURL, url, sizeof(url));
        if (url[0]) {
            new CMyGetBannerTask(nullptr, url, kMsgShowAgreement);
            // Leaves without the post at the end, which would show the agreement before its
            // picture is there.
            return;
        }
        // Without an address there is nothing to fetch, so the agreement goes on as one without a
        // picture.
        mAgreementImageType = 0;
    } else if (mAgreementImageType) {
        GetAgreement(inFields, kFieldBannerImage, mAgreementImage);
        // The handle is null when the picture field was empty; the kind is then set back to 0 so
        // that kind and data agree.
        if (mAgreementImage)
            UFieldData::GetPString(inFields, kFieldBannerURL, mAgreementImageURL, sizeof(mAgreementImageURL));
        else
            mAgreementImageType = 0;
    }
    UApplication::PostMessage(kMsgShowAgreement, nullptr, 0, 0);
}

// The login's reply comes first: the queue runs until the login is done. False when the
// connection ended meanwhile.
bool CMyApplication::WaitForLogin()
{
    TTransactObj* const tpt = mTpt;
    // A changed mTpt also ends the wait, since a login on another connection is no concern of this
    // handler.
    while (HasUnfinishedLogin() && mTpt == tpt)
        UApplication::ProcessAndSleep();
    return mTpt == tpt && mIsConnected;
}

bool CMyApplication::HasUnfinishedLogin() const
{
    // Items count from 1 and a null item ends the list. Only the login task itself counts here,
    // not the connect or agreed task, though they too answer true to IsLoginTask.
    for (Uint32 i = 1; CMyTask* task = mTaskList.GetItem(i); i++)
        if (dynamic_cast<CMyLoginTask*>(task) && !task->IsFinished())
            return true;
    return false;
}

void CMyApplication::FinishDummyTasks()
{
    for (Uint32 i = 1; CMyTask* task = mTaskList.GetItem(i); i++)
        if (CMyDummyTask* dummy = dynamic_cast<CMyDummyTask*>(task))
            if (!dummy->IsFinished())
                dummy->FinishDummyTask();
}

void CMyApplication::ProcessTran_DisconnectMsg(TFieldDataObj* inFields)
{
    Str255 text;
    UFieldData::GetPString(inFields, kFieldText, text, sizeof(text));
    if (text[0])
        UApplication::PostMessage(kMsgServerDisconnect, text, text[0] + 1, 0);
}

void CMyApplication::ProcessTran_UserAccess(TFieldDataObj* inFields)
{
    // The login to an older server passes null after filling mMyAccess itself; the rights then
    // stay as they are and only the windows are updated.
    if (inFields)
        UMyProtocol::GetAccess(inFields, kFieldUserAccess, mMyAccess);
    if (mToolsWin)
        mToolsWin->SetAccess();
    for (Uint32 i = 1; CMyItemsWin* win = mFileWinList.GetItem(i); i++)
        win->SetAccess();
    for (Uint32 i = 1; CMyItemsWin* win = mCategoryWinList.GetItem(i); i++)
        win->SetAccess();
    for (Uint32 i = 1; CMyItemsWin* win = mArticleTreeWinList.GetItem(i); i++)
        win->SetAccess();
    ReadChatRights();
}

void CMyApplication::ProcessTran_UserBroadcast(TFieldDataObj* inFields)
{
    Str255 text;
    UFieldData::GetPString(inFields, kFieldText, text, sizeof(text));
    if (text[0])
        DisplayStandardMessage(kAdminMessageTitle, text, kIconInformation, kSoundAdminMessage);
}

// --- the agreement's data

bool CMyApplication::GetAgreement(TFieldDataObj* inFields, Uint16 inID, THdlObj*& ioData)
{
    const Uint32 size = UFieldData::GetFieldSize(inFields, inID);
    // An empty field frees the old data and nulls the handle, so callers can test the handle and
    // never see an earlier agreement's data.
    if (!size) {
        UMemory::Dispose(ioData);
        ioData = nullptr;
        return false;
    }
    // An existing handle is resized and reused. The caller must therefore pass either null or a
    // handle that it owns.
    if (ioData)
        UMemory::SetSize(ioData, size);
    else
        ioData = UMemory::NewHandle(size);
    // The pointer is good only while the handle is locked, so the lock spans the copy.
    void* data = UMemory::Lock(ioData);
    UFieldData::GetField(inFields, inID, data, size);
    UMemory::Unlock(ioData);
    return true;
}

void CMyApplication::ClearAgreementImage()
{
    UMemory::Dispose(mAgreementImage);
    // Nulled after disposal because GetAgreement would otherwise resize a handle that is gone.
    mAgreementImage = nullptr;
    mAgreementImageType = 0;
    mAgreementImageURL[0] = 0;
    mAgreementImageComment[0] = 0;
    mAgreementResolveLevel = 0;
    mAgreementImageCount = 0;
}
