// A standing fake server for trying the client: guest logins, a few users online who come, talk and go, chat lines sent back; it names its port, then serves until it is stopped.
#include "FakeLogin.h"
#include "FakeMessages.h"

#include "QuorvelProtocol.h"

#include <chrono>
#include <cstdio>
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
                                {kTranNotifyDeleteUser, FakeUserLeave(4)},
                                {kTranServerMsg, FakePrivateMessage(1, "Ada", "Hello! Press R to answer me.")}});
    // what the user says in a chat comes back as everyone sees it
    InstallFakeChatEcho(server);
    // messages, user information, accounts to open (login "ada"), private chats, the flat news
    auto messages = InstallFakeMessages(server);
    messages->users = login.users;
    messages->infos[1] = FakeUserInfoText("Ada", "ada", "192.168.0.11");
    messages->infos[2] = FakeUserInfoText("Basil", "basil", "192.168.0.12");
    messages->accounts = {{"Ada", "ada", "secret", std::string(8, '\x60')}};
    messages->news = "Welcome to the demo's news board.\r";
    messages->echoBroadcast = true;
    // the script that starts the client reads this line
    std::printf("port %u\n", unsigned(server.GetPort()));
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
