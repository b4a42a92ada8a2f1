/*
 * Plays a career as a fixed list of videos, school steps and corridas with a minimum score.
 * GMC_START opens the profile, finds the player's step, plays the videos in its way and starts the
 * school or corrida it reaches. GMC_FINISH judges that step, and a passed one moves the index on,
 * normally storing it with the score card in the profile. schoolStep_, set while advancing, then
 * sends pause, update and finish to the school or the corrida. A false answer to GMC_FINISH means
 * that the career goes on.
 */
#include "game/shell/GGameRoadTriumph.h"

#include "framework/GApplication.h"
#include "framework/GPlatformFactory.h"
#include "framework/GVideo.h"
#include "framework/GWindow.h"
#include "game/records/GPlayerSetup.h"
#include "game/records/GScoreCard.h"
#include "game/records/GUserGameData.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GInterfaceBullFight.h"
#include "game/shell/GInterfaceEscuela.h"
#include "game/shell/GJ4Renderer.h"
#include "game/shell/GMediaFile.h"

// The text goes to the field its kind uses; a school step, or a null text, leaves both file names
// empty.
GRoadTriumphStep::GRoadTriumphStep(std::int32_t stepKind, std::int32_t minimum, const char* text)
    : kind(stepKind), minimumScore(minimum)
{
    if (kind == kVideo && text) {
        videoFile = text;
    } else if (kind == kCorrida && text) {
        bullRingFile = text;
    }
}

GGameRoadTriumph::GGameRoadTriumph() : GGameMode(GM_ROAD_TRIUMPH) {}
GGameRoadTriumph::~GGameRoadTriumph() = default;

void GGameRoadTriumph::AddStep(std::int32_t kind, std::int32_t minimumScore, const char* text)
{
    steps_.push_back(std::make_unique<GRoadTriumphStep>(kind, minimumScore, text));
}

bool GGameRoadTriumph::Create()
{
    player_ = NewPlayer();
    if (!player_) {
        return false;
    }
    using S = GRoadTriumphStep;
    struct Row {
        std::int32_t kind;
        std::int32_t minimum;
        const char* file;
    };
    // The profile stores a position in this table, so inserting, removing or reordering rows moves
    // saved careers to another step. The 33 rows have the indexes 0 to 32.
    static constexpr Row kCareer[] = {
        {S::kVideo, 0, "Llegada_Escuela.AVI"},        {S::kSchool, 1350, nullptr},
        {S::kVideo, 0, "Espontaneo.AVI"},             {S::kCorrida, 2000, "MO_TER_PORTATIL.GRF"},
        {S::kCorrida, 2000, "MO_TER_CHINCHON.GRF"},   {S::kVideo, 0, "Apartado.AVI"},
        {S::kCorrida, 2000, "MO_TER_MUDELA.GRF"},     {S::kCorrida, 2200, "MO_TER_RONDA.GRF"},
        {S::kVideo, 0, "Alternativa.AVI"},            {S::kCorrida, 2000, "MO_SEC_CACERES.GRF"},
        {S::kCorrida, 2200, "MO_SEC_MERIDA.GRF"},     {S::kCorrida, 2200, "MO_SEC_CADIZ.GRF"},
        {S::kCorrida, 2200, "MO_SEC_VALLADOLID.GRF"}, {S::kCorrida, 2200, "MO_SEC_PAMPLONA.GRF"},
        {S::kVideo, 0, "Llegada_a_la_fama.AVI"},      {S::kCorrida, 2000, "MO_PRI_ZARAGOZA.GRF"},
        {S::kCorrida, 2200, "MO_PRI_SANSEBASTIAN.GRF"}, {S::kCorrida, 2200, "MO_PRI_VALENCIA.GRF"},
        {S::kCorrida, 2200, "MO_PRI_BILBAO.GRF"},     {S::kCorrida, 2600, "MO_PRI_MADRID.GRF"},
        {S::kVideo, 0, "Vuelo.AVI"},                  {S::kCorrida, 2200, "MO_INT_PERU.GRF"},
        {S::kCorrida, 2200, "MO_INT_ECUADOR.GRF"},    {S::kCorrida, 2200, "MO_INT_MEXICO.GRF"},
        {S::kCorrida, 2200, "MO_INT_EEUU.GRF"},       {S::kCorrida, 2200, "MO_INT_TOKYO.GRF"},
        {S::kCorrida, 2200, "MO_INT_NIMES.GRF"},      {S::kVideo, 0, "Consecucion_de_la_fama.AVI"},
        {S::kCorrida, 2200, "MO_PRI_SEVILLA.GRF"},    {S::kCorrida, 2600, "MO_PRI_MADRID.GRF"},
        {S::kCorrida, 2000, "MO_PRI_BILBAO.GRF"},     {S::kCorrida, 2200, "MO_PRI_BARCELONA.GRF"},
        {S::kVideo, 0, "Corte_de_coleta.AVI"},
    };
    // Rows are appended, so a second Create without a Release between would double the career.
    for (const Row& row : kCareer) {
        AddStep(row.kind, row.minimum, row.file);
    }
    return true;
}

bool GGameRoadTriumph::SetPlayer(GPlayerSetup* player, std::int32_t)
{
    player_.reset(player);
    return false;
}

bool GGameRoadTriumph::Command(std::int32_t code)
{
    switch (code) {
    case GMC_START:
        return CommandStart();
    case GMC_RESUME:
    case GMC_PAUSE:
        return PauseOrResume(code, schoolStep_);
    case GMC_FINISH:
        return schoolStep_ ? FinishSchoolStep() : FinishCorridaStep();
    default:
        return true;
    }
}

bool GGameRoadTriumph::CommandStart()
{
    // Both flags first: a start that fails early must not leave those of
    // the previous game, which the flow reads to choose its message.
    leftFromPause_ = false;
    aborted_ = false;
    if (!player_) {
        return false;
    }
    player_->SetGameMode(GM_ROAD_TRIUMPH);
    if (!player_->OpenUserData()) {
        return false;
    }
    GUserGameData* profile = player_->GetUserData();
    // The step index belongs to one player; another player goes on from
    // his own profile's step.
    const std::string owner = profile ? profile->GetName() : "";
    if (owner != stepOwner_) {
        stepIndex_ = 0;
        stepOwner_ = owner;
    }
    // Index 0 also means that the step is not known yet and must be read from the profile. That is
    // why leaving or aborting a corrida sets it to 0: the next start goes back to the stored step.
    if (stepIndex_ == 0) {
        stepIndex_ = profile ? static_cast<std::int32_t>(profile->GetStep()) : 0;
    }
    bool school = false;
    // This also fails at the career's end. After the corrida at index 31 the next start plays the
    // video at 32, moves to 33 and finds no step left; leftFromPause_ is then set to mark this
    // kind of failed start.
    if (!AdvanceCareer(school)) {
        leftFromPause_ = true;
        return false;
    }
    leftFromPause_ = false;
    if (schoolStep_) {
        if (!StartSchool(player_.get())) {
            return false;
        }
        // Career mode is switched on only once the school runs; FinishSchoolStep switches it off
        // again on both of its paths.
        school_->SetCareerMode(true);
        return true;
    }
    if (!bullFight_) {
        return false;
    }
    player_->RandomBull();
    aborted_ = false;
    bullFight_->SetGameMode(GM_ROAD_TRIUMPH);
    // StartCorrida is not needed, as the mode id, the profile and the flags have been dealt with
    // above.
    return StartCorridaRun(player_.get());
}

bool GGameRoadTriumph::AdvanceCareer(bool& schoolStep)
{
    GUserGameData* profile = player_ ? player_->GetUserData() : nullptr;
    if (!profile || !profile->GetScoreBook()) {
        return false;
    }
    schoolStep_ = false;
    schoolStep = false;
    while (true) {
        if (stepIndex_ < 0 || static_cast<std::size_t>(stepIndex_) >= steps_.size()) {
            return false;
        }
        const GRoadTriumphStep& step = *steps_[stepIndex_];
        switch (step.kind) {
        case GRoadTriumphStep::kVideo:
            // The result is ignored, so a video that cannot be played does not hold up the career.
            PlayVideo(step.videoFile.c_str());
            ++stepIndex_;
            break;
        case GRoadTriumphStep::kCorrida:
            player_->SetBullRingFile(step.bullRingFile);
            return true;
        default:
            schoolStep_ = true;
            schoolStep = true;
            return true;
        }
    }
}

void GGameRoadTriumph::StoreStep()
{
    // Callers raise stepIndex_ first, so the profile holds the next step, not the one just passed.
    // They save the profile afterwards, once the card is counted too.
    if (GUserGameData* profile = player_ ? player_->GetUserData() : nullptr) {
        profile->SetStep(static_cast<std::uint32_t>(stepIndex_));
    }
}

bool GGameRoadTriumph::FinishSchoolStep()
{
    if (!school_) {
        return true;
    }
    // A school left early keeps its step and answers true, which stops the career run here.
    if (!school_->IsFinished()) {
        school_->SetCareerMode(false);
        school_->Stop();
        return true;
    }
    // The index moves on even without a card, but only a card gets the new step stored and saved.
    ++stepIndex_;
    if (std::unique_ptr<GScoreCard> card = school_->GetScoreCard()) {
        StoreStep();
        CountCard(player_.get(), std::move(card));
        if (player_) {
            player_->SaveUserData();
        }
    }
    school_->SetCareerMode(false);
    school_->Stop();
    return false;
}

bool GGameRoadTriumph::FinishCorridaStep()
{
    if (!bullFight_) {
        return true;
    }
    // A corrida in the last place ends the career without its card being counted: with 33 steps,
    // index 32 stops here (32 + 1 >= 33), while 31 goes on to be judged.
    if (steps_.empty() || static_cast<std::size_t>(stepIndex_) + 1 >= steps_.size()) {
        stepIndex_ = 0;
        bullFight_->Release(false);
        return true;
    }
    aborted_ = bullFight_->WasAborted();
    leftFromPause_ = bullFight_->IsPaused();
    if (aborted_ || leftFromPause_) {
        stepIndex_ = 0;
        bullFight_->Release(false);
        return true;
    }
    const GScoreCard* card = bullFight_->GetScoreCard();
    // No card counts as 0. For a minimum of 2000, a total of 1999 fails and 2000 passes, provided
    // the minimum work was done.
    const std::int32_t total = card ? card->Total() : 0;
    if (!bullFight_->MinimumWorkDone() || total < steps_[stepIndex_]->minimumScore) {
        // A failed corrida is reported as aborted even though the player did not leave it. The
        // index is neither raised nor stored, so the career does not move on.
        aborted_ = true;
        leftFromPause_ = false;
        bullFight_->AbortCorrida();
        return true;
    }
    ++stepIndex_;
    if (!card || !player_) {
        bullFight_->Release(false);
        return false;
    }
    StoreStep();
    // The card must leave the corrida before the release below, and enter the book before the
    // save.
    CountCard(player_.get(), bullFight_->TakeScoreCard());
    player_->SaveUserData();
    bullFight_->Release(false);
    return false;
}

bool GGameRoadTriumph::Update()
{
    if (schoolStep_) {
        if (school_) {
            school_->Update();
        }
    } else if (bullFight_) {
        bullFight_->Update();
    }
    return false;
}

bool GGameRoadTriumph::Release()
{
    // Create has to fill the list again before another start. The step index and its owner are
    // kept, so the same player goes on from there.
    steps_.clear();
    player_.reset();
    return true;
}

bool GGameRoadTriumph::PlayVideo(const char* file)
{
    // Only the application and the data path are required; the window and renderer are passed on
    // unchecked.
    if (!application_ || !dataPath_) {
        return false;
    }
    return PlayMediaFile(application_, window_, renderer_, dataPath_->GetVideosPath(file), true);
}
