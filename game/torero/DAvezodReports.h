#pragma once
// What the banderillas controller reports of the run gauge.
class GEvent;
struct DAvezodData;

namespace DAvezodReports {
// The run gauge while T_PASE1 is held: the hold polls of the matched input
// as a percentage of the gauge length, at most 100.
void RunProgress(DAvezodData& data, const GEvent& actionEvent);
}  // namespace DAvezodReports
