// The command interpreter the game clears the screen with. On Windows this is the runtime's own
// system(); the console host of our own answers "cls" itself.
#ifndef DOTGOLD_COMMAND_INTERPRETER_H
#define DOTGOLD_COMMAND_INTERPRETER_H

int runCommand(const char* command);

#endif
