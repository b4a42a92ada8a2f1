// "Misc\MO_Camera.GRF": the root of the game scene. The corrida finds its
// camera rig here: "CAMERA" (moved by the camera follower) with the
// collision probe "Camera_collision1" and the view "persp" / "perspShape",
// the close-up camera "CAMERA_VIEWPORT" / "Persp_ViewPortShape", the
// sun "FOCO" whose first child "FOCOShape" is a spot light casting the
// shadows, and the scene's fog "envFogMaterial". Distances in metres.
#include "engine/core/j4Camera.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4EnvironmentFog.h"
#include "engine/render/j4Light.h"
#include "engine/render/j4SceneGraph.h"
#include "gamedata/Families.h"
#include "gamedata/GraphArchive.h"
#include "gamedata/SceneKit.h"

namespace gamedata {

namespace {

constexpr float kDegrees = 0.01745329252f;

void SetUpCamera(j4Camera& camera, float horizontalDegrees, float nearPlane, float farPlane)
{
    camera.SetAspectRatio(4.0f / 3.0f);
    camera.SetHorizontalFOV(horizontalDegrees);
    camera.ZNear = nearPlane;
    camera.ZFar = farPlane;
}

}  // namespace

bool BuildCameraGraph(DataSink& sink)
{
    const char* file = "Misc\\MO_Camera.GRF";
    Ref<j4SceneGraph> scene(new j4SceneGraph);
    scene->BindAttributeTable();
    scene->ActiveCameraName.Assign("perspShape");
    {
        GraphKit kit(*scene);
        // The rig starts behind the ring's centre at a man's eye height and
        // looks at it; the follower moves it from the first frame on. The
        // follower turns the rig's +Z to what it follows and a camera sees
        // along its own -Z, so the view is turned half a turn inside the rig
        // (and the rig half a turn to face the centre).
        auto* rig = kit.Add<j4Transform>("CAMERA");
        rig->Translate = {0.0f, 1.8f, 8.0f};
        rig->Rotate = {0.0f, 180.0f * kDegrees, 0.0f};
        auto* probe = kit.Add<j4Transform>("Camera_collision1", rig);
        probe->Translate = {0.0f, 0.0f, -0.5f};
        auto* persp = kit.Add<j4Transform>("persp", rig);
        persp->Rotate = {-8.0f * kDegrees, 180.0f * kDegrees, 0.0f};
        auto* view = kit.Add<j4Camera>("perspShape", persp);
        SetUpCamera(*view, 60.0f, 0.1f, 400.0f);
        view->Active = true;

        auto* closeUp = kit.Add<j4Transform>("CAMERA_VIEWPORT");
        closeUp->Translate = {0.0f, 4.0f, 20.0f};
        auto* closeUpView = kit.Add<j4Camera>("Persp_ViewPortShape", closeUp);
        SetUpCamera(*closeUpView, 30.0f, 0.1f, 400.0f);

        // The sun, pointing down: the shadows' light and the lens flare's
        // source. The flare's glow is sized by its distance, so it stands
        // far off and high over the stands' side (the shade falls from them
        // into the ring): near, its glow covered the view whenever a camera
        // looked its way.
        auto* foco = kit.Add<j4Transform>("FOCO");
        foco->Translate = {70.0f, 280.0f, -70.0f};
        foco->Rotate = {-90.0f * kDegrees, 0.0f, 0.0f};
        auto* spot = kit.Add<j4Light>("FOCOShape", foco);
        spot->LightType = LightSpot;
        spot->Color = {1.0f, 0.97f, 0.9f, 1.0f};
        spot->Intensity = 1.0f;
        spot->SpotConeAngle = 100.0f * kDegrees;
        spot->SpotPenumbraAngle = 10.0f * kDegrees;
        spot->On = true;

        auto* fog = kit.Add<j4EnvironmentFog>("envFogMaterial");
        fog->Color = {0.72f, 0.78f, 0.86f, 1.0f};
        fog->FogNearDistance = 80.0f;
        fog->FogFarDistance = 400.0f;
        fog->SaturationDistance = 400.0f;
        scene->RebuildLists();
    }
    return WriteSceneFile(sink, file, *scene);
}

}  // namespace gamedata
