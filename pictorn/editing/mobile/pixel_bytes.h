// The image buffer of the photo-editing engine: an owned, 32-byte aligned
// block of samples described by an embedded pipeline descriptor, so that a
// pipeline takes a PixelBytes simply as &pixels.buffer.
#ifndef PICTORN_EDITING_MOBILE_PIXEL_BYTES_H_
#define PICTORN_EDITING_MOBILE_PIXEL_BYTES_H_

#include <cstdint>
#include <vector>

#include "pictorn_halide/buffer_t.h"

namespace orvane_editing_mobile {

class PixelBytes {
 public:
  enum Layout : int32_t {
    kChunky = 0,      // the channels of a pixel are adjacent
    kPlanar = 1,      // one plane per channel, planes one after the other
    kPlanarRows = 2,  // planes interleaved row by row
  };

  // A 1 x 1 x 1 placeholder of 1-byte samples (row alignment 32).
  PixelBytes();
  explicit PixelBytes(Layout layout);
  ~PixelBytes();
  PixelBytes(const PixelBytes&) = delete;
  PixelBytes& operator=(const PixelBytes&) = delete;

  // (Re)allocates for the shape. False, with the buffer unchanged, for a
  // width, height, channel count or row alignment below 1, a sample size other
  // than 1, 2, 4 or 8, or a shape whose strides or size do not fit the
  // descriptor. An unchanged shape keeps block and samples. False with an
  // empty buffer when the heap fails. The new samples are not initialised.
  bool InitFromDimensions(int width, int height, int channels, int bytes_per_sample,
                          int row_alignment = 32);
  // Takes the shape of `source` and copies its samples into this buffer's
  // own layout.
  bool InitFromBuffer(const buffer_t& source);
  // With copy_data, InitFromBuffer(other.buffer); otherwise only other's
  // shape. False when other is this object.
  bool InitFromPixelBytes(const PixelBytes& other, bool copy_data);

  int width() const { return buffer.extent[0]; }
  int height() const { return buffer.extent[1]; }
  int channels() const { return buffer.extent[2]; }
  int bytes_per_sample() const { return buffer.elem_size; }
  Layout layout() const { return layout_; }

  uint8_t* storage = nullptr;  // owned block from malloc; null when none is held
  buffer_t buffer;             // descriptor of the image in storage

 private:
  void Release();

  Layout layout_;
};

// Copies the samples of the region both descriptors cover (x and y by their
// min and extent, channels up to the smaller count). False when a descriptor
// or its host is null or the sample sizes differ. Samples of 1, 2, 4 and 8
// bytes are supported.
bool CopyBuffer(const buffer_t* source, buffer_t* destination);

namespace internal {
// True when the n entries are exactly 0 .. n-1 in some order.
bool IsPermutation(const std::vector<int>& order);
}  // namespace internal

// 0, 1, ..., n-1 (empty for n <= 0).
std::vector<int> IdentityPermutation(int n);

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_PIXEL_BYTES_H_
