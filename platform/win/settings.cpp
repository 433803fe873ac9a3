#include "platform/win/settings.h"

#include <QFile>
#include <QSettings>
#include <QString>

#include <cstdlib>
#include <sys/stat.h>

namespace win {

namespace {

std::string ConfigFolder() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && *configHome == '/')
        return configHome;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "") + "/.config";
}

// The folder is made owner-only: it may come to hold recent paths of the user's files.
QSettings OpenSettings() {
    const std::string folder = ConfigFolder();
    ::mkdir(folder.c_str(), 0700);
    ::mkdir((folder + "/lexora").c_str(), 0700);
    return QSettings(QFile::decodeName(SettingsFilePath().c_str()), QSettings::IniFormat);
}

void Write(const std::wstring& key, const QVariant& value) {
    QSettings settings = OpenSettings();
    settings.setValue(QString::fromStdWString(key), value);
    settings.sync();
}

} // namespace

std::string SettingsFilePath() {
    return ConfigFolder() + "/lexora/lexora.conf";
}

int ReadSettingInt(const std::wstring& key, int fallback) {
    const QVariant value = OpenSettings().value(QString::fromStdWString(key));
    bool ok = false;
    const int number = value.toString().toInt(&ok);
    return ok ? number : fallback;
}

void WriteSettingInt(const std::wstring& key, int value) {
    Write(key, value);
}

std::wstring ReadSettingText(const std::wstring& key, const std::wstring& fallback) {
    const QVariant value = OpenSettings().value(QString::fromStdWString(key));
    return value.isValid() ? value.toString().toStdWString() : fallback;
}

void WriteSettingText(const std::wstring& key, const std::wstring& value) {
    Write(key, QString::fromStdWString(value));
}

} // namespace win
