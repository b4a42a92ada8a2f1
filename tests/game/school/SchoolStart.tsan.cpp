// The school's start on the generated data: what the loader's steps bind,
// the torero's tuning and body textures, what Stop gives back, and the
// starts that must fail.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Shader.h"
#include "game/corrida/DAvezodParamTable.h"
#include "game/school/GCarreton.h"
#include "game/shell/GJ4Texture.h"
#include "game/torero/DAvezod.h"
#include "game/torero/GPicador.h"
#include "engine/core/j4Graph.h"
#include "gamedata/GraphArchive.h"
#include "gamedata/SchoolGraph.h"
#include "testkit/TempDir.h"
#include "tests/game/school/SchoolRig.h"

namespace {

using schooltest::SchoolRig;
namespace fs = std::filesystem;

// Binary mode keeps line endings as they are, so two reads compare byte for byte. A file that
// can't be opened gives an empty string.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Looks the base map up with find, so a shader without one gives null and gains no entry from
// being asked.
j4Texture* BodyTexture(GEscuelaParams& p)
{
    j4Shader* shader = p.torero->Data().altBodyShader;
    auto it = shader->TextureMaps.find(j4Shader::BaseMap);
    return it == shader->TextureMaps.end() ? nullptr : static_cast<j4Texture*>(it->second.Texture.Get());
}

// Runs three starts on one rig: a first visit, one after Stop, and one over a visit still loaded.
// The reference p stays in use throughout, reading null members after Stop and the new visit's
// after the next Start.
TEST(SchoolStart, LoadsEverythingThenStopGivesItAllBackAndStartsAgain)
{
    const fs::path iniPath = schooltest::DataBase() / "Data" / "RIREZI.INI";
    const std::string iniBefore = ReadAll(iniPath);
    SchoolRig rig;
    ASSERT_TRUE(rig.Start()) << rig.quiet.Text();
    GEscuelaParams& p = rig.P();
    EXPECT_TRUE(p.IsReady());
    EXPECT_EQ(p.clock != nullptr, true);
    EXPECT_EQ(p.input, &rig.logic);
    EXPECT_EQ(p.sound, &rig.sounds);
    EXPECT_EQ(p.factory, &rig.factory);
    EXPECT_EQ(p.scene, rig.viewports[1]->scene);
    EXPECT_EQ(p.cameraPath.size(), 3u);
    EXPECT_EQ(rig.State(), &rig.AI().ui);
    EXPECT_TRUE(rig.viewports[1]->IsVisible());
    EXPECT_FALSE(rig.viewports[7]->IsVisible());
    EXPECT_EQ(ReadAll(iniPath), iniBefore) << "the school only reads RIREZI.INI";
    // The teacher's texture after loading, in the school's own body.
    ASSERT_NE(p.teacherTexture, nullptr);
    EXPECT_EQ(BodyTexture(p), p.teacherTexture);
    EXPECT_EQ(p.torero->Data().useAltBody, 1);
    EXPECT_EQ(p.torero->Data().inSchool, 1);

    // Counted while a visit is loaded, as the baseline for both later starts.
    const std::size_t graphs = p.scene->AttachedGraphs().size();
    EXPECT_TRUE(rig.school.Stop());
    EXPECT_EQ(rig.factory.clocksBack, 4) << "the school's, torero's, picador's and follower's";
    EXPECT_EQ(p.torero, nullptr);
    EXPECT_EQ(p.ai, nullptr);
    EXPECT_FALSE(rig.school.Update());
    ASSERT_TRUE(rig.Start()) << rig.quiet.Text();
    EXPECT_TRUE(p.IsReady());
    EXPECT_EQ(p.scene->AttachedGraphs().size(), graphs) << "a visit leaves no graph behind";
    // A start over a visit still loaded ends that visit first.
    ASSERT_TRUE(rig.Start()) << rig.quiet.Text();
    EXPECT_EQ(p.scene->AttachedGraphs().size(), graphs);
    // Four clocks came back from the explicit Stop and four from the visit that the third start
    // ended. The third visit still holds its own.
    EXPECT_EQ(rig.factory.clocksBack, 8);
}

TEST(SchoolStart, TheSchoolsToreroIgnoresTheCorridasCatchRows)
{
    SchoolRig rig;
    DAvezodParamTable defaults;
    ASSERT_TRUE(rig.Start()) << rig.quiet.Text();
    // A copy, not a reference, because Stop releases the torero that holds the records.
    const auto before = rig.P().torero->Data().records;
    rig.school.Stop();
    // Change every COGIDA_ATRAS row.
    std::string text = "[RIREZI]\r\nLOCATOR_SPEED=2.0\r\n";
    // Gives the four rows 137 to 140 a different name and different numbers, so applying any of
    // them would show in the comparison below.
    for (std::size_t row = 137; row <= 140; ++row) text += std::string(defaults.Key(row)) + "=Otra,0.1,0.2\r\n";
    const fs::path iniPath = schooltest::DataBase() / "Data" / "RIREZI.INI";
    const std::string saved = ReadAll(iniPath);
    // The temporary stream closes at the end of the statement, so the text is on disk before Start
    // reads it.
    std::ofstream(iniPath, std::ios::binary) << text;
    const bool started = rig.Start();
    // The data set is shared with the other tests, so the file is restored before the assertion
    // can leave this one.
    std::ofstream(iniPath, std::ios::binary) << saved;
    ASSERT_TRUE(started) << rig.quiet.Text();
    // Shows that the changed file really was read; without this, unchanged catch records would
    // prove nothing.
    EXPECT_FLOAT_EQ(rig.P().torero->Data().locatorSpeed, 2.0f) << "the rows before are applied";
    for (std::size_t i = 0; i < before.cogidaAtras.size(); ++i) {
        EXPECT_EQ(rig.P().torero->Data().records.cogidaAtras[i].name, before.cogidaAtras[i].name) << i;
        EXPECT_EQ(rig.P().torero->Data().records.cogidaAtras[i].f1, before.cogidaAtras[i].f1) << i;
    }
}

// One viewport short of the eight needed. Stop must still succeed after a start that was refused.
TEST(SchoolStart, FewerThanEightViewportsFail)
{
    SchoolRig rig;
    std::vector<GJ4Viewport*> seven(rig.viewports.begin(), rig.viewports.begin() + 7);
    EXPECT_FALSE(rig.Start(seven));
    EXPECT_TRUE(rig.school.Stop());
}

TEST(SchoolStart, AGraphLackingANodeFailsAndStopFreesWhatLoaded)
{
    // A copy of the data set whose ring lacks the demonstration node.
    testkit::TempDir copy;
    // Works on a full copy, so the shared data set keeps its complete ring.
    fs::copy(schooltest::DataBase(), copy.Path(), fs::copy_options::recursive);
    const fs::path ring = copy.Path() / "Data" / "BullRings" / "MO_Ter_Tentadero.grf";
    fs::remove(ring);
    // The argument names the node to leave out, the same name the error text must contain.
    gamedata::Ref<j4Graph> lacking = gamedata::MakeTentaderoGraph("Torero_Script");
    ASSERT_TRUE(gamedata::SaveGraph(*lacking, ring.string()));
    lacking->Clear();
    SchoolRig rig;
    schooltest::DirectorySystem system(copy.Path().string());
    GDataPath paths(system);
    // Calls the school directly because the rig's own Start would not use the copied folder's
    // paths.
    EXPECT_FALSE(rig.school.Start(&rig.renderer, rig.viewports, &rig.window, &paths, &rig.app, nullptr, &rig.config,
                                  &rig.player, &rig.ini));
    // Checks the reason as well as the failure, since a start can fail for other causes.
    EXPECT_NE(rig.quiet.Text().find("no node Torero_Script"), std::string::npos) << rig.quiet.Text();
    EXPECT_TRUE(rig.school.Stop());
    EXPECT_EQ(rig.P().torero, nullptr);
    EXPECT_FALSE(rig.school.Update());
    // The same rig then starts on the complete data, so the failed attempt must leave nothing that
    // blocks a later visit.
    ASSERT_TRUE(rig.Start()) << rig.quiet.Text();
}

}  // namespace
