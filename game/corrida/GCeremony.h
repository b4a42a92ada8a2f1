#pragma once
// The five ceremonies of a corrida, each a cut scene on the game scene with
// its own script in "Scripts\": the opening parade, the lap of honour, the
// award of the trophies, the mules dragging the bull out and the torero
// carried out on shoulders. The script's ACTION words move the crowd, ask
// the president for his reverence or ring the mules' bells. Main thread
// only.
#include <cstdint>
#include <string>

#include "game/shell/GJ4CutScene.h"

class GBullRing;
class GDataPath;
class GInput;
class GJ4Scene;
class GJ4Viewport;
class GSoundManager;

class GCeremony : public GJ4CutScene {
public:
    ~GCeremony() override;

    // False when loaded already, without data path, or when the viewport has
    // no scene; else the cut scene's result on "Scripts\<script file>".
    bool Load(GJ4Viewport* viewport, GSoundManager* soundManager, GInput* input);
    // Plays, skippable by any key.
    bool Play() { return GJ4CutScene::Play(true); }
    // True once, when the loaded scene has ended; the script is unloaded so
    // the ceremony can be loaded again.
    bool HasFinished();
    // Stops a loaded ceremony and unloads its script, so that it can be
    // loaded again; false when none is loaded.
    bool Abandon();
    bool SetBullRing(GBullRing* ring);
    bool IsLoaded() const { return loaded_; }
    const char* ScriptFile() const { return scriptFile_; }

    // The words are matched upper-cased (a copy; the text stays).
    bool OnAction(const char* word) final;

protected:
    GCeremony(GDataPath* dataPath, const char* scriptFile);
    // The class's own words, given upper-cased.
    virtual bool OnWord(const std::string& word) = 0;
    // The audience's reaction; false without ring.
    bool React(std::int32_t event, std::int32_t share);

    GBullRing* ring_ = nullptr;
    GSoundManager* soundManager_ = nullptr;

private:
    using GJ4CutScene::Load;
    using GJ4CutScene::Play;

    bool loaded_ = false;
    GDataPath* dataPath_;
    GJ4Viewport* viewport_ = nullptr;
    GJ4Scene* scene_ = nullptr;
    const char* scriptFile_;
};

// "MOREAPPLAUSE" half the stands, "WELCOME" rising applause, "REVERENCE"
// the president's reverence.
class GPaseillo : public GCeremony {
public:
    explicit GPaseillo(GDataPath* dataPath) : GCeremony(dataPath, "PASEILLO.SCP") {}

protected:
    bool OnWord(const std::string& word) override;
};

// The three that only know "MOREAPPLAUSE" (applause from 95 % of the stands).
class GApplauseCeremony : public GCeremony {
protected:
    using GCeremony::GCeremony;
    bool OnWord(const std::string& word) override;
};

class GVueltaRuedo : public GApplauseCeremony {
public:
    explicit GVueltaRuedo(GDataPath* dataPath) : GApplauseCeremony(dataPath, "VUELTARUEDO.SCP") {}
};

class GEntregaPremios : public GApplauseCeremony {
public:
    explicit GEntregaPremios(GDataPath* dataPath) : GApplauseCeremony(dataPath, "ENTREGAPREMIOS.SCP") {}
};

class GSalidaHombros : public GApplauseCeremony {
public:
    explicit GSalidaHombros(GDataPath* dataPath) : GApplauseCeremony(dataPath, "SALIDAHOMBROS.SCP") {}
};

// "MOREHISSING" hissing, "CAMPANILLAS" the mules' bells.
class GSalidaMulillas : public GCeremony {
public:
    static constexpr std::int32_t kBellsSound = 0x10000A;
    explicit GSalidaMulillas(GDataPath* dataPath) : GCeremony(dataPath, "SALIDAMULILLAS.SCP") {}

protected:
    bool OnWord(const std::string& word) override;
};
