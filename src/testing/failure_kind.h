// How a step ended, as one value a test's table can hold: no kind for a step
// that went through, the kind of its failure otherwise.
#pragma once

#include <optional>

#include "core/result.h"

namespace vantrel {

template <typename T>
std::optional<ErrorKind> FailureKind(const Result<T>& result) {
  if (result.ok()) return std::nullopt;
  return result.kind();
}

}  // namespace vantrel
