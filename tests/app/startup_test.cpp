// Start-up: the real program in a child process of its own (home, documents and runtime
// folders of the test), and WinMain in this process for leaving the case list.
#include "app/startup.h"

#include "platform/win_test/test_hook.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"
#include "ui/resources.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A copy of the program with the test's folders; killed when the object ends.
class Program {
public:
    Program(const std::string& home, const std::string& runtime, const std::string& log,
            uid_t user = ::getuid(), rlim_t fileSizeLimit = RLIM_INFINITY) {
        const char* binary = std::getenv("LEXORA_BINARY");
        if (!binary)
            return;
        pid_ = ::fork();
        if (pid_ != 0)
            return;
        if (user != ::getuid() && (::setgid(user) != 0 || ::setuid(user) != 0))
            ::_exit(99);
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::setenv("HOME", home.c_str(), 1);
        if (runtime.empty()) // the program then keeps its socket and lock in HOME/.cache
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_CACHE_HOME");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("LEXORA_TEST_MESSAGEBOX_LOG", (log + ".boxes").c_str(), 1);
        ::setenv("LEXORA_TEST_EVENT_LOG", (log + ".events").c_str(), 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::execl(binary, binary, static_cast<char*>(nullptr));
        ::_exit(98);
    }
    ~Program() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool Started() const { return pid_ > 0; }
    bool Running() const { return pid_ > 0 && !exited_; }
    // The exit code once the program has ended within the time, else nothing.
    std::optional<int> ExitWithin(std::chrono::milliseconds time) {
        const auto end = Clock::now() + time;
        while (Clock::now() < end) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status)
                           ? std::optional<int>(static_cast<signed char>(WEXITSTATUS(status)))
                           : std::optional<int>(-1000);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

bool WaitForFile(const std::string& path, std::chrono::milliseconds time) {
    const auto end = Clock::now() + time;
    while (Clock::now() < end) {
        if (std::filesystem::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = folder_.File("home");
        runtime_ = folder_.File("run");
        std::filesystem::create_directories(home_);
        ::mkdir(runtime_.c_str(), 0700);
        if (!std::getenv("LEXORA_BINARY"))
            GTEST_SKIP() << "LEXORA_BINARY names the program under ctest";
    }
    std::string Log(const std::string& name) const { return folder_.File(name); }
    std::string Socket() const { return runtime_ + "/lexora/instance"; }

    TempFolder folder_;
    std::string home_;
    std::string runtime_;
};

TEST_F(StartupTest, FirstStartCreatesTheFileAndShowsTheCaseList) {
    Program first(home_, runtime_, Log("first"));
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitForFile(Socket(), std::chrono::seconds(20))) << "no window was published";
    EXPECT_FALSE(first.ExitWithin(std::chrono::milliseconds(200)).has_value());
    struct stat info;
    ASSERT_EQ(::stat((home_ + "/Documents/vadex.cdb").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The window is found the way a second copy finds it.
    struct stat folder;
    ASSERT_EQ(::stat((runtime_ + "/lexora").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_TRUE(ReadFile(Log("first.boxes")).empty());
}

TEST_F(StartupTest, ASecondCopyBringsTheFirstForwardAndEndsWithZeroWithinASecond) {
    Program first(home_, runtime_, Log("first"));
    ASSERT_TRUE(WaitForFile(Socket(), std::chrono::seconds(20)));
    const auto started = Clock::now();
    Program second(home_, runtime_, Log("second"));
    const std::optional<int> code = second.ExitWithin(std::chrono::seconds(5));
    ASSERT_TRUE(code.has_value()) << "the second copy kept running";
    EXPECT_EQ(*code, 0);
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(1000));
    EXPECT_EQ(ReadFile(Log("first.events")), "foreground\n");
    EXPECT_FALSE(first.ExitWithin(std::chrono::milliseconds(100)).has_value());
}

// Copies started at the same moment on a first start: exactly one stays, the others end with 0
// without a window of their own, and the file is created once; also when each copy has a
// runtime folder of its own (another session), as they share the data file.
TEST_F(StartupTest, CopiesStartedTogetherLeaveOneCopyAndOneSchema) {
    enum class Runtime { Shared, None, OneEach };
    struct Case {
        const char* name;
        Runtime runtime;
        int copies;
    };
    for (const Case& c :
         {Case{"runtime folder", Runtime::Shared, 20}, Case{"no runtime folder", Runtime::None, 8},
          Case{"a runtime folder each", Runtime::OneEach, 8}}) {
        SCOPED_TRACE(c.name);
        const std::string home = folder_.File(std::string("home-") + c.name);
        std::filesystem::create_directories(home);
        std::vector<std::unique_ptr<Program>> copies;
        for (int i = 0; i < c.copies; ++i) {
            std::string runtime = c.runtime == Runtime::Shared ? runtime_ : "";
            if (c.runtime == Runtime::OneEach) {
                runtime = folder_.File("run-" + std::to_string(i));
                ::mkdir(runtime.c_str(), 0700);
            }
            copies.push_back(
                std::make_unique<Program>(home, runtime, Log(c.name + std::to_string(i))));
        }
        int ended = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (ended < c.copies - 1 && Clock::now() < deadline) {
            for (auto& copy : copies) {
                if (!copy->Running())
                    continue;
                if (const std::optional<int> code =
                        copy->ExitWithin(std::chrono::milliseconds(1))) {
                    EXPECT_EQ(*code, 0);
                    ++ended;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // nobody else ends
        for (auto& copy : copies)
            if (copy->Running() && copy->ExitWithin(std::chrono::milliseconds(1)))
                ++ended;
        EXPECT_EQ(ended, c.copies - 1);
        for (int i = 0; i < c.copies; ++i)
            EXPECT_EQ(ReadFile(Log(c.name + std::to_string(i)) + ".boxes"), "") << i;
        const std::string file = home + "/Documents/vadex.cdb";
        EXPECT_EQ(QueryFile(file, "select count(*) from LawyerInfo"), "1");
        EXPECT_EQ(QueryFile(file, "select count(*) from Uid"), "1");
        EXPECT_EQ(QueryFile(file, "select count(*) from sqlite_master"), "11");
    }
}

// The running copy fills a long case list and cannot answer at the socket meanwhile: a copy
// started then still ends with 0 without a window, and the running copy comes forward.
TEST_F(StartupTest, ASecondCopyDuringALongFillEndsWithZero) {
    {
        Program creator(home_, runtime_, Log("creator"));
        ASSERT_TRUE(WaitForFile(Socket(), std::chrono::seconds(20)));
    }
    const std::string file = home_ + "/Documents/vadex.cdb";
    ASSERT_EQ(QueryFile(file,
                        "with recursive n(i) as (select 0 union all select i + 1 from n where i "
                        "< 59999) insert into Client (id_client, lname, date_case, pay_type, "
                        "currency, pay_agreement) select i, 'Case ' || i, date('2020-01-01', '+' "
                        "|| (i % 2000) || ' days'), 1, 0, 100 from n"),
              "<none>");
    ::unlink(Socket().c_str()); // as the killed creator left it
    Program first(home_, runtime_, Log("first"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Program second(home_, runtime_, Log("second"));
    const std::optional<int> code = second.ExitWithin(std::chrono::seconds(60));
    ASSERT_TRUE(code.has_value()) << "the second copy kept running";
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(first.Running());
    EXPECT_FALSE(first.ExitWithin(std::chrono::milliseconds(100)).has_value());
    EXPECT_EQ(ReadFile(Log("second.boxes")), "");
}

TEST_F(StartupTest, AnotherUsersCopyIsNotFound) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs to start a copy as another user";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    Program first(home_, runtime_, Log("first"));
    ASSERT_TRUE(WaitForFile(Socket(), std::chrono::seconds(20)));

    const std::string otherHome = folder_.File("other");
    std::filesystem::create_directories(otherHome);
    ::chown(otherHome.c_str(), nobody->pw_uid, nobody->pw_gid);
    std::filesystem::permissions(folder_.Path(), std::filesystem::perms::all);
    ::chmod(folder_.Path().c_str(), 0777);
    std::ofstream(Log("other.events")).close();
    ::chmod(Log("other.events").c_str(), 0666);
    // A runtime folder of the other user's own: the shared fallback folder of that user may
    // hold a copy of another test run, which this copy would rightly find.
    const std::string otherRuntime = folder_.File("other-run");
    ::mkdir(otherRuntime.c_str(), 0700);
    ::chown(otherRuntime.c_str(), nobody->pw_uid, nobody->pw_gid);
    Program other(otherHome, otherRuntime, Log("other"), nobody->pw_uid);
    // The other user's copy runs a window of its own instead of ending.
    EXPECT_TRUE(WaitForFile(otherRuntime + "/lexora/instance", std::chrono::seconds(20)));
    EXPECT_FALSE(other.ExitWithin(std::chrono::milliseconds(500)).has_value());
    EXPECT_TRUE(ReadFile(Log("first.events")).empty());
    EXPECT_TRUE(ReadFile(Log("other.boxes")).empty());
}

TEST_F(StartupTest, AFileThatIsNoDatabaseShowsItsMessageAndEndsWithMinusOne) {
    std::filesystem::create_directories(home_ + "/Documents");
    std::ofstream(home_ + "/Documents/vadex.cdb") << "this is not a database file, only text";
    Program program(home_, runtime_, Log("broken"));
    const std::optional<int> code = program.ExitWithin(std::chrono::seconds(20));
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, -1);
    EXPECT_EQ(ReadFile(Log("broken.boxes")), "Ошибка|Неверный формат БД\n");
    EXPECT_FALSE(std::filesystem::exists(Socket())); // no window
}

// A file-size limit lower than a new file: the start fails with a message and -1, not by the
// limit's signal.
TEST_F(StartupTest, AFileSizeLimitIsAFailedWriteNotASignal) {
    Program program(home_, runtime_, Log("limited"), ::getuid(), 8192);
    const std::optional<int> code = program.ExitWithin(std::chrono::seconds(20));
    ASSERT_TRUE(code.has_value()) << "the program kept running";
    EXPECT_EQ(*code, -1) << "-1000 is a death by signal";
    EXPECT_EQ(ReadFile(Log("limited.boxes")), "Error|create database error\n");
}

// Folders of the test's own for WinMain in this process: a copy of the program running elsewhere
// for this user must not be found, nor its documents folder used.
struct HomeOfItsOwn {
    TempFolder folder;
    const std::string home = folder.File("home");
    const std::string runtime = folder.File("run");
    const bool made =
        std::filesystem::create_directories(home) && ::mkdir(runtime.c_str(), 0700) == 0;
    ScopedEnvironment homeVariable{"HOME", home};
    ScopedEnvironment configVariable{"XDG_CONFIG_HOME", std::nullopt};
    ScopedEnvironment runtimeVariable{"XDG_RUNTIME_DIR", runtime};
};

// WinMain in this process: leaving the case list, by File > Exit or by the window's close
// button, closes the database and answers 0.
TEST(StartupInProcess, LeavingTheCaseListEndsWinMainWithZero) {
    const std::pair<const char*, std::function<void(HWND)>> ways[] = {
        {"File > Exit", [](HWND caseList) { win::test::ClickMenuItem(caseList, IDM_EXIT); }},
        {"close button", [](HWND) { win::test::CloseProgramWindow(); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        const HomeOfItsOwn own;
        const std::string& home = own.home;
        bool shown = false;
        win::test::OnNextDialog([&shown, leave = leave](HWND caseList) {
            shown = true;
            EXPECT_EQ(win::test::ProgramWindowTitle(), L"Lexora");
            EXPECT_NE(g_database, nullptr);
            leave(caseList);
        });
        const int code =
            WinMain(GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(L""), SW_SHOW);
        EXPECT_TRUE(shown);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(g_database, nullptr);
        EXPECT_EQ(win::test::TopDialog(), nullptr);
        EXPECT_TRUE(std::filesystem::exists(home + "/Documents/vadex.cdb"));
        win::test::Reset();
    }
}

// The day's automatic backup does not stand in front of the window: it is written once the case
// list has been drawn, while it is shown, and once.
TEST(StartupInProcess, TheDaysBackupIsWrittenWhileTheCaseListIsShown) {
    const HomeOfItsOwn own;
    const std::string backups = own.home + "/Documents/backups";
    const auto automaticBackups = [&backups] {
        int count = 0;
        if (std::filesystem::is_directory(backups))
            for (const auto& entry : std::filesystem::directory_iterator(backups))
                count += entry.path().filename().string().rfind("vadex-auto-", 0) == 0;
        return count;
    };
    bool writtenWhileShown = false;
    win::test::OnNextDialog([&](HWND caseList) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (automaticBackups() == 0 && std::chrono::steady_clock::now() < end)
            win::test::ProcessEvents();
        writtenWhileShown = automaticBackups() == 1 && win::test::TopDialog() == caseList;
        win::test::ClickMenuItem(caseList, IDM_EXIT);
    });
    EXPECT_EQ(WinMain(GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(L""), SW_SHOW), 0);
    EXPECT_TRUE(writtenWhileShown);
    EXPECT_EQ(automaticBackups(), 1);
    win::test::Reset();
}

} // namespace
