// The lawyer information sheet: the lawyer's own particulars on three pages, "Name",
// "Address" and "Phones". A page writes its fields on OK only if it was ever shown.
#pragma once

#include "model/lawyer_info_record.h"
#include "platform/win/windows.h"

// Runs the sheet over parent on the record; returns when the sheet has closed.
void ShowLawyerInfoSheet(HWND parent, LawyerInfoRecord* lawyer);

// The sheet's callback: the full-screen set-up with the "OK" menu bar once the sheet exists.
int LawyerSheetCallback(HWND sheet, UINT message, LPARAM lParam);

INT_PTR NamePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR AddressPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR PhonesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
