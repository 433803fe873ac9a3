// File > "Back up..." and File > "Restore...": a copy of the data where the user picks, and a
// checked backup read back in place of the data.
#pragma once

#include "platform/win/windows.h"

class Database;

// Asks where to write a backup (vadex-YYYY-MM-DD.cdb in the documents folder unless the user
// picks another) and writes it; says so when it cannot be written.
void BackUpCommand(HWND window, Database& database);

// Asks for a backup (the dialog opens in the backups folder, no name typed), checks it and,
// once the user agrees (the question names when the backup was written and how many cases it
// holds) and the current data has been backed up into the backups folder beside the data file
// (those copies kept as many as the automatic backups), replaces the data with it and says
// where the replaced data was kept. Answers whether the data was replaced; a refused or
// cancelled restore changes nothing and answers false.
bool RestoreCommand(HWND window, Database& database);

// The folder beside the data file that holds the automatic backups and the copies taken before
// a restore, made owner-only when missing. Native path as the system writes it.
std::wstring BackupsFolder(const Database& database);

// At start, once the case list is drawn: when no automatic backup in the backups folder was written
// within the last day (one dated ahead of the clock does not count), writes one, and keeps the
// newest ones, as many as Tools > "Backups..." says (ten unless the user set another number). A
// failure, or a backups folder that is a symbolic link (nothing is written or deleted through it),
// is told, never fatal.
void AutomaticBackup(Database& database);
