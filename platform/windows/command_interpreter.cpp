/*
 * Runs a command line through the C library's system and returns its status.
 */
#include "console_host/windows_api/command_interpreter.h"

#include <stdlib.h>

int runCommand(const char* command) { return system(command); }
