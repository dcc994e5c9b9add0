// The message, user, account and private chat tasks of QuorvelMessageTasks.h.
#include "QuorvelMessageTasks.h"

#include "CMyChatWin.h"
#include "CMyOldNewsWin.h"
#include "CMyUserListWin.h"
#include "CTextView.h"
#include "Quorvel.h"
#include "QuorvelMessageReaders.h"
#include "UEditText.h"
#include "UMemory.h"
#include "UText.h"
#include "UTransact.h"
#include "UWindow.h"

#include <cstring>

namespace {

// Carries out user, account, message, flat news and private chat requests as tasks that start
// themselves. A constructor fills mFieldData, sends it with SendRequest and sets any first
// progress text; Process is then called until ReceiveReply reports that the reply is in. From that
// point mFieldData holds the reply's fields, which are checked for a server error and handed to a
// window where there is something to show. Names are copied into the task because they are needed
// again for the short description, long after the caller's buffers may be gone.
const Int32 kPrivateChatIconID = 415;
const Int32 kOldNewsIconID = 413;

const Uint8* PStr(const char* inText)
{
    // Callers put the length byte in a literal of its own because a hex escape swallows every hex
    // digit after it: joined with "Deleting user", "\x0D" would be read as the escape 0DDe.
    return reinterpret_cast<const Uint8*>(inText);
}

void CopyName(const Uint8* inName, Uint8* outName, Uint32 inMaxLength)
{
    // A null name becomes an empty one, and a long one is cut: length 80 with a limit of 63 stores
    // 63. The target needs inMaxLength + 1 bytes, one for the length.
    const Uint32 n = inName ? (inName[0] < inMaxLength ? inName[0] : inMaxLength) : 0;
    outName[0] = Uint8(n);
    if (n)
        std::memcpy(outName + 1, inName + 1, n);
}

// "Verb “name”" as a length-prefixed progress text.
void ProgressText(const char* inFormat, const Uint8* inName, Uint8* outText)
{
    // The text starts at the second byte and is limited to 255, the largest value the length byte
    // in front can hold.
    outText[0] = Uint8(UText::Format(outText + 1, 255, inFormat, inName));
}

// The short description with the name, or its short form without one.
Uint32 DescWithName(void* outText, Uint32 inMaxSize, const char* inWith, const char* inWithout, const Uint8* inName)
{
    // The name is passed with its length byte, which is what %#s in the callers' formats takes.
    // inName must not be null; the tasks pass their own copy, which CopyName has made at least an
    // empty string.
    if (inName[0])
        return UText::Format(outText, inMaxSize, inWith, inName);
    return UText::Format(outText, inMaxSize, "%s", inWithout);
}

// The account fields of 350 and 353; a password of the single byte 0 goes as it is when asked.
void AddAccountFields(TFieldDataObj* ioFields, const Uint8* inName, const Uint8* inLogin, const Uint8* inPass,
                      const SMyUserAccess& inAccess, bool inZeroKeepsPassword)
{
    UMyProtocol::AddComplementedPString(ioFields, kFieldUserLogin, inLogin);
    // The length is tested before the byte, so an empty password is not read past its length. The
    // bytes 1, 0 mean a one-byte password of 0: with the flag set, that byte bypasses
    // complementing and is sent as 0. With the flag clear, as for a new account, the same input is
    // complemented like any other password.
    if (inZeroKeepsPassword && inPass && inPass[0] == 1 && inPass[1] == 0)
        UFieldData::AddField(ioFields, kFieldUserPassword, inPass + 1, 1);
    else
        UMyProtocol::AddComplementedPString(ioFields, kFieldUserPassword, inPass);
    // An empty name is left out altogether rather than sent as an empty field.
    if (inName && inName[0])
        UFieldData::AddPString(ioFields, kFieldUserName, inName);
    UMyProtocol::AddAccess(ioFields, kFieldUserAccess, inAccess);
}

} // namespace

// A request that only needs its error checked: progress 2 of 2, finished.
#define FINISH_ON_REPLY()                               \
    do {                                                \
        Uint32 error;                                   \
        if (!ReceiveReply(error))                       \
            return;                                     \
        gApp->CheckServerError(error, mFieldData);      \
        SetProgress(2, 2);                              \
        Finish();                                       \
    } while (0)

// --- disconnecting a user

CMyDisconnectUserTask::CMyDisconnectUserTask(Uint16 inUserID, const Uint8* inName, Uint16 inBanOptions)
    : CMyTransactTask(PStr("\x12" "Disconnect user..."))
{
    // Copied first, since both the ban text and the progress text below are built from mName.
    CopyName(inName, mName, 255);
    UFieldData::AddInteger(mFieldData, kFieldUserID, inUserID);
    if (inBanOptions)
        UFieldData::AddInteger(mFieldData, kFieldOptions, inBanOptions);
    // The name is sent without its length byte, as the field records its own size. With option 2
    // and an empty name, the option still goes out but the text does not.
    if (inBanOptions == 2 && mName[0])
        UFieldData::AddField(mFieldData, kFieldText, mName + 1, mName[0]);
    SendRequest(kTranDisconnectUser);
    Str255 text;
    ProgressText("Disconnect user \xD2%#s\xD3", mName, text);
    SetProgress(1, 2, text);
}

void CMyDisconnectUserTask::Process()
{
    // The macro returns from Process itself while no reply is in, so nothing may be placed after
    // it that has to run on every call. The error check comes before SetProgress and Finish, so an
    // exception from it skips both.
    FINISH_ON_REPLY();
}

Uint32 CMyDisconnectUserTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return DescWithName(outText, inMaxSize, "Disconnecting user: %#s...", "Disconnecting user...", mName);
}

// --- a user's information

CMyGetClientInfoTask::CMyGetClientInfoTask(Uint16 inUserID, const Uint8* inUserName)
    : CMyTransactTask(PStr("\x0D" "Get user info")), mUserID(inUserID)
{
    // The limit of 63 fits mUserName, which has 64 bytes with the length. The name is not sent; it
    // serves the texts and the information window.
    CopyName(inUserName, mUserName, kMaxShownUserName);
    UFieldData::AddInteger(mFieldData, kFieldUserID, inUserID);
    SendRequest(kTranGetClientInfo);
    Str255 text;
    ProgressText("Get info for \xD2%#s\xD3", mUserName, text);
    SetProgress(1, 2, text);
}

void CMyGetClientInfoTask::Process()
{
    Uint32 error;
    if (!ReceiveReply(error))
        return;
    gApp->CheckServerError(error, mFieldData);
    // The id and name come from the request, not the reply, so the window is given the user that
    // was asked about.
    gApp->SetUserInfoWinContent(mUserID, mUserName, mFieldData);
    SetProgress(2, 2);
    Finish();
}

Uint32 CMyGetClientInfoTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return DescWithName(outText, inMaxSize, "Get info for: %#s...", "Get user info...", mUserName);
}

// --- accounts

CMyNewUserTask::CMyNewUserTask(const Uint8* inName, const Uint8* inLogin, const Uint8* inPass,
                               const SMyUserAccess& inAccess)
    : CMyTransactTask(PStr("\x0D" "Creating user"))
{
    // Keeps the login, not the display name, so the progress text and short description show the
    // login.
    CopyName(inLogin, mName, 255);
    AddAccountFields(mFieldData, inName, inLogin, inPass, inAccess, false);
    SendRequest(kTranNewUser);
    Str255 text;
    ProgressText("Creating user \xD2%#s\xD3", mName, text);
    SetProgress(1, 2, text);
}

void CMyNewUserTask::Process()
{
    FINISH_ON_REPLY();
}

Uint32 CMyNewUserTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return DescWithName(outText, inMaxSize, "Creating user: %#s...", "Creating user...", mName);
}

CMySetUserTask::CMySetUserTask(const Uint8* inName, const Uint8* inLogin, const Uint8* inPass,
                               const SMyUserAccess& inAccess)
    : CMyTransactTask(PStr("\x0E" "Modifying user"))
{
    CopyName(inLogin, mName, 255);
    // The last argument is what sets this apart from creating an account: it lets the single byte
    // 0 through uncomplemented, so an edit can leave the password as it is.
    AddAccountFields(mFieldData, inName, inLogin, inPass, inAccess, true);
    SendRequest(kTranSetUser);
    Str255 text;
    ProgressText("Modifying user \xD2%#s\xD3", mName, text);
    SetProgress(1, 2, text);
}

void CMySetUserTask::Process()
{
    FINISH_ON_REPLY();
}

Uint32 CMySetUserTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return DescWithName(outText, inMaxSize, "Modifying user: %#s...", "Modifying user...", mName);
}

CMyDeleteUserTask::CMyDeleteUserTask(const Uint8* inLogin) : CMyTransactTask(PStr("\x0D" "Deleting user"))
{
    CopyName(inLogin, mName, 255);
    // Uses the copy rather than inLogin, so a null login has already become an empty string here.
    UMyProtocol::AddComplementedPString(mFieldData, kFieldUserLogin, mName);
    SendRequest(kTranDeleteUser);
    Str255 text;
    ProgressText("Deleting user \xD2%#s\xD3", mName, text);
    SetProgress(1, 2, text);
}

void CMyDeleteUserTask::Process()
{
    FINISH_ON_REPLY();
}

Uint32 CMyDeleteUserTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return DescWithName(outText, inMaxSize, "Deleting user: %#s...", "Deleting user...", mName);
}

CMyOpenUserTask::CMyOpenUserTask(const Uint8* inLogin) : CMyTransactTask(PStr("\x0C" "Opening user"))
{
    CopyName(inLogin, mName, 255);
    // as typed: the server looks the login up in this form
    if (mName[0])
        UFieldData::AddPString(mFieldData, kFieldUserLogin, mName);
    SendRequest(kTranOpenUser);
    Str255 text;
    ProgressText("Opening user \xD2%#s\xD3", mName, text);
    SetProgress(0, 10, text);
}

void CMyOpenUserTask::Process()
{
    // Progress follows the bytes received so far and is updated on each call. It is read before
    // ReceiveReply because the session may be gone once the reply is in, which is also why
    // GetReplyTimeout tests mTranSession.
    SetProgress(UTransact::GetSessionReceiveTransferedSize(mTranSession),
                UTransact::GetSessionReceiveSize(mTranSession));
    Uint32 error;
    if (!ReceiveReply(error))
        return;
    gApp->CheckServerError(error, mFieldData);
    // The editor is filled directly from the reply's fields, so this has to happen while
    // mFieldData still holds them.
    gApp->ShowEditUserWin(mFieldData);
    Finish();
}

Uint32 CMyOpenUserTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return DescWithName(outText, inMaxSize, "Opening user: %#s...", "Opening user...", mName);
}

// --- private messages and broadcasts

CMySendPrivMsgTask::CMySendPrivMsgTask(Uint16 inUserID, const void* inText, Uint32 inTextSize, Uint16 inOptions,
                                       const void* inQuote, Uint32 inQuoteSize)
    : CMyTransactTask(PStr("\x1A" "Sending private message..."))
{
    UFieldData::AddInteger(mFieldData, kFieldUserID, inUserID);
    // The options are sent even when 0, unlike the ban option of a disconnect.
    UFieldData::AddInteger(mFieldData, kFieldOptions, inOptions);
    // Text and quote are independent: either is left out when its pointer is null or its size is
    // 0.
    if (inText && inTextSize)
        UFieldData::AddField(mFieldData, kFieldText, inText, inTextSize);
    if (inQuote && inQuoteSize)
        UFieldData::AddField(mFieldData, kFieldQuotedText, inQuote, inQuoteSize);
    SendRequest(kTranSendPrivMsg);
    SetProgress(1, 2);
}

void CMySendPrivMsgTask::Process()
{
    FINISH_ON_REPLY();
}

Uint32 CMySendPrivMsgTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return UText::Format(outText, inMaxSize, "Sending private message...");
}

CMyBroadcastTask::CMyBroadcastTask(const void* inText, Uint32 inSize)
    : CMyTransactTask(PStr("\x0F" "Broadcasting..."))
{
    if (inText && inSize)
        UFieldData::AddField(mFieldData, kFieldText, inText, inSize);
    SendRequest(kTranUserBroadcast);
    SetProgress(1, 2);
}

void CMyBroadcastTask::Process()
{
    FINISH_ON_REPLY();
}

Uint32 CMyBroadcastTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return UText::Format(outText, inMaxSize, "Sending broadcast...");
}

// --- flat news

CMyGetOldNewsTask::CMyGetOldNewsTask() : CMyTransactTask(PStr("\x14" "Transferring news..."))
{
    SendRequest(kTranGetOldNews);
    // Set on the session after the request has gone out, and for this session only; the other
    // tasks here leave their time-out alone.
    UTransact::SetSessionTimeout(mTranSession, kGetOldNewsReplyTimeout);
}

Uint32 CMyGetOldNewsTask::GetReplyTimeout() const
{
    // The null test covers the time after the reply, when there is no session left to ask.
    return mTranSession ? UTransact::GetSessionTimeout(mTranSession) : 0;
}

void CMyGetOldNewsTask::Process()
{
    SetProgress(UTransact::GetSessionReceiveTransferedSize(mTranSession),
                UTransact::GetSessionReceiveSize(mTranSession));
    Uint32 error;
    if (!ReceiveReply(error))
        return;
    gApp->CheckServerError(error, mFieldData);
    // Makes a copy of the text that this task owns until ShowOldNews returns. A reply without text
    // gives an empty handle, not null.
    THdlObj* text = UMyMessages::NewFieldHandle(mFieldData, kFieldText);
    try {
        gApp->ShowOldNews(text);
    } catch (...) {
        // Disposes of the copy only when showing it failed. ShowOldNews must therefore take the
        // handle over when it returns normally, and must not have kept or freed it when it throws.
        UMemory::Dispose(text);
        throw;
    }
    Finish();
}

Uint32 CMyGetOldNewsTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return UText::Format(outText, inMaxSize, "Getting News...");
}

// --- private chats

CMyInviteNewChatTask::CMyInviteNewChatTask(const Uint16* inUserIDs, Uint32 inCount)
    : CMyTransactTask(PStr("\x17" "Opening private chat..."))
{
    // Repeats the same field id once per user, so the receiver gets a list in the order of the
    // array; a count of 0 adds none.
    for (Uint32 i = 0; i < inCount; i++)
        UFieldData::AddInteger(mFieldData, kFieldUserID, inUserIDs[i]);
    SendRequest(kTranInviteNewChat);
    SetProgress(1, 2);
}

void CMyInviteNewChatTask::Process()
{
    Uint32 error;
    if (!ReceiveReply(error))
        return;
    gApp->CheckServerError(error, mFieldData);
    SMyInviteReply reply;
    UMyMessages::ReadInviteReply(mFieldData, reply);
    auto* win = new CMyChatWin;
    // Until the window is complete this task is responsible for it: an exception in any step below
    // deletes it, so no half-built chat stays behind.
    try {
        _SetWinIcon(win->mWindow, kPrivateChatIconID);
        win->SetAutoBounds(windowPos_Center, 4);
        win->mChatID = reply.chatID;
        win->SetTextColor(gApp->mOptions.ColorPrivateChat);
        win->SetAccess();
        CMyUserListView* list = win->mViews.list;
        // An update is tried first and the user is added only when that reports failure, so a user
        // already in the list does not appear twice. The name is passed as bytes and length, hence
        // the split of userName.
        if (!list->UpdateUser(reply.userID, reply.iconID, reply.flags, reply.userName + 1, reply.userName[0],
                              nullptr))
            list->AddUser(reply.userID, reply.iconID, reply.flags, reply.userName + 1, reply.userName[0]);
        // Shown last, so the window appears with its colour, access and first user already in
        // place.
        UWindow::SetVisible(win->mWindow, windowShow_Front);
    } catch (...) {
        delete win;
        throw;
    }
    SetProgress(2, 2);
    Finish();
}

Uint32 CMyInviteNewChatTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return UText::Format(outText, inMaxSize, "Opening private chat...");
}

CMyJoinChatTask::CMyJoinChatTask(Uint32 inChatID)
    : CMyTransactTask(PStr("\x17" "Joining private chat...")), mChatID(inChatID)
{
    // The cast only changes the type for the call: 0xFFFFFFFF goes as -1, and the readers' cast to
    // Uint32 gives the same 32 bits back.
    UFieldData::AddInteger(mFieldData, kFieldChatID, Int32(inChatID));
    SendRequest(kTranJoinChat);
}

void CMyJoinChatTask::Process()
{
    SetProgress(UTransact::GetSessionReceiveTransferedSize(mTranSession),
                UTransact::GetSessionReceiveSize(mTranSession));
    Uint32 error;
    if (!ReceiveReply(error))
        return;
    // the user may have closed the window meanwhile: the reply is then of no use
    if (CMyChatWin* win = gApp->GetChatWinByID(mChatID)) {
        // Finished before the window is touched, so the task is done even if the error check or
        // the filling below throws.
        Finish();
        if (error) {
            // A refused join leaves the window without a chat, so it goes before the error is
            // raised. The lines after this block use win, so they rely on CheckServerError not
            // returning for a non-zero error.
            delete win;
            gApp->CheckServerError(error, mFieldData);
        }
        Str255 subject;
        UFieldData::GetPString(mFieldData, kFieldChatSubject, subject, sizeof(subject));
        win->SetSubject(subject);
        // Emptied first, so the reply's list replaces what was shown instead of adding to it.
        win->mViews.list->DeleteAll();
        win->mViews.list->AddListFromFields(mFieldData);
        return;
    }
    // Reached only when the window is gone. A server error is dropped here without a message,
    // since the user has already left the chat.
    Finish();
}

Uint32 CMyJoinChatTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return UText::Format(outText, inMaxSize, "Joining private chat...");
}
