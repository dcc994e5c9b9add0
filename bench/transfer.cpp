// A 64 MiB download from the fake server's transfer port: the client's file download task beside a plain socket copy of the same bytes to disk.
#include <winsock2.h>
#include "Win32(W).h"

#include "FakeFiles.h"
#include "FakeLogin.h"
#include "Figures.h"
#include "ModalBoxRecorder.h"
#include "RunLoop.h"

#include "Quorvel.h"
#include "QuorvelFileTasks.h"
#include "QuorvelProtocol.h"

#include "UFileSys.h"
#include "UTransport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace {

// 64 × 1,048,576 = 67,108,864 bytes. The size checks after each copy and the speeds printed at the
// end both rest on this figure.
const Uint32 kFileSize = 64u << 20;
const int kRuns = 5;

// A steady clock, so a change of the system time during a run cannot stretch or shrink a
// measurement.
typedef std::chrono::steady_clock Clock;

double Millisecs(Clock::time_point inStart)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - inStart).count();
}

// Puts a length byte before the text: "big.bin" becomes the byte 7 and its seven characters. One
// byte holds the length, so the text must stay within 255 characters.
std::string Pascal(const std::string& inText)
{
    return std::string(1, char(inText.size())) + inText;
}

// The pointer leads into inText itself, so it is good only while that string lives unchanged. A
// temporary passed here lasts until the end of the full statement.
const Uint8* PS(const std::string& inText)
{
    return reinterpret_cast<const Uint8*>(inText.data());
}

// The transfer connection by hand, then the bytes read with blocking calls and written to disk.
double PlainCopy(Uint32 inRefNum, Uint16 inPort, const std::string& inTarget)
{
    // The clock covers connecting, the header, the whole stream and closing the file, not just the
    // reading loop.
    auto start = Clock::now();
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Transfers are taken on the port after the server's own, so a server on 5000 is reached here
    // on 5001.
    addr.sin_port = htons(Uint16(inPort + 1));
    if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        std::printf("no transfer connection\n");
        std::exit(1);
    }
    Uint8 header[16];
    MakeTransferHeader(header, inRefNum, 0, kXferKind_File);
    ::send(s, reinterpret_cast<const char*>(header), sizeof(header), 0);
    std::FILE* out = std::fopen(inTarget.c_str(), "wb");
    std::vector<char> buf(1 << 20);
    for (;;) {
        // The stream's end is the other side closing, which gives 0; an error gives a negative
        // number and ends the loop as well. A copy cut short is noticed only by the caller's check
        // of the file size.
        int n = ::recv(s, buf.data(), int(buf.size()), 0);
        if (n <= 0)
            break;
        std::fwrite(buf.data(), 1, size_t(n), out);
    }
    // Closing writes out what the C library still buffers, so it comes before the clock is read.
    std::fclose(out);
    ::closesocket(s);
    return Millisecs(start);
}

}  // namespace

int main()
{
    gModalBoxProc = ModalBoxRecorder::Answer;
    gModalDialogProc = ModalBoxRecorder::AnswerDialog;
    UTransport::Init();
    // The process id keeps two benchmarks running at once out of each other's folders. Anything
    // left under the same name is cleared first.
    const fs::path work = fs::temp_directory_path() / ("qrbench-transfer-" + std::to_string(_getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "server");
    fs::create_directories(work / "client");
    {
        // The fixed seed gives the same file in every run. The block around it frees the 64 MiB
        // vector before anything is timed, and the temporary stream closes the file at the end of
        // its statement.
        std::mt19937 gen(7);
        std::vector<char> data(kFileSize);
        for (char& c : data)
            c = char(gen());
        std::ofstream(work / "server" / "big.bin", std::ios::binary).write(data.data(), data.size());
    }
    const std::string local = (work / "client").string();
    gLocalFilesFolder = UFileSys::_FSNewRefFromWinPath(local.data(), Uint32(local.size()));
    // the application without its windows, as the tests make it: nothing waits for a user
    gApp = new CMyApplication;
    gApp->LoadRezFile();
    CFakeServer server;
    CFakeFileServer files(server, (work / "server").string());
    if (!files.HasTransferPort()) {
        std::printf("no free pair of ports\n");
        return 1;
    }
    SFakeLogin login;
    login.version = 149;
    InstallFakeLogin(server, login);
    const std::string address = Pascal("127.0.0.1:" + std::to_string(server.GetPort()));
    gApp->DoConnect(PS(address), nullptr, nullptr, nullptr, false);
    if (!RunLoopUntil([] { return gApp->mIsConnected && gApp->mIsAgreed; }, 10000)) {
        std::printf("no login\n");
        return 1;
    }

    std::vector<double> plain, client;
    const std::string name = Pascal("big.bin");
    // Each round times the task and then the plain copy, so a slow spell of the machine tends to
    // touch both sides rather than one.
    for (int i = 0; i < kRuns; i++) {
        {
            TFileSysRefObj* target = nullptr;
            const std::string path = (work / "client" / "task.bin").string();
            // Removes the previous round's file, so the size check below cannot pass on an old
            // result.
            fs::remove(path);
            target = UFileSys::_FSNewRefFromWinPath(path.data(), Uint32(path.size()));
            auto start = Clock::now();
            // The wait tests this flag before it touches the task, which may be gone once the flag
            // is set. If the flag is set before the task was seen finished, the round counts as a
            // failure.
            bool ended = false;
            CMyDownloadFileTask* task = new CMyDownloadFileTask(nullptr, 0, PS(name), PS(Pascal("task.bin")), target,
                                                                false, false, true, &ended);
            // done when the file has its name; the finish timer deletes the task later
            if (!RunLoopUntil([&] { return ended || task->IsFinished(); }, 120000) || ended) {
                std::printf("the download did not end\n");
                return 1;
            }
            client.push_back(Millisecs(start));
            // The time is already taken, so the finish timer's delay is not measured. The target
            // is disposed of only after this wait, because the task was given it.
            RunLoopUntil([&] { return ended; }, 5000);
            UFileSys::Dispose(target);
            if (fs::file_size(path) != kFileSize) {
                std::printf("the download is not whole\n");
                return 1;
            }
        }
        {
            const std::string path = (work / "client" / "plain.bin").string();
            // The download is offered while the arguments are evaluated, before PlainCopy starts
            // its clock.
            plain.push_back(PlainCopy(files.OfferDownload("big.bin"), server.GetPort(), path));
            // PlainCopy stores every byte received, including any the server sends around the
            // file's data, so a longer file is accepted here; the task's file must match exactly.
            if (fs::file_size(path) < kFileSize) {
                std::printf("the plain copy is not whole\n");
                return 1;
            }
        }
    }
    // 64 MiB in p milliseconds is 64000 / p MiB/s: 128 ms gives 500. The ratio of speeds is the
    // inverse ratio of times, so 90 ms plain against 100 ms for the task prints 0.90.
    const double p = Median(plain), c = Median(client);
    std::printf("64 MiB download, median (least) of %d runs:\n", kRuns);
    std::printf("  plain socket copy to disk   %8.1f ms (%7.1f)  %6.1f MiB/s\n", p, Least(plain), 64000.0 / p);
    std::printf("  CMyDownloadFileTask         %8.1f ms (%7.1f)  %6.1f MiB/s  %.2f x the plain speed, goal >= 0.9 x\n",
                c, Least(client), 64000.0 / c, p / c);
    gApp->DoDisconnect();
    delete gApp;
    gApp = nullptr;
    fs::remove_all(work);
    return 0;
}
