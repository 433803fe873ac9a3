// The credential manager: generic credentials (a secret kept for a target name), held by the
// desktop's secret service (the Secret Service of the session bus, through libsecret), so that
// no file of the program's ever holds them. Without a secret service nothing is kept: the
// calls fail with ERROR_NO_SUCH_LOGON_SESSION.
#pragma once

#include "platform/win/winuser.h"

constexpr DWORD CRED_TYPE_GENERIC = 1;
constexpr DWORD CRED_TYPE_MAXIMUM = 7;

constexpr DWORD CRED_PERSIST_NONE = 0;
constexpr DWORD CRED_PERSIST_SESSION = 1;       // until the desktop session ends
constexpr DWORD CRED_PERSIST_LOCAL_MACHINE = 2; // in the user's default keyring
constexpr DWORD CRED_PERSIST_ENTERPRISE = 3;    // kept as LOCAL_MACHINE

// Why the last call of these failed.
DWORD GetLastError();
void SetLastError(DWORD error);
constexpr DWORD ERROR_NOT_FOUND = 1168;
constexpr DWORD ERROR_NO_SUCH_LOGON_SESSION = 1312;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;

struct CREDENTIALW {
    DWORD Flags;
    DWORD Type;        // CRED_TYPE_GENERIC
    LPWSTR TargetName; // what the secret is for
    LPWSTR Comment;    // shown beside it by the desktop's keyring manager
    DWORD CredentialBlobSize;
    BYTE* CredentialBlob; // the secret, as bytes
    DWORD Persist;
    LPWSTR UserName;
};
using PCREDENTIALW = CREDENTIALW*;

// Keeps the credential, replacing one of the same target and type.
BOOL CredWriteW(const CREDENTIALW* credential, DWORD flags);
// The credential kept for target; *credential is freed with CredFree (which wipes the secret).
BOOL CredReadW(LPCWSTR target, DWORD type, DWORD flags, PCREDENTIALW* credential);
BOOL CredDeleteW(LPCWSTR target, DWORD type, DWORD flags);
void CredFree(void* buffer);
// How long each type of credential can be kept in this session (maximumPersist[type], for the
// first count types): CRED_PERSIST_NONE for every type without a secret service.
BOOL CredGetSessionTypes(DWORD count, DWORD* maximumPersist);
