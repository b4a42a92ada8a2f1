#pragma once
// j4MELScript: the graph node that carries a script inside a graph file. It
// holds two script texts, Before and After, and when they belong to run.
// Only the OpenClose kind runs: its Before text runs once, the first time
// the node's time is set after it was made or read, against the script
// interpreter's graph. The texts are stored escaped, each on one line.
#include "engine/core/j4Base.h"

enum j4MELScriptType : std::int32_t {
    ScriptDemand = 0,
    ScriptOpenClose = 1,
    ScriptGUIOpenClose = 2,
    ScriptUIConfiguration = 3,
    ScriptSoftwareRender = 4,
    ScriptSoftwareFrameRender = 5,
};
extern const char* const j4MELScriptTypeNames[];

class j4MELScript : public j4Base {
    J4_NODE_TYPE(j4MELScript, j4TypeMELScript)
    J4_NODE_ATTRIBUTES(j4MELScript)

public:
    j4MELScript() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // Runs the Before text of an OpenClose script the first time only (once
    // more when that run fails); the node's times do not change.
    void SetTime(float time) override;
    // Section "MEL_SCRIPT_ATTRIBUTES".
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;

    std::int32_t ScriptType = ScriptDemand;
    j4String Before;
    j4String After;
    bool Pending = true;  // the Before text has not run yet

protected:
    ~j4MELScript() override = default;
};
