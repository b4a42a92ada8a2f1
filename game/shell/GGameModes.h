#pragma once
// The three game modes besides the career: a single corrida
// (GGameInterNational), a mano a mano of two players on one machine
// (GGameOne2One) and the bullfighting school (GGameSchool).
#include <array>
#include <memory>

#include "game/shell/GGameMode.h"

class GGameInterNational : public GGameMode {
public:
    GGameInterNational();
    ~GGameInterNational() override;

    bool Create() override;
    GPlayerSetup* GetPlayer(std::int32_t) override { return player_.get(); }
    bool SetPlayer(GPlayerSetup* player, std::int32_t) override;
    bool Command(std::int32_t code) override;
    bool Update() override;
    bool Release() override;

private:
    std::unique_ptr<GPlayerSetup> player_;
};

class GGameOne2One : public GGameMode {
public:
    GGameOne2One();
    ~GGameOne2One() override;

    bool Create() override;
    // Players and results are numbered 1 and 2.
    GPlayerSetup* GetPlayer(std::int32_t number) override;
    bool SetPlayer(GPlayerSetup* player, std::int32_t number) override;
    GScoreCard* GetPlayerResult(std::int32_t number) override;
    bool Command(std::int32_t code) override;
    bool Update() override;
    bool Release() override;

    // Whose turn it is: 0 or 1.
    std::int32_t GetCurrentPlayer() const { return current_; }

private:
    std::int32_t current_ = 0;
    std::array<std::unique_ptr<GPlayerSetup>, 2> players_;
    std::array<std::unique_ptr<GScoreCard>, 2> results_;
};

class GGameSchool : public GGameMode {
public:
    GGameSchool();
    ~GGameSchool() override;

    bool Create() override;
    GPlayerSetup* GetPlayer(std::int32_t) override { return player_.get(); }
    bool SetPlayer(GPlayerSetup* player, std::int32_t) override;
    // Selects the lesson of the pase (category, name).
    bool SetOption(std::int32_t value, const char* text) override;
    bool Command(std::int32_t code) override;
    bool Update() override;
    bool Release() override;

private:
    std::unique_ptr<GPlayerSetup> player_;
};
