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

int CasePaymentRank(ClientRecord& client) {
    switch (client.get_pay_type()) {
    case MinimumWagePercent:
        return 5;
    case Gratuitous:
        return 4;
    default:
        switch (client.GetPaymentStatus()) {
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
}
