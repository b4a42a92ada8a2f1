#pragma once
// The node a graph file carries under the name "GeneralAttributes" to switch
// scene-wide features: the occlusion map and the potentially visible sets
// (which the scene graph applies when it has read the file), vertex and
// dynamic lighting, shadow mapping, and the viewer resolution the scene was
// made for (carried in files; nothing acts on them yet).
#include <cstdint>

#include "engine/core/j4Base.h"

class j4GeneralAttributes : public j4Base {
    J4_NODE_TYPE(j4GeneralAttributes, j4TypeGeneralAttributes)
    J4_NODE_ATTRIBUTES(j4GeneralAttributes)

public:
    j4GeneralAttributes() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // The base section, then "GENERAL_ATTRIBUTES".
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    j4Base* Clone(j4Base* target) override;

    // Attributes 8 ("OcclusionMapActive") and 9 ("PVSActive").
    bool OcclusionMap = false;
    bool PVS = false;
    bool VertexLightingActive = false;
    bool DynamicLightingActive = true;
    bool ShadowMappingActive = true;
    std::uint16_t ViewerResolutionX = 640;
    std::uint16_t ViewerResolutionY = 480;

protected:
    ~j4GeneralAttributes() override = default;
};
