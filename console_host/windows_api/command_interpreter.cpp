#include "console_host/windows_api/command_interpreter.h"

#include "terminfo/ascii.h"
#include "windows_api/process_console.h"

namespace {

// The command interpreter compares command names without regard to case and around blanks.
bool isCommand(const char* command, const char* name) {
    while (*command == ' ' || *command == '\t') ++command;
    for (; *name; ++name, ++command)
        if (console_host::asciiLower(*command) != *name) return false;
    while (*command == ' ' || *command == '\t') ++command;
    return *command == 0;
}

}  // namespace

// The console host's command interpreter knows one command: "cls". Any other is refused.
int runCommand(const char* command) {
    if (!command || !isCommand(command, "cls")) return -1;
    console_host::clearScreen();
    return 0;
}
