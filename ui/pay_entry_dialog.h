// The Pay entry dialog: the date, document number, amount and "Money charged off" mark of one
// payment, written when the user confirms with OK.
#pragma once

#include "model/pay_record.h"
#include "platform/win/windows.h"

// Runs dialog 112 over parent on the payment; the record stays the caller's.
// Answers how the dialog ended (1 for OK); the program's callers have no use for it.
INT_PTR ShowPayEntryDialog(HWND parent, PayRecord* pay);

INT_PTR PayEntryDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Control numbers of dialog 112.
constexpr int IDC_PAY_ENTRY_DATE = 1031;
constexpr int IDC_PAY_ENTRY_NUMBER = 1042;
constexpr int IDC_PAY_ENTRY_AMOUNT = 1043;
constexpr int IDC_PAY_ENTRY_WRITTEN_OFF = 1044;
