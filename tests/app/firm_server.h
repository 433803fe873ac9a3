// A firm's database on a cluster of the test's own (roles are the cluster's), with three
// logins, lena, anna and rita (password "pw"), that a test grants the program's roles to.
#pragma once

#include "tests/support/own_cluster.h"

#include <gtest/gtest.h>

#include <string>

class FirmServerTest : public OwnClusterTest {
protected:
    explicit FirmServerTest(const std::string& what) : OwnClusterTest(what) {}
    void SetUp() override {
        OwnClusterTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Psql(superuser_, "create database firm"));
        owner_ = Replace(superuser_, "dbname=postgres", "dbname=firm");
        ASSERT_TRUE(Psql(owner_, "create role lena login password 'pw'; "
                                 "create role anna login password 'pw'; "
                                 "create role rita login password 'pw'"));
    }
    static std::string Replace(std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    }
    // The firm's database as a person's login.
    std::string As(const std::string& user) const {
        return Replace(owner_, "user=lexora", "user=" + user + " password=pw");
    }

    std::string owner_; // the firm's database as its owner
};
