// A standing fake server for trying the client: guest logins, a few users online who come, talk and go, chat lines sent back; it names its port, then serves until it is stopped.
#include "FakeFiles.h"
#include "FakeLogin.h"

#include "QuorvelProtocol.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// Logs in without an agreement: the client is connected as soon as it has logged in.
const Uint32 kDemoVersion = 149;

SFakeLogin DemoLogin()
{
    SFakeLogin login;
    login.version = kDemoVersion;
    login.serverName = "Quorvel Demo";
    login.users = {{1, 414, 0, "Ada"}, {2, 128, 0, "Basil"}, {3, 2001, 2, "Clio (away)"}, {4, 191, 1, "Admin"}};
    return login;
}

// A few files and folders to list, view, download and change, in a folder of its own.
std::string DemoFiles()
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "quorvel-demo-files";
    std::error_code ignored;
    fs::create_directories(root / "Music", ignored);
    fs::create_directories(root / "Uploads", ignored);
    auto write = [](const fs::path& inPath, const std::string& inBytes) {
        if (!fs::exists(inPath))
            std::ofstream(inPath, std::ios::binary).write(inBytes.data(), std::streamsize(inBytes.size()));
    };
    write(root / "Read Me.txt", "Welcome to the demo server.\rEverything here may be viewed, downloaded, moved or deleted.\r");
    write(root / "Music" / "lyrics.txt", "La la la\r");
    write(root / "Music" / "song.mp3", std::string(200000, 'm'));
    write(root / "big download.bin", std::string(8 * 1024 * 1024, 'b'));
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
    // the server's files, with a transfer port beside it
    CFakeFileServer files(server, DemoFiles());
    // the script that starts the client reads this line
    std::printf("port %u\n", unsigned(server.GetPort()));
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
