// The counters of one load: rows stored by the first pass and rows finished by
// the second. Both start at 0 with every load.
#pragma once

#include <cstdint>

namespace vantrel {

struct LoadCounts {
  int32_t LoadedCount = 0;     // rows stored; the second pass divides by it
  int32_t ProcessedCount = 0;  // rows the second pass has finished
};

}  // namespace vantrel
