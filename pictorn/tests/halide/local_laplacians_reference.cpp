/*
 * Computes a local Laplacian filter in plain scalar code, once in 8-bit fixed point and once in
 * double precision. Both public entry points run the same Filter template, and an Ops object
 * supplies the arithmetic, so the two results differ by arithmetic and not by structure. Filter
 * first works out which samples each level needs, then builds the input pyramid and the remapped
 * copies from fine to coarse, and last forms the output from coarse to fine. Each level must be
 * complete before the next one reads it, while rows inside a level may run on several threads.
 */
#include "local_laplacians_reference.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <thread>
#include <vector>

namespace pictorn_halide_ref {
namespace {

const float kC = std::bit_cast<float>(0x3b808081u);

float Bits(uint32_t b) { return std::bit_cast<float>(b); }

// x2 * c0, then for each further coefficient: x2 * (previous + c).
float Steps(float x2, std::initializer_list<uint32_t> coefficients) {
  // There must be at least one coefficient, as the first is read unconditionally. {a, b, c} gives
  // a*x2^3 + b*x2^2 + c*x2, with no constant term, which is why callers add 1.0 where they need
  // one.
  const uint32_t* c = coefficients.begin();
  float v = x2 * Bits(*c);
  for (++c; c != coefficients.end(); ++c) v = x2 * (v + Bits(*c));
  return v;
}

// The pipelines' polynomial logarithm, one operation at a time.
float PolyLog(float u) {
  if (u < 0.0f) return Bits(0x7fc00000u);
  // A sample equal to its reference tone arrives here as 0. With a positive alpha, PolyExp turns
  // the minus infinity back into 0, so the sample gets no detail.
  if (u == 0.0f) return -INFINITY;
  const uint32_t b = std::bit_cast<uint32_t>(u);
  const uint32_t m = b & 0x807fffffu;
  const int e = static_cast<int>(b >> 23);
  // Splits u into r * 2^(e - a) with r in [0.75, 1.5), which keeps x small for the polynomial. For
  // u = 6 the top mantissa bit is set, so a = 126, r = 0.75 and e - a = 3.
  const int a = 127 - static_cast<int>((m >> 22) & 1u);
  const float r = std::bit_cast<float>((static_cast<uint32_t>(a) << 23) | m);
  const float x = r - 1.0f, x2 = x * x;
  const float even = Steps(x2, {0xbdf18a20u, 0xbe2caabcu, 0xbe7fe8f6u, 0xbf000012u});
  const float odd = Steps(x2, {0x3d5162f5u, 0x3e19502fu, 0x3e4c9a1fu, 0x3eaaaacdu}) + 1.0f;
  const float head = static_cast<float>(e - a) * Bits(0x3f317218u);
  return head + (even + x * odd);
}

// The pipelines' polynomial exponential.
float PolyExp(float y) {
  const float kr = std::floor(y * Bits(0x3fb8aa3bu));
  // The multiple of kr is taken off in a large and a small part, so the remainder keeps bits that
  // a single rounded product would lose.
  const float x = (y - kr * Bits(0x3f317200u)) - kr * Bits(0x35bfbe8eu), x2 = x * x;
  const float even = Steps(x2, {0x3a9c2e66u, 0x3d2a66bcu, 0x3effffdeu}) + 1.0f;
  const float odd = Steps(x2, {0x39a797f3u, 0x3c0b192au, 0x3e2aae1fu}) + 1.0f;
  const float p = even + x * odd;
  int32_t j = 0;
  if (!std::isnan(kr)) {
    // Converting a float outside the int range is undefined in C++, so the ends are saturated
    // first. A NaN leaves j at 0 and still comes out as NaN through p.
    j = kr >= 2147483648.0f ? INT32_MAX : kr < -2147483648.0f ? INT32_MIN : static_cast<int32_t>(kr);
  }
  const int32_t b = static_cast<int32_t>(static_cast<uint32_t>(j) + 127u);
  if (b >= 255) return INFINITY;
  // b is the biased exponent of the scale factor, so results too small for a normal float become 0
  // and no denormals arise.
  if (b <= 0) return 0.0f;
  return p * std::bit_cast<float>(static_cast<uint32_t>(b) << 23);
}

// Divides by 255 and rounds to nearest without a division: 382 gives (510 + 1) >> 8 = 1, and 383
// gives (511 + 1) >> 8 = 2. Callers use weights that sum to 255 on 8-bit samples, so t stays
// within 0 to 65025.
int RoundDiv255(int t) {
  int u = t + 128;
  return (u + (u >> 8)) >> 8;
}

// Rounds down for negative values too, -1 to -1 and -3 to -2, where plain division would move
// towards zero. Level boxes reach below 0, so this matters at the left and top edges.
int FloorDiv2(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// Both ends are inclusive, so the width is x1 - x0 + 1.
struct Box {
  int x0, x1, y0, y1;
};

// Upsampling sample x reads floor(x / 2) and one neighbour on either side, hence the margin of 1.
// Columns 0 to 63 need -1 to 32 of the next level.
Box Coarser(Box b) {
  return {FloorDiv2(b.x0) - 1, FloorDiv2(b.x1) + 1, FloorDiv2(b.y0) - 1, FloorDiv2(b.y1) + 1};
}

Box Hull(Box a, Box b) {
  return {std::min(a.x0, b.x0), std::max(a.x1, b.x1), std::min(a.y0, b.y0), std::max(a.y1, b.y1)};
}

}  // namespace

// The weights are 128 and 127, so the argument order matters: (1, 0) gives 1 but (0, 1) gives 0.
uint8_t HalfLerp(int a, int b) { return static_cast<uint8_t>(RoundDiv255(128 * a + 127 * b)); }

// Each column pair is rounded to 8 bits before the two are combined; averaging the four at once
// could give another byte.
uint8_t Reduce2x2(int p00, int p01, int p10, int p11) {
  return HalfLerp(HalfLerp(p00, p01), HalfLerp(p10, p11));
}

Tone ToneSplit(int g, int n) {
  float f = (static_cast<float>(n - 1) * static_cast<float>(g)) * kC;
  int i = static_cast<int>(f);
  // Stops at n - 2 so that copy i + 1 exists. With n = 10 and g = 255, f is 9, i becomes 8 and the
  // fraction 1, which selects copy 9 in full.
  i = std::max(std::min(i, n - 2), 0);
  float fraction = f - static_cast<float>(i);
  float w8 = std::clamp(fraction * 255.0f, 0.0f, 255.0f);
  float w16 = std::clamp(fraction * 65535.0f, 0.0f, 65535.0f);
  return {i, static_cast<int>(w8), static_cast<int>(w16)};
}

uint8_t Lerp8(int a, int b, int w8) {
  return static_cast<uint8_t>(RoundDiv255((255 - w8) * a + w8 * b));
}

// 191 and 64 stand in for 3/4 and 1/4 of 255, with the nearest sample first. Up(100, 100, 100,
// 200) blends to 100 and 125, then to 106.
uint8_t Up(int s_s, int s_n, int n_s, int n_n) {
  auto blend = [](int a, int b) { return RoundDiv255(191 * a + 64 * b); };
  return static_cast<uint8_t>(blend(blend(s_s, s_n), blend(n_s, n_n)));
}

// The offset makes signed differences non-negative for the rounded division by 65535. The sum can
// pass the signed 32-bit limit (33023 * 65535), so it has to be unsigned.
int Blend16(int d, int e, int w16) {
  uint32_t a = static_cast<uint32_t>(d + 32768), b = static_cast<uint32_t>(e + 32768);
  uint32_t s = a * (65535u - static_cast<uint32_t>(w16)) + b * static_cast<uint32_t>(w16) + 32768u;
  return static_cast<int>((s + (s >> 16)) >> 16) - 32768;
}

// Differences from tone g below sigma follow a power curve and larger ones a line of slope beta;
// both meet at sigma. With the defaults and k = 0, v = 51 has d = 0.2, so the detail is 0.4 *
// 0.5^2 = 0.1 and the entry 25.
uint8_t RemapEntry(int v, int k, const RemapParams& p) {
  float g = static_cast<float>(k) / static_cast<float>(p.n - 1);
  float f = static_cast<float>(v) * kC;
  float s = g > f ? -1.0f : 1.0f;
  float d = (f - g) * s;
  float t = d / p.sigma;
  float pw = PolyExp(p.alpha * PolyLog(t));
  float detail = (p.sigma * s) * pw;
  float edge = s * (p.sigma + p.beta * (d - p.sigma));
  float r = p.sigma > d ? detail : edge;
  float value = (g + r) * 255.0f;
  // Written as a negated comparison so that NaN also gives 0 and never reaches the integer
  // conversion.
  if (!(value > 0.0f)) return 0;
  return static_cast<uint8_t>(std::min(value, 255.0f));
}

int PlaneView::at(int x, int y) const {
  x = std::min(std::max(x, 0), width - 1);
  y = std::min(std::max(y, 0), height - 1);
  return data[static_cast<size_t>(y) * stride + x];
}

namespace {

// A level over [x0, x0 + w) x [y0, y0 + h), `planes` planes of T.
template <typename T>
struct Grid {
  int x0 = 0, y0 = 0, w = 0, h = 0;
  std::vector<T> v;
  void Init(Box b, int planes) {
    x0 = b.x0;
    y0 = b.y0;
    w = b.x1 - b.x0 + 1;
    h = b.y1 - b.y0 + 1;
    v.assign(static_cast<size_t>(w) * h * planes, T{});
  }
  // Coordinates are those of the level, not offsets into the box, and nothing checks them, so x
  // and y must lie inside the box given to Init.
  T& at(int x, int y, int k = 0) { return v[(static_cast<size_t>(k) * h + (y - y0)) * w + (x - x0)]; }
};

// Runs body(y) for every row y0 .. y1, split into bands over several threads
// when the rows hold enough samples to pay for them. A row's samples depend
// only on levels already complete, and each row is computed by the same code
// on whichever thread, so the bytes do not depend on the split.
template <typename Body>
void ForRows(int y0, int y1, int64_t row_samples, const Body& body) {
  constexpr int64_t kSamplesPerThread = 1 << 18;
  const int64_t rows = y1 - y0 + 1;
  const int64_t cores = std::max(1u, std::thread::hardware_concurrency());
  // The row count is one of the limits, so no band is empty. 100 rows of 10000 samples allow at
  // most 1000000 / 262144 = 3 threads.
  const int64_t threads = std::min({cores, int64_t{16}, rows, rows * row_samples / kSamplesPerThread});
  if (threads <= 1) {
    for (int y = y0; y <= y1; ++y) body(y);
    return;
  }
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (int64_t t = 0; t < threads; ++t) {
    const int first = static_cast<int>(y0 + rows * t / threads);
    const int last = static_cast<int>(y0 + rows * (t + 1) / threads) - 1;
    // body is captured by reference, which holds because the joins below finish before this
    // function returns. Ten rows on three threads split into 0-2, 3-5 and 6-9.
    pool.emplace_back([first, last, &body] {
      for (int y = first; y <= last; ++y) body(y);
    });
  }
  for (std::thread& thread : pool) thread.join();
}

// The filter over any arithmetic: Ops gives the sample type, the remapped
// copy of an input value, the reduction, the upsampling, the tone split and
// the three ways an output level is formed. The remapped copies are kept as
// pyramids from level `remap` + 1 up; at level `remap` they are looked up per
// sample, one level below the input's own level stands for every copy, and
// further down the input's own detail is kept.
template <typename Ops>
std::vector<uint8_t> Filter(const Ops& ops, const PlaneView& in, int levels, int remap, int x0,
                            int y0, int w, int h) {
  using T = typename Ops::Sample;
  const int planes = ops.planes;
  std::vector<uint8_t> out(static_cast<size_t>(w) * h);
  auto input = [&](int x, int y) { return ops.Input(in.at(x, y)); };
  if (levels <= 1) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        T g = input(x0 + x, y0 + y);
        auto ts = ops.Split(g);
        out[y * w + x] = ops.Out(ops.Top(ops.Remap(g, ts.i), ops.Remap(g, ts.i + 1), ts));
      }
    }
    return out;
  }
  // From here on remap must be below t, because the coarsest level reads stored copies and those
  // start at remap + 1.
  const int t = levels - 1;
  // Output level j over o[j]; input and remapped levels over gbox[j].
  std::vector<Box> o(levels), gbox(levels);
  o[0] = {x0, x0 + w - 1, y0, y0 + h - 1};
  for (int j = 1; j <= t; ++j) o[j] = Coarser(o[j - 1]);
  gbox[t] = o[t];
  for (int j = t - 1; j >= 1; --j) {
    Box b = gbox[j + 1];
    // A level must serve the output above it and also the reduction to the next level, which reads
    // 2x and 2x + 1. With three levels and columns 0 to 63, o[1] is -1 to 32 and gbox[2] is -2 to
    // 17, so gbox[1] grows to -4 to 35.
    gbox[j] = Hull(o[j], {2 * b.x0, 2 * b.x1 + 1, 2 * b.y0, 2 * b.y1 + 1});
  }
  std::vector<Grid<T>> gin(levels), pp(levels), gout(levels);
  auto level = [&](int j, int x, int y) { return j == 0 ? input(x, y) : gin[j].at(x, y); };
  for (int j = 1; j <= t; ++j) {
    const Box& b = gbox[j];
    gin[j].Init(b, 1);
    if (j > remap) pp[j].Init(b, planes);
    ForRows(b.y0, b.y1, int64_t{b.x1 - b.x0 + 1} * planes, [&](int y) {
      for (int x = b.x0; x <= b.x1; ++x) {
        const int X = 2 * x, Y = 2 * y;
        T a = level(j - 1, X, Y), c = level(j - 1, X, Y + 1), d = level(j - 1, X + 1, Y),
          e = level(j - 1, X + 1, Y + 1);
        gin[j].at(x, y) = ops.Reduce(a, c, d, e);
        // The first stored copies come from remapping the input's level `remap` on the fly, so no
        // full set of copies is held at that larger size.
        if (j == remap + 1) {
          for (int k = 0; k < planes; ++k) {
            pp[j].at(x, y, k) =
                ops.Reduce(ops.Remap(a, k), ops.Remap(c, k), ops.Remap(d, k), ops.Remap(e, k));
          }
        } else if (j > remap + 1) {
          Grid<T>& q = pp[j - 1];
          for (int k = 0; k < planes; ++k) {
            pp[j].at(x, y, k) = ops.Reduce(q.at(X, Y, k), q.at(X, Y + 1, k), q.at(X + 1, Y, k),
                                           q.at(X + 1, Y + 1, k));
          }
        }
      }
    });
  }
  auto up = [&](auto&& f, int x, int y) {
    int xs = FloorDiv2(x), ys = FloorDiv2(y);
    // The second sample lies on the side the fine sample leans to: x = 5 reads 2 and 3, x = 4
    // reads 2 and 1.
    int xn = (x & 1) ? xs + 1 : xs - 1;
    int yn = (y & 1) ? ys + 1 : ys - 1;
    return ops.Up(f(xs, ys), f(xs, yn), f(xn, ys), f(xn, yn));
  };
  gout[t].Init(o[t], 1);
  for (int y = o[t].y0; y <= o[t].y1; ++y) {
    for (int x = o[t].x0; x <= o[t].x1; ++x) {
      auto ts = ops.Split(gin[t].at(x, y));
      // The coarsest level has no base to add to, so it blends the copies themselves instead of
      // their details.
      gout[t].at(x, y) = ops.Top(pp[t].at(x, y, ts.i), pp[t].at(x, y, ts.i + 1), ts);
    }
  }
  for (int j = t - 1; j >= 0; --j) {
    if (j > 0) gout[j].Init(o[j], 1);
    ForRows(o[j].y0, o[j].y1, int64_t{o[j].x1 - o[j].x0 + 1} * (j >= remap - 1 ? 4 : 1), [&](int y) {
      for (int x = o[j].x0; x <= o[j].x1; ++x) {
        T g = level(j, x, y);
        T base = up([&](int a, int b) { return gout[j + 1].at(a, b); }, x, y);
        T value;
        // With remap = 1 and nine levels, levels 7 to 1 take this branch and level 0 the next; the
        // last branch needs remap of at least 2.
        if (j >= remap) {
          auto ts = ops.Split(g);
          auto fine = [&](int k) { return j == remap ? ops.Remap(g, k) : pp[j].at(x, y, k); };
          auto coarse = [&](int k) {
            return up([&](int a, int b) { return pp[j + 1].at(a, b, k); }, x, y);
          };
          value = ops.Step(base, fine(ts.i), coarse(ts.i), fine(ts.i + 1), coarse(ts.i + 1), ts);
        } else if (j == remap - 1) {
          auto ts = ops.Split(g);
          auto coarse = [&](int k) {
            return up([&](int a, int b) { return ops.Remap(level(remap, a, b), k); }, x, y);
          };
          // The input sample serves as the fine value of both copies, so the blend acts only on
          // the upsampled coarse values.
          value = ops.Step(base, g, coarse(ts.i), g, coarse(ts.i + 1), ts);
        } else {
          value = ops.Keep(g, base, up([&](int a, int b) { return level(j + 1, a, b); }, x, y));
        }
        if (j == 0) {
          out[static_cast<size_t>(y - y0) * w + (x - x0)] = ops.Out(value);
        } else {
          gout[j].at(x, y) = value;
        }
      }
    });
  }
  return out;
}

// The pipelines' fixed-point arithmetic.
struct FixedOps {
  using Sample = int;
  // Must stay declared before table, whose size is computed from it during construction. At least
  // two planes exist, so the lookup of i + 1 stays inside the table.
  int planes;
  int n;
  std::vector<uint8_t> table;
  explicit FixedOps(const RemapParams& p) : planes(std::max(p.n, 2)), n(p.n), table(256 * planes) {
    for (int k = 0; k < planes; ++k) {
      for (int v = 0; v < 256; ++v) table[k * 256 + v] = RemapEntry(v, k, p);
    }
  }
  int Input(int v) const { return v; }
  int Remap(int v, int k) const { return table[k * 256 + v]; }
  int Reduce(int a, int b, int c, int d) const { return Reduce2x2(a, b, c, d); }
  int Up(int a, int b, int c, int d) const { return pictorn_halide_ref::Up(a, b, c, d); }
  Tone Split(int g) const { return ToneSplit(g, n); }
  int Top(int a, int b, const Tone& t) const { return Lerp8(a, b, t.w8); }
  int Step(int base, int fi, int ci, int fj, int cj, const Tone& t) const {
    // Each fi - ci is the detail of one remapped copy; their blend is added to the upsampled
    // output and may leave 0 to 255, hence the clamp.
    return std::clamp(base + Blend16(fi - ci, fj - cj, t.w16), 0, 255);
  }
  int Keep(int g, int base, int up_g) const { return std::clamp(g + base - up_g, 0, 255); }
  uint8_t Out(int v) const { return static_cast<uint8_t>(v); }
};

// The filter as written in double precision: the remapping curve of the
// local Laplacian filter, linear interpolation between the copies.
struct DoubleOps {
  using Sample = double;
  struct Split2 {
    int i;
    double frac;
  };
  int planes;
  double sigma, alpha, beta;
  explicit DoubleOps(const RemapParams& p)
      : planes(std::max(p.n, 2)), sigma(p.sigma), alpha(p.alpha), beta(p.beta) {}
  double Input(int v) const { return v / 255.0; }
  double Remap(double i, int k) const {
    double g = static_cast<double>(k) / (planes - 1);
    double d = std::abs(i - g), s = i < g ? -1.0 : 1.0;
    double r = d < sigma ? g + s * sigma * std::pow(d / sigma, alpha)
                         : g + s * (beta * (d - sigma) + sigma);
    // Clamped like the 8-bit table entries; otherwise bright or dark overshoot would feed into the
    // coarser levels here but not in FixedOps.
    return std::clamp(r, 0.0, 1.0);
  }
  double Reduce(double a, double b, double c, double d) const { return (a + b + c + d) / 4.0; }
  double Up(double ss, double sn, double ns, double nn) const {
    return 0.75 * (0.75 * ss + 0.25 * sn) + 0.25 * (0.75 * ns + 0.25 * nn);
  }
  Split2 Split(double g) const {
    double pos = g * (planes - 1);
    // An input of 1.0 with ten planes gives pos = 9, so i is held at 8 and the fraction becomes 1,
    // as in ToneSplit.
    int i = std::clamp(static_cast<int>(std::floor(pos)), 0, planes - 2);
    return {i, pos - i};
  }
  double Top(double a, double b, const Split2& t) const { return a + (b - a) * t.frac; }
  double Step(double base, double fi, double ci, double fj, double cj, const Split2& t) const {
    return std::clamp(base + (1.0 - t.frac) * (fi - ci) + t.frac * (fj - cj), 0.0, 1.0);
  }
  double Keep(double g, double base, double up_g) const {
    return std::clamp(g + base - up_g, 0.0, 1.0);
  }
  // Rounding to 8 bits happens at this single point, whereas FixedOps rounds at each step; small
  // differences between the two results are therefore expected.
  uint8_t Out(double v) const { return static_cast<uint8_t>(std::lround(v * 255.0)); }
};

}  // namespace

std::vector<uint8_t> LocalLaplacian(const PlaneView& in, int levels, const RemapParams& p, int x0,
                                    int y0, int w, int h, int remap_level) {
  // The temporary FixedOps builds its lookup table once per call and lives until Filter has
  // returned, so the reference Filter holds stays valid.
  return Filter(FixedOps(p), in, levels, remap_level, x0, y0, w, h);
}

std::vector<uint8_t> LocalLaplacianDouble(const PlaneView& in, int levels, const RemapParams& p,
                                          int x0, int y0, int w, int h, int remap_level) {
  return Filter(DoubleOps(p), in, levels, remap_level, x0, y0, w, h);
}

}  // namespace pictorn_halide_ref
