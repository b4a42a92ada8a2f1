/*
 * Tells which actors of the fight lie within a viewport camera's view. ViewOfActors picks the
 * camera, raises a point above each actor's node and passes it to InCameraView, which tests it in
 * camera space. Only that single point is tested, so an object standing in between does not count.
 */
#include "testkit/ActorsInView.h"

#include <cmath>

#include "engine/core/Matrix.h"
#include "engine/core/j4Camera.h"
#include "engine/core/j4Transform.h"
#include "game/corrida/GBullFight.h"
#include "game/corrida/GCorridaBull.h"
#include "game/corrida/GCorridaPicador.h"
#include "game/corrida/GCorridaTorero.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4Viewport.h"

namespace testkit {

bool InCameraView(const j4Camera& camera, const Vector3D& world)
{
    // The inverse of the camera's world matrix brings the point into camera space, where the
    // camera sits at the origin.
    const Vector3D p = Matrix4D::TransformPoint(Matrix4D::Inverse(camera.WorldTransformMatrix), world);
    // In front: beyond the near distance along -Z, short of the far one.
    const float depth = -p.z;
    if (depth <= std::fabs(camera.ZNear) || depth >= std::fabs(camera.ZFar)) {
        return false;
    }
    // The fields of view are full angles in degrees; half of one, in radians, gives the slope of
    // the view's edge. At 90 degrees the slope is 1, so at depth 10 x may run from -10 to 10,
    // edges included.
    const float slopeX = std::tan(camera.HorizontalFOV * 0.5f * 0.017453292f);
    const float slopeY = std::tan(camera.VerticalFOV * 0.5f * 0.017453292f);
    return std::fabs(p.x) <= slopeX * depth && std::fabs(p.y) <= slopeY * depth;
}

j4Camera* ViewportCamera(const GJ4Viewport& viewport)
{
    j4Camera* camera = viewport.GetCamera();
    if (camera == nullptr && viewport.scene != nullptr) {
        camera = viewport.scene->GetCamera();
    }
    return camera;
}

namespace {

Vector3D Above(const j4Transform* node, float height)
{
    // Elements 12 to 14 hold the node's world position. The height is added along world Y, however
    // the node is turned.
    const float* m = node->WorldTransformMatrix.m;
    return {m[12], m[13] + height, m[14]};
}

}  // namespace

ActorsInView ViewOfActors(GBullFight& fight, const GJ4Viewport& viewport)
{
    ActorsInView seen;
    j4Camera* camera = ViewportCamera(viewport);
    if (camera == nullptr) {
        return seen;
    }
    seen.camera = true;
    if (GCorridaTorero* torero = fight.GetTorero()) {
        if (GJ4ObjBase* body = torero->GetMainObject(); body != nullptr && body->GetNode() != nullptr) {
            seen.torero = InCameraView(*camera, Above(body->GetNode(), 1.0f));
        }
    }
    if (GCorridaBull* bull = fight.GetBull()) {
        if (j4Transform* node = bull->GetNode()) {
            seen.bull = InCameraView(*camera, Above(node, 1.0f));
        }
    }
    if (GCorridaPicador* picador = fight.GetPicador()) {
        // His parts are hidden while he waits outside; the lance shows with him.
        GJ4ObjBase* lance = picador->GetPuya();
        GJ4ObjBase* body = picador->GetMainObject();
        if (lance != nullptr && lance->GetNode() != nullptr && body != nullptr && body->GetNode() != nullptr) {
            // Visibility comes from the lance, the position from the body.
            seen.picadorInRing = lance->GetNode()->Visible != 0;
            seen.picador = seen.picadorInRing && InCameraView(*camera, Above(body->GetNode(), 2.0f));
        }
    }
    return seen;
}

}  // namespace testkit
