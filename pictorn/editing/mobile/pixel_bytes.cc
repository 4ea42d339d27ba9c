/*
 * Allocates aligned images described by buffer_t and copies samples between descriptors of
 * differing layouts. InitFromDimensions does the allocating and sets the strides; the constructors
 * and the other initialisers go through it. CopyBuffer checks two descriptors and picks a sample
 * type by size, and CopySamples then copies the region they share. Two small helpers for index
 * permutations close the file.
 */
#include "editing/mobile/pixel_bytes.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace orvane_editing_mobile {

namespace {

constexpr int kHostAlignment = 32;
constexpr uint64_t kMaxStride = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());

void ClearDescriptor(buffer_t* b) { std::memset(b, 0, sizeof(*b)); }

bool IsValidSampleSize(int bytes) { return bytes == 1 || bytes == 2 || bytes == 4 || bytes == 8; }

// Copies one row region [x0, x1) x [y0, y1) x [0, channels) of samples of
// type T. Offsets are computed in 64 bits: strides of foreign descriptors
// times coordinates may pass the 32-bit range.
template <typename T>
void CopySamples(const buffer_t& s, const buffer_t& d) {
  // Only the overlap is copied: x ranges 0 to 10 and 4 to 14 give x0 = 4 and x1 = 10. Destination
  // samples outside it keep their values.
  const int x0 = std::max(s.min[0], d.min[0]);
  const int x1 = std::min(s.min[0] + s.extent[0], d.min[0] + d.extent[0]);
  const int y0 = std::max(s.min[1], d.min[1]);
  const int y1 = std::min(s.min[1] + s.extent[1], d.min[1] + d.extent[1]);
  const int channels = std::min(s.extent[2], d.extent[2]);
  if (x1 <= x0 || y1 <= y0 || channels <= 0) return;
  const ptrdiff_t width = x1 - x0;

  const ptrdiff_t sx = s.stride[0], sy = s.stride[1], sc = s.stride[2];
  const ptrdiff_t dx = d.stride[0], dy = d.stride[1], dc = d.stride[2];
  // host points at the sample with coordinates min, so min is subtracted first. Strides count
  // samples, not bytes; the pointer type does the scaling.
  const T* src = reinterpret_cast<const T*>(s.host) + sx * (x0 - s.min[0]) + sy * (y0 - s.min[1]);
  T* dst = reinterpret_cast<T*>(d.host) + dx * (x0 - d.min[0]) + dy * (y0 - d.min[1]);
  const bool rgb = s.extent[2] == 3 && d.extent[2] == 3;

  for (int y = y0; y < y1; ++y, src += sy, dst += dy) {
    if (sx == 1 && dx == 1) {
      // planar to planar: one block per channel
      for (int c = 0; c < channels; ++c) {
        const T* from = src + c * sc;
        T* to = dst + c * dc;
        // Copying an image onto itself is skipped because memcpy must not be given overlapping
        // blocks.
        if (from != to) std::memcpy(to, from, static_cast<size_t>(width) * sizeof(T));
      }
    } else if (sx == 1 && dx >= 2 && dc == 1 && rgb) {
      // planar to interleaved RGB
      const T* from = src;
      T* to = dst;
      for (ptrdiff_t x = 0; x < width; ++x, ++from, to += dx) {
        to[0] = from[0];
        to[1] = from[sc];
        to[2] = from[2 * sc];
      }
    } else if (sx == dx && sx == channels && sc == 1 && dc == 1) {
      // interleaved to interleaved with the same pitch: one block per row
      if (src != dst) std::memcpy(dst, src, static_cast<size_t>(channels * width) * sizeof(T));
    } else if (sx >= 2 && dx == 1 && sc == 1 && rgb) {
      // interleaved RGB to planar
      const T* from = src;
      T* to = dst;
      for (ptrdiff_t x = 0; x < width; ++x, from += sx, ++to) {
        to[0] = from[0];
        to[dc] = from[1];
        to[2 * dc] = from[2];
      }
    } else {
      // The general case, reached for instance from RGB to RGBA with pixel steps 3 and 4: three
      // channels are copied and the fourth is left as it was.
      const T* from = src;
      T* to = dst;
      for (ptrdiff_t x = 0; x < width; ++x, from += sx, to += dx) {
        for (int c = 0; c < channels; ++c) to[c * dc] = from[c * sc];
      }
    }
  }
}

}  // namespace

PixelBytes::PixelBytes() : PixelBytes(kPlanar) {}

PixelBytes::PixelBytes(Layout layout) : layout_(layout) {
  // InitFromDimensions compares the request with the descriptor, so the descriptor must hold
  // defined values before the call.
  ClearDescriptor(&buffer);
  InitFromDimensions(1, 1, 1, 1, kHostAlignment);
}

PixelBytes::~PixelBytes() { Release(); }

void PixelBytes::Release() {
  std::free(storage);
  storage = nullptr;
}

bool PixelBytes::InitFromDimensions(int width, int height, int channels, int bytes_per_sample,
                                    int row_alignment) {
  if (width < 1 || height < 1 || channels < 1 || row_alignment < 1 ||
      !IsValidSampleSize(bytes_per_sample)) {
    return false;
  }
  // An image of the same size keeps its storage, pixels and strides. row_alignment is not
  // compared, so a different alignment has no effect here.
  if (width == buffer.extent[0] && height == buffer.extent[1] && channels == buffer.extent[2] &&
      bytes_per_sample == buffer.elem_size) {
    return true;
  }
  if (layout_ != kChunky && layout_ != kPlanar && layout_ != kPlanarRows) return false;

  // Sizes in 64 bits; every stride must fit the descriptor's int32 fields.
  const bool chunky = layout_ == kChunky;
  const uint64_t length = static_cast<uint64_t>(width) * (chunky ? channels : 1);
  const uint64_t alignment = static_cast<uint64_t>(row_alignment);
  // Rounds up to a multiple of the alignment, counted in samples: a length of 100 with alignment
  // 32 becomes 131 / 32 * 32 = 128.
  const uint64_t row_pitch = (length + alignment - 1) / alignment * alignment;
  const uint64_t plane = static_cast<uint64_t>(height) * row_pitch;
  const uint64_t samples = chunky ? plane : plane * static_cast<uint64_t>(channels);
  // A row_pitch within the limit keeps plane from wrapping, and a plane within it does the same
  // for samples, so the three tests together also catch wrapped products. The samples limit covers
  // the strides multiplied by channels below.
  if (row_pitch > kMaxStride || plane > kMaxStride || samples > kMaxStride) return false;
  const uint64_t bytes = samples * static_cast<uint64_t>(bytes_per_sample) + kHostAlignment;
  if (bytes > std::numeric_limits<size_t>::max()) return false;

  // Requests refused above leave the old image intact. From here it is gone: a failed malloc
  // leaves a zeroed descriptor, which a repeated request cannot mistake for an image of the right
  // size.
  Release();
  ClearDescriptor(&buffer);
  storage = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
  if (!storage) return false;

  const auto R = static_cast<int32_t>(row_pitch);
  const auto P = static_cast<int32_t>(plane);
  buffer.elem_size = bytes_per_sample;
  buffer.extent[0] = width;
  buffer.extent[1] = height;
  buffer.extent[2] = channels;
  buffer.extent[3] = 0;
  const auto start = reinterpret_cast<uintptr_t>(storage);
  // Moves host up to the next multiple of 32, by 1 to 32 bytes: an address ending in 0x10 moves by
  // 16, one ending in 0x20 by 32. The extra kHostAlignment bytes make room for this, and storage
  // keeps the address that must be freed.
  buffer.host = storage + ((start + kHostAlignment) & ~static_cast<uintptr_t>(kHostAlignment - 1)) - start;

  // With alignment 32, a 10 x 4 RGB image gets the strides 3, 32, 1 when chunky, 1, 96, 32 in
  // planar rows and 1, 32, 128 when planar. A single channel takes the last branch in each layout.
  if (channels > 1 && layout_ == kChunky) {
    buffer.stride[0] = channels;
    buffer.stride[1] = R;
    buffer.stride[2] = 1;
    buffer.stride[3] = P;
  } else if (channels > 1 && layout_ == kPlanarRows) {
    buffer.stride[0] = 1;
    buffer.stride[1] = channels * R;
    buffer.stride[2] = R;
    buffer.stride[3] = channels * P;
  } else {
    buffer.stride[0] = 1;
    buffer.stride[1] = R;
    buffer.stride[2] = P;
    buffer.stride[3] = channels * P;
  }
  return true;
}

bool PixelBytes::InitFromBuffer(const buffer_t& source) {
  if (!source.host) return false;
  // Copies the descriptor, not the pixels, so CopyBuffer sees the source as it was on entry. The
  // source must not view part of this object's storage in another size, since that storage is
  // freed before the copy.
  const buffer_t copy = source;
  if (!InitFromDimensions(copy.extent[0], copy.extent[1], copy.extent[2], copy.elem_size,
                          kHostAlignment)) {
    return false;
  }
  return CopyBuffer(&copy, &buffer);
}

bool PixelBytes::InitFromPixelBytes(const PixelBytes& other, bool copy_data) {
  if (&other == this) return false;
  if (copy_data) return InitFromBuffer(other.buffer);
  // Takes over the size alone: the layout stays this object's own, and newly allocated samples are
  // not initialised.
  return InitFromDimensions(other.buffer.extent[0], other.buffer.extent[1],
                            other.buffer.extent[2], other.buffer.elem_size, kHostAlignment);
}

bool CopyBuffer(const buffer_t* source, buffer_t* destination) {
  if (!source || !destination || !source->host || !destination->host) return false;
  if (source->elem_size != destination->elem_size) return false;
  // The types stand for sizes only and samples move bit for bit, so 4-byte floats pass as
  // uint32_t. The result is true even when the regions do not overlap.
  switch (source->elem_size) {
    case 1: CopySamples<uint8_t>(*source, *destination); return true;
    case 2: CopySamples<uint16_t>(*source, *destination); return true;
    case 4: CopySamples<uint32_t>(*source, *destination); return true;
    case 8: CopySamples<uint64_t>(*source, *destination); return true;
    default: return false;
  }
}

namespace internal {

bool IsPermutation(const std::vector<int>& order) {
  const size_t n = order.size();
  std::vector<bool> seen(n, false);
  for (int entry : order) {
    if (entry < 0 || static_cast<size_t>(entry) >= n) return false;
    seen[static_cast<size_t>(entry)] = true;
  }
  // With n entries in range, a duplicate leaves some slot unmarked: {0, 2, 2} never marks 1 and
  // fails. An empty order passes.
  return std::all_of(seen.begin(), seen.end(), [](bool b) { return b; });
}

}  // namespace internal

// Zero or a negative n gives an empty order.
std::vector<int> IdentityPermutation(int n) {
  std::vector<int> order;
  for (int i = 0; i < n; ++i) order.push_back(i);
  return order;
}

}  // namespace orvane_editing_mobile
