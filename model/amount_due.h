// The amount due of a case as the Pays dialog shows it: from the billable actions only, with a
// product for every arrangement (a free case shows the daily product).
#pragma once

#include "model/client_record.h"
#include "model/lawyer_info_record.h"

#include <string>

double PaysAmountDue(ClientRecord& client, LawyerInfoRecord& lawyer, LONG payType);
// The same from figures already read: the case's rate, minimum-wage share, billable days and
// hours, and the lawyer's minimum wage.
double PaysAmountDueOf(LONG payType, double rate, double mrotPercent, LONG billableDays,
                       LONG billableHours, double mrot);

// The amount due of an account or an export: the Pays dialog's, but nothing for a free case
// (the dialog's greyed daily product is no debt).
double AccountAmountDue(ClientRecord& client, LawyerInfoRecord& lawyer, LONG payType);
double AccountAmountDueOf(LONG payType, double rate, double mrotPercent, LONG billableDays,
                          LONG billableHours, double mrot);

// Money to the cent with a dot, whatever the user's locale, and never "-0.00".
std::string MoneyText(double value);
