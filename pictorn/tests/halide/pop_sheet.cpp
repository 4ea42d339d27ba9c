// pictorn_pop_sheet PHOTO.png OUT_FOLDER [NAME]: the photo's luminance
// through the pop stage's local-Laplacian filter (10 copies, sigma 0.4,
// alpha 2, beta 1.5, offset 7); prints the member and the time and writes
// OUT_FOLDER/pictorn-pop-NAME-<member>.png, before and after side by side.
// Above two megapixels it also prints the peak pipeline memory and writes
// a 512 x 512 crop from the centre at full resolution, the filter's result
// beside the same crop from the double-precision filter
// (pictorn-pop-NAME-<member>-crop.png).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "local_laplacians_reference.h"
#include "photo_io.h"
#include "pictorn_halide/pipeline_memory.h"
#include "pictorn_halide/local_laplacians_pop.h"
#include "pictorn_halide/pipelines.h"
#include "test_support.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PHOTO.png OUT_FOLDER [NAME]\n", argv[0]);
    return 2;
  }
  std::string name = argc > 3 ? argv[3] : "photo";
  int w = 0, h = 0;
  std::vector<uint8_t> luma;
  if (!pictorn_halide_test::LoadLuminance(argv[1], &w, &h, &luma)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  pictorn_halide_test::Image<uint8_t> in({w, h}), out({w, h});
  in.data() = luma;
  const uint16_t key = orvane_editing_filters::LocalLaplaciansKey(w, h, 7);
  const std::string member =
      "local_laplacians_" + std::to_string(key >> 8) + "_" + std::to_string(key & 0xff);
  pictorn_halide::ResetPipelineMemoryPeak();
  const int64_t base = pictorn_halide::PipelineMemoryLive();
  auto t0 = std::chrono::steady_clock::now();
  int rc = extern_local_laplacians(in.buf(), w, h, 10, 0.4f, 2.0f, 1.5f, 7, out.buf());
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (rc != 0) {
    std::fprintf(stderr, "extern_local_laplacians failed: %d\n", rc);
    return 1;
  }
  std::string path = std::string(argv[2]) + "/pictorn-pop-" + name + "-" + member + ".png";
  if (!pictorn_halide_test::WriteSheet(path, luma, out.data(), w, h)) return 1;
  std::printf("%s: %d x %d -> %s in %.1f ms, peak pipeline memory %.1f MB, sheet %s\n",
              name.c_str(), w, h, member.c_str(), ms,
              static_cast<double>(pictorn_halide::PipelineMemoryPeak() - base) / (1 << 20),
              path.c_str());
  if (static_cast<int64_t>(w) * h > 2000000) {
    const int c = 512, x0 = w / 2 - c / 2, y0 = h / 2 - c / 2;
    std::vector<uint8_t> crop(static_cast<size_t>(c) * c);
    for (int y = 0; y < c; ++y) {
      for (int x = 0; x < c; ++x) {
        crop[static_cast<size_t>(y) * c + x] = out.data()[static_cast<size_t>(y0 + y) * w + x0 + x];
      }
    }
    const std::vector<uint8_t> plain = pictorn_halide_ref::LocalLaplacianDouble(
        {luma.data(), w, w, h}, key & 0xff, {}, x0, y0, c, c, key >> 8);
    const std::string crop_path =
        std::string(argv[2]) + "/pictorn-pop-" + name + "-" + member + "-crop.png";
    if (!pictorn_halide_test::WriteSheet(crop_path, crop, plain, c, c)) return 1;
    std::printf("%s: centre crop (filter | double-precision filter) %s\n", name.c_str(),
                crop_path.c_str());
  }
  return 0;
}
