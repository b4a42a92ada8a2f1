/*
 * Simulates the input devices from a test's FakeInput, which every system and device here reaches
 * through one shared cell holding a pointer to it. Install puts a back-end in force that makes a
 * FakeInputSystem, whose Create calls hand the cell on to each device. Devices keep no copy of the
 * test's states: a read first asks CanRead and then copies what FakeInput holds at that moment.
 * The cell outlives the FakeInput and holds null once that is gone, so the pointer in it is tested
 * before use and the calls then report failure.
 */
#include "platform/input_fake.h"

namespace plat {
namespace {

using Cell = std::shared_ptr<FakeInput*>;

// Common acquire bookkeeping; `flag` is the fake's record of this device.
class FakeDeviceState {
public:
    FakeDeviceState(Cell cell, bool FakeInput::*flag) : cell_(std::move(cell)), flag_(flag) {}

    // Null once the FakeInput is destroyed. GetState and Poll use the result unchecked only after
    // CanRead gave Ok, which rules null out.
    FakeInput* Fake() const { return *cell_; }
    bool Acquire()
    {
        FakeInput* fake = Fake();
        if (!fake)
            return false;
        // Counted before the failure switch is looked at, so refused attempts show up in
        // acquireCalls too.
        ++fake->acquireCalls;
        if (fake->failAcquire)
            return false;
        acquired_ = true;
        fake->*flag_ = true;
        return true;
    }
    void Unacquire()
    {
        // The device's own flag is cleared even when the fake is gone; only the fake's record
        // needs it alive.
        acquired_ = false;
        if (FakeInput* fake = Fake())
            fake->*flag_ = false;
    }
    // Ok, or why the device cannot be read now.
    InputResult CanRead() const
    {
        FakeInput* fake = Fake();
        if (!fake)
            return InputResult::Failed;
        if (!acquired_)
            return InputResult::NotAcquired;
        // Tested last, because TakeLostRead uses up a pending loss: reading an unacquired device
        // must not consume one. With lostReads = 2, two reads of an acquired device give InputLost
        // and the third gives Ok.
        if (fake->TakeLostRead())
            return InputResult::InputLost;
        return InputResult::Ok;
    }

private:
    Cell cell_;
    bool FakeInput::*flag_;
    bool acquired_ = false;
};

class FakeKeyboard final : public KeyboardDevice {
public:
    explicit FakeKeyboard(Cell cell) : state_(std::move(cell), &FakeInput::keyboardAcquired) {}
    bool Acquire() override { return state_.Acquire(); }
    void Unacquire() override { state_.Unacquire(); }
    InputResult GetState(KeyboardState& out) override
    {
        const InputResult result = state_.CanRead();
        if (result == InputResult::Ok)
            out = state_.Fake()->keys;
        return result;
    }

private:
    FakeDeviceState state_;
};

class FakeMouse final : public MouseDevice {
public:
    explicit FakeMouse(Cell cell) : state_(std::move(cell), &FakeInput::mouseAcquired) {}
    bool Acquire() override { return state_.Acquire(); }
    void Unacquire() override { state_.Unacquire(); }
    InputResult GetState(MouseState& out) override
    {
        const InputResult result = state_.CanRead();
        if (result != InputResult::Ok)
            return result;
        MouseState& live = state_.Fake()->mouseMotion;
        out = live;
        // Motion and wheel start over after a read, while the button bytes stay, as they are
        // states and not sums.
        live.x = live.y = live.z = 0;
        return result;
    }

private:
    FakeDeviceState state_;
};

class FakeJoystick final : public JoystickDevice {
public:
    explicit FakeJoystick(Cell cell) : state_(std::move(cell), &FakeInput::joystickAcquired) {}
    bool Acquire() override { return state_.Acquire(); }
    void Unacquire() override { state_.Unacquire(); }
    bool SetAxisRange(int32_t min, int32_t max) override
    {
        FakeInput* fake = state_.Fake();
        if (!fake || fake->failAxisRange || min >= max)
            return false;
        // Kept twice: min_ and max_ drive Map, and the fake's copies let a test see which range
        // was asked for. A refused range leaves both untouched.
        fake->rangeMin = min_ = min;
        fake->rangeMax = max_ = max;
        return true;
    }
    bool GetButtonCount(int& count) override
    {
        FakeInput* fake = state_.Fake();
        if (!fake || fake->failButtonCount)
            return false;
        count = fake->joystickButtons;
        return true;
    }
    InputResult Poll() override
    {
        // Poll goes through CanRead like GetState, so a Poll followed by a GetState can use up two
        // pending lost reads.
        const InputResult result = state_.CanRead();
        if (result == InputResult::Ok && !state_.Fake()->joystickAttached)
            return InputResult::InputLost;
        return result;
    }
    InputResult GetState(JoystickState& out) override
    {
        const InputResult result = state_.CanRead();
        if (result != InputResult::Ok)
            return result;
        const FakeInput& fake = *state_.Fake();
        out = fake.joystick;
        // The copy above brings the buttons; its axes are replaced by the mapped test values.
        out.x = Map(fake.joystickX);
        out.y = Map(fake.joystickY);
        return result;
    }

private:
    // Maps -1000 ... 1000 linearly onto min_ ... max_: with the range 0 ... 100, the value 500
    // gives 0 + 1500 * 100 / 2000 = 75. The product is taken in 64 bits because a wide range times
    // 2000 overflows 32. With the initial range a value maps to itself.
    int32_t Map(int32_t value) const
    {
        return static_cast<int32_t>(min_ + (int64_t{value} + 1000) * (int64_t{max_} - min_) / 2000);
    }

    FakeDeviceState state_;
    int32_t min_ = -1000;
    int32_t max_ = 1000;
};

class FakeInputSystem final : public InputSystem {
public:
    explicit FakeInputSystem(Cell cell) : cell_(std::move(cell)) {}

    std::unique_ptr<KeyboardDevice> CreateKeyboard() override
    {
        FakeInput* fake = *cell_;
        if (!fake || fake->failKeyboard)
            return nullptr;
        return std::make_unique<FakeKeyboard>(cell_);
    }
    std::unique_ptr<MouseDevice> CreateMouse() override
    {
        FakeInput* fake = *cell_;
        if (!fake || fake->failMouse)
            return nullptr;
        return std::make_unique<FakeMouse>(cell_);
    }
    std::unique_ptr<JoystickDevice> CreateFirstJoystick() override
    {
        FakeInput* fake = *cell_;
        if (!fake || !fake->joystickAttached)
            return nullptr;
        return std::make_unique<FakeJoystick>(cell_);
    }
    bool GetCursorPos(int32_t& x, int32_t& y) override
    {
        FakeInput* fake = *cell_;
        if (!fake || !fake->cursorKnown)
            return false;
        x = fake->cursorX;
        y = fake->cursorY;
        return true;
    }

private:
    Cell cell_;
};

}  // namespace

FakeInput::FakeInput() : self_(std::make_shared<FakeInput*>(this)) {}

// The cell is cleared first, so devices that outlive the fake find null instead of a dangling
// pointer. The earlier back-end is put back only if Install took it.
FakeInput::~FakeInput()
{
    *self_ = nullptr;
    if (installed_)
        SetInputBackend(std::move(previous_));
}

void FakeInput::Install()
{
    // A second Install would save this fake's own back-end as the previous one, and the destructor
    // would then restore that.
    if (installed_)
        return;
    installed_ = true;
    Cell cell = self_;
    // The lambda captures the cell and not `this`, so a copy of the back-end kept past the fake's
    // life just yields null.
    previous_ = SetInputBackend([cell]() -> std::unique_ptr<InputSystem> {
        FakeInput* fake = *cell;
        if (!fake || fake->failStart)
            return nullptr;
        return std::make_unique<FakeInputSystem>(cell);
    });
}

bool FakeInput::TakeLostRead()
{
    if (lostReads <= 0)
        return false;
    --lostReads;
    return true;
}

}  // namespace plat
