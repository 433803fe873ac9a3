/*
 * Turns a case's arrangement and payment status into a text and a sort rank. The arrangement is
 * looked at first, and the status matters only when the arrangement does not settle the answer.
 */
#include "model/payment_text.h"

LPCWSTR PaymentStatusText(int status) {
    switch (status) {
    case NotPaid:
        return L"not paid";
    case PartiallyPaid:
        return L"partiable paid";
    case Paid:
        return L"paid";
    default:
        return L"overpaid";
    }
}

LPCWSTR CasePaymentText(ClientRecord& client) {
    switch (client.get_pay_type()) {
    case MinimumWagePercent:
        return L"";
    case Gratuitous:
        return L"gratuitous";
    default:
        return PaymentStatusText(client.GetPaymentStatus());
    }
}

namespace {

// The rank of the arrangements that show no status; -1 for one whose status decides.
int ArrangementRank(LONG payType) {
    switch (payType) {
    case MinimumWagePercent:
        return 5;
    case Gratuitous:
        return 4;
    default:
        return -1;
    }
}

int StatusRank(PaymentStatus status) {
    switch (status) {
    case NotPaid:
        return 0;
    case PartiallyPaid:
        return 1;
    case Paid:
        return 2;
    default:
        return 3;
    }
}

} // namespace

// The status costs several queries, so it is computed only when the arrangement has no rank of its
// own.
int CasePaymentRank(ClientRecord& client) {
    const int rank = ArrangementRank(client.get_pay_type());
    return rank >= 0 ? rank : StatusRank(client.GetPaymentStatus());
}

// For callers that already hold both values, such as those from PaymentStatusWalk; status is
// ignored for types 0 and 4.
int PaymentRank(LONG payType, PaymentStatus status) {
    const int rank = ArrangementRank(payType);
    return rank >= 0 ? rank : StatusRank(status);
}
