// The fixture of every test that runs a Windows build under Wine: the build and Wine must be
// there (a test fails when they are not), the machine must be able to run the build at all (a
// test is skipped, saying why, when it cannot), and each test ends with all of Wine stopped.
#ifndef DOTGOLD_TEST_WINE_TEST_H
#define DOTGOLD_TEST_WINE_TEST_H

#include <gtest/gtest.h>

#include <string>

#include "wine.h"

class WineTest : public ::testing::TestWithParam<WindowsBuild> {
protected:
    void SetUp() override {
        const WindowsBuild& build = GetParam();
        std::string missing = missingPiece(build);
        ASSERT_TRUE(missing.empty()) << missing;
        std::string cannot = hostCannotRun(build);
        if (!cannot.empty()) GTEST_SKIP() << cannot;
        std::string why;
        ASSERT_TRUE(preparePrefix(build, why)) << why;
        started_ = true;
    }
    void TearDown() override {
        if (started_) stopWine(GetParam());
    }

private:
    bool started_ = false;
};

inline std::string buildName(const ::testing::TestParamInfo<WindowsBuild>& info) {
    return info.param.name;
}

#endif
