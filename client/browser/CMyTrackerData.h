// The server browser's outside data, portable (the fuzz build reads it too): the tracker
// protocol's constants and server records, the search rule, and the tracker block of the
// preferences file (twin: CMyTrackerData.cpp).
#pragma once

#include "Types.h"

#include <functional>
#include <string>

// --- the tracker protocol: every number big-endian
constexpr Uint32 kTrackerMagic = 'QRRK';
constexpr Uint16 kTrackerVersion = 1;
constexpr Uint32 kTrackerHeadSize = 6;          // magic and version, both ways
constexpr Uint32 kTrackerMsgHeadSize = 4;       // type, data size
constexpr Uint16 kTrackerMsgServerList = 1;
constexpr Uint32 kTrackerListHeadSize = 4;      // total, 2 reserved
constexpr Uint32 kTrackerRecordMinSize = 12;
// Without a port in the tracker's address; the tunnel's port is one below the one named.
constexpr Uint16 kTrackerPort = 5498;
constexpr Uint16 kTrackerTunnelOffset = 1;

// One server record, its texts pointing into the data read (length-prefixed).
struct SMyServerRecord {
    Uint8 address[4];       // as the bytes arrived
    Uint16 port;
    Uint16 users;
    const Uint8* name;
    const Uint8* desc;
};

// --- the tracker block after the preferences record
constexpr Uint32 kTrackerBlockVersion = 3;
constexpr Uint32 kTrackerBlockHeadSize = 30;
constexpr Uint32 kTrackerBlockSizeBase = 48;    // the block's size value: this plus the records
constexpr Uint32 kTrackerTextMaxKept = 254;     // longer stored texts are cut when read

// A stored password protected for the user: these bytes, then what the protection made. A
// password typed into an older block cannot begin with a zero byte.
constexpr Uint8 kProtectedPassMark[4] = {0x00, 'Q', 'P', 0x01};
constexpr Uint32 kProtectedPassMarkSize = 4;

// One tracker as the block stores it: length-prefixed texts, the password as stored.
struct SMyTrackerText {
    Uint8 login[256];
    Uint8 pass[256];
    Uint8 address[256];
    Uint8 name[256];
    Uint8 comments[256];
    Uint16 hasAccount;
};

struct SMyTrackerBlockHead {
    Int16 left, top, right, bottom;   // the servers window's content, screen coordinates
    bool visible;
    Uint32 count;                     // records the head announces
};

class UMyTrackerData {
public:
    // The record at ioOffset, which then moves past it; false when fewer than 12 bytes are
    // left or either text would reach past the end (the reading of the message ends there).
    static bool ReadServerRecord(const void* inData, Uint32 inSize, Uint32& ioOffset, SMyServerRecord& outRecord);

    // The search rule. The search text (length-prefixed) is lower-cased and split into at most
    // 25 terms at spaces; a term beginning with "-" must not occur, any other must; an empty
    // term is never found. The texts searched are lower-case already (length-prefixed).
    static bool FilterPasses(const Uint8* inText, const Uint8* inSearchName, const Uint8* inSearchDesc);
    // The same over many rows: the search text made into terms once.
    struct STerms {
        Uint32 count = 0;
        bool all = true;            // an empty search text
        Uint8 text[256];            // lower-cased copy
        struct { Uint8 start, length; bool negated; } term[25];
    };
    static void MakeTerms(const Uint8* inText, STerms& outTerms);
    static bool Passes(const STerms& inTerms, const Uint8* inSearchName, const Uint8* inSearchDesc);

    // Reads a block of inSize bytes. Fails (1,1) for a version other than 3. Each record read
    // whole goes to inEntry; outComplete says whether all the head announced were read. The
    // size value: 48 plus each record's kept text lengths plus 9, or 0 after a short block.
    static Uint32 ReadBlock(const void* inData, Uint32 inSize, SMyTrackerBlockHead& outHead, bool& outComplete,
                            const std::function<void(const SMyTrackerText&)>& inEntry);
    // The block's head, to which the records are appended; their size value is set by
    // FinishBlock, which answers the block's length.
    static void StartBlock(const SMyTrackerBlockHead& inHead, std::string& outBlock);
    static void AddBlockRecord(const SMyTrackerText& inRecord, std::string& ioBlock);
    static Uint32 FinishBlock(std::string& ioBlock);

    // Whether a stored password carries the protection's mark.
    static bool IsProtectedPass(const Uint8* inPass);

    // An address text's host and port: the text after the last colon when it is a port of 1
    // to 65,535 (the host is what comes before), else the whole text with the default port.
    // Through the tunnel the port is one less. The host is length-prefixed.
    static Uint16 TrackerHostAndPort(const Uint8* inAddress, bool inTunnel, Uint8* outHost);
};
