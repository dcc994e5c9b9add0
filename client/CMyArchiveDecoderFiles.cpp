// File half of CMyArchiveDecoder.h: each item made on disk through the file unit, its data unflattened as a download's.
#include "CMyArchiveDecoder.h"
#include "CMyArchiveFormat.h"
#include "UError.h"
#include "UMemory.h"
#include "UZLibCompress.h"

namespace {

// Inflate is fed this much at a time, which bounds the block one call can produce.
const Uint32 kInflatePiece = 4096;

const Uint32 kFileType = 'QRft';
const Uint32 kFileCreator = 'QRLC';

} // namespace

CMyArchiveDecoder::~CMyArchiveDecoder()
{
    DisposeItem();
    UFileSys::Dispose(mArchive.autoLaunchRef);
}

// The path comes from data: it is read as a peer's, so no name climbs out of the folder,
// no device or shortcut is opened, and the item lies inside the folder.
void CMyArchiveDecoder::MakeItemRef(const Uint8* inPathData, Uint32 inPathSize, bool inIsAutoLaunch)
{
    mCurrentFile.ref = UFileSys::New(mFolder, inPathData, inPathSize, nullptr);
    if (inIsAutoLaunch)
        mArchive.autoLaunchRef = UFileSys::Clone(mCurrentFile.ref);
}

void CMyArchiveDecoder::StartFile()
{
    if (mCurrentFile.compressionType == kArcCompressZlib)
        mCurrentFile.decompressor = UZlibDecompress::New();
    if (UFileSys::Exists(mCurrentFile.ref))
        UFileSys::DeleteFile(mCurrentFile.ref);
    UFileSys::CreateFile(mCurrentFile.ref, kFileType, kFileCreator);
    UFileSys::StartUnflatten(mCurrentFile.ref);
}

void CMyArchiveDecoder::WriteFile(const Uint8* inData, Uint32 inSize)
{
    if (!mCurrentFile.decompressor) {
        UFileSys::ProcessUnflatten(mCurrentFile.ref, inData, inSize);
        return;
    }
    while (inSize) {
        const Uint32 n = inSize < kInflatePiece ? inSize : kInflatePiece;
        Uint32 outSize;
        TPtrObj* out = UZlibDecompress::Decompress(mCurrentFile.decompressor, inData, n, outSize);
        if (out) {
            try {
                UFileSys::ProcessUnflatten(mCurrentFile.ref, out, outSize);
            } catch (...) {
                UMemory::Dispose(out);
                throw;
            }
            UMemory::Dispose(out);
        }
        inData += n;
        inSize -= n;
    }
}

void CMyArchiveDecoder::EndFile()
{
    UFileSys::ProcessUnflatten(mCurrentFile.ref, nullptr, 0);
    UFileSys::StopUnflatten(mCurrentFile.ref);
    DisposeItem();
}

void CMyArchiveDecoder::MakeFolder()
{
    bool isFolder = false;
    if (!UFileSys::Exists(mCurrentFile.ref, &isFolder) || !isFolder)
        UFileSys::CreateFolder(mCurrentFile.ref);
    DisposeItem();
}

void CMyArchiveDecoder::DisposeItem()
{
    UFileSys::Dispose(mCurrentFile.ref);
    mCurrentFile.ref = nullptr;
    if (mCurrentFile.decompressor) {
        UZlibDecompress::Dispose(mCurrentFile.decompressor);
        mCurrentFile.decompressor = nullptr;
    }
}
