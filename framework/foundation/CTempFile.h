// Temporary files under unique names in the system's temporary folder, plain and encoded on disk.
#pragma once

#include "Types.h"
#include "UDateTime.h"

struct THdlObj;
struct TFileSysRefObj;

// Data that arrives in pieces, kept in a file "QRLC<n>" in the system's temporary folder
// and deleted with the object. Names are length-prefixed; type codes are kept as their four
// characters in order, like every file code.
class CTempFile {
public:
    CTempFile();
    virtual ~CTempFile();
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;

    // With a name: keeps name and type and starts a new, empty file (a previous file is
    // forgotten, not deleted). With a null or empty name: deletes the file and forgets it.
    virtual void SetTempFile(const Uint8* inName, Uint32 inTypeCode);
    // Appends the bytes; false for no data or no file, or when not all were written.
    virtual bool WriteFileData(const void* inData, Uint32 inSize);
    // True only when exactly inSize bytes were read at the offset (0 for the first form).
    virtual bool ReadFileData(void* outData, Uint32 inSize);
    virtual bool ReadFileData(Uint32 inOffset, void* outData, Uint32 inSize);
    // The whole file in a new block the caller owns; null when there is none or it is empty.
    virtual THdlObj* ReadFileData(Uint32* outTypeCode);
    // True when the kept name is not empty and equals inName; then copies the temporary
    // file's own name (at most 20 bytes with its length byte) when outTempName is given.
    virtual bool CompareFileName(const Uint8* inName, Uint8* outTempName);
    virtual bool IsValidFile();
    // Deletes the file and forgets name, information text and type.
    virtual void DeleteFile();
    // As DeleteFile, but the file goes to the recycle bin.
    virtual void MoveToTrash();

    // Keeps the first 63 bytes; a null or empty text leaves the old one.
    void SetFileInfo(const Uint8* inInfo);
    // Copies the text, cut to inMaxSize - 1 bytes, as a length-prefixed string; false when
    // there is none or no buffer.
    bool GetFileInfo(Uint8* outInfo, Uint32 inMaxSize) const;
    Uint32 GetVirtualTypeCode() const { return mTypeCode; }
    Uint32 GetFileSize();
    // Asks the user for a place (the kept name proposed) and copies the file there; false
    // without a file, on cancel or failure.
    bool SaveFileAs();

protected:
    bool HasFile();
    void Forget();    // disposes the reference and empties names, information and type

    TFileSysRefObj* mFile;
    Uint8 mFileName[256];
    Uint8 mTempFileName[20];
    Uint32 mTypeCode;
    Uint8 mFileInfo[64];

    static Uint32 mTempCount;    // names taken this run
};

// A temporary file whose first piece is stored altered, so that other programs cannot use
// it directly; it reads back restored and can tell whether the file on disk is still the
// one it wrote.
class CEncodedTempFile : public CTempFile {
public:
    enum { kEncodingRounds = 25, kCheckSize = 20 };

    CEncodedTempFile();
    ~CEncodedTempFile() override;

    using CTempFile::ReadFileData;

    void SetTempFile(const Uint8* inName, Uint32 inTypeCode) override;
    bool WriteFileData(const void* inData, Uint32 inSize) override;
    THdlObj* ReadFileData(Uint32* outTypeCode) override;
    // True while the file exists with the size, creation date and checked bytes written.
    bool IsValidFile() override;
    void DeleteFile() override;

protected:
    void ClearEncoding();
    bool WriteFirstPiece(const void* inData, Uint32 inSize);
    // Alters (direction 1) or restores (-1) the first inSize bytes in place.
    void Transform(Uint8* ioData, Uint32 inSize, int inDirection) const;
    Uint32 BaseOffset() const;

    bool mWasEncoded;
    Uint32 mFileSize;
    SDateTimeStamp mCreatedDate;
    Int32 mFileCrcStart;
    Uint32 mFileCrc;
    Int32 mFileAdlerStart;
    Uint32 mFileAdler;
    Uint32 mEncodingOffset[kEncodingRounds];
    // The bytes of the first piece stored altered; 0 when it was too small for the random
    // positions and was stored as written. The checks cover mCheckSize bytes: 20, or the
    // whole first piece when it is shorter.
    Uint32 mEncodedSize;
    Uint32 mCheckSize;
};
