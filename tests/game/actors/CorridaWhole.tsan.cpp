// The whole corrida headless on the generated data, loaded by its own load
// list with the real torero, bull and picador: the actors run (the bull's
// mind, the picador's rides, the gates, the ceremonies), the keys drive the
// torero, and what a skilled player would bring about is sent on the
// actors' own subjects. The card is counted into the player's profile,
// which is saved and read back; a second corrida reloads another ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "framework/GObserver.h"
#include "framework/GSubjectRegistry.h"
#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "game/corrida/GCorridaRules.h"
#include "game/corrida/GPicadorBullFightEvent.h"
#include "game/records/GScoreBook.h"
#include "game/records/GScoreCard.h"
#include "game/records/GUserGameData.h"
#include "testkit/CorridaRig.h"

namespace {

namespace fs = std::filesystem;

// Keeps the code of each bull fight event in order of arrival, so the test can check the whole
// list and not just that a code came. The cast without a check rests on the constructor: this
// observer asks for kEventBullFight alone, so another id observed here would need its own cast.
class CodeRecorder : public GObserver {
public:
    CodeRecorder() { Observe(kEventBullFight); }
    void Notify(const GEvent& event) override { codes.push_back(static_cast<const GBullFightEvent&>(event).code); }
    std::vector<std::int32_t> codes;
};

// The data with a profile folder of the test's own: every file linked.
fs::path LinkedData(const fs::path& to)
{
    // The caller gets back the folder above Data, the same shape as CorridaDataBase(), so either
    // can serve as the rig's data base. The target folder must start out empty: create_symlink
    // throws when the name is already there.
    const fs::path from = testkit::CorridaDataBase() / "Data";
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        if (entry.is_regular_file()) {
            const fs::path target = to / "Data" / fs::relative(entry.path(), from);
            // Directories are skipped by the walk and made here on demand, since a link can't be
            // created in a folder that doesn't exist.
            fs::create_directories(target.parent_path());
            fs::create_symlink(entry.path(), target);
        }
    }
    return to;
}

void SendTorero(std::uint32_t id, std::int32_t pase, float distance = 0.0f, std::int32_t banderillas = 0,
                std::uint8_t result = 0)
{
    // The sender is looked up by event id, so the event leaves from the actor that is registered
    // as its source. A failed ASSERT leaves just this helper; the test itself goes on.
    GSubject* torero = GSubjectRegistry::Instance().SourceOf(id);
    ASSERT_NE(torero, nullptr);
    DAvezodBullFightEvent event(torero, id);
    event.pase = pase;
    event.distance = distance;
    event.banderillas = banderillas;
    event.result = result;
    EXPECT_TRUE(SendEvent(event));
}

void SendPicador(std::uint32_t id, std::int32_t value, std::uint8_t nearBarrier)
{
    GSubject* picador = GSubjectRegistry::Instance().SourceOf(id);
    ASSERT_NE(picador, nullptr);
    GPicadorBullFightEvent event(picador, id);
    event.value = value;
    event.nearBarrier = nearBarrier;
    EXPECT_TRUE(SendEvent(event));
}

void SendBull(std::uint32_t id)
{
    GSubject* bull = GSubjectRegistry::Instance().SourceOf(id);
    ASSERT_NE(bull, nullptr);
    GBullBullFightEvent event(bull, id);
    EXPECT_TRUE(SendEvent(event));
}

TEST(CorridaWhole, RunsFromTheLoadStepsToTheCardAndReloadsAnotherRing)
{
    testkit::TempDir dir;
    testkit::CorridaRig::Options options;
    options.realActors = true;
    options.dataBase = LinkedData(dir.Path());
    testkit::CorridaRig rig(options);
    ASSERT_TRUE(rig.player.OpenUserData());
    CodeRecorder codes;
    ASSERT_TRUE(rig.Start()) << rig.quiet.Text();
    EXPECT_EQ(rig.jobs.size(), 24u);

    // Starts with the state that Start() left, so kStateStart heads the list although no frame has
    // run yet.
    std::vector<std::int32_t> states = {rig.fight->GetState()};
    int inState = 0;
    const char* walk[] = {"UP", "LEFT", "RIGHT", "DOWN"};
    // Reaching the end state is not enough: the loop runs on until no event is pending. The 8000
    // frames are a cap, so a stuck corrida fails the checks below instead of hanging.
    for (int i = 0; i < 8000 && !(states.back() == corrida::kStateEnd && rig.fight->GetPendingEvent() == 0); ++i) {
        // The player walks the torero about in the tercios.
        const std::int32_t before = rig.fight->GetState();
        // The range test relies on the three tercio states being numbered in a row.
        const bool tercio = before >= corrida::kStateTercio1 && before <= corrida::kStateTercio3;
        if (tercio && inState % 40 == 0) {
            // All four keys go up before one goes down, so just one direction is held. inState is
            // already 1 when a tercio's first full frame begins, so the first press comes at 40
            // with 40 / 40 % 4 = 1, LEFT, then RIGHT at 80, DOWN at 120 and UP at 160.
            for (const char* key : walk) {
                rig.keys.SetButton(key, false);
            }
            rig.keys.SetButton(walk[(inState / 40) % 4], true);
        }
        rig.Frame();
        const std::int32_t state = rig.fight->GetState();
        if (state != states.back()) {
            states.push_back(state);
            inState = 0;
        }
        // Counts the frame that entered the state as 1, so a test such as inState == 30 holds once
        // per stay.
        ++inState;
        if (state == corrida::kStateTercio1 && inState == 30) {
            SendTorero(TORERO_PASE_SCORED, 36, 0.5f);
            SendPicador(PICADOR_PICA_DONE, 50, 1);
            SendPicador(PICADOR_PICA_DONE, 60, 0);
        }
        // Sent twice, at frames 30 and 60, which gives the two records of item 52 expected on the
        // card.
        if (state == corrida::kStateTercio2 && (inState == 30 || inState == 60)) {
            SendTorero(TORERO_BANDERILLAS_RESULT, 0, 0.0f, 0, 1);
            SendTorero(TORERO_PASE_SCORED, 52, 0.0f, 2);
            SendTorero(TORERO_BANDERILLAS_RESULT, 0, 0.0f, 0, 0);
        }
        if (state == corrida::kStateTercio3 && inState == 30) {
            SendTorero(TORERO_PASE_SCORED, 72, 1.5f);
            SendTorero(TORERO_KILL_RESULT, 0, 0.0f, 0, 1);
            SendTorero(TORERO_PASE_SCORED, 70, 0.5f);
            SendTorero(TORERO_KILL_RESULT, 0, 0.0f, 0, 0);
            SendBull(BULL_FIGHT_DEAD);
        }
    }
    // The last direction pressed stays down when the third tercio ends, so the keys are let go
    // before the next corrida.
    for (const char* key : walk) {
        rig.keys.SetButton(key, false);
    }
    // Guards the begin() + 5 below, and leaves room for the end state after the five listed.
    ASSERT_GE(states.size(), 6u);
    EXPECT_EQ(std::vector<std::int32_t>(states.begin(), states.begin() + 5),
              (std::vector<std::int32_t>{corrida::kStateStart, corrida::kStatePaseillo, corrida::kStateTercio1,
                                         corrida::kStateTercio2, corrida::kStateTercio3}));
    EXPECT_EQ(states.back(), corrida::kStateEnd);
    EXPECT_EQ(codes.codes, (std::vector<std::int32_t>{BFE_FINISHED}));
    EXPECT_FALSE(rig.fight->WasAborted());
    EXPECT_TRUE(rig.fight->MinimumWorkDone());

    // The card: the bull's breeder and quality, then what was sent.
    GScoreCard* card = rig.fight->GetScoreCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->GetRing(), 7u);
    auto items = [&](std::uint32_t t) {
        std::vector<std::uint32_t> ids;
        for (const GScoreRecord& record : card->GetTercioScore(t)->GetRecords().Records()) {
            ids.push_back(record.item);
        }
        return ids;
    };
    // Returns how often the item occurs, not whether it does. The checks are lower bounds because
    // the real actors are running too and may score on their own.
    auto holds = [](const std::vector<std::uint32_t>& ids, std::uint32_t item) {
        return std::count(ids.begin(), ids.end(), item);
    };
    EXPECT_GE(holds(items(1), 36), 1);
    EXPECT_GE(holds(items(1), 48), 2);
    EXPECT_GE(holds(items(2), 52), 2);
    EXPECT_GE(holds(items(3), 70), 1);
    // Read before the card passes to the book, to compare with the copy loaded from disk.
    const std::int32_t total = card->Total();
    EXPECT_GT(total, 0);

    // Counted into the profile, saved and read back.
    ASSERT_NE(rig.player.GetUserData(), nullptr);
    GScoreBook* book = rig.player.GetUserData()->GetScoreBook();
    ASSERT_NE(book, nullptr);
    ASSERT_TRUE(book->AddCard(rig.fight->TakeScoreCard()));
    ASSERT_TRUE(rig.player.SaveUserData());
    {
        // A second object opened on the same folder and name, so the values compared come from the
        // saved profile and not from the book in memory.
        GUserGameData reopened;
        ASSERT_TRUE(reopened.Open(dir.Path().string() + "/", rig.player.GetUserData()->GetName(), false));
        ASSERT_NE(reopened.GetScoreBook(), nullptr);
        ASSERT_EQ(reopened.GetScoreBook()->Cards().size(), 1u);
        EXPECT_EQ(reopened.GetScoreBook()->Cards()[0]->Total(), total);
        EXPECT_EQ(reopened.GetScoreBook()->Cards()[0]->GetRing(), 7u);
    }
    // With false the next start queues 10 jobs instead of 24; the release with true at the end
    // leaves no torero.
    ASSERT_TRUE(rig.fight->Release(false));
    EXPECT_EQ(book->Cards().size(), 1u) << "the release leaves the book alone";

    // Another ring: only the ring reloads, and its paseillo plays out.
    rig.player.SetBullRingFile("MO_TER_CHINCHON.GRF");
    ASSERT_TRUE(rig.Start()) << rig.quiet.Text();
    EXPECT_EQ(rig.jobs.size(), 10u);
    ASSERT_NE(rig.fight->GetScoreCard(), nullptr);
    EXPECT_EQ(rig.fight->GetScoreCard()->GetRing(), 19u);
    EXPECT_TRUE(rig.RunUntilState(corrida::kStatePaseillo, 10));
    EXPECT_TRUE(rig.RunUntilState(corrida::kStateTercio1, 5000));
    EXPECT_TRUE(rig.fight->Release(true));
    EXPECT_EQ(rig.fight->GetTorero(), nullptr);
}

}  // namespace
