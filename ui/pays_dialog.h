// The Pays dialog: the fee arrangement of one case, its currency and account dates, and the
// payments received on it with the amount due and the sum paid.
#pragma once

#include "model/client_record.h"
#include "model/lawyer_info_record.h"
#include "platform/win/windows.h"

// Runs dialog 110 over parent on the case; every change is in the database when it returns.
// Answers how the dialog ended (1 for OK); the program's callers have no use for it.
INT_PTR ShowPaysDialog(HWND parent, ClientRecord* client, LawyerInfoRecord* lawyer);

INT_PTR PaysDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Refills the rate, count and amount-due fields from the pay type chosen in the combo box.
void UpdateFeeFields(HWND dialog);
// Refills the list of payments and selects the remembered row again.
void FillPayList(HWND list);
// "Edit" and "Delete" are enabled while a payment row is selected.
void UpdatePayButtons(HWND dialog);
// The list, its buttons and the sum of all payments.
void RefreshPays(HWND dialog);

// Control numbers of dialog 110.
constexpr int IDC_PAYS_PAY_TYPE = 1022;
constexpr int IDC_PAYS_RATE_LABEL = 1065;
constexpr int IDC_PAYS_RATE = 1039;
constexpr int IDC_PAYS_RATE_BUTTON = 1040; // never shown
constexpr int IDC_PAYS_COUNT_LABEL = 1066;
constexpr int IDC_PAYS_COUNT = 1026;
constexpr int IDC_PAYS_DUE = 1014;
constexpr int IDC_PAYS_NOTICE_DATE = 1045;
constexpr int IDC_PAYS_DECREE_DATE = 1019;
constexpr int IDC_PAYS_FINAL_DATE = 1020;
constexpr int IDC_PAYS_LIST = 1038;
constexpr int IDC_PAYS_TOTAL_PAID = 1013;
constexpr int IDC_PAYS_CURRENCY = 1023;
constexpr int IDC_PAYS_ACTIONS = 1041;
