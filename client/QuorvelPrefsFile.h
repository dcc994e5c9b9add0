// The preferences record read from and written to a file, portable (the fuzz build reads it too); the application's side is QuorvelPrefs.cpp.
#pragma once

#include "CMyPrefsFormat.h"
#include "GrafTypes.h"
#include "QuorvelOptions.h"
#include "Types.h"

struct TFileSysRefObj;

// The record as it lies in the file; the window places are read from it as they are.
struct SMyPrefs {
    Uint8 bytes[kPrefsRecordSize];
};

// What a record holds besides the window places, as the application keeps it.
struct SMyPrefsValues {
    Uint16 iconID;
    Uint32 totalUploaded;
    Uint32 totalDownloaded;
    Uint32 totalOnline;
    Uint32 totalChat;
    Str31 userName;
    Uint8 firewall[kPrefsTextRoom];     // length-prefixed host[:port]; empty: no firewall
    SMyOptions options;
};

// The icon a record gets when its icon check fails.
constexpr Uint16 kPrefsDefaultIconID = 414;
// A colour set is taken from a record only with a text size in this range.
constexpr Uint16 kMinTextSize = 4;
constexpr Uint16 kMaxTextSize = 50;

class UMyPrefsFile {
public:
    // Reads the record at the open file's start; a shorter file fails (1,1).
    static void ReadRecord(TFileSysRefObj* inFile, SMyPrefs& outRecord);
    // Fails (1,1) for a version other than 7. Each text is cut to its field, then to its
    // member; a colour set with a text size outside 4 to 50 gives the default set; a failed
    // icon check gives icon 414.
    static void Decode(const SMyPrefs& inRecord, SMyPrefsValues& outValues);
    // Fills everything but the window places, which the record keeps.
    static void Encode(const SMyPrefsValues& inValues, SMyPrefs& ioRecord);

    // --- the window places
    static bool IsWinVisible(const SMyPrefs& inRecord, Uint32 inWin);
    static void GetWinRect(const SMyPrefs& inRecord, Uint32 inWin, SRect& outRect);
    static void SetWinPlace(SMyPrefs& ioRecord, Uint32 inWin, bool inVisible, const SRect& inRect);
    static void SetWinVisible(SMyPrefs& ioRecord, Uint16 inWinBits);
};
