// File > "Back up..." and File > "Restore...": a copy of the data where the user picks, and a
// checked backup read back in place of the data.
#pragma once

#include "platform/win/windows.h"

class Database;

// Asks where to write a backup (vadex-YYYY-MM-DD.cdb in the documents folder unless the user
// picks another) and writes it; says so when it cannot be written.
void BackUpCommand(HWND window, Database& database);

// Asks for a backup, checks it and, once the user agrees and the current data has been backed
// up into the backups folder beside the data file, replaces the data with it. Answers whether
// the data was replaced; a refused or cancelled restore changes nothing and answers false.
bool RestoreCommand(HWND window, Database& database);

// The folder beside the data file that holds the automatic backups and the copies taken before
// a restore, made owner-only when missing. Native path as the system writes it.
std::wstring BackupsFolder(const Database& database);

// At start: when the newest automatic backup in the backups folder is older than a day (or
// there is none), writes one, and keeps the newest ones, as many as Tools > "Backups..." says
// (ten unless the user set another number). A failure is told, never fatal.
void AutomaticBackup(Database& database);
