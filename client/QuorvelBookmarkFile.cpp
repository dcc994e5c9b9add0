// Bookmark files: their 460 bytes read into texts and made from them (twin: QuorvelBookmarkFile.h).
#include "QuorvelBookmarkFile.h"
#include "UError.h"
#include "UFileSys.h"

#include <cstring>

namespace {

// The stored length's low byte, cut to the field's room and to the buffer.
void ReadText(const Uint8* inRecord, Uint32 inLengthAt, Uint32 inAt, Uint32 inRoom, Uint32 inMaxLength,
              Uint8* outText)
{
    // The length is stored as two bytes, high byte first, so 01 05 counts as 5. The output needs
    // inMaxLength + 1 bytes: 256 for the address, 32 for login and password.
    Uint32 length = inRecord[inLengthAt + 1];
    if (length > inRoom)
        length = inRoom;
    if (length > inMaxLength)
        length = inMaxLength;
    outText[0] = Uint8(length);
    std::memcpy(outText + 1, inRecord + inAt, length);
}

void WriteText(Uint8* ioRecord, Uint32 inLengthAt, Uint32 inAt, Uint32 inMaxLength, const Uint8* inText)
{
    Uint32 length = inText ? inText[0] : 0;
    if (length > inMaxLength)
        length = inMaxLength;
    // The length after the cut is stored, so it matches the bytes that follow; a null text is
    // stored as length 0.
    WriteBE16(ioRecord + inLengthAt, Uint16(length));
    if (length)
        std::memcpy(ioRecord + inAt, inText + 1, length);
}

} // namespace

void UMyBookmarkFile::Read(TFileSysRefObj* inFile, Uint8* outAddress, Uint8* outLogin, Uint8* outPassword)
{
    StFileOpener opener(inFile, fsPerm_Read);
    Uint8 record[kBookmarkSize];
    // The head is judged on its own first, so a file of another version returns quietly even when
    // it is shorter than a whole bookmark.
    if (UFileSys::Read(inFile, 0, record, kBookmarkHeadSize) != kBookmarkHeadSize)
        __Fail(kErrBadSize);
    if (ReadBE32(record + kBookmarkMagicAt) != kBookmarkMagic)
        __Fail(kErrBadFormat);
    if (ReadBE16(record + kBookmarkVersionAt) != kBookmarkVersion)
        return;
    // Reads from the start again, as the field offsets count from the beginning of the record.
    if (UFileSys::Read(inFile, 0, record, kBookmarkSize) != kBookmarkSize)
        __Fail(kErrBadSize);
    ReadText(record, kBookmarkAddressLengthAt, kBookmarkAddressAt, kBookmarkAddressRoom - 1, 255, outAddress);
    ReadText(record, kBookmarkLoginLengthAt, kBookmarkLoginAt, kBookmarkLoginRoom, kMaxLoginLength, outLogin);
    ReadText(record, kBookmarkPasswordLengthAt, kBookmarkPasswordAt, kBookmarkPasswordRoom, kMaxLoginLength,
             outPassword);
}

void UMyBookmarkFile::Encode(const Uint8* inAddress, const Uint8* inLogin, const Uint8* inPassword,
                             Uint8 (&outRecord)[kBookmarkSize])
{
    // Bytes that no text fills stay zero, so the same texts give the same record.
    std::memset(outRecord, 0, sizeof(outRecord));
    WriteBE32(outRecord + kBookmarkMagicAt, kBookmarkMagic);
    WriteBE16(outRecord + kBookmarkVersionAt, kBookmarkVersion);
    // One byte less than the room, so the address is followed by at least one zero; login and
    // password may fill theirs.
    WriteText(outRecord, kBookmarkAddressLengthAt, kBookmarkAddressAt, kBookmarkAddressRoom - 1, inAddress);
    WriteText(outRecord, kBookmarkLoginLengthAt, kBookmarkLoginAt, kBookmarkLoginRoom, inLogin);
    WriteText(outRecord, kBookmarkPasswordLengthAt, kBookmarkPasswordAt, kBookmarkPasswordRoom, inPassword);
}
