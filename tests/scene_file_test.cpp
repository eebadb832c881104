// Scene files: every form a C program may write a call in reads back as the
// values the call passes, and every fault is an error at its place.
#include "scene_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expect_source(const SceneSource& got, const SceneSource& expected) {
    EXPECT_EQ(got.kind, expected.kind);
    EXPECT_EQ(got.mode, expected.mode);
    EXPECT_TRUE(same_bits(got.scale, expected.scale)) << got.scale << " vs " << expected.scale;
    EXPECT_TRUE(same_bits(got.exponent, expected.exponent)) << got.exponent << " vs " << expected.exponent;
    EXPECT_EQ(got.x, expected.x);
    EXPECT_EQ(got.y, expected.y);
    EXPECT_EQ(got.red, expected.red);
    EXPECT_EQ(got.green, expected.green);
    EXPECT_EQ(got.blue, expected.blue);
    EXPECT_EQ(got.radius, expected.radius);
}

TEST(SceneFileTest, ReadsTheCallsInTheirOrder) {
    // Comments of both kinds, CRLF line ends, spacing across lines, a
    // leading init, and enumerators by name and by number.
    const std::string text =
        "// two sources\r\n"
        "source_list_init(&list);\r\n"
        "\r\n"
        "source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 120, 90, 255, 150, 40, 110);\r\n"
        "/* a line\n   across */ source_list_add ( & scene , 3 , 1 ,\n"
        "  -.5 , +2e1F , -7 , +0 , 300 , -1 , 0 , -2147483648 ) ; // end\n";
    std::vector<SceneSource> sources;
    SceneError error;
    ASSERT_TRUE(parse_scene(text, &sources, &error)) << error.line << ":" << error.column << ": " << error.message;
    ASSERT_EQ(sources.size(), 2u);
    expect_source(sources[0], {SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 120, 90, 255, 150, 40, 110});
    expect_source(sources[1], {SOURCE_VERTICAL, BLEND_SUBTRACT, -0.5f, 20.0f, -7, 0, 300, -1, 0, INT_MIN});
}

TEST(SceneFileTest, AnEmptySceneHasNoSources) {
    std::vector<SceneSource> sources{{}};
    SceneError error;
    ASSERT_TRUE(parse_scene(" // nothing\n/* at all */\n", &sources, &error));
    EXPECT_TRUE(sources.empty());
}

// Each float is read as C converts it: with f straight to single precision,
// without f through double (which rounds differently for some literals).
TEST(SceneFileTest, FloatsRoundAsCRoundsThem) {
    struct Case {
        const char* literal;
        float value;
    };
    // 1.00000005960464477539062500001 lies just above the midpoint of 1 and
    // the next float: direct rounding gives that next float, rounding
    // through double first gives the midpoint and then 1 (ties to even).
    const Case cases[] = {{"1", 1.0f},
                          {"1.", 1.0f},
                          {".25f", 0.25f},
                          {"1e3", 1000.0f},
                          {"2.5E-1f", 0.25f},
                          {"0.1f", 0.1f},
                          {"0.1", static_cast<float>(0.1)},
                          {"1.00000005960464477539062500001f", 1.00000011920928955078125f},
                          {"1.00000005960464477539062500001", 1.0f},
                          {"3.4028235e38", std::numeric_limits<float>::max()},
                          {"1e-50f", 0.0f}};
    for (const Case& c : cases) {
        const std::string text =
            std::string("source_list_add(&list, 0, 0, ") + c.literal + ", 1, 0, 0, 0, 0, 0, 0);";
        std::vector<SceneSource> sources;
        SceneError error;
        ASSERT_TRUE(parse_scene(text, &sources, &error)) << c.literal << ": " << error.message;
        EXPECT_TRUE(same_bits(sources[0].scale, c.value)) << c.literal << " gave " << sources[0].scale;
    }
}

struct ErrorCase {
    const char* text;
    int line;
    int column;
    const char* message_part;
};

std::ostream& operator<<(std::ostream& out, const ErrorCase& c) { return out << c.text; }

class SceneErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SceneErrorTest, SaysWhereAndWhat) {
    const ErrorCase& c = GetParam();
    std::vector<SceneSource> sources;
    SceneError error;
    ASSERT_FALSE(parse_scene(c.text, &sources, &error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.column, c.column);
    EXPECT_NE(error.message.find(c.message_part), std::string::npos) << error.message;
}

#define ADD(args) "source_list_add(&list, " args ");"

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneErrorTest,
    ::testing::Values(
        ErrorCase{"source_list_add(&list, SOURCE_POINT);", 1, 36, "expected ','"},
        ErrorCase{"\n\n  " ADD("SOURCE_DOT, 0, 1, 1, 0, 0, 0, 0, 0, 0"), 3, 26, "source kind"},
        ErrorCase{ADD("0, BLEND_MULTIPLY, 1, 1, 0, 0, 0, 0, 0, 0"), 1, 27, "blend mode"},
        ErrorCase{ADD("0, 0, 1, 1, 2147483648, 0, 0, 0, 0, 0"), 1, 36, "outside the range of int32_t"},
        ErrorCase{ADD("0, 0, 1, 1, 0, -2147483649, 0, 0, 0, 0"), 1, 40, "outside the range of int32_t"},
        ErrorCase{ADD("0, 0, 1e39f, 1, 0, 0, 0, 0, 0, 0"), 1, 30, "outside the range of float"},
        ErrorCase{ADD("0, 0, -1e39, 1, 0, 0, 0, 0, 0, 0"), 1, 31, "outside the range of float"},
        ErrorCase{ADD("0, 0, 1, 1, 1.5, 0, 0, 0, 0, 0"), 1, 36, "decimal integer"},
        ErrorCase{ADD("0, 0, 0x10, 1, 0, 0, 0, 0, 0, 0"), 1, 30, "decimal number"},
        ErrorCase{ADD("0, 0, 1, 1, 010, 0, 0, 0, 0, 0"), 1, 36, "decimal integer"},
        ErrorCase{ADD("0, 0, 1, 1, --1, 0, 0, 0, 0, 0"), 1, 37, "decimal integer"},
        ErrorCase{ADD("0, 0, 1, 1, 0, 0, 0, 0, 0, 0") "\nsource_list_init(&list);", 2, 1, "only stand first"},
        ErrorCase{ADD("0, 0, 1, 1, 0, 0, 0, 0, 0, 0") " /* open", 1, 55, "unterminated comment"},
        ErrorCase{"source_list_add(list, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0);", 1, 17, "expected '&list'"},
        ErrorCase{"draw(&list);", 1, 1, "expected source_list_add"},
        ErrorCase{"source_list_add(&list, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0)", 1, 53, "expected ';'"},
        ErrorCase{"source_list_add(&list, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0); @", 1, 55, "unexpected character '@'"},
        ErrorCase{"\xff", 1, 1, "unexpected byte 0xff"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return "case" + std::to_string(info.index); });

}  // namespace
