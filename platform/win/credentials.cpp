/*
 * Keeps generic credentials in the desktop's secret service through libsecret, behind the Win32
 * credential calls. Writing, reading and deleting find an item by the same attributes, so all
 * three have to encode target and type alike. A read hands out a pointer into one heap block,
 * which has to come back through CredFree. Failures return FALSE with the reason in a per-thread
 * error code; success leaves that code as it was, so it is worth reading only after a FALSE. The
 * service calls are synchronous and hold up the calling thread.
 */
#include "platform/win/wincred.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

thread_local DWORD g_lastError = 0;

// Each credential is one item of the secret service, found by its target and type.
const SecretSchema* Schema() {
    static const SecretSchema schema = [] {
        // Zeroed first, because libsecret reads the attributes up to the first one without a name:
        // the empty entry after "type" ends the list.
        SecretSchema made{};
        made.name = "org.lexora.Credential";
        // Without flags the schema's name takes part in matching, so renaming it would leave items
        // stored earlier unfound.
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0] = {"target", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[1] = {"type", SECRET_SCHEMA_ATTRIBUTE_INTEGER};
        return made;
    }();
    return &schema;
}

std::string Utf8(LPCWSTR text) {
    return ole::ToUtf8(text ? std::wstring(text) : std::wstring());
}

// A failure of the service: none to be reached is told as no session to keep credentials in.
BOOL Failed(GError* error, DWORD otherwise) {
    // A null error counts as reachable and gives the caller's own code.
    const bool unreachable =
        error && (error->domain == G_IO_ERROR || error->domain == G_DBUS_ERROR ||
                  g_error_matches(error, SECRET_ERROR, SECRET_ERROR_NO_SUCH_OBJECT));
    SetLastError(unreachable ? ERROR_NO_SUCH_LOGON_SESSION : otherwise);
    // Frees the caller's error but nulls only this copy of the pointer, so callers return at once
    // and don't touch theirs again.
    g_clear_error(&error);
    return FALSE;
}

// Writes through a volatile pointer, so the compiler can't drop the stores as dead just before the
// memory is freed.
void Wipe(void* bytes, std::size_t size) {
    volatile auto* at = static_cast<volatile unsigned char*>(bytes);
    while (size--)
        *at++ = 0;
}

// One block holding the credential, its strings and its secret, freed (and wiped) at once.
struct CredentialBlock {
    // Size of the whole allocation, strings and secret included; CredFree gets only a pointer and
    // learns from here how much to wipe.
    std::size_t size;
    CREDENTIALW credential;
};

// Copies the text with its terminator and moves the cursor past it: "abc" advances it by four. The
// caller must have reserved the room.
WCHAR* CopyText(WCHAR*& at, const std::wstring& text) {
    WCHAR* start = at;
    std::wmemcpy(at, text.c_str(), text.size() + 1);
    at += text.size() + 1;
    return start;
}

} // namespace

DWORD GetLastError() {
    return g_lastError;
}

void SetLastError(DWORD error) {
    g_lastError = error;
}

BOOL CredWriteW(const CREDENTIALW* credential, DWORD) {
    if (!credential || credential->Type != CRED_TYPE_GENERIC || !credential->TargetName ||
        (credential->CredentialBlobSize && !credential->CredentialBlob) ||
        credential->Persist == CRED_PERSIST_NONE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string target = Utf8(credential->TargetName);
    const std::string label = credential->Comment ? Utf8(credential->Comment) : "Lexora: " + target;
    // Takes its own copy with an explicit length, so the secret may hold zero bytes.
    SecretValue* value =
        secret_value_new(reinterpret_cast<const gchar*>(credential->CredentialBlob),
                         credential->CredentialBlobSize, "text/plain");
    const char* collection = credential->Persist == CRED_PERSIST_SESSION
                                 ? SECRET_COLLECTION_SESSION
                                 : SECRET_COLLECTION_DEFAULT;
    GError* error = nullptr;
    // Storing again under the same target and type replaces the item within the chosen collection.
    // The null ends the attribute list.
    const gboolean kept = secret_password_store_binary_sync(
        Schema(), collection, label.c_str(), value, nullptr, &error, "target", target.c_str(),
        "type", static_cast<int>(credential->Type), nullptr);
    secret_value_unref(value);
    if (!kept)
        return Failed(error, ERROR_NO_SUCH_LOGON_SESSION);
    return TRUE;
}

BOOL CredReadW(LPCWSTR target, DWORD type, DWORD, PCREDENTIALW* credential) {
    if (!target || !credential || type != CRED_TYPE_GENERIC) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *credential = nullptr;
    const std::string name = Utf8(target);
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(
        Schema(), nullptr, &error, "target", name.c_str(), "type", static_cast<int>(type), nullptr);
    // Null without an error means that nothing matched.
    if (!value)
        return error ? Failed(error, ERROR_NOT_FOUND) : (SetLastError(ERROR_NOT_FOUND), FALSE);
    gsize length = 0;
    const gchar* secret = secret_value_get(value, &length);
    const std::wstring targetText = target;
    // Target "abc" and an 8-byte secret take four WCHARs, 8 bytes and one spare WCHAR behind the
    // struct; calloc leaves the spare zero, so a terminator follows the secret.
    const std::size_t size =
        sizeof(CredentialBlock) + (targetText.size() + 1) * sizeof(WCHAR) + length + alignof(WCHAR);
    auto* block = static_cast<CredentialBlock*>(std::calloc(1, size));
    if (!block) {
        secret_value_unref(value);
        SetLastError(ERROR_NOT_FOUND);
        return FALSE;
    }
    block->size = size;
    auto* texts = reinterpret_cast<WCHAR*>(block + 1);
    CREDENTIALW& made = block->credential;
    made.Type = type;
    made.Persist = CRED_PERSIST_LOCAL_MACHINE;
    made.TargetName = CopyText(texts, targetText);
    // CopyText has moved the cursor, so the secret starts right behind the target's terminator.
    made.CredentialBlob = reinterpret_cast<BYTE*>(texts);
    made.CredentialBlobSize = static_cast<DWORD>(length);
    // The source points into value, so the copy has to come before the unref.
    std::memcpy(made.CredentialBlob, secret, length);
    secret_value_unref(value); // libsecret wipes its own copy
    *credential = &made;
    return TRUE;
}

BOOL CredDeleteW(LPCWSTR target, DWORD type, DWORD) {
    if (!target || type != CRED_TYPE_GENERIC) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string name = Utf8(target);
    GError* error = nullptr;
    const gboolean cleared = secret_password_clear_sync(
        Schema(), nullptr, &error, "target", name.c_str(), "type", static_cast<int>(type), nullptr);
    // FALSE alone can also mean that nothing matched, so the error is looked at first.
    if (error)
        return Failed(error, ERROR_NOT_FOUND);
    if (!cleared) {
        SetLastError(ERROR_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

void CredFree(void* buffer) {
    if (!buffer)
        return;
    // Callers hold the address of the credential member, not of the allocation; stepping back by
    // its offset gives the pointer calloc returned.
    auto* block = reinterpret_cast<CredentialBlock*>(static_cast<char*>(buffer) -
                                                     offsetof(CredentialBlock, credential));
    // The size is passed by value, so wiping the field itself doesn't cut the loop short.
    Wipe(block, block->size);
    std::free(block);
}

// Credentials persist where the service has a default keyring; a service without one keeps them
// for the session only (making a keyring would ask the user, which no call here may wait for).
BOOL CredGetSessionTypes(DWORD count, DWORD* maximumPersist) {
    if (!maximumPersist) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    // Cleared before the next call, since GLib wants a null error to write into. An unreachable
    // service is not a failure here: generic stays at none and the call returns TRUE.
    g_clear_error(&error);
    DWORD generic = CRED_PERSIST_NONE;
    if (service) {
        SecretCollection* keyring = secret_collection_for_alias_sync(
            service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
        g_clear_error(&error);
        generic = keyring ? CRED_PERSIST_LOCAL_MACHINE : CRED_PERSIST_SESSION;
        if (keyring)
            g_object_unref(keyring);
        g_object_unref(service);
    }
    // The array is indexed by type and needs count entries; a count of 0 writes nothing.
    for (DWORD type = 0; type < count; ++type)
        maximumPersist[type] = type == CRED_TYPE_GENERIC ? generic : CRED_PERSIST_NONE;
    return TRUE;
}
