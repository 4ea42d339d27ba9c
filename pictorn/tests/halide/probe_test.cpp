/*
 * Checks that a null input makes rgb_to_ycbcr return -12, and prints the captured log.
 */
#include <gtest/gtest.h>
#include <android/log_capture.h>
#include <cstdlib>
#include <string>
#include "pictorn_halide/pipelines.h"
TEST(Probe, Null) {
  android_log_capture_start();
  buffer_t b{};
  EXPECT_EQ(rgb_to_ycbcr(nullptr, &b), -12);
  char* s = android_log_capture_drain();
  printf("[%s]\n", s); free(s);
}
