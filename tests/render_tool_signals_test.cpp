// gradient_render against what can end it early: every signal whose
// default action ends a process, which must leave no temporary file and the
// old output whole, signals the caller ignores, which must stay ignored,
// input without end, which must fail at its first error, and memory that
// runs out, which must be reported as such.
#include "tool_run.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using RenderToolSignalTest = ToolTest;

// AddressSanitizer reserves more address space than any memory limit leaves.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool address_sanitizer = true;
#else
constexpr bool address_sanitizer = false;
#endif
#else
constexpr bool address_sanitizer = false;
#endif

const char* const constant_scene = "source_list_add(&list, SOURCE_CONSTANT, BLEND_ADD, 1.0f, 1.0f, 40, 0, 9, 9, 9, 0);\n";

// A picture that takes far longer to write than a test waits: the signal
// always comes while its temporary file stands.
const std::vector<std::string> endless_render = {"--size", "32768x32768", "-o", "old.png", "big.scene"};

std::string signal_name(int signal_number) {
    const char* name = strsignal(signal_number);
    return std::to_string(signal_number) + " (" + (name != nullptr ? name : "?") + ")";
}

// Each signal, sent while the picture is being written, ends the run as
// that signal does, with the old output as it was and nothing else left.
TEST_F(RenderToolSignalTest, EveryTerminatingSignalRemovesTheTemporaryFile) {
    write_file(folder / "big.scene", constant_scene);
    write_file(folder / "old.png", "old picture");
    const int signals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2,  SIGPIPE, SIGALRM,
                           SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGRTMIN, SIGRTMAX};
    const std::vector<std::string> known = files();
    for (int signal_number : signals) {
        const pid_t pid = start_tool(folder, endless_render);
        const bool writing = wait_for_new_file(pid, known);
        kill(pid, writing ? signal_number : SIGKILL);
        const ToolRun run = finish_tool(pid, folder);
        ASSERT_TRUE(writing) << signal_name(signal_number) << ": " << run.err;
        EXPECT_EQ(run.status, 128 + signal_number) << signal_name(signal_number) << ": " << run.err;
        EXPECT_EQ(file_text(folder / "old.png"), "old picture");
        EXPECT_EQ(files(), (std::vector<std::string>{"big.scene", "old.png"})) << signal_name(signal_number);
    }
}

// Signals ignored by the caller (nohup, env --ignore-signal) stay ignored:
// the first signal the run does not ignore is the one that ends it, and it
// still removes the temporary file. Pending signals are taken lowest number
// first, so a caught SIGHUP, SIGINT or SIGTERM would end it before SIGUSR1.
TEST_F(RenderToolSignalTest, IgnoredSignalsStayIgnored) {
    write_file(folder / "big.scene", constant_scene);
    write_file(folder / "old.png", "old picture");
    ToolSettings settings;
    settings.ignored_signals = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
    const std::vector<std::string> known = files();
    const pid_t pid = start_tool(folder, endless_render, settings);
    const bool writing = wait_for_new_file(pid, known);
    for (int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, writing ? SIGUSR1 : SIGKILL}) {
        kill(pid, signal_number);
    }
    const ToolRun run = finish_tool(pid, folder, settings);
    ASSERT_TRUE(writing) << run.err;
    EXPECT_EQ(run.status, 128 + SIGUSR1) << run.err;
    EXPECT_EQ(file_text(folder / "old.png"), "old picture");
    EXPECT_EQ(files(), (std::vector<std::string>{"big.scene", "old.png"}));
}

// A scene without end whose first bytes are already wrong is refused at
// once, by place and with the byte named; it is never read to an end it
// does not have.
TEST_F(RenderToolSignalTest, EndlessBadSceneFailsAtItsFirstError) {
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"y\n", "<stdin>:1:1: expected source_list_add, not 'y'\n"},
        {std::string(1, '\0'), "<stdin>:1:1: unexpected byte 0x00\n"},
        {"source_list_add(&list, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0);\nsource_list_add(&list, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0)",
         "<stdin>:2:53: expected ';', found 'source_list_add'\n"},
    };
    for (const Case& c : cases) {
        pid_t writer = 0;
        ToolSettings settings;
        settings.stdin_descriptor = start_endless_writer(c.text, &writer);
        ASSERT_GE(settings.stdin_descriptor, 0);
        const pid_t pid = start_tool(folder, {"-o", "x.png"}, settings);
        close(settings.stdin_descriptor);
        const ToolRun run = finish_tool(pid, folder, settings, 20);
        end_writer(writer);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.err, c.message);
    }
    EXPECT_EQ(files(), std::vector<std::string>{});
}

// A good scene without end, under a memory limit (ulimit -v): its calls fill
// the memory, which is reported as the help promises, with status 1.
TEST_F(RenderToolSignalTest, MemoryThatRunsOutIsStatusOne) {
    if (address_sanitizer) {
        GTEST_SKIP() << "a memory limit leaves AddressSanitizer no room";
    }
    pid_t writer = 0;
    ToolSettings settings;
    settings.stdin_descriptor = start_endless_writer(constant_scene, &writer);
    ASSERT_GE(settings.stdin_descriptor, 0);
    settings.memory_limit = 96L << 20;
    const pid_t pid = start_tool(folder, {"-o", "x.png"}, settings);
    close(settings.stdin_descriptor);
    const ToolRun run = finish_tool(pid, folder, settings);
    end_writer(writer);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "gradient_render: memory could not be had\n");
    EXPECT_EQ(files(), std::vector<std::string>{});
}

}  // namespace
