// The question the game asks its terminal at start, whether it draws characters of ambiguous
// East Asian width two cells wide, and how long it waits for the answer: an answer that comes
// later leaves the game drawing for a terminal that draws them narrow, as it should.
#ifndef DOTGOLD_TEST_WIDTH_QUESTION_H
#define DOTGOLD_TEST_WIDTH_QUESTION_H

#include <optional>
#include <string>

#include "pty_session.h"

// ▓ at the start of the cursor's row, then: where is the cursor?
extern const std::string widthQuestion;
const milliseconds widthAnswerWait{150};

// Whether the answer can have reached the game after its wait, where PtySession::inputArrived
// saw it arrive at `arrived` (nothing: never seen). The wait starts once the game asks, after it
// was started: an answer there sooner than widthAnswerWait after the start came in time, and a
// game that drew narrow all the same is at fault, however busy the machine.
bool answerMayHaveBeenLate(const PtySession& game,
                           std::optional<PtySession::Clock::time_point> arrived);

#endif
