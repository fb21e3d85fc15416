#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/plugins/desktop_tool.h"

namespace {

using namespace quellmoth::platform::plugins;
using namespace std::chrono_literals;

TEST(DesktopTool, ReportsTheExitCodeAndBothOutputs) {
    auto run = run_desktop_tool({"/bin/sh", "-c", "echo out; echo err >&2; exit 3"}, 30s);
    ASSERT_TRUE(run) << run.error();
    EXPECT_EQ(run->exit_code, 3);
    EXPECT_EQ(run->out, "out\n");
    EXPECT_EQ(run->err, "err\n");
    EXPECT_FALSE(run_desktop_tool({"/nonexistent/tool"}, 30s));
    EXPECT_EQ(find_program("sh").value_or(""), "/usr/bin/sh");
    EXPECT_FALSE(find_program("no-such-tool-here"));
}

TEST(DesktopTool, AToolThatDoesNotEndIsStopped) {
    // Hung, or asked to stop: the run fails and does not wait for the tool.
    auto hung = run_desktop_tool({"/bin/sleep", "600"}, 200ms);
    ASSERT_FALSE(hung);
    EXPECT_NE(hung.error().find("did not end"), std::string::npos);
    int stop[2];
    ASSERT_EQ(pipe(stop), 0);
    ASSERT_EQ(write(stop[1], "x", 1), 1);
    EXPECT_FALSE(run_desktop_tool({"/bin/sleep", "600"}, 600s, stop[0]));
    close(stop[0]);
    close(stop[1]);
    // A tool that ended while a child of its own keeps the output open: its answer counts.
    auto left = run_desktop_tool({"/bin/sh", "-c", "sleep 600 & echo done"}, 300ms);
    ASSERT_TRUE(left) << left.error();
    EXPECT_EQ(left->exit_code, 0);
    EXPECT_EQ(left->out, "done\n");
}

}  // namespace
