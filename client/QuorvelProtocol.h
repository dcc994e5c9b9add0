// The server protocol's transaction types, field ids and privileges, and the encodings of its fields.
#pragma once

#include "Types.h"
#include "UDateTime.h"
#include "UFieldData.h"

// --- transaction types (request: the client awaits a reply; notice: sent without one;
// push: the server sends it on its own)

constexpr Uint16 kTranGetOldNews = 101;             // request
constexpr Uint16 kTranNewMsg = 102;                 // push
constexpr Uint16 kTranOldPostNews = 103;            // request
constexpr Uint16 kTranServerMsg = 104;              // push
constexpr Uint16 kTranChatSend = 105;               // notice
constexpr Uint16 kTranChatMsg = 106;                // push
constexpr Uint16 kTranLogin = 107;                  // request
constexpr Uint16 kTranSendPrivMsg = 108;            // request
constexpr Uint16 kTranShowAgreement = 109;          // push
constexpr Uint16 kTranDisconnectUser = 110;         // request
constexpr Uint16 kTranDisconnectMsg = 111;          // push
constexpr Uint16 kTranInviteNewChat = 112;          // request
constexpr Uint16 kTranInviteToChat = 113;           // push, and notice
constexpr Uint16 kTranRejectChatInvite = 114;       // notice
constexpr Uint16 kTranJoinChat = 115;               // request
constexpr Uint16 kTranClosePrivateChat = 116;       // notice
constexpr Uint16 kTranNotifyChatChangeUser = 117;   // push
constexpr Uint16 kTranNotifyChatDeleteUser = 118;   // push
constexpr Uint16 kTranNotifyChatSubject = 119;      // push
constexpr Uint16 kTranSetChatSubject = 120;         // notice
constexpr Uint16 kTranAgreed = 121;                 // request
constexpr Uint16 kTranServerBanner = 122;           // push
constexpr Uint16 kTranGetFileList = 200;            // request
constexpr Uint16 kTranDownloadFile = 202;           // request
constexpr Uint16 kTranUploadFile = 203;             // request
constexpr Uint16 kTranDeleteFile = 204;             // request
constexpr Uint16 kTranNewFolder = 205;              // request
constexpr Uint16 kTranGetFileInfo = 206;            // request
constexpr Uint16 kTranSetFileInfo = 207;            // request
constexpr Uint16 kTranMoveFile = 208;               // request
constexpr Uint16 kTranMakeFileAlias = 209;          // request
constexpr Uint16 kTranDownloadFldr = 210;           // request
constexpr Uint16 kTranDownloadInfo = 211;           // push
constexpr Uint16 kTranDownloadBanner = 212;         // request
constexpr Uint16 kTranUploadFldr = 213;             // request
constexpr Uint16 kTranGetOnlineUsers = 300;         // request
constexpr Uint16 kTranNotifyChangeUser = 301;       // push
constexpr Uint16 kTranNotifyDeleteUser = 302;       // push
constexpr Uint16 kTranGetClientInfo = 303;          // request
constexpr Uint16 kTranClientUserInfo = 304;         // notice
constexpr Uint16 kTranNewUser = 350;                // request
constexpr Uint16 kTranDeleteUser = 351;             // request
constexpr Uint16 kTranOpenUser = 352;               // request
constexpr Uint16 kTranSetUser = 353;                // request
constexpr Uint16 kTranUserAccess = 354;             // push
constexpr Uint16 kTranUserBroadcast = 355;          // request, and push
constexpr Uint16 kTranGetNewsCatList = 370;         // request
constexpr Uint16 kTranGetNewsArtList = 371;         // request
constexpr Uint16 kTranDeleteNewsFldrItem = 380;     // request
constexpr Uint16 kTranNewNewsFldr = 381;            // request
constexpr Uint16 kTranNewNewsCat = 382;             // request
constexpr Uint16 kTranGetNewsArticleData = 400;     // request
constexpr Uint16 kTranPostNewsTextArticle = 410;    // request
constexpr Uint16 kTranNewsDeleteArtic = 411;        // request

// The whole flat news can be long in coming.
constexpr Uint32 kGetOldNewsReplyTimeout = 400000;  // ms

// --- field ids (the encoding of each in its comment)

constexpr Uint16 kFieldServerError = 100;               // text
constexpr Uint16 kFieldText = 101;                      // text
constexpr Uint16 kFieldUserName = 102;                  // text
constexpr Uint16 kFieldUserID = 103;                    // integer
constexpr Uint16 kFieldIconID = 104;                    // integer
constexpr Uint16 kFieldUserLogin = 105;                 // text, or complemented text
constexpr Uint16 kFieldUserPassword = 106;              // complemented text
constexpr Uint16 kFieldRefNum = 107;                    // integer
constexpr Uint16 kFieldTotalSize = 108;                 // integer
constexpr Uint16 kFieldMsgKind = 109;                   // integer
constexpr Uint16 kFieldUserAccess = 110;                // privilege bitmap (SMyUserAccess)
constexpr Uint16 kFieldUserFlags = 112;                 // integer
constexpr Uint16 kFieldOptions = 113;                   // integer
constexpr Uint16 kFieldChatID = 114;                    // integer
constexpr Uint16 kFieldChatSubject = 115;               // text
constexpr Uint16 kFieldWaitingCount = 116;              // integer
constexpr Uint16 kFieldBannerImage = 151;               // bytes
constexpr Uint16 kFieldBannerType = 152;                // integer or four-character code
constexpr Uint16 kFieldBannerURL = 153;                 // text
constexpr Uint16 kFieldNoAgreement = 154;               // integer
constexpr Uint16 kFieldVersion = 160;                   // integer
constexpr Uint16 kFieldCommunityBannerID = 161;         // integer
constexpr Uint16 kFieldServerName = 162;                // text
constexpr Uint16 kFieldFileListEntry = 200;             // file list entry (SMyFileListEntry)
constexpr Uint16 kFieldFileName = 201;                  // text
constexpr Uint16 kFieldFilePath = 202;                  // path data
constexpr Uint16 kFieldResumeData = 203;                // bytes
constexpr Uint16 kFieldTransferOptions = 204;           // integer
constexpr Uint16 kFieldFileTypeText = 205;              // text
constexpr Uint16 kFieldFileCreatorText = 206;           // text
constexpr Uint16 kFieldFileSize = 207;                  // integer
constexpr Uint16 kFieldFileCreatedDate = 208;           // date stamp
constexpr Uint16 kFieldFileModifiedDate = 209;          // date stamp
constexpr Uint16 kFieldFileComment = 210;               // text
constexpr Uint16 kFieldFileNewName = 211;               // text
constexpr Uint16 kFieldFileNewPath = 212;               // path data
constexpr Uint16 kFieldFileTypeCode = 213;              // four bytes
constexpr Uint16 kFieldQuotedText = 214;                // text
constexpr Uint16 kFieldAutomaticResponse = 215;         // text
constexpr Uint16 kFieldFolderItemCount = 220;           // integer
constexpr Uint16 kFieldUserListEntry = 300;             // user list entry (SMyUserListEntry)
constexpr Uint16 kFieldNewsCatNameItem = 320;           // bytes
constexpr Uint16 kFieldNewsArtListData = 321;           // bytes
constexpr Uint16 kFieldNewsCatName = 322;               // text
constexpr Uint16 kFieldNewsCatInfoItem = 323;           // bytes
constexpr Uint16 kFieldNewsPath = 325;                  // path data
constexpr Uint16 kFieldNewsArticleID = 326;             // integer
constexpr Uint16 kFieldNewsArticleFlavor = 327;         // text
constexpr Uint16 kFieldNewsArticleTitle = 328;          // text
constexpr Uint16 kFieldNewsArticlePoster = 329;         // text
constexpr Uint16 kFieldNewsArticleDate = 330;           // date stamp
constexpr Uint16 kFieldNewsArticlePrevID = 331;         // integer
constexpr Uint16 kFieldNewsArticleNextID = 332;         // integer
constexpr Uint16 kFieldNewsArticleData = 333;           // text
constexpr Uint16 kFieldNewsArticleFlags = 334;          // integer
constexpr Uint16 kFieldNewsArticleParentID = 335;       // integer
constexpr Uint16 kFieldNewsArticleFirstChildID = 336;   // integer
constexpr Uint16 kFieldNewsDeleteReplies = 337;         // integer

// --- values carried in fields

constexpr Int32 kMyProtocolVersion = 151;       // field 160 of the login
constexpr Int32 kMyTransferResume = 1;          // field 204
constexpr Int32 kMyTransferView = 2;            // field 204
constexpr Uint32 kMyFolderType = 'fldr';        // type of a folder's file list entry

// --- privileges: bit numbers of SMyUserAccess

constexpr Uint32 kPrivDeleteFiles = 0;
constexpr Uint32 kPrivUploadFiles = 1;
constexpr Uint32 kPrivDownloadFiles = 2;
constexpr Uint32 kPrivRenameFiles = 3;
constexpr Uint32 kPrivMoveFiles = 4;
constexpr Uint32 kPrivCreateFolders = 5;
constexpr Uint32 kPrivDeleteFolders = 6;
constexpr Uint32 kPrivRenameFolders = 7;
constexpr Uint32 kPrivMoveFolders = 8;
constexpr Uint32 kPrivReadChat = 9;
constexpr Uint32 kPrivSendChat = 10;
constexpr Uint32 kPrivCreateUsers = 14;
constexpr Uint32 kPrivDeleteUsers = 15;
constexpr Uint32 kPrivReadUsers = 16;
constexpr Uint32 kPrivModifyUsers = 17;
constexpr Uint32 kPrivReadArticles = 20;
constexpr Uint32 kPrivPostArticles = 21;
constexpr Uint32 kPrivDisconnectUsers = 22;
constexpr Uint32 kPrivCannotBeDisconnected = 23;
constexpr Uint32 kPrivGetUserInfo = 24;
constexpr Uint32 kPrivUploadAnywhere = 25;
constexpr Uint32 kPrivUseAnyName = 26;
constexpr Uint32 kPrivNoAgreement = 27;
constexpr Uint32 kPrivCommentFiles = 28;
constexpr Uint32 kPrivCommentFolders = 29;
constexpr Uint32 kPrivViewDropBoxes = 30;
constexpr Uint32 kPrivMakeAliases = 31;
constexpr Uint32 kPrivBroadcast = 32;
constexpr Uint32 kPrivDeleteArticles = 33;
constexpr Uint32 kPrivCreateCategories = 34;
constexpr Uint32 kPrivDeleteCategories = 35;
constexpr Uint32 kPrivCreateNewsBundles = 36;
constexpr Uint32 kPrivDeleteNewsBundles = 37;

// The 64-bit privilege bitmap as it travels in field 110: privilege n is the bit
// 0x80 >> (n mod 8) of byte n / 8.
struct SMyUserAccess {
    Uint8 bits[8];
};

// One item of a folder listing (field 200). Codes hold the big-endian value of their four
// characters, so that they compare with literals such as 'fldr'.
struct SMyFileListEntry {
    Uint32 type;
    Uint32 creator;
    Uint32 fileSize;     // a folder's number of items
    Str255 name;         // length-prefixed
};

// One connected user (field 300).
struct SMyUserListEntry {
    Uint16 id;
    Int16 iconID;
    Uint16 flags;
    Uint8 name[64];      // length-prefixed, at most 63 characters
};

// The largest entries a reader keeps: the fixed part and the longest name kept.
constexpr Uint32 kMyFileListEntryMaxSize = 20 + 255;
constexpr Uint32 kMyUserListEntryMaxSize = 8 + 63;

class UMyProtocol {
public:
    // --- privileges: numbers beyond 63 are never held
    static bool HasPriv(const SMyUserAccess& inAccess, Uint32 inPriv);
    static void SetPriv(SMyUserAccess& ioAccess, Uint32 inPriv, bool inGranted);
    static void AddAccess(TFieldDataObj* inList, Uint16 inID, const SMyUserAccess& inAccess);
    // A missing or short field gives no privileges beyond the bytes present.
    static void GetAccess(TFieldDataObj* inList, Uint16 inID, SMyUserAccess& outAccess);

    // --- complemented text: every byte b travels as 255 - b
    static void Complement(void* ioData, Uint32 inSize);
    static void AddComplementedPString(TFieldDataObj* inList, Uint16 inID, const Uint8* inText);
    // As UFieldData::GetPString, complemented back.
    static void GetComplementedPString(TFieldDataObj* inList, Uint16 inID, Uint8* outText, Uint32 inMaxSize);

    // --- path data: the field is left out for the top folder (no data, or no element)
    static void AddPathData(TFieldDataObj* inList, Uint16 inID, const void* inPath, Uint32 inSize);

    // --- date stamps: 8 bytes, year u16, msecs u16, seconds u32, big-endian
    static void AddDateStamp(TFieldDataObj* inList, Uint16 inID, const SDateTimeStamp& inStamp);
    // False, and a zero stamp, when the field is missing or shorter than 8 bytes.
    static bool GetDateStamp(TFieldDataObj* inList, Uint16 inID, SDateTimeStamp& outStamp);

    // --- list entries, read from a field's bytes: false (and an empty entry) when the
    // fixed part is incomplete; a name is cut to the bytes present and to its limit
    static bool ReadFileListEntry(const void* inData, Uint32 inSize, SMyFileListEntry& outEntry);
    static bool ReadUserListEntry(const void* inData, Uint32 inSize, SMyUserListEntry& outEntry);
};
