/*
 * Copies the database at its path to a backup, and judges a chosen backup before it may replace
 * the data. The constructor loads the file as an image, then checks its tables and its schema
 * version, stopping at the first failure. RestoreInto goes by that stored verdict and restores
 * from the same image that was checked.
 */
#include "storage/data_backup.h"

#include "platform/adoce/adoce.h"
#include "platform/adoce/backup.h"

#include <cstdint>

namespace {

constexpr std::int64_t kSchemaVersion = 1;

// The tables of the file and the number of their columns: a file without them is not one of
// this program's, whatever its version says.
struct TableShape {
    const char* query;
    std::int64_t columns;
};
const TableShape kTables[] = {
    {"select count(*) from pragma_table_info('Client')", 26},
    {"select count(*) from pragma_table_info('LawyerInfo')", 18},
    {"select count(*) from pragma_table_info('Pay')", 6},
    {"select count(*) from pragma_table_info('WorkDay')", 7},
    {"select count(*) from pragma_table_info('Uid')", 4},
};

} // namespace

bool BackUpData(Database& database, LPCWSTR target) {
    return adoce::BackUpDatabase(database.Path(), target);
}

CheckedBackup::CheckedBackup(LPCWSTR path) {
    adoce::DatabaseImage::Problem problem = adoce::DatabaseImage::None;
    image_ = adoce::DatabaseImage::Load(path ? path : L"", problem);
    // Each load problem returns here, so the queries below run only when Load reported none.
    switch (problem) {
    case adoce::DatabaseImage::Missing:
        verdict_ = Missing;
        return;
    case adoce::DatabaseImage::Unreadable:
        verdict_ = Unreadable;
        return;
    case adoce::DatabaseImage::NotADatabase:
        verdict_ = NotADatabase;
        return;
    case adoce::DatabaseImage::Damaged:
        verdict_ = Damaged;
        return;
    case adoce::DatabaseImage::None:
        break;
    }
    // A missing table has no column rows, so it counts 0 and fails like a wrong count: Client
    // without its 26 columns makes the file Foreign.
    for (const TableShape& table : kTables) {
        std::int64_t columns = 0;
        if (!image_->QueryInteger(table.query, columns) || columns != table.columns) {
            verdict_ = Foreign;
            return;
        }
    }
    std::int64_t version = 0;
    if (!image_->QueryInteger("select db_version from Uid", version)) {
        verdict_ = Foreign;
        return;
    }
    // With schema version 1, a stored 2 gives NewerVersion and a stored 0 OlderVersion; neither
    // can be restored.
    verdict_ = version == kSchemaVersion  ? Good
               : version > kSchemaVersion ? NewerVersion
                                          : OlderVersion;
}

CheckedBackup::~CheckedBackup() = default;

// Returns false without starting a restore unless the verdict is Good.
bool CheckedBackup::RestoreInto(Database& database) {
    return verdict_ == Good && image_ && image_->RestoreInto(database.Path());
}
