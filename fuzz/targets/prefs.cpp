// Preferences files: the record read and decoded, each text within its member, and what it
// decodes to written and read again unchanged.
#include "FuzzInput.h"
#include "QuorvelPrefsFile.h"
#include "UFileSys.h"

#include <cstring>
#include <initializer_list>

namespace {

// Compares member by member, so that padding in the structure cannot make equal colours differ.
bool SameColor(const SMyColorInfo& inA, const SMyColorInfo& inB)
{
    return inA.textColor == inB.textColor && inA.backColor == inB.backColor && inA.textSize == inB.textSize;
}

bool SameText(const Uint8* inA, const Uint8* inB)
{
    return std::memcmp(inA, inB, inA[0] + 1) == 0;
}

// Texts are compared only up to their length and most options by value, so leftover bytes behind a
// short text do not count as a change. Only SoundPrefs is compared as raw bytes. An option missing
// from this list would go unchecked, so a new one has to be added here too.
bool SameValues(const SMyPrefsValues& inA, const SMyPrefsValues& inB)
{
    const SMyOptions& a = inA.options;
    const SMyOptions& b = inB.options;
    return inA.iconID == inB.iconID && inA.totalUploaded == inB.totalUploaded &&
           inA.totalDownloaded == inB.totalDownloaded && inA.totalOnline == inB.totalOnline &&
           inA.totalChat == inB.totalChat && SameText(inA.userName, inB.userName) &&
           SameText(inA.firewall, inB.firewall) &&
           std::memcmp(&a.SoundPrefs, &b.SoundPrefs, sizeof(a.SoundPrefs)) == 0 &&
           a.bShowPrivMsgAtBack == b.bShowPrivMsgAtBack && a.bQueueTransfers == b.bQueueTransfers &&
           a.bShowJoinLeaveInChat == b.bShowJoinLeaveInChat && a.bShowDateTime == b.bShowDateTime &&
           a.bBrowseFolders == b.bBrowseFolders && a.bToolbarButtonsTop == b.bToolbarButtonsTop &&
           a.bMagneticWindows == b.bMagneticWindows && a.bRefusePrivateMsg == b.bRefusePrivateMsg &&
           a.bRefusePrivateChat == b.bRefusePrivateChat && a.bAutomaticResponse == b.bAutomaticResponse &&
           a.bShowTooltips == b.bShowTooltips && a.bUseHttp == b.bUseHttp && a.nFilesWindow == b.nFilesWindow &&
           a.nNewsWindow == b.nNewsWindow && SameText(a.psAutomaticResponseText, b.psAutomaticResponseText) &&
           SameColor(a.ColorPublicChat, b.ColorPublicChat) && SameColor(a.ColorPrivateChat, b.ColorPrivateChat) &&
           SameColor(a.ColorNews, b.ColorNews) && SameColor(a.ColorViewText, b.ColorViewText);
}

// Both text size limits are themselves allowed. The length limits leave room for the length byte:
// 31 characters take 32 bytes, and 127 take 128.
bool WithinMembers(const SMyPrefsValues& inValues)
{
    const SMyOptions& o = inValues.options;
    for (const SMyColorInfo* c : {&o.ColorPublicChat, &o.ColorPrivateChat, &o.ColorNews, &o.ColorViewText})
        if (c->textSize < kMinTextSize || c->textSize > kMaxTextSize)
            return false;
    return inValues.userName[0] <= 31 && inValues.firewall[0] <= 127 && o.psAutomaticResponseText[0] <= 127;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    // Empties the store first, so that a run depends on its own input and not on files left by the
    // one before.
    _FSForgetAllFiles();
    if (inSize > 0x10000)
        return 0;
    static const char kPath[] = "Data\\Quorvel Prefs";
    TFileSysRefObj* file = UFileSys::_FSNewRefFromWinPath(kPath, sizeof(kPath) - 1);
    UFileSys::CreateFileAndOpen(file, 0, 0, fsCreate_Truncate, fsPerm_ReadWrite);
    UFileSys::Write(file, 0, inData, Uint32(inSize));
    UFileSys::Close(file);

    // ReadRecord is handed a file that is already open, whereas the bookmark reader gets a closed
    // one.
    UFileSys::Open(file, fsPerm_Read);
    SMyPrefs record;
    SMyPrefsValues values = {};
    // Reading and decoding share one Refused, so a refusal by either skips all the checks and
    // values is not looked at half filled.
    if (!Refused([&] {
            UMyPrefsFile::ReadRecord(file, record);
            UMyPrefsFile::Decode(record, values);
        })) {
        // Has to come before the round trip, because SameText relies on the length bytes being
        // within their members.
        if (!WithinMembers(values))
            __builtin_trap();
        // Encode writes over a copy of the record read, so whatever it does not set keeps the
        // file's bytes, and record itself stays as it was.
        SMyPrefs again = record;
        UMyPrefsFile::Encode(values, again);
        SMyPrefsValues reread = {};
        UMyPrefsFile::Decode(again, reread);
        // Compares decoded values and not the two records: what must survive is the meaning, even
        // where Encode writes other bytes than the file had.
        if (!SameValues(values, reread))
            __builtin_trap();
    }
    UFileSys::Dispose(file);
    return 0;
}
