// The amount due of a case as the Pays dialog shows it: from the billable actions only, with a
// product for every arrangement (a free case shows the daily product).
#pragma once

#include "model/client_record.h"
#include "model/lawyer_info_record.h"

double PaysAmountDue(ClientRecord& client, LawyerInfoRecord& lawyer, LONG payType);
