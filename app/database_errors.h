// What the user is told about the database, and when the program stops: the one place that
// decides it for every failure storage reports.
#pragma once

#include "platform/adoce/error.h"
#include "storage/database_reporter.h"

#include <string>
#include <vector>

// Tells each failure in a message box; a fatal one (after the notices of the file) in a box
// with no owner and the stop icon, and the process then ends with exit code -1.
class ProgramDatabaseReporter : public DatabaseReporter {
public:
    void Fatal(const FatalDatabaseError& error) override;
    void Notice(const std::wstring& text) override;
    void Damaged(const std::wstring& path, const adoce::Error& error) override;
    void Unsaved(const std::vector<UnsavedChange>& changes) override;
};

// Installs the program's reporter for the rest of the process.
void InstallProgramDatabaseReporter();

// What the user can do about a write the file refused, by the kind of the failure.
const wchar_t* UnsavedAdvice(adoce::ErrorKind kind);
// The text and caption of the box that tells a fatal failure.
std::wstring FatalText(const FatalDatabaseError& error);
std::wstring FatalCaption(const FatalDatabaseError& error);
// The text of the box that tells that the file was found damaged.
std::wstring DamageText(const std::wstring& path, const adoce::Error& error);
// The text of the box that tells changes the file did not take.
std::wstring UnsavedText(const std::vector<UnsavedChange>& changes);
