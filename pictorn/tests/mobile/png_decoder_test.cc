/*
 * Feeds PNG files encoded in memory to the decoder and checks the RGBA result, the outputs after a
 * failure and the line that is logged. Fixtures describe an image, EncodePng turns it into bytes,
 * and Decode runs the call under test and gathers its outputs. Failure tests create the LogCapture
 * before decoding and drain it afterwards, because a size refusal and damaged data must be told
 * apart by severity and text.
 */
#include "editing/mobile/png_decoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include "log_capture.h"
#include "png_fixtures.h"

namespace {

using orvane_editing_mobile::DecodePng;
using orvane_editing_mobile::PngDecoder;
using pictorn_test::EncodePng;
using pictorn_test::LogCapture;
using pictorn_test::PngImage;

struct Decoded {
  bool ok;
  unsigned width, height;
  std::vector<uint8_t> rgba;
};

Decoded Decode(const std::string& bytes) {
  // The outputs start with junk, so a failing call that merely left them alone would be caught by
  // the tests expecting zero sizes and an empty vector.
  Decoded d{false, 123, 456, {1, 2, 3}};
  d.ok = DecodePng(bytes, &d.width, &d.height, &d.rgba);
  return d;
}

PngImage Image(uint32_t w, uint32_t h, int color_type, int depth, std::vector<uint8_t> data) {
  PngImage image;
  image.width = w;
  image.height = h;
  image.color_type = color_type;
  image.bit_depth = depth;
  image.data = std::move(data);
  return image;
}

struct FormatCase {
  const char* name;
  PngImage image;
  std::vector<uint8_t> rgba;  // expected output
};

std::vector<FormatCase> FormatCases() {
  PngImage palette = Image(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2});
  palette.palette_rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90};
  palette.trns_alpha = {0, 128};  // the third entry stays opaque
  // Two 4-bit indices share a byte, high half first: 0x21 holds entries 2 and 1, and the next byte
  // holds entry 0 plus padding.
  PngImage palette4 = Image(3, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x21, 0x00});
  palette4.palette_rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Rows are supplied in plain order; libpng splits them into the Adam7 passes while writing.
  PngImage interlaced = Image(2, 2, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  interlaced.interlaced = true;
  // Grey below 8 bits is stretched to the full range. 0xA0 starts with bits 1, 0, 1, giving 255,
  // 0, 255; 0xF1 holds 15 and 1, which times 17 become 255 and 17.
  return {
      {"rgb8", Image(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}), {1, 2, 3, 255, 4, 5, 6, 255}},
      {"rgba8", Image(1, 2, PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 4, 5, 6, 7, 8}), {1, 2, 3, 4, 5, 6, 7, 8}},
      {"palette_trns", palette, {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255}},
      {"palette4", palette4, {7, 8, 9, 255, 4, 5, 6, 255, 1, 2, 3, 255}},
      // 16-bit samples keep their high byte.
      {"rgba16", Image(1, 1, PNG_COLOR_TYPE_RGBA, 16, {0x12, 0x34, 0xAB, 0xCD, 0x00, 0xFF, 0xFF, 0x00}),
       {0x12, 0xAB, 0x00, 0xFF}},
      {"grey1", Image(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}), {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
      {"grey4", Image(2, 1, PNG_COLOR_TYPE_GRAY, 4, {0xF1}), {255, 255, 255, 255, 17, 17, 17, 255}},
      {"grey_alpha", Image(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {9, 200, 77, 0}), {9, 9, 9, 200, 77, 77, 77, 0}},
      {"grey16", Image(1, 1, PNG_COLOR_TYPE_GRAY, 16, {0x80, 0x01}), {0x80, 0x80, 0x80, 255}},
      {"interlaced", interlaced, {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}},
  };
}

TEST(DecodePng, EveryLayoutBecomesRgba) {
  for (const FormatCase& c : FormatCases()) {
    const std::string bytes = EncodePng(c.image);
    // EncodePng reports failure as an empty string, so this separates a broken fixture from a
    // decoder fault.
    ASSERT_FALSE(bytes.empty()) << c.name;
    Decoded d = Decode(bytes);
    EXPECT_TRUE(d.ok) << c.name;
    EXPECT_EQ(d.width, c.image.width) << c.name;
    EXPECT_EQ(d.height, c.image.height) << c.name;
    EXPECT_EQ(d.rgba, c.rgba) << c.name;
  }
}

TEST(PngDecoder, PixelWordsAndSamples) {
  PngDecoder decoder(EncodePng(Image(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {9, 200, 77, 0})));
  ASSERT_FALSE(decoder.failed());
  EXPECT_EQ(decoder.channels(), 2u);
  // The word has alpha in the top byte and red in the lowest: grey 9 with alpha 200 (0xC8) reads
  // 0xC8090909. The grey value is repeated for the three colours, while sample() and channels()
  // still follow the file's two channels.
  EXPECT_EQ(decoder.pixel(0, 0), 0xC8090909u);
  EXPECT_EQ(decoder.pixel(1, 0), 0x004D4D4Du);
  EXPECT_EQ(decoder.sample(1, 0, 0), 77);
  EXPECT_EQ(decoder.sample(0, 0, 1), 200);
}

TEST(DecodePng, SideLimit) {
  Decoded wide = Decode(EncodePng(pictorn_test::GradientRgb(8192, 1)));
  EXPECT_TRUE(wide.ok);
  EXPECT_EQ(wide.width, 8192u);
  ASSERT_EQ(wide.rgba.size(), 8192u * 4);
  // Red is x modulo 256, so the last pixel, 8191, must read 255; this shows the row was decoded to
  // its end.
  EXPECT_EQ(wide.rgba[4 * 8191], static_cast<uint8_t>(8191));

  // One pixel over the limit in either direction is enough, so width and height are tried
  // separately.
  for (auto [w, h] : {std::pair<uint32_t, uint32_t>{8193, 1}, {1, 8193}}) {
    LogCapture capture;
    Decoded d = Decode(EncodePng(pictorn_test::GradientRgb(w, h)));
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.width, 0u);
    EXPECT_EQ(d.height, 0u);
    EXPECT_TRUE(d.rgba.empty());
    EXPECT_THAT(capture.Drain(),
                testing::MatchesRegex("E/native: png_decoder.cc:[0-9]+ DecodePng: PNG dimension larger than 8129.\n"));
  }
}

TEST(DecodePng, HugeHeaderIsRefusedWithoutDecoding) {
  // A header announcing 100000 x 100000 pixels followed by nothing: refused
  // from the header alone.
  std::string bytes = EncodePng(pictorn_test::GradientRgb(1, 1));
  // Both sides are 100000, or 0x000186A0, in big-endian order. They start at byte 16, after the
  // 8-byte signature and the header chunk's 4-byte length and 4-byte type.
  const unsigned char size[8] = {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0};
  bytes.replace(16, 8, reinterpret_cast<const char*>(size), 8);
  // The checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12. Without a
  // new one libpng would reject the header as damaged and the size check would not be reached.
  const uint32_t crc = static_cast<uint32_t>(crc32(crc32(0, nullptr, 0),
                                                   reinterpret_cast<const Bytef*>(bytes.data() + 12), 17));
  for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  // The checksum occupies bytes 29 to 32, so 33 bytes are exactly the signature and the header
  // chunk.
  bytes.resize(33);
  LogCapture capture;
  Decoded d = Decode(bytes);
  EXPECT_FALSE(d.ok);
  EXPECT_EQ(d.width, 0u);
  EXPECT_TRUE(d.rgba.empty());
  EXPECT_THAT(capture.Drain(), testing::HasSubstr("DecodePng: PNG dimension larger than 8129.\n"));
}

TEST(DecodePng, BrokenDataIsAPngErrorAtInfoSeverity) {
  const std::string good = EncodePng(pictorn_test::GradientRgb(40, 30));
  std::string corrupt = good;
  // XOR with a non-zero value is certain to change the byte.
  corrupt[good.size() / 2] ^= 0x55;
  // These cases must log at info severity, whereas the size limit logs an error. The 20-byte
  // prefix ends inside the header chunk, just after the width.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"truncated", good.substr(0, good.size() / 2)},
      {"header only", good.substr(0, 20)},
      {"empty", std::string()},
      {"not a png", std::string("GIF89a and more bytes")},
      {"corrupt", corrupt},
  };
  for (const auto& [name, bytes] : cases) {
    LogCapture capture;
    Decoded d = Decode(bytes);
    EXPECT_FALSE(d.ok) << name;
    EXPECT_EQ(d.width, 0u) << name;
    EXPECT_EQ(d.height, 0u) << name;
    EXPECT_TRUE(d.rgba.empty()) << name;
    EXPECT_THAT(capture.Drain(), testing::MatchesRegex("I/native: png_decoder.cc:[0-9]+ png error\n")) << name;
  }
}

TEST(DecodePng, LookupTableImages) {
  Decoded d = Decode(EncodePng(pictorn_test::LookupTableImage(3)));
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.width, 34u);
  EXPECT_EQ(d.height, 289u);
  // Pixel (x = 18, y = 17 * 2 + 5): second table, red level 1, green 5, blue 2.
  const size_t i = (static_cast<size_t>(39) * 34 + 18) * 4;
  // In the second table green is shifted by twice the variant, so level 5 gives 80 + 6 = 86. Red
  // gets the single shift, 16 + 3 = 19, and blue is not shifted.
  EXPECT_EQ(std::vector<uint8_t>(d.rgba.begin() + i, d.rgba.begin() + i + 4),
            (std::vector<uint8_t>{16 + 3, 5 * 16 + 6, 2 * 16, 255}));
}

}  // namespace
