// Resource files: typed, numbered items of "LWRZ" files, loaded on use and found along one search chain.
#pragma once

#include "Types.h"
#include "UMemory.h"

// One resource file: its index, its loaded items and the procedures that reach its bytes.
struct TRezObj;

// How a resource file reaches its bytes; the reference is the one given to URez::New.
typedef Uint32 (*TRezReadProc)(void* inRef, Uint32 inOffset, void* outData, Uint32 inSize);
typedef Uint32 (*TRezWriteProc)(void* inRef, Uint32 inOffset, const void* inData, Uint32 inSize);
typedef Uint32 (*TRezGetSizeProc)(void* inRef);
typedef void (*TRezSetSizeProc)(void* inRef, Uint32 inSize);
// Replacing the file when it is saved: 1 make a new temporary file (returned), 2 delete the
// other file, 3 put the other file in place of this one.
typedef void* (*TRezFileProc)(void* inRef, Uint32 inOperation, void* inOtherRef);

// Item flags in memory: the item's block is never made purgeable.
const Uint32 kRezFlag_NeverPurge = 0x80000000;

// One loaded item held by its user.
struct SRezStub {
    TRezObj* rez;
    THdlObj* hdl;
    Uint32 type;
    Int32 id;
};

class URez {
public:
    // A resource file over the procedures; unless inIsNew, reads the index at once (bad
    // magic (1,8), version (1,7), a damaged file (6,102)). Not yet in the search chain.
    static TRezObj* New(TRezReadProc inRead, TRezWriteProc inWrite, TRezGetSizeProc inGetSize,
                        TRezSetSizeProc inSetSize, TRezFileProc inFileProc, void* inRef, bool inIsNew);
    // Leaves the chain and frees every loaded block; the reference stays its owner's. Null ignored.
    static void Dispose(TRezObj* inRez);

    // Appends the file to the search chain (moving it there when it is already in it).
    static void AddSearchChainEnd(TRezObj* inRez, Uint32 inUnused = 0);
    // Opens the file of that name (length-prefixed) in the program's folder, for reading,
    // and appends a resource file over it; both stay until the program ends.
    static void AddProgramFileToSearchChain(const Uint8* inName);
    // The first file of the chain holding (type, id); null when none does.
    static TRezObj* SearchChain(Uint32 inType, Int32 inID, Uint32 inScript = 0);

    // The item's block with one more use counted; the block stays the file's. Null file or
    // missing item: null when quiet, else (1,2) / (6,101). No read procedure: (6,100).
    static THdlObj* LoadItem(TRezObj* inRez, Uint32 inType, Int32 inID, bool inQuiet = false);
    // One use less; at none the block becomes purgeable. Unknown items change nothing.
    static void ReleaseItem(TRezObj* inRez, Uint32 inType, Int32 inID);
    // Loads (type, id) quietly from the first file of the chain holding it, then releases
    // what the stub held; the stub then holds the new item (all zero when none was found).
    static THdlObj* Reload(SRezStub& ioStub, Uint32 inType, Int32 inID);

    // The item's use count (0 for an unknown or unloaded item); for checks.
    static Uint32 GetUseCount(TRezObj* inRez, Uint32 inType, Int32 inID);
};

// Holds one item of the chain and releases it when it goes out of scope.
class StRezLoader {
public:
    StRezLoader() : mStub{} {}
    // Loads (type, id) from the first file of the chain that holds it; Get() is null when none does.
    StRezLoader(Uint32 inType, Int32 inID) : mStub{} { URez::Reload(mStub, inType, inID); }
    ~StRezLoader() { URez::ReleaseItem(mStub.rez, mStub.type, mStub.id); }
    StRezLoader(const StRezLoader&) = delete;
    StRezLoader& operator=(const StRezLoader&) = delete;

    THdlObj* Reload(Uint32 inType, Int32 inID) { return URez::Reload(mStub, inType, inID); }
    THdlObj* Get() const { return mStub.hdl; }
    SRezStub& Stub() { return mStub; }

private:
    SRezStub mStub;
};
