/*
 * Merges failed writes into one pending list and hands it to the current DatabaseReporter: right
 * away at depth zero, otherwise when the outermost UnsavedChangesReport ends. The depth and the
 * list are plain globals without a lock, so this belongs on one thread.
 */
#include "storage/unsaved_changes.h"

#include "platform/adoce/adoce.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

int g_reportDepth = 0;
std::vector<UnsavedChange> g_gathered;

void Gather(UnsavedChange unsaved) {
    for (UnsavedChange& gathered : g_gathered) {
        // Entries merge when what, error text and presence of goneNoun agree; their fields are
        // then joined without duplicates.
        if (gathered.what != unsaved.what || gathered.error.text != unsaved.error.text ||
            (gathered.goneNoun != nullptr) != (unsaved.goneNoun != nullptr))
            continue;
        for (std::wstring& field : unsaved.fields)
            if (std::find(gathered.fields.begin(), gathered.fields.end(), field) ==
                gathered.fields.end())
                gathered.fields.push_back(std::move(field));
        return;
    }
    g_gathered.push_back(std::move(unsaved));
}

void TellGathered() {
    if (g_gathered.empty())
        return;
    std::vector<UnsavedChange> gathered;
    // Emptied before the reporter runs, so a failure during the report starts a new list. With no
    // reporter the entries are dropped.
    gathered.swap(g_gathered);
    if (DatabaseReporter* reporter = CurrentDatabaseReporter())
        reporter->Unsaved(gathered);
}

} // namespace

void TellUnsaved(UnsavedChange unsaved) {
    Gather(std::move(unsaved));
    if (g_reportDepth == 0)
        TellGathered();
}

bool GatheringUnsavedChanges() {
    return g_reportDepth > 0;
}

void ReportUnsavedChange(LPCWSTR what) {
    if (adoce::LastFailureWasDamage())
        return; // the damage has been told, with what to do about it
    TellUnsaved(UnsavedChange{what, {}, adoce::LastFailure()});
}

UnsavedChangesReport::UnsavedChangesReport() {
    ++g_reportDepth;
}

UnsavedChangesReport::~UnsavedChangesReport() {
    if (--g_reportDepth == 0)
        TellGathered();
}
