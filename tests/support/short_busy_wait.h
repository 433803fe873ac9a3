// The program's wait for a file that another connection holds, shortened while it lives: for
// tests that hold a file on purpose and would otherwise wait the full half minute.
#pragma once

#include "platform/adoce/adoce.h"

#include <utility>

class ShortBusyWait {
public:
    // Each statement waits timeoutMs, a write transaction makes `tries` such waits.
    explicit ShortBusyWait(int timeoutMs = 100, int tries = 2)
        : replaced_(adoce::SetBusyWaitForTesting(timeoutMs, tries)) {}
    ~ShortBusyWait() { adoce::SetBusyWaitForTesting(replaced_.first, replaced_.second); }
    ShortBusyWait(const ShortBusyWait&) = delete;
    ShortBusyWait& operator=(const ShortBusyWait&) = delete;

private:
    std::pair<int, int> replaced_;
};
