// Replays the saved inputs of the OK fuzzer: each crafted file is opened through the records
// and the dialogs, OK pressed untouched, and nothing it was not meant to change may change.
#include "tests/fuzz/targets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

TEST(OkCorpus, UntouchedOkKeepsEveryStoredValue) {
    const std::filesystem::path folder =
        std::filesystem::path(LEXORA_SOURCE_DIR) / "tests/fuzz/corpus/ok";
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
        EXPECT_EQ("", FuzzDialogOkFaults(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                         bytes.size()))
            << entry.path().filename();
        ++replayed;
    }
    EXPECT_GE(replayed, 8);
}
