/*
 * Builds pipeline descriptors over caller-owned memory and copies, resizes or fills images through
 * them. A descriptor expresses the memory layout purely through its strides, so the same functions
 * handle chunky and planar images. ResizeBilinear hands equal sizes to CopyImage, and the RGBA
 * conversion combines a buffer copy with FillBufferWithValue for a missing alpha. Image failures
 * come back as false, while malformed sizes or permutations given to MakeHalideBuffer end the
 * process.
 */
#include "editing/mobile/image_buffer_util.h"

#include <algorithm>
#include <cstring>

#include "editing/mobile/log_message.h"
#include "editing/mobile/pixel_bytes.h"
#include "pictorn_halide/pipelines.h"

namespace orvane_editing_mobile {

buffer_t MakeHalideBuffer(uint8_t* host, const std::vector<int>& sizes,
                          const std::vector<int>& permutation) {
  PICTORN_CHECK(sizes.size() <= 4);
  PICTORN_CHECK(permutation.size() == sizes.size());
  PICTORN_CHECK(internal::IsPermutation(permutation));

  buffer_t b;
  std::memset(&b, 0, sizeof(b));
  b.host = host;
  b.elem_size = 1;
  b.host_dirty = true;
  for (size_t i = 0; i < sizes.size(); ++i) b.extent[i] = sizes[i];

  // The permutation names dimensions 0 .. n-1; n .. 3 follow it in order.
  std::vector<int> order = IdentityPermutation(4);
  std::copy(permutation.begin(), permutation.end(), order.begin());
  int64_t stride = 1;
  // Each stride is the product of the extents that precede it in `order`. Sizes {640, 480, 4} with
  // permutation {2, 0, 1} give channel stride 1, x stride 4, y stride 2560 and 1228800 for the
  // unused fourth dimension.
  for (int k = 0; k < 4; ++k) {
    b.stride[order[k]] = static_cast<int32_t>(stride);
    // A missing dimension has extent 0, so the product drops to 0 and the dimensions after it get
    // stride 0.
    stride *= b.extent[order[k]];
  }
  return b;
}

// Strides count elements, not bytes, so the 8-bit result stays right for int32 samples once
// elem_size is corrected.
buffer_t MakeHalideBuffer(int32_t* host, const std::vector<int>& sizes, const std::vector<int>& permutation) {
  buffer_t b = MakeHalideBuffer(reinterpret_cast<uint8_t*>(host), sizes, permutation);
  b.elem_size = sizeof(int32_t);
  return b;
}

namespace {

buffer_t WithoutZeroExtentsOrStrides(const buffer_t& b) {
  buffer_t copy = b;
  for (int d = 0; d < 4; ++d) {
    if (copy.extent[d] == 0) copy.extent[d] = 1;
    if (copy.stride[d] == 0) copy.stride[d] = 1;
  }
  return copy;
}

}  // namespace

bool CopyImage(const buffer_t& input, const buffer_t& output) {
  buffer_t in = WithoutZeroExtentsOrStrides(input);
  buffer_t out = WithoutZeroExtentsOrStrides(output);
  return copy_image_uint8_filter(&in, &out) == 0;
}

bool ResizeBilinear(const buffer_t& input, const buffer_t& output) {
  // Only width and height decide this; the channel extents are not compared.
  if (input.extent[0] == output.extent[0] && input.extent[1] == output.extent[1]) {
    return CopyImage(input, output);
  }
  buffer_t in = input;
  buffer_t out = output;
  return resize_image_bilinear(&in, in.extent[0], in.extent[1], in.extent[2], out.extent[0], out.extent[1],
                               out.extent[2], &out) == 0;
}

bool FillBufferWithValue(const buffer_t& view, uint8_t value, int first_channel) {
  if (!view.host || view.elem_size != 1) return false;
  const int width = std::max(view.extent[0], 1);
  const int height = std::max(view.extent[1], 1);
  const int channels = std::max(view.extent[2], 1);
  for (int c = first_channel; c < channels; ++c) {
    for (int y = 0; y < height; ++y) {
      // Widening to ptrdiff_t before the multiplication keeps offsets of large images from
      // overflowing int on 64-bit targets.
      uint8_t* row = view.host + static_cast<ptrdiff_t>(view.stride[1]) * y + static_cast<ptrdiff_t>(view.stride[2]) * c;
      // memset fits only when neighbouring samples of a channel are adjacent. In chunky RGBA the x
      // stride is 4, and a memset would overwrite the other channels.
      if (view.stride[0] == 1) {
        std::memset(row, value, static_cast<size_t>(width));
        continue;
      }
      for (int x = 0; x < width; ++x) row[static_cast<ptrdiff_t>(view.stride[0]) * x] = value;
    }
  }
  return true;
}

bool PackedChunkyRGBAPixelBytesFromPixelBytes(const PixelBytes& in, PixelBytes* out) {
  if (out->layout() != PixelBytes::kChunky) {
    PICTORN_LOG_ERROR << "Output has a non-chunky layout";
    return false;
  }
  const int channels = in.channels();
  if (channels != 1 && channels != 3 && channels != 4) {
    PICTORN_LOG_ERROR << "Unsupported number of channels";
    return false;
  }
  if (!out->InitFromDimensions(in.width(), in.height(), 4, in.bytes_per_sample(), 1)) {
    PICTORN_LOG_ERROR << "InitFromDimensions failed";
    return false;
  }
  buffer_t source = in.buffer;
  if (channels == 1) {
    // grey repeated into red, green and blue
    source.extent[2] = 3;
    // With stride 0 the channel indices 0, 1 and 2 all address the one grey sample. Only the local
    // descriptor changes, so `in` keeps its own extents.
    source.stride[2] = 0;
  }
  if (!CopyBuffer(&source, &out->buffer)) {
    PICTORN_LOG_ERROR << "CopyBufferContents failed";
    return false;
  }
  if (channels != 4 && !FillBufferWithValue(out->buffer, 255, 3)) {
    PICTORN_LOG_ERROR << "FillBufferWithValue failed";
    return false;
  }
  return true;
}

}  // namespace orvane_editing_mobile
