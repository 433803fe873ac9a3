// What the writes could not save, told to the user through the DatabaseReporter: at once, or
// gathered while an UnsavedChangesReport lives and told in one message when it ends.
#pragma once

#include "platform/wintypes.h"
#include "storage/database_reporter.h"

// Tells the user, through the DatabaseReporter, that a change they asked for did not reach the
// database file, and why (the database component's failure). The program goes on.
void ReportUnsavedChange(LPCWSTR what);

// While one lives, what the writes could not save is gathered, and told in one message when
// the outermost one ends: a dialog's OK writes each of its fields, and the user reads once
// which of the fields they changed were not saved.
class UnsavedChangesReport {
public:
    UnsavedChangesReport();
    ~UnsavedChangesReport();
    UnsavedChangesReport(const UnsavedChangesReport&) = delete;
    UnsavedChangesReport& operator=(const UnsavedChangesReport&) = delete;
};

// Tells what was not saved at once, or at the end of the UnsavedChangesReport under way.
void TellUnsaved(UnsavedChange unsaved);
// Whether an UnsavedChangesReport is gathering.
bool GatheringUnsavedChanges();
