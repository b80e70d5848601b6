// The host's command interpreter, which answers the one command a console program clears its
// screen with: "cls", in any case and between blanks, clears the screen buffer; any other
// command is refused and leaves it as it was.
#include "console_host/windows_api/command_interpreter.h"

#include <gtest/gtest.h>

#include "windows_api/memory_console.h"

namespace {

using console_host::freshConsole;

struct CommandCase {
    const char* command;
    bool clears;
};

TEST(CommandInterpreter, ClearsOnClsAloneInAnyCase) {
    const CommandCase cases[] = {
        {"cls", true},         {"CLS", true},    {"Cls", true},   {"  cls\t", true},
        {"\tcLs  ", true},     {"cls x", false}, {"clsx", false}, {"cl", false},
        {"clear", false},      {"", false},      {"c ls", false}, {"cls;ls", false},
        {"\xc3\x87LS", false},
    };
    for (const CommandCase& c : cases) {
        console_host::ScreenBuffer& screen = freshConsole(80, 25);
        screen.write("x", 1);
        ASSERT_EQ(screen.at(0, 0).ch, 'x');
        EXPECT_EQ(runCommand(c.command), c.clears ? 0 : -1) << '"' << c.command << '"';
        EXPECT_EQ(screen.at(0, 0).ch, c.clears ? ' ' : 'x') << '"' << c.command << '"';
    }
    EXPECT_EQ(runCommand(nullptr), -1);
}

}  // namespace
