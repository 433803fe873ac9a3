/*
 * Reads and writes numbers and texts in one INI file, with a new QSettings object for each call.
 * Reads go straight to OpenSettings, while writes pass through Write, which makes the folders,
 * lets the caller's lambda set its values and syncs before it returns.
 */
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

QSettings OpenSettings() {
    // QSettings cannot be copied, so it has to be returned as a temporary, which is built directly
    // in the caller's place.
    return QSettings(QFile::decodeName(SettingsFilePath().c_str()), QSettings::IniFormat);
}

// The folder is made owner-only: it may come to hold recent paths of the user's files. Only a
// write makes it; reading a preference never creates anything.
template <typename Store> void Write(Store store) {
    // The parent comes first, as mkdir makes one level at a time. For a folder that exists the
    // call fails and its mode stays as it was.
    const std::string folder = ConfigFolder();
    ::mkdir(folder.c_str(), 0700);
    ::mkdir((folder + "/lexora").c_str(), 0700);
    QSettings settings = OpenSettings();
    store(settings);
    settings.sync();
}

} // namespace

std::string SettingsFilePath() {
    return ConfigFolder() + "/lexora/lexora.conf";
}

int ReadSettingInt(const std::wstring& key, int fallback) {
    const QVariant value = OpenSettings().value(QString::fromStdWString(key));
    bool ok = false;
    // A missing key gives an empty text, which fails to convert just as "12px" does, so both end
    // in the fallback.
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
    // Only a missing key gives the fallback; a stored empty text is returned as it is.
    return value.isValid() ? value.toString().toStdWString() : fallback;
}

void WriteSettingText(const std::wstring& key, const std::wstring& value) {
    Write([&](QSettings& settings) {
        settings.setValue(QString::fromStdWString(key), QString::fromStdWString(value));
    });
}

} // namespace win
