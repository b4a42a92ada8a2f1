#pragma once
// The frame timers: one program-wide table of high-resolution time stamps
// from which the scene clocks and the particle emitters measure elapsed time.
//
// The table is shared. Each scene graph calls InitTimerSlots once and
// FreeTimerSlots once; the table lives while any of them remains and while
// any slot is held, so one scene graph going away never pulls the table from
// under another or from under an emitter. A user releases its slot with
// ReleaseTimer before it goes. Thread-safe (graphs are read on a loader
// thread).
#include <cstdint>

// Creates the table with n slots, all free, when there is none; later calls
// keep the table as it is. Each call counts one user.
void InitTimerSlots(int32_t n);
// Takes a reading into the first free slot and returns its index; -1 when
// there is no table or every slot is in use.
int32_t StartTimer();
// Frees the slot; nothing for an index that holds no slot.
void ReleaseTimer(int32_t index);
// Seconds since the slot's previous reading (its start, its last lap or its
// restart), and stores a new reading; 0 for an index that holds no slot.
double LapTimer(int32_t index);
// Stores a new reading in the slot; nothing for an index that holds no slot.
void RestartTimer(int32_t index);
// Drops one user; the table goes when no user and no slot remain.
void FreeTimerSlots();

// The number of slots of the current table (0 without one).
int32_t TimerSlotCount();
