// The entry points of the simulator weather library `Tessmet` as the library
// exports them: C linkage, arguments by value, int a 32-bit signed integer.
//
// Both the binding that calls the library and the stand-in library that
// answers in place of the real one are written against these types, so a
// change of one signature breaks the build of both instead of the stack at run
// time.
#pragma once

#include <cstdint>

#if defined(_WIN32)
// The host product's own libraries use the Windows API convention; on 64-bit
// Windows the keyword is accepted and has no effect.
#define TESSMET_CALL __stdcall
#else
#define TESSMET_CALL
#endif

namespace vantrel::tessmet_abi {

extern "C" {
using GetCurrLatFn = double(TESSMET_CALL*)();
using GetCurrLonFn = double(TESSMET_CALL*)();
using GetAltFn = double(TESSMET_CALL*)();
// Layers 0 to 3 as altitude and temperature pairs, then the pressure.
using UpdTempsFn = void(TESSMET_CALL*)(int32_t, int32_t, int32_t, int32_t,
                                       int32_t, int32_t, int32_t, int32_t,
                                       double);
using UpdVisibFn = void(TESSMET_CALL*)(double);
// Base, top, coverage, deviation, cloud type, icing, turbulence.
using UpdCloudFn = void(TESSMET_CALL*)(int32_t, int32_t, double, int32_t,
                                       int32_t, int32_t, double);
// Depth, speed, direction, turbulence, gust.
using UpdWind0Fn = void(TESSMET_CALL*)(int32_t, int32_t, double, double,
                                       int32_t);
// Base, top, speed, direction, turbulence, gust.
using UpdWindFn = void(TESSMET_CALL*)(int32_t, double, int32_t, double, double,
                                      int32_t);
// Precipitation level, kind (1 rain, 2 snow).
using UpdRainSnowFn = void(TESSMET_CALL*)(double, double);
}

}  // namespace vantrel::tessmet_abi
