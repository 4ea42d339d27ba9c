// Plain scalar local Laplacian filter with the pipelines' fixed-point
// operations, written for the tests.
#ifndef PICTORN_TESTS_HALIDE_LOCAL_LAPLACIANS_REFERENCE_H
#define PICTORN_TESTS_HALIDE_LOCAL_LAPLACIANS_REFERENCE_H

#include <cstdint>
#include <vector>

namespace pictorn_halide_ref {

uint8_t HalfLerp(int a, int b);
// The 2 x 2 reduction of the samples at (2x, 2y), (2x, 2y + 1), (2x + 1, 2y)
// and (2x + 1, 2y + 1).
uint8_t Reduce2x2(int p00, int p01, int p10, int p11);

struct Tone {
  int i;
  int w8;
  int w16;
};
Tone ToneSplit(int g, int n);
uint8_t Lerp8(int a, int b, int w8);
// 2x upsampling from the samples at (xs, ys), (xs, yn), (xn, ys), (xn, yn).
uint8_t Up(int s_s, int s_n, int n_s, int n_n);
int Blend16(int d, int e, int w16);

struct RemapParams {
  int n = 10;
  float sigma = 0.4f;
  float alpha = 2.0f;
  float beta = 1.5f;
};
uint8_t RemapEntry(int v, int k, const RemapParams& p);

// The input plane: `data` row-major with `stride`, read at coordinates
// clamped to [0, width - 1] x [0, height - 1].
struct PlaneView {
  const uint8_t* data;
  int stride;
  int width;
  int height;
  int at(int x, int y) const;
};

// The filtered result over columns x0 .. x0 + w - 1 and rows y0 .. y0 + h - 1
// with `levels` pyramid levels, the copies remapped at `remap_level`,
// row-major (w per row).
std::vector<uint8_t> LocalLaplacian(const PlaneView& in, int levels, const RemapParams& p, int x0,
                                    int y0, int w, int h, int remap_level = 0);

// The same filter in double precision (samples 0 .. 1, the remapping curve
// evaluated per sample, linear interpolation between the copies), rounded to
// 8 bits at the end: the plain form of the idea, for cross-checks.
std::vector<uint8_t> LocalLaplacianDouble(const PlaneView& in, int levels, const RemapParams& p,
                                          int x0, int y0, int w, int h, int remap_level = 0);

}  // namespace pictorn_halide_ref

#endif  // PICTORN_TESTS_HALIDE_LOCAL_LAPLACIANS_REFERENCE_H
