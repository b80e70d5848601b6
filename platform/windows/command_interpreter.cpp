#include "console_host/windows_console/command_interpreter.h"

#include <stdlib.h>

int runCommand(const char* command) { return system(command); }
