// The lawyer information sheet: the lawyer's own particulars on three pages, "Name",
// "Address" and "Phones". A page writes its fields on OK only if it was ever shown.
#pragma once

#include "model/lawyer_info_record.h"
#include "platform/win/windows.h"

// The pages' fields, named by the columns they show. The name fields go to the columns by
// position ("First name" is lname); the address page's state, house, build and flat are
// hidden, and house and build share their ids with the phones page's fields.
constexpr int IDC_LAWYER_LNAME = 1005;
constexpr int IDC_LAWYER_FNAME = 1006;
constexpr int IDC_LAWYER_MNAME = 1007;
constexpr int IDC_LAWYER_CERTIFICATE = 1042;
constexpr int IDC_LAWYER_REG_N = 1009;
constexpr int IDC_LAWYER_THE_BAR = 1010;
constexpr int IDC_LAWYER_COUNTR = 1063;
constexpr int IDC_LAWYER_STATE = 1064;
constexpr int IDC_LAWYER_REGION = 1065;
constexpr int IDC_LAWYER_CITY = 1067;
constexpr int IDC_LAWYER_STREET = 1068;
constexpr int IDC_LAWYER_HOUSE = 1069;
constexpr int IDC_LAWYER_BUILD = 1070;
constexpr int IDC_LAWYER_FLAT = 1071;
constexpr int IDC_LAWYER_HOME_PHONE = 1069;
constexpr int IDC_LAWYER_WORK_PHONE = 1070;

// Runs the sheet over parent on the record; returns when the sheet has closed.
void ShowLawyerInfoSheet(HWND parent, LawyerInfoRecord* lawyer);

// The sheet's callback: the full-screen set-up with the "OK" menu bar once the sheet exists.
int LawyerSheetCallback(HWND sheet, UINT message, LPARAM lParam);

INT_PTR NamePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR AddressPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR PhonesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
