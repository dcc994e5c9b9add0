// Decoding speed: a large baseline and a large progressive JPEG and one large GIF through the
// decoders; each JPEG also through the bare library in this process (what the decoder adds to
// it), and the same files through the independent decoders djpeg and giftopnm (started as Unix
// programs) and through djpeg.exe, built from the same library and run under Wine; best of runs.
#include "Win32(W).h"

#include "CDecompressGif.h"
#include "CDecompressJpeg.h"
#include "UGraphics.h"
#include "UnixScript.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include "jpeglib.h"
}

namespace {

const int kRuns = 7;

// Makes the pictures and times the independent decoders, each run writing its wall time.
const char* const kScript = R"(set -u
out=$1
exec </dev/null >/dev/null 2>&1
mkdir -p "$out" && cd "$out" || exit 1
rm -f status djpeg.times djpeg-progressive.times giftopnm.times
convert-im6.q16 rose: -resize '2400x1600!' -attenuate 0.3 +noise Gaussian big.ppm
cjpeg -quality 90 big.ppm > big.jpg
cjpeg -quality 90 -progressive big.ppm > big-progressive.jpg
convert-im6.q16 big.ppm -colors 256 big.gif
TIMEFORMAT=%R
for i in $(seq 7); do { time djpeg -pnm big.jpg > /dev/null; } 2>> djpeg.times; done
for i in $(seq 7); do { time djpeg -pnm big-progressive.jpg > /dev/null; } 2>> djpeg-progressive.times; done
for i in $(seq 7); do { time giftopnm big.gif > /dev/null; } 2>> giftopnm.times; done
echo ready > status
)";

// The whole file; empty when it cannot be read.
std::string ReadFile(const std::string& inUnixPath)
{
    std::string text;
    ReadUnixFile(inUnixPath, text);
    return text;
}

double BestOf(const std::string& inTimes)
{
    std::istringstream in(inTimes);
    double best = 1e9;
    for (double t; in >> t; )
        best = t < best ? t : best;
    return best * 1000.0;
}

bool RunScript(const std::string& inFolder)
{
    const std::string script = inFolder + ".sh";
    // a status left by an earlier run must not pass for this one's
    ::DeleteFileA(WindowsPath(inFolder + "/status").c_str());
    std::ofstream(WindowsPath(script), std::ios::binary) << kScript;
    std::string error;
    if (!StartUnixScript(script, inFolder, error))
        return false;
    return !WaitForStatus(inFolder + "/status", 600000, [](const std::string& inStatus) { return !inStatus.empty(); })
                .empty();
}

double Milliseconds(const LARGE_INTEGER& inStart, const LARGE_INTEGER& inEnd)
{
    LARGE_INTEGER freq;
    ::QueryPerformanceFrequency(&freq);
    return double(inEnd.QuadPart - inStart.QuadPart) * 1000.0 / double(freq.QuadPart);
}

// Best wall time of the Windows program from its start to its end, its output thrown away;
// a negative time when it could not run or failed.
double ProgramMs(const std::string& inExe, const std::string& inArgs)
{
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE nul = ::CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    if (nul == INVALID_HANDLE_VALUE)
        return -1;
    double best = 1e9;
    for (int run = 0; run < kRuns && best >= 0; run++) {
        STARTUPINFOA si = {};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = nullptr;
        si.hStdOutput = si.hStdError = nul;
        PROCESS_INFORMATION pi = {};
        std::string cmd = "\"" + inExe + "\" " + inArgs;
        LARGE_INTEGER start, end;
        ::QueryPerformanceCounter(&start);
        if (!::CreateProcessA(inExe.c_str(), &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
            best = -1;
            break;
        }
        ::WaitForSingleObject(pi.hProcess, INFINITE);
        ::QueryPerformanceCounter(&end);
        DWORD code = 1;
        ::GetExitCodeProcess(pi.hProcess, &code);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
        const double ms = Milliseconds(start, end);
        best = code != 0 ? -1 : ms < best ? ms : best;
    }
    ::CloseHandle(nul);
    return best;
}

template <class TDecoder>
void Decode(const std::string& inBytes)
{
    TDecoder decoder(Uint32(inBytes.size()), true);
    while (!decoder.IsComplete())
        decoder.Decompress(inBytes.data(), Uint32(inBytes.size()));
}

struct SBareError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void BareErrorExit(j_common_ptr inInfo)
{
    std::longjmp(reinterpret_cast<SBareError*>(inInfo->err)->jump, 1);
}

// The library alone, as a program that has the whole file would call it: the picture into one
// buffer, a progressive one shown only once it is complete. False when it failed.
bool BareDecode(const std::string& inBytes)
{
    jpeg_decompress_struct info;
    SBareError error;
    info.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = BareErrorExit;
    std::vector<JSAMPROW> rows;
    Uint8* pixels = nullptr;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        delete[] pixels;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<unsigned char*>(const_cast<char*>(inBytes.data())),
                 static_cast<unsigned long>(inBytes.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    const size_t rowBytes = size_t(info.output_width) * size_t(info.output_components);
    pixels = new Uint8[rowBytes * info.output_height];
    rows.resize(info.output_height);
    for (JDIMENSION y = 0; y < info.output_height; y++)
        rows[y] = pixels + y * rowBytes;
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, &rows[info.output_scanline], info.output_height - info.output_scanline);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    delete[] pixels;
    return true;
}

template <class TDecode>
double TimeMs(TDecode inDecode)
{
    LARGE_INTEGER start, end;
    ::QueryPerformanceCounter(&start);
    inDecode();
    ::QueryPerformanceCounter(&end);
    return Milliseconds(start, end);
}

// Best times of the decoder and of the bare library, their runs taken by turns so that the
// load of a shared machine falls on both alike.
struct SJpegTimes {
    double decoder = 1e9, bare = 1e9;
    bool bareFailed = false;
};

SJpegTimes JpegMs(const std::string& inBytes)
{
    SJpegTimes times;
    for (int run = 0; run < kRuns; run++) {
        const double ours = TimeMs([&] { Decode<CDecompressJpeg>(inBytes); });
        const double bare = TimeMs([&] { times.bareFailed |= !BareDecode(inBytes); });
        times.decoder = ours < times.decoder ? ours : times.decoder;
        times.bare = bare < times.bare ? bare : times.bare;
    }
    return times;
}

double GifMs(const std::string& inBytes)
{
    double best = 1e9;
    for (int run = 0; run < kRuns; run++) {
        const double ms = TimeMs([&] { Decode<CDecompressGif>(inBytes); });
        best = ms < best ? ms : best;
    }
    return best;
}

// The decoder against the library alone and against the native djpeg.
SJpegTimes PrintJpeg(const char* inKind, const std::string& inBytes, double inNativeMs)
{
    const SJpegTimes t = JpegMs(inBytes);
    std::printf("JPEG %s (%u bytes): decoder %.1f ms\n", inKind, unsigned(inBytes.size()), t.decoder);
    if (t.bareFailed)
        std::printf("  the library alone failed on it\n");
    else
        std::printf("  the library alone in this process %.1f ms: %.2f x (target at most 1.1)\n", t.bare,
                    t.decoder / t.bare);
    std::printf("  native 64-bit djpeg %.1f ms: %.2f x\n", inNativeMs, t.decoder / inNativeMs);
    return t;
}

} // namespace

int main()
{
    UGraphics::Init();
    char cwd[MAX_PATH];
    ::GetCurrentDirectoryA(sizeof(cwd), cwd);
    std::string folder;
    for (char c : std::string(cwd).substr(2))
        folder += c == '\\' ? '/' : c;
    folder += "/bench-decode";
    if (!RunScript(folder)) {
        std::printf("the pictures could not be made in %s\n", folder.c_str());
        return 1;
    }
    const std::string jpeg = ReadFile(folder + "/big.jpg"), gif = ReadFile(folder + "/big.gif");
    const std::string progressive = ReadFile(folder + "/big-progressive.jpg");
    std::printf("2400 x 1600 pictures, best of %d runs\n", kRuns);
    const double ourJpeg = PrintJpeg("baseline", jpeg, BestOf(ReadFile(folder + "/djpeg.times"))).decoder;
    // the same library and compiler under Wine, less the cost of starting a program there
    const char* deps = std::getenv("QUORVEL_DEPS_DIR");
    const std::string exe = WindowsPath(std::string(deps ? deps : "") + "/libjpeg/bin/djpeg.exe");
    const double exeStart = ProgramMs(exe, "-version");
    // into a file: the same program writing to its standard output is many times slower under Wine
    const double exeJpeg = ProgramMs(exe, "-pnm -outfile " + WindowsPath(folder + "/djpeg-exe.ppm") + " "
                                              + WindowsPath(folder + "/big.jpg"));
    ::DeleteFileA(WindowsPath(folder + "/djpeg-exe.ppm").c_str());
    if (!deps || exeStart < 0 || exeJpeg < 0) {
        std::printf("  djpeg.exe could not run from %s (QUORVEL_DEPS_DIR names the dependencies)\n", exe.c_str());
    } else {
        std::printf("  djpeg.exe under Wine %.1f ms, of which %.1f ms starting it: %.2f x (target at most 1.1)\n",
                    exeJpeg, exeStart, ourJpeg / (exeJpeg - exeStart));
    }
    PrintJpeg("progressive", progressive, BestOf(ReadFile(folder + "/djpeg-progressive.times")));
    const double ourGif = GifMs(gif), giftopnm = BestOf(ReadFile(folder + "/giftopnm.times"));
    std::printf("GIF  (%u bytes): decoder %.1f ms, giftopnm %.1f ms: %.2f x (target at most 1.0)\n",
                unsigned(gif.size()), ourGif, giftopnm, ourGif / giftopnm);
    return 0;
}
