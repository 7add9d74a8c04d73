// The user's fixed replacements for parts of the reported weather, read once
// at start-up from temps.txt and winds.txt. A value of 0 means "no override"
// for that item; a group counts only when its file was read whole.
#pragma once

#include <cstdint>

namespace vantrel {

struct CustomWeather {
  // temps.txt: temperature layers 1 to 3, degrees as stored and feet.
  int16_t CustomT1Deg = 0;
  int32_t CustomT1Alt = 0;
  int16_t CustomT2Deg = 0;
  int32_t CustomT2Alt = 0;
  int16_t CustomT3Deg = 0;
  int32_t CustomT3Alt = 0;

  // winds.txt: an upper limit of the surface speed, then the speed and
  // direction of wind layers 1 to 3, knots and degrees.
  int16_t CustomW0SpdLimit = 0;
  int16_t CustomW1Spd = 0;
  int16_t CustomW1Dir = 0;
  int16_t CustomW2Spd = 0;
  int16_t CustomW2Dir = 0;
  int16_t CustomW3Spd = 0;
  int16_t CustomW3Dir = 0;

  bool CustomTempInUse = false;
  bool CustomWindInUse = false;
};

}  // namespace vantrel
