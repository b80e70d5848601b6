/*
 * Predicts and checks single player moves. afterMove turns a copy of the current screen into the
 * expected one. step presses one key and compares the result with that prediction. walk chains
 * steps along walkPath.
 */
#include "steps.h"

#include "walks.h"

Picture afterMove(Picture before, Cell from, Cell to, Progress after, int fg) {
    // Blanking comes first so that the status texts printed next restore any text the player stood
    // over. The player is drawn last, covering whatever lies on its new cell.
    before.blank(from);
    drawStatus(before, after, fg);
    drawPlayer(before, to, fg);
    return before;
}

::testing::AssertionResult step(GameRun& run, const std::string& key, Cell from, Cell to,
                                Progress after, int fg) {
    // The prediction is taken from the screen before the key is pressed.
    Picture want = afterMove(Picture::of(run.screen()), from, to, after, fg);
    if (!run.press(key)) return ::testing::AssertionFailure() << run.why();
    std::string d = want.differences(run.screen());
    if (!d.empty())
        return ::testing::AssertionFailure()
               << "after the move from (" << from.x << "," << from.y << ") to (" << to.x << ","
               << to.y << "): " << d << run.why();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult walk(GameRun& run, Cell from, Cell to, Progress during, Progress arrival,
                                int fg) {
    Cell at = from;
    for (Cell next : walkPath(from, to)) {
        // arrival applies only to the step that lands on the target.
        auto r = step(run, walkBytes(at, next), at, next, next == to ? arrival : during, fg);
        if (!r) return r;
        at = next;
    }
    return ::testing::AssertionSuccess();
}
