// Sample photos for the pop filter's photo runs and sheets.
#ifndef PICTORN_TESTS_HALIDE_PHOTO_IO_H
#define PICTORN_TESTS_HALIDE_PHOTO_IO_H

#include <cstdint>
#include <string>
#include <vector>

namespace pictorn_halide_test {

// The folder of the sample photos (PICTORN_PHOTO_CACHE, else
// $XDG_CACHE_HOME/pictorn-photos, else ~/.cache/pictorn-photos).
std::string PhotoDir();

// The luminance plane of a PNG photo through rgb_to_ycbcr; false when the
// file cannot be read or the pipeline fails.
bool LoadLuminance(const std::string& path, int* w, int* h, std::vector<uint8_t>* luma);

// The three colour planes of a PNG photo, each w x h; false when the file
// cannot be read.
bool LoadPlanes(const std::string& path, int* w, int* h, std::vector<std::vector<uint8_t>>* planes);

// Writes `before` and `after` (w x h each) side by side as a grey PNG.
bool WriteSheet(const std::string& path, const std::vector<uint8_t>& before,
                const std::vector<uint8_t>& after, int w, int h);

}  // namespace pictorn_halide_test

#endif  // PICTORN_TESTS_HALIDE_PHOTO_IO_H
