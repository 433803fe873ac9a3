// A throwaway PostgreSQL cluster of one test's own (scripts/pg-cluster), for a test that makes
// roles with passwords or stops its server: started before the test, stopped and removed after
// it, also when it fails; skipped where the run has no test server.
#pragma once

#include "platform/adoce/engine.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

class OwnClusterTest : public ::testing::Test {
protected:
    explicit OwnClusterTest(const std::string& what)
        : folder_("/tmp/lexora-pg-" + what + "-" + std::to_string(::getpid())) {}
    void SetUp() override {
        if (TestServer().empty())
            GTEST_SKIP() << "no test server (LEXORA_TEST_SERVER)";
        superuser_ = RunCluster("start", folder_);
        ASSERT_NE("<failed>", superuser_);
    }
    void TearDown() override {
        adoce::Connection::CloseAll();
        if (!superuser_.empty())
            RunCluster("stop", folder_);
    }
    // Runs sql through psql at location; whether the server took it.
    static bool Psql(const std::string& location, const std::string& sql) {
        const std::string command =
            "psql -q -X -v ON_ERROR_STOP=1 '" + location + "' -c \"" + sql + "\" >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    const std::string folder_;
    std::string superuser_; // "host=<folder> user=lexora dbname=postgres"
};
