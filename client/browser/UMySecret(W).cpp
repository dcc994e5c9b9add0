// Stored secrets through the data protection of Windows, for the current user (twin: UMySecret.h).
#include <windows.h>
#include <wincrypt.h>

#include "UMySecret.h"

#include "CMyTrackerData.h"

#include <cstring>

namespace {

// The system's own description of what it protects: empty, so that the stored value is short.
const DWORD kProtectFlags = CRYPTPROTECT_UI_FORBIDDEN;

} // namespace

void UMySecret::ProtectPass(const Uint8* inPass, Uint8* outStored, Uint32 inMaxStored)
{
    // Cleared first, so each early return and a result that is too long leave an empty password.
    outStored[0] = 0;
    if (!inPass || !inPass[0])
        return;
    DATA_BLOB in = {inPass[0], const_cast<BYTE*>(inPass + 1)};
    DATA_BLOB out = {0, nullptr};
    if (!::CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, kProtectFlags, &out))
        return;
    const Uint32 max = inMaxStored > 255 ? 255 : inMaxStored;
    // The limit covers the mark and the protected bytes; the length byte comes on top, so
    // outStored needs one byte more than the limit. A result of 230 bytes is stored with length
    // 234.
    if (out.cbData + kProtectedPassMarkSize <= max) {
        std::memcpy(outStored + 1, kProtectedPassMark, kProtectedPassMarkSize);
        std::memcpy(outStored + 1 + kProtectedPassMarkSize, out.pbData, out.cbData);
        outStored[0] = Uint8(out.cbData + kProtectedPassMarkSize);
    }
    ::SecureZeroMemory(out.pbData, out.cbData);
    ::LocalFree(out.pbData);
}

void UMySecret::UnprotectPass(const Uint8* inStored, Uint8* outPass)
{
    outPass[0] = 0;
    if (!inStored || !inStored[0])
        return;
    // Only a marked value goes to the system; the mark check also guarantees at least 4 bytes, so
    // the subtraction below cannot wrap.
    if (!UMyTrackerData::IsProtectedPass(inStored)) {
        std::memcpy(outPass, inStored, inStored[0] + 1);
        return;
    }
    DATA_BLOB in = {DWORD(inStored[0] - kProtectedPassMarkSize),
                    const_cast<BYTE*>(inStored + 1 + kProtectedPassMarkSize)};
    DATA_BLOB out = {0, nullptr};
    if (!::CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, kProtectFlags, &out))
        return;
    // The length must fit the one-byte prefix, and outPass needs room for 256 bytes.
    if (out.cbData <= 255) {
        std::memcpy(outPass + 1, out.pbData, out.cbData);
        outPass[0] = Uint8(out.cbData);
    }
    ::SecureZeroMemory(out.pbData, out.cbData);
    ::LocalFree(out.pbData);
}
