// Message and command dispatch: the client's queued messages, keyboard shortcuts and window hits; privileges and standard boxes.
#include "Quorvel.h"
#include "CMsgWin.h"
#include "CMyChatWin.h"
#include "CMyConnectedInfoView.h"
#include "CMyNewToolbarWin.h"
#include "MsgBox.h"
#include "QuorvelCommands.h"
#include "QuorvelMessages.h"
#include "UKeyboard.h"
#include "UTransact.h"

#include <cstring>

// --- the message boxes of this file
enum {
    kBoxTransferFailed = 128,
    kBoxConnectionLost = 131,
    kBoxDisconnected = 143,
    kBoxBadVersion = 146
};

constexpr Int16 kIconInformation = 1001;
constexpr Int16 kIconCaution = 1002;
constexpr Int16 kSoundBeep = 1;
constexpr Int16 kSoundAdminMessage = 132;

// The first byte is the length, 0x0E for the 14 characters after it, so a changed title needs a
// changed byte. The escape stands in a literal of its own because joined to "Administrator", in
// the title below, it would take the A as a further hex digit.
static const Uint8 kServerMessageTitle[] = "\x0E" "Server Message";
static const Uint8 kAdminMessageTitle[] = "\x15" "Administrator Message";

// A length-prefixed text carried by a message, believed only as far as the message goes.
static void ReadMessageText(const void* inData, Uint32 inDataSize, Uint8* outText)
{
    const Uint8* data = static_cast<const Uint8*>(inData);
    Uint32 length = inDataSize && data ? data[0] : 0;
    // A claimed length that runs past the block is cut to what really follows the length byte: 200
    // claimed in a 10-byte message gives 9. An empty or null message gives 0. The result is thus a
    // valid string in each case, and with at most 255 characters it fits a Str255.
    if (length + 1 > inDataSize)
        length = inDataSize ? inDataSize - 1 : 0;
    outText[0] = Uint8(length);
    if (length)
        std::memcpy(outText + 1, data + 1, length);
}

static bool IsAltHeld(Uint32 inMods)
{
    return (inMods & mod_Alt) != 0;
}

// Return in a send box: plain (type 1) or with Alt (type 2, an action line); typing is neither.
static bool IsSendHit(const SHitMsgData& inInfo)
{
    return inInfo.type == hitType_Activate || inInfo.type == hitType_AltActivate;
}

// --- queued messages

void CMyApplication::HandleMessage(void* inObject, Uint32 inMsg, const void* inData, Uint32 inDataSize)
{
    // Any number in this range leads to the same ProcessAll call. Sender and data are not looked
    // at, so these messages work as mere wake-up calls for the tasks.
    if (inMsg >= kMsgProcessFirst && inMsg <= kMsgProcessLast) {
        ProcessAll();
        return;
    }
    Str255 text;
    switch (inMsg) {
        case kMsgServerMessage:
            ReadMessageText(inData, inDataSize, text);
            // A text that comes out empty shows no box at all.
            if (text[0])
                DisplayStandardMessage(kServerMessageTitle, text, kIconCaution, kSoundBeep);
            break;
        case kMsgConnectionLost:
            MsgBox(kBoxConnectionLost);
            break;
        case kMsgAdminMessage:
            ReadMessageText(inData, inDataSize, text);
            if (text[0])
                DisplayStandardMessage(kAdminMessageTitle, text, kIconInformation, kSoundAdminMessage);
            break;
        case kMsgTransferFailed:
            MsgBox(kBoxTransferFailed);
            break;
        case kMsgServerDisconnect:
            // The text is copied into the local buffer before the disconnect, so the box can still
            // show it whatever DoDisconnect tears down.
            ReadMessageText(inData, inDataSize, text);
            DoDisconnect();
            MsgBox(kBoxDisconnected, text);
            break;
        case kMsgBadVersion:
            MsgBox(kBoxBadVersion);
            break;
        case kMsgDisagreed:
            DoDisconnect();
            break;
        case kMsgOpenURL:
            DoGoQuorvelURL(inData, inDataSize);
            break;
        case kMsgShowBanner:
            DoShowBannerToolbar(false);
            break;
        case kMsgShowCommunityBanner:
            DoShowBannerToolbar(true);
            break;
        case kMsgShowServerBanner:
            DoShowServerBannerToolbar();
            break;
        case kMsgUpdateVersion:
            OfferUpdate();
            break;
        case kMsgShowAgreement:
            DoShowAgreement();
            break;
        case kMsgShowAbout:
            DoAbout();
            break;
        case kMsgShowWizard:
            // not inside the about box's modal run: its closing would wait under the wizard
            if (mInAbout)
                mWizardAfterAbout = true;
            else
                DoWizard();
            break;
        default:
            // Numbers not known here belong to the base class, which would not see them without
            // this call.
            CApplication::HandleMessage(inObject, inMsg, inData, inDataSize);
    }
}

// --- keyboard shortcuts: on the front window

void CMyApplication::KeyCommand(Uint32 inCmd, const SKeyMsgData& inInfo)
{
    // News commands are offered first, then file commands; a true result ends the dispatch, so an
    // id taken by either does not reach the switch. A key press has no hit type of its own and is
    // passed on as hitType_Activate.
    if (NewsCommand(CWindow::GetFront(windowLayer_Document), inCmd, inInfo.mods, hitType_Activate))
        return;
    if (FileKeyCommand(inCmd, inInfo))
        return;
    switch (inCmd) {
        case kCmdConnect:
            DoShowConnect(nullptr, nullptr, nullptr, false);
            break;
        case kCmdQuit:
            UserQuit();
            break;
        case kCmdOptions:
            DoOptions();
            break;
        case kCmdShowChat:
            DoShowChatWin();
            break;
        case kCmdShowTasks:
            DoShowTasksWin();
            break;
        case kCmdShowUsers:
            DoShowConnectedUsersWin();
            break;
        case kCmdClose:
            DoCloseWindow(CWindow::GetFront(windowLayer_Document));
            break;
        case kCmdCloseFileWindows:
            DoCloseAllFileWindows();
            break;
    }
}

// --- window hits: on the window that sent them

void CMyApplication::WindowHit(CWindow* inWin, const SHitMsgData& inInfo)
{
    // The file commands get the first claim on a hit, ahead of the news commands, the reverse of
    // KeyCommand. A true result has to stop the dispatch here, or one hit could be handled twice.
    if (FileWindowHit(inWin, inInfo))
        return;
    // The modifier keys sit in the low 16 bits of param, so the upper bits are masked off before
    // the mod_ bits are tested.
    const Uint32 mods = inInfo.param & 0xFFFF;
    if (NewsCommand(inWin, inInfo.id, mods, inInfo.type))
        return;
    switch (inInfo.id) {
        case kCmdConnect:
            DoShowConnect(nullptr, nullptr, nullptr, false);
            break;
        case kCmdDisconnect:
            // Alt turns the disconnect button into a connect button, and nothing is disconnected
            // here in that case.
            if (IsAltHeld(mods))
                DoShowConnect(nullptr, nullptr, nullptr, false);
            else
                DoDisconnect();
            break;
        case kCmdQuit:
            UserQuit();
            break;
        case kCmdKillTask:
            DoStopTask();
            break;
        case kCmdDismiss:
            // inWin is gone after this line, so nothing that runs later in this method may touch
            // it.
            delete inWin;
            break;
        case kCmdBeginTask:
            DoStartTask();
            break;
        case kCmdChatSend:
            if (IsSendHit(inInfo))
                DoChatSend(inInfo.type == hitType_AltActivate);
            break;
        case kCmdPrivChatSend:
            if (IsSendHit(inInfo))
                DoPrivChatSend(dynamic_cast<CMyChatWin*>(inWin), inInfo.type == hitType_AltActivate);
            break;
        case kCmdChatUserList:
            if (inInfo.type == hitType_Drop)
                InviteDroppedUser(inInfo);
            break;
        case kCmdNextAd:
            GetRemoteBanner();
            break;
        case kCmdConnectInfo:
            // The toolbar window may not exist, and the hit is then dropped.
            if (mToolsWin)
                mToolsWin->mViews.connectInfo->ShowAltText();
            break;
        case kCmdOptions:
            DoOptions();
            break;
        case kCmdShowChat:
            // With Alt the button empties the transcript and opens nothing; without a chat window
            // there is nothing to clear.
            if (IsAltHeld(mods)) {
                if (mChatWin)
                    mChatWin->Transcript().Clear();
            } else {
                DoShowChatWin();
            }
            break;
        case kCmdShowTasks:
            DoShowTasksWin();
            break;
        case kCmdShowUsers:
            DoShowConnectedUsersWin();
            break;
        case kCmdAbout:
            DoAbout();
            break;
        case kCmdCloseWindow:
            DoCloseWindow(inWin);
            break;
        case kCmdCustToolbar:
            // The whole param goes along, not the masked keys, so the action also gets its upper
            // bits.
            DoCustToolbarAction(inInfo.param);
            break;
    }
}

// A user dragged onto a private chat's list: the hit's data holds the user id and the chat
// id, each 4 bytes in machine order; both go out as field integers.
void CMyApplication::InviteDroppedUser(const SHitMsgData& inInfo)
{
    // The size is tested before the two copies below read 8 bytes. Without a connection, an
    // accepted agreement and a transport the drop is ignored silently.
    if (!mIsConnected || !mIsAgreed || !mTpt || inInfo.dataSize < 8)
        return;
    Uint32 userID, chatID;
    // Copied bytewise rather than read through a cast pointer, since the hit's data need not be
    // aligned for a Uint32.
    std::memcpy(&userID, inInfo.data, 4);
    std::memcpy(&chatID, inInfo.data + 4, 4);
    StFieldData fields;
    UFieldData::AddInteger(fields, kFieldUserID, Int32(userID));
    UFieldData::AddInteger(fields, kFieldChatID, Int32(chatID));
    UTransact::SendTransaction(mTpt, kTranInviteToChat, fields);
}

// --- privileges

bool CMyApplication::HasGeneralPriv(Uint32 inPriv) const
{
    // General, folder and bundle privileges are all looked up in the same mMyAccess, so the three
    // methods give the same answer for the same number.
    return UMyProtocol::HasPriv(mMyAccess, inPriv);
}

bool CMyApplication::HasFolderPriv(Uint32 inPriv) const
{
    return UMyProtocol::HasPriv(mMyAccess, inPriv);
}

bool CMyApplication::HasBundlePriv(Uint32 inPriv) const
{
    return UMyProtocol::HasPriv(mMyAccess, inPriv);
}

// --- standard boxes

void CMyApplication::DisplayStandardMessage(const Uint8* inTitle, const Uint8* inText, Int16 inIcon, Int16 inSound)
{
    SMsgBox box;
    // Clearing the structure first gives the fields not set below a zero instead of whatever was
    // on the stack.
    std::memset(&box, 0, sizeof(box));
    box.icon = inIcon;
    box.sound = inSound;
    box.title = inTitle;
    box.message = inText;
    MsgBox(box);
}

void CMyApplication::ShowStandardMessage(TFieldDataObj* inFields, const Uint8* inTitle, bool inWithSound)
{
    Str255 text;
    // The size is that of the whole buffer, length byte included. A reply that yields no text
    // leads to no box.
    UFieldData::GetPString(inFields, kFieldText, text, sizeof(text));
    if (text[0])
        DisplayStandardMessage(inTitle, text, kIconInformation, inWithSound ? kSoundAdminMessage : 0);
}
