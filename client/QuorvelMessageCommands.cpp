// Private messages, user information, account administration, private chats, broadcasts, the flat
// news and the hidden commands: the application's commands, the pushes they answer, and the
// routing of their replies into windows.
#include "Quorvel.h"

#include "CButtonView.h"
#include "CMyBroadcastWin.h"
#include "CMyChatInviteWin.h"
#include "CMyChatWin.h"
#include "CMyEditUserWin.h"
#include "CMyEnterMsgWin.h"
#include "CMyOldNewsWin.h"
#include "CMyPrivMsgWin.h"
#include "CMySecretWin.h"
#include "CMySendPrivMsgWin.h"
#include "CMyUserInfoWin.h"
#include "CMyUserListWin.h"
#include "CPasswordTextView.h"
#include "CStaticViews.h"
#include "CTextView.h"
#include "MsgBox.h"
#include "QuorvelCommands.h"
#include "QuorvelMessageReaders.h"
#include "QuorvelMessageTasks.h"
#include "UApplication.h"
#include "UEditText.h"
#include "UMath.h"
#include "UMemory.h"
#include "URegularTransport.h"
#include "USound.h"
#include "UText.h"
#include "UTransact.h"
#include "UWindow.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Boxes put up through MsgBox. For the three that ask for confirmation, the code goes on only when
// the result is 1, and every other result leaves the account or the connection alone. The result
// of kBoxEmptyLogin is ignored.
enum {
    kBoxEmptyLogin = 135,
    kBoxDeleteAccount = 144,
    kBoxDisconnectKeepOut = 149,
    kBoxDisconnectBan = 151
};

const Int16 kIconCaution = 1002;
const Int16 kSoundBeep = 1;
const Int32 kSoundPrivMsg = 132;
const Int32 kEditUserIconID = 414;
const Int32 kPrivateChatIconID = 415;
const Int32 kUserInfoIconID = 215;

// From these versions on the server applies the user's refusals and automatic response.
const Uint16 kServerVersRefusesMsgs = 151;
// Below this version the server has the flat news instead of the threaded news.
const Uint16 kServerVersThreadedNews = 150;

const Uint8 kServerMessageTitle[] = "\x0E" "Server Message";
// Unlike the title above, this text carries no length byte, because DoShowMessage joins it with a
// name and works out the length itself.
const Uint8 kPrivMsgTitlePrefix[] = "Private message from: ";

const Uint32 kPasswordLength = 20;
const char kPasswordChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// The hidden commands: each word's check value, CRC-32 of the length-prefixed lower-case word
// from this start.
const Uint32 kSecretStart = 0x51524C43;
// The underlying type is fixed to Uint32 because several of the values lie above 0x7FFFFFFF and
// are compared with the Uint32 result of SecretWordCheck. Changing the start value, the
// lower-casing or the bytes that are checked would make every value here stale.
enum ESecret : Uint32 {
    secret_Totals = 0x7EB88F25,
    secret_IconFromValue = 0x994D595A,
    secret_Icon410 = 0xC5D29668,
    secret_Icon2019 = 0x24CF6883,
    secret_SendBuffer = 0x913B9BDC,
    secret_Joke = 0x2001A7E5,
    secret_ScrambleKey = 0xE2DD11AD,
    secret_LeechRating = 0x10DFB971
};
const Uint8 kJokeName[] = "\x0D" "Sir Oinksalot";
const Int32 kJokeIconID = 154;
// The largest kilobyte count whose byte count still fits an Int32: 2097151 * 1024 is 2147482624,
// while one more kilobyte would give 2147483648.
const Uint32 kMaxSendBufferKB = 0x7FFFFFFF / 1024;

// Only changes the pointer type and adds no length, so a non-empty literal must begin with its own
// length byte, as in "\x08" before the eight letters of "New User". The length stands in a literal
// of its own because a hex escape takes in every hex digit that follows: joined to "downloaded",
// \x0A would also swallow the d.
const Uint8* PStr(const char* inText)
{
    return reinterpret_cast<const Uint8*>(inText);
}

// Copies a length-prefixed string and cuts it to inMaxLength; null gives an empty string. outText
// needs room for inMaxLength + 1 bytes, and no terminating zero is written. A name of 100 bytes
// with a limit of 63 arrives as length 63 and its first 63 bytes.
void CopyP(const Uint8* inText, Uint8* outText, Uint32 inMaxLength)
{
    const Uint32 n = inText ? std::min<Uint32>(inText[0], inMaxLength) : 0;
    outText[0] = Uint8(n);
    if (n)
        std::memcpy(outText + 1, inText + 1, n);
}

// A text view's whole text.
std::string TextOf(CTextView* inView)
{
    std::string text(UEditText::GetTextSize(inView->mText), '\0');
    // GetText reports how many bytes it really wrote, and the string is cut to that count, so no
    // filler zeros from the first allocation stay at the end.
    if (!text.empty())
        text.resize(UEditText::GetText(inView->mText, text.data(), Uint32(text.size())));
    return text;
}

// A copy of a text view's text as a handle of its own (null when empty).
THdlObj* CopyTextHandle(CTextView* inView)
{
    const std::string text = TextOf(inView);
    return text.empty() ? nullptr : UMemory::NewHandle(text.data(), Uint32(text.size()));
}

// Looks for the pointer in the list of windows, which counts from 1, and only compares it without
// following it. That lets callers ask about a window that may have been deleted while a modal box
// ran.
bool IsWindowOpen(CWindow* inWin)
{
    for (Uint32 i = 1; i <= gWindowList.mCount; i++)
        if (gWindowList.GetItem(i) == inWin)
            return true;
    return false;
}

} // namespace

// --- dispatch

bool CMyApplication::MessagesKeyCommand(Uint32 inCmd, const SKeyMsgData& inInfo)
{
    CWindow* front = CWindow::GetFront(windowLayer_Document);
    // The test of front comes first because both pointers can be null, and two nulls would
    // otherwise count as a match and send the command to a user list that does not exist.
    const bool usersFront = front && front == reinterpret_cast<CWindow*>(mConnectedUsersWin);
    switch (inCmd) {
        case kCmdPrivateChat:
            if (usersFront)
                DoOpenPrivateChat();
            else if (auto* chat = dynamic_cast<CMyChatWin*>(front))
                DoOpenPrivateChat(chat);
            else if (auto* msg = dynamic_cast<CMyPrivMsgWin*>(front))
                DoOpenPrivateChat(msg);
            else if (auto* info = dynamic_cast<CMyUserInfoWin*>(front))
                DoOpenPrivateChat(info);
            // The command counts as handled even when the front window has no user to offer. Get
            // info, refresh and delete differ: they return false when no window of theirs is in
            // front.
            return true;
        case kCmdPrivateMessage:
            if (usersFront)
                DoSendPrivMsg();
            else if (auto* chat = dynamic_cast<CMyChatWin*>(front))
                DoSendPrivMsg(chat);
            else if (auto* info = dynamic_cast<CMyUserInfoWin*>(front))
                DoSendPrivMsg(info);
            return true;
        case kCmdGetInfo:
            if (usersFront)
                DoGetClientInfo();
            else if (auto* chat = dynamic_cast<CMyChatWin*>(front))
                DoGetClientInfo(chat);
            else if (auto* msg = dynamic_cast<CMyPrivMsgWin*>(front))
                DoGetClientInfo(msg);
            else
                return false;
            return true;
        case kCmdRefresh:
            // Refresh means something here only for a user information window. With any other
            // window in front the result is false, and the command stays open for the caller.
            if (auto* info = dynamic_cast<CMyUserInfoWin*>(front)) {
                DoUserInfoRefresh(info);
                return true;
            }
            return false;
        case kCmdDelete:
            if (usersFront)
                DoDisconnectUser(inInfo.mods);
            else if (auto* info = dynamic_cast<CMyUserInfoWin*>(front))
                DoDisconnectUser(info, inInfo.mods);
            else
                return false;
            return true;
        case kCmdNewUser:
            DoNewUser();
            return true;
        case kCmdOpenUser:
            DoOpenUser();
            return true;
        case kCmdShowPrivMsg:
            DoBringFrontPrivMsg();
            return true;
        case kCmdSecret:
            DoSecret();
            return true;
        case kCmdBroadcast:
            DoBroadcast();
            return true;
        case kCmdPostNews:
            DoOldPostNewsWin();
            return true;
        case kCmdShowNews:
            return ShowFlatNews();
    }
    return false;
}

// Below version 150 the news command shows the flat news; above it the threaded news is shown.
bool CMyApplication::ShowFlatNews()
{
    // Version 149 gets the flat news here. Version 150 and later return false, as does a client
    // that is not connected or has not agreed yet, so the caller still has the command to deal
    // with.
    if (!mIsConnected || !mIsAgreed || mServerVers >= kServerVersThreadedNews)
        return false;
    DoShowOldNews();
    return true;
}

// The counterpart of MessagesKeyCommand for hits inside a window: the target is the window that
// was hit instead of the front one. A false result leaves the hit to the caller.
bool CMyApplication::MessagesWindowHit(CWindow* inWin, const SHitMsgData& inInfo)
{
    // The modifier keys are the low 16 bits of param, so 0x00030004 gives 0x0004. DoDisconnectUser
    // chooses the kind of disconnection from them.
    const Uint16 mods = Uint16(inInfo.param & 0xFFFF);
    const bool fromUsers = inWin && inWin == reinterpret_cast<CWindow*>(mConnectedUsersWin);
    // A dynamic_cast yields null for a window of another class and for a null window, so at most
    // the matching pointers are set. The account, reply, invitation and subject handlers called
    // below are passed these pointers untested and check for null themselves.
    auto* chat = dynamic_cast<CMyChatWin*>(inWin);
    auto* msg = dynamic_cast<CMyPrivMsgWin*>(inWin);
    auto* info = dynamic_cast<CMyUserInfoWin*>(inWin);
    auto* edit = dynamic_cast<CMyEditUserWin*>(inWin);
    auto* invite = dynamic_cast<CMyChatInviteWin*>(inWin);
    switch (inInfo.id) {
        case kCmdPrivateChat:
            if (fromUsers)
                DoOpenPrivateChat();
            else if (chat)
                DoOpenPrivateChat(chat);
            else if (msg)
                DoOpenPrivateChat(msg);
            else if (info)
                DoOpenPrivateChat(info);
            return true;
        case kCmdPrivateMessage:
        case kCmdUserList:
            if (fromUsers)
                DoSendPrivMsg();
            else if (chat)
                DoSendPrivMsg(chat);
            else if (info)
                DoSendPrivMsg(info);
            return true;
        case kCmdChatUserList:
            // a drop invites (the dispatcher's own); an open sends a message
            if (inInfo.type == hitType_Drop)
                return false;
            if (chat)
                DoSendPrivMsg(chat);
            return true;
        case kCmdSaveUser:
            DoSaveEditUser(edit);
            return true;
        case kCmdCancelUser:
            DoCancelEditUser(edit);
            return true;
        case kCmdDeleteUser:
            DoDeleteEditUser(edit);
            return true;
        case kCmdNewUser:
            DoNewUser();
            return true;
        case kCmdOpenUser:
            DoOpenUser();
            return true;
        case kCmdReply:
            DoReplyPrivMsg(msg);
            return true;
        case kCmdGetInfo:
            if (fromUsers)
                DoGetClientInfo();
            else if (chat)
                DoGetClientInfo(chat);
            else if (msg)
                DoGetClientInfo(msg);
            else
                return false;
            return true;
        case kCmdRefresh:
            if (!info)
                return false;
            DoUserInfoRefresh(info);
            return true;
        case kCmdOpenUserAccount:
            DoGetUserAccountInfo(info);
            return true;
        case kCmdDelete:
            if (fromUsers)
                DoDisconnectUser(mods);
            else if (info)
                DoDisconnectUser(info, mods);
            else
                return false;
            return true;
        case kCmdAcceptInvite:
            DoAcceptChatInvite(invite);
            return true;
        case kCmdDeclineInvite:
            DoRejectChatInvite(invite);
            return true;
        case kCmdSetSubject:
            DoSetChatSubject(chat);
            return true;
        case kCmdBroadcast:
            DoBroadcast();
            return true;
        case kCmdPostNews:
            DoOldPostNewsWin();
            return true;
        case kCmdShowNews:
            return ShowFlatNews();
    }
    return false;
}

// Decides what closing means for each kind of window and returns true once that is done. A false
// result means that the window is not one of these and nothing was done to it.
bool CMyApplication::CloseMessagesWindow(CWindow* inWin)
{
    if (!inWin)
        return false;
    if (inWin == reinterpret_cast<CWindow*>(mOldNewsWin)) {
        // The news window is hidden and not deleted, because mOldNewsWin goes on pointing at it.
        // New postings are still added to it while it is hidden, and DoShowOldNews can show it
        // again without asking the server.
        UWindow::SetVisible(inWin->mWindow, windowShow_Hide);
        return true;
    }
    if (auto* chat = dynamic_cast<CMyChatWin*>(inWin)) {
        DoClosePrivateChat(chat);
        return true;
    }
    if (dynamic_cast<CMyPrivMsgWin*>(inWin)) {
        delete inWin;
        return true;
    }
    if (auto* invite = dynamic_cast<CMyChatInviteWin*>(inWin)) {
        // closing an invitation declines it
        DoRejectChatInvite(invite);
        return true;
    }
    return false;
}

// --- private messages

void CMyApplication::DoSendPrivMsg()
{
    if (!mConnectedUsersWin)
        return;
    Str31 name;
    // The list returns the selected user's ID and fills in the name through the same call. An ID
    // of 0 means there is nobody to write to.
    const Uint16 id = mConnectedUsersWin->mViews.list->GetSelectedUserID(name);
    if (id)
        DoSendPrivMsg(id, name);
}

void CMyApplication::DoSendPrivMsg(CMyUserInfoWin* inWin)
{
    if (!mIsConnected || !mIsAgreed) {
        USound::Beep();
        return;
    }
    if (inWin && inWin->mUserID)
        DoSendPrivMsg(inWin->mUserID, inWin->mUserName);
}

void CMyApplication::DoSendPrivMsg(CMyChatWin* inWin)
{
    if (!mIsConnected || !mIsAgreed) {
        USound::Beep();
        return;
    }
    if (!inWin)
        return;
    Str31 name;
    const Uint16 id = inWin->mViews.list->GetSelectedUserID(name);
    if (id)
        DoSendPrivMsg(id, name);
}

// The overloads above end here with an ID and a length-prefixed name. The dialog is a local
// object, so every return also closes it. Hit 1 sends, hit 2 cancels, and other hits only run the
// loop again.
void CMyApplication::DoSendPrivMsg(Uint16 inUserID, const Uint8* inUserName)
{
    if (!mIsConnected || !mIsAgreed) {
        USound::Beep();
        return;
    }
    CMySendPrivMsgWin win;
    win.mViews.toText->SetText(inUserName + 1, inUserName[0]);
    UWindow::SetVisible(win.mWindow, windowShow_Front);
    for (;;) {
        win.ProcessModal();
        const Uint32 hit = win.GetHitID();
        if (hit == 2)
            return;
        if (hit != 1)
            continue;
        // ProcessModal lets the connection change while the text is being written, so the checks
        // made at the top no longer prove anything at this point.
        if (!mTpt || !mIsConnected)
            return;
        const std::string text = TextOf(win.mViews.msgText);
        if (text.empty()) {
            USound::Beep();
            // An empty message is not sent, and the dialog stays open for another try.
            continue;
        }
        // The fourth argument is the kind of message: 1 for one the user wrote, 2 for a refused
        // message, 3 for a refused chat and 4 for the automatic response. DoShowMessage tells
        // incoming messages apart by the same values.
        new CMySendPrivMsgTask(inUserID, text.data(), Uint32(text.size()), 1, nullptr, 0);
        return;
    }
}

void CMyApplication::DoReplyPrivMsg(CMyPrivMsgWin* inWin)
{
    if (!mIsConnected || !mIsAgreed) {
        USound::Beep();
        return;
    }
    if (!inWin)
        return;
    // The sender and the received text are copied before the dialog runs, because the received
    // window may be closed during the loop and inWin must not be read after that.
    const Uint16 userID = inWin->mUserID;
    const std::string received = TextOf(inWin->mViews.msgText);
    CMySendPrivMsgWin win;
    win.mViews.toText->SetText(inWin->mUserName + 1, inWin->mUserName[0]);
    if (THdlObj* quote = CopyTextHandle(inWin->mViews.msgText)) {
        try {
            // Once SetQuotHandle has succeeded the handle belongs to the dialog. If it throws, the
            // handle is still ours and must be disposed of here.
            win.SetQuotHandle(quote);
        } catch (...) {
            UMemory::Dispose(quote);
            throw;
        }
    }
    UWindow::SetVisible(win.mWindow, windowShow_Front);
    for (;;) {
        win.ProcessModal();
        const Uint32 hit = win.GetHitID();
        if (hit == 2)
            return;
        if (hit != 1)
            continue;
        if (!mTpt || !mIsConnected)
            return;
        const std::string text = TextOf(win.mViews.msgText);
        if (text.empty()) {
            USound::Beep();
            continue;
        }
        new CMySendPrivMsgTask(userID, text.data(), Uint32(text.size()), 1, received.data(), Uint32(received.size()));
        // the received window may have gone while the reply was written
        if (IsWindowOpen(inWin))
            delete inWin;
        return;
    }
}

// Brings forward the first private message window in the order of the window list and stops there.
// With none open nothing happens.
void CMyApplication::DoBringFrontPrivMsg()
{
    for (Uint32 i = 1; i <= gWindowList.mCount; i++) {
        if (auto* win = dynamic_cast<CMyPrivMsgWin*>(gWindowList.GetItem(i))) {
            UWindow::SetVisible(win->mWindow, windowShow_Front);
            UWindow::BringToFront(win->mWindow);
            return;
        }
    }
}

// Shows an incoming private message. Options 2 and 3 are refusal notices and go to the standard
// message box; everything else gets a window of its own, with option 4 marked as an automatic
// response.
void CMyApplication::DoShowMessage(TFieldDataObj* inFields)
{
    SMyPrivMsgHead head;
    UMyMessages::ReadPrivMsgHead(inFields, head);
    const bool isNotice = head.options == 2 || head.options == 3;
    const bool isAutoResponse = head.options == 4;
    // Before version 151 this client has to apply the user's settings itself. Notices and
    // automatic responses are passed with inSend false, so they are never answered; otherwise two
    // clients with an automatic response would go on answering each other without end.
    if (mServerVers < kServerVersRefusesMsgs &&
        AutomaticResponseOrRefuseMsg(head.userID, !isNotice && !isAutoResponse))
        return;

    Uint8 title[128];
    const Uint32 prefix = sizeof(kPrivMsgTitlePrefix) - 1;
    // The text starts at title + 1 and leaves byte 0 for the length. The prefix has 22 characters,
    // so with the name "Alice" title[0] becomes 27.
    std::memcpy(title + 1, kPrivMsgTitlePrefix, prefix);
    std::memcpy(title + 1 + prefix, head.userName + 1, head.userName[0]);
    title[0] = Uint8(prefix + head.userName[0]);

    if (isNotice) {
        ShowStandardMessage(inFields, title, mOptions.SoundPrefs.privMsg);
        return;
    }
    auto* win = new CMyPrivMsgWin(isAutoResponse);
    try {
        UWindow::SetTitle(win->mWindow, title);
        win->mUserID = head.userID;
        CopyP(head.userName, win->mUserName, kMaxShownUserName);
        win->SetAccess();
        // The new handle passes to the window when SetTextHandle succeeds. The inner handler
        // disposes of it on a failure, and the outer one then deletes the half-built window; the
        // quotation below follows the same pattern.
        THdlObj* text = UMyMessages::NewFieldHandle(inFields, kFieldText);
        try {
            win->SetTextHandle(text);
        } catch (...) {
            UMemory::Dispose(text);
            throw;
        }
        if (UFieldData::GetFieldSize(inFields, kFieldQuotedText)) {
            THdlObj* quote = UMyMessages::NewFieldHandle(inFields, kFieldQuotedText);
            try {
                win->SetQuotHandle(quote);
            } catch (...) {
                UMemory::Dispose(quote);
                throw;
            }
        }
    } catch (...) {
        delete win;
        throw;
    }
    PlaySound(mOptions.SoundPrefs.privMsg, kSoundPrivMsg);
    // The window is shown last, once its title, texts and access are all in place. The user's
    // option decides whether it opens behind the others without being activated or in front.
    UWindow::SetVisible(win->mWindow, mOptions.bShowPrivMsgAtBack ? windowShow_BackNoActivate : windowShow_Front);
}

// Returns whether the message is to be dropped, and sends the answer when inSend is set. The
// automatic response comes first: with it on, the sender gets that text in place of the plain
// refusal, and the message is still shown unless private messages are refused as well.
bool CMyApplication::AutomaticResponseOrRefuseMsg(Uint16 inUserID, bool inSend)
{
    if (mOptions.bAutomaticResponse) {
        if (inSend && mTpt) {
            const Uint8* text = mOptions.psAutomaticResponseText;
            new CMySendPrivMsgTask(inUserID, text + 1, text[0], 4, nullptr, 0);
        }
        return mOptions.bRefusePrivateMsg;
    }
    if (mOptions.bRefusePrivateMsg) {
        if (inSend && mTpt)
            new CMySendPrivMsgTask(inUserID, nullptr, 0, 2, nullptr, 0);
        return true;
    }
    return false;
}

// The same decision for a chat invitation: true means it is refused. With the automatic response
// on, its text goes to the inviter whether or not chats are refused; without it, a refusal sends
// kind 3 with no text.
bool CMyApplication::RefuseChatInvite(TFieldDataObj* inFields)
{
    const Uint16 inviter = Uint16(UFieldData::GetInteger(inFields, kFieldUserID));
    if (mOptions.bAutomaticResponse) {
        if (mTpt) {
            const Uint8* text = mOptions.psAutomaticResponseText;
            new CMySendPrivMsgTask(inviter, text + 1, text[0], 4, nullptr, 0);
        }
        return mOptions.bRefusePrivateChat;
    }
    if (!mOptions.bRefusePrivateChat)
        return false;
    if (mTpt)
        new CMySendPrivMsgTask(inviter, nullptr, 0, 3, nullptr, 0);
    return true;
}

// --- users

void CMyApplication::DoDisconnectUser(Uint16 inMods)
{
    if (!mConnectedUsersWin)
        return;
    Str31 name;
    const Uint16 id = mConnectedUsersWin->mViews.list->GetSelectedUserID(name);
    DoDisconnectUser(id, name, inMods);
}

void CMyApplication::DoDisconnectUser(CMyUserInfoWin* inWin, Uint16 inMods)
{
    if (inWin)
        DoDisconnectUser(inWin->mUserID, inWin->mUserName, inMods);
}

// With no modifier the user is disconnected at once and option 0 is sent. Alt asks first and sends
// option 1, Control asks first and sends option 2, and Alt wins when both are held.
void CMyApplication::DoDisconnectUser(Uint16 inUserID, const Uint8* inUserName, Uint16 inMods)
{
    if (!mIsConnected || !mIsAgreed)
        return;
    // The right is tested before the ID, so a user without it gets the explanation even when
    // nobody is selected.
    if (!HasGeneralPriv(kPrivDisconnectUsers)) {
        DisplayStandardMessage(kServerMessageTitle, PStr("\x28" "You are not allowed to disconnect users."),
                               kIconCaution, kSoundBeep);
        return;
    }
    if (!inUserID)
        return;
    Uint16 option = 0;
    if (inMods & mod_Alt) {
        if (MsgBox(kBoxDisconnectKeepOut, inUserName) != 1)
            return;
        option = 1;
    } else if (inMods & mod_Control) {
        if (MsgBox(kBoxDisconnectBan, inUserName) != 1)
            return;
        option = 2;
    }
    // the box ran the loop: the connection may have gone meanwhile
    if (!mTpt || !mIsConnected)
        return;
    new CMyDisconnectUserTask(inUserID, inUserName, option);
}

void CMyApplication::DoGetUserAccountInfo(CMyUserInfoWin* inWin)
{
    if (!inWin || !mIsConnected || !mIsAgreed)
        return;
    Uint8 account[64];
    // GetAccountName writes the text after the length byte and returns its length. The limit of 63
    // plus that byte fills the 64-byte buffer exactly, and an empty name opens nothing.
    account[0] = Uint8(inWin->GetAccountName(account + 1, 63));
    if (account[0])
        new CMyOpenUserTask(account);
}

void CMyApplication::DoGetClientInfo()
{
    if (!mConnectedUsersWin)
        return;
    Str31 name;
    const Uint16 id = mConnectedUsersWin->mViews.list->GetSelectedUserID(name);
    DoGetClientInfo(id, name);
}

void CMyApplication::DoGetClientInfo(CMyChatWin* inWin)
{
    if (!inWin)
        return;
    Str31 name;
    const Uint16 id = inWin->mViews.list->GetSelectedUserID(name);
    DoGetClientInfo(id, name);
}

void CMyApplication::DoGetClientInfo(CMyPrivMsgWin* inWin)
{
    if (inWin)
        DoGetClientInfo(inWin->mUserID, inWin->mUserName);
}

// A refresh is simply a new request for the same user. SetUserInfoWinContent looks windows up by
// user ID, so the fresh answer lands in the window that is already open.
void CMyApplication::DoUserInfoRefresh(CMyUserInfoWin* inWin)
{
    if (inWin)
        DoGetClientInfo(inWin->mUserID, inWin->mUserName);
}

// All the ways of asking for user information meet here. The right is checked before the ID, so a
// missing right is reported even without a selection, while an ID of 0 with the right in place
// does nothing.
void CMyApplication::DoGetClientInfo(Uint16 inUserID, const Uint8* inUserName)
{
    if (!mIsConnected || !mIsAgreed)
        return;
    if (!HasGeneralPriv(kPrivGetUserInfo)) {
        DisplayStandardMessage(kServerMessageTitle, PStr("\x2E" "You are not allowed to get client information."),
                               kIconCaution, kSoundBeep);
        return;
    }
    if (inUserID)
        new CMyGetClientInfoTask(inUserID, inUserName);
}

// Keeps one window for each user ID. An open window is filled again and brought forward, with
// false as the last argument of SetContent; only when none matches is a window made, filled with
// true and placed.
void CMyApplication::SetUserInfoWinContent(Uint16 inUserID, const Uint8* inUserName, TFieldDataObj* inFields)
{
    for (Uint32 i = 1; i <= mUserInfoWinList.mCount; i++) {
        auto* win = static_cast<CMyUserInfoWin*>(mUserInfoWinList.GetItem(i));
        if (win->mUserID == inUserID) {
            win->SetContent(inUserID, inUserName, inFields, false);
            UWindow::SetVisible(win->mWindow, windowShow_Front);
            UWindow::BringToFront(win->mWindow);
            return;
        }
    }
    auto* win = new CMyUserInfoWin;
    try {
        _SetWinIcon(win->mWindow, kUserInfoIconID);
        win->SetAccess();
        win->SetContent(inUserID, inUserName, inFields, true);
        win->SetAutoBounds(windowPos_Center, 4);
        UWindow::SetVisible(win->mWindow, windowShow_Front);
    } catch (...) {
        // The window is not visible to the user yet, or only just, when a step above throws. It is
        // deleted here so that a failed answer leaves nothing behind.
        delete win;
        throw;
    }
}

// --- accounts

void CMyApplication::DoNewUser()
{
    if (!mIsConnected || !mIsAgreed)
        return;
    SMyUserAccess access;
    // A new account's rights are worked out from the user's own access, which is why mMyAccess
    // goes in here.
    UMyMessages::DefaultNewAccess(mMyAccess, access);
    auto* win = new CMyEditUserWin(true);
    try {
        _SetWinIcon(win->mWindow, kEditUserIconID);
        win->SetAccess(access);
        UWindow::SetTitle(win->mWindow, PStr("\x08" "New User"));
        // There is no account to delete yet. DoDeleteEditUser also returns at once for a new user,
        // so the two agree.
        win->mViews.deleteBtn->SetVisible(false);
        Uint8 password[kPasswordLength + 1];
        // The suggested password is a length-prefixed string: byte 0 holds 20 and the characters
        // run from 1 to 20. The character set has 26 + 26 + 10 = 62 entries, hence the random
        // index from 0 to 61.
        password[0] = kPasswordLength;
        for (Uint32 i = 1; i <= kPasswordLength; i++)
            password[i] = Uint8(kPasswordChars[UMath::GetSecureRandom(0, 61)]);
        win->SetInfo(nullptr, nullptr, password);
        UWindow::SetVisible(win->mWindow, windowShow_Front);
    } catch (...) {
        delete win;
        throw;
    }
}

void CMyApplication::DoOpenUser()
{
    if (!mIsConnected || !mIsAgreed)
        return;
    CMyOpenUserWin win;
    UWindow::SetVisible(win.mWindow, windowShow_Front);
    for (;;) {
        win.ProcessModal();
        switch (win.GetHitID()) {
            case 3:
                // Hit 3 does not end the dialog; it only brings the Open button up to date before
                // the loop goes on.
                win.UpdateOpenButton();
                break;
            case 2:
                return;
            case 1: {
                Str31 login;
                win.GetLogin(login, 31);
                if (mTpt && mIsConnected)
                    new CMyOpenUserTask(login);
                return;
            }
        }
    }
}

// Opens the editor for an existing account and returns it. The name and login are kept twice: up
// to 255 bytes in the window for saving, and cut to 63 for the boxes.
CMyEditUserWin* CMyApplication::ShowEditUserWin(TFieldDataObj* inFields)
{
    SMyAccountReply account;
    UMyMessages::ReadAccountReply(inFields, account);
    auto* win = new CMyEditUserWin(false);
    try {
        _SetWinIcon(win->mWindow, kEditUserIconID);
        CopyP(account.name, win->mReceivedName, 255);
        CopyP(account.login, win->mReceivedLogin, 255);
        Uint8 name[64], login[64];
        CopyP(account.name, name, 63);
        CopyP(account.login, login, 63);
        win->SetInfo(name, login, nullptr);
        // The reply tells only whether a password is set, so the box gets a dummy. DoSaveEditUser
        // later asks IsPasswordDummy to learn whether the user typed a new one.
        if (account.hasPassword)
            win->mViews.bulletPassText->SetDummyPassword();
        win->SetAccess(account.access);
        // The login names the account that will be changed, so it stays fixed for an existing
        // account. DoSaveEditUser relies on this when it sends the received login.
        UEditText::SetEditable(win->mViews.loginText->mText, false);
        UWindow::SetVisible(win->mWindow, windowShow_Front);
    } catch (...) {
        delete win;
        throw;
    }
    return win;
}

// Gathers the fields, sends a create or a change request depending on mIsNewUser, and closes the
// editor. An empty login is the one case that leaves it open, so that the user can correct it.
void CMyApplication::DoSaveEditUser(CMyEditUserWin* inWin)
{
    if (!inWin)
        return;
    Str255 name, login;
    Str31 password;
    inWin->GetInfo(name, login, password, 31);
    if (!inWin->mIsNewUser) {
        // what came from the server goes back whole; the login box cannot be edited
        CopyP(inWin->mReceivedLogin, login, 255);
        Uint8 shown[64];
        inWin->GetInfo(shown, nullptr, nullptr, 63);
        Uint8 received[64];
        CopyP(inWin->mReceivedName, received, 63);
        // The boxes show at most 63 bytes, so the shown name is compared with the received one cut
        // the same way. An untouched name of 100 bytes is therefore sent back with all 100. The
        // comparison starts at the length byte, so names of different lengths never match.
        if (std::memcmp(shown, received, shown[0] + 1) == 0)
            CopyP(inWin->mReceivedName, name, 255);
    }
    if (inWin->IsPasswordDummy()) {
        // The dummy itself must not become the password. An untouched box is sent as a string of
        // length 1 that holds a single zero byte.
        password[0] = 1;
        password[1] = 0;
    }
    if (!login[0]) {
        MsgBox(kBoxEmptyLogin);
        return;
    }
    SMyUserAccess access;
    inWin->GetAccess(access);
    if (mTpt && mIsConnected) {
        if (inWin->mIsNewUser)
            new CMyNewUserTask(name, login, password, access);
        else
            new CMySetUserTask(name, login, password, access);
    }
    std::memset(password, 0, sizeof(password));
    delete inWin;
}

void CMyApplication::DoCancelEditUser(CMyEditUserWin* inWin)
{
    delete inWin;
}

void CMyApplication::DoDeleteEditUser(CMyEditUserWin* inWin)
{
    if (!inWin || inWin->mIsNewUser)
        return;
    Str255 login;
    // The login is copied into a local because the box below runs the loop: the editor, and its
    // mReceivedLogin with it, may be gone by the time the request is made.
    CopyP(inWin->mReceivedLogin, login, 255);
    if (MsgBox(kBoxDeleteAccount, login) != 1)
        return;
    if (mTpt && mIsConnected)
        new CMyDeleteUserTask(login);
    // the box ran the loop: the editor may have been closed meanwhile
    if (IsWindowOpen(inWin))
        delete inWin;
}

// --- private chats

void CMyApplication::DoOpenPrivateChat()
{
    if (!mConnectedUsersWin)
        return;
    const Uint16 id = mConnectedUsersWin->mViews.list->GetSelectedUserID(nullptr);
    DoOpenPrivateChat(id);
}

void CMyApplication::DoOpenPrivateChat(CMyUserInfoWin* inWin)
{
    if (inWin)
        DoOpenPrivateChat(inWin->mUserID);
}

void CMyApplication::DoOpenPrivateChat(CMyChatWin* inWin)
{
    if (inWin)
        DoOpenPrivateChat(inWin->mViews.list->GetSelectedUserID(nullptr));
}

void CMyApplication::DoOpenPrivateChat(CMyPrivMsgWin* inWin)
{
    if (inWin)
        DoOpenPrivateChat(inWin->mUserID);
}

// The overloads above pass on whatever ID they find, and an ID of 0 for no selection stops here.
// The task takes a list of users, so the single ID is passed as a list of one.
void CMyApplication::DoOpenPrivateChat(Uint16 inUserID)
{
    if (!mIsConnected || !mIsAgreed || !mTpt || !inUserID)
        return;
    new CMyInviteNewChatTask(&inUserID, 1);
}

// A chat's notice that needs no reply; none without a connection.
static void SendChatNotice(TTransactObj* inTpt, Uint16 inType, Uint32 inChatID)
{
    if (!inTpt)
        return;
    StFieldData fields;
    UFieldData::AddInteger(fields, kFieldChatID, Int32(inChatID));
    UTransact::SendTransaction(inTpt, inType, fields);
}

// Sent only while there is a connection: the tear-down closes the chats after it dropped it.
void CMyApplication::DoClosePrivateChat(CMyChatWin* inWin)
{
    if (!inWin)
        return;
    // The ID is read before the window is deleted, since the notice that follows needs it and
    // inWin must not be read afterwards.
    const Uint32 chatID = inWin->mChatID;
    delete inWin;
    SendChatNotice(mTpt, kTranClosePrivateChat, chatID);
}

void CMyApplication::DoRejectChatInvite(CMyChatInviteWin* inWin)
{
    if (!inWin)
        return;
    const Uint32 chatID = inWin->mChatID;
    delete inWin;
    SendChatNotice(mTpt, kTranRejectChatInvite, chatID);
}

// Takes up an invitation: closes its window, opens the chat window and then asks the server to
// join.
void CMyApplication::DoAcceptChatInvite(CMyChatInviteWin* inWin)
{
    if (!inWin)
        return;
    const Uint32 chatID = inWin->mChatID;
    delete inWin;
    // The invitation is gone by now in either case. If a window for this chat is already open, no
    // second one is made, so GetChatWinByID keeps having one window per chat to find.
    if (GetChatWinByID(chatID) || !mTpt)
        return;
    auto* win = new CMyChatWin;
    try {
        _SetWinIcon(win->mWindow, kPrivateChatIconID);
        win->SetAutoBounds(windowPos_Center, 0);
        win->SetAutoBounds(windowPos_FreeSpot, 0);
        // The ID has to be set before the join task starts, because the chat's window is looked up
        // by it.
        win->mChatID = chatID;
        win->SetTextColor(mOptions.ColorPrivateChat);
        win->SetAccess();
        UWindow::SetVisible(win->mWindow, windowShow_Front);
    } catch (...) {
        delete win;
        throw;
    }
    // Joining comes last, when the window is complete. If building it throws, the server is never
    // asked to join a chat that has no window.
    new CMyJoinChatTask(chatID);
}

void CMyApplication::DoSetChatSubject(CMyChatWin* inWin)
{
    if (!inWin)
        return;
    // Only the ID is kept for the loop below. The chat window may close while the subject dialog
    // is open, and inWin is not used after the dialog has been filled.
    const Uint32 chatID = inWin->mChatID;
    CMyChatSubjectWin win;
    if (THdlObj* subject = inWin->mViews.subject->mText) {
        Uint8 text[256];
        // The old subject is cut to 255 bytes, the same limit that applies when the new one is
        // read back. It is selected whole, so that typing replaces it.
        const Uint32 n = UMemory::Read(subject, 0, text, std::min<Uint32>(UMemory::GetSize(subject), 255));
        win.mTextView->SetText(text, n);
        UEditText::SetSelect(win.mTextView->mText, 0, n);
    }
    UWindow::SetVisible(win.mWindow, windowShow_Front);
    for (;;) {
        win.ProcessModal();
        const Uint32 hit = win.GetHitID();
        if (hit == 2)
            return;
        if (hit != 1)
            continue;
        if (mIsConnected && mTpt) {
            Uint8 text[256];
            text[0] = Uint8(UEditText::GetText(win.mTextView->mText, text + 1, 255));
            StFieldData fields;
            UFieldData::AddInteger(fields, kFieldChatID, Int32(chatID));
            // An empty subject is sent by leaving the field out, so the request then carries the
            // chat ID alone.
            if (text[0])
                UFieldData::AddPString(fields, kFieldChatSubject, text);
            UTransact::SendTransaction(mTpt, kTranSetChatSubject, fields);
        }
        return;
    }
}

// --- broadcasts and the flat news

void CMyApplication::DoBroadcast()
{
    if (!mIsConnected || !mIsAgreed) {
        USound::Beep();
        return;
    }
    // The right is checked before the dialog opens, so nobody writes a text that could not be
    // sent.
    if (!HasGeneralPriv(kPrivBroadcast)) {
        DisplayStandardMessage(kServerMessageTitle, PStr("\x21" "You are not allowed to broadcast."), kIconCaution,
                               kSoundBeep);
        return;
    }
    CMyBroadcastWin win;
    UWindow::SetVisible(win.mWindow, windowShow_Front);
    for (;;) {
        win.ProcessModal();
        const Uint32 hit = win.GetHitID();
        if (hit == 2)
            return;
        if (hit != 1)
            continue;
        // The connection may have dropped while the dialog was open. The text is then given up and
        // no task is made.
        if (!mTpt || !mIsConnected)
            return;
        const std::string text = TextOf(win.mViews.msgText);
        if (text.empty()) {
            USound::Beep();
            continue;
        }
        new CMyBroadcastTask(text.data(), Uint32(text.size()));
        return;
    }
}

void CMyApplication::DoOldPostNewsWin()
{
    if (!mIsConnected || !mIsAgreed)
        return;
    if (!HasGeneralPriv(kPrivPostArticles)) {
        DisplayStandardMessage(kServerMessageTitle, PStr("\x21" "You are not allowed to post news."), kIconCaution,
                               kSoundBeep);
        return;
    }
    CMyEnterMsgWin win;
    UWindow::SetVisible(win.mWindow, windowShow_Front);
    for (;;) {
        win.ProcessModal();
        const Uint32 hit = win.GetHitID();
        if (hit == 2)
            return;
        if (hit != 1)
            continue;
        if (mTpt) {
            const std::string text = TextOf(win.mViews.msgText);
            new CMyOldPostNewsTask(text.data(), Uint32(text.size()));
        }
        return;
    }
}

// Asks the server only when no news window exists yet. Later calls bring the existing one forward,
// even if it was hidden by closing, since ProcessTran_NewMsg keeps it up to date.
void CMyApplication::DoShowOldNews()
{
    if (!mIsConnected || !mIsAgreed)
        return;
    if (mOldNewsWin) {
        UWindow::SetVisible(mOldNewsWin->mWindow, windowShow_Front);
        UWindow::BringToFront(mOldNewsWin->mWindow);
        return;
    }
    if (mTpt)
        new CMyGetOldNewsTask;
}

// Puts the whole news text into the window and makes the window first if there is none. The height
// is adjusted after the text is set because it depends on it, and the selection at 0 puts the
// insertion point at the start.
void CMyApplication::ShowOldNews(THdlObj* inText)
{
    if (!mOldNewsWin) {
        auto* win = new CMyOldNewsWin;
        try {
            Uint8 title[300];
            // Format is limited to 255 bytes although the buffer is larger, because the length has
            // to fit into the single byte title[0].
            title[0] = Uint8(UText::Format(title + 1, 255, "News (%#s)", mServerName));
            UWindow::SetTitle(win->mWindow, title);
            win->SetTextColor(mOptions.ColorNews);
            win->SetAutoBounds(windowPos_TopLeft, 1);
            UWindow::SetVisible(win->mWindow, windowShow_Front);
        } catch (...) {
            delete win;
            throw;
        }
        // The member is set only when the window is finished. If a step above throws, the window
        // is deleted and mOldNewsWin stays null, so it never points at a deleted window.
        mOldNewsWin = win;
    }
    mOldNewsWin->mTextView->SetTextHandle(inText);
    mOldNewsWin->mTextView->SetFullHeight();
    UEditText::SetSelect(mOldNewsWin->mTextView->mText, 0, 0);
}

void CMyApplication::ProcessTran_NewMsg(TFieldDataObj* inFields)
{
    // Without a news window there is nothing to update, and the sound is skipped as well. The next
    // DoShowOldNews fetches the full text.
    if (!mOldNewsWin)
        return;
    const Uint32 size = UFieldData::GetFieldSize(inFields, kFieldText);
    if (size) {
        std::string text(size, '\0');
        text.resize(UFieldData::GetField(inFields, kFieldText, text.data(), size));
        // A new posting goes in at position 0, above the older ones, so the newest news stands
        // first.
        mOldNewsWin->mTextView->InsertText(0, text.data(), Uint32(text.size()), false);
        mOldNewsWin->mTextView->SetFullHeight();
    }
    PlaySound(mOptions.SoundPrefs.news, 128);
}

// --- the hidden commands

Uint32 CMyApplication::SecretWordCheck(const Uint8* inWord)
{
    Uint8 word[256];
    CopyP(inWord, word, 255);
    // Lower-casing comes before the check, so a hidden word works in any mixture of capitals. The
    // length byte is left out of the conversion but not out of the CRC: a word of five letters is
    // checked over six bytes.
    UText::MakeLowercase(word + 1, word[0]);
    return UMemory::CRC(word, word[0] + 1u, kSecretStart);
}

void CMyApplication::DoSecret()
{
    CMySecretWin win;
    UWindow::SetVisible(win.mWindow, windowShow_Front);
    // Only the execute hit ends this loop. The word and value are then read into buffers of 32
    // bytes, each starting with its length.
    do
        win.ProcessModal();
    while (win.GetHitID() != kSecretExecuteHit);
    Uint8 word[32], value[32];
    win.GetInfo(word, value);
    RunSecretCommand(word, value);
}

// Returns true when the word is known, even if the command could do nothing because there is no
// connection or its value was turned down with a beep. An unknown word beeps and returns false.
bool CMyApplication::RunSecretCommand(const Uint8* inWord, const Uint8* inValue)
{
    const bool online = mIsConnected && mIsAgreed;
    // A missing value is replaced here, so the cases below can read value[0] without testing for
    // null.
    const Uint8* value = inValue ? inValue : PStr("");
    switch (SecretWordCheck(inWord)) {
        case secret_Totals: {
            if (!online || !mTpt)
                return true;
            if (mConnectStartSecs) {
                const Uint32 now = UDateTime::GetSeconds();
                // Adds the time since the last count and moves the start forward, so no second is
                // counted twice. With a start at 1000 and now at 1600, 600 is added; a second use
                // at 1700 adds only 100 more.
                mTotalSecsOnline += now - mConnectStartSecs;
                mConnectStartSecs = now;
            }
            // From this line on, online is the text buffer and hides the bool of the same name.
            // The connection test therefore has to stay above it.
            Uint8 down[32], up[32], chat[32], online[32];
            down[0] = Uint8(UText::SizeToText(mTotalBytesDownloaded, down + 1, 31, 1));
            up[0] = Uint8(UText::SizeToText(mTotalBytesUploaded, up + 1, 31, 1));
            chat[0] = Uint8(UText::SizeToText(mTotalChatBytes, chat + 1, 31, 2));
            online[0] = Uint8(UText::SecondsToText(mTotalSecsOnline, online + 1, 31));
            Uint8 line[256];
            const Uint32 n = UText::Format(line, sizeof(line), "%#s %#s, %#s uploaded, %#s chat, %#s online", down,
                                           mIsLeechMode ? PStr("\x07" "leeched") : PStr("\x0A" "downloaded"), up,
                                           chat, online);
            StFieldData fields;
            UFieldData::AddField(fields, kFieldText, line, n);
            UTransact::SendTransaction(mTpt, kTranChatSend, fields);
            return true;
        }
        case secret_IconFromValue: {
            const Int32 icon = UText::TextToInteger(value + 1, value[0]);
            // The icons 410 and 2019 can be had only through their own words, and 1000 to 1003 are
            // turned down altogether. The outer limits protect the cast below: 65536 would
            // otherwise turn into 0.
            if (icon == 410 || (icon >= 1000 && icon <= 1003) || icon == 2019 || icon < 0 || icon > 0xFFFF)
                USound::Beep();
            else
                mIconID = Uint16(icon);
            return true;
        }
        case secret_Icon410:
            mIconID = 410;
            return true;
        case secret_Icon2019:
            mIconID = 2019;
            return true;
        case secret_SendBuffer: {
            const Int32 kb = UText::TextToInteger(value + 1, value[0]);
            if (kb < 0 || Uint32(kb) > kMaxSendBufferKB) {
                USound::Beep();
                return true;
            }
            // The upper limit was checked above, so the product fits an Int32. A value of 64 gives
            // 65536 bytes, and a result below kMinSendBufferSize, such as that for 0, is raised to
            // it.
            const Uint32 bytes = std::max<Uint32>(Uint32(kb) * 1024, kMinSendBufferSize);
            // This command also works offline: the transport is then passed as null, and the size
            // is handed over all the same.
            URegularTransport::SetSendBufferSize(mTpt ? UTransact::GetTransport(mTpt) : nullptr, Int32(bytes));
            return true;
        }
        case secret_Joke: {
            if (!online || !mTpt)
                return true;
            StFieldData fields;
            UFieldData::AddInteger(fields, kFieldIconID, kJokeIconID);
            UFieldData::AddPString(fields, kFieldUserName, kJokeName);
            // The icon and name go out in the request only; mIconID keeps its value. mPorkMode is
            // set after the request has been handed over, so it stays unchanged if sending throws.
            UTransact::SendTransaction(mTpt, kTranClientUserInfo, fields);
            mPorkMode = true;
            return true;
        }
        case secret_ScrambleKey:
            SetChatScramKey(value);
            return true;
        case secret_LeechRating: {
            if (!online || !mTpt)
                return true;
            Uint8 line[256];
            Uint32 n;
            // The two zero cases are taken out before LeechRating is called, so it receives two
            // non-zero totals. With nothing uploaded the first text is used, even when nothing was
            // downloaded either.
            if (!mTotalBytesUploaded)
                n = UText::Format(line, sizeof(line), "announces a LEECH RATING of >>>> \xB0");
            else if (!mTotalBytesDownloaded)
                n = UText::Format(line, sizeof(line), "announces a LEECH RATING of >>>> -\xB0");
            else
                n = UText::Format(line, sizeof(line), "announces a LEECH RATING of >>>> %li",
                                  long(UMyMessages::LeechRating(mTotalBytesDownloaded, mTotalBytesUploaded)));
            StFieldData fields;
            // This field is what sets the line apart from the totals above, which go out through
            // the same transaction without it.
            UFieldData::AddInteger(fields, kFieldMsgKind, 1);
            UFieldData::AddField(fields, kFieldText, line, n);
            UTransact::SendTransaction(mTpt, kTranChatSend, fields);
            return true;
        }
    }
    USound::Beep();
    return false;
}
