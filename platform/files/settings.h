// The user's preferences kept between runs (window geometry, zoom, column widths, sort): one
// INI file, $XDG_CONFIG_HOME/lexora/lexora.conf (~/.config/lexora/ when the variable is unset or
// not absolute), written at once on every change. Keys are "group/name". A value that is
// missing or unreadable gives the fallback; a file that cannot be written loses only the
// preference, never the program's data.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace win {

int ReadSettingInt(const std::wstring& key, int fallback);
void WriteSettingInt(const std::wstring& key, int value);
// Values that belong together (a window's place and size) in one rewrite of the file.
void WriteSettingInts(const std::vector<std::pair<std::wstring, int>>& values);
std::wstring ReadSettingText(const std::wstring& key, const std::wstring& fallback);
void WriteSettingText(const std::wstring& key, const std::wstring& value);

// A preference too large for the file (the case list's order), in a file of its own named
// name beside it, owner-only, written whole or not at all; empty when there is none or it cannot
// be read. Writing an empty one removes the file.
std::string ReadSettingBlob(const std::string& name);
void WriteSettingBlob(const std::string& name, const std::string& data);

// The file the preferences live in, for messages and tests.
std::string SettingsFilePath();

} // namespace win
