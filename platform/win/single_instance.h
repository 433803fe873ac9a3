// The single-instance socket and the lock beside the data file (see single_instance.cpp).
#pragma once

#include "platform/win/winuser.h"

#include <string>

namespace win {

// Whether a dialog of this program has the class and title (null: any).
bool FindLocalDialog(LPCWSTR className, LPCWSTR title);

// Starts answering other copies of the program (done when the program shows its first window,
// after the program's entry has allowed it); a copy that cannot listen answers nobody.
void AllowPublishing();
// Takes the lock that makes this process the one running copy of the program, held until the
// process ends; false when another copy holds it.
bool ClaimInstance();
// Makes the data file decide too: the first database file the program opens (NoteDataFile)
// gets a lock beside it, and another copy holding that lock runs, whatever its runtime folder.
// Only for the program itself, not for tests that open files of their own.
void KeepOneCopyPerDataFile();
void NoteDataFile(const std::string& path);
void PublishWindows();
void StopPublishingWindows();

} // namespace win
