// Figures over all cases for the Statistics dialog, computed by SQL when the object is made:
// the number of cases and companies, and per currency the money received, due and remaining.
#pragma once

#include "storage/record_handle.h"

#include <memory>
#include <vector>

class CaseStatistics : public RecordHandle {
public:
    explicit CaseStatistics(Database* database);

    LONG case_count = 0;
    LONG company_count = 0; // cases marked "Company"
    double usd_received = 0.0;
    double usd_due = 0.0;
    double usd_remaining = 0.0; // due - received: negative when more was received
    double euro_received = 0.0;
    double euro_due = 0.0;
    double euro_remaining = 0.0;

private:
    // Opens the statement and moves to its first row; true when both succeeded.
    bool Start(LPCWSTR statement);
    // Calls row(values) for each row of the statement with its first columns read as reads
    // says, as Real and Hours read them; one that cannot be opened gives no rows.
    template <class RowFunction>
    void ForEachRow(LPCWSTR statement, const std::vector<NumberRead>& reads, RowFunction row);
    LONG CountRows();
    double Real(LONG ordinal);
    double Hours(LONG ordinal);

    std::unique_ptr<DbRecordset> recordset_;
};
