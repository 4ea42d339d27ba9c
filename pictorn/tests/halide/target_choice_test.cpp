// Each pipeline picks one of its compiled targets at run time: on its first
// call it asks the runtime which target features the processor has, and
// keeps that choice.
#include <gtest/gtest.h>

#include "pictorn_halide/pipelines.h"
#include "target_choice.h"
#include "test_support.h"

namespace {

using pictorn_halide_test::Image;

TEST(TargetChoice, PipelinesAskWhichTargetTheProcessorRuns) {
  Image<uint8_t> src({16, 8, 3}), dst({5, 4, 3});
  src.FillRandom(3);
  ASSERT_EQ(resize_image_bilinear(src.buf(), 16, 8, 3, 5, 4, 3, dst.buf()), 0);
  EXPECT_GT(pictorn_halide_test::TargetFeatureQueries(), 0);
}

}  // namespace
