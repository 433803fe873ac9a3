/*
 * Turns database failures into texts for the user and shows them in message boxes. The text
 * functions only build strings, choosing the wording by what failed, whether the data is in a file
 * or on a server, and the kind of error. The methods of ProgramDatabaseReporter put those strings
 * on the screen, and Fatal then ends the process. InstallProgramDatabaseReporter registers the one
 * reporter that does this.
 */
#include "app/database_errors.h"

#include "platform/win/windows.h"

#include <cstdlib>

namespace {

// "a", "a" and "b", "a", "b" and "c": the fields, each in quotes.
std::wstring FieldList(const std::vector<std::wstring>& fields) {
    std::wstring list;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The separator goes in front of a field and depends on whether that field is the last: of
        // three, the second gets a comma and the third gets "and" without a comma.
        if (i > 0)
            list += i + 1 == fields.size() ? L" and " : L", ";
        list += L"\"" + fields[i] + L"\"";
    }
    return list;
}

// What a user can do about a server's refusal; the window keeps what was typed.
const wchar_t* ServerAdvice(adoce::ErrorKind kind) {
    switch (kind) {
    case adoce::ErrorKind::Lost:
    case adoce::ErrorKind::Refused:
        return L"The server cannot be reached now. Lexora stays open: enter the change again "
               L"once the server is back (check the network, or ask whoever runs the server).";
    case adoce::ErrorKind::NotPermitted:
        return L"Your role on the server does not permit this change.";
    case adoce::ErrorKind::Locked:
        return L"Another user is changing the same data: enter it again in a moment.";
    // A full disk falls here too, unlike in UnsavedAdvice, since it would be the server's disk and
    // not the user's.
    default:
        return L"Enter it again; if it fails again, ask whoever runs the server.";
    }
}

std::wstring Told(const UnsavedChange& unsaved) {
    // A null goneNoun means that the row was not found deleted. A deleted row is told first and
    // alone, because entering the change again could not help; its fields and error are not looked
    // at.
    if (unsaved.goneNoun) {
        const std::wstring noun = unsaved.goneNoun;
        return L"The changes to " + noun + L" (" + unsaved.what +
               L") were not saved in the database file: another program has deleted " + noun +
               L" from the file.\nNothing was written in its place. Close this window to see "
               L"what the file holds now.";
    }
    // The verb has to agree with the subject: fields "Client" and "Pay" of "the case" give "The
    // fields "Client" and "Pay" of the case were", while one field or none takes "was".
    std::wstring text;
    if (unsaved.fields.empty())
        text = unsaved.what + L" was";
    else if (unsaved.fields.size() == 1)
        text = L"The field " + FieldList(unsaved.fields) + L" of " + unsaved.what + L" was";
    else
        text = L"The fields " + FieldList(unsaved.fields) + L" of " + unsaved.what + L" were";
    text += unsaved.error.onServer ? L" not saved in the database on the server"
                                   : L" not saved in the database file";
    // The full stop is added here, so an error text ending in one would show two.
    text += unsaved.error.text.empty() ? L"." : L": " + unsaved.error.text + L".";
    text += L"\n";
    text += unsaved.error.onServer ? ServerAdvice(unsaved.error.kind)
                                   : UnsavedAdvice(unsaved.error.kind);
    return text;
}

} // namespace

// The texts are literals, so the caller may keep the pointer and frees nothing. Told asks for this
// advice only when the error was not on a server.
const wchar_t* UnsavedAdvice(adoce::ErrorKind kind) {
    switch (kind) {
    case adoce::ErrorKind::Full:
        return L"Free some disk space, then enter it again.";
    case adoce::ErrorKind::NotPermitted:
        return L"Check the permissions of the file and its folder, then enter it again.";
    case adoce::ErrorKind::Locked:
        return L"Another program is using the file: close it, then enter it again.";
    case adoce::ErrorKind::Lost:
        return L"Close Lexora, put the file back in your documents folder and start Lexora "
               L"again.";
    default:
        return L"Check the disk and the file, then enter it again.";
    }
}

// Told always returns some text, so only the first change goes without the blank line before it.
// No changes give an empty string.
std::wstring UnsavedText(const std::vector<UnsavedChange>& changes) {
    std::wstring text;
    for (const UnsavedChange& unsaved : changes)
        text += (text.empty() ? L"" : L"\n\n") + Told(unsaved);
    return text;
}

std::wstring FatalText(const FatalDatabaseError& error) {
    using What = FatalDatabaseError::What;
    switch (error.what) {
    case What::CreateFailed:
        return L"create database error";
    case What::CannotOpen:
        return L"Lexora cannot open the database file " + error.path + L": " + error.error.text +
               L".\nThe file itself may be sound: check that you may write in its folder, that "
               L"the disk has free space and that no other program holds the file.";
    case What::WrongFormat:
        return L"Неверный формат БД";
    case What::WrongVersion:
        return L"Неверная версия БД";
    case What::RowUnreachable:
        return error.statement;
    }
    // Reached only by a value outside the cases above, as each of them returns.
    return L"create database error";
}

// The caption follows the language of the text: the two cases that FatalText words in Russian get
// a Russian caption, so change both together.
std::wstring FatalCaption(const FatalDatabaseError& error) {
    using What = FatalDatabaseError::What;
    return error.what == What::WrongFormat || error.what == What::WrongVersion ? L"Ошибка"
                                                                               : L"Error";
}

void ProgramDatabaseReporter::Fatal(const FatalDatabaseError& error) {
    MessageBoxW(nullptr, FatalText(error).c_str(), FatalCaption(error).c_str(), MB_ICONHAND);
    // Does not return to the code that reported the error. Static objects are destroyed, but the
    // locals of the callers are not.
    std::exit(-1);
}

void ProgramDatabaseReporter::Notice(const std::wstring& text) {
    MessageBoxW(nullptr, text.c_str(), L"Lexora", MB_ICONEXCLAMATION);
}

std::wstring DamageText(const std::wstring& path, const adoce::Error& error) {
    return L"The database file " + path + L" is damaged (" + error.text +
           L"). Lexora saves nothing more into it, so that no more is lost, and some cases, "
           L"payments or actions may be missing from what it shows.\nClose Lexora and restore "
           L"the file from your latest backup (Help > Contents, \"Backing up\" and "
           L"\"Restoring\").";
}

// Posted: the statement that met the damage may run while a list is being drawn.
void ProgramDatabaseReporter::Damaged(const std::wstring& path, const adoce::Error& error) {
    PostMessageBoxW(DamageText(path, error).c_str(), L"Damaged file", MB_ICONHAND);
}

void ProgramDatabaseReporter::Unsaved(const std::vector<UnsavedChange>& changes) {
    MessageBoxW(nullptr, UnsavedText(changes).c_str(), L"Not saved", MB_OK | MB_ICONEXCLAMATION);
}

void InstallProgramDatabaseReporter() {
    // Made on the first call and kept until the program exits, so the pointer handed over outlives
    // this function; a second call hands over the same object.
    static ProgramDatabaseReporter reporter;
    SetDatabaseReporter(&reporter);
}
