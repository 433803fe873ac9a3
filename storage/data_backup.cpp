/*
 * Hands the data's path and the full schema to the component, which copies the data to a file or a
 * server, and judges a backup before it may replace the data. A CheckedBackup settles its verdict
 * once, in its constructor, and the later steps build on the earlier ones: the file opens, its
 * version matches, its tables and values fit, its Uid table has one row. RestoreInto acts on that
 * stored verdict and the file kept open since.
 */
#include "storage/data_backup.h"

#include "platform/adoce/adoce.h"
#include "platform/adoce/backup.h"
#include "storage/schema.h"

#include <cstdint>
#include <string>

namespace {

constexpr std::int64_t kSchemaVersion = 1;

} // namespace

bool BackUpData(Database& database, LPCWSTR target) {
    std::vector<std::wstring> schema = SchemaStatements();
    schema.push_back(DateOrderIndex());
    return adoce::BackUpDatabase(database.Path(), target, schema);
}

bool CopyDataToServer(Database& database, LPCWSTR location) {
    std::vector<std::wstring> schema = SchemaStatements();
    schema.push_back(DateOrderIndex());
    return adoce::CopyDatabaseToServer(database.Path(), location ? location : L"", schema);
}

CheckedBackup::CheckedBackup(LPCWSTR path) {
    adoce::BackupFile::Problem problem = adoce::BackupFile::None;
    file_ = adoce::BackupFile::Open(path ? path : L"", problem);
    switch (problem) {
    case adoce::BackupFile::Missing:
        verdict_ = Missing;
        return;
    case adoce::BackupFile::Unreadable:
        verdict_ = Unreadable;
        return;
    case adoce::BackupFile::NotADatabase:
        verdict_ = NotADatabase;
        return;
    case adoce::BackupFile::Damaged:
        verdict_ = Damaged;
        return;
    case adoce::BackupFile::None:
        break;
    }
    // The version first: another version's tables may well differ from ours.
    std::int64_t version = 0;
    // Version 2 gives NewerVersion and 0 gives OlderVersion. A version that cannot be read decides
    // nothing here: the check of the tables below then judges the file.
    if (file_->QueryInteger("select db_version from Uid", version) && version != kSchemaVersion) {
        verdict_ = version > kSchemaVersion ? NewerVersion : OlderVersion;
        return;
    }
    // Compared with the tables' statements alone; the date index, which the copies and the restore
    // add to the schema, is not asked of the backup.
    const adoce::BackupFile::Fit fit = file_->FitTo(SchemaStatements());
    difference_ = ole::FromUtf8(fit.difference);
    std::int64_t counters = 0;
    if (fit.kind == adoce::BackupFile::Fit::OtherTables) {
        verdict_ = Foreign;
    } else if (fit.kind == adoce::BackupFile::Fit::OtherValues) {
        verdict_ = ForeignValues;
    } else if (!file_->QueryInteger("select count(*) from Uid", counters) || counters != 1) {
        // The version and the id counters are read from its one row.
        verdict_ = ForeignValues;
        difference_ = L"Uid holds " + std::to_wstring(counters) + L" rows where Lexora keeps one";
    } else {
        std::int64_t cases = 0;
        file_->QueryInteger("select count(*) from Client", cases);
        cases_ = static_cast<long>(cases);
        verdict_ = Good;
    }
}

// Defined here because the header only declares BackupFile, and unique_ptr needs the whole type to
// delete it.
CheckedBackup::~CheckedBackup() = default;

bool CheckedBackup::RestoreInto(Database& database) {
    std::vector<std::wstring> schema = SchemaStatements();
    schema.push_back(DateOrderIndex());
    return verdict_ == Good && file_ && file_->RestoreInto(database.Path(), schema);
}
