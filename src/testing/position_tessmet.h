// A simulator for tests that only tells where the aircraft is, and counts
// the weather calls it receives (there should be none where only a briefing
// is asked for).
#pragma once

#include <optional>
#include <string>

#include "simweather/tessmet.h"

namespace vantrel::testing {

class PositionTessmet final : public Tessmet {
 public:
  Result<void> Open() override {
    if (missing) return Error(*missing);
    return {};
  }
  double get_curr_lat() override { return latitude; }
  double get_curr_lon() override { return longitude; }
  double get_alt() override { return 0; }
  void upd_temps(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                 int32_t, double) override {
    ++weather_calls;
  }
  void upd_visib(double) override { ++weather_calls; }
  void upd_cloud1(int32_t, int32_t, double, int32_t, int32_t, int32_t,
                  double) override {
    ++weather_calls;
  }
  void upd_cloud2(int32_t, int32_t, double, int32_t, int32_t, int32_t,
                  double) override {
    ++weather_calls;
  }
  void upd_wind0(int32_t, int32_t, double, double, int32_t) override {
    ++weather_calls;
  }
  void upd_wind1(int32_t, double, int32_t, double, double, int32_t) override {
    ++weather_calls;
  }
  void upd_wind2(int32_t, double, int32_t, double, double, int32_t) override {
    ++weather_calls;
  }
  void upd_wind3(int32_t, double, int32_t, double, double, int32_t) override {
    ++weather_calls;
  }
  void upd_RainSnow(double, double) override { ++weather_calls; }

  std::optional<std::string> missing;
  double latitude = 0;
  double longitude = 0;
  int weather_calls = 0;
};

}  // namespace vantrel::testing
