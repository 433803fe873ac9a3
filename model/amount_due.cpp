#include "model/amount_due.h"

double PaysAmountDue(ClientRecord& client, LawyerInfoRecord& lawyer, LONG payType) {
    switch (payType) {
    case MinimumWagePercent: {
        const double mrot = lawyer.get_mrot();
        const double days = static_cast<double>(client.CountBillableDays());
        return client.get_mrot_percent() * days * mrot;
    }
    case Fixed:
        return client.get_pay_agreement();
    case Hourly:
        return client.get_pay_agreement() * static_cast<double>(client.SumBillableHours());
    default: // daily, and gratuitous showing the daily product greyed
        return client.get_pay_agreement() * static_cast<double>(client.CountBillableDays());
    }
}
