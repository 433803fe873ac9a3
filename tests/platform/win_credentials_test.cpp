// The credential manager over the desktop's secret service. With a service (the run's own, from
// scripts/secret-service, named by LEXORA_TEST_SECRETS): credentials are kept, read back byte
// for byte, replaced and deleted. Without
// one (LEXORA_TEST_NO_SECRETS, the session bus pointing nowhere): nothing is kept, and every
// call says there is no session to keep credentials in.
#include "platform/win/wincred.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

bool Given(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

BOOL Write(const std::wstring& target, const std::string& secret) {
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = const_cast<LPWSTR>(target.c_str());
    credential.CredentialBlob = reinterpret_cast<BYTE*>(const_cast<char*>(secret.data()));
    credential.CredentialBlobSize = static_cast<DWORD>(secret.size());
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    return CredWriteW(&credential, 0);
}

// The secret kept for target, or "<none>" with the error.
std::string Read(const std::wstring& target, DWORD* error = nullptr) {
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
        if (error)
            *error = GetLastError();
        return "<none>";
    }
    std::string secret(reinterpret_cast<const char*>(credential->CredentialBlob),
                       credential->CredentialBlobSize);
    EXPECT_EQ(target, credential->TargetName);
    CredFree(credential);
    return secret;
}

DWORD GenericPersistence() {
    DWORD persist[CRED_TYPE_MAXIMUM] = {};
    EXPECT_TRUE(CredGetSessionTypes(CRED_TYPE_MAXIMUM, persist));
    return persist[CRED_TYPE_GENERIC];
}

TEST(Credentials, AreKeptReadReplacedAndDeletedByTheSecretService) {
    if (!Given("LEXORA_TEST_SECRETS"))
        GTEST_SKIP() << "no secret service of the run's own (LEXORA_TEST_SECRETS)";
    EXPECT_EQ(CRED_PERSIST_LOCAL_MACHINE, GenericPersistence());
    const std::wstring target =
        L"Lexora test anna@/run/db:5432/lexora " + std::to_wstring(::getpid());
    const std::string secrets[] = {"s3 cr'et", "пароль \"Ёжик\"", std::string(300, 'x'), ""};
    for (const std::string& secret : secrets) {
        SCOPED_TRACE(secret);
        ASSERT_TRUE(Write(target, secret)) << GetLastError();
        EXPECT_EQ(secret, Read(target)); // the last written replaces the one before
    }
    EXPECT_EQ("<none>", Read(target + L" other"));
    EXPECT_TRUE(CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0));
    DWORD error = 0;
    EXPECT_EQ("<none>", Read(target, &error));
    EXPECT_EQ(ERROR_NOT_FOUND, error);
    EXPECT_FALSE(CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0));
    EXPECT_EQ(ERROR_NOT_FOUND, GetLastError());
    // Only generic credentials, and something to keep.
    CREDENTIALW none{};
    EXPECT_FALSE(CredWriteW(&none, 0));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
}

TEST(Credentials, WithoutASecretServiceNothingIsKept) {
    if (!Given("LEXORA_TEST_NO_SECRETS"))
        GTEST_SKIP() << "the session bus is not pointed nowhere (LEXORA_TEST_NO_SECRETS)";
    EXPECT_EQ(CRED_PERSIST_NONE, GenericPersistence());
    EXPECT_FALSE(Write(L"Lexora test nowhere", "secret"));
    EXPECT_EQ(ERROR_NO_SUCH_LOGON_SESSION, GetLastError());
    DWORD error = 0;
    EXPECT_EQ("<none>", Read(L"Lexora test nowhere", &error));
    EXPECT_EQ(ERROR_NO_SUCH_LOGON_SESSION, error);
}

} // namespace
