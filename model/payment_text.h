// The payment text of a case, shown by the case list and by the client editor alike.
#pragma once

#include "model/client_record.h"

// "not paid", "partiable paid", "paid", and "overpaid" for any other code.
LPCWSTR PaymentStatusText(int status);

// Empty for the minimum-wage arrangement and "gratuitous" for a free case, neither of which
// computes a status; otherwise the text of the case's payment status.
LPCWSTR CasePaymentText(ClientRecord& client);

// The place of a case's payment text in an order by what it means: not paid, partly paid, paid,
// overpaid, free of charge, then the arrangement without a status.
int CasePaymentRank(ClientRecord& client);

// The place of a payment text in that order, for the arrangement and, where it has one, the
// status.
int PaymentRank(LONG payType, PaymentStatus status);
