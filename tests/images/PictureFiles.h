// The decoder tests' pictures: made by independent tools through make-pictures.sh, each with
// the pixels an independent decoder reads from it; and the decoders fed in pieces.
#pragma once

#include "Types.h"

#include <string>
#include <vector>

class CDecompressImage;
struct TImageObj;

// Pixels as bytes red, green, blue, top row first.
struct SFrame {
    Uint32 width = 0;
    Uint32 height = 0;
    std::string rgb;
};

struct SPicture {
    std::string kind;       // jpeg, gif, bmp, pict
    std::string name;
    Uint32 bits = 8;        // high bits of each channel that the picture holds
};

namespace PictureFiles {

// Makes the pictures once per build and lists them; an empty list with the reason in
// outError when they cannot be made.
std::vector<SPicture> List(std::string& outError);
std::vector<SPicture> ListKind(const char* inKind);
std::string Read(const std::string& inName);
// The reference decoder's frames of a picture.
std::vector<SFrame> Reference(const std::string& inName);

} // namespace PictureFiles

// A decoder of the kind, silent.
CDecompressImage* NewDecoder(const std::string& inKind, Uint32 inTotalSize);

// The image's pixels read back from the device.
SFrame ReadImage(TImageObj* inImage);

// Feeds the bytes in pieces of the given size, each call with a fresh copy of all bytes so
// far (the old copy scribbled over), then calls on until the decoder reports the end; the
// frames it gave (GIF: one per completed image). A decoding error is raised.
std::vector<SFrame> DecodeInPieces(const std::string& inKind, const std::string& inBytes, Uint32 inPiece);
