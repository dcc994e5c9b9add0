// Folder path data from a server, and the texts and names turned into path data.
#include "FuzzInput.h"
#include "UFileSys.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize > 0x10000)
        return 0;
    const Uint32 size = Uint32(inSize);
    std::vector<Uint8> path(inData, inData + inSize);
    const Uint8* data = path.empty() ? nullptr : path.data();

    Uint8 name[256];
    Uint16 value;
    const Uint8* namePtr;
    Uint32 n = UFileSys::GetPathTargetName(data, size, name, sizeof(name), &value, &namePtr);
    if (n && (namePtr < data || namePtr + 1 + namePtr[0] > data + size))
        __builtin_trap();
    UFileSys::GetPathTargetName(data, size, nullptr, 0);
    for (Uint32 depth = 0; depth < 4; depth++)
        if (UFileSys::GetPathSize(data, size, depth) > size)
            __builtin_trap();
    UFileSys::GetPathSize(data, size, 0xFFFFFFFF);

    Uint32 validSize = 0;
    if (!Refused([&] { validSize = UFileSys::ValidateFilePath(path.data(), size); }) && validSize > size)
        __builtin_trap();

    // the same bytes as a URL's path, and as a name appended to a path of room to spare
    std::vector<Uint8> converted(size + 64);
    n = UFileSys::ConvertUrlToPathData(data, size, converted.data(), Uint32(converted.size()));
    if (n > converted.size())
        __builtin_trap();
    if (n > 5)
        Refused([&] { UFileSys::ValidateFilePath(converted.data(), n); });
    Refused([&] {
        UFileSys::AppendToPath(converted.data(), n, Uint32(converted.size()), data, size > 255 ? 255 : size, 7);
    });
    return 0;
}
