#include "console_host/command_interpreter.h"

#include <stdlib.h>

int runCommand(const char* command) { return system(command); }
