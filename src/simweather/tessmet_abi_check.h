// The compile-time check of a Tessmet library against the interface the
// program binds: included by each library after its entry points, it fails
// the build when one of them has another type than the binding expects.
#pragma once

#include <type_traits>

#include "simweather/tessmet_abi.h"

namespace vantrel::tessmet_abi {
static_assert(std::is_same_v<decltype(&::get_curr_lat), GetCurrLatFn>);
static_assert(std::is_same_v<decltype(&::get_curr_lon), GetCurrLonFn>);
static_assert(std::is_same_v<decltype(&::get_alt), GetAltFn>);
static_assert(std::is_same_v<decltype(&::upd_temps), UpdTempsFn>);
static_assert(std::is_same_v<decltype(&::upd_visib), UpdVisibFn>);
static_assert(std::is_same_v<decltype(&::upd_cloud1), UpdCloudFn>);
static_assert(std::is_same_v<decltype(&::upd_cloud2), UpdCloudFn>);
static_assert(std::is_same_v<decltype(&::upd_wind0), UpdWind0Fn>);
static_assert(std::is_same_v<decltype(&::upd_wind1), UpdWindFn>);
static_assert(std::is_same_v<decltype(&::upd_wind2), UpdWindFn>);
static_assert(std::is_same_v<decltype(&::upd_wind3), UpdWindFn>);
static_assert(std::is_same_v<decltype(&::upd_RainSnow), UpdRainSnowFn>);
}  // namespace vantrel::tessmet_abi
