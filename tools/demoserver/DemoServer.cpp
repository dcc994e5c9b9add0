// A standing fake server for trying the client: guest logins, a few users online who come, talk and go, chat lines sent back; it names its port, then serves until it is stopped.
#include "FakeFiles.h"
#include "FakeLogin.h"

#include "QuorvelProtocol.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <process.h>
#include <string>
#include <thread>

namespace {

// Logs in with an agreement: the client shows it and is connected once it is agreed to.
const Uint32 kDemoVersion = 151;

SFakeLogin DemoLogin()
{
    SFakeLogin login;
    login.version = kDemoVersion;
    login.serverName = "Quorvel Demo";
    login.agreement = "Welcome to the Quorvel demo server.\r\r"
                      "Everyone here is made up: Ada, Basil and the others come, talk and go on their own. "
                      "Be kind to each other, and enjoy looking around.\r\r"
                      "Click Agree to go in, or Disagree to leave.";
    login.users = {{1, 414, 0, "Ada"}, {2, 128, 0, "Basil"}, {3, 2001, 2, "Clio (away)"}, {4, 191, 1, "Admin"}};
    return login;
}

// A small tree of files the demo serves: texts, a picture, folders to go into.
std::string MakeDemoFiles()
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("qrdemo-files-" + std::to_string(_getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Docs");
    fs::create_directories(root / "Pictures");
    fs::create_directories(root / "Uploads");
    auto write = [](const fs::path& inPath, const std::string& inBytes) {
        std::ofstream(inPath, std::ios::binary).write(inBytes.data(), std::streamsize(inBytes.size()));
    };
    write(root / "Welcome.txt", "Welcome to the Quorvel demo server.\r\rDownload, view and upload files here.\r");
    write(root / "Docs" / "Guide.txt", "Double click a folder to open it, a file to download it.\r");
    write(root / "Docs" / "Data.bin", std::string(200000, '\x5A'));
    // a 64 x 48 picture of 24-bit colour, bottom row first
    const int w = 64, h = 48, row = w * 3;
    std::string bmp(54 + row * h, '\0');
    auto le32 = [&](size_t inAt, Uint32 inValue) {
        for (int i = 0; i < 4; i++)
            bmp[inAt + i] = char(inValue >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    le32(2, Uint32(bmp.size()));
    le32(10, 54);
    le32(14, 40);
    le32(18, w);
    le32(22, h);
    bmp[26] = 1;
    bmp[28] = 24;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            char* p = &bmp[54 + y * row + x * 3];
            p[0] = char(x * 4);
            p[1] = char(y * 5);
            p[2] = char(255 - x * 4);
        }
    write(root / "Pictures" / "Gradient.bmp", bmp);
    return root.string();
}

}  // namespace

int main()
{
    CFakeServer server;
    const SFakeLogin login = DemoLogin();
    InstallFakeLogin(server, login);
    // once the list is there, others come, talk, change and go
    InstallFakeUsersThenPushes(server, login.users,
                               {{kTranNotifyChangeUser, FakeUserChange({5, 414, 0, "Dora"})},
                                {kTranChatMsg, FakeChatLine("\r Dora:  hello everyone")},
                                {kTranChatMsg, FakeChatLine("\r Ada:  welcome, Dora")},
                                {kTranNotifyChangeUser, FakeUserChange({2, 128, 4, "Basil (busy)"})},
                                {kTranNotifyDeleteUser, FakeUserLeave(4)}});
    // what the user says in a chat comes back as everyone sees it
    InstallFakeChatEcho(server);
    // the files: listings, transfers on the next port, and the administration requests
    CFakeFileServer files(server, MakeDemoFiles());
    // the script that starts the client reads this line
    std::printf("port %u\n", unsigned(server.GetPort()));
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
