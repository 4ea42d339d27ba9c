// The affine straightening's AVX2 row kernel.
//
// Each output pixel's source position is the pipeline's: u = (a x + b y) + e
// and v = (d x + f y) + g in float, in that order and without fused
// multiply-adds, truncated to 32nds of a pixel and clamped so that both
// neighbours in each direction lie inside. Eight pixels of a row at a time,
// one dword gather per channel and source row reads the pixel's two
// neighbours of that row (from its left neighbour on, or up to two bytes
// earlier near the row's end, so no read passes the row's last byte), a
// variable shift and two masks spread them into two 16-bit lanes, and two
// multiply-adds form (32 - fy) (p00 (32 - fx) + p10 fx) + fy (p01 (32 - fx) +
// p11 fx), which is the pipeline's sum of the four weighted neighbours.
#include "entries/affine_rows.h"
#include "entries/row_kernel_support.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

namespace pictorn_halide {
namespace {

// Whether dimension d of b holds the coordinates lo to hi.
bool Holds(const halide_buffer_t* b, int d, int64_t lo, int64_t hi) {
  return b->dim[d].min <= lo && hi <= static_cast<int64_t>(b->dim[d].min) + b->dim[d].extent - 1;
}

struct Work {
  const halide_buffer_t* input;
  const halide_buffer_t* output;
  float a, b, e, d, f, g;  // the transform in 32nds of a pixel
  int32_t max_u, max_v;    // the largest positions whose neighbours lie inside
};

// The truncation of the processor's float-to-integer conversion: values
// outside the 32-bit range (and NaN) give INT32_MIN.
int32_t Truncated(float t) {
  if (!(t >= -2147483648.0f && t < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(t);
}

// One output sample of channel plane `plane` at source position (u, v).
uint8_t Sample(const uint8_t* plane, int32_t row_stride, int32_t u, int32_t v) {
  const int32_t x0 = u >> 5, fx = u & 31, y0 = v >> 5, fy = v & 31;
  const uint8_t* top = plane + static_cast<int64_t>(y0) * row_stride + x0;
  const uint8_t* bottom = top + row_stride;
  const int32_t sum = top[0] * (32 - fx) * (32 - fy) + top[1] * fx * (32 - fy) +
                      bottom[0] * (32 - fx) * fy + bottom[1] * fx * fy;
  return static_cast<uint8_t>(sum >> 10);
}

#define PICTORN_AVX2 __attribute__((target("avx2")))

// The 16 bytes of each of four pixels' source rows that hold the four
// pixels' neighbours: from column `start` (at most 16 before the row's end)
// of the rows from `row` on; `span` is 1 where the pixels' upper neighbours
// lie in two rows (`row` and the next), else 0.
struct Window {
  int32_t start, row, span;
};

// Whether four pixels' neighbours (columns xs[i] and xs[i] + 1, rows ys[i]
// and ys[i] + 1) fit one window of 16 columns and three rows. Positions run
// monotonically along a row, so the first and last pixels bound them.
inline bool Fits(const int32_t* xs, const int32_t* ys, int32_t src_width, Window& w) {
  const int32_t x_low = std::min(xs[0], xs[3]), x_high = std::max(xs[0], xs[3]);
  const int32_t y_low = std::min(ys[0], ys[3]), y_high = std::max(ys[0], ys[3]);
  if (y_high - y_low > 1) return false;
  w.start = std::min(x_low, src_width - 16);
  if (x_high + 1 - w.start > 15) return false;
  w.row = y_low;
  w.span = y_high - y_low;
  return true;
}

// Two 16-byte windows, one in each half.
PICTORN_AVX2 inline __m256i Halves(const uint8_t* low, const uint8_t* high) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

// The two neighbours of one source row for eight pixels: the dword at
// `at` (in bytes from the plane's start) shifted right by `shift` bits,
// spread into the 16-bit lanes of each 32-bit lane.
PICTORN_AVX2 inline __m256i Pair(const uint8_t* plane, __m256i at, __m256i shift) {
  __m256i bytes = _mm256_srlv_epi32(_mm256_i32gather_epi32(reinterpret_cast<const int*>(plane), at, 1), shift);
  return _mm256_or_si256(_mm256_and_si256(bytes, _mm256_set1_epi32(0xFF)),
                         _mm256_and_si256(_mm256_slli_epi32(bytes, 8), _mm256_set1_epi32(0xFF0000)));
}

PICTORN_AVX2 void Row(const Work& w, int32_t y, const uint8_t* planes[3], uint8_t* outs[3],
                      int32_t row_stride, int32_t x_begin, int32_t x_end, int32_t src_width) {
  const float fy = static_cast<float>(y);
  const __m256 bu = _mm256_set1_ps(w.b * fy), bv = _mm256_set1_ps(w.f * fy);
  const __m256 a = _mm256_set1_ps(w.a), d = _mm256_set1_ps(w.d);
  const __m256 e = _mm256_set1_ps(w.e), g = _mm256_set1_ps(w.g);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i max_u = _mm256_set1_epi32(w.max_u), max_v = _mm256_set1_epi32(w.max_v);
  const __m256i last_start = _mm256_set1_epi32(src_width - 4);
  const __m256i stride = _mm256_set1_epi32(row_stride);
  const __m256i thirty_two = _mm256_set1_epi32(32), low5 = _mm256_set1_epi32(31);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // Byte 0 of each 32-bit lane into the low four bytes of each 128-bit half.
  const __m256i take = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                        0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i halves = _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1);
  const bool windows_fit = src_width >= 16;
  int32_t x = x_begin;
  for (; x + 8 <= x_end; x += 8) {
    const __m256 fx = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x), lanes));
    const __m256i u = _mm256_min_epi32(
        _mm256_max_epi32(_mm256_cvttps_epi32(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(a, fx), bu), e)), zero),
        max_u);
    const __m256i v = _mm256_min_epi32(
        _mm256_max_epi32(_mm256_cvttps_epi32(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(d, fx), bv), g)), zero),
        max_v);
    const __m256i x0 = _mm256_srai_epi32(u, 5), y0 = _mm256_srai_epi32(v, 5);
    const __m256i wx = _mm256_and_si256(u, low5), wy = _mm256_and_si256(v, low5);
    const __m256i across = _mm256_or_si256(_mm256_sub_epi32(thirty_two, wx), _mm256_slli_epi32(wx, 16));
    const __m256i down = _mm256_or_si256(_mm256_sub_epi32(thirty_two, wy), _mm256_slli_epi32(wy, 16));
    if (windows_fit) {
      alignas(32) int32_t xs[8], ys[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(xs), x0);
      _mm256_store_si256(reinterpret_cast<__m256i*>(ys), y0);
      Window low, high;
      if (Fits(xs, ys, src_width, low) && Fits(xs + 4, ys + 4, src_width, high)) {
        const __m256i starts = _mm256_setr_epi32(low.start, low.start, low.start, low.start, high.start,
                                                 high.start, high.start, high.start);
        const __m256i bases = _mm256_setr_epi32(low.row, low.row, low.row, low.row, high.row, high.row,
                                                high.row, high.row);
        const __m256i byte = _mm256_sub_epi32(x0, starts);
        const __m256i spread = _mm256_or_si256(
            _mm256_or_si256(byte, _mm256_slli_epi32(_mm256_add_epi32(byte, _mm256_set1_epi32(1)), 16)),
            _mm256_set1_epi32(static_cast<int32_t>(0x80008000u)));
        const __m256i lower = _mm256_cmpgt_epi32(y0, bases);
        const int64_t low_at = static_cast<int64_t>(low.row) * row_stride + low.start;
        const int64_t high_at = static_cast<int64_t>(high.row) * row_stride + high.start;
        for (int c = 0; c < 3; ++c) {
          const uint8_t* p = planes[c];
          const __m256i r0 = _mm256_shuffle_epi8(Halves(p + low_at, p + high_at), spread);
          const __m256i r1 =
              _mm256_shuffle_epi8(Halves(p + low_at + row_stride, p + high_at + row_stride), spread);
          const __m256i r2 =
              low.span || high.span
                  ? _mm256_shuffle_epi8(Halves(p + low_at + (low.span ? 2 * row_stride : row_stride),
                                               p + high_at + (high.span ? 2 * row_stride : row_stride)),
                                        spread)
                  : r1;
          const __m256i t = _mm256_madd_epi16(_mm256_blendv_epi8(r0, r1, lower), across);
          const __m256i b = _mm256_madd_epi16(_mm256_blendv_epi8(r1, r2, lower), across);
          const __m256i sum = _mm256_madd_epi16(_mm256_or_si256(t, _mm256_slli_epi32(b, 16)), down);
          const __m256i bytes =
              _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(_mm256_srli_epi32(sum, 10), take), halves);
          _mm_storel_epi64(reinterpret_cast<__m128i*>(outs[c] + (x - x_begin)), _mm256_castsi256_si128(bytes));
        }
        continue;
      }
    }
    const __m256i start = _mm256_min_epi32(x0, last_start);
    const __m256i shift = _mm256_slli_epi32(_mm256_sub_epi32(x0, start), 3);
    const __m256i top = _mm256_add_epi32(_mm256_mullo_epi32(y0, stride), start);
    const __m256i bottom = _mm256_add_epi32(top, stride);
    for (int c = 0; c < 3; ++c) {
      const __m256i t = _mm256_madd_epi16(Pair(planes[c], top, shift), across);
      const __m256i b = _mm256_madd_epi16(Pair(planes[c], bottom, shift), across);
      const __m256i sum = _mm256_madd_epi16(_mm256_or_si256(t, _mm256_slli_epi32(b, 16)), down);
      const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(_mm256_srli_epi32(sum, 10), take), halves);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(outs[c] + (x - x_begin)), _mm256_castsi256_si128(bytes));
    }
  }
  for (; x < x_end; ++x) {
    const float fx = static_cast<float>(x);
    const int32_t u = std::clamp(Truncated((w.a * fx + w.b * fy) + w.e), 0, w.max_u);
    const int32_t v = std::clamp(Truncated((w.d * fx + w.f * fy) + w.g), 0, w.max_v);
    for (int c = 0; c < 3; ++c) outs[c][x - x_begin] = Sample(planes[c], row_stride, u, v);
  }
}

int Strip(void* /*user_context*/, int strip, uint8_t* closure) {
  const Work& w = *reinterpret_cast<const Work*>(closure);
  const halide_buffer_t* in = w.input;
  const halide_buffer_t* out = w.output;
  const uint8_t* planes[3];
  for (int c = 0; c < 3; ++c)
    planes[c] = in->host + static_cast<int64_t>(c - in->dim[2].min) * in->dim[2].stride;
  const int32_t first_row = strip * 4;
  const int32_t end_row = std::min(first_row + 4, out->dim[1].extent);
  for (int32_t r = first_row; r < end_row; ++r) {
    uint8_t* outs[3];
    for (int c = 0; c < 3; ++c)
      outs[c] = out->host + static_cast<int64_t>(r) * out->dim[1].stride +
                static_cast<int64_t>(c) * out->dim[2].stride;
    Row(w, out->dim[1].min + r, planes, outs, in->dim[1].stride, out->dim[0].min,
        out->dim[0].min + out->dim[0].extent, in->dim[0].extent);
  }
  return 0;
}

float At(const halide_buffer_t* m, int i, int j) {
  const float* host = reinterpret_cast<const float*>(m->host);
  return host[static_cast<int64_t>(i - m->dim[0].min) * m->dim[0].stride +
              static_cast<int64_t>(j - m->dim[1].min) * m->dim[1].stride];
}

}  // namespace

bool AffineRowsApply(const halide_buffer_t* input, const halide_buffer_t* inv_transform,
                     const halide_buffer_t* output) {
  if (!HasAvx2() || !input || !inv_transform || !output) return false;
  if (!input->host || !inv_transform->host || !output->host) return false;
  if (input->dimensions != 3 || inv_transform->dimensions != 2 || output->dimensions != 3) return false;
  if (input->dim[0].stride != 1 || inv_transform->dim[0].stride != 1 || output->dim[0].stride != 1)
    return false;
  if (input->dim[0].min != 0 || input->dim[1].min != 0) return false;
  if (input->dim[0].extent < 4 || input->dim[1].extent < 2) return false;
  if (input->dim[1].stride < input->dim[0].extent) return false;
  if (!Holds(input, 2, 0, 2) || !Holds(inv_transform, 0, 0, 2) || !Holds(inv_transform, 1, 0, 1))
    return false;
  if (output->dim[2].min != 0 || output->dim[2].extent != 3) return false;
  if (output->dim[0].extent < 1 || output->dim[1].extent < 1) return false;
  return SizeAccepted(input) && SizeAccepted(inv_transform) && SizeAccepted(output);
}

int AffineRowsRun(const halide_buffer_t* input, const halide_buffer_t* m,
                  const halide_buffer_t* output) {
  Work w;
  w.input = input;
  w.output = output;
  w.a = 32.0f * At(m, 0, 0);
  w.b = 32.0f * At(m, 1, 0);
  w.e = 32.0f * ((At(m, 2, 0) + (At(m, 0, 0) + At(m, 1, 0)) / 2.0f) - 0.5f);
  w.d = 32.0f * At(m, 0, 1);
  w.f = 32.0f * At(m, 1, 1);
  w.g = 32.0f * ((At(m, 2, 1) + (At(m, 0, 1) + At(m, 1, 1)) / 2.0f) - 0.5f);
  w.max_u = 32 * input->dim[0].extent - 33;
  w.max_v = 32 * input->dim[1].extent - 33;
  const int strips = (output->dim[1].extent + 3) / 4;
  return halide_do_par_for(nullptr, Strip, 0, strips, reinterpret_cast<uint8_t*>(&w));
}

}  // namespace pictorn_halide
