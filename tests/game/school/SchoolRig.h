#pragma once
// The school's test rig: the headless school of the testkit.
#include <gtest/gtest.h>

#include "testkit/SchoolArena.h"

namespace schooltest {

using SchoolRig = testkit::SchoolArena;
using testkit::DirectorySystem;

inline const std::filesystem::path& DataBase()
{
    EXPECT_FALSE(testkit::SchoolDataBase().empty()) << "the school's data set";
    return testkit::SchoolDataBase();
}

}  // namespace schooltest
