// Files that no command may write over with a file the user chose: the open data file and its
// journals, the backups beside it and the preferences. Export, Account and Back up write where
// the user says; a path typed by mistake must not replace the data they are made from.
#pragma once

#include <string>

namespace win {

// Protects a file, whether it exists yet or not (a journal comes and goes); what names it in
// a refusal ("Lexora's data file"), in UTF-8. Protecting a place twice keeps one protection.
void ProtectFile(const std::string& nativePath, const std::string& what);
// Protects every existing file directly inside the folder; a new name there may be written.
void ProtectFolderFiles(const std::string& nativeFolder, const std::string& what);
// Forgets every protection (a test's next program run).
void ForgetProtectedFiles();

// What the file at the native path is, when it is protected (the same file under another name,
// a link or a hard link included); empty when it may be written.
std::string ProtectedFileAt(const std::string& nativePath);

// True, with the reason in failure, when the native path is a protected file: the one check of
// every writer of a file the user chose.
bool RefusedTarget(const std::string& nativePath, std::string& failure);

} // namespace win
