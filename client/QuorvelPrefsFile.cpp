// The preferences record: decoded into the application's values and encoded from them (twin: QuorvelPrefsFile.h).
#include "QuorvelPrefsFile.h"
#include "UError.h"
#include "UFileSys.h"
#include "UMath.h"
#include "UMemory.h"

#include <cstring>
#include <limits>

// Translates between a fixed-size byte record and the application's preference values. Each item
// sits at a constant offset, and Decode and Encode go through the same offsets and tables so that
// what one writes the other finds. Decode refuses a record of another version, cuts texts to their
// room, and replaces an implausible colour set or a failed icon check with a default. Window
// places are kept apart: they are read and set one window at a time, directly in the record, and
// neither Decode nor Encode touches them.
static_assert(sizeof(SMySoundPrefs) <= kPrefsSoundSize, "the sound options outgrew their place");
// The 28 reserved bytes must end exactly at the record's end, so an offset moved without the size
// following stops the build.
static_assert(kPrefsRsvdAt + 28 == kPrefsRecordSize);

namespace {

// --- numbers in the machine's order, at any offset

template <class T>
T Get(const SMyPrefs& inRecord, Uint32 inAt)
{
    T value;
    // Copied bytewise because an offset may not be aligned for T. The bytes keep the machine's
    // order, and nothing checks the offset, so inAt + sizeof(T) must stay within the record.
    std::memcpy(&value, inRecord.bytes + inAt, sizeof(T));
    return value;
}

template <class T>
void Put(SMyPrefs& ioRecord, Uint32 inAt, T inValue)
{
    std::memcpy(ioRecord.bytes + inAt, &inValue, sizeof(T));
}

// --- the option bits, each the bool member it stands for

struct SOptionBit {
    // A mask, not a bit number: it is tested with & and set with | as it stands.
    Uint32 bit;
    bool SMyOptions::*member;
};

// ReadBits and WriteBits both walk this table, so an option needs just one row to be loaded and
// saved. A bool of SMyOptions with no row here or in kMoreBits is not saved, and a stored bit with
// no row is written back as 0.
const SOptionBit kOptionBits[] = {
    {kPrefsOptShowPrivMsgAtBack, &SMyOptions::bShowPrivMsgAtBack},
    {kPrefsOptQueueTransfers, &SMyOptions::bQueueTransfers},
    {kPrefsOptShowJoinLeave, &SMyOptions::bShowJoinLeaveInChat},
    {kPrefsOptShowDateTime, &SMyOptions::bShowDateTime},
    {kPrefsOptBrowseFolders, &SMyOptions::bBrowseFolders},
    {kPrefsOptToolbarButtonsTop, &SMyOptions::bToolbarButtonsTop},
    {kPrefsOptRefusePrivateMsg, &SMyOptions::bRefusePrivateMsg},
    {kPrefsOptRefusePrivateChat, &SMyOptions::bRefusePrivateChat},
    {kPrefsOptAutomaticResponse, &SMyOptions::bAutomaticResponse},
};

// These go into a single byte of the record, so each mask has to lie below 0x100; Encode would cut
// off a higher one.
const SOptionBit kMoreBits[] = {
    {kPrefsMoreShowTooltips, &SMyOptions::bShowTooltips},
    {kPrefsMoreMagneticWindows, &SMyOptions::bMagneticWindows},
    {kPrefsMoreUseHttp, &SMyOptions::bUseHttp},
};

template <size_t N>
void ReadBits(Uint32 inBits, const SOptionBit (&inTable)[N], SMyOptions& outOptions)
{
    // Sets each listed member either way, so an unset bit turns an option off instead of leaving
    // its earlier value.
    for (const SOptionBit& row : inTable)
        outOptions.*row.member = (inBits & row.bit) != 0;
}

template <size_t N>
Uint32 WriteBits(const SOptionBit (&inTable)[N], const SMyOptions& inOptions)
{
    Uint32 bits = 0;
    for (const SOptionBit& row : inTable)
        if (inOptions.*row.member)
            bits |= row.bit;
    return bits;
}

// --- texts: a stored length byte may claim more than its field holds

void ReadText(const SMyPrefs& inRecord, Uint32 inAt, Uint32 inRoom, Uint8* outText, Uint32 inMaxLength)
{
    // Cut twice, by the field and then by the target. With a room of 32 and a target limit of 20,
    // a stored length of 200 becomes 31 and then 20. inRoom counts the length byte, hence the
    // minus one.
    Uint32 length = inRecord.bytes[inAt];
    if (length > inRoom - 1)
        length = inRoom - 1;
    if (length > inMaxLength)
        length = inMaxLength;
    outText[0] = Uint8(length);
    std::memcpy(outText + 1, inRecord.bytes + inAt + 1, length);
}

void WriteText(SMyPrefs& ioRecord, Uint32 inAt, Uint32 inRoom, const Uint8* inText)
{
    // A text too long for its field is shortened, and the length byte tells the shortened size.
    // Bytes of the field after the text are left as they were, so the caller supplies a cleared
    // record.
    const Uint32 length = inText[0] < inRoom - 1 ? inText[0] : inRoom - 1;
    ioRecord.bytes[inAt] = Uint8(length);
    std::memcpy(ioRecord.bytes + inAt + 1, inText + 1, length);
}

// --- colour sets

const Uint32 kColorSetAt[kPrefsColorCount] = {
    kPrefsColorsAt, kPrefsColorsAt + kPrefsColorSize, kPrefsColorsAt + 2 * kPrefsColorSize,
    kPrefsColorsAt + 3 * kPrefsColorSize};

// Runs in step with kColorSetAt: entry i of one belongs to entry i of the other. Changing the
// order in one alone would load, say, the news colours into the chat.
SMyColorInfo SMyOptions::*const kColorSets[kPrefsColorCount] = {
    &SMyOptions::ColorPublicChat, &SMyOptions::ColorPrivateChat, &SMyOptions::ColorNews,
    &SMyOptions::ColorViewText};

SMyColorInfo ReadColor(const SMyPrefs& inRecord, Uint32 inAt)
{
    SMyColorInfo color;
    color.textColor = SColor(Get<Uint16>(inRecord, inAt), Get<Uint16>(inRecord, inAt + 2),
                             Get<Uint16>(inRecord, inAt + 4));
    color.backColor = SColor(Get<Uint16>(inRecord, inAt + 6), Get<Uint16>(inRecord, inAt + 8),
                             Get<Uint16>(inRecord, inAt + 10));
    color.textSize = Get<Uint16>(inRecord, inAt + kPrefsColorSizeAt);
    // A text size out of range discredits the whole set: its colours are dropped with it and the
    // defaults returned, while the other sets are read on their own.
    if (color.textSize < kMinTextSize || color.textSize > kMaxTextSize)
        return kDefaultColorInfo;
    return color;
}

void WriteColor(SMyPrefs& ioRecord, Uint32 inAt, const SMyColorInfo& inColor)
{
    const Uint16 parts[7] = {inColor.textColor.red, inColor.textColor.green, inColor.textColor.blue,
                             inColor.backColor.red, inColor.backColor.green, inColor.backColor.blue,
                             inColor.textSize};
    // Seven 16-bit numbers in a row put the text size at offset 12, which is where
    // kPrefsColorSizeAt has to point for ReadColor to find it.
    for (Uint32 i = 0; i < 7; i++)
        Put<Uint16>(ioRecord, inAt + 2 * i, parts[i]);
}

// --- the icon check: the id complemented beside random bytes, under a CRC

Int32 RandomInt32()
{
    return UMath::GetRandom(std::numeric_limits<Int32>::min(), std::numeric_limits<Int32>::max());
}

Uint32 IconCheck(const SMyPrefs& inRecord)
{
    // Reading and writing share this function, so both cover the same bytes from the same start
    // value. The CRC's own place must stay outside the range.
    return UMemory::CRC(inRecord.bytes + kPrefsIconIDAt, kPrefsIconCheckSize, kPrefsIconCheckStart);
}

} // namespace

// --- reading

void UMyPrefsFile::ReadRecord(TFileSysRefObj* inFile, SMyPrefs& outRecord)
{
    // Fewer bytes than a full record count as a failure, so a cut-off file is never decoded.
    if (UFileSys::Read(inFile, 0, outRecord.bytes, kPrefsRecordSize) != kPrefsRecordSize)
        __Fail(kErrFailed);
}

void UMyPrefsFile::Decode(const SMyPrefs& inRecord, SMyPrefsValues& outValues)
{
    // Checked before anything is stored: offsets belong to one version, and a record of another
    // one leaves outValues unchanged.
    if (Get<Uint16>(inRecord, kPrefsVersionAt) != kPrefsVersion)
        __Fail(kErrFailed);
    outValues.totalUploaded = Get<Uint32>(inRecord, kPrefsTotalUploadedAt);
    outValues.totalDownloaded = Get<Uint32>(inRecord, kPrefsTotalDownloadedAt);
    outValues.totalOnline = Get<Uint32>(inRecord, kPrefsTotalOnlineAt);
    outValues.totalChat = Get<Uint32>(inRecord, kPrefsTotalChatAt);
    ReadText(inRecord, kPrefsUserNameAt, kPrefsNameRoom, outValues.userName, sizeof(outValues.userName) - 1);
    ReadText(inRecord, kPrefsFirewallAt, kPrefsTextRoom, outValues.firewall, sizeof(outValues.firewall) - 1);

    SMyOptions& options = outValues.options;
    // The bit fields are taken over as raw bytes, so their stored form follows the compiler's
    // layout; adding or reordering members of SMySoundPrefs changes what old files mean.
    std::memcpy(&options.SoundPrefs, inRecord.bytes + kPrefsSoundAt, sizeof(options.SoundPrefs));
    ReadBits(Get<Uint32>(inRecord, kPrefsOptionBitsAt), kOptionBits, options);
    ReadBits(inRecord.bytes[kPrefsMoreBitsAt], kMoreBits, options);
    ReadText(inRecord, kPrefsAutoResponseAt, kPrefsTextRoom, options.psAutomaticResponseText,
             sizeof(options.psAutomaticResponseText) - 1);
    for (Uint32 i = 0; i < kPrefsColorCount; i++)
        options.*kColorSets[i] = ReadColor(inRecord, kColorSetAt[i]);
    options.nFilesWindow = inRecord.bytes[kPrefsFilesWindowAt];
    options.nNewsWindow = inRecord.bytes[kPrefsNewsWindowAt];

    // A failed check costs only the icon, which falls back to the default while the other values
    // stand. Otherwise the complement is undone: stored 0xFF7F gives 0x0080, icon 128. The cast is
    // needed because ~ works on int and sets the upper bits.
    outValues.iconID = Get<Uint32>(inRecord, kPrefsIconCRCAt) == IconCheck(inRecord)
                     ? Uint16(~Get<Uint16>(inRecord, kPrefsIconIDAt)) : kPrefsDefaultIconID;
}

// --- writing

void UMyPrefsFile::Encode(const SMyPrefsValues& inValues, SMyPrefs& ioRecord)
{
    Put<Uint16>(ioRecord, kPrefsVersionAt, kPrefsVersion);
    Put<Uint16>(ioRecord, kPrefsIconIDAt, Uint16(~inValues.iconID));
    // The random number is cut to its low 16 bits here. The random bytes make the stored check
    // differ between writes even for the same icon.
    Put<Uint16>(ioRecord, kPrefsIconRand1At, Uint16(RandomInt32()));
    Put<Int32>(ioRecord, kPrefsIconRand2At, RandomInt32());
    // Must come after the icon ID and both random numbers, as it is computed from the bytes
    // already in the record.
    Put<Uint32>(ioRecord, kPrefsIconCRCAt, IconCheck(ioRecord));

    Put<Uint32>(ioRecord, kPrefsTotalUploadedAt, inValues.totalUploaded);
    Put<Uint32>(ioRecord, kPrefsTotalDownloadedAt, inValues.totalDownloaded);
    Put<Uint32>(ioRecord, kPrefsTotalOnlineAt, inValues.totalOnline);
    Put<Uint32>(ioRecord, kPrefsTotalChatAt, inValues.totalChat);
    WriteText(ioRecord, kPrefsUserNameAt, kPrefsNameRoom, inValues.userName);
    WriteText(ioRecord, kPrefsFirewallAt, kPrefsTextRoom, inValues.firewall);

    const SMyOptions& options = inValues.options;
    std::memcpy(ioRecord.bytes + kPrefsSoundAt, &options.SoundPrefs, sizeof(options.SoundPrefs));
    Put<Uint32>(ioRecord, kPrefsOptionBitsAt, WriteBits(kOptionBits, options));
    ioRecord.bytes[kPrefsMoreBitsAt] = Uint8(WriteBits(kMoreBits, options));
    WriteText(ioRecord, kPrefsAutoResponseAt, kPrefsTextRoom, options.psAutomaticResponseText);
    for (Uint32 i = 0; i < kPrefsColorCount; i++)
        WriteColor(ioRecord, kColorSetAt[i], options.*kColorSets[i]);
    ioRecord.bytes[kPrefsFilesWindowAt] = options.nFilesWindow;
    ioRecord.bytes[kPrefsNewsWindowAt] = options.nNewsWindow;
}

// --- window places

bool UMyPrefsFile::IsWinVisible(const SMyPrefs& inRecord, Uint32 inWin)
{
    // Bit inWin of a 16-bit word, so window numbers run from 0 to 15.
    return (Get<Uint16>(inRecord, kPrefsWinVisAt) >> inWin) & 1;
}

void UMyPrefsFile::GetWinRect(const SMyPrefs& inRecord, Uint32 inWin, SRect& outRect)
{
    // Each window has a block of four Int32, 16 bytes, in the order left, top, right, bottom;
    // SetWinPlace writes the same order.
    const Uint32 at = kPrefsWinRectAt + inWin * kPrefsWinRectSize;
    outRect = SRect(Get<Int32>(inRecord, at), Get<Int32>(inRecord, at + 4), Get<Int32>(inRecord, at + 8),
                    Get<Int32>(inRecord, at + 12));
}

void UMyPrefsFile::SetWinPlace(SMyPrefs& ioRecord, Uint32 inWin, bool inVisible, const SRect& inRect)
{
    Uint16 bits = Get<Uint16>(ioRecord, kPrefsWinVisAt);
    // Only the window's own bit changes. From binary 0101, showing window 1 gives 0111 and hiding
    // window 0 gives 0100. The word therefore has to be valid before the first call.
    bits = inVisible ? Uint16(bits | (1u << inWin)) : Uint16(bits & ~(1u << inWin));
    Put<Uint16>(ioRecord, kPrefsWinVisAt, bits);
    const Uint32 at = kPrefsWinRectAt + inWin * kPrefsWinRectSize;
    Put<Int32>(ioRecord, at, inRect.left);
    Put<Int32>(ioRecord, at + 4, inRect.top);
    Put<Int32>(ioRecord, at + 8, inRect.right);
    Put<Int32>(ioRecord, at + 12, inRect.bottom);
}

void UMyPrefsFile::SetWinVisible(SMyPrefs& ioRecord, Uint16 inWinBits)
{
    // Replaces the whole word, so windows not named in inWinBits become hidden; rectangles are
    // left alone.
    Put<Uint16>(ioRecord, kPrefsWinVisAt, inWinBits);
}
