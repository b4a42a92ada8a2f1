// The corrida's load list on the generated data with the real torero, bull
// and picador: the jobs of a first build and of a reload, the failures of
// each step, the features and their undoing, the torero step and the
// tear-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Transform.h"
#include "game/bull/GBull.h"
#include "game/bull/GBullContext.h"
#include "game/corrida/GBullRing.h"
#include "game/corrida/GCeremony.h"
#include "game/corrida/GLittleUI.h"
#include "game/records/GScoreCard.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/shell/GJ4Viewport.h"
#include "game/torero/DAvezod.h"
#include "testkit/CorridaRig.h"

namespace {

namespace fs = std::filesystem;
using testkit::CorridaRig;

// The generated data seen through links, without the files left out and
// with some files written anew.
class DataView {
public:
    // Mirrors the generated Data tree under a temporary folder with one symlink per file, so a
    // test can drop or replace files without copying the data or touching it. Names in both
    // arguments are relative to Data and must match exactly, case included, as in
    // "Misc/MO_Camera.GRF". A name in leaveOut that matches nothing is silently ignored.
    explicit DataView(const std::vector<std::string>& leaveOut, const std::map<std::string, std::string>& write = {})
    {
        const fs::path from = testkit::CorridaDataBase() / "Data";
        for (const auto& entry : fs::recursive_directory_iterator(from)) {
            if (!entry.is_regular_file()) {
                continue;
            }
            // The generic form uses forward slashes on any platform, which is how the tests spell
            // their names.
            const std::string relative = fs::relative(entry.path(), from).generic_string();
            // Files to be written anew must not be linked first: opening the output stream on a
            // symlink would truncate and overwrite the shared generated file behind it.
            if (std::find(leaveOut.begin(), leaveOut.end(), relative) != leaveOut.end() || write.count(relative)) {
                continue;
            }
            const fs::path to = dir_.Path() / "Data" / relative;
            // Folders are made only for files that are kept, so a folder whose files are all left
            // out does not exist in the view. Creating a folder that is already there is harmless.
            fs::create_directories(to.parent_path());
            fs::create_symlink(entry.path(), to);
        }
        for (const auto& [relative, text] : write) {
            const fs::path to = dir_.Path() / "Data" / relative;
            fs::create_directories(to.parent_path());
            // Binary mode keeps line ends such as \r\n as given, so a later byte comparison holds.
            // The temporary stream is closed at the end of the statement, before a rig can read
            // the file.
            std::ofstream(to, std::ios::binary) << text;
        }
    }
    fs::path Base() const { return dir_.Path(); }
    fs::path File(const std::string& relative) const { return dir_.Path() / "Data" / relative; }

private:
    // The links live in this folder, so a view has to outlive the rig that reads through it. The
    // tests declare the view before the rig, which destroys it after the rig.
    testkit::TempDir dir_;
};

CorridaRig::Options Real(const std::string& ring = "MO_PRI_MADRID.GRF", fs::path base = {})
{
    CorridaRig::Options options;
    options.realActors = true;
    options.ring = ring;
    options.dataBase = std::move(base);
    return options;
}

// Stream buffer iterators skip no white space, so the text comes back byte for byte. A file that
// cannot be opened gives an empty string rather than an error.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Points the rig (and so the corrida's data path) at another data base.
void UseData(CorridaRig& rig, const fs::path& base)
{
    // The base path carries no trailing slash, so it is added here. The folder has to change
    // before the next line, which builds the new path object from the system.
    rig.system.folder = base.string() + "/";
    rig.paths = GDataPath(rig.system);
}

// Builds the corrida on Madrid, checks the job list row by row, then releases without the full
// flag and starts again on Ronda. Kind 1 rows load a graph file; kind 2 rows are build steps, for
// which only the label is compared beside the kind.
TEST(CorridaLoad, FirstBuildAndReloadJobLists)
{
    CorridaRig rig(Real());
    ASSERT_TRUE(rig.Start()) << rig.quiet.Text();
    const CorridaRig::JobRow first[] = {
        {1, 1, "MO_Camera.GRF", "", "Scena Principal"},
        {1, 2, "MO_PRI_MADRID.GRF", "BULLRING", "Plaza"},
        {1, 5, "MO_TORERO_01.GRF", "RIREZI", "Rirezi"},
        {1, 3, "MO_Capote_01.GRF", "CAPOTE", "Capote"},
        {1, 3, "MO_Muleta_01.GRF", "MULETA", "Muleta"},
        {1, 5, "MO_Picador_01.GRF", "PICADOR", "Picador"},
        {1, 5, "MO_Peon_01.GRF", "PEON1", "Peon1"},
        {1, 5, "MO_Peon_02.GRF", "PEON2", "Peon2"},
        {1, 5, "MO_Peon_03.GRF", "PEON3", "Peon3"},
        {1, 4, "MO_BULL_01.GRF", "BULL", "Toro"},
        {1, 1, "MO_Pisadas_Toro.GRF", "BULLSTEPS", "Pisadas Toro"},
        {1, 5, "MO_Caballo_Alguacilillo_01.GRF", "ALGUACILHORSE", "Agualcilillo + Caballo"},
        {1, 5, "MO_Alguacil_02.GRF", "ALGUACIL", "Agualcil"},
        {1, 5, "MO_Mulillas_01.GRF", "MULILLAS", "Mulillas"},
        {2, 0, "", "", "Corrida"},
    };
    const char* steps[] = {"Plaza", "Features", "Rirezi", "Picador", "Toro", "LittleIU", "Follower", "Pisadas",
                           "Sangre Toro"};
    // Checks the nine build steps from a given offset, since they follow 15 rows on a first build
    // but only the ring's row on a reload. The index is unchecked, so the size of the job list
    // must be asserted before this is called.
    auto expectSteps = [&](std::size_t from) {
        for (std::size_t i = 0; i < std::size(steps); ++i) {
            const CorridaRig::JobRow& job = rig.jobs[from + i];
            EXPECT_EQ(job.kind, 2);
            EXPECT_EQ(job.label, steps[i]);
        }
    };
    // 24 is the 15 rows of the table above plus the nine steps. It is an ASSERT because the loops
    // below index the list without a check.
    ASSERT_EQ(rig.jobs.size(), 24u);
    for (std::size_t i = 0; i < std::size(first); ++i) {
        const CorridaRig::JobRow& job = rig.jobs[i];
        EXPECT_EQ(job.kind, first[i].kind) << i;
        EXPECT_EQ(job.category, first[i].category) << i;
        EXPECT_EQ(job.file, first[i].file) << i;
        EXPECT_EQ(job.group, first[i].group) << i;
        EXPECT_EQ(job.label, first[i].label) << i;
    }
    expectSteps(15);
    // Every graph job's graph is kept in its slot; the tools are 4 and 5.
    GJ4Scene* game = rig.ViewportAt(2)->scene;
    // Fourteen slots, one for each kind 1 row in the table.
    for (int slot = 0; slot < 14; ++slot) {
        EXPECT_NE(rig.fight->GetGraph(slot), nullptr) << slot;
    }
    EXPECT_EQ(static_cast<j4Base*>(rig.fight->GetGraph(GBullFight::kCapoteGraph)), game->FindNode("CAPOTE"));
    EXPECT_EQ(static_cast<j4Base*>(rig.fight->GetGraph(GBullFight::kMuletaGraph)), game->FindNode("MULETA"));
    EXPECT_NE(rig.fight->GetTorero(), nullptr);
    EXPECT_NE(rig.fight->GetBull(), nullptr);
    EXPECT_NE(rig.fight->GetPicador(), nullptr);
    EXPECT_NE(rig.fight->GetBullBlood(), nullptr);
    EXPECT_NE(rig.fight->GetBullSkin(), nullptr);
    ASSERT_NE(rig.fight->GetScoreCard(), nullptr);

    // A reload: only the new ring, the scene and the people stay.
    std::vector<j4Graph*> kept;
    // The raw pointers are remembered so that the reload can be checked for identity: the same
    // graph objects must still be there, not merely equal ones loaded again.
    for (int slot = 0; slot < 14; ++slot) {
        kept.push_back(rig.fight->GetGraph(slot));
    }
    GTercio1* tercio = rig.fight->GetTercio1();
    GCeremony* paseillo = rig.fight->GetCeremony(GBullFight::kPaseillo);
    GBullRing* ring = rig.fight->GetBullRing();
    // Passing false keeps the scene and the people for the next start, where true would drop them
    // as well. The ring file is changed only after this release, so the old ring goes before the
    // new one is named.
    ASSERT_TRUE(rig.fight->Release(false));
    rig.player.SetBullRingFile("MO_TER_RONDA.GRF");
    ASSERT_TRUE(rig.Start());
    // One ring graph plus nine steps. The list covers the latest start only; were it to
    // accumulate, it would hold 34 rows here.
    ASSERT_EQ(rig.jobs.size(), 10u);
    EXPECT_EQ(rig.jobs[0].kind, 1);
    EXPECT_EQ(rig.jobs[0].category, 2);
    EXPECT_EQ(rig.jobs[0].file, "MO_TER_RONDA.GRF");
    EXPECT_EQ(rig.jobs[0].group, "BULLRING");
    EXPECT_EQ(rig.jobs[0].label, "Plaza");
    expectSteps(1);
    for (int slot = 0; slot < 14; ++slot) {
        // Slot 1 holds the ring's graph, which the reload replaces. Its address is not compared at
        // all, because a new object may happen to land on the old one's address.
        if (slot != 1) {
            EXPECT_EQ(rig.fight->GetGraph(slot), kept[static_cast<std::size_t>(slot)]) << slot;
        }
    }
    EXPECT_EQ(rig.fight->GetTercio1(), tercio);
    EXPECT_EQ(rig.fight->GetCeremony(GBullFight::kPaseillo), paseillo);
    EXPECT_EQ(rig.fight->GetBullRing(), ring);
    EXPECT_EQ(game->FindNode("Torero688") != nullptr, true) << "the peons stay";
    ASSERT_NE(rig.fight->GetScoreCard(), nullptr);
    // The card's ring number follows the ring file: 21 for MO_TER_RONDA.GRF here, 7 for
    // MO_PRI_MADRID.GRF in the card test below.
    EXPECT_EQ(rig.fight->GetScoreCard()->GetRing(), 21u);
}

// The extension is what follows the first dot. If it is GRF in any case, the result is the archive
// in the given folder with the extension in capitals. Otherwise it is a folder under Clips named
// by the part before the dot, so "Rirezi.tar.grf" gives Clips\Rirezi\, its extension being
// "tar.grf". A null name, one without a dot, or one holding a separator or ".." gives an empty
// string.
TEST(CorridaLoad, ClipFoldersOfActorFiles)
{
    testkit::FakeSystem system;
    system.folder = "/base/";
    GDataPath paths(system);
    struct Case {
        const char* file;
        std::string folder;
    };
    const Case cases[] = {
        {"MO_TORERO_01.GRF", paths.MakeDataPath("Toreros\\MO_TORERO_01.GRF")},
        {"Mo_Torero_01.grf", paths.MakeDataPath("Toreros\\Mo_Torero_01.GRF")},
        {"Rirezi.abc", paths.MakeDataPath("Clips\\Rirezi\\")},
        {"Rirezi.tar.grf", paths.MakeDataPath("Clips\\Rirezi\\")},
        {"Rirezi", ""},
        {"..\\..\\Rirezi.GRF", ""},
        {"a/b.abc", ""},
        {"a..b", ""},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GBullFight::ClipFolderOf(paths, "Toreros\\", c.file), c.folder) << (c.file ? c.file : "null");
    }
}

// Takes one file away per case and checks how far the load got. A missing graph file or a failing
// Plaza step leaves neither torero nor bull, while a failure in Toro or LittleIU comes after both
// were made. In each case the full release has to cope with the half-built corrida, and the same
// rig must then start again.
TEST(CorridaLoad, EachStepFailsWithoutWhatItNeedsAndReleasesClean)
{
    struct Case {
        const char* what;
        std::vector<std::string> leaveOut;
        bool torero, bull;  // made before the failure
    };
    const Case cases[] = {
        {"camera scene", {"Misc/MO_Camera.GRF"}, false, false},
        {"muleta", {"Trastos/MO_Muleta_01.GRF"}, false, false},
        {"sand circles (Plaza)", {"BitMaps/SandCircles.GRF"}, false, false},
        {"torero", {"Toreros/MO_TORERO_01.GRF"}, false, false},
        {"coats (Toro)", {"BitMaps/BULLSKINS.GRF"}, true, true},
        {"display (LittleIU)", {"Interface/MO_LittleUI.GRF"}, true, true},
        {"bull's window (LittleIU)", {"Interface/MO_GUI#027.GRF"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataView view(c.leaveOut);
        CorridaRig rig(Real("MO_PRI_MADRID.GRF", view.Base()));
        EXPECT_FALSE(rig.Start());
        EXPECT_EQ(rig.fight->GetTorero() != nullptr, c.torero);
        EXPECT_EQ(rig.fight->GetBull() != nullptr, c.bull);
        EXPECT_TRUE(rig.fight->Release(true));
        EXPECT_EQ(rig.fight->GetTorero(), nullptr);
        EXPECT_EQ(rig.fight->GetBullRing(), nullptr);
        // The same controller then builds the corrida on the whole data.
        UseData(rig, testkit::CorridaDataBase());
        EXPECT_TRUE(rig.Start());
        EXPECT_TRUE(rig.RunUntilState(2, 5));
    }
}

TEST(CorridaLoad, UnknownRingStopsAtThePlazaStep)
{
    // A ring graph under a name no ring id knows.
    DataView view({}, {});
    // The folder is already there from the view's constructor. With the link in place the ring's
    // graph can be found, so the load gets past the graph jobs and fails only where the file name
    // has to yield a ring id.
    fs::create_symlink(testkit::CorridaDataBase() / "Data" / "BullRings" / "MO_PRI_MADRID.GRF",
                       view.File("BullRings/MO_NOWHERE.GRF"));
    CorridaRig rig(Real("MO_NOWHERE.GRF", view.Base()));
    EXPECT_FALSE(rig.Start());
    EXPECT_EQ(rig.fight->GetScoreCard(), nullptr);
    EXPECT_EQ(rig.fight->GetTorero(), nullptr) << "no step after Plaza ran";
    EXPECT_EQ(rig.fight->GetBull(), nullptr);
    EXPECT_TRUE(rig.fight->Release(true));
}

// Blood is optional: the start still succeeds and the bull keeps his skin. Contrast the missing
// BULLSKINS.GRF above, which stops the load.
TEST(CorridaLoad, MissingBloodLeavesTheCorridaWithoutBlood)
{
    DataView view({"BitMaps/BullBlood.GRF"});
    CorridaRig rig(Real("MO_PRI_MADRID.GRF", view.Base()));
    EXPECT_TRUE(rig.Start());
    EXPECT_EQ(rig.fight->GetBullBlood(), nullptr);
    EXPECT_NE(rig.fight->GetBullSkin(), nullptr);
}

TEST(CorridaLoad, FeaturesAreSetAndUndone)
{
    // The second name is in lower case, so ring names must be recognised whatever their case. It
    // is also the ring that gets no lens flare.
    for (const char* ring : {"MO_PRI_MADRID.GRF", "mo_pri_sansebastian.grf"}) {
        SCOPED_TRACE(ring);
        CorridaRig rig(Real(ring));
        rig.config.SetGraphicsFeatures(true, true, true, true);
        rig.config.SetGameFeatures(true, true, true);
        ASSERT_TRUE(rig.Start());
        GJ4ShadowSceneGraph* shadows = rig.ViewportAt(2)->scene->graph;
        ASSERT_NE(shadows, nullptr);
        // 20 is two bits, 16 and 4, and both must be set, hence the comparison with 20 instead of
        // with zero. After the release both must be clear.
        EXPECT_EQ(shadows->shadowFlags & 20u, 20u);
        EXPECT_NE(shadows->passMask & GJ4ShadowSceneGraph::kParticlePass, 0u);
        EXPECT_TRUE(shadows->bumpMaps);
        EXPECT_EQ(shadows->GetLensFlare() != nullptr, std::string(ring) == "MO_PRI_MADRID.GRF");
        j4Base* foco = rig.ViewportAt(2)->scene->FindNode("FOCO");
        // Counting, rather than searching, also catches the light being registered twice.
        EXPECT_EQ(std::count(shadows->shadowLights.begin(), shadows->shadowLights.end(), foco), 1);
        EXPECT_NE(shadows->standsRoot, nullptr);

        // This release keeps the scene, so the shadow graph pointer taken before it can still be
        // read below. The light is only compared by address.
        ASSERT_TRUE(rig.fight->Release(false));
        EXPECT_EQ(shadows->shadowFlags & 20u, 0u);
        EXPECT_EQ(shadows->passMask & GJ4ShadowSceneGraph::kParticlePass, 0u);
        EXPECT_FALSE(shadows->bumpMaps);
        EXPECT_EQ(shadows->GetLensFlare(), nullptr);
        EXPECT_EQ(std::count(shadows->shadowLights.begin(), shadows->shadowLights.end(), foco), 0);
        EXPECT_EQ(shadows->standsRoot, nullptr);
    }
}

TEST(CorridaLoad, ToreroTakesTheBuiltInValuesWithoutRireziIni)
{
    DataView view({"RIREZI.INI"});
    CorridaRig rig(Real("MO_PRI_MADRID.GRF", view.Base()));
    ASSERT_TRUE(rig.Start());
    auto* torero = dynamic_cast<DAvezod*>(rig.fight->GetTorero());
    ASSERT_NE(torero, nullptr);
    DAvezodData& data = torero->Data();
    EXPECT_FLOAT_EQ(data.stabilizeSpeed, 1.0f);
    EXPECT_EQ(data.lifeDec, 16);
    EXPECT_FLOAT_EQ(data.trapoDist, -0.12f);
    EXPECT_FLOAT_EQ(data.locatorSpeed, 1.4f);
    EXPECT_EQ(data.records.olivo.name, "Olivo");
    // The kneeling row: no name, half and all of the first number for the
    // four walks, the second for the two turns.
    for (const DAvezodClip& clip : data.records.kneeWalk) {
        // The built-in pair is 0.01 and 0.04: the walks get 0.01 / 2 = 0.005 and 0.01, the turns
        // 0.04 twice.
        EXPECT_FLOAT_EQ(clip.f1, 0.005f);
        EXPECT_FLOAT_EQ(clip.f2, 0.01f);
    }
    for (const DAvezodClip& clip : data.records.kneeTurn) {
        EXPECT_FLOAT_EQ(clip.f1, 0.04f);
        EXPECT_FLOAT_EQ(clip.f2, 0.04f);
    }
    // The peons' clips come from their own archives.
    for (int k = 1; k <= 3; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "Peon_Anim_%d", k);
        auto* peon = static_cast<j4AnimationManager*>(rig.ViewportAt(2)->scene->FindNodeByName(name));
        ASSERT_NE(peon, nullptr);
        char file[32];
        std::snprintf(file, sizeof file, "Toreros\\MO_Peon_%02d.GRF", k);
        EXPECT_EQ(peon->ClipDirectory, rig.paths.MakeDataPath(file)) << k;
    }
}

// The bull loads each clip from its archive the first time it plays it;
// without the archive its wander and charges would run in place.
TEST(CorridaLoad, TheBullsClipsLoadFromItsArchive)
{
    CorridaRig rig(Real());
    ASSERT_TRUE(rig.Start());
    auto* bull = dynamic_cast<GBull*>(rig.fight->GetBull());
    ASSERT_NE(bull, nullptr);
    j4AnimationManager* clips = bull->AnimController()->GetManager();
    // Goes through the bull's own clip table, so a row added there is covered without a change
    // here. A negative index means the clip was not found.
    for (const GBullClipEntry& row : bull->Context().clipTable) {
        EXPECT_GE(clips->FindClip(row.name.c_str()), 0) << row.name;
    }
}

// The ring's boards for the bull close it all round: from anywhere inside,
// whatever way the bull faces, its ring-entry test meets them (so the
// picador rides out when his time comes); outside the boards it does not.
TEST(CorridaLoad, TheBullIsInsideTheBoardsFromAnywhereInTheRing)
{
    CorridaRig rig(Real());
    ASSERT_TRUE(rig.Start());
    auto* bull = dynamic_cast<GBull*>(rig.fight->GetBull());
    ASSERT_NE(bull, nullptr);
    struct Case {
        float x, z, yaw;
        bool inside;
    };
    // The Madrid ring's boards stand 17.5 from its centre.
    const Vector3D origin = rig.fight->GetBullRing()->GetBullOrigin()->GetWorldPosition();
    // The distance from the centre decides, not the yaw: (10, 8) lies about 12.8 out and (-15, 0)
    // 15, both within 17.5, while (0, -30) and (25, 25), about 35.4 out, lie beyond. The bull's
    // own starting point must count as inside too.
    const Case cases[] = {{0, 0, 0, true},         {10, 8, 0.7f, true},   {-15, 0, 1.57f, true},
                          {0, 14, 3.0f, true},     {origin.x, origin.z, 3.14f, true},
                          {0, -30, 0, false},      {25, 25, 2.0f, false}};
    for (const Case& c : cases) {
        j4Transform* node = bull->GetNode();
        node->SetTranslate({c.x, 0, c.z});
        node->SetRotate({0, c.yaw, 0});
        // The order matters: the local matrix is rebuilt from the new position and yaw, then the
        // world transform from it and the parent's matrix, and only then is the bull asked.
        node->UpdateLocalMatrix();
        // The box starts inside out, so the first bounds merged into it would replace both
        // corners. It is only there for the call and is not read afterwards.
        j4BoundingBox bounds{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
        node->UpdateWorldTransform(node->GetParentWorldMatrix(), bounds, true);
        EXPECT_EQ(bull->IsGateAhead(), c.inside) << c.x << ", " << c.z << " facing " << c.yaw;
    }
}

TEST(CorridaLoad, RireziIniIsReadNotWrittenAndItsValuesStay)
{
    // The text mixes what the reader must accept: a comment, another section, a section and key in
    // lower case, blanks around a key and its value, an "f" after numbers and an unknown key. 16.9
    // is cut to 16, not rounded to 17. KNEES gives the walks 0.2 / 2 = 0.1 and 0.2, and the turns
    // 0.6.
    const std::string text =
        "; the player's own file\r\n[GENERAL]\r\nTESTMODE=0\r\n\r\n[rirezi]\r\n  life_dec = 16.9\r\n"
        "KNEES=Rodillas,0.2f,0.6f\r\nOLIVO=OlivoB\r\nUNKNOWN=1\r\n";
    DataView view({}, {{"RIREZI.INI", text}});
    CorridaRig rig(Real("MO_PRI_MADRID.GRF", view.Base()));
    ASSERT_TRUE(rig.Start());
    EXPECT_EQ(ReadAll(view.File("RIREZI.INI")), text);
    auto* torero = dynamic_cast<DAvezod*>(rig.fight->GetTorero());
    ASSERT_NE(torero, nullptr);
    EXPECT_EQ(torero->Data().lifeDec, 16);
    EXPECT_EQ(torero->Data().records.olivo.name, "OlivoB");
    for (const DAvezodClip& clip : torero->Data().records.kneeWalk) {
        EXPECT_EQ(clip.name, "Rodillas");
        EXPECT_FLOAT_EQ(clip.f1, 0.1f);
        EXPECT_FLOAT_EQ(clip.f2, 0.2f);
    }
    EXPECT_FLOAT_EQ(torero->Data().records.kneeTurn[1].f1, 0.6f);

    // The next corrida's file lacks the keys: the values read stay.
    ASSERT_TRUE(rig.fight->Release(false));
    // The view wrote this file itself, so removing it leaves the generated data alone.
    fs::remove(view.File("RIREZI.INI"));
    ASSERT_TRUE(rig.Start());
    // The torero is fetched again instead of relying on the pointer from before the release.
    torero = dynamic_cast<DAvezod*>(rig.fight->GetTorero());
    ASSERT_NE(torero, nullptr);
    // The built-in kneeling row has no name, so finding "Rodillas" shows that the values were not
    // reset to the defaults.
    EXPECT_EQ(torero->Data().records.kneeWalk[0].name, "Rodillas");
    EXPECT_FALSE(fs::exists(view.File("RIREZI.INI"))) << "reading made no file";
}

TEST(CorridaLoad, ReleaseFreesHeldCardsAndRunningCeremonies)
{
    CorridaRig rig(Real());
    ASSERT_TRUE(rig.Start());
    // A card handed over is the caller's after the release.
    std::unique_ptr<GScoreCard> card = rig.fight->TakeScoreCard();
    ASSERT_NE(card, nullptr);
    rig.fight->SetScoreCard(nullptr);
    // The paseillo is running when the corrida goes.
    ASSERT_TRUE(rig.RunUntilState(2, 3));
    // The ceremony object outlives a release without the full flag, so this pointer serves again
    // after the next start. It is not used once the full release has run.
    GCeremony* paseillo = rig.fight->GetCeremony(GBullFight::kPaseillo);
    ASSERT_TRUE(paseillo->IsLoaded());
    ASSERT_TRUE(rig.fight->Release(false));
    EXPECT_FALSE(paseillo->IsLoaded());
    EXPECT_EQ(card->GetRing(), 7u);

    // The next corrida plays its paseillo again; its card, still held, goes
    // with the full release.
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.RunUntilState(2, 3));
    EXPECT_TRUE(paseillo->IsLoaded());
    EXPECT_TRUE(paseillo->IsPlaying());
    ASSERT_NE(rig.fight->GetScoreCard(), nullptr);
    ASSERT_TRUE(rig.fight->Release(true));
    EXPECT_EQ(rig.fight->GetState(), 1);
    EXPECT_EQ(rig.ViewportAt(2)->scene->FindNode("PEON1"), nullptr) << "the people's graphs went too";

    // A first build again: one state table, the corrida moves as before.
    ASSERT_TRUE(rig.Start());
    // The full release dropped the people's graphs, so the list is back to its full length instead
    // of the ten jobs of a reload.
    EXPECT_EQ(rig.jobs.size(), 24u);
    EXPECT_TRUE(rig.RunUntilState(2, 3));
}

}  // namespace
