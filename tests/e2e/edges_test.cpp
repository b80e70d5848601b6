// Pushing past each edge of the field. Two dots lie on the edge cell: walking onto it collects
// the first; the push past the edge, made while the player stands outside the field for one
// pass, must collect nothing, which Enter then proves by collecting the second right there.
#include <gtest/gtest.h>

#include <functional>

#include "game_run.h"
#include "game_screens.h"
#include "steps.h"
#include "walks.h"

namespace {

struct Edge {
    const char* name;
    std::function<bool(Cell)> on;
    std::string outward;
    int longestWalk;
};

void PrintTo(const Edge& e, std::ostream* os) { *os << e.name; }

// Dots 1 and 2 share an edge cell that the player reaches without touching another item.
std::function<bool(const Placements&)> twoDotsOn(const Edge& edge) {
    return [edge](const Placements& f) {
        Cell c = f.dots[0];
        return c == f.dots[1] && edge.on(c) && c != startCell && !underStatusText(c) &&
               walkLength(startCell, c) <= edge.longestWalk && walkIsClear(f, startCell, c, {c});
    };
}

class EdgeOfTheField : public ::testing::TestWithParam<Edge> {};

TEST_P(EdgeOfTheField, APushPastItCollectsNothingAndThePlayerStaysOnIt) {
    auto clock = findClock(twoDotsOn(GetParam()), searchFrom, searchSpan);
    ASSERT_TRUE(clock) << "no clock value puts two dots on this edge";
    GameRun run(*clock);
    ASSERT_TRUE(run.start()) << run.why();
    const Cell edgeCell = run.field().dots[0];

    ASSERT_TRUE(
        walk(run, startCell, edgeCell, Progress{0, false, 0}, Progress{1, false, 100}, grey));
    ASSERT_TRUE(step(run, GetParam().outward, edgeCell, edgeCell, Progress{1, false, 100}, grey));
    ASSERT_TRUE(run.press(keys::enter)) << run.why();
    EXPECT_EQ(listingScreen(run.field(), Progress{2, false, 200}, edgeCell, grey)
                  .differences(run.screen()),
              "")
        << run.why();
}

INSTANTIATE_TEST_SUITE_P(
    Edges, EdgeOfTheField,
    ::testing::Values(Edge{"Left", [](Cell c) { return c.x == 1; }, keys::left, 12},
                      Edge{"Right", [](Cell c) { return c.x == fieldCols; }, keys::right, 62},
                      Edge{"Top", [](Cell c) { return c.y == 1; }, keys::up, 40},
                      Edge{"Bottom", [](Cell c) { return c.y == fieldRows; }, keys::down, 20}),
    [](const ::testing::TestParamInfo<Edge>& info) { return std::string(info.param.name); });

}  // namespace
