// The pop stage's local-Laplacian filter on real photos: the luminance of
// each sample photo (and of a 1024 x 1024 enlarged copy) through
// extern_local_laplacians, byte-exact against the scalar reference and
// within a few grey levels of the double-precision filter. Writes the
// luminance before and after side by side as pictorn-pop-<photo>-<member>.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "local_laplacians_reference.h"
#include "pictorn_halide/local_laplacians_pop.h"
#include "pictorn_halide/pipelines.h"
#include "photo_io.h"
#include "test_support.h"

namespace {

using namespace pictorn_halide_test;
namespace ref = pictorn_halide_ref;

// A failing ASSERT in this helper returns from the helper alone, so the calling test goes on to
// its next photo. The reference and the double-precision run both take their depth and remap level
// from the key, so one body serves photos of different sizes.
void RunPhoto(const std::string& name, const std::string& path) {
  int w = 0, h = 0;
  std::vector<uint8_t> plane;
  ASSERT_TRUE(LoadLuminance(path, &w, &h, &plane)) << path;
  Image<uint8_t> luma({w, h}), out({w, h});
  luma.data() = plane;
  ASSERT_EQ(extern_local_laplacians(luma.buf(), w, h, 10, 0.4f, 2.0f, 1.5f, 7, out.buf()), 0);
  // The low byte of the key is the level count and the bits above it are the remap level: 265
  // gives 265 & 255 = 9 levels and 265 >> 8 = 1, printed as 1_9. The 7 has to match the one in the
  // filter call above.
  const int key = orvane_editing_filters::LocalLaplaciansKey(w, h, 7);
  const int levels = key & 0xff, remap = key >> 8;
  // The view points into luma's own storage, so luma must stay alive and unresized while the two
  // reference runs read it.
  ref::PlaneView view{luma.data().data(), w, w, h};
  // The empty braces take the defaults of RemapParams, which are the same 10, 0.4, 2.0 and 1.5
  // passed to the pipeline; changing one side alone breaks the byte comparison.
  EXPECT_EQ(out.data(), ref::LocalLaplacian(view, levels, {}, 0, 0, w, h, remap)) << name;
  std::vector<uint8_t> plain = ref::LocalLaplacianDouble(view, levels, {}, 0, 0, w, h, remap);
  int worst = 0;
  // 64 bits are needed for the worst case: 5200 x 3300 samples times 255 is about 4.4 billion,
  // beyond a 32-bit int.
  int64_t total = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    const int d = std::abs(plain[i] - out.data()[i]);
    worst = std::max(worst, d);
    total += d;
  }
  EXPECT_LE(worst, 6) << name;
  std::printf("%s (local_laplacians_%d_%d): largest difference to the double-precision filter %d, "
              "mean %.3f\n",
              name.c_str(), remap, levels, worst, static_cast<double>(total) / plain.size());
  const std::string member = std::to_string(remap) + "_" + std::to_string(levels);
  EXPECT_TRUE(WriteSheet("pictorn-pop-" + name + "-local_laplacians_" + member + ".png",
                         luma.data(), out.data(), w, h));
}

TEST(LocalLaplaciansPhotos, LuminanceOfTheSamplePhotos) {
  const std::string dir = PhotoDir();
  if (dir.empty() || !std::ifstream(dir + "/astronaut.png")) GTEST_SKIP() << "no sample photos";
  for (const char* name : {"astronaut", "coffee", "chelsea"}) RunPhoto(name, dir + "/" + name + ".png");
  const char* convert = "/usr/bin/convert-im6.q16";
  // The three photos have already run at this point. Their failures still count, because
  // googletest reports a test that both failed and skipped as failed.
  if (!std::ifstream(convert)) GTEST_SKIP() << "no ImageMagick for the enlarged copy";
  const std::string big = "astronaut-1024.png";
  const std::string command =
      std::string(convert) + " " + dir + "/astronaut.png -resize 1024x1024! " + big;
  ASSERT_EQ(std::system(command.c_str()), 0);
  RunPhoto("astronaut-1024", big);
}

// Full-resolution photos: a 4000 x 3000 enlargement takes 1_9, a 5200 x 3300
// one 2_10.
TEST(LocalLaplaciansPhotos, EnlargedPhotosThroughTheDeepMembers) {
  const std::string dir = PhotoDir();
  if (dir.empty() || !std::ifstream(dir + "/astronaut.png")) GTEST_SKIP() << "no sample photos";
  const char* convert = "/usr/bin/convert-im6.q16";
  if (!std::ifstream(convert)) GTEST_SKIP() << "no ImageMagick for the enlarged copies";
  // The exclamation mark that follows the size in the command makes ImageMagick use exactly these
  // dimensions instead of keeping the aspect ratio.
  for (const char* size : {"4000x3000", "5200x3300"}) {
    const std::string big = std::string("astronaut-") + size + ".png";
    // Written with the fastest compression: the copy is read once and removed.
    const std::string command = std::string(convert) + " " + dir +
                                "/astronaut.png -filter Lanczos -resize " + size +
                                "! -define png:compression-level=1 " + big;
    ASSERT_EQ(std::system(command.c_str()), 0);
    RunPhoto(std::string("astronaut-") + size, big);
    // Reached even when an ASSERT inside RunPhoto fails, so one large copy is gone before the next
    // is written.
    std::remove(big.c_str());
  }
}

// Three to seven levels on downscaled copies, at the size that gives each
// depth, over a result window away from the origin; one sheet per member.
TEST(LocalLaplaciansPhotos, DownscaledCopiesThroughEachMidDepth) {
  const std::string dir = PhotoDir();
  if (dir.empty() || !std::ifstream(dir + "/chelsea.png")) GTEST_SKIP() << "no sample photos";
  const char* convert = "/usr/bin/convert-im6.q16";
  if (!std::ifstream(convert)) GTEST_SKIP() << "no ImageMagick for the copies";
  using Entry = int (*)(buffer_t*, int32_t, int32_t, int32_t, float, float, float, buffer_t*);
  struct Depth {
    int levels, w, h;
    Entry member;
  };
  // The level count is handed to the reference while the member has its depth built in, so the two
  // must agree in each row. The remap level stays at the reference's default of 0.
  for (const Depth& d : {Depth{3, 64, 48, local_laplacians_0_3}, Depth{4, 128, 96, local_laplacians_0_4},
                         Depth{5, 256, 192, local_laplacians_0_5},
                         Depth{6, 400, 300, local_laplacians_0_6},
                         Depth{7, 640, 480, local_laplacians_0_7}}) {
    for (const char* photo : {"chelsea", "coffee"}) {
      const std::string size = std::to_string(d.w) + "x" + std::to_string(d.h);
      const std::string copy = std::string(photo) + "-" + size + ".png";
      const std::string command =
          std::string(convert) + " " + dir + "/" + photo + ".png -resize " + size + "! " + copy;
      ASSERT_EQ(std::system(command.c_str()), 0);
      int w = 0, h = 0;
      std::vector<uint8_t> plane;
      ASSERT_TRUE(LoadLuminance(copy, &w, &h, &plane)) << copy;
      std::remove(copy.c_str());
      ASSERT_EQ(w, d.w);
      Image<uint8_t> luma({w, h}), whole({w, h});
      luma.data() = plane;
      ref::PlaneView view{luma.data().data(), w, w, h};
      // For a 64 x 48 copy the window covers columns 5 to 61 and rows 3 to 45. Both offsets are
      // odd, so upsampling that took its parity from the window corner instead of the image
      // coordinates would show up as a mismatch.
      Image<uint8_t> window({w - 7, h - 5}, Image<uint8_t>::kPlanar, {5, 3});
      // The width and height arguments stay those of the whole image; the window is described by
      // the output buffer alone.
      ASSERT_EQ(d.member(luma.buf(), w, h, 10, 0.4f, 2.0f, 1.5f, window.buf()), 0) << copy;
      EXPECT_EQ(window.data(), ref::LocalLaplacian(view, d.levels, {}, 5, 3, w - 7, h - 5)) << copy;
      ASSERT_EQ(d.member(luma.buf(), w, h, 10, 0.4f, 2.0f, 1.5f, whole.buf()), 0) << copy;
      EXPECT_EQ(whole.data(), ref::LocalLaplacian(view, d.levels, {}, 0, 0, w, h)) << copy;
      EXPECT_TRUE(WriteSheet("pictorn-pop-" + std::string(photo) + "-" + size +
                                 "-local_laplacians_0_" + std::to_string(d.levels) + ".png",
                             luma.data(), whole.data(), w, h));
    }
  }
}

}  // namespace
