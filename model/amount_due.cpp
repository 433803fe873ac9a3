/*
 * Computes what a case owes by multiplying or passing on its agreed rate, with free cases zeroed
 * before that for accounts.
 */
#include "model/amount_due.h"

#include <cmath>
#include <cstdio>

double PaysAmountDue(ClientRecord& client, LawyerInfoRecord& lawyer, LONG payType) {
    switch (payType) {
    case MinimumWagePercent: {
        const double mrot = lawyer.get_mrot();
        const double days = static_cast<double>(client.CountBillableDays());
        // The percent is a plain factor: 2 over 3 days at 100 gives 600.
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

double AccountAmountDue(ClientRecord& client, LawyerInfoRecord& lawyer, LONG payType) {
    return payType == Gratuitous ? 0.0 : PaysAmountDue(client, lawyer, payType);
}

std::string MoneyText(double value) {
    double cents = std::round(value * 100.0);
    // Negative zero compares equal to 0, so -0.004, rounded to -0.0 cents, becomes plain 0 and
    // loses its sign.
    if (cents == 0)
        cents = 0;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", cents / 100.0);
    return text;
}
