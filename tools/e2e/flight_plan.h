// The flight's plan: a loop over a dense group of stations around London,
// flown a hundredth of a degree at a time, and the answers of the download
// server, one for each press of "Get Now!", that change the weather of every
// station of the loop and, one time in three, misbehave.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "testing/loopback_http_server.h"

namespace vantrel::e2e {

struct RouteStation {
  const char* id;
  // In hundredths of a degree, the stand-in simulator's small step.
  int latitude;
  int longitude;
};

// The stations of the loop, in the order it passes them; only they have
// weather, so each has an area of its own. The loop starts and ends at the
// first.
const std::vector<RouteStation>& Route();

// A step of the stand-in's move pad: north or east by one hundredth of a
// degree, or back.
struct Step {
  int north = 0;
  int east = 0;
};
// The steps of the whole loop, station to station; at each step the way
// with more of it left goes first, so the track keeps near the straight line.
std::vector<Step> StepsOfLoop();

// What the server answers to a press of "Get Now!".
struct PlannedAnswer {
  std::string what;  // in words, for the summary
  testing::ScriptedAnswer answer;
  bool misbehaves = false;
};
// Press `number` (0 for the first load): new weather for every station of
// the loop, observed at `utc`; every third from the third on misbehaves.
PlannedAnswer AnswerOfPress(int number, const std::tm& utc);

}  // namespace vantrel::e2e
