// Every command number of the client, each named once: the hit ids of views and the shortcuts' commands.
#pragma once

#include "CMsgWin.h"
#include "Types.h"

// --- application commands: hits and shortcuts that CMyApplication dispatches

constexpr Uint32 kCmdConnect = 1001;
constexpr Uint32 kCmdDisconnect = 1002;
constexpr Uint32 kCmdOptions = 1003;
constexpr Uint32 kCmdChatSend = 1004;
constexpr Uint32 kCmdShowChat = 1005;
constexpr Uint32 kCmdShowFiles = 1006;
constexpr Uint32 kCmdQuit = 1007;
constexpr Uint32 kCmdShowNews = 1008;
constexpr Uint32 kCmdShowTasks = 1009;
constexpr Uint32 kCmdShowUsers = 1010;
constexpr Uint32 kCmdPrivateChat = 1011;
constexpr Uint32 kCmdKillTask = 1012;
constexpr Uint32 kCmdAbout = 1013;
constexpr Uint32 kCmdPrivateMessage = 1014;
constexpr Uint32 kCmdCustToolbar = 1015;       // a custom toolbar button: its action in the hit's param
constexpr Uint32 kCmdUserList = 1016;
constexpr Uint32 kCmdSaveUser = 1017;
constexpr Uint32 kCmdCancelUser = 1018;
constexpr Uint32 kCmdDeleteUser = 1019;
constexpr Uint32 kCmdNewUser = 1020;
constexpr Uint32 kCmdOpenUser = 1021;
// 1023 is the framework's kCmdDismiss (CMsgWin.h): the OK of its image-error window
static_assert(kCmdDismiss == 1023, "the framework's dismiss command moved");
constexpr Uint32 kCmdReply = 1024;
constexpr Uint32 kCmdGetInfo = 1025;
constexpr Uint32 kCmdRefresh = 1027;
constexpr Uint32 kCmdShowServers = 1029;
constexpr Uint32 kCmdBeginTask = 1031;
constexpr Uint32 kCmdShowPrivMsg = 1032;
constexpr Uint32 kCmdSecret = 1033;
constexpr Uint32 kCmdClose = 1034;
constexpr Uint32 kCmdPrivChatSend = 1035;
constexpr Uint32 kCmdAcceptInvite = 1036;
constexpr Uint32 kCmdDeclineInvite = 1037;
constexpr Uint32 kCmdChatUserList = 1038;
constexpr Uint32 kCmdSetSubject = 1039;
constexpr Uint32 kCmdCloseFileWindows = 1040;
constexpr Uint32 kCmdBroadcast = 1041;
constexpr Uint32 kCmdNextAd = 1043;
constexpr Uint32 kCmdConnectInfo = 1060;
constexpr Uint32 kCmdOpenUserAccount = 1090;
constexpr Uint32 kCmdView = 1099;
constexpr Uint32 kCmdDownload = 1100;
constexpr Uint32 kCmdUpload = 1101;
constexpr Uint32 kCmdDelete = 1102;
constexpr Uint32 kCmdFileList = 1104;
constexpr Uint32 kCmdNewFolder = 1105;
constexpr Uint32 kCmdSaveFileInfo = 1107;
constexpr Uint32 kCmdFileInfoEdit = 1108;
constexpr Uint32 kCmdGoParent = 1109;
constexpr Uint32 kCmdFileTree = 1110;
constexpr Uint32 kCmdFileExplTree = 1111;
constexpr Uint32 kCmdFileExplList = 1112;
constexpr Uint32 kCmdPostNews = 1140;
constexpr Uint32 kCmdArticleTree = 1155;
constexpr Uint32 kCmdNewArticle = 1156;
constexpr Uint32 kCmdNewCategory = 1161;
constexpr Uint32 kCmdCategoryList = 1166;
constexpr Uint32 kCmdCategoryTree = 1167;
constexpr Uint32 kCmdExplCategoryTree = 1168;
constexpr Uint32 kCmdExplArticleTree = 1169;
constexpr Uint32 kCmdPrevArticle = 1170;
constexpr Uint32 kCmdNextArticle = 1171;
constexpr Uint32 kCmdReplyArticle = 1172;
constexpr Uint32 kCmdSendArticle = 1173;
constexpr Uint32 kCmdArticleTitle = 1175;
constexpr Uint32 kCmdParentArticle = 1176;
constexpr Uint32 kCmdFirstChildArticle = 1177;
// a window's close box: its four characters as a number
constexpr Uint32 kCmdCloseWindow = 'wind';

// --- the server browser's own commands, handled by CMyTracker before the application

constexpr Uint32 kCmdAddTracker = 202;
constexpr Uint32 kCmdServerSearch = 204;
constexpr Uint32 kCmdServerTree = 209;
constexpr Uint32 kCmdTrackerGuest = 210;
constexpr Uint32 kCmdTrackerAccount = 211;
constexpr Uint32 kCmdSaveTracker = 212;
constexpr Uint32 kCmdTrackerDisclose = 213;
constexpr Uint32 kCmdCancelTracker = 10001;

// --- modal windows read their hits directly: 1 is the default button, 2 Cancel

constexpr Uint32 kHitDefault = 1;
constexpr Uint32 kHitCancel = 2;
