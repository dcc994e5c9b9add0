// Secrets kept in files: protected with the system's per-user protection of stored secrets,
// so that the file never holds them readable (twin: UMySecret(W).cpp).
#pragma once

#include "Types.h"

class UMySecret {
public:
    // The password (length-prefixed) as stored: empty stays empty; otherwise the mark of a
    // protected value and what the protection made. A value that would not fit inMaxStored
    // bytes, or a protection that fails, stores an empty password, never the typed one.
    static void ProtectPass(const Uint8* inPass, Uint8* outStored, Uint32 inMaxStored);
    // The stored value back as typed: a marked one is unprotected (an empty password when that
    // fails or would not fit 255 bytes); an unmarked one is a password an older block holds as
    // typed and is taken as it is.
    static void UnprotectPass(const Uint8* inStored, Uint8* outPass);
};
