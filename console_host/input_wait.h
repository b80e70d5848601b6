// How a wait for key bytes ended, on whatever the keys come from.
#ifndef DOTGOLD_CONSOLE_HOST_INPUT_WAIT_H
#define DOTGOLD_CONSOLE_HOST_INPUT_WAIT_H

namespace console_host {

// Input: at least one byte was read. Signal: something else needs the main flow first.
// Closed: the keys' source has gone away.
enum class InputWait { Input, Timeout, Signal, Closed };

}  // namespace console_host

#endif
