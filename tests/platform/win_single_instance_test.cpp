// The single-instance socket answers a peer of the same user and nobody else.
#include "tests/platform/win_fixture.h"

#include "platform/win/single_instance.h"
#include "tests/support/temp_folder.h"

#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

namespace {

const DialogTemplate kLexora = {L"Lexora", WS_POPUP | WS_CAPTION, 0, 0, 0, 100, 60, 8, L"Tahoma",
                                {}};

// Asks the socket from a child process (as user, when given) and answers what came back:
// 'Y' for "1", 'N' for "0", 'X' when nothing came.
char AskFromChild(const std::string& socket, const std::string& line, uid_t user) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (user != ::getuid() && ::setuid(user) != 0)
            ::_exit('E');
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket.c_str(), sizeof(address.sun_path) - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            ::_exit('X');
        (void)!::write(fd, line.data(), line.size());
        timeval wait{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
        char answer = 0;
        if (::read(fd, &answer, 1) != 1)
            ::_exit('X');
        ::_exit(answer == '1' ? 'Y' : 'N');
    }
    // The parent answers from its event loop while the child waits.
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return '?';
        }
        win::test::ProcessEvents();
    }
    return WIFEXITED(status) ? static_cast<char>(WEXITSTATUS(status)) : '?';
}

class SingleInstanceTest : public wintest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        oldRuntime_ = old ? old : "";
        ::setenv("XDG_RUNTIME_DIR", folder_.Path().c_str(), 1);
        win::AllowPublishing();
        Open(kLexora);
        win::PublishWindows();
    }
    void TearDown() override {
        win::StopPublishingWindows();
        if (oldRuntime_.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
        WindowTest::TearDown();
    }
    std::string Socket() const { return folder_.Path() + "/lexora/instance"; }

    TempFolder folder_;
    std::string oldRuntime_;
};

TEST_F(SingleInstanceTest, TheSameUserFindsTheWindowByClassAndTitle) {
    struct stat folder;
    ASSERT_EQ(::stat((folder_.Path() + "/lexora").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(AskFromChild(Socket(), "FIND Dialog\tLexora\n", ::getuid()), 'Y');
    EXPECT_EQ(AskFromChild(Socket(), "FIND Dialog\tOther\n", ::getuid()), 'N');
    EXPECT_EQ(AskFromChild(Socket(), "NONSENSE\n", ::getuid()), 'N');
    // In this process the window is found directly.
    EXPECT_NE(FindWindowW(L"Dialog", L"Lexora"), nullptr);
    EXPECT_TRUE(SetForegroundWindow(reinterpret_cast<HWND>(
        reinterpret_cast<std::uintptr_t>(FindWindowW(L"Dialog", L"Lexora")) | 1)));
}

TEST_F(SingleInstanceTest, AnotherUserGetsNoAnswerEvenWhereTheFolderLetsHimIn) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs to ask as another user";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // Behind a closed folder the socket cannot even be reached.
    ::chmod(folder_.Path().c_str(), 0755);
    EXPECT_EQ(AskFromChild(Socket(), "FIND Dialog\tLexora\n", nobody->pw_uid), 'X');
    // With the folder and the socket opened up, the program still answers nobody else.
    ::chmod((folder_.Path() + "/lexora").c_str(), 0777);
    ::chmod(Socket().c_str(), 0777);
    EXPECT_EQ(AskFromChild(Socket(), "FIND Dialog\tLexora\n", nobody->pw_uid), 'X');
    EXPECT_EQ(AskFromChild(Socket(), "FIND Dialog\tLexora\n", ::getuid()), 'Y');
}

} // namespace
