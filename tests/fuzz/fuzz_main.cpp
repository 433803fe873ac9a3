// One libFuzzer program per entry point, chosen when it is built (LEXORA_FUZZ_TARGET).
#include "tests/fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LEXORA_FUZZ_TARGET(data, size);
    return 0;
}
