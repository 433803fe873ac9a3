// Where a test's database lives: a file in the test's folder, or, when the suite runs against a
// server (LEXORA_TEST_ENGINE=server, with LEXORA_TEST_SERVER naming the server's maintenance
// database), a new, empty database of the test's own on that server, dropped afterwards.
#pragma once

#include "tests/support/temp_folder.h"

#include <string>

constexpr char kEngineVariable[] = "LEXORA_TEST_ENGINE";
constexpr char kServerVariable[] = "LEXORA_TEST_SERVER";

// Whether this run of the suite puts its databases on the server.
bool TestsRunOnServer();
// The server's maintenance database ("host=... user=... dbname=postgres"); empty without one.
std::string TestServer();

// Runs scripts/pg-cluster ACTION FOLDER (start, halt, resume, stop: a cluster of the test's own,
// for a test that stops its server); what it printed ("host=... user=... dbname=postgres" for
// start), or "<failed>".
std::string RunCluster(const std::string& action, const std::string& folder);

class TestDatabase {
public:
    // A file named name in folder, or a new database on the server.
    explicit TestDatabase(const TempFolder& folder, const std::string& name = "vadex.cdb");
    // A new database on the server, whichever engine the run uses.
    static TestDatabase OnServer();
    ~TestDatabase();
    TestDatabase(TestDatabase&& other) noexcept;
    TestDatabase& operator=(TestDatabase&& other) noexcept;
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    bool Server() const { return !serverName_.empty(); }
    // The location the program opens: the file's path, or the server's connection string.
    const std::wstring& Location() const { return location_; }
    const std::string& NarrowLocation() const { return narrow_; }
    // The first column of the first row of sql, run through a connection of the test's own, as
    // text the way SQLite gives it (a flag "1" or "0", a real "1500.0"); "<none>" without a
    // row, "<error>" when it fails.
    std::string Query(const std::string& sql) const;
    // Runs sql; false (with the reason printed) when it fails.
    bool Exec(const std::string& sql) const;

private:
    TestDatabase() = default;
    std::string serverName_; // the database's name on the server
    std::string narrow_;
    std::wstring location_;
};

// For a test of what only a file can hold or meet (values of another type written by another
// program, a full disk, a file's permissions): skipped when the run's databases are on a server.
#define SKIP_ON_SERVER(why)                                                                        \
    if (TestsRunOnServer())                                                                        \
    GTEST_SKIP() << (why)
