// "Account...": the client's account for one case as a PDF file, from Tools in the case list
// and from the menu bars of the client editor and the Pays dialog.
#pragma once

#include "model/client_record.h"
#include "model/lawyer_info_record.h"
#include "platform/win/windows.h"

#include <string>

// The terms the account states: the stored ones, or those the Pays dialog shows before OK.
struct AccountTerms {
    LONG payType;
    LONG currency;
};

// The account as rich text, dated today: the lawyer's particulars, the client, the case, the
// fee arrangement with its billable days or hours and the amount due as the Pays dialog
// computes it (nothing for a free case), the payments received and what is still to pay.
// Every stored text is escaped, so none is read as markup.
std::wstring ClientAccountText(ClientRecord& client, LawyerInfoRecord& lawyer,
                               const AccountTerms& terms);

// Asks where to save the account (account-<client>-YYYY-MM-DD.pdf in the documents folder),
// writes it whole or not at all and opens it in the desktop's viewer; says so when it cannot
// be written, and where it was written when no viewer opened it.
void MakeClientAccount(HWND window, ClientRecord& client, LawyerInfoRecord& lawyer,
                       const AccountTerms& terms);

// "Account..." (IDM_ACCOUNT) on a dialog's menu bar beside OK, added once the dialog is set up.
void AddAccountButton(HWND menuBar);
