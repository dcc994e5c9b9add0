// Inside of UFileSys shared by its files: the reference record and the helpers they pass between them.
#pragma once

#include "UFileSys.h"

#include <string>

struct SFlattenState;
struct SUnflattenState;

struct TFileSysRefObj {
    void* file;                  // the open system file, or null
    Uint32 pathLength;
    char* path;                  // zero-terminated, owned
    SFlattenState* flatten;      // a flatten under way, or null
    SUnflattenState* unflatten;  // an unflatten under way, or null
};

// Longest path the unit builds from path data (bytes, without the terminator).
const Uint32 kFSMaxPathData = 4096;

// --- portable helpers (UFileSys.cpp)
// Offset of the last name of a path: just after its last backslash, or 0.
Uint32 _FSLastNameOffset(const char* inPath, Uint32 inLength);
// Type and creator of a name or path by its extension, as their characters in order.
void _FSCodesForPath(const char* inPath, Uint32 inLength, Uint32& outType, Uint32& outCreator);
// A name longer than 4 bytes ending in ".lnk" (any case).
bool _FSIsAliasName(const char* inName, Uint32 inLength);
// A device name the system reserves (CON, NUL, COM1, ... with or without an extension).
bool _FSIsDeviceName(const Uint8* inName, Uint32 inLength);
// "." or "..".
bool _FSIsDotName(const Uint8* inName, Uint32 inLength);
// Folder path data from a peer appended to the base, each name made valid and a name holding
// ".." left out; false when the data is malformed, holds an empty, "." or ".." name, or grows
// beyond kFSMaxPathData.
bool _FSAppendPathData(std::string& ioPath, const Uint8* inData, Uint32 inSize, Uint32 inCount);

// A new name for an item: fails unless it is one name that stays in its folder.
void _FSCheckNewName(const Uint8* inName);
// The path of the name inside the folder.
std::string _FSInFolder(const std::string& inFolder, const Uint8* inName);

// --- the stream (UFileSysStream.cpp): frees whatever stream state the reference holds
void _FSFreeStreams(TFileSysRefObj* inRef);

// --- the system half (UFileSys(W).cpp)
// Opens the reference's existing file; the sequential hint suits streams read once.
void _FSOpenExisting(TFileSysRefObj* inRef, Uint32 inPerm, bool inSequential);
// The folder a parent stands for, fsParent_ values included.
std::string _FSBasePath(TFileSysRefObj* inParent);
bool _FSIsFolder(const std::string& inPath);
// The full form of a path as the system resolves it, without a closing backslash; empty
// when it cannot.
std::string _FSFullPath(const std::string& inPath);
// The first bytes of both texts are equal as the system compares names, whatever the case.
bool _FSSameIgnoringCase(const char* inA, const char* inB, Uint32 inLength);
// Finds the kind of what lies at the path, applies the options and makes the reference
// (null when the options say so). Shortcuts count only when inAliases is set.
TFileSysRefObj* _FSFinish(std::string& ioPath, Uint32 inOptions, Uint16* outKind, bool inAliases);

// --- shortcuts (UFileSysShell(W).cpp); failure is a result, never an error
// Follows one shortcut file, and the shortcuts it leads to, at most inDepth deep, to an existing target.
bool _FSFollowAlias(const std::string& inPath, std::string& outTarget, Uint32 inDepth = 10);
// Follows the shortcuts standing in for folders and the file within a path that does not exist as given.
bool _FSFollowPathAliases(const std::string& inPath, std::string& outResult);
