/*
 * Settles the database location by trying one source after another and taking the first that
 * yields non-empty text, so an empty value counts as not given. The command line is split into
 * words before an option is looked up in them. The server choice is saved and read back under one
 * preferences key, and a saved text that is not a server location is ignored.
 */
#include "app/database_location.h"

#include "app/database_path.h"
#include "platform/adoce/adoce.h"
#include "platform/files/settings.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr WCHAR kServerSetting[] = L"database/server";
constexpr WCHAR kOption[] = L"--database";

// The command line's words: blanks part them, double quotes hold blanks, \" is a quote.
std::vector<std::wstring> Words(LPCWSTR commandLine) {
    std::vector<std::wstring> words;
    std::wstring word;
    bool inWord = false, quoted = false;
    for (const WCHAR* c = commandLine ? commandLine : L""; *c; ++c) {
        if (*c == L'\\' && c[1] == L'"') {
            word += L'"';
            ++c;
            inWord = true;
        } else if (*c == L'"') {
            quoted = !quoted;
            // Marks a word even if nothing is between the quotes, so "" yields an empty word
            // instead of vanishing.
            inWord = true;
        } else if ((*c == L' ' || *c == L'\t') && !quoted) {
            // A run of blanks adds no empty words; the exchange also clears word for the next one.
            if (inWord)
                words.push_back(std::exchange(word, {}));
            inWord = false;
        } else {
            word += *c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

std::wstring Widened(const char* text) {
    std::wstring wide;
    // Going through unsigned char keeps byte 0xE9 as 0x00E9; a signed char would be negative and
    // widen to another character.
    for (const char* c = text; *c; ++c)
        wide += static_cast<WCHAR>(static_cast<unsigned char>(*c));
    return wide;
}

} // namespace

std::wstring CommandLineOption(LPCWSTR commandLine, LPCWSTR option) {
    const std::vector<std::wstring> words = Words(commandLine);
    const std::wstring prefix = std::wstring(option) + L"=";
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The first match wins; an option that is the last word has no value and is passed over.
        if (words[i] == option && i + 1 < words.size())
            return words[i + 1];
        if (words[i].rfind(prefix, 0) == 0)
            return words[i].substr(prefix.size());
    }
    return L"";
}

std::wstring LocalDatabaseLocation() {
    WCHAR path[MAX_PATH];
    BuildDatabasePath(path);
    return path;
}

std::wstring ChosenDatabaseLocation(LPCWSTR commandLine) {
    if (std::wstring given = CommandLineOption(commandLine, kOption); !given.empty())
        return given;
    // A connection string is ASCII in practice; other bytes are taken one for one.
    if (const char* variable = std::getenv("LEXORA_DATABASE"); variable && *variable)
        return Widened(variable);
    if (std::wstring kept = KeptServerChoice(); !kept.empty())
        return kept;
    return LocalDatabaseLocation();
}

std::wstring KeptServerChoice() {
    const std::wstring kept = win::ReadSettingText(kServerSetting, L"");
    return adoce::IsServerLocation(kept) ? kept : L"";
}

bool KeepServerChoice(const std::wstring& location) {
    // A refusal leaves the earlier setting in place.
    if (!location.empty() && adoce::LocationHoldsPassword(location))
        return false;
    win::WriteSettingText(kServerSetting, location);
    return true;
}
