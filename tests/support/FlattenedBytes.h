// The tests' own writer of flattened-file streams and resume records (UFlattenFormat.h), to check the file unit against.
#pragma once

#include "UFlattenFormat.h"

#include <string>

namespace flattened {

inline std::string Head(Uint16 inVersion = kFlatVersion)
{
    std::string s(kFlatHeadSize, '\0');
    WriteBE32(&s[kFlatHeadSig], kFlatSignature);
    WriteBE16(&s[kFlatHeadVersion], inVersion);
    WriteBE16(&s[kFlatHeadForkCount], kFlatForkCount);
    return s;
}

inline std::string Fork(Uint32 inType, const std::string& inData, Uint32 inCompression = 0)
{
    std::string s(kFlatForkHeadSize, '\0');
    WriteBE32(&s[kFlatForkType], inType);
    WriteBE32(&s[kFlatForkCompression], inCompression);
    WriteBE32(&s[kFlatForkDataSize], Uint32(inData.size()));
    return s + inData;
}

// The INFO data of a text file of that name, without a comment.
inline std::string Info(const std::string& inName)
{
    std::string s(kFlatInfoFixedSize + inName.size(), '\0');
    WriteBE32(&s[kFlatInfoPlatform], kFlatPlatformWindows);
    s.replace(kFlatInfoType, 8, "TEXTttxt");
    WriteBE16(&s[kFlatInfoNameLength], Uint16(inName.size()));
    s.replace(kFlatInfoName, inName.size(), inName);
    return s;
}

// A whole stream: an INFO fork naming the file, a DATA fork holding its bytes.
inline std::string Stream(const std::string& inName, const std::string& inData)
{
    return Head() + Fork(kFlatForkInfo, Info(inName)) + Fork(kFlatForkData, inData);
}

// A resume record of one entry saying how much of the fork is there, with the count given.
inline std::string Resume(Uint32 inHave, Uint16 inCount = kFlatForkCount, Uint32 inFork = kFlatForkData)
{
    std::string s(kFlatResumeWrittenSize, '\0');
    WriteBE32(&s[kFlatResumeSig], kFlatResumeSignature);
    WriteBE16(&s[kFlatResumeVersionAt], kFlatResumeVersion);
    WriteBE16(&s[kFlatResumeForkCount], inCount);
    WriteBE32(&s[kFlatResumeEntries + kFlatResumeEntryFork], inFork);
    WriteBE32(&s[kFlatResumeEntries + kFlatResumeEntryHave], inHave);
    return s;
}

} // namespace flattened
