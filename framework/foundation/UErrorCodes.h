// The name of every (type, id) pair that the framework and the client raise; each has its
// text in resources/errors.txt. Raise by name: __Fail(kErrBadFormat).
#pragma once

#include "Types.h"

// The type selects the 'EMSG' resource and the id the item in it, so changing a number here cuts
// the name off from its text.
struct SErrorCode {
    Int16 type;
    Int16 id;
    // Both members must match, because ids repeat between families: 101 is out of memory in type
    // 3, disk full in type 4 and host not found in type 8.
    friend constexpr bool operator==(SErrorCode, SErrorCode) = default;
};

// --- general (type 1)
inline constexpr SErrorCode kErrFailed{1, 1};
// CheckObject raises this for a null object.
inline constexpr SErrorCode kErrBadArgument{1, 2};
inline constexpr SErrorCode kErrWrongState{1, 3};
inline constexpr SErrorCode kErrNotSupported{1, 4};
inline constexpr SErrorCode kErrBadVersion{1, 7};
inline constexpr SErrorCode kErrBadFormat{1, 8};
inline constexpr SErrorCode kErrBadSize{1, 9};
inline constexpr SErrorCode kErrValueTooLarge{1, 10};
// Also stands for Windows error 1413.
inline constexpr SErrorCode kErrBadIndex{1, 11};
inline constexpr SErrorCode kErrOutOfBounds{1, 12};
inline constexpr SErrorCode kErrLocked{1, 14};

// --- memory and system resources (type 3)
inline constexpr SErrorCode kErrOutOfMemory{3, 101};
// Also what Windows error 1400, an invalid window handle, maps to.
inline constexpr SErrorCode kErrStaleObject{3, 102};

// --- files and disks (type 4)
inline constexpr SErrorCode kErrDiskFull{4, 101};
inline constexpr SErrorCode kErrPathNotFound{4, 102};
inline constexpr SErrorCode kErrFileNotFound{4, 103};
inline constexpr SErrorCode kErrFolderNotFound{4, 104};
inline constexpr SErrorCode kErrDriveNotFound{4, 105};
inline constexpr SErrorCode kErrDiskDamaged{4, 106};
// Windows errors 50 and 120 both end here.
inline constexpr SErrorCode kErrFsNotSupported{4, 110};
inline constexpr SErrorCode kErrWriteProtected{4, 111};
inline constexpr SErrorCode kErrDriveLocked{4, 112};
// Covers Windows errors 52, 80 and 183, so it can mean a file or another kind of name.
inline constexpr SErrorCode kErrNameExists{4, 115};
inline constexpr SErrorCode kErrFileInUse{4, 116};
inline constexpr SErrorCode kErrAccessDenied{4, 117};
// Windows errors 123, 161 and 206 map here, so an overlong name counts as a bad one.
inline constexpr SErrorCode kErrBadName{4, 119};
inline constexpr SErrorCode kErrNotAFile{4, 124};
inline constexpr SErrorCode kErrNotAFolder{4, 125};
inline constexpr SErrorCode kErrShortcutTarget{4, 128};
inline constexpr SErrorCode kErrOtherDisk{4, 129};

// --- resources (type 6)
inline constexpr SErrorCode kErrRezFile{6, 100};
inline constexpr SErrorCode kErrRezNotFound{6, 101};
inline constexpr SErrorCode kErrRezDamaged{6, 102};
inline constexpr SErrorCode kErrRezInUse{6, 103};
inline constexpr SErrorCode kErrRezChangeNotFound{6, 104};

// --- network (type 8)
inline constexpr SErrorCode kErrConnectionLost{8, 100};
// A temporary lookup failure (11002) gives this as well as an unknown host (11001).
inline constexpr SErrorCode kErrHostNotFound{8, 101};
inline constexpr SErrorCode kErrNotConnected{8, 102};
// Given for a connection timeout (10060) and for a host that is down (10064).
inline constexpr SErrorCode kErrNoResponse{8, 103};
inline constexpr SErrorCode kErrRefused{8, 104};
inline constexpr SErrorCode kErrUnreachable{8, 106};
inline constexpr SErrorCode kErrTransportNotSupported{8, 107};
inline constexpr SErrorCode kErrNoTcp{8, 109};
inline constexpr SErrorCode kErrReplyTimeout{8, 111};
// Covers an address already taken (10048) and one this machine does not have (10049).
inline constexpr SErrorCode kErrAddressInUse{8, 112};
