/*
 * Edits the note of one case in a single text field. ShowNotesDialog keeps the record in
 * g_notesClient and runs the dialog; NotesDialogProc fills the field from that record when the
 * dialog opens and writes it back on IDOK.
 */
#include "ui/notes_dialog.h"

#include "model/client_record.h"
#include "platform/win/templates.h"
#include "ui/dialog_helpers.h"

namespace {

// Includes the terminating null, so at most 199 characters fit.
constexpr int kNoteSize = 200;

// clang-format off
const DialogItem kNotesItems[] = {
    // text,                               id,       class,      style,                          x,  y,  cx, cy
    {L"",                                  IDC_NOTES_TEXT, WC_EDITW,   ES_MULTILINE | ES_AUTOVSCROLL |
                                                                 ES_WANTRETURN | WS_BORDER |
                                                                 WS_VISIBLE | WS_TABSTOP,        2, 14, 154, 81},
    {L"Enter the contact data and note",  -1,       WC_STATICW, SS_LEFT | WS_VISIBLE,           2,  3, 153, 12},
};
// clang-format on
const DialogTemplate kNotesTemplate = {
    L"Notes",   DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 159, 180, 8, L"Tahoma",
    kNotesItems};
const ResourceRegistration kNotesResource{RT_DIALOG, IDD_NOTES, kNotesTemplate};

// The case whose note the running dialog edits.
ClientRecord* g_notesClient = nullptr;

} // namespace

void ShowNotesDialog(HWND parent, ClientRecord* client) {
    // Set before RunDialog, because WM_INITDIALOG already reads the note through it. The record
    // must live until the dialog has closed.
    g_notesClient = client;
    RunDialog(parent, IDD_NOTES, NotesDialogProc);
}

INT_PTR NotesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        InitOkDialog(dialog);
        SetEditText(dialog, IDC_NOTES_TEXT, g_notesClient->get_note(), kNoteSize);
        // FALSE keeps the dialog manager from setting the focus itself.
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            WCHAR note[kNoteSize];
            // If the check fails the stored note stays as it is, and the dialog still closes.
            if (EditTextCanBeSaved(dialog, IDC_NOTES_TEXT, kNoteSize))
                g_notesClient->set_note(GetEditText(dialog, IDC_NOTES_TEXT, note, kNoteSize));
            EndDialog(dialog, IDOK);
        } else if (LOWORD(wParam) == IDC_NOTES_TEXT) {
            FollowInputPanel(dialog, HIWORD(wParam));
        }
        return TRUE;
    default:
        return FALSE;
    }
}
