#pragma once
// The whole data set, built once per test program into a temporary folder
// with the same builders the tool uses.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "gamedata/GameData.h"
#include "testkit/TempDir.h"
#include "tools/tables/GameDataOptions.h"

namespace gamedata_test {

class WholeDataSet : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = std::make_unique<testkit::TempDir>();
        const gamedata::Result result = gamedata::BuildAll(dir_->Path() / "Data", tools::GameDataOptions());
        ASSERT_TRUE(result.ok) << result.Message();
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static std::filesystem::path Data() { return dir_->Path() / "Data"; }
    // The real path of a data file given in the game's form.
    static std::string File(const std::string& gamePath)
    {
        std::string relative = gamePath;
        for (char& c : relative) {
            if (c == '\\') {
                c = '/';
            }
        }
        return (Data() / relative).string();
    }

private:
    static inline std::unique_ptr<testkit::TempDir> dir_;
};

}  // namespace gamedata_test
