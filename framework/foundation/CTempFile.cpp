// Temporary files of CTempFile.h, plain and encoded, over UFileSys (portable; no Windows half).
#include "CTempFile.h"

#include "UError.h"
#include "UFileSys.h"
#include "UMath.h"
#include "UMemory.h"
#include "UText.h"

// Keeps data in numbered files in the temporary folder and deletes them when their objects go.
// SetTempFile creates the file and has to come before any write or read; writes append. The
// encoded class alters scattered bytes of the first piece written, keeps their positions in memory
// alone and undoes the change when the whole file is read into a handle. The size, date and two
// checksums it notes while writing let IsValidFile tell whether the file still matches. The name
// counter is shared by all objects.
Uint32 CTempFile::mTempCount = 0;

namespace {

const Uint32 kPictHeaderSize = 512;          // a picture file's header stays readable
const Uint32 kFixedSpan = 50;                // the fixed positions lie in the first 50 bytes
// WriteFirstPiece and IsValidFile must start their sums from the same two values, or no file would
// pass the check.
const Uint32 kCheckCrcStart = 0x5A3C96E1;
const Uint32 kCheckAdlerStart = 0x1F2E0001;

// The fixed rules of round i: 7 and 50 are coprime, so the 25 fixed offsets are distinct.
Uint32 FixedOffset(Uint32 i) { return (i * 7 + 3) % kFixedSpan; }
Uint8 FixedAmount(Uint32 i) { return Uint8(0x11 + i * 5); }
bool FixedAdds(Uint32 i) { return i % 2 == 0; }
// Wraps at 256: round 24 gives 43 + 216 = 259, which leaves 3.
Uint8 RandomAmount(Uint32 i) { return Uint8(0x2B + i * 9); }
bool RandomAdds(Uint32 i) { return i % 3 != 0; }

// Direction 1 applies a round and -1 undoes it by swapping adding and subtracting. Bytes wrap, so
// nothing is lost: 250 + 17 gives 11, and 11 - 17 gives 250 again.
void Change(Uint8& ioByte, Uint8 inAmount, bool inAdds, int inDirection)
{
    ioByte = Uint8((inAdds == (inDirection > 0)) ? ioByte + inAmount : ioByte - inAmount);
}

} // namespace

// --- CTempFile

CTempFile::CTempFile()
    : mFile(nullptr), mTypeCode(_FSCodeBytes('BINA'))
{
    mFileName[0] = 0;
    mTempFileName[0] = 0;
    mFileInfo[0] = 0;
}

CTempFile::~CTempFile()
{
    // No exception may leave a destructor, and the reference still has to be disposed of
    // afterwards.
    try {
        if (HasFile())
            UFileSys::DeleteFile(mFile);
    } catch (...) {
        // a file that cannot be deleted now stays in the temporary folder
    }
    UFileSys::Dispose(mFile);
}

// Asks the file system each time, because the file can vanish while the object holds its
// reference.
bool CTempFile::HasFile()
{
    return mFile && UFileSys::Exists(mFile);
}

// A null or empty name deletes the current file and creates none. Any other name is only
// remembered, for CompareFileName and as the suggestion in SaveFileAs; the file on disk gets a
// numbered name.
void CTempFile::SetTempFile(const Uint8* inName, Uint32 inTypeCode)
{
    if (!inName || !inName[0]) {
        if (HasFile())
            UFileSys::DeleteFile(mFile);
        UFileSys::Dispose(mFile);
        mFile = nullptr;
        return;
    }

    _pstrncpy(mFileName, inName, 255);
    mTypeCode = inTypeCode;
    UFileSys::Dispose(mFile);
    mFile = nullptr;

    // names left by earlier runs, or taken meanwhile by another copy of the program, are
    // passed over; one full round of the counter is enough
    for (Uint32 tries = 0; !mFile; tries++) {
        // Tries 0 to 0xFFFF make 65536 attempts, one for each value of the 16-bit number in the
        // name.
        if (tries > 0xFFFF)
            __Fail(kErrNameExists);
        // The text goes behind the length byte, which takes the length Format returns.
        mTempFileName[0] = Uint8(UText::Format(mTempFileName + 1, sizeof(mTempFileName) - 1,
                                               "QRLC%hu", Uint16(mTempCount)));
        mTempCount++;
        StFileSysRef ref(UFileSys::New(fsParent_TempFolder, nullptr, mTempFileName));
        if (UFileSys::Exists(ref))
            continue;
        try {
            UFileSys::CreateFile(ref, _FSCodeBytes('BINA'), _FSCodeBytes('QRLC'));
        } catch (const SError& e) {
            // The name can be taken between the test above and the creation. Only that error moves
            // on to the next number; others reach the caller with mFile still null.
            if (SErrorCode{e.type, e.id} == kErrNameExists)
                continue;
            throw;
        }
        // Ownership passes to mFile; otherwise ref would dispose of the reference at the end of
        // the turn.
        mFile = ref.Release();
    }
}

bool CTempFile::WriteFileData(const void* inData, Uint32 inSize)
{
    if (!inData || !inSize || !HasFile())
        return false;
    StFileOpener open(mFile, fsPerm_Write);
    // The current size is the write position, so each call appends. A short write gives false.
    return UFileSys::Write(mFile, UFileSys::GetSize(mFile), inData, inSize) == inSize;
}

bool CTempFile::ReadFileData(void* outData, Uint32 inSize)
{
    return ReadFileData(0, outData, inSize);
}

bool CTempFile::ReadFileData(Uint32 inOffset, void* outData, Uint32 inSize)
{
    if (!outData || !inSize || !HasFile())
        return false;
    StFileOpener open(mFile, fsPerm_Read);
    return UFileSys::Read(mFile, inOffset, outData, inSize) == inSize;
}

// The type code is reported even when there is no file; an empty file gives null, just as a
// missing one does.
THdlObj* CTempFile::ReadFileData(Uint32* outTypeCode)
{
    if (outTypeCode)
        *outTypeCode = mTypeCode;
    if (!HasFile())
        return nullptr;
    StFileOpener open(mFile, fsPerm_Read);
    Uint32 size = UFileSys::GetSize(mFile);
    return size ? UFileSys::ReadToHdl(mFile, 0, size) : nullptr;
}

bool CTempFile::CompareFileName(const Uint8* inName, Uint8* outTempName)
{
    // With no name remembered nothing matches, not even an empty name.
    if (!inName || !mFileName[0] || UText::Compare(mFileName + 1, mFileName[0], inName + 1, inName[0]) != 0)
        return false;
    if (outTempName)
        _pstrcpy(outTempName, mTempFileName);
    return true;
}

bool CTempFile::IsValidFile()
{
    return HasFile();
}

void CTempFile::DeleteFile()
{
    // If deleting throws, Forget is not reached, so the reference and names remain for another
    // attempt.
    if (HasFile())
        UFileSys::DeleteFile(mFile);
    Forget();
}

void CTempFile::MoveToTrash()
{
    if (HasFile()) {
        // opening it first makes sure no one else is still writing it
        UFileSys::Open(mFile, fsPerm_Read);
        UFileSys::Close(mFile);
        UFileSys::MoveToTrash(mFile);
    }
    Forget();
}

void CTempFile::Forget()
{
    UFileSys::Dispose(mFile);
    mFile = nullptr;
    mFileName[0] = 0;
    mTempFileName[0] = 0;
    mFileInfo[0] = 0;
    mTypeCode = 0;
}

void CTempFile::SetFileInfo(const Uint8* inInfo)
{
    // Null or empty info leaves the earlier info in place.
    if (inInfo && inInfo[0])
        _pstrncpy(mFileInfo, inInfo, sizeof(mFileInfo) - 1);
}

bool CTempFile::GetFileInfo(Uint8* outInfo, Uint32 inMaxSize) const
{
    if (!outInfo || !inMaxSize || !mFileInfo[0])
        return false;
    // inMaxSize includes the length byte, so a buffer of 256 bytes takes at most 255 characters.
    _pstrncpy(outInfo, mFileInfo, inMaxSize - 1);
    return true;
}

Uint32 CTempFile::GetFileSize()
{
    return HasFile() ? UFileSys::GetSize(mFile) : 0;
}

bool CTempFile::SaveFileAs()
{
    if (!HasFile())
        return false;
    StFileSysRef dest(UFileSys::UserSaveFile(mFileName[0] ? mFileName : nullptr));
    if (!dest)
        return false;
    // Whatever stands at the chosen place is removed before the copy. The copy gets the type code
    // given to SetTempFile, whereas the temporary file itself is created as 'BINA'.
    UFileSys::DeleteFile(dest);
    return UFileSys::Copy(mFile, dest, mTypeCode, _FSCodeBytes('ttxt'));
}

// --- CEncodedTempFile

CEncodedTempFile::CEncodedTempFile()
{
    ClearEncoding();
}

CEncodedTempFile::~CEncodedTempFile()
{
    try {
        DeleteFile();
    } catch (...) {
        // the base destructor tries once more
    }
}

// The zeros carry meaning: without mWasEncoded the next write counts as the first piece,
// mEncodedSize 0 makes reading skip the decoding, and mCheckSize 0 makes IsValidFile skip the
// checksums.
void CEncodedTempFile::ClearEncoding()
{
    mWasEncoded = false;
    mFileSize = 0;
    mCreatedDate = SDateTimeStamp{0, 0, 0};
    mFileCrcStart = 0;
    mFileCrc = 0;
    mFileAdlerStart = 0;
    mFileAdler = 0;
    UMemory::Clear(mEncodingOffset, sizeof(mEncodingOffset));
    mEncodedSize = 0;
    mCheckSize = 0;
}

void CEncodedTempFile::SetTempFile(const Uint8* inName, Uint32 inTypeCode)
{
    // a new file starts unwritten: the old file's positions would corrupt it
    ClearEncoding();
    CTempFile::SetTempFile(inName, inTypeCode);
    if (HasFile())
        UFileSys::GetDateStamp(mFile, nullptr, &mCreatedDate);
}

Uint32 CEncodedTempFile::BaseOffset() const
{
    return mTypeCode == _FSCodeBytes('PICT') ? kPictHeaderSize : 0;
}

// Without a header, round 0 adds 0x11 at offset 3 and round 1 subtracts 0x16 at offset 10; for
// 'PICT' both lie 512 further on. A random position may hit a byte already changed, but additions
// and subtractions can be undone in any order, so the same loop serves both directions. Positions
// at or beyond inSize are skipped.
void CEncodedTempFile::Transform(Uint8* ioData, Uint32 inSize, int inDirection) const
{
    Uint32 base = BaseOffset();
    for (Uint32 i = 0; i < kEncodingRounds; i++) {
        Uint32 fixed = base + FixedOffset(i);
        if (fixed < inSize)
            Change(ioData[fixed], FixedAmount(i), FixedAdds(i), inDirection);
        Uint32 random = base + mEncodingOffset[i];
        if (random < inSize)
            Change(ioData[random], RandomAmount(i), RandomAdds(i), inDirection);
    }
}

bool CEncodedTempFile::WriteFileData(const void* inData, Uint32 inSize)
{
    if (!inData || !inSize)
        return false;
    // Counted before writing, so after a short write the size on disk disagrees and IsValidFile
    // returns false.
    mFileSize += inSize;
    // Only the first piece is altered; later pieces are appended as they are.
    bool written = mWasEncoded ? CTempFile::WriteFileData(inData, inSize) : WriteFirstPiece(inData, inSize);
    // where the system reports the last change as the creation date, the date to compare
    // with is the one after our own write; elsewhere this reads the same date again
    if (HasFile())
        UFileSys::GetDateStamp(mFile, nullptr, &mCreatedDate);
    return written;
}

bool CEncodedTempFile::WriteFirstPiece(const void* inData, Uint32 inSize)
{
    if (!HasFile())
        return false;

    // altered in a copy, so that the caller's buffer is never touched
    Uint8* data = static_cast<Uint8*>(UMemory::New(inData, inSize));
    bool written;
    try {
        Uint32 base = BaseOffset();
        mCheckSize = inSize < kCheckSize ? inSize : Uint32(kCheckSize);
        // A shorter piece, or one that ends within the header, is stored unchanged. This also
        // keeps the random range below from being empty or negative.
        if (inSize >= kCheckSize && inSize > base) {
            for (Uint32 i = 0; i < kEncodingRounds; i++)
                mEncodingOffset[i] = Uint32(UMath::GetRandom(0, Int32(inSize - base) - 1));
            mEncodedSize = inSize;
            Transform(data, inSize, 1);
        }
        written = CTempFile::WriteFileData(data, inSize);
        // The last start at which mCheckSize bytes still fit. For a piece shorter than kCheckSize
        // it is 0, and both sums cover the whole piece.
        Int32 last = Int32(inSize - mCheckSize);
        mFileCrcStart = UMath::GetRandom(0, last);
        mFileAdlerStart = UMath::GetRandom(0, last);
        // The sums are taken over the altered bytes, as they lie on disk, so IsValidFile can
        // compare without decoding.
        mFileCrc = UMemory::CRC(data + mFileCrcStart, mCheckSize, kCheckCrcStart);
        mFileAdler = UMemory::AdlerSum(data + mFileAdlerStart, mCheckSize, kCheckAdlerStart);
    } catch (...) {
        UMemory::Dispose(data);
        throw;
    }
    UMemory::Dispose(data);
    mWasEncoded = true;
    return written;
}

THdlObj* CEncodedTempFile::ReadFileData(Uint32* outTypeCode)
{
    THdlObj* hdl = CTempFile::ReadFileData(outTypeCode);
    if (hdl && mEncodedSize) {
        Uint32 size = UMemory::GetSize(hdl);
        // The limit must be the size of the first piece, not of the file: positions beyond a short
        // first piece were skipped in writing, and undoing them would damage the data appended
        // later.
        Transform(static_cast<Uint8*>(UMemory::Lock(hdl)), size < mEncodedSize ? size : mEncodedSize, -1);
        UMemory::Unlock(hdl);
    }
    return hdl;
}

// Compares size and date before it reads anything. The checksums cover two stretches of the first
// piece, so a change elsewhere shows only through size or date.
bool CEncodedTempFile::IsValidFile()
{
    if (!HasFile() || UFileSys::GetSize(mFile) != mFileSize)
        return false;
    SDateTimeStamp created;
    UFileSys::GetDateStamp(mFile, nullptr, &created);
    if (created != mCreatedDate)
        return false;
    // Nothing has been written yet, so there are no sums to compare.
    if (!mCheckSize)
        return true;

    Uint8 bytes[kCheckSize];
    // Both reads share one buffer, so each sum must be taken before the next read; the order of
    // this chain ensures that.
    return ReadFileData(Uint32(mFileCrcStart), bytes, mCheckSize)
        && UMemory::CRC(bytes, mCheckSize, kCheckCrcStart) == mFileCrc
        && ReadFileData(Uint32(mFileAdlerStart), bytes, mCheckSize)
        && UMemory::AdlerSum(bytes, mCheckSize, kCheckAdlerStart) == mFileAdler;
}

void CEncodedTempFile::DeleteFile()
{
    ClearEncoding();
    CTempFile::DeleteFile();
}
