// Decoding speed: one large JPEG and one large GIF through the decoders, and the same files
// through the independent decoders djpeg and giftopnm (started as Unix programs) and through
// djpeg.exe, built from the same library as the JPEG decoder and run under Wine; best of runs.
#include "Win32(W).h"

#include "CDecompressGif.h"
#include "CDecompressJpeg.h"
#include "UGraphics.h"
#include "UnixScript.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

const int kRuns = 7;

// Makes the pictures and times the independent decoders, each run writing its wall time.
const char* const kScript = R"(set -u
out=$1
exec </dev/null >/dev/null 2>&1
mkdir -p "$out" && cd "$out" || exit 1
rm -f status djpeg.times giftopnm.times
convert-im6.q16 rose: -resize '2400x1600!' -attenuate 0.3 +noise Gaussian big.ppm
cjpeg -quality 90 big.ppm > big.jpg
convert-im6.q16 big.ppm -colors 256 big.gif
TIMEFORMAT=%R
for i in $(seq 7); do { time djpeg -pnm big.jpg > /dev/null; } 2>> djpeg.times; done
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
double DecodeMs(const std::string& inBytes)
{
    LARGE_INTEGER start, end;
    double best = 1e9;
    for (int run = 0; run < kRuns; run++) {
        ::QueryPerformanceCounter(&start);
        {
            TDecoder decoder(Uint32(inBytes.size()), true);
            while (!decoder.IsComplete())
                decoder.Decompress(inBytes.data(), Uint32(inBytes.size()));
        }
        ::QueryPerformanceCounter(&end);
        double ms = Milliseconds(start, end);
        best = ms < best ? ms : best;
    }
    return best;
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
    const double ourJpeg = DecodeMs<CDecompressJpeg>(jpeg), ourGif = DecodeMs<CDecompressGif>(gif);
    const double djpeg = BestOf(ReadFile(folder + "/djpeg.times"));
    const double giftopnm = BestOf(ReadFile(folder + "/giftopnm.times"));
    std::printf("2400 x 1600 pictures, best of %d runs\n", kRuns);
    std::printf("JPEG (%u bytes): decoder %.1f ms\n", unsigned(jpeg.size()), ourJpeg);
    std::printf("  native 64-bit djpeg %.1f ms: %.2f x\n", djpeg, ourJpeg / djpeg);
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
    std::printf("GIF  (%u bytes): decoder %.1f ms, giftopnm %.1f ms: %.2f x (target at most 1.0)\n",
                unsigned(gif.size()), ourGif, giftopnm, ourGif / giftopnm);
    return 0;
}
