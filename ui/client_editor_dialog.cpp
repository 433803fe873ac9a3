#include "ui/client_editor_dialog.h"

#include "model/client_record.h"
#include "model/lawyer_info_record.h"
#include "model/payment_text.h"
#include "platform/win/templates.h"
#include "ui/case_management_dialog.h"
#include "ui/client_account.h"
#include "ui/dialog_helpers.h"
#include "ui/notes_dialog.h"
#include "ui/pays_dialog.h"

#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Sizes handed to SetEditText / GetEditText: the column's width plus the terminating zero.
constexpr int kNameSize = 40;
// Leaves room for 69 characters and the terminator. The same size has to be used for filling,
// checking and reading a field.
constexpr int kLongTextSize = 70;
// One buffer serves all the text fields in turn, so it must be at least as large as the largest
// size above, now 70.
constexpr int kTextBufferSize = 200;
constexpr int kDateSize = 20;

constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kReadOnly = ES_LEFT | ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_VISIBLE;
constexpr DWORD kCheckBox = BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP;
// Shared by all three pickers. Begun and Ended add DTS_SHOWNONE, whose check box lets the user say
// that there is no date; the case date lacks it and so always has a value.
constexpr DWORD kDate = DTS_SHORTDATEFORMAT | DTS_RIGHTALIGN | WS_VISIBLE | WS_TABSTOP;

// The date pickers are wider than on the handheld, where dates had a two-digit year; "In work"
// and the "Date" label give up the room they did not need.
// clang-format off
const DialogItem kClientEditorItems[] = {
    // text,                                  id,                  class,               style,                    x,   y,  cx,  cy
    {L"In work",                              IDC_EDITOR_STATUS,          WC_BUTTONW,          kCheckBox,                2,   2,  38,  11},
    {L"Date",                                 -1,                  WC_STATICW,          kLabel,                  41,   3,  17,   8},
    {L"",                                     IDC_EDITOR_DATE_CASE,       DATETIMEPICK_CLASSW, kDate,                   58,   1,  52,  12},
    {L"Last name",                            IDC_EDITOR_LNAME_LABEL,     WC_STATICW,          kLabel,                   2,  14,  52,   8},
    {L"",                                     IDC_EDITOR_LNAME,           WC_EDITW,            kEdit,                   59,  13,  97,  12},
    {L"First name",                           IDC_EDITOR_FNAME_LABEL,     WC_STATICW,          kLabel,                   2,  27,  52,   8},
    {L"Middle name",                          IDC_EDITOR_MNAME_LABEL,     WC_STATICW,          kLabel,                   2,  41,  52,   8},
    {L"",                                     IDC_EDITOR_MNAME,           WC_EDITW,            kEdit,                   59,  40,  97,  12},
    {L"Description",                          -1,                  WC_STATICW,          kLabel,                   2,  54,  56,   8},
    {L"",                                     IDC_EDITOR_ACT,             WC_EDITW,            kEdit,                   59,  53,  97,  12},
    {L"Begun",                                -1,                  WC_STATICW,          kLabel,                   2,  66,  21,   8},
    {L"",                                     IDC_EDITOR_DATE_ARRESTED,   DATETIMEPICK_CLASSW, kDate | DTS_SHOWNONE,    59,  65,  66,  12},
    {L"Ended",                                -1,                  WC_STATICW,          kLabel,                   2,  79,  21,   8},
    {L"",                                     IDC_EDITOR_DATE_DISCHARGED, DATETIMEPICK_CLASSW, kDate | DTS_SHOWNONE,    59,  78,  66,  12},
    {L"Company",                              IDC_EDITOR_COMPANY,         WC_BUTTONW,          kCheckBox,              111,   2,  46,  11},
    {L"Court",                                IDC_EDITOR_COURT_LABEL,     WC_STATICW,          kLabel,                   2,  91,  19,   8},
    {L"",                                     IDC_EDITOR_INVESTIGATOR,    WC_EDITW,            kEdit,                   59,  90,  98,  12},
    {L"Judge",                                IDC_EDITOR_JUDGE_LABEL,     WC_STATICW,          kLabel,                   2, 104,  20,   8},
    {L"",                                     IDC_EDITOR_JUDGE,           WC_EDITW,            kEdit,                   59, 103,  98,  12},
    {L"Payment",                              IDC_EDITOR_PAYMENT_LABEL,   WC_STATICW,          kLabel,                   2, 117,  29,   8},
    {L"...",                                  IDC_EDITOR_PAYS,            WC_BUTTONW,          kButton,                145, 116,  12,  12},
    {L"Number of billable days / actions",    IDC_EDITOR_COUNTS_LABEL,    WC_STATICW,          kLabel,                   2, 130, 111,   8},
    {L"",                                     IDC_EDITOR_COUNTS,          WC_EDITW,            kReadOnly,              115, 129,  29,  12},
    {L"...",                                  IDC_EDITOR_CASE_MANAGEMENT, WC_BUTTONW,          kButton,                145, 129,  12,  12},
    {L"Contact data and note...",             IDC_EDITOR_NOTES,           WC_BUTTONW,          kButton,                  2, 142, 155,  12},
    {L"",                                     IDC_EDITOR_CHANGED_ELSEWHERE, WC_STATICW,        SS_LEFT,                  2, 157, 155,  20},
    {L"",                                     IDC_EDITOR_PAYMENT,         WC_EDITW,            kReadOnly,               59, 116,  85,  12},
    {L"",                                     IDC_EDITOR_FNAME,           WC_COMBOBOXW,        CBS_DROPDOWN | CBS_AUTOHSCROLL |
                                                                                        WS_VSCROLL | WS_VISIBLE |
                                                                                        WS_TABSTOP,              59,  26,  97, 104},
};
// clang-format on
const DialogTemplate kClientEditorTemplate = {
    L"Client", DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,         0,
    0,         160,
    179,       8,
    L"Tahoma", kClientEditorItems};
// Ties the template to the id that ShowClientEditor hands to RunDialog.
const ResourceRegistration kClientEditorResource{RT_DIALOG, IDD_CLIENT_EDITOR,
                                                 kClientEditorTemplate};

// The records the running editor was opened with; the caller owns them.
ClientRecord* g_client = nullptr;
// Only passed on to the Pays dialog and the account; the editor itself reads and changes nothing
// in it.
LawyerInfoRecord* g_lawyer = nullptr;

// The labels of the name fields follow the company mark; the middle name is hidden for a
// company but keeps its text, which is saved with the others.
void ApplyCompanySwitch(HWND editor) {
    const bool company = GetCheckBox(editor, IDC_EDITOR_COMPANY);
    SetDlgItemTextW(editor, IDC_EDITOR_LNAME_LABEL, company ? L"Name company" : L"Last name");
    SetDlgItemTextW(editor, IDC_EDITOR_FNAME_LABEL, company ? L"Custom" : L"First name");
    const int show = company ? SW_HIDE : SW_SHOW;
    ShowWindow(GetDlgItem(editor, IDC_EDITOR_MNAME_LABEL), show);
    ShowWindow(GetDlgItem(editor, IDC_EDITOR_MNAME), show);
}

// The payment text and the counts, read again from the case.
void RefreshPaymentFields(HWND editor) {
    SetEditText(editor, IDC_EDITOR_PAYMENT, CasePaymentText(*g_client), 0);
    WCHAR counts[50];
    std::swprintf(counts, 50, L"%d / %d", static_cast<int>(g_client->CountBillableDays()),
                  static_cast<int>(g_client->CountActions()));
    SetEditText(editor, IDC_EDITOR_COUNTS, counts, 0);
}

// Writes every field to the case, each at once through its setter. Nothing is validated; a
// stored date the picker could not show, and a stored text longer than its field, are kept
// unless the user changed them.
void SaveClientFields(HWND editor) {
    const UnsavedChangesReport report; // one message for every change the file refuses
    WCHAR text[kTextBufferSize];
    WCHAR date[kDateSize];
    bool isSet = false;
    g_client->set_status(GetCheckBox(editor, IDC_EDITOR_STATUS));
    if (DatePickerShowsItsValue(editor, IDC_EDITOR_DATE_CASE))
        g_client->set_date_case(
            GetDatePicker(editor, IDC_EDITOR_DATE_CASE, date, kDateSize, nullptr));
    if (EditTextCanBeSaved(editor, IDC_EDITOR_LNAME, kNameSize))
        g_client->set_lname(GetEditText(editor, IDC_EDITOR_LNAME, text, kNameSize));
    if (EditTextCanBeSaved(editor, IDC_EDITOR_FNAME, kNameSize))
        g_client->set_fname(GetEditText(editor, IDC_EDITOR_FNAME, text, kNameSize));
    if (EditTextCanBeSaved(editor, IDC_EDITOR_MNAME, kNameSize))
        g_client->set_mname(GetEditText(editor, IDC_EDITOR_MNAME, text, kNameSize));
    if (EditTextCanBeSaved(editor, IDC_EDITOR_ACT, kLongTextSize))
        g_client->set_act(GetEditText(editor, IDC_EDITOR_ACT, text, kLongTextSize));
    g_client->set_juvenile(GetCheckBox(editor, IDC_EDITOR_COMPANY));
    GetDatePicker(editor, IDC_EDITOR_DATE_ARRESTED, date, kDateSize, &isSet);
    if (DatePickerShowsItsValue(editor, IDC_EDITOR_DATE_ARRESTED))
        g_client->set_date_arrested(date);
    g_client->set_arrested(isSet);
    GetDatePicker(editor, IDC_EDITOR_DATE_DISCHARGED, date, kDateSize, &isSet);
    if (DatePickerShowsItsValue(editor, IDC_EDITOR_DATE_DISCHARGED))
        g_client->set_date_discharged(date);
    g_client->set_discharged(isSet);
    if (EditTextCanBeSaved(editor, IDC_EDITOR_INVESTIGATOR, kLongTextSize))
        g_client->set_investigator(
            GetEditText(editor, IDC_EDITOR_INVESTIGATOR, text, kLongTextSize));
    if (EditTextCanBeSaved(editor, IDC_EDITOR_JUDGE, kLongTextSize))
        g_client->set_judge(GetEditText(editor, IDC_EDITOR_JUDGE, text, kLongTextSize));
}

// ---- Others' changes while the editor is open ---------------------------------------------------
// Each field as one text: as stored (read afresh from the case) and as the editor shows it. A
// field another user changed since the editor read it is never overwritten unseen: one the user
// left as it was shows the other's value, which is then written back unchanged; one both
// changed is shown with both values, and the user keeps one, before anything is written.

std::wstring Flag(bool value) {
    return value ? L"1" : L"0";
}

std::wstring ShownText(HWND editor, int id) {
    WCHAR text[kTextBufferSize];
    return GetEditText(editor, id, text, kTextBufferSize);
}

// A date and its flag ("1 2006-03-01"), as stored or as a picker shows it.
std::wstring ShownDate(HWND editor, int id) {
    WCHAR date[kDateSize];
    bool isSet = false;
    GetDatePicker(editor, id, date, kDateSize, &isSet);
    return Flag(isSet) + L" " + date;
}

// The fields in the order the editor shows (and so reads) them. Each flag is read before its
// date: the date text is only valid until the next read.
struct EditorField {
    int control;
    LPCWSTR name; // as the user is told it
    bool text;    // the stored and the shown text are alike, and so comparable
    std::wstring (*stored)(ClientRecord& client);
    std::wstring (*shown)(HWND editor);
    void (*show)(HWND editor, ClientRecord& client); // the stored value
};

// clang-format off
const EditorField kEditorFields[] = {
    {IDC_EDITOR_STATUS, L"In work", false,
     [](ClientRecord& c) { return Flag(c.get_status()); },
     [](HWND e) { return Flag(GetCheckBox(e, IDC_EDITOR_STATUS)); },
     [](HWND e, ClientRecord& c) { SetCheckBox(e, IDC_EDITOR_STATUS, c.get_status()); }},
    {IDC_EDITOR_DATE_CASE, L"Date", false,
     [](ClientRecord& c) { return std::wstring(c.get_date_case()); },
     [](HWND e) { return ShownDate(e, IDC_EDITOR_DATE_CASE); },
     [](HWND e, ClientRecord& c) { SetDatePicker(e, IDC_EDITOR_DATE_CASE, c.get_date_case(), true); }},
    {IDC_EDITOR_COMPANY, L"Company", false,
     [](ClientRecord& c) { return Flag(c.get_juvenile()); },
     [](HWND e) { return Flag(GetCheckBox(e, IDC_EDITOR_COMPANY)); },
     [](HWND e, ClientRecord& c) {
         SetCheckBox(e, IDC_EDITOR_COMPANY, c.get_juvenile());
         ApplyCompanySwitch(e);
     }},
    {IDC_EDITOR_LNAME, L"Last name", true,
     [](ClientRecord& c) { return std::wstring(c.get_lname()); },
     [](HWND e) { return ShownText(e, IDC_EDITOR_LNAME); },
     [](HWND e, ClientRecord& c) { SetEditText(e, IDC_EDITOR_LNAME, c.get_lname(), kNameSize); }},
    {IDC_EDITOR_FNAME, L"First name", true,
     [](ClientRecord& c) { return std::wstring(c.get_fname()); },
     [](HWND e) { return ShownText(e, IDC_EDITOR_FNAME); },
     [](HWND e, ClientRecord& c) { SetEditText(e, IDC_EDITOR_FNAME, c.get_fname(), kNameSize); }},
    {IDC_EDITOR_MNAME, L"Middle name", true,
     [](ClientRecord& c) { return std::wstring(c.get_mname()); },
     [](HWND e) { return ShownText(e, IDC_EDITOR_MNAME); },
     [](HWND e, ClientRecord& c) { SetEditText(e, IDC_EDITOR_MNAME, c.get_mname(), kNameSize); }},
    {IDC_EDITOR_ACT, L"Description", true,
     [](ClientRecord& c) { return std::wstring(c.get_act()); },
     [](HWND e) { return ShownText(e, IDC_EDITOR_ACT); },
     [](HWND e, ClientRecord& c) { SetEditText(e, IDC_EDITOR_ACT, c.get_act(), kLongTextSize); }},
    {IDC_EDITOR_DATE_ARRESTED, L"Begun", false,
     [](ClientRecord& c) { const bool set = c.get_arrested(); return Flag(set) + L" " + c.get_date_arrested(); },
     [](HWND e) { return ShownDate(e, IDC_EDITOR_DATE_ARRESTED); },
     [](HWND e, ClientRecord& c) {
         const bool set = c.get_arrested();
         SetDatePicker(e, IDC_EDITOR_DATE_ARRESTED, c.get_date_arrested(), set);
     }},
    {IDC_EDITOR_DATE_DISCHARGED, L"Ended", false,
     [](ClientRecord& c) { const bool set = c.get_discharged(); return Flag(set) + L" " + c.get_date_discharged(); },
     [](HWND e) { return ShownDate(e, IDC_EDITOR_DATE_DISCHARGED); },
     [](HWND e, ClientRecord& c) {
         const bool set = c.get_discharged();
         SetDatePicker(e, IDC_EDITOR_DATE_DISCHARGED, c.get_date_discharged(), set);
     }},
    {IDC_EDITOR_INVESTIGATOR, L"Court", true,
     [](ClientRecord& c) { return std::wstring(c.get_investigator()); },
     [](HWND e) { return ShownText(e, IDC_EDITOR_INVESTIGATOR); },
     [](HWND e, ClientRecord& c) { SetEditText(e, IDC_EDITOR_INVESTIGATOR, c.get_investigator(), kLongTextSize); }},
    {IDC_EDITOR_JUDGE, L"Judge", true,
     [](ClientRecord& c) { return std::wstring(c.get_judge()); },
     [](HWND e) { return ShownText(e, IDC_EDITOR_JUDGE); },
     [](HWND e, ClientRecord& c) { SetEditText(e, IDC_EDITOR_JUDGE, c.get_judge(), kLongTextSize); }},
};
// clang-format on

// What the editor last read of the case and showed of it: the state of its window (DWL_USER).
struct EditorState {
    std::vector<std::wstring> stored, shown;
};

EditorState* StateOf(HWND editor) {
    return reinterpret_cast<EditorState*>(GetWindowLongW(editor, DWL_USER));
}

// The case as stored and as shown now become what the editor compares with.
void NoteWhatIsShown(HWND editor) {
    EditorState* state = StateOf(editor);
    if (!state)
        return;
    state->stored.clear();
    state->shown.clear();
    ClientRecord stored(g_client->GetDatabase(), g_client->Id());
    for (const EditorField& field : kEditorFields) {
        state->stored.push_back(field.stored(stored));
        state->shown.push_back(field.shown(editor));
    }
}

// A value as the user is told it: a flag's words, a date or "no date", a text in quotes.
std::wstring ValueForPeople(const EditorField& field, const std::wstring& value) {
    if (field.text)
        return L"\"" + value + L"\"";
    if (field.control == IDC_EDITOR_STATUS || field.control == IDC_EDITOR_COMPANY)
        return value == L"1" ? L"checked" : L"not checked";
    if (value.rfind(L"0 ", 0) == 0)
        return L"no date";
    return value.size() > 2 && value[1] == L' ' ? value.substr(2) : value;
}

// Takes in the fields another user changed since the editor read them (see above); the user
// chooses, field by field, where both changed one.
void TakeOthersChanges(HWND editor) {
    EditorState* state = StateOf(editor);
    if (!state || state->stored.size() != std::size(kEditorFields))
        return;
    g_client->GetDatabase()->ReadAfresh();
    ClientRecord now(g_client->GetDatabase(), g_client->Id());
    if (!now.Exists())
        return; // deleted meanwhile: the save says so
    for (std::size_t i = 0; i < std::size(kEditorFields); ++i) {
        const EditorField& field = kEditorFields[i];
        const std::wstring stored = field.stored(now);
        if (stored == state->stored[i])
            continue;
        const std::wstring shown = field.shown(editor);
        const bool changedHere = shown != state->shown[i];
        if (changedHere && field.text && shown == stored)
            continue; // both made it the same
        bool theirs = !changedHere;
        if (changedHere) {
            const std::wstring question = std::wstring(L"Another user changed ") + field.name +
                                          L" of this case while you were editing it.\n\nYours: " +
                                          ValueForPeople(field, shown) + L"\nTheirs: " +
                                          ValueForPeople(field, stored) +
                                          L"\n\nKeep yours? (No keeps theirs.)";
            theirs = MessageBoxW(editor, question.c_str(), L"Changed by another user",
                                 MB_YESNO | MB_ICONQUESTION) != IDYES;
        }
        if (theirs)
            field.show(editor, now);
    }
}

// Commands running, dialogs of their own open over the editor: nothing is looked at meanwhile.
int g_editorCommands = 0;

// Another user's change while the editor is open is told in a line of the editor (not a box in
// the way); what the user typed stays as typed, for OK to take the change in.
void ShowChangedElsewhere(HWND editor) {
    EditorState* state = StateOf(editor);
    if (g_editorCommands > 0 || !state || !OthersChanged(editor, *g_client->GetDatabase()))
        return;
    ClientRecord now(g_client->GetDatabase(), g_client->Id());
    std::wstring line;
    if (!now.Exists()) {
        line = L"Another user has deleted this case: OK cannot save it.";
    } else {
        std::wstring fields;
        for (std::size_t i = 0; i < std::size(kEditorFields) && i < state->stored.size(); ++i)
            if (kEditorFields[i].stored(now) != state->stored[i])
                fields += (fields.empty() ? L"" : L", ") + std::wstring(kEditorFields[i].name);
        if (!fields.empty())
            line = L"Another user changed this case (" + fields +
                   L"). OK keeps what you typed, and asks where you both changed a field.";
    }
    if (line.empty())
        return;
    SetDlgItemTextW(editor, IDC_EDITOR_CHANGED_ELSEWHERE, line.c_str());
    ShowWindow(GetDlgItem(editor, IDC_EDITOR_CHANGED_ELSEWHERE), SW_SHOW);
}

// Saves the fields as SaveClientFields does, after taking in others' changes; what was saved is
// then what the editor compares with.
void SaveTakingOthersChanges(HWND editor) {
    TakeOthersChanges(editor);
    SaveClientFields(editor);
    NoteWhatIsShown(editor);
    ShowWindow(GetDlgItem(editor, IDC_EDITOR_CHANGED_ELSEWHERE), SW_HIDE); // taken in
}

void InitClientEditor(HWND editor) {
    HWND menuBar = InitOkDialog(editor);
    for (const EditorField& field : kEditorFields)
        field.show(editor, *g_client);
    RefreshPaymentFields(editor);
    AddAccountButton(menuBar);
    delete StateOf(editor);
    SetWindowLongW(editor, DWL_USER, reinterpret_cast<LONG_PTR>(new EditorState));
    NoteWhatIsShown(editor);
    WatchOthersChanges(editor, *g_client->GetDatabase());
}

// The account states the case as the editor shows it: the fields are saved first, as before
// the Pays and Case management dialogs (the editor has no way out without saving them), and
// the fee arrangement is the stored one.
void OnAccount(HWND editor) {
    SaveTakingOthersChanges(editor);
    MakeClientAccount(editor, *g_client, *g_lawyer,
                      AccountTerms{g_client->get_pay_type(), g_client->get_currency()});
}

void HandleEditorCommand(HWND editor, WORD id, WORD code);

void OnEditorCommand(HWND editor, WORD id, WORD code) {
    ++g_editorCommands;
    HandleEditorCommand(editor, id, code);
    --g_editorCommands;
}

void HandleEditorCommand(HWND editor, WORD id, WORD code) {
    switch (id) {
    case IDOK:
        SaveTakingOthersChanges(editor);
        EndDialog(editor, IDOK);
        break;
    case IDC_EDITOR_LNAME:
    case IDC_EDITOR_FNAME:
    case IDC_EDITOR_MNAME:
    case IDC_EDITOR_ACT:
    case IDC_EDITOR_INVESTIGATOR:
    case IDC_EDITOR_JUDGE:
        FollowInputPanel(editor, code);
        break;
    case IDC_EDITOR_COMPANY:
        ApplyCompanySwitch(editor);
        break;
    case IDC_EDITOR_PAYS:
        SaveTakingOthersChanges(editor);
        ShowPaysDialog(editor, g_client, g_lawyer);
        RefreshPaymentFields(editor);
        break;
    case IDC_EDITOR_CASE_MANAGEMENT:
        SaveTakingOthersChanges(editor);
        ShowCaseManagementDialog(editor, g_client);
        RefreshPaymentFields(editor);
        break;
    case IDC_EDITOR_NOTES:
        ShowNotesDialog(editor, g_client);
        break;
    case IDM_ACCOUNT:
        OnAccount(editor);
        break;
    default:
        break;
    }
}

} // namespace

// Both records must outlive the call, as the globals are plain pointers to them. They are set
// before RunDialog because WM_INITDIALOG reads them, and a second editor opened meanwhile would
// replace them. The Case management dialog has a g_client of its own, separate from this one.
void ShowClientEditor(HWND parent, ClientRecord* client, LawyerInfoRecord* lawyer) {
    g_client = client;
    g_lawyer = lawyer;
    RunDialog(parent, IDD_CLIENT_EDITOR, ClientEditorDialogProc);
}

INT_PTR ClientEditorDialogProc(HWND editor, UINT message, WPARAM wParam, LPARAM) {
    if (FollowOthersChanges(editor, message, wParam, ShowChangedElsewhere))
        return TRUE;
    switch (message) {
    case WM_INITDIALOG:
        InitClientEditor(editor);
        return FALSE;
    case WM_COMMAND:
        OnEditorCommand(editor, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_DESTROY:
        delete StateOf(editor);
        SetWindowLongW(editor, DWL_USER, 0);
        return FALSE;
    default:
        return FALSE;
    }
}
