// The register on a PostgreSQL server against the same register in a file, in one run, rounds
// interleaved, each operation timed until the window has drawn what it shows:
//   server-refill-window-<cases>   the case list's refill after a change of the data
//   server-open-editor-<cases>     Edit on the middle row until the client editor is shown (its
//                                  OK, which writes the case, and the refill after it untimed)
//   server-statistics-<cases>      the eight figures of Statistics after a change of the data
// each a ratio server / file, then the same over a proxy that adds 1 ms to every round trip
// ("server-1ms-..."), as a firm's network would, and the round trips each operation needs
// ("server-round-trips-<operation>: N"). The server is a throwaway cluster of the run's own
// (scripts/pg-cluster), on a Unix socket; the file's data is copied onto it by the program's
// own Copy to server. The figures and the rows shown must be the same on both, or the program
// fails. Usage: bench_server [--quick | --cases N]
#include "app/case_list.h"
#include "app/startup.h"
#include "bench/case_database.h"
#include "bench/report.h"
#include "model/case_statistics.h"
#include "model/client_record.h"
#include "platform/adoce/adoce.h"
#include "platform/adoce/engine.h"
#include "platform/win/entry.h"
#include "platform/win_test/test_hook.h"
#include "storage/data_backup.h"
#include "ui/dialog_helpers.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::vector<int> g_sizes = {10000, 100000};

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "bench_server: %s\n", why.c_str());
    std::exit(1);
}

std::string Cluster(const std::string& action, const std::string& folder) {
    const std::string command =
        std::string(LEXORA_SOURCE_DIR) + "/scripts/pg-cluster " + action + " " + folder + " 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    if (!pipe || ::pclose(pipe) != 0)
        Fail("scripts/pg-cluster " + action + ": " + output);
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

// Forwards connections on a socket in its folder to the server's socket, each message from the
// program passed on 1 ms after it came, as a network of 1 ms latency would: every round trip
// takes 1 ms longer, and what follows within that millisecond is not held longer.
class DelayingProxy {
public:
    DelayingProxy(const std::string& folder, const std::string& serverSocket)
        : serverSocket_(serverSocket) {
        fs::create_directories(folder);
        const std::string path = folder + "/.s.PGSQL.5432";
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0)
            Fail("the proxy cannot listen at " + path);
        accepting_ = std::thread([this] { Accept(); });
    }
    ~DelayingProxy() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        accepting_.join();
        for (std::thread& pump : pumps_)
            pump.detach(); // they end with their connections, at the end of the program
    }

private:
    // What came from one side, each piece with the time it is due at the other.
    struct Line {
        std::mutex lock;
        std::condition_variable changed;
        std::deque<std::pair<Clock::time_point, std::string>> pieces;
        bool ended = false;
    };

    void Accept() {
        for (;;) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0)
                return;
            const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::snprintf(address.sun_path, sizeof address.sun_path, "%s", serverSocket_.c_str());
            if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                ::close(client);
                ::close(server);
                continue;
            }
            auto line = std::make_shared<Line>();
            pumps_.emplace_back([client, line] { Receive(client, *line); });
            pumps_.emplace_back([server, line] { Deliver(*line, server); });
            pumps_.emplace_back([client, server] { Pump(server, client); });
        }
    }
    static void Receive(int from, Line& line) {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(from, buffer, sizeof buffer);
            std::lock_guard<std::mutex> hold(line.lock);
            if (got <= 0) {
                line.ended = true;
                line.changed.notify_one();
                return;
            }
            line.pieces.emplace_back(Clock::now() + std::chrono::milliseconds(1),
                                     std::string(buffer, static_cast<std::size_t>(got)));
            line.changed.notify_one();
        }
    }
    static void Deliver(Line& line, int to) {
        for (;;) {
            std::unique_lock<std::mutex> hold(line.lock);
            line.changed.wait(hold, [&] { return line.ended || !line.pieces.empty(); });
            if (line.pieces.empty()) {
                ::shutdown(to, SHUT_WR);
                return;
            }
            auto [due, piece] = std::move(line.pieces.front());
            line.pieces.pop_front();
            hold.unlock();
            std::this_thread::sleep_until(due);
            if (!WriteAll(to, piece.data(), piece.size()))
                return;
        }
    }
    static void Pump(int from, int to) {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(from, buffer, sizeof buffer);
            if (got <= 0 || !WriteAll(to, buffer, static_cast<std::size_t>(got)))
                break;
        }
        ::shutdown(to, SHUT_WR);
    }
    static bool WriteAll(int to, const char* data, std::size_t size) {
        for (std::size_t sent = 0; sent < size;) {
            const ssize_t put = ::write(to, data + sent, size - sent);
            if (put <= 0)
                return false;
            sent += static_cast<std::size_t>(put);
        }
        return true;
    }

    std::string serverSocket_;
    int listener_ = -1;
    std::thread accepting_;
    std::vector<std::thread> pumps_;
};

// One database with its case list window, made current while it is measured.
struct Register {
    std::unique_ptr<Database> database;
    HWND window = nullptr;
    HWND list = nullptr;
    std::int64_t timedTrips = 0; // the round trips of the last timed part

    std::string where; // the location, for another program
    int othersWrites = 0;

    explicit Register(const std::wstring& location)
        : database(std::make_unique<Database>(location.c_str())), where(ole::ToUtf8(location)) {
        if (!database->Usable())
            Fail("the database cannot be opened");
        g_database = database.get();
        HRSRC found = FindResourceW(g_hInst, MAKEINTRESOURCEW(IDD_CASE_LIST), RT_DIALOG);
        window = CreateDialogIndirectParamW(
            g_hInst, static_cast<LPCDLGTEMPLATEW>(LoadResource(g_hInst, found)), nullptr,
            CaseListDialogProc, 0);
        win::test::ProcessEvents();
        list = GetDlgItem(window, 1001);
    }
    ~Register() {
        g_database = database.get();
        DestroyWindow(window);
        g_database = nullptr;
    }
    // The program's own write of the first case's judge, as it was: the data has changed (what
    // was read of other columns holds).
    void Touch() {
        g_database = database.get();
        ClientRecord first(database.get(), 0);
        const std::wstring judge = first.get_judge();
        first.set_judge(judge.c_str());
    }
    void Refill() {
        g_database = database.get();
        FillCaseList(list);
        win::test::ProcessEvents();
    }
    // A write by another program (psql, the sqlite3 shell), told to the list before it refills:
    // a new judge of the first case (what was read of other columns holds), or a new case
    // (nothing read holds). The statement's quotes are doubled for the shell.
    bench::OwnTime RefillAfterOthersChange(bool add) {
        const std::string n = std::to_string(++othersWrites);
        const std::string write =
            add ? "insert into client (id_client, lname, date_case) values (" +
                      std::to_string(1000000 + othersWrites) + ", '\\''Added " + n +
                      "'\\'', '\\''2099-01-01'\\'')"
                : "update client set judge = '\\''Judge " + n + "'\\'' where id_client = 0";
        const std::string command = where.find("dbname=") != std::string::npos
                                        ? "psql -q -X '" + where + "' -c '" + write + "'"
                                        : "sqlite3 '" + where + "' '" + write + "'";
        if (std::system(command.c_str()) != 0)
            Fail("another program cannot write: " + command);
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the server's notice
        return TimedRefill();
    }
    bench::OwnTime RefillAfterChange() {
        Touch();
        return TimedRefill();
    }
    // The refill's time and round trips.
    bench::OwnTime TimedRefill() {
        const auto start = Clock::now();
        const std::int64_t trips = adoce::ServerRoundTrips();
        Refill();
        timedTrips = adoce::ServerRoundTrips() - trips;
        return {std::chrono::duration<double, std::milli>(Clock::now() - start).count()};
    }
    // Edit on the middle row until the editor has been shown; its last name field, and the
    // time until it was shown. The editor's OK, and the refill after it, are not timed.
    bench::OwnTime OpenEditor(int cases, std::wstring& name) {
        g_database = database.get();
        SelectListRow(list, cases / 2, true);
        win::test::ProcessEvents();
        const auto start = Clock::now();
        const std::int64_t trips = adoce::ServerRoundTrips();
        double shown = 0;
        win::test::OnNextDialog([&](HWND editor) {
            win::test::ProcessEvents();
            shown = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            timedTrips = adoce::ServerRoundTrips() - trips;
            name = win::test::WindowText(GetDlgItem(editor, 1005));
            win::test::ClickDone(editor);
        });
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_EDIT, 0), 0);
        win::test::ProcessEvents();
        return {shown};
    }
    // The eight figures after a change of the data, and the time they took.
    // Statistics computed afresh: a judge's edit leaves what was read of amounts kept, and
    // how much of it is kept depends on the size; none is, so that every size is alike.
    bench::OwnTime StatisticsAfterChange(bench::Figures& figures) {
        Touch();
        database->ReadAfresh();
        const auto start = Clock::now();
        const std::int64_t trips = adoce::ServerRoundTrips();
        CaseStatistics s(database.get());
        figures = {{double(s.case_count), double(s.company_count), s.usd_received, s.usd_due,
                    s.usd_remaining, s.euro_received, s.euro_due, s.euro_remaining}};
        timedTrips = adoce::ServerRoundTrips() - trips;
        return {std::chrono::duration<double, std::milli>(Clock::now() - start).count()};
    }
};

bool SameFigures(const bench::Figures& a, const bench::Figures& b) {
    for (int i = 0; i < 8; ++i)
        if (a.values[i] != b.values[i])
            return false;
    return true;
}

void Measure(Register& server, Register& file, int cases, const std::string& prefix) {
    const std::string size = std::to_string(cases);
    const int rounds = cases >= 100000 ? 5 : 7;
    bench::Report(prefix + "refill-window-" + size,
                  bench::Alternate(
                      rounds, [&] { return server.RefillAfterChange(); },
                      [&] { return file.RefillAfterChange(); }));
    std::wstring serverName, fileName;
    bench::Report(prefix + "open-editor-" + size,
                  bench::Alternate(
                      rounds, [&] { return server.OpenEditor(cases, serverName); },
                      [&] { return file.OpenEditor(cases, fileName); }));
    if (serverName != fileName || serverName.empty())
        Fail("the editor shows \"" + ole::ToUtf8(serverName) + "\" on the server, \"" +
             ole::ToUtf8(fileName) + "\" on the file");
    bench::Figures onServer, onFile;
    bench::Report(prefix + "statistics-" + size,
                  bench::Alternate(
                      rounds, [&] { return server.StatisticsAfterChange(onServer); },
                      [&] { return file.StatisticsAfterChange(onFile); }));
    if (!SameFigures(onServer, onFile))
        Fail("the statistics differ between the server and the file");
    for (int row = 0; row < 20 && row < cases; ++row)
        for (int column = 0; column < 5; ++column)
            if (win::test::ListCellText(server.list, row, column) !=
                win::test::ListCellText(file.list, row, column))
                Fail("row " + std::to_string(row) + " differs between the server and the file");
}

void RunSize(int cases, const fs::path& folder) {
    const std::string size = std::to_string(cases);
    const std::string file = (folder / ("cases-" + size + ".cdb")).string();
    bench::CopyCases(cases, file);
    const std::string cluster = (folder / ("pg-" + size)).string();
    const std::string server = Cluster("start", cluster);
    const std::wstring serverLocation = ole::FromUtf8(server);
    {
        Database data(ole::FromUtf8(file).c_str());
        const auto start = Clock::now();
        if (!CopyDataToServer(data, serverLocation.c_str()))
            Fail("Copy to server: " + ole::ToUtf8(adoce::LastErrorDescription()));
        std::printf("server-copy-%s: %.1f s\n", size.c_str(),
                    std::chrono::duration<double>(Clock::now() - start).count());
    }
    adoce::Connection::CloseAll();
    // A server's autovacuum soon counts rows loaded at once and marks their pages as seen by
    // all, after which the date order is read from its index alone; the run does it at once.
    const std::string settle =
        "psql -q -X '" + server + "' -c 'select pg_sleep(1)' -c 'vacuum (analyze)'";
    if (std::system(settle.c_str()) != 0)
        Fail("the server's tables cannot be vacuumed");
    {
        Register onFile(ole::FromUtf8(file));
        Register onServer(serverLocation);
        Measure(onServer, onFile, cases, "server-");
        for (const bool add : {false, true}) {
            const std::string line =
                std::string(add ? "refill-window-others-add-" : "refill-window-others-") + size;
            bench::Report("server-" + line,
                          bench::Alternate(
                              cases >= 100000 ? 5 : 7,
                              [&] { return onServer.RefillAfterOthersChange(add); },
                              [&] { return onFile.RefillAfterOthersChange(add); }));
            std::printf("server-round-trips-%s: %lld\n", line.c_str(),
                        static_cast<long long>(onServer.timedTrips));
        }
        onServer.RefillAfterChange();
        std::printf("server-round-trips-refill-window-%s: %lld\n", size.c_str(),
                    static_cast<long long>(onServer.timedTrips));
        std::wstring name;
        onServer.OpenEditor(cases, name);
        std::printf("server-round-trips-open-editor-%s: %lld\n", size.c_str(),
                    static_cast<long long>(onServer.timedTrips));
        bench::Figures figures;
        onServer.StatisticsAfterChange(figures);
        std::printf("server-round-trips-statistics-%s: %lld\n", size.c_str(),
                    static_cast<long long>(onServer.timedTrips));
        const std::string proxyFolder = (folder / ("proxy-" + size)).string();
        DelayingProxy proxy(proxyFolder, cluster + "/.s.PGSQL.5432");
        std::string delayed = server;
        delayed.replace(delayed.find(cluster), cluster.size(), proxyFolder);
        Register overNetwork(ole::FromUtf8(delayed));
        Measure(overNetwork, onFile, cases, "server-1ms-");
    }
    adoce::Connection::CloseAll();
    Cluster("stop", cluster);
}

int RunBenchmark(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    g_hInst = instance;
    const fs::path folder =
        fs::temp_directory_path() / ("lexora-bench-server-" + std::to_string(getpid()));
    fs::create_directories(folder);
    for (int cases : g_sizes)
        RunSize(cases, folder);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    g_sizes = bench::SizesFromArguments(argc, argv, g_sizes);
    return win::RunProgram(1, argv, RunBenchmark);
}
