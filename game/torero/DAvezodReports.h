#pragma once
// What the controllers report of the bull's results and of the run gauge.
class GEvent;
struct DAvezodData;

namespace DAvezodReports {
// The bull took the banderillas: the pair scores with the run's height
// class, the distance to the bull and the sticks the bull counted (its
// event's first word), which add to the running total.
void BanderillasPlaced(DAvezodData& data, const GEvent& bullEvent);
// The sword went in: the kill scores with the distance to the bull.
void SwordIn(DAvezodData& data);
// The run gauge while T_PASE1 is held: the hold polls of the matched input
// as a percentage of the gauge length, at most 100.
void RunProgress(DAvezodData& data, const GEvent& actionEvent);
}  // namespace DAvezodReports
