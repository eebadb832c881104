// The table of refused renderings, read line by line.
#include "refusal_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

std::vector<RefusedRendering> refused_renderings() {
    std::ifstream file(REFUSALS_DIR "/renderings.tsv");
    EXPECT_TRUE(file.is_open()) << REFUSALS_DIR "/renderings.tsv";
    std::vector<RefusedRendering> rows;
    std::string line;
    while (std::getline(file, line)) {
        // Blank lines and lines starting with # are notes, not rows.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        RefusedRendering row{};
        // Five whitespace-separated integers come first; after one tab, the rest of the line,
        // spaces included, is the refusal text.
        fields >> row.width >> row.height >> row.left >> row.top >> row.threads;
        fields.ignore(1, '\t');
        std::getline(fields, row.refusal);
        // A bad line fails the test, but its row is still returned, so the other rows are still
        // checked.
        EXPECT_FALSE(fields.fail() || row.refusal.empty()) << line;
        rows.push_back(row);
    }
    EXPECT_FALSE(rows.empty());
    return rows;
}
