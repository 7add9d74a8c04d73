#include "core/cancel_token.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// A token that follows two others is set by either of them, and by itself,
// but never sets them: stopping one download leaves the other work alone.
TEST(CancelTokenTest, AFollowingTokenIsSetByEitherButSetsNeither) {
  for (int which = 0; which < 3; ++which) {
    CancelToken own;
    CancelToken all;
    CancelToken either(&own, &all);
    EXPECT_FALSE(either.Cancelled());
    if (which == 0) own.Cancel();
    if (which == 1) all.Cancel();
    if (which == 2) either.Cancel();
    EXPECT_TRUE(either.Cancelled()) << which;
    EXPECT_EQ(own.Cancelled(), which == 0) << which;
    EXPECT_EQ(all.Cancelled(), which == 1) << which;
  }
  CancelToken alone(nullptr, nullptr);
  EXPECT_FALSE(alone.Cancelled());
}

}  // namespace
}  // namespace vantrel
