#include "platform/files/settings.h"

#include "platform/files/atomic_file.h"

#include <QFile>
#include <QSettings>
#include <QString>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

std::string ConfigFolder() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && *configHome == '/')
        return configHome;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "") + "/.config";
}

QSettings OpenSettings() {
    return QSettings(QFile::decodeName(SettingsFilePath().c_str()), QSettings::IniFormat);
}

// The file is made owner-only before it is written, whatever the umask, and one left readable
// by others is made so: the file is written anew beside itself and put in place, with the
// permissions of the one it replaces.
void MakeFileOwnerOnly() {
    const int fd =
        ::open(SettingsFilePath().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    ::fchmod(fd, 0600);
    ::close(fd);
}

// The folder is made owner-only: it may come to hold recent paths of the user's files. Only a
// write makes it; reading a preference never creates anything.
std::string MakeProgramFolder() {
    const std::string folder = ConfigFolder();
    ::mkdir(folder.c_str(), 0700);
    ::mkdir((folder + "/lexora").c_str(), 0700);
    return folder + "/lexora";
}

template <typename Store> void Write(Store store) {
    MakeProgramFolder();
    MakeFileOwnerOnly();
    QSettings settings = OpenSettings();
    store(settings);
    settings.sync();
}

} // namespace

std::string SettingsFilePath() {
    return ConfigFolder() + "/lexora/lexora.conf";
}

std::string ReadSettingBlob(const std::string& name) {
    std::ifstream file(ConfigFolder() + "/lexora/" + name, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return file.bad() ? std::string() : data;
}

void WriteSettingBlob(const std::string& name, const std::string& data) {
    if (data.empty()) {
        ::unlink((ConfigFolder() + "/lexora/" + name).c_str());
        return;
    }
    std::string failure;
    WriteWholeFile(MakeProgramFolder() + "/" + name, data.data(), data.size(),
                   failure); // a lost preference only
}

int ReadSettingInt(const std::wstring& key, int fallback) {
    const QVariant value = OpenSettings().value(QString::fromStdWString(key));
    bool ok = false;
    const int number = value.toString().toInt(&ok);
    return ok ? number : fallback;
}

void WriteSettingInt(const std::wstring& key, int value) {
    WriteSettingInts({{key, value}});
}

void WriteSettingInts(const std::vector<std::pair<std::wstring, int>>& values) {
    Write([&](QSettings& settings) {
        for (const auto& [key, value] : values)
            settings.setValue(QString::fromStdWString(key), value);
    });
}

std::wstring ReadSettingText(const std::wstring& key, const std::wstring& fallback) {
    const QVariant value = OpenSettings().value(QString::fromStdWString(key));
    return value.isValid() ? value.toString().toStdWString() : fallback;
}

void WriteSettingText(const std::wstring& key, const std::wstring& value) {
    Write([&](QSettings& settings) {
        settings.setValue(QString::fromStdWString(key), QString::fromStdWString(value));
    });
}

} // namespace win
