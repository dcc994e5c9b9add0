// The client's own queued messages: their numbers, what they carry and who takes them.
#pragma once

#include "UApplication.h"
#include "Types.h"

// Every message here goes to CMyApplication::HandleMessage through the application queue.

// 100 to 106 are also the transport's numbers (msg_DataArrived to msg_ConnectionRefused):
// whatever posts one, the application runs the task pump and reads the server's pushes.
constexpr Uint32 kMsgProcessFirst = 100;
constexpr Uint32 kMsgProcessLast = 106;
constexpr Uint32 kMsgProcessTasks = 100;        // AddTask, RemoveTask, CheckServerError...

// 998: the framework posts a "quorvel:" URL (text, no length byte)
static_assert(kMsgOpenURL == 998, "the framework's URL message moved");

constexpr Uint32 kMsgServerMessage = 1100;      // length-prefixed text: "Server Message"
constexpr Uint32 kMsgConnectionLost = 1101;     // none: message box 131
constexpr Uint32 kMsgAdminMessage = 1102;       // length-prefixed text: "Administrator Message"
constexpr Uint32 kMsgTransferFailed = 1103;     // none: message box 128
constexpr Uint32 kMsgShowBanner = 1104;         // none: the default rotation's banner is ready
constexpr Uint32 kMsgShowAgreement = 1105;      // none
constexpr Uint32 kMsgServerDisconnect = 1106;   // length-prefixed text: disconnect, then box 143
constexpr Uint32 kMsgBadVersion = 1107;         // none: message box 146
constexpr Uint32 kMsgShowAbout = 1110;          // none
constexpr Uint32 kMsgShowCommunityBanner = 1113; // none
constexpr Uint32 kMsgShowServerBanner = 1114;   // none
constexpr Uint32 kMsgDisagreed = 1115;          // none: disconnect silently
constexpr Uint32 kMsgRefreshTracker = 1120;     // u16 tracker number
constexpr Uint32 kMsgShowWizard = 1122;         // none; posted at priority -20
constexpr Uint32 kMsgUpdateVersion = 1130;      // none: a banner page announced a new version

// Server texts go before other queued work.
constexpr Int16 kServerTextPriority = 10;
