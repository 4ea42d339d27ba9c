// Decoding of PNG files held in memory (the look-up-table images and the
// sprites of the assets) into packed 8-bit RGBA.
#ifndef PICTORN_EDITING_MOBILE_PNG_DECODER_H_
#define PICTORN_EDITING_MOBILE_PNG_DECODER_H_

#include <cstdint>
#include <string>
#include <vector>

namespace orvane_editing_mobile {

// The largest width and height DecodePng accepts.
constexpr unsigned kMaxPngDimension = 8192;

// One read of a PNG: 16-bit samples are reduced to 8 bits, samples below
// 8 bits unpacked, palettes expanded to RGB (RGBA with transparency) and
// transparency chunks turned into an alpha channel; every layout then becomes
// 32-bit words with alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
// Images wider or higher than kMaxPngDimension are not decoded at all (only
// their header is read).
class PngDecoder {
 public:
  explicit PngDecoder(const std::string& png_bytes);
  virtual ~PngDecoder();
  PngDecoder(const PngDecoder&) = delete;
  PngDecoder& operator=(const PngDecoder&) = delete;

  unsigned width() const;
  unsigned height() const;
  // Channels after the transformations (1 grey, 2 grey + alpha, 3 RGB, 4 RGBA).
  unsigned channels() const;
  // Byte c of pixel x in row y of the decoded rows.
  uint8_t sample(unsigned x, unsigned y, unsigned c) const;
  // The pixel word of (x, y).
  uint32_t pixel(unsigned x, unsigned y) const;
  // libpng reported an error, the layout is unsupported or the image was too
  // large to decode.
  bool failed() const { return failed_; }

 private:
  struct Impl;
  Impl* pimpl_;
  bool failed_ = false;
};

// Decodes `png_bytes` into *width x *height pixels of R, G, B, A bytes, row
// after row without padding. On any failure (corrupt or truncated data, a side
// above kMaxPngDimension) the size is 0 x 0, `rgba` is empty and the result
// false.
bool DecodePng(const std::string& png_bytes, unsigned* width, unsigned* height,
               std::vector<uint8_t>* rgba);

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_PNG_DECODER_H_
