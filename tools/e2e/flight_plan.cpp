/*
 * Makes the flight's track and the server's answers by plain arithmetic, with no random part, so
 * the same press number and time give the same answer. Route's table feeds both: StepsOfLoop walks
 * it in order, and AnswerOfPress has Reports write a line for each station before it decides
 * whether Misbehaving gets the body.
 */
#include "flight_plan.h"

#include <cstdio>
#include <cstdlib>

namespace vantrel::e2e {

namespace {

using Kind = testing::ScriptedAnswer::Kind;

// The station's weather in the answer to press `number`: every value moves
// from one press to the next, so a station's weather always changes.
std::string Report(const RouteStation& station, int index, int number,
                   const std::string& utc) {
  static const char* kVisibility[] = {"9999", "7000", "5000", "3000"};
  static const char* kPresent[] = {"", " -RA", " RA", " BR", " -DZ", " SHRA"};
  static const char* kClouds[] = {"FEW020",        "SCT035", "BKN012 OVC030",
                                  "OVC008",        "BKN025", "SCT015 BKN040",
                                  "FEW045 SCT100", "BKN018"};
  // The remainder is taken before the multiplication by 10, so this gives 10 to 350 in tens: index
  // 1 at press 2 makes 7 + 22 = 29, so 300.
  const int direction = 10 + (index * 7 + number * 11) % 35 * 10;
  const int speed = 4 + (index * 3 + number * 5) % 22;
  const std::string gust =
      (index + number) % 4 == 0 ? "G" + std::to_string(speed + 10) : "";
  const int temperature = 2 + (index + 3 * number) % 12;
  const int dew = temperature - 1 - number % 3;
  // Runs from 995 to 1029; index 1 at press 2 makes 3 + 14 = 17, so 1012.
  const int pressure = 995 + (index * 3 + number * 7) % 35;
  char text[160];
  std::snprintf(text, sizeof text, "%s %sZ %03d%02d%sKT %s%s %s %02d/%02d Q%d",
                station.id, utc.c_str(), direction, speed, gust.c_str(),
                kVisibility[(index + number) % 4],
                kPresent[(2 * index + number) % 6],
                kClouds[(index + 3 * number) % 8], temperature, dew, pressure);
  return text;
}

std::string Reports(int number, const std::tm& utc) {
  char day_time[16], date[32];
  std::strftime(day_time, sizeof day_time, "%d%H%M", &utc);
  std::strftime(date, sizeof date, "%Y/%m/%d %H:%M", &utc);
  std::string body = std::string(date) + "\r\n";
  for (size_t i = 0; i < Route().size(); ++i) {
    body += Report(Route()[i], static_cast<int>(i), number, day_time) + "\r\n";
  }
  return body;
}

PlannedAnswer Misbehaving(int count, std::string body) {
  testing::ScriptedAnswer answer;
  // `count` is the press number divided by 3, so presses 2, 5, 8, 11 and 14 go through the five
  // cases in order and press 17 drips again.
  switch (count % 5) {
    case 0:
      answer.kind = Kind::kDrip;
      answer.body = std::move(body);
      answer.drip_piece = 24;
      answer.drip_interval = std::chrono::milliseconds(250);
      return {"the new weather, dripping 24 bytes every 250 ms", answer, true};
    // Only the text of the page speaks of 503; the status stays at ScriptedAnswer's default.
    case 1:
      answer.content_type = "text/html";
      answer.body =
          "<!DOCTYPE html>\n<html><head><title>503 Service Unavailable"
          "</title></head>\n<body><h1>Service Unavailable</h1></body></html>\n";
      return {"an HTML page", answer, true};
    case 2:
      answer.kind = Kind::kCloseHalfway;
      answer.body = std::move(body);
      return {"the new weather cut short half-way", answer, true};
    case 3:
      answer.status = 500;
      answer.body = "Internal Server Error\n";
      return {"a 500", answer, true};
    default:
      return {"an empty 200", answer, true};
  }
}

}  // namespace

const std::vector<RouteStation>& Route() {
  static const std::vector<RouteStation> kRoute = {
      {"EGKK", 5115, -18},  {"EGKB", 5132, 3},   {"EGKH", 5122, 72},
      {"EGMC", 5157, 70},   {"EGSS", 5188, 23},  {"EGGW", 5187, -37},
      {"EGUB", 5162, -108}, {"EGLF", 5128, -77}, {"EGLL", 5148, -45},
  };
  return kRoute;
}

std::vector<Step> StepsOfLoop() {
  std::vector<Step> steps;
  const std::vector<RouteStation>& route = Route();
  for (size_t i = 0; i < route.size(); ++i) {
    // The remainder leads from the last station back to the first, so the table must not repeat
    // the first at its end.
    const RouteStation& to = route[(i + 1) % route.size()];
    int north = to.latitude - route[i].latitude;
    int east = to.longitude - route[i].longitude;
    while (north != 0 || east != 0) {
      Step step;
      // A tie goes north. The first leg has 17 north and 21 east to go: four steps east bring both
      // to 17, then the two ways take turns, 38 steps in all.
      if (std::abs(north) >= std::abs(east)) {
        step.north = north > 0 ? 1 : -1;
        north -= step.north;
      } else {
        step.east = east > 0 ? 1 : -1;
        east -= step.east;
      }
      steps.push_back(step);
    }
  }
  return steps;
}

PlannedAnswer AnswerOfPress(int number, const std::tm& utc) {
  std::string body = Reports(number, utc);
  // Presses 0 and 1 answer well, press 2 is the first to misbehave, and two good answers follow
  // each bad one.
  if (number % 3 == 2) return Misbehaving(number / 3, std::move(body));
  testing::ScriptedAnswer answer;
  answer.body = std::move(body);
  return {"the new weather", answer, false};
}

}  // namespace vantrel::e2e
