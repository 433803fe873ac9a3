// Finding a window of this program, also in another running copy of it: each copy with a
// window listens on a local socket in a folder only its user can enter (0700, under
// $XDG_RUNTIME_DIR, else under the user's cache folder), and answers only peers of the same
// user.
//
// Which copy is the running one is decided by an advisory lock on a file in that folder, taken
// when the process starts and held until it ends (the system releases it even when the process
// is killed, so it is never stale), and by a second such lock beside the data file, taken when
// the program opens it: copies whose runtime folders differ (another session, another
// XDG_RUNTIME_DIR) meet there. The socket only brings that copy forward; a copy that holds
// a lock but is too busy to answer (filling a long list), or answers at a socket of another
// folder, is still found.
//
// The protocol is one line each way: "FIND <class>\t<title>\n" answered "1\n" when a dialog
// of that class and title is open, else "0\n"; "FOREGROUND\n" brings the window to the front
// and is answered "1\n". One question per connection: the program closes it after the answer.
//
// The listening side runs in the program's own event loop, so a client must not be able to
// hold it up or make it hoard memory or descriptors: a question is at most kMaxQuestion bytes,
// a client that has not asked within kQuestionWaitMs is cut off, and of more than
// kMaxClients connections one is closed: the oldest that has sent nothing yet, else the oldest
// (the newest is most likely a real copy asking).
#include "platform/win/single_instance.h"

#include "platform/win/program_window.h"
#include "platform/win/window.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <deque>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace win {
namespace {

constexpr int kAnswerWaitMs = 800;
constexpr int kRunningCopyWaitMs = 10000;
constexpr int kRetryMs = 100;
constexpr qint64 kMaxQuestion = 4096;
constexpr int kQuestionWaitMs = 2000;
constexpr std::size_t kMaxClients = 32;

// A folder of ours alone: made 0700 when missing; refused when it belongs to someone else or
// is not a plain folder.
bool PrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    if ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

bool OwnFolder(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

// The folder of the socket and the lock: $XDG_RUNTIME_DIR/lexora; without a runtime folder of
// the user's own, a folder in the user's cache folder, which no other user can make first.
std::string InstanceFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && OwnFolder(runtime))
        return PrivateFolder(std::string(runtime) + "/lexora") ? std::string(runtime) + "/lexora"
                                                               : std::string();
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    std::string base;
    if (cache && cache[0] == '/')
        base = cache;
    else if (home && home[0] == '/')
        base = std::string(home) + "/.cache";
    if (base.empty() || (::mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) || !OwnFolder(base))
        return {};
    const std::string folder = base + "/lexora-" + std::to_string(::getuid());
    return PrivateFolder(folder) ? folder : std::string();
}

std::string SocketPath() {
    const std::string folder = InstanceFolder();
    const std::string path = folder.empty() ? std::string() : folder + "/instance";
    return path.size() < sizeof(sockaddr_un::sun_path) ? path : std::string();
}

int instanceLock = -1;

} // namespace

bool ClaimInstance() {
    if (instanceLock >= 0)
        return true;
    const std::string folder = InstanceFolder();
    if (folder.empty())
        return true; // no folder of the user's own: nothing to decide by
    const int fd = ::open((folder + "/instance.lock").c_str(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    instanceLock = fd; // held until the process ends
    return true;
}

namespace {

bool oneCopyPerDataFile = false;
std::string dataFile;         // the first database file the program opened
int dataFileLock = -1;        // held until the process ends
std::string dataFileLockPath; // removed at exit

// ".name.lock" beside the file at path.
std::string LockPathBeside(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, name) + "." + path.substr(name) + ".lock";
}

// Takes the lock beside the data file; false when another process holds it. The lock file is
// removed when the process ends, so a lock taken on a file that was removed meanwhile (its name
// now another file's, or none) is no lock: it is taken again on what the name holds.
bool ClaimDataFile() {
    if (dataFileLock >= 0 || dataFile.empty())
        return true;
    const std::string path = LockPathBeside(dataFile);
    for (int tries = 0; tries < 3; ++tries) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return true; // a folder we may not write in: the runtime folder's lock decides
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        struct stat locked, named;
        if (::fstat(fd, &locked) == 0 && ::stat(path.c_str(), &named) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            dataFileLock = fd;
            dataFileLockPath = path;
            static const bool removeAtExit = std::atexit([] {
                                                 if (!dataFileLockPath.empty())
                                                     ::unlink(dataFileLockPath.c_str());
                                             }) == 0;
            (void)removeAtExit;
            return true;
        }
        ::close(fd);
    }
    return true;
}

// Whether another process holds the instance lock of this runtime folder. When the copy that
// held it has ended meanwhile, this process takes it over and is the running copy from now on.
bool AnotherCopyHere() {
    return !ClaimInstance();
}

// Whether another copy runs: in this runtime folder, or on the data file from another one.
bool AnotherCopyRuns() {
    return AnotherCopyHere() || !ClaimDataFile();
}

bool SameUser(qintptr descriptor) {
    struct ucred peer {};
    socklen_t length = sizeof(peer);
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return false;
    return peer.uid == ::getuid();
}

QString FindLine(LPCWSTR className, LPCWSTR title) {
    return QStringLiteral("FIND %1\t%2\n").arg(ToQString(className), ToQString(title));
}

void LogEvent(const char* event) {
    const char* log = std::getenv("LEXORA_TEST_EVENT_LOG");
    if (!log || !*log)
        return;
    if (FILE* out = std::fopen(log, "a")) {
        std::fprintf(out, "%s\n", event);
        std::fclose(out);
    }
}

class InstanceServer : public QLocalServer {
public:
    bool Start() {
        const std::string path = SocketPath();
        if (path.empty())
            return false;
        setSocketOptions(QLocalServer::UserAccessOption);
        const QString name = QString::fromStdString(path);
        if (listen(name))
            return true;
        // A socket left by a copy that ended without closing it: nobody answers there.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(200))
            return false; // another copy is listening
        QLocalServer::removeServer(name);
        return listen(name);
    }

protected:
    void incomingConnection(quintptr descriptor) override {
        if (!SameUser(static_cast<qintptr>(descriptor))) {
            ::close(static_cast<int>(descriptor));
            return;
        }
        DropClosedClients();
        if (clients_.size() >= kMaxClients)
            CutOffOneClient();
        auto* socket = new QLocalSocket(this);
        socket->setSocketDescriptor(static_cast<qintptr>(descriptor));
        socket->setReadBufferSize(kMaxQuestion);
        clients_.emplace_back(socket);
        QTimer::singleShot(kQuestionWaitMs, socket, [socket] { CutOff(socket); });
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] { Answer(socket); });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        Answer(socket);
    }

private:
    void DropClosedClients() {
        std::erase_if(clients_, [](const QPointer<QLocalSocket>& client) {
            return !client || client->state() == QLocalSocket::UnconnectedState;
        });
    }

    void CutOffOneClient() {
        auto silent = std::find_if(
            clients_.begin(), clients_.end(),
            [](const QPointer<QLocalSocket>& client) { return client->bytesAvailable() == 0; });
        if (silent == clients_.end())
            silent = clients_.begin();
        CutOff(*silent);
        clients_.erase(silent);
    }

    static void CutOff(QLocalSocket* socket) {
        socket->abort();
        socket->deleteLater();
    }

    // Answers the question once it is whole, and closes the connection.
    static void Answer(QLocalSocket* socket) {
        if (socket->state() != QLocalSocket::ConnectedState)
            return;
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() >= kMaxQuestion)
                CutOff(socket); // no question is that long
            return;
        }
        const QByteArray answer = AnswerTo(QString::fromUtf8(socket->readLine()).chopped(1));
        socket->readAll(); // anything after the question is not read as another one
        socket->write(answer);
        socket->disconnectFromServer(); // after the answer has been written
    }

    static QByteArray AnswerTo(const QString& line) {
        if (line.startsWith(QLatin1String("FIND "))) {
            const QString rest = line.mid(5);
            const qsizetype tab = rest.indexOf(QLatin1Char('\t'));
            const std::wstring className = FromQString(rest.left(tab));
            const std::wstring title = FromQString(tab < 0 ? QString() : rest.mid(tab + 1));
            return FindLocalDialog(className.c_str(), title.c_str()) ? "1\n" : "0\n";
        }
        if (line == QLatin1String("FOREGROUND")) {
            LogEvent("foreground");
            if (ProgramWindow* window = ProgramWindow::Existing())
                window->BringForward();
            return "1\n";
        }
        return "0\n";
    }

    std::deque<QPointer<QLocalSocket>> clients_;
};

InstanceServer* server = nullptr;
bool publishingAllowed = false;

// A window of another copy: only its class and title are known here.
struct RemoteWindow {
    std::wstring className;
    std::wstring title;
};
RemoteWindow remoteWindow;
HWND RemoteHandle() {
    static int marker = 0;
    return reinterpret_cast<HWND>(&marker);
}

QByteArray AskOnce(const std::string& path, const QString& line, QDeadlineTimer deadline) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime())) ||
        !SameUser(socket.socketDescriptor()))
        return {};
    socket.write(line.toUtf8());
    socket.flush();
    while (!socket.canReadLine() && !deadline.hasExpired())
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
    return socket.canReadLine() ? socket.readLine().trimmed() : QByteArray();
}

// Asks the running copy; answers its line, or an empty text when nobody answers. A copy that
// holds the instance lock is waited for a while: it may still be starting, or be busy.
QByteArray Ask(const QString& line) {
    // While this process answers at the socket, any copy found there is this one, which
    // cannot answer while it waits here; its own windows have been looked at already.
    if (server)
        return {};
    const std::string path = SocketPath();
    if (path.empty())
        return {};
    QByteArray answer = AskOnce(path, line, QDeadlineTimer(kAnswerWaitMs));
    const QDeadlineTimer patience(kRunningCopyWaitMs);
    // Only a copy of this runtime folder answers at its socket: one that runs on the data file
    // from another folder is not waited for.
    while (answer.isEmpty() && !patience.hasExpired() && AnotherCopyHere()) {
        QThread::msleep(kRetryMs);
        answer = AskOnce(path, line,
                         QDeadlineTimer(std::min<qint64>(
                             kAnswerWaitMs, std::max<qint64>(patience.remainingTime(), 1))));
    }
    return answer;
}

} // namespace

bool FindLocalDialog(LPCWSTR className, LPCWSTR title) {
    ProgramWindow* window = ProgramWindow::Existing();
    return window && window->FindDialog(className, title) != nullptr;
}

void AllowPublishing() {
    publishingAllowed = true;
}

void KeepOneCopyPerDataFile() {
    oneCopyPerDataFile = true;
}

void NoteDataFile(const std::string& path) {
    if (!oneCopyPerDataFile || !dataFile.empty())
        return;
    dataFile = path;
    ClaimDataFile();
}

static std::string publishedSocket; // removed at exit

void PublishWindows() {
    if (server || !publishingAllowed)
        return;
    server = new InstanceServer;
    if (!server->Start()) {
        delete server;
        server = nullptr;
        return;
    }
    // The socket goes with the process, however it ends (a fatal message ends it by exit).
    static const bool removeAtExit = std::atexit([] {
                                         if (!publishedSocket.empty())
                                             ::unlink(publishedSocket.c_str());
                                     }) == 0;
    (void)removeAtExit;
    publishedSocket = server->fullServerName().toStdString();
}

void StopPublishingWindows() {
    delete server;
    server = nullptr;
    publishedSocket.clear();
}

} // namespace win

HWND FindWindowW(LPCWSTR className, LPCWSTR title) {
    if (win::ProgramWindow* window = win::ProgramWindow::Existing())
        if (win::ProgramPage* found = window->FindDialog(className, title))
            return found->Handle();
    if (!win::HaveApplication())
        return nullptr;
    const QByteArray answer = win::Ask(win::FindLine(className, title));
    // A copy that holds the instance lock and cannot answer is busy, not gone.
    if (answer != "1" && !(answer.isEmpty() && win::AnotherCopyRuns()))
        return nullptr;
    win::remoteWindow = {className ? className : L"", title ? title : L""};
    return win::RemoteHandle();
}

BOOL SetForegroundWindow(HWND window) {
    // handle | 1 asks for the window with the windows it owns: all share one window here.
    window = reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(window) & ~std::uintptr_t{1});
    if (window == win::RemoteHandle())
        return win::Ask(QStringLiteral("FOREGROUND\n")) == "1" ? TRUE : FALSE;
    if (!win::IsLive(window))
        return FALSE;
    if (win::ProgramWindow* program = win::ProgramWindow::Existing()) {
        program->BringForward();
        return TRUE;
    }
    return FALSE;
}
