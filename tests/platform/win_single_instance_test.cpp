// The single-instance socket answers a peer of the same user and nobody else.
#include "tests/platform/win_fixture.h"

#include "platform/win/single_instance.h"
#include "tests/support/temp_folder.h"

#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace {

const DialogTemplate kLexora = {L"Lexora", WS_POPUP | WS_CAPTION, 0, 0, 0, 100, 60, 8, L"Tahoma",
                                {}};

int Connect(const std::string& socket) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof(address.sun_path) - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    timeval wait{6, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof(wait));
    return fd;
}

// What the program did with a connection, read to its end: 'Y' answered "1" and closed it,
// 'N' answered "0" and closed it, 'C' closed it without an answer, 'M' answered more than one
// line, 'T' kept it open for six seconds.
char Outcome(int fd) {
    std::string answer;
    char buffer[64];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof(buffer));
        if (got > 0) {
            answer.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 'T';
        break; // the end, or the connection reset
    }
    if (answer.empty())
        return 'C';
    if (answer == "1\n")
        return 'Y';
    if (answer == "0\n")
        return 'N';
    return 'M';
}

// Runs a client in a child process; its outcome is the child's exit code.
pid_t StartClient(const std::function<char()>& client) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGPIPE, SIG_IGN);
        ::_exit(client());
    }
    return child;
}

// The program answers from its event loop while the child works.
char FinishClient(pid_t child) {
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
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

// Asks the socket from a child process (as user, when given); 'X' when it cannot connect.
char AskFromChild(const std::string& socket, const std::string& line, uid_t user) {
    return FinishClient(StartClient([&] {
        if (user != ::getuid() && ::setuid(user) != 0)
            return 'E';
        const int fd = Connect(socket);
        if (fd < 0)
            return 'X';
        (void)!::write(fd, line.data(), line.size());
        const char outcome = Outcome(fd);
        return outcome == 'C' ? 'X' : outcome;
    }));
}

std::size_t OpenDescriptors() {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                      std::filesystem::directory_iterator()));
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
    // In this process the window is found directly, and a window it lacks is not looked for
    // at its own socket (where it would wait for itself).
    EXPECT_NE(FindWindowW(L"Dialog", L"Lexora"), nullptr);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(FindWindowW(L"Dialog", L"Other"), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(300));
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

// Clients that send rubbish, too much, a question in pieces, many questions, or nothing at all,
// all at once: each is answered once or cut off, a real question asked meanwhile is answered,
// and the program holds no more connections afterwards than before.
TEST_F(SingleInstanceTest, MisbehavingClientsAreCutOffAndDisturbNothing) {
    const std::size_t descriptorsBefore = OpenDescriptors();
    const std::string socket = Socket();
    auto sending = [socket](std::string bytes) {
        return [socket, bytes] {
            const int fd = Connect(socket);
            if (fd < 0)
                return 'X';
            std::size_t sent = 0;
            while (sent < bytes.size()) {
                const ssize_t wrote = ::write(fd, bytes.data() + sent, bytes.size() - sent);
                if (wrote <= 0)
                    return errno == EAGAIN ? 'T' : 'C'; // cut off while sending
                sent += static_cast<std::size_t>(wrote);
            }
            return Outcome(fd);
        };
    };
    std::string rubbish;
    for (int byte = 255; byte >= 0; --byte)
        if (byte != '\n')
            rubbish += static_cast<char>(byte);
    std::string manyQuestions;
    for (int i = 0; i < 2000; ++i)
        manyQuestions += "FIND Dialog\tLexora\n";
    struct Client {
        const char* name;
        std::function<char()> run;
        char expected;
    };
    const std::vector<Client> clients = {
        {"rubbish with NUL and invalid UTF-8", sending(rubbish + "\n"), 'N'},
        {"a question without a tab", sending("FIND Lexora\n"), 'N'},
        {"nothing at all", sending(""), 'C'},
        {"half a question, then silence", sending("FIND Dialog"), 'C'},
        {"8 MiB without a line end", sending(std::string(8 << 20, 'F')), 'C'},
        {"2000 questions, answers never read", sending(manyQuestions), 'Y'},
        {"a question in pieces",
         [socket] {
             const int fd = Connect(socket);
             (void)!::write(fd, "FIND Dia", 8);
             ::usleep(200 * 1000);
             (void)!::write(fd, "log\tLexora\n", 12);
             return Outcome(fd);
         },
         'Y'},
        {"twenty idle connections",
         [socket] {
             std::vector<int> fds;
             for (int i = 0; i < 20; ++i)
                 fds.push_back(Connect(socket));
             for (int fd : fds)
                 if (fd < 0 || Outcome(fd) != 'C')
                     return 'T';
             return 'C';
         },
         'C'},
    };
    std::vector<pid_t> running;
    for (const Client& client : clients)
        running.push_back(StartClient(client.run));
    // Asked while all of them are connected.
    EXPECT_EQ(AskFromChild(socket, "FIND Dialog\tLexora\n", ::getuid()), 'Y');
    for (std::size_t i = 0; i < clients.size(); ++i)
        EXPECT_EQ(FinishClient(running[i]), clients[i].expected) << clients[i].name;

    EXPECT_EQ(AskFromChild(socket, "FIND Dialog\tLexora\n", ::getuid()), 'Y');
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (OpenDescriptors() > descriptorsBefore && std::chrono::steady_clock::now() < end)
        win::test::ProcessEvents();
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
}

// A flood of connections that never ask: the program keeps only a bounded number of them open
// and still answers a real question that comes after the flood.
TEST_F(SingleInstanceTest, AFloodOfSilentConnectionsIsBoundedAndARealQuestionIsAnswered) {
    const std::size_t descriptorsBefore = OpenDescriptors();
    int connected[2];
    ASSERT_EQ(::pipe(connected), 0);
    const std::string socket = Socket();
    const pid_t flood = StartClient([socket, connected] {
        std::vector<int> fds;
        for (int i = 0; i < 200; ++i)
            fds.push_back(Connect(socket));
        (void)!::write(connected[1], "!", 1);
        int open = 0;
        for (int fd : fds)
            open += fd >= 0 && Outcome(fd) == 'T';
        return open == 0 ? 'C' : 'T';
    });
    ::close(connected[1]);
    std::size_t mostHeld = 0;
    pollfd ready{connected[0], POLLIN, 0};
    while (::poll(&ready, 1, 0) == 0) {
        win::test::ProcessEvents();
        mostHeld = std::max(mostHeld, OpenDescriptors() - descriptorsBefore);
    }
    ::close(connected[0]);
    EXPECT_EQ(AskFromChild(socket, "FIND Dialog\tLexora\n", ::getuid()), 'Y');
    EXPECT_EQ(FinishClient(flood), 'C');
    EXPECT_LE(mostHeld, 40u) << "connections held at most";
}

// A copy killed without closing its socket leaves the socket's file behind, which nobody
// answers at: the next copy takes the place over instead of answering nobody.
TEST_F(SingleInstanceTest, ASocketLeftByAKilledCopyIsTakenOver) {
    win::StopPublishingWindows();
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, Socket().c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(stale); // the file stays, with nobody listening
    EXPECT_EQ(AskFromChild(Socket(), "FIND Dialog\tLexora\n", ::getuid()), 'X');

    win::PublishWindows();
    EXPECT_EQ(AskFromChild(Socket(), "FIND Dialog\tLexora\n", ::getuid()), 'Y');
}

} // namespace
