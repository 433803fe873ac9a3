// A reporter that keeps what storage hands it, installed while it lives: storage's failures as
// values, with nothing shown and the process going on.
#pragma once

#include "storage/database_reporter.h"

#include <string>
#include <vector>

class RecordingReporter : public DatabaseReporter {
public:
    RecordingReporter() : replaced_(SetDatabaseReporter(this)) {}
    ~RecordingReporter() override { SetDatabaseReporter(replaced_); }
    RecordingReporter(const RecordingReporter&) = delete;
    RecordingReporter& operator=(const RecordingReporter&) = delete;

    void Fatal(const FatalDatabaseError& error) override { fatal.push_back(error); }
    void Notice(const std::wstring& text) override { notices.push_back(text); }
    void Damaged(const std::wstring& path, const adoce::Error& error) override {
        damaged.push_back({path, error});
    }
    void Unsaved(const std::vector<UnsavedChange>& changes) override {
        unsaved.insert(unsaved.end(), changes.begin(), changes.end());
    }

    struct Damage {
        std::wstring path;
        adoce::Error error;
    };
    std::vector<FatalDatabaseError> fatal;
    std::vector<std::wstring> notices;
    std::vector<Damage> damaged;
    std::vector<UnsavedChange> unsaved;

private:
    DatabaseReporter* replaced_;
};
