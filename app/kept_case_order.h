// The case list's order of one run, kept for the next: the order's column, what named the
// file's committed state and the cases listed then, and their walk places in the column's
// order. The next start shows that order at once while the file is as it was, and checks it
// once the keys are read.
#pragma once

#include "platform/win/windows.h"

#include <optional>
#include <string>
#include <vector>

struct KeptCaseOrder {
    std::wstring location;    // the database's
    std::string state;        // Database::CommittedState when kept
    int column = 0;           // CaseColumn
    std::vector<LONG> listed; // the cases in walk order
    std::vector<int> sorted;  // their walk places in the column's order, least first
};

std::string EncodeKeptOrder(const KeptCaseOrder& order);
// None for anything EncodeKeptOrder did not write: a damaged or foreign file is no order.
std::optional<KeptCaseOrder> DecodeKeptOrder(const std::string& data);
