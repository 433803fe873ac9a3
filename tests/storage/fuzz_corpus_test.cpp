// Replays the saved fuzzing corpus: every input that ever found something stays a test.
#include "tests/fuzz/targets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Feeds saved input files, byte for byte, to the fuzz targets within an ordinary test run. Each
// test passes a corpus subfolder and its target to ReplayFolder, which calls the target once per
// folder entry and returns how many it replayed. The tests hold that number against a minimum, so
// an emptied folder fails instead of passing with nothing run.
int ReplayFolder(const char* name, void (*target)(const std::uint8_t*, std::size_t)) {
    const std::filesystem::path folder =
        std::filesystem::path(LEXORA_SOURCE_DIR) / "tests/fuzz/corpus" / name;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().string());
        target(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++replayed;
    }
    return replayed;
}

} // namespace

TEST(FuzzCorpus, StatementsReplayWithoutHarm) {
    EXPECT_GT(ReplayFolder("statement", FuzzStatement), 10);
}
TEST(FuzzCorpus, TextsReplayWithoutHarm) {
    EXPECT_GT(ReplayFolder("text", FuzzText), 10);
}
TEST(FuzzCorpus, FilesReplayWithoutHarm) {
    EXPECT_GT(ReplayFolder("file", FuzzFile), 3);
}
// At least 4 is the same floor as the "more than 3" above.
TEST(FuzzCorpus, FilesWithLogsReplayWithoutHarm) {
    EXPECT_GE(ReplayFolder("logs", FuzzLogs), 4);
}
