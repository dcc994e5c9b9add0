// A standing fake server for trying the client: guest logins, a few users online who come, talk and go, chat lines sent back; it names its port, then serves until it is stopped.
#include "FakeLogin.h"
#include "FakeTracker.h"
#include "CMyTrackerData.h"
#include "QuorvelPrefsFile.h"

#include "QuorvelProtocol.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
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

// The servers a demo tracker lists: the demo server itself first, then made-up ones.
std::vector<SFakeTrackedServer> DemoServers(Uint16 inPort)
{
    std::vector<SFakeTrackedServer> servers = {
        {{127, 0, 0, 1}, inPort, 4, "Quorvel Demo", "the demo server: guests welcome"},
        {{10, 0, 0, 7}, 5500, 12, "Harbour Lights", "chat, news and files about boats"},
        {{10, 0, 0, 8}, 5600, 3, "Pixel Club", "pictures and drawing tips"},
        {{10, 0, 0, 9}, 5500, 27, "Night Owls", "late chat for everyone"},
    };
    for (Uint32 i = 1; i <= 20; i++)
        servers.push_back(FakeNumberedServer(i));
    return servers;
}

// Preferences for the demo's own program folder: the usual windows, the servers window shown,
// and the demo tracker in the tracker block.
void WriteDemoPrefs(const char* inPath, const std::string& inTrackerAddress)
{
    SMyPrefs record;
    std::memset(&record, 0, sizeof(record));
    SMyPrefsValues values = {};
    values.iconID = 414;
    std::memcpy(values.userName, "\x04" "demo", 5);
    values.options = SMyOptions();
    values.options.ColorPublicChat = values.options.ColorPrivateChat = kDefaultColorInfo;
    values.options.ColorNews = values.options.ColorViewText = kDefaultColorInfo;
    values.options.bShowTooltips = true;
    values.options.bShowJoinLeaveInChat = true;
    UMyPrefsFile::Encode(values, record);
    UMyPrefsFile::SetWinVisible(record, (1u << kPrefsWinToolbar) | (1u << kPrefsWinTasks) | (1u << kPrefsWinChat) |
                                            (1u << kPrefsWinConnectedUsers));
    // the servers window to the right of the windows a first run centres
    SMyTrackerBlockHead head = {760, 60, 1090, 394, true, 0};
    std::string block;
    UMyTrackerData::StartBlock(head, block);
    SMyTrackerText tracker = {};
    const std::string name = "Demo Tracker";
    tracker.name[0] = Uint8(name.size());
    std::memcpy(tracker.name + 1, name.data(), name.size());
    tracker.address[0] = Uint8(inTrackerAddress.size());
    std::memcpy(tracker.address + 1, inTrackerAddress.data(), inTrackerAddress.size());
    UMyTrackerData::AddBlockRecord(tracker, block);
    UMyTrackerData::FinishBlock(block);
    std::ofstream out(inPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(record.bytes), sizeof(record.bytes));
    out.write(block.data(), std::streamsize(block.size()));
}

}  // namespace

// With "--prefs PATH" it also writes the preferences of a demo client that knows its tracker.
int main(int argc, char** argv)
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
    // a tracker that lists this server among others, as often as the client asks
    CFakeTracker tracker;
    tracker.AddServerList(Uint16(DemoServers(server.GetPort()).size()), DemoServers(server.GetPort()));
    if (argc == 3 && std::strcmp(argv[1], "--prefs") == 0)
        WriteDemoPrefs(argv[2], tracker.GetAddress());
    // the script that starts the client reads this line
    std::printf("port %u\n", unsigned(server.GetPort()));
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
