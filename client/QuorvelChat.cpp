// Chat and the users online: the server's chat lines, invitations, members and subjects, joins,
// changes and leaves, the online users list and the chat windows' lines about them.
#include "Quorvel.h"
#include "CMyChatInviteWin.h"
#include "CMyChatWin.h"
#include "CMyNewToolbarWin.h"
#include "CMyOldNewsWin.h"
#include "CMyUserInfoWin.h"
#include "CMyUserListWin.h"
#include "CStaticViews.h"
#include "UApplication.h"
#include "UDateTime.h"
#include "UFieldData.h"
#include "UText.h"
#include "UTransact.h"
#include "UWindow.h"

#include <cstdarg>
#include <cstring>
#include <vector>

namespace {

// These numbers go to PlaySound beside the user's setting for the event. A rename has no number of
// its own and uses kSoundChat.
enum : Int32 {
    kSoundChat = 129,
    kSoundJoin = 130,
    kSoundLeave = 131,
    kSoundChatInvite = 136
};

// Servers from this version on apply the user's refusal of private chats themselves.
constexpr Uint16 kServerVersRefusesChat = 151;
constexpr Uint32 kDateTimeFormat = 33;

// Where a join, leave or date line goes: the public chat spaces its words apart differently.
struct SMyChatTexts {
    // Each format takes one length-prefixed string for its %#s.
    const char* joined;
    const char* left;
    const char* date;
};
// The leading CR puts each notice on a line of its own in the transcript.
const SMyChatTexts kPublicTexts = {"\r <<<   %#s has joined   >>>", "\r <<<   %#s has left   >>>", "\r <<<   %#s    >>>"};
const SMyChatTexts kPrivateTexts = {"\r <<< %#s has joined the chat >>>", "\r <<<  %#s has left the chat  >>>",
                                    "\r <<<    %#s     >>>"};
// Takes two names, the old one first. The old one comes from a list row, the new one from the
// notice.
const char kRenamedText[] = "\r <<< %#s is now known as %#s >>>";

// The compiler does not check the arguments against the format, so they must match it in number
// and type. The buffer's size goes along because a rename can outgrow it: an old name of 63 bytes
// and a new one of 255 are more than 255 together.
void AppendFormatted(const SMyTranscript& inTo, const char* inFormat, ...)
{
    Uint8 line[255];
    va_list args;
    va_start(args, inFormat);
    const Uint32 n = UText::FormatArg(line, sizeof(line), inFormat, args);
    va_end(args);
    inTo.Append(line, n);
}

// The user's fields of a change notice (117, 301): the name as sent, at most 255 bytes.
struct SMyUserNotice {
    Uint16 id;
    Int16 icon;
    Uint16 flags;
    Str255 name;

    explicit SMyUserNotice(TFieldDataObj* inFields)
        : id(Uint16(UFieldData::GetInteger(inFields, kFieldUserID))),
          icon(Int16(UFieldData::GetInteger(inFields, kFieldIconID))),
          flags(Uint16(UFieldData::GetInteger(inFields, kFieldUserFlags)))
    {
        UFieldData::GetPString(inFields, kFieldUserName, name, sizeof(name));
    }
};

// Rows keep 63 bytes of a name: a name is changed only when those differ.
bool NameChanged(const Uint8* inOld, const Uint8* inNew)
{
    // The new name is cut as a row cuts it before the two are compared. A name of 80 bytes is kept
    // as 63; compared whole, it would differ from its own row and every notice would look like a
    // rename. A change in byte 70 alone counts as none.
    const Uint32 n = inNew[0] < kMaxUserRowName ? inNew[0] : kMaxUserRowName;
    return inOld[0] != n || std::memcmp(inOld + 1, inNew + 1, n) != 0;
}

// A user changed in a list: true when the row was there; the old name (64 bytes) comes back.
bool UpdateListed(CMyUserListView* inList, const SMyUserNotice& inUser, Uint8* outOldName)
{
    return inList->UpdateUser(inUser.id, inUser.icon, inUser.flags, inUser.name + 1, inUser.name[0], outOldName);
}

// The join or leave line, and the date line after it, as the options ask.
void AppendJoinOrLeave(const SMyOptions& inOptions, const SMyTranscript& inTo, const SMyChatTexts& inTexts,
                       bool inJoined, const Uint8* inName)
{
    // The date line hangs on the join or leave line: with bShowJoinLeaveInChat off, bShowDateTime
    // adds nothing.
    if (!inOptions.bShowJoinLeaveInChat)
        return;
    AppendFormatted(inTo, inJoined ? inTexts.joined : inTexts.left, inName);
    if (!inOptions.bShowDateTime)
        return;
    Uint8 date[64];
    // The text starts at byte 1 and its length goes into byte 0, which makes the string that %#s
    // expects. With at most 63 characters the length fits its byte.
    date[0] = Uint8(UDateTime::DateToText(date + 1, sizeof(date) - 1, kDateTimeFormat));
    AppendFormatted(inTo, inTexts.date, date);
}

// A text field's bytes, whole.
std::vector<Uint8> FieldBytes(TFieldDataObj* inFields, Uint16 inID)
{
    // The buffer is made as large as the field and then set to the number of bytes GetField
    // reports. An empty field is not read at all, since an empty vector may have no data pointer.
    std::vector<Uint8> bytes(UFieldData::GetFieldSize(inFields, inID));
    if (!bytes.empty())
        bytes.resize(UFieldData::GetField(inFields, inID, bytes.data(), Uint32(bytes.size())));
    return bytes;
}

} // namespace

// --- windows

CMyChatWin* CMyApplication::GetChatWinByID(Uint32 inChatID)
{
    return CMyChatWin::FindByID(inChatID);
}

bool CMyApplication::IsPublicChatShown() const
{
    // The window can exist and be hidden, so both are tested; callers may use mChatWin without a
    // null test once this is true.
    return mChatWin && UWindow::IsVisible(mChatWin->mWindow);
}

Uint32 CMyApplication::GetOnlineUserCount() const
{
    return mConnectedUsersWin ? mConnectedUsersWin->mViews.list->GetItemCount() : 0;
}

void CMyApplication::SetOnlineUsers(TFieldDataObj* inFields)
{
    if (!mConnectedUsersWin)
        return;
    // The fields hold a whole new list, so the old rows go first.
    mConnectedUsersWin->mViews.list->DeleteAll();
    try {
        mConnectedUsersWin->mViews.list->AddListFromFields(inFields);
    } catch (...) {
        // The rows have changed even when adding fails part way, so the info bar is refreshed
        // before the error goes on.
        RefreshInfoBar();
        throw;
    }
    RefreshInfoBar();
}

void CMyApplication::RefreshInfoBar()
{
    if (mToolsWin)
        mToolsWin->UpdateInfoBar();
}

// --- the transactions

void CMyApplication::ProcessTran_ChatMsg(TFieldDataObj* inFields)
{
    const Uint32 chatID = Uint32(UFieldData::GetInteger(inFields, kFieldChatID));
    // Chat ID 0 stands for the public chat: win stays null for it, and the code below reads a null
    // win as public.
    CMyChatWin* win = chatID ? GetChatWinByID(chatID) : nullptr;
    // lines that arrive while the public chat is hidden are not kept
    if (chatID ? !win : !IsPublicChatShown())
        return;
    std::vector<Uint8> text = FieldBytes(inFields, kFieldText);
    if (text.empty())
        return;
    Uint32 length = Uint32(text.size());
    // Only public lines are tried, as private ones are sent unscrambled. ChatUnscram works in
    // place and takes the marker off the length: 10 bytes come back as 9, and the vector must
    // follow. When it returns false the text is shown as it came.
    if (!win && ChatUnscram(text.data(), length))
        text.resize(length);
    (win ? win->Transcript() : mChatWin->Transcript()).Append(text.data(), Uint32(text.size()));
    PlaySound(mOptions.SoundPrefs.chat, kSoundChat);
}

void CMyApplication::ProcessTran_InviteToChat(TFieldDataObj* inFields)
{
    const Uint32 chatID = Uint32(UFieldData::GetInteger(inFields, kFieldChatID));
    Str255 name;
    UFieldData::GetPString(inFields, kFieldUserName, name, sizeof(name));
    // For an older server the refusal is made here: a reject goes back and the method returns
    // before any sound or window. DoConnect sets mServerVers to 0, which also counts as older.
    if (mServerVers < kServerVersRefusesChat && RefuseChatInvite(inFields)) {
        StFieldData fields;
        UFieldData::AddInteger(fields, kFieldChatID, Int32(chatID));
        if (mTpt)
            UTransact::SendTransaction(mTpt, kTranRejectChatInvite, fields);
        return;
    }
    PlaySound(mOptions.SoundPrefs.chatInvite, kSoundChatInvite);
    UApplication::ShowWantsAttention();
    // No member keeps this window; CloseChatWindows finds it in gWindowList by its type.
    auto* win = new CMyChatInviteWin;
    win->mChatID = chatID;
    win->mNameLabel->SetText(name + 1, name[0]);
    UWindow::SetVisible(win->mWindow, windowShow_Front);
}

// One notice serves for changes and joins: a user ID that the chat's list already has is updated,
// any other is added as a joining user.
void CMyApplication::ProcessTran_NotifyChatChangeUser(TFieldDataObj* inFields)
{
    CMyChatWin* win = GetChatWinByID(Uint32(UFieldData::GetInteger(inFields, kFieldChatID)));
    if (!win)
        return;
    const SMyUserNotice user(inFields);
    CMyUserListView* list = win->mViews.list;
    // Asked before the row is added, because the longer list may no longer be at its bottom
    // afterwards. A user who has scrolled up is left there.
    const bool atBottom = list->IsScrolledToBottom();
    Uint8 oldName[64];
    // A new icon or new flags change the row silently; only a new name brings a line and a sound.
    if (UpdateListed(list, user, oldName)) {
        if (NameChanged(oldName, user.name)) {
            AppendFormatted(win->Transcript(), kRenamedText, oldName, user.name);
            PlaySound(mOptions.SoundPrefs.chat, kSoundChat);
        }
        return;
    }
    list->AddUser(user.id, user.icon, user.flags, user.name + 1, user.name[0]);
    PlaySound(mOptions.SoundPrefs.join, kSoundJoin);
    if (atBottom)
        list->ScrollToBottom();
    AppendJoinOrLeave(mOptions, win->Transcript(), kPrivateTexts, true, user.name);
}

void CMyApplication::ProcessTran_NotifyChatDeleteUser(TFieldDataObj* inFields)
{
    CMyChatWin* win = GetChatWinByID(Uint32(UFieldData::GetInteger(inFields, kFieldChatID)));
    if (!win)
        return;
    Uint8 name[64];
    // The name for the leave line comes from the deleted row, not from the notice. An ID that is
    // not listed ends here, so a repeated notice gives no second line or sound.
    if (!win->mViews.list->DeleteUserByID(Uint16(UFieldData::GetInteger(inFields, kFieldUserID)), name))
        return;
    PlaySound(mOptions.SoundPrefs.leave, kSoundLeave);
    AppendJoinOrLeave(mOptions, win->Transcript(), kPrivateTexts, false, name);
}

void CMyApplication::ProcessTran_NotifyChatSubject(TFieldDataObj* inFields)
{
    CMyChatWin* win = GetChatWinByID(Uint32(UFieldData::GetInteger(inFields, kFieldChatID)));
    if (!win)
        return;
    Str255 subject;
    UFieldData::GetPString(inFields, kFieldChatSubject, subject, sizeof(subject));
    win->SetSubject(subject);
}

void CMyApplication::ProcessTran_NotifyChangeUser(TFieldDataObj* inFields)
{
    if (!mConnectedUsersWin)
        return;
    const SMyUserNotice user(inFields);
    CMyUserListView* list = mConnectedUsersWin->mViews.list;
    const bool atBottom = list->IsScrolledToBottom();
    Uint8 oldName[64];
    if (UpdateListed(list, user, oldName)) {
        if (IsPublicChatShown() && NameChanged(oldName, user.name)) {
            AppendFormatted(mChatWin->Transcript(), kRenamedText, oldName, user.name);
            PlaySound(mOptions.SoundPrefs.chat, kSoundChat);
        }
        // The private chats get the change too, each compared with the old name of its own row, as
        // oldName is filled anew per window. A chat whose row already has the new name writes no
        // second line. The cast needs gList to hold nothing but CMyChatWin objects.
        for (CLink* link = gList.mHead; link; link = link->mNext) {
            auto* win = static_cast<CMyChatWin*>(link);
            if (UpdateListed(win->mViews.list, user, oldName) && NameChanged(oldName, user.name))
                AppendFormatted(win->Transcript(), kRenamedText, oldName, user.name);
        }
        return;
    }
    list->AddUser(user.id, user.icon, user.flags, user.name + 1, user.name[0]);
    PlaySound(mOptions.SoundPrefs.join, kSoundJoin);
    if (atBottom)
        list->ScrollToBottom();
    if (IsPublicChatShown())
        AppendJoinOrLeave(mOptions, mChatWin->Transcript(), kPublicTexts, true, user.name);
    // Only a join gets this far; a change has returned above with the number of rows unchanged.
    RefreshInfoBar();
}

void CMyApplication::ProcessTran_NotifyDeleteUser(TFieldDataObj* inFields)
{
    Uint8 name[64];
    // The users list supplies the name, so without its window, or for an ID not in it, there is
    // neither line nor sound.
    if (mConnectedUsersWin &&
        mConnectedUsersWin->mViews.list->DeleteUserByID(Uint16(UFieldData::GetInteger(inFields, kFieldUserID)), name)) {
        if (IsPublicChatShown())
            AppendJoinOrLeave(mOptions, mChatWin->Transcript(), kPublicTexts, false, name);
        // Heard even while the public chat is hidden, unlike the sound of a rename.
        PlaySound(mOptions.SoundPrefs.leave, kSoundLeave);
    }
    RefreshInfoBar();
}

// --- the connection's states

void CMyApplication::ShowUsersNotConnected()
{
    if (!mConnectedUsersWin)
        return;
    mConnectedUsersWin->DisableIcons();
    mConnectedUsersWin->mViews.list->DeleteAll();
}

// Private chats and invitations belong to the connection that ends.
void CMyApplication::CloseChatWindows()
{
    // The loop relies on the window's destructor to unlink it from gList; otherwise the head would
    // stay a deleted object.
    while (gList.mHead)
        delete static_cast<CMyChatWin*>(gList.mHead);
    // Counted down because a deleted window leaves the list and the later items move up. With item
    // 3 of 5 gone, the old item 4 becomes item 3, which has been looked at already.
    for (Uint32 i = gWindowList.mCount; i >= 1; i--)
        if (auto* win = dynamic_cast<CMyChatInviteWin*>(gWindowList.GetItem(i)))
            delete win;
    // the connection's other windows go with it
    while (mUserInfoWinList.GetItem(1))
        delete mUserInfoWinList.GetItem(1);
    delete mOldNewsWin;
    mOldNewsWin = nullptr;
}

void CMyApplication::ReadChatRights()
{
    if (mConnectedUsersWin)
        mConnectedUsersWin->SetAccess();
    for (CLink* link = gList.mHead; link; link = link->mNext)
        static_cast<CMyChatWin*>(link)->SetAccess();
}
