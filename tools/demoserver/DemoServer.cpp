// A standing fake server for trying the client: guest logins, a few users online who come, talk and go, chat lines sent back; it names its port, then serves until it is stopped.
#include "FakeLogin.h"
#include "FakeNews.h"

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

// A small threaded news: a bundle with two categories, a few threads with replies.
void FillDemoNews(CFakeNewsStore& ioStore)
{
    ioStore.AddBundle("", "Community");
    ioStore.AddCategory("Community", "Announcements", 0x31);
    ioStore.AddCategory("Community", "Questions", 0x32);
    ioStore.AddCategory("", "Off Topic", 0x33);
    auto article = [](Uint32 inID, Uint32 inParent, const char* inTitle, const char* inPoster, const char* inText) {
        SFakeArticle art;
        art.id = inID;
        art.parent = inParent;
        art.title = inTitle;
        art.poster = inPoster;
        art.flavors = {{"text/plain", inText}};
        return art;
    };
    ioStore.AddArticle("Community/Announcements",
                       article(1, 0, "Welcome to the demo", "Admin", "This server shows what the client can do."));
    ioStore.AddArticle("Community/Announcements", article(2, 1, "Re: Welcome to the demo", "Ada", "Thank you!"));
    ioStore.AddArticle("Community/Announcements", article(3, 2, "Re: Welcome to the demo", "Basil", "Likewise."));
    ioStore.AddArticle("Community/Questions", article(10, 0, "How do I reply?", "Clio", "Which button answers?"));
    ioStore.AddArticle("Community/Questions", article(11, 10, "Re: How do I reply?", "Ada", "The Reply button, or R."));
    ioStore.AddArticle("Off Topic", article(20, 0, "Weather", "Basil", "Rain again."));
}

}  // namespace

int main()
{
    CFakeServer server;
    CFakeNewsStore news;
    FillDemoNews(news);
    news.Install(server);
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
    // the script that starts the client reads this line
    std::printf("port %u\n", unsigned(server.GetPort()));
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
