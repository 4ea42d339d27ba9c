// The bilinear resize's AVX2 row kernel.
//
// Each output column reads its two source columns as one pair: the pair's
// first column p is the lower source column, moved down to the row's last
// but one where both columns clamp to the last (weight 255) and kept at 0
// where both clamp to the first (weight 0); a blend of a value with itself is
// that value, so the results are the pipeline's. Where every four
// consecutive columns' pairs lie within 16 bytes of the row (steps up to
// about 4.7 source columns), one 16-byte load per four columns and row holds
// them; otherwise one dword gather per column and row reads the pair, at p
// or up to two bytes earlier. Neither reads past the row's last byte. A byte
// shuffle spreads each pair into two 16-bit lanes and one multiply-add forms
// a * (255 - w) + b * w.
#include "entries/resize_rows.h"
#include "entries/row_kernel_support.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace pictorn_halide {
namespace {

// The blend of the pipelines: t = a * (255 - w) + b * w + 128, then
// (t + (t >> 8)) >> 8.
inline uint32_t Blend8(uint32_t a, uint32_t b, uint32_t w) {
  uint32_t t = a * (255 - w) + b * w + 128;
  return (t + (t >> 8)) >> 8;
}

int32_t ClampTo(int64_t v, int32_t size) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, size - 1));
}

uint32_t Weight(int64_t pos) { return static_cast<uint32_t>(pos & 0xFFFF) / 257; }

struct Columns {
  int32_t* gather;  // first byte of each column's dword, or of its four columns' 16 bytes
  int32_t* shuffle; // byte shuffle of each column's pair into two 16-bit lanes
  int32_t* weights; // 255 - w in the low half, w in the high half
  int32_t* first;   // the pair's first column
  bool windowed;    // whether the 16-byte loads hold every four columns' pairs
};

struct Rows {
  int32_t* top;
  int32_t* bottom;
  int32_t* weight;
};

struct Work {
  const halide_buffer_t* input;
  const halide_buffer_t* output;
  int32_t src_channels;
  Columns columns;
  Rows rows;
};

#define PICTORN_AVX2 __attribute__((target("avx2")))

// (t + 128 + ((t + 128) >> 8)) >> 8 in each 32-bit lane.
PICTORN_AVX2 inline __m256i Rounded(__m256i t) {
  t = _mm256_add_epi32(t, _mm256_set1_epi32(128));
  return _mm256_srli_epi32(_mm256_add_epi32(t, _mm256_srli_epi32(t, 8)), 8);
}

// The horizontal blends of eight columns of one source row, from the
// columns' bytes as the shuffle s takes them.
PICTORN_AVX2 inline __m256i Across(__m256i bytes, __m256i s, __m256i w) {
  return Rounded(_mm256_madd_epi16(_mm256_shuffle_epi8(bytes, s), w));
}

// The 16 bytes of the four columns from i on and the 16 of the next four.
PICTORN_AVX2 inline __m256i Windows(const uint8_t* row, const Columns& k, int32_t i) {
  __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k.gather[i]));
  __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k.gather[i + 4]));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Eight output samples from column i on, in 32-bit lanes.
PICTORN_AVX2 inline __m256i Eight(const uint8_t* top, const uint8_t* bottom, __m256i wv,
                                  const Columns& k, int32_t i) {
  __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(k.shuffle + i));
  __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(k.weights + i));
  __m256i top_bytes, bottom_bytes;
  if (k.windowed) {
    top_bytes = Windows(top, k, i);
    bottom_bytes = Windows(bottom, k, i);
  } else {
    __m256i g = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(k.gather + i));
    top_bytes = _mm256_i32gather_epi32(reinterpret_cast<const int*>(top), g, 1);
    bottom_bytes = _mm256_i32gather_epi32(reinterpret_cast<const int*>(bottom), g, 1);
  }
  __m256i both = _mm256_or_si256(Across(top_bytes, s, w),
                                 _mm256_slli_epi32(Across(bottom_bytes, s, w), 16));
  return Rounded(_mm256_madd_epi16(both, wv));
}

PICTORN_AVX2 void ResizeRow(const uint8_t* top, const uint8_t* bottom, int32_t wy,
                            const Columns& k, int32_t width, uint8_t* out) {
  const __m256i wv = _mm256_set1_epi32((255 - wy) | (wy << 16));
  int32_t i = 0;
  for (; i + 16 <= width; i += 16) {
    __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(Eight(top, bottom, wv, k, i),
                                                                 Eight(top, bottom, wv, k, i + 8)), 0xD8);
    __m128i bytes =
        _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
  }
  for (; i < width; ++i) {
    int32_t p = k.first[i];
    uint32_t w = static_cast<uint32_t>(k.weights[i]) >> 16;
    out[i] = static_cast<uint8_t>(
        Blend8(Blend8(top[p], top[p + 1], w), Blend8(bottom[p], bottom[p + 1], w), wy));
  }
}

// Columns a row of a strided output is computed in before its samples are
// spread to their places; a multiple of 16, so each part's vector columns
// and table entries are the row's own.
constexpr int32_t kPart = 512;

// A row into an output whose samples lie `step` bytes apart, in parts of
// kPart columns.
void ResizeStridedRow(const uint8_t* top, const uint8_t* bottom, int32_t wy, const Columns& k,
                      int32_t width, uint8_t* out, int32_t step) {
  uint8_t part[kPart];
  for (int32_t x0 = 0; x0 < width; x0 += kPart) {
    const int32_t n = std::min(kPart, width - x0);
    const Columns at{k.gather + x0, k.shuffle + x0, k.weights + x0, k.first + x0, k.windowed};
    ResizeRow(top, bottom, wy, at, n, part);
    uint8_t* o = out + static_cast<int64_t>(x0) * step;
    for (int32_t i = 0; i < n; ++i) o[static_cast<int64_t>(i) * step] = part[i];
  }
}

int Strip(void* /*user_context*/, int strip, uint8_t* closure) {
  const Work& work = *reinterpret_cast<const Work*>(closure);
  const halide_buffer_t* in = work.input;
  const halide_buffer_t* out = work.output;
  const int32_t width = out->dim[0].extent;
  const int32_t step = out->dim[0].stride;
  const int32_t first_row = strip * 4;
  const int32_t end_row = std::min(first_row + 4, out->dim[1].extent);
  for (int32_t cc = 0; cc < out->dim[2].extent; ++cc) {
    const int32_t c = out->dim[2].min + cc;
    const int32_t sc = std::clamp(c, 0, work.src_channels - 1);
    const uint8_t* plane = in->host - static_cast<int64_t>(in->dim[0].min) +
                           static_cast<int64_t>(sc - in->dim[2].min) * in->dim[2].stride;
    for (int32_t r = first_row; r < end_row; ++r) {
      uint8_t* dst = out->host + static_cast<int64_t>(r) * out->dim[1].stride +
                     static_cast<int64_t>(cc) * out->dim[2].stride;
      if (c >= work.src_channels) {
        if (step == 1) {
          std::memset(dst, 255, static_cast<size_t>(width));
        } else {
          for (int32_t i = 0; i < width; ++i) dst[static_cast<int64_t>(i) * step] = 255;
        }
        continue;
      }
      const uint8_t* top =
          plane + static_cast<int64_t>(work.rows.top[r] - in->dim[1].min) * in->dim[1].stride;
      const uint8_t* bottom =
          plane + static_cast<int64_t>(work.rows.bottom[r] - in->dim[1].min) * in->dim[1].stride;
      if (step == 1) {
        ResizeRow(top, bottom, work.rows.weight[r], work.columns, width, dst);
      } else {
        ResizeStridedRow(top, bottom, work.rows.weight[r], work.columns, width, dst, step);
      }
    }
  }
  return 0;
}

}  // namespace

bool ResizeRowsApply(const halide_buffer_t* input, int32_t src_width, int32_t src_height,
                     int32_t src_channels, int32_t dst_height, const halide_buffer_t* output) {
  if (!HasAvx2() || !input || !output || !input->host || !output->host) return false;
  if (input->dimensions != 3 || output->dimensions != 3) return false;
  if (src_width < 4 || src_height < 1 || src_channels < 1) return false;
  if (input->dim[0].stride != 1 || output->dim[0].stride < 1) return false;
  for (int d = 0; d < 3; ++d)
    if (output->dim[d].extent < 1 || input->dim[d].extent < 1) return false;
  if (dst_height >= 5 && output->dim[1].extent < 4) return false;
  if (!SizeAccepted(input) || !SizeAccepted(output)) return false;
  auto holds = [&](int d, int64_t lo, int64_t hi) {
    return input->dim[d].min <= lo &&
           hi <= static_cast<int64_t>(input->dim[d].min) + input->dim[d].extent - 1;
  };
  if (!holds(0, 0, src_width - 1) || !holds(1, 0, src_height - 1)) return false;
  // The source channels the output's channels read (those past the source's
  // count read none).
  const int64_t c0 = output->dim[2].min;
  const int64_t c1 = std::min<int64_t>(c0 + output->dim[2].extent - 1, src_channels - 1);
  if (c0 <= c1 && !holds(2, std::clamp<int64_t>(c0, 0, src_channels - 1),
                         std::clamp<int64_t>(c1, 0, src_channels - 1)))
    return false;
  return true;
}

int ResizeRowsRun(const halide_buffer_t* input, int32_t src_width, int32_t src_height,
                  int32_t src_channels, int32_t dst_height, int64_t kx, int64_t ky,
                  const halide_buffer_t* output) {
  const int32_t width = output->dim[0].extent, height = output->dim[1].extent;
  // Four tables of columns, padded so the vector loads of the last columns
  // stay inside.
  const size_t column_count = static_cast<size_t>(width) + 8;
  auto* column_block =
      static_cast<int32_t*>(halide_malloc(nullptr, 4 * column_count * sizeof(int32_t)));
  if (!column_block) return halide_error_out_of_memory(nullptr);
  auto* row_block = static_cast<int32_t*>(
      halide_malloc(nullptr, 3 * static_cast<size_t>(height) * sizeof(int32_t)));
  if (!row_block) {
    halide_free(nullptr, column_block);
    return halide_error_out_of_memory(nullptr);
  }
  Work work{input, output, src_channels,
            {column_block, column_block + column_count, column_block + 2 * column_count,
             column_block + 3 * column_count, false},
            {row_block, row_block + height, row_block + 2 * height}};
  std::memset(column_block, 0, 4 * column_count * sizeof(int32_t));
  for (int32_t i = 0; i < width; ++i) {
    const int64_t sx = static_cast<int64_t>(output->dim[0].min + i) * kx;
    const int32_t a = ClampTo(sx >> 16, src_width), b = ClampTo((sx >> 16) + 1, src_width);
    int32_t p = a;
    uint32_t w = Weight(sx);
    if (a == b) {
      // Both columns clamp to one end: the pair ending there, weighted to it.
      p = a == 0 ? 0 : src_width - 2;
      w = a == 0 ? 0 : 255;
    }
    const int32_t g = std::min(p, src_width - 4);
    const int32_t byte = (i % 4) * 4 + (p - g);
    work.columns.gather[i] = g;
    work.columns.shuffle[i] = static_cast<int32_t>(static_cast<uint32_t>(byte) | 0x8000u |
                                                   (static_cast<uint32_t>(byte + 1) << 16) |
                                                   0x80000000u);
    work.columns.weights[i] = static_cast<int32_t>((255 - w) | (w << 16));
    work.columns.first[i] = p;
  }
  // The 16-byte loads where every four columns of the vector loop fit one:
  // each group's bytes start at its first pair, moved back so as to end
  // within the row.
  const int32_t vector_width = width / 16 * 16;
  bool windowed = src_width >= 16;
  for (int32_t i = 0; windowed && i < vector_width; i += 4) {
    const int32_t start = std::min(work.columns.first[i], src_width - 16);
    windowed = work.columns.first[i + 3] + 1 - start <= 15;
  }
  if (windowed) {
    for (int32_t i = 0; i < vector_width; ++i) {
      const int32_t start = std::min(work.columns.first[i / 4 * 4], src_width - 16);
      const uint32_t byte = static_cast<uint32_t>(work.columns.first[i] - start);
      work.columns.gather[i] = start;
      work.columns.shuffle[i] =
          static_cast<int32_t>(byte | 0x8000u | ((byte + 1) << 16) | 0x80000000u);
    }
    work.columns.windowed = true;
  }
  for (int32_t r = 0; r < height; ++r) {
    const int64_t sy = static_cast<int64_t>(output->dim[1].min + r) * ky;
    work.rows.top[r] = ClampTo(sy >> 16, src_height);
    work.rows.bottom[r] = ClampTo((sy >> 16) + 1, src_height);
    work.rows.weight[r] = static_cast<int32_t>(Weight(sy));
  }
  const int strips = (height + 3) / 4;
  uint8_t* closure = reinterpret_cast<uint8_t*>(&work);
  int result = 0;
  if (dst_height >= 5) {
    result = halide_do_par_for(nullptr, Strip, 0, strips, closure);
  } else {
    for (int s = 0; s < strips && result == 0; ++s) result = Strip(nullptr, s, closure);
  }
  halide_free(nullptr, row_block);
  halide_free(nullptr, column_block);
  return result;
}

}  // namespace pictorn_halide
