/*
 * Loads the torero's tuning from a parameter table, charges a catch against his life and returns
 * the run-time fields to their starting values. ApplyParams takes a range of rows in ascending
 * order, and the kind of each row decides whether it lands in a scalar, a clip name or the clip
 * records. LoseLife then subtracts the loss that the table supplied. BuildToreroClipTable writes
 * the built-in records again, so table rows have to be applied after it, not before.
 */
#include "game/torero/DAvezodData.h"

#include <cmath>

#include "game/corrida/DAvezodParamTable.h"

namespace {

// A NaN fails every ordering comparison, so a speed limit or end fraction holding one could not be
// tested; infinities become 0 as well.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

void DAvezodTuning::ApplyParams(const DAvezodParamTable& table, std::size_t first, std::size_t last)
{
    using T = DAvezodParamTable;
    // Clamping last before the comparison also covers a first row past the table: with first at
    // kRows, last becomes kRows - 1 and nothing is applied.
    if (last >= T::kRows) last = T::kRows - 1;
    if (first > last) return;
    // Every row is read, so that a first row inside the range takes what the
    // rows before it leave.
    const auto rows = table.DecodeClips();
    for (std::size_t r = first; r <= last; ++r) {
        const DAvezodParamClip& row = rows[r];
        switch (T::KindOf(r)) {
        case T::Kind::Scalar: {
            const float v = Finite(table.Scalar(r));
            switch (r) {
            case T::kEstabilizeSpeed: stabilizeSpeed = v; break;
            case T::kBurladeroMinDist: burladeroMinDist = v; break;
            case T::kBurladeroAngle: burladeroAngle = v; break;
            case T::kBarreraMinDist: barreraMinDist = v; break;
            case T::kBarreraAngle: barreraAngle = v; break;
            case T::kMuerteRadius: muerteRadius = v; break;
            case T::kMuerteAngle: muerteAngle = v; break;
            case T::kTrapoDist: trapoDist = v; break;
            // The loss is an integer with its own accessor, so v is not used for it.
            case T::kLifeDec: lifeDec = table.LifeDec(); break;
            case T::kLocatorSpeed: locatorSpeed = v; break;
            default: break;
            }
            break;
        }
        case T::Kind::Name:
            if (row.hasName) *records.NameOfRow(r) = row.name;
            break;
        case T::Kind::Knees: {
            const float f1 = Finite(row.f1);
            const float f2 = Finite(row.f2);
            // One row serves every kneeling walk. An f1 of 0.8 gives a step of 0.4 and a top speed
            // of 0.8, while a kneeling turn takes f2 as both and so has no build-up.
            for (DAvezodClip& rec : records.kneeWalk) {
                rec.Set(row.hasName ? row.name : rec.name, f1 / 2.0f, f1, 0);
            }
            for (DAvezodClip& rec : records.kneeTurn) {
                rec.Set(row.hasName ? row.name : rec.name, f2, f2, 0);
            }
            break;
        }
        case T::Kind::Record: {
            DAvezodClip* rec = records.RecordOfRow(r);
            if (rec == nullptr) break;
            rec->Set(row.hasName ? row.name : rec->name, Finite(row.f1), Finite(row.f2), 0);
            break;
        }
        }
    }
}

// The return value is the nominal loss, not the change in life: with life 10 and lifeDec 20, life
// becomes 0 and 20 is returned.
std::int32_t DAvezodTuning::LoseLife()
{
    life -= lifeDec;
    if (life < 0) life = 0;
    if (life > 100) life = 100;
    return lifeDec;
}

DAvezodData::DAvezodData() = default;
DAvezodData::~DAvezodData() = default;

// Pointers are dropped without being freed. Life, the scalar parameters and what the corrida or
// school supplied, such as bull, follower and sounds, keep their values.
void DAvezodData::BuildToreroClipTable()
{
    records.BuildDefaults();
    lateralSpeed = forwardSpeed = turnSpeed = 0.0f;
    turnValues[0] = turnValues[1] = turnValues[2] = 0.0f;
    neckPitch = neckYaw = neckRoll = 0.0f;
    neckReturning = 0;
    bullAttacking = bullInFront = citeInProgress = citeAllowed = paseInProgress = paseAllowed = running = 0;
    runningDisabled = barreraTest = frozen = toolUpdate = colliding = adornoCredit = pasePlaying = 0;
    banderillasPlaced = 0;
    shelterResult = approachSide = 0;
    currentBurladero = nullptr;
    markPath.clear();
    blinkMarker = nullptr;
    blinkTimer = 0.0f;
    root = nullptr;
    rootObject = bodyObject = wideCollision = neckObject = swordObject = nullptr;
    collisions.clear();
    bodyShader = altBodyShader = nullptr;
    rightArm = leftArm = hat = nullptr;
    anim = nullptr;
    footprintRight = footprintLeft = banderillaRight = banderillaLeft = esclavina = swordAim = altBody = nullptr;
    blendMeshes[0] = blendMeshes[1] = blendMeshes[2] = nullptr;
    graphRoot = nullptr;
    walkRecords = runRecords = nullptr;
    turnRecords = nullptr;
    neutralNames = nullptr;
    tool = nullptr;
}
