#include "ingest/cloud_layers.h"

#include <cmath>
#include <optional>

#include "core/numbers.h"
#include "ingest/cloud_words.h"
#include "ingest/group_text.h"

namespace vantrel {

namespace {

using group_text::DropLast;
using group_text::Has;
using group_text::Last;

// Where a report gives no height: clear sky, or a height written as slashes.
constexpr int32_t kNoCeilingBase = 25000;
// Tops of layers with a known base lie this far above it, plus a draw.
constexpr int32_t kLayerDepth = 3400;

// The whole part of scale * r + offset for a fresh draw r in [0, 1). Worked
// in double so that r just below 1 never reaches the next whole number.
int32_t Draw(RandomSource& random, int32_t scale, int32_t offset) {
  const double r = static_cast<double>(random.Next());
  return static_cast<int32_t>(std::floor(scale * r + offset));
}

// The cloud type after the height says nothing about the layer's extent.
std::string_view WithoutCloudType(std::string_view group) {
  if (Has(group, "TCU")) group = DropLast(group, 3);
  if (Has(group, "CB")) group = DropLast(group, 2);
  if (Has(group, "CU")) group = DropLast(group, 2);
  return group;
}

// The base from the last three characters, in hundreds of feet.
void ReadBase(std::string_view group, int32_t& base) {
  const std::string_view digits = Last(group, 3);
  if (digits == "///") {
    base = kNoCeilingBase;
    return;
  }
  if (const std::optional<double> hundreds = ReadNumber(digits)) {
    if (const std::optional<int32_t> feet = ToInt32(*hundreds * 100)) {
      base = *feet;
    }
  }
}

// A layer's top: well above a known base, just above a missing one.
int32_t DrawTop(int32_t base, RandomSource& random) {
  if (base > 0 && base < kNoCeilingBase) {
    return base + kLayerDepth + Draw(random, 1000, 1);
  }
  return base + Draw(random, 1000, 200);
}

}  // namespace

void DecodeCloudLayer(std::string_view group, CloudLayer layer, WeatherRow& row,
                      RandomSource& random) {
  int32_t& base = layer == CloudLayer::kFirst ? row.cl1Base : row.cl2Base;
  int32_t& cover =
      layer == CloudLayer::kFirst ? row.Cl1Coverage : row.Cl2Coverage;
  group = WithoutCloudType(group);
  const uint8_t words = CloudWordsIn(group);
  if (words & kVerticalVisibility) {
    ReadBase(group, base);
    cover = 8;
  } else if (words & (kSkyClear | kClear)) {
    // Clear sky has no height; only the first layer says so with a high base.
    if (layer == CloudLayer::kFirst) {
      base = kNoCeilingBase;
    } else {
      ReadBase(group, base);
    }
    cover = 0;
  } else if (words & kFew) {
    ReadBase(group, base);
    cover = Draw(random, 2, 1);
  } else if (words & kScattered) {
    ReadBase(group, base);
    cover = Draw(random, 3, 3);
  } else if (words & kBroken) {
    ReadBase(group, base);
    cover = Draw(random, 2, 6);
  } else if (words & kOvercast) {
    ReadBase(group, base);
    cover = 8;
  }
}

void CompleteCloudTops(WeatherRow& row, RandomSource& random) {
  row.cl2Top = DrawTop(row.cl2Base, random);
  row.cl1Top = DrawTop(row.cl1Base, random);
  if (row.cl2Base > 0 && row.cl1Top > row.cl2Base) {
    row.cl1Top = row.cl2Base - 1;
  }
}

}  // namespace vantrel
