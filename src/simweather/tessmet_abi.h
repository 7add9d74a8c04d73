// The entry points of the simulator weather library `Tessmet` as the library
// exports them: C linkage, arguments by value, int a 32-bit signed integer.
//
// Both the binding that calls the library and the stand-in library that
// answers in place of the real one are written against these types, so a
// change of one signature breaks the build of both instead of the stack at run
// time.
#pragma once

#include <cstdint>

namespace vantrel::tessmet_abi {

extern "C" {
using GetCurrLatFn = double (*)();
using GetCurrLonFn = double (*)();
using GetAltFn = double (*)();
// Layers 0 to 3 as altitude and temperature pairs, then the pressure.
using UpdTempsFn = void (*)(int32_t, int32_t, int32_t, int32_t, int32_t,
                            int32_t, int32_t, int32_t, double);
using UpdVisibFn = void (*)(double);
// Base, top, coverage, deviation, cloud type, icing, turbulence.
using UpdCloudFn = void (*)(int32_t, int32_t, double, int32_t, int32_t, int32_t,
                            double);
// Depth, speed, direction, turbulence, gust.
using UpdWind0Fn = void (*)(int32_t, int32_t, double, double, int32_t);
// Base, top, speed, direction, turbulence, gust.
using UpdWindFn = void (*)(int32_t, double, int32_t, double, double, int32_t);
// Precipitation level, kind (1 rain, 2 snow).
using UpdRainSnowFn = void (*)(double, double);
}

}  // namespace vantrel::tessmet_abi
