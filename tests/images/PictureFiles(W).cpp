// Windows half of PictureFiles.h: the picture script run as a Unix program from under Wine,
// and images read back through a device-independent section.
#include "PictureFiles.h"
#include "CDecompressBitmap.h"
#include "CDecompressGif.h"
#include "CDecompressJpeg.h"
#include "CDecompressPict.h"
#include "UGraphics(W).h"
#include "UnixScript.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace {

// Supplies the decoder tests with pictures, reference pixels and a way to run the decoders. List
// finds the folder, starts the script unless the pictures are ready, waits at most kMakeWait for
// it and reads the list it leaves. It also sets gFolder, so Read and Reference depend on an
// earlier call to List. DecodeInPieces feeds a decoder growing prefixes of a file and turns its
// images into frames through ReadImage, in the same layout as Reference gives, so the two can be
// compared byte for byte.
const DWORD kMakeWait = 300000;

std::string UnixPath(const std::string& inWindowsPath)
{
    // Dropping the drive letter and colon turns Z:\build\tests into /build/tests, which is right
    // only for a drive that stands for the Unix root.
    std::string out;
    for (char c : inWindowsPath.substr(2))
        out += c == '\\' ? '/' : c;
    return out;
}

// The build folder is the parent of the tests' working folder; the pictures go beside it,
// in a folder named for the script's contents, so that a changed script makes them anew.
bool PictureFolder(std::string& outFolder, std::string& outSamples, std::string& outScript, std::string& outError)
{
    char cwd[MAX_PATH];
    ::GetCurrentDirectoryA(sizeof(cwd), cwd);
    std::string build = UnixPath(cwd);
    build = build.substr(0, build.find_last_of('/'));
    // Used without conversion, so the variable must hold a Unix path.
    const char* source = std::getenv("QUORVEL_SOURCE_DIR");
    if (!source) {
        outError = "QUORVEL_SOURCE_DIR is not set";
        return false;
    }
    outScript = std::string(source) + "/tests/images/make-pictures.sh";
    std::string script, cache;
    if (!ReadUnixFile(outScript, script) || !ReadUnixFile(build + "/CMakeCache.txt", cache)) {
        outError = "the picture script or the build's cache cannot be read";
        return false;
    }
    const std::string key = "QUORVEL_DEPS_DIR:PATH=";
    size_t at = cache.find(key);
    if (at == std::string::npos) {
        outError = "the build names no folder of dependencies";
        return false;
    }
    // The value runs to the end of its line. On a last line without a line break, find gives npos
    // and the resulting huge count takes the rest of the text.
    outSamples = cache.substr(at + key.size(), cache.find('\n', at) - at - key.size()) + "/samples";
    // This is the 32-bit FNV-1a hash. The bytes are taken as unsigned, so that those above 0x7F
    // are not sign-extended before the exclusive or.
    Uint32 hash = 2166136261u;
    for (unsigned char c : script)
        hash = (hash ^ c) * 16777619u;
    char name[32];
    std::snprintf(name, sizeof(name), "/test-pictures/%08lx", (unsigned long)hash);
    outFolder = build + name;
    return true;
}

// Empty until the first call of List.
std::string gFolder;

std::vector<SPicture> MakePictures(std::string& outError)
{
    std::string samples, script;
    if (!PictureFolder(gFolder, samples, script, outError))
        return {};
    auto made = [](const std::string& inStatus) { return inStatus == "ready"; };
    // A wait of 0 just looks whether an earlier run has already made the pictures.
    std::string status = WaitForStatus(gFolder + "/status", 0, made);
    if (!made(status)) {
        if (!StartUnixScript(script, gFolder + " " + samples, outError))
            return {};
        // A status beginning with "failed" also ends the wait, so a broken script is reported at
        // once rather than after the full time.
        status = WaitForStatus(gFolder + "/status", kMakeWait,
                               [&](const std::string& inStatus) { return made(inStatus) || inStatus.rfind("failed", 0) == 0; });
        if (!made(status)) {
            outError = "the test pictures were not made: " + (status.empty() ? std::string("no answer") : status);
            return {};
        }
    }
    std::string list;
    ReadUnixFile(gFolder + "/pictures.txt", list);
    std::vector<SPicture> pictures;
    std::istringstream lines(list);
    // Each picture is three fields separated by white space: kind, name and bits. Reading stops at
    // the first record that is not complete.
    for (SPicture p; lines >> p.kind >> p.name >> p.bits; )
        pictures.push_back(p);
    // This also catches a list file that could not be read, as the text then yields no pictures.
    if (pictures.empty())
        outError = "the picture list is empty";
    return pictures;
}

} // namespace

std::vector<SPicture> PictureFiles::List(std::string& outError)
{
    // The error must be declared before the pictures, whose initializer writes to it. Both are
    // static, so the script is tried once per process and a failure is reported again on each
    // later call.
    static std::string error;
    static std::vector<SPicture> pictures = MakePictures(error);
    outError = error;
    return pictures;
}

std::vector<SPicture> PictureFiles::ListKind(const char* inKind)
{
    // The reason for a failure is dropped here, so callers that need it call List first.
    std::string error;
    std::vector<SPicture> out;
    for (const SPicture& p : List(error))
        if (p.kind == inKind)
            out.push_back(p);
    return out;
}

std::string PictureFiles::Read(const std::string& inName)
{
    std::string bytes;
    if (!ReadUnixFile(gFolder + "/" + inName, bytes))
        throw std::runtime_error("cannot read " + inName);
    return bytes;
}

std::vector<SFrame> PictureFiles::Reference(const std::string& inName)
{
    const std::string data = Read(inName + ".ppm");
    std::vector<SFrame> frames;
    std::istringstream in(data);
    // The file may hold several PPM images back to back, one per frame of an animation.
    for (std::string magic; in >> magic; ) {
        SFrame f;
        int maxval;
        in >> f.width >> f.height >> maxval;
        // Exactly one white-space byte separates the header from the pixels. Skipping more could
        // swallow pixel bytes that happen to look like spaces.
        in.get();
        if (magic != "P6" || maxval != 255)
            throw std::runtime_error(inName + ".ppm is not a plain 8-bit PPM");
        f.rgb.resize(3 * f.width * f.height);
        in.read(&f.rgb[0], std::streamsize(f.rgb.size()));
        frames.push_back(f);
    }
    return frames;
}

CDecompressImage* NewDecoder(const std::string& inKind, Uint32 inTotalSize)
{
    // The caller owns the decoder. An unknown kind throws, so the result is never null.
    if (inKind == "gif")
        return new CDecompressGif(inTotalSize, true);
    if (inKind == "jpeg")
        return new CDecompressJpeg(inTotalSize, true);
    if (inKind == "pict")
        return new CDecompressPict(inTotalSize, true);
    if (inKind == "bmp")
        return new CDecompressBitmap(inTotalSize, true);
    throw std::runtime_error("no decoder for " + inKind);
}

SFrame ReadImage(TImageObj* inImage)
{
    SFrame f;
    HDC source = _ImageToDC(inImage);
    BITMAP info = {};
    ::GetObjectA(::GetCurrentObject(source, OBJ_BITMAP), sizeof(info), &info);
    f.width = Uint32(info.bmWidth);
    f.height = Uint32(info.bmHeight);
    BITMAPINFO header = {};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // A negative height makes the section's top row come first, as SFrame wants. At 32 bits a
    // pixel the rows need no padding, so pixel i lies at byte 4 * i.
    header.bmiHeader.biWidth = info.bmWidth;
    header.bmiHeader.biHeight = -info.bmHeight;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = ::CreateDIBSection(nullptr, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = ::CreateCompatibleDC(source);
    HGDIOBJ old = ::SelectObject(dc, section);
    ::BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    ::GdiFlush();
    f.rgb.resize(3 * f.width * f.height);
    const Uint8* p = static_cast<const Uint8*>(bits);
    for (Uint32 i = 0; i < f.width * f.height; i++) {
        // The section stores blue, green, red and an unused byte, so the first and third are
        // swapped.
        f.rgb[3 * i] = char(p[4 * i + 2]);
        f.rgb[3 * i + 1] = char(p[4 * i + 1]);
        f.rgb[3 * i + 2] = char(p[4 * i]);
    }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(section);
    return f;
}

std::vector<SFrame> DecodeInPieces(const std::string& inKind, const std::string& inBytes, Uint32 inPiece)
{
    const Uint32 total = Uint32(inBytes.size());
    std::unique_ptr<CDecompressImage> decoder(NewDecoder(inKind, total));
    CDecompressGif* gif = inKind == "gif" ? static_cast<CDecompressGif*>(decoder.get()) : nullptr;
    std::vector<SFrame> frames;
    auto takeFrame = [&] {
        // Detaching makes this function the owner, so the image is disposed of once its pixels are
        // copied.
        TImageObj* image = decoder->DetachImagePtr();
        if (image)
            frames.push_back(ReadImage(image));
        UGraphics::DisposeImage(image);
    };
    Uint32 have = 0, copied = 0;
    std::unique_ptr<Uint8[]> copy;
    // once all has arrived, a GIF gives one image per call; a few more calls than bytes end anything
    for (Uint32 calls = 0; !decoder->IsComplete() && calls < total + 64; calls++) {
        // The last piece may be shorter: 20 bytes in pieces of 7 are offered as 7, 14 and 20.
        // After that each call gets the whole file again.
        have = inPiece && have + inPiece < total ? have + inPiece : total;
        std::unique_ptr<Uint8[]> next(new Uint8[have ? have : 1]);
        std::memcpy(next.get(), inBytes.data(), have);
        // A decoder that kept a pointer into the previous buffer would now read 0xEE bytes and
        // give wrong pixels, instead of passing by luck.
        if (copy)
            std::memset(copy.get(), 0xEE, copied);
        copy = std::move(next);
        copied = have;
        decoder->Decompress(copy.get(), have);
        if (gif && gif->mIsCompleteImage)
            takeFrame();
    }
    // The other kinds give a single image, taken once the loop is over, even if the decoder never
    // reported completion.
    if (!gif)
        takeFrame();
    return frames;
}
