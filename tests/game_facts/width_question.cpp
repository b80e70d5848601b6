/*
 * Possibly late: never seen, or seen widthAnswerWait or more after the game started.
 */
#include "width_question.h"

const std::string widthQuestion = "\r\xe2\x96\x93\x1b[6n";

bool answerMayHaveBeenLate(const PtySession& game,
                           std::optional<PtySession::Clock::time_point> arrived) {
    return !arrived || *arrived - game.startedAt() >= widthAnswerWait;
}
