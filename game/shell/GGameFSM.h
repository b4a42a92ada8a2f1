#pragma once
// GGameFSM: the small table-driven state machine of the game's long-lived
// controllers (the application flow, the corrida, the audience, the band and
// the president). States and events are plain integers chosen by the owner;
// each state holds a fixed number of (event, target) slots and the first
// matching slot wins. The owner keeps its own pending event and feeds it in
// once per frame.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class GFSMState {
public:
    // capacity slots, all empty; a capacity below 1 becomes 1.
    GFSMState(std::int32_t id, std::int32_t capacity);

    std::int32_t GetId() const { return id_; }
    // Fills the first empty slot; a full record, or a target of 0 (which
    // would read as an empty slot), changes nothing.
    void AddTransition(std::int32_t event, std::int32_t target);
    // The target of the first filled slot for event; the record's own id
    // when none matches (the scan ends at the first empty slot).
    std::int32_t NextState(std::int32_t event) const;

private:
    std::int32_t id_;
    std::vector<std::int32_t> events_;
    std::vector<std::int32_t> targets_;  // 0 marks an empty slot
};

class GGameFSM {
public:
    // 0 is "no state": a machine that starts there never moves.
    explicit GGameFSM(std::int32_t initialState) : current_(initialState) {}
    virtual ~GGameFSM() = default;
    GGameFSM(const GGameFSM&) = delete;
    GGameFSM& operator=(const GGameFSM&) = delete;

    // Takes the record under its id and returns null. When a record of that
    // id is held already the first one stays and the offered record is handed
    // back to the caller.
    std::unique_ptr<GFSMState> AddState(std::unique_ptr<GFSMState> state);
    // Moves by one event and returns the new current state. A halted machine
    // returns 0; a current state without a record halts the machine.
    std::int32_t ProcessEvent(std::int32_t event);
    std::int32_t GetState() const { return current_; }

private:
    std::map<std::int32_t, std::unique_ptr<GFSMState>> states_;
    std::int32_t current_;
};
