#include "model/case_statistics.h"

#include "storage/field_integer.h"

namespace {

// Amounts and agreements read as Real reads them; hours as Hours does.
const std::vector<NumberRead> kReal = {NumberRead::Real};
const std::vector<NumberRead> kRealAndHours = {NumberRead::Real, NumberRead::Whole};

} // namespace

CaseStatistics::CaseStatistics(Database* database)
    : RecordHandle(database), recordset_(std::make_unique<DbRecordset>(database->Connection())) {
    if (Start(L"select id_client from Client where juvenile is TRUE"))
        company_count = CountRows();
    if (!Start(L"select id_client from Client"))
        return; // no cases to sum over: the money stays 0
    case_count = CountRows();

    // Payments and arrangements count by the currency the case holds now. Every action of a
    // case counts, billable or not; gratuitous cases are due nothing.
    ForEachRow(L"select Pay.amount from Pay INNER JOIN Client ON Client.id_client=Pay.id_client "
               L"where Client.currency = 0",
               kReal, [&](const double* row) { usd_received += row[0]; });
    ForEachRow(L"select pay_agreement from Client INNER JOIN WorkDay ON "
               L"Client.id_client=WorkDay.id_client where Client.pay_type=3 and Client.currency=0",
               kReal, [&](const double* row) { usd_due += row[0]; });
    ForEachRow(L"select pay_agreement, hours  from Client INNER JOIN WorkDay ON "
               L"Client.id_client=WorkDay.id_client where Client.pay_type=2 and Client.currency=0",
               kRealAndHours, [&](const double* row) { usd_due += row[0] * row[1]; });
    ForEachRow(L"select pay_agreement from Client where pay_type=1 and Client.currency=0", kReal,
               [&](const double* row) { usd_due += row[0]; });
    // The single LawyerInfo row exists from the file's creation on.
    recordset_->Open(L"select mrot from LawyerInfo", adOpenForwardOnly, adLockReadOnly);
    recordset_->MoveFirst();
    const double mrot = Real(0);
    // The minimum-wage arrangement is rated for USD cases only.
    ForEachRow(L"select mrot_percent from Client INNER JOIN WorkDay ON "
               L"Client.id_client=WorkDay.id_client where Client.pay_type=0 and Client.currency=0",
               kReal, [&](const double* row) { usd_due += row[0] * mrot; });
    usd_remaining = usd_due - usd_received;

    ForEachRow(L"select Pay.amount from Pay INNER JOIN Client ON Client.id_client=Pay.id_client "
               L"where Client.currency=1",
               kReal, [&](const double* row) { euro_received += row[0]; });
    ForEachRow(L"select pay_agreement from Client INNER JOIN WorkDay ON "
               L"Client.id_client=WorkDay.id_client where Client.pay_type=3 and Client.currency=1",
               kReal, [&](const double* row) { euro_due += row[0]; });
    ForEachRow(L"select pay_agreement, hours  from Client INNER JOIN WorkDay ON "
               L"Client.id_client=WorkDay.id_client where Client.pay_type=2 and Client.currency=1",
               kRealAndHours, [&](const double* row) { euro_due += row[0] * row[1]; });
    ForEachRow(L"select pay_agreement from Client where pay_type=1 and Client.currency=1", kReal,
               [&](const double* row) { euro_due += row[0]; });
    euro_remaining = euro_due - euro_received;
}

bool CaseStatistics::Start(LPCWSTR statement) {
    const bool opened = recordset_->Open(statement, adOpenForwardOnly, adLockReadOnly);
    const bool moved = recordset_->MoveFirst();
    return opened && moved;
}

// The rows that read plainly come in bulk, summed in the order of the rows as before; a row
// with any other value is read by Real and Hours, which tell what they cannot read.
template <class RowFunction>
void CaseStatistics::ForEachRow(LPCWSTR statement, const std::vector<NumberRead>& reads,
                                RowFunction row) {
    if (!recordset_->Open(statement, adOpenForwardOnly, adLockReadOnly))
        return; // its end could never be seen
    recordset_->MoveFirst();
    const std::size_t columns = reads.size();
    std::vector<double> values;
    while (!recordset_->IsEOF()) {
        values.clear();
        recordset_->ReadNumbers(reads, values);
        for (std::size_t at = 0; at + columns <= values.size(); at += columns)
            row(values.data() + at);
        if (recordset_->IsEOF())
            return;
        values.clear();
        for (std::size_t i = 0; i < columns; ++i) {
            const auto ordinal = static_cast<LONG>(i);
            values.push_back(reads[i] == NumberRead::Whole ? Hours(ordinal) : Real(ordinal));
        }
        row(values.data());
        recordset_->MoveNext();
    }
}

LONG CaseStatistics::CountRows() {
    LONG count = 0;
    std::vector<LONG> ids; // only counted: the rows that read as ids come in bulk
    while (!recordset_->IsEOF()) {
        ids.clear();
        recordset_->ReadIds(ids);
        count += static_cast<LONG>(ids.size());
        if (recordset_->IsEOF())
            break;
        ++count;
        recordset_->MoveNext();
    }
    return count;
}

// amount, pay_agreement, mrot and mrot_percent read as doubles, hours as an integer widened
// (as the payment status reads them).
double CaseStatistics::Hours(LONG ordinal) {
    return FieldInteger(recordset_->GetValue(ordinal));
}

double CaseStatistics::Real(LONG ordinal) {
    value_ = recordset_->GetValue(ordinal);
    if (value_.vt == VT_R8)
        return value_.dblVal;
    if (value_.vt == VT_I4)
        return value_.lVal;
    return 0.0;
}
