// Printed text held for an output that takes it slowly: it comes out whole and in order,
// however the output takes it, a piece at most at a time.
#include "core/output_backlog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace console_host {
namespace {

// Text printed in the order given, and an output that takes so many bytes of each piece
// offered, in turn: whatever it takes, it gets every byte once, in order.
struct Taking {
    const char* name;
    std::vector<size_t> takes;  // of each piece offered, in turn, again and again
};

void PrintTo(const Taking& t, std::ostream* os) { *os << t.name; }

class Backlog : public ::testing::TestWithParam<Taking> {};

TEST_P(Backlog, HandsOutEveryByteOnceInOrder) {
    std::string printed;
    for (int i = 0; printed.size() < 3 * OutputBacklog::piece + 100; ++i)
        printed += "line " + std::to_string(i) + "\n";
    OutputBacklog backlog;
    std::string out;
    size_t fed = 0;
    for (size_t turn = 0; !backlog.empty() || fed < printed.size(); ++turn) {
        // Printed text keeps coming while the output takes the earlier.
        size_t more = std::min<size_t>(700, printed.size() - fed);
        backlog.append(printed.data() + fed, more);
        fed += more;
        size_t count;
        const char* bytes = backlog.next(&count);
        ASSERT_LE(count, OutputBacklog::piece);
        size_t took = std::min(count, GetParam().takes[turn % GetParam().takes.size()]);
        out.append(bytes, took);
        backlog.taken(took);
        ASSERT_LT(turn, 100000u) << "the output never got it all";
    }
    EXPECT_TRUE(out == printed);
}

INSTANTIATE_TEST_SUITE_P(Outputs, Backlog,
                         ::testing::Values(Taking{"AllItIsOffered", {OutputBacklog::piece}},
                                           Taking{"ABytePerTurn", {1}},
                                           Taking{"NothingEveryOtherTurn", {0, 1000}},
                                           Taking{"UnevenParts", {3, 4095, 17, 0, 2048}}),
                         [](const ::testing::TestParamInfo<Taking>& info) {
                             return std::string(info.param.name);
                         });

// Beyond the limit the program is to wait before it prints on; a whole piece is there to write.
TEST(Backlog, SaysWhenAPieceIsThereAndWhenItIsFull) {
    OutputBacklog backlog;
    const std::string piece(OutputBacklog::piece, 'x');
    backlog.append(piece.data(), piece.size() - 1);
    EXPECT_FALSE(backlog.hasPiece());
    backlog.append("x", 1);
    EXPECT_TRUE(backlog.hasPiece());
    EXPECT_FALSE(backlog.full());
    while (!backlog.full()) backlog.append(piece.data(), piece.size());
    size_t count;
    backlog.next(&count);
    backlog.taken(count);
    EXPECT_FALSE(backlog.full());
    backlog.clear();
    EXPECT_TRUE(backlog.empty());
}

}  // namespace
}  // namespace console_host
