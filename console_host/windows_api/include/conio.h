// The runtime's console key input, as the console host of our own (console_host/) provides it.
#ifndef DOTGOLD_CONSOLE_HOST_CONIO_H
#define DOTGOLD_CONSOLE_HOST_CONIO_H

#ifdef __cplusplus
extern "C" {
#endif

// Waits for a key and returns its code without echo; an arrow key is two reads, 224 then
// 'H', 'P', 'K' or 'M'.
int _getch(void);
// Nonzero when a key is waiting; takes no key.
int _kbhit(void);

#ifdef __cplusplus
}
#endif

#endif
