// How a wait for key bytes ended, on whatever the keys come from.
#ifndef DOTGOLD_HOST_INPUT_WAIT_H
#define DOTGOLD_HOST_INPUT_WAIT_H

namespace host {

// Input: at least one byte was read. Signal: something else needs the main flow first.
// Closed: the keys' source has gone away.
enum class InputWait { Input, Timeout, Signal, Closed };

}  // namespace host

#endif
