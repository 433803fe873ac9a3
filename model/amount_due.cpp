/*
 * Works out what a case owes under its arrangement, and writes money as text. The functions that
 * take records read the figures and hand them to the ones ending in Of, which only calculate, so
 * both give the same sum for the same figures. The Account pair differs from the Pays pair only
 * for Gratuitous, where it gives 0.
 */
#include "model/amount_due.h"

#include <cmath>
#include <cstdio>

// Each figure is read only for the arrangement that uses it, in the order the sum names them.
double PaysAmountDue(ClientRecord& client, LawyerInfoRecord& lawyer, LONG payType) {
    switch (payType) {
    case MinimumWagePercent: {
        const double mrot = lawyer.get_mrot();
        const LONG days = client.CountBillableDays();
        return PaysAmountDueOf(payType, 0.0, client.get_mrot_percent(), days, 0, mrot);
    }
    case Fixed:
        return PaysAmountDueOf(payType, client.get_pay_agreement(), 0.0, 0, 0, 0.0);
    case Hourly: {
        // Read into a local first, because C++ does not fix the order in which a call's arguments
        // are evaluated.
        const double rate = client.get_pay_agreement();
        return PaysAmountDueOf(payType, rate, 0.0, 0, client.SumBillableHours(), 0.0);
    }
    default: {
        const double rate = client.get_pay_agreement();
        return PaysAmountDueOf(payType, rate, 0.0, client.CountBillableDays(), 0, 0.0);
    }
    }
}

double PaysAmountDueOf(LONG payType, double rate, double mrotPercent, LONG billableDays,
                       LONG billableHours, double mrot) {
    switch (payType) {
    case MinimumWagePercent:
        // The share is a fraction: 0.25 over 4 days at a minimum wage of 100 gives 100.
        return mrotPercent * static_cast<double>(billableDays) * mrot;
    case Fixed:
        return rate;
    case Hourly:
        return rate * static_cast<double>(billableHours);
    default: // daily, and gratuitous showing the daily product greyed
        return rate * static_cast<double>(billableDays);
    }
}

double AccountAmountDue(ClientRecord& client, LawyerInfoRecord& lawyer, LONG payType) {
    return payType == Gratuitous ? 0.0 : PaysAmountDue(client, lawyer, payType);
}

double AccountAmountDueOf(LONG payType, double rate, double mrotPercent, LONG billableDays,
                          LONG billableHours, double mrot) {
    return payType == Gratuitous
               ? 0.0
               : PaysAmountDueOf(payType, rate, mrotPercent, billableDays, billableHours, mrot);
}

std::string MoneyText(double value) {
    double cents = std::round(value * 100.0);
    // Rounding -0.004 gives -0.0, which equals 0; assigning a plain 0 drops its sign.
    if (cents == 0)
        cents = 0;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", cents / 100.0);
    return text;
}
