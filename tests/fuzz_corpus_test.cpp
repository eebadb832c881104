// Every input of the fuzz corpus (the seeds, and any input that once made the
// engine fail), run through the fuzz target's checks in every build.
#include "render_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

TEST(FuzzCorpusTest, EveryInputPasses) {
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FUZZ_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const char* failure = check_render_input(bytes.data(), bytes.size());
        EXPECT_EQ(failure, nullptr) << entry.path() << ": " << failure;
        ++inputs;
    }
    EXPECT_GT(inputs, 0);
}

}  // namespace
