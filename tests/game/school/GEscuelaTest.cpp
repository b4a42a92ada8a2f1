// The school controller without a visit: the lesson counter's end, the
// catalogue row, and what it does while nothing is loaded.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/GObserver.h"
#include "game/school/GEscuela.h"
#include "testkit/DebugCapture.h"

namespace {

TEST(GEscuela, FinishedOnlyPastTheLastLesson)
{
    GEscuela school;
    for (std::int32_t counter : {0, 16, 17}) {
        school.GetParams().lessonCounter = counter;
        EXPECT_EQ(school.IsFinished(), counter == 17) << counter;
    }
    // The career starts over from the first lesson.
    EXPECT_TRUE(school.SetCareerMode(true));
    EXPECT_EQ(school.GetParams().lessonCounter, 0);
    EXPECT_FALSE(school.IsFinished());
}

TEST(GEscuela, IdleSchoolDoesNothingAndStopsCleanly)
{
    testkit::DebugCapture quiet;
    GEscuela school;
    // Whatever the school tells the application or its cart.
    struct Listener : GObserver {
        void Notify(const GEvent& event) override { ids.push_back(event.GetId()); }
        std::vector<std::uint32_t> ids;
    } listener;
    listener.Observe(kEventEscuela);
    listener.Observe(kEventEscuela + 1);
    EXPECT_EQ(school.GetLearnCategory(), 0) << "no lesson (category 5)";
    EXPECT_FALSE(school.Update()) << "nothing loaded: no frame runs";
    EXPECT_TRUE(school.Pause());
    EXPECT_EQ(school.GetParams().schoolState, 1);
    EXPECT_TRUE(school.Resume());
    EXPECT_EQ(school.GetParams().schoolState, 0);
    EXPECT_TRUE(school.SelectLesson(SC_CAPOTE, "Ver\xF3nica"));
    EXPECT_EQ(school.GetParams().bannerIndex, 13);
    EXPECT_FALSE(school.GetParams().IsReady());
    EXPECT_TRUE(school.Stop());
    EXPECT_TRUE(school.Stop());
    EXPECT_FALSE(school.GetParams().IsReady());
    EXPECT_FALSE(school.Update());
    EXPECT_NE(school.GetScoreCard(), nullptr);
    EXPECT_TRUE(listener.ids.empty()) << "an idle school sends no event";
}

}  // namespace
