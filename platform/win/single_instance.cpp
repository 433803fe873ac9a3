// Finding a window of this program, also in another running copy of it: each copy with a
// window listens on a local socket in a folder only its user can enter (0700, under
// $XDG_RUNTIME_DIR, else /tmp/lexora-<uid>), and answers only peers of the same user.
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

#include "platform/win/dialog.h"
#include "platform/win/program_window.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <deque>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace win {
namespace {

constexpr int kAnswerWaitMs = 800;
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

std::string SocketPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base;
    if (runtime && runtime[0] == '/') {
        struct stat info;
        if (::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid())
            base = runtime;
    }
    std::string folder =
        base.empty() ? "/tmp/lexora-" + std::to_string(::getuid()) : base + "/lexora";
    if (!PrivateFolder(folder))
        return {};
    return folder + "/instance";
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

// Asks the running copy; answers its line, or an empty text when nobody answers.
QByteArray Ask(const QString& line) {
    // While this process answers at the socket, any copy found there is this one, which
    // cannot answer while it waits here; its own windows have been looked at already.
    if (server)
        return {};
    const std::string path = SocketPath();
    if (path.empty())
        return {};
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    if (!socket.waitForConnected(kAnswerWaitMs) || !SameUser(socket.socketDescriptor()))
        return {};
    socket.write(line.toUtf8());
    socket.flush();
    QDeadlineTimer deadline(kAnswerWaitMs);
    while (!socket.canReadLine() && !deadline.hasExpired())
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
    return socket.canReadLine() ? socket.readLine().trimmed() : QByteArray();
}

} // namespace

bool FindLocalDialog(LPCWSTR className, LPCWSTR title) {
    ProgramWindow* window = ProgramWindow::Existing();
    return window && window->FindDialog(className, title) != nullptr;
}

void AllowPublishing() {
    publishingAllowed = true;
}

void PublishWindows() {
    if (server || !publishingAllowed)
        return;
    server = new InstanceServer;
    if (!server->Start()) {
        delete server;
        server = nullptr;
    }
}

void StopPublishingWindows() {
    delete server;
    server = nullptr;
}

} // namespace win

HWND FindWindowW(LPCWSTR className, LPCWSTR title) {
    if (win::ProgramWindow* window = win::ProgramWindow::Existing())
        if (HWND found = window->FindDialog(className, title))
            return found;
    if (!win::HaveApplication())
        return nullptr;
    if (win::Ask(win::FindLine(className, title)) != "1")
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
