// A short tour of the photo engine: a synthetic 640 x 480 photo goes through
// the colour statistics, a saturation-boosting colour-correction table, the
// bilinear resize and the texture mask; every image is written as a PNG into
// the folder given as the first argument. Exits 1 on the first step that
// fails. (The edit list is shown by the Java flow of the demo script.)
#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editing/mobile/pixel_bytes.h"
#include "editing/mobile/png_decoder.h"
#include "pictorn_halide/pipelines.h"

namespace {

using orvane_editing_mobile::PixelBytes;

// The shapes in PaintPhoto and the sample areas at the end of Run use fixed coordinates that fit
// this size, so a change here means revisiting them.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Turns a pipeline's result code into a bool, so steps can be chained with || and the chain stops
// at the first failure. Run also uses it for its own checks, passing 0 or 1.
bool Report(const char *step, int code) {
  std::printf("  %-44s result %d%s\n", step, code, code == 0 ? "" : "  FAILED");
  return code == 0;
}

// Gives a writable reference even through a const buffer, because only the descriptor is const.
// Strides are used as byte offsets, so it suits 8-bit images only, and coordinates are not
// checked.
uint8_t &At(const buffer_t &b, int x, int y, int c = 0) {
  return b.host[x * b.stride[0] + y * b.stride[1] + c * b.stride[2]];
}

// An 8-bit planar image with 1 or 3 channels.
bool MakeImage(PixelBytes *p, int w, int h, int channels) {
  return p->InitFromDimensions(w, h, channels, 1);
}

// Writes a grey (1 channel) or RGB (3 channels) 8-bit image as a PNG file.
bool WritePng(const std::string &path, const buffer_t &b) {
  // A third extent of 0 marks a buffer without a channel dimension and is written as grey.
  const int w = b.extent[0], h = b.extent[1], channels = b.extent[2] > 0 ? b.extent[2] : 1;
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Must be built before setjmp: a jump out of libpng then never skips its construction or
  // destructor.
  std::vector<png_byte> row(static_cast<size_t>(w) * channels);
  // With no error handler given, libpng reports errors by jumping back here. setjmp then answers
  // non-zero, ok becomes false and control falls through to the clean-up. The null test comes
  // first because png_jmpbuf needs a valid png.
  bool ok = info != nullptr && setjmp(png_jmpbuf(png)) == 0;
  if (ok) {
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
      // Gathers the channels of each pixel side by side, as PNG rows need them: green of pixel 2
      // goes to row[7].
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < channels; ++c) row[x * channels + c] = At(b, x, y, c);
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  std::printf("  wrote %s (%dx%d, %d channel%s)\n", path.c_str(), w, h, channels,
              channels == 1 ? "" : "s");
  return ok;
}

// A gradient sky with a sun, a skin-toned disc, a dark block and a striped
// square of fine texture.
void PaintPhoto(const buffer_t &b) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Multiplying before dividing keeps the integer gradients smooth. Red runs from 40 to 199
      // across the image; downwards, green runs from 90 to 189 and blue from 200 to 81.
      int r = 40 + 160 * x / kWidth, g = 90 + 100 * y / kHeight, bl = 200 - 120 * y / kHeight;
      auto inside = [&](int cx, int cy, int radius) {
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
      };
      if (inside(520, 100, 60)) r = 250, g = 210, bl = 60;
      // Run builds its face mask from the same centre and radius, so both places must change
      // together.
      if (inside(200, 260, 90)) r = 205, g = 150, bl = 120;
      if (x >= 380 && x < 600 && y >= 300 && y < 440) r = 40, g = 60, bl = 50;
      // The pattern repeats every 10 pixels along a row, 4 of them bright. At y = 42, for example,
      // x = 62 to 65 is 220 and x = 66 to 71 is 60.
      if (x >= 60 && x < 160 && y >= 40 && y < 140)
        r = g = bl = ((x / 2 + y / 3) % 5 < 2) ? 220 : 60;
      At(b, x, y, 0) = static_cast<uint8_t>(r);
      At(b, x, y, 1) = static_cast<uint8_t>(g);
      At(b, x, y, 2) = static_cast<uint8_t>(bl);
    }
}

// Mean of a 256-bin histogram and the level below which half the count lies.
void Summarise(const int32_t *hist, double *mean, int *median) {
  double total = 0, sum = 0;
  // Sums in double, so large counts times bin values cannot overflow an int.
  for (int v = 0; v < 256; ++v) total += hist[v], sum += static_cast<double>(v) * hist[v];
  *mean = total > 0 ? sum / total : 0;
  double seen = 0;
  *median = 0;
  while (*median < 255 && (seen += hist[*median]) < total / 2) ++*median;
}

// YCbCr, saturation map and histograms of an RGB image; the mean saturation.
bool ColourStatistics(const buffer_t &rgb, const char *name, PixelBytes *saturation,
                      double *mean_sat) {
  PixelBytes ycc;
  // Three runs of 256 bins in one block: Y from 0, Cb from 256 and Cr from 512.
  std::vector<int32_t> hist(256 * 3), sat_hist(256);
  buffer_t h3{}, h1{};
  h3.host = reinterpret_cast<uint8_t *>(hist.data());
  // Strides here count 4-byte elements, not bytes, so the next channel's histogram is 256 elements
  // on.
  h3.elem_size = 4, h3.extent[0] = 256, h3.extent[1] = 3, h3.stride[0] = 1, h3.stride[1] = 256;
  h1 = h3, h1.host = reinterpret_cast<uint8_t *>(sat_hist.data()), h1.extent[1] = 0,
  h1.stride[1] = 0;
  // The pipeline takes a non-const descriptor, so it gets a copy; the pixels themselves are
  // shared, not copied.
  buffer_t in = rgb;
  const int w = rgb.extent[0], h = rgb.extent[1];
  std::printf("colour statistics of the %s image\n", name);
  if (!MakeImage(&ycc, w, h, 3) || !MakeImage(saturation, w, h, 1)) return false;
  // The order matters: the saturation map and the first histogram read the YCbCr image made by the
  // first call, and the last histogram reads the saturation map.
  if (!Report("rgb_to_ycbcr", rgb_to_ycbcr(&in, &ycc.buffer)) ||
      !Report("saturation_from_ycbcr", saturation_from_ycbcr(&ycc.buffer, &saturation->buffer)) ||
      !Report("image_histogram (Y, Cb, Cr)", image_histogram(&ycc.buffer, w, h, &h3)) ||
      !Report("single_channel_image_histogram (saturation)",
              single_channel_image_histogram(&saturation->buffer, w, h, &h1)))
    return false;
  const char *names[3] = {"Y ", "Cb", "Cr"};
  for (int c = 0; c < 3; ++c) {
    double mean;
    int median;
    Summarise(hist.data() + 256 * c, &mean, &median);
    std::printf("    %s  mean %6.2f  median %3d\n", names[c], mean, median);
  }
  int median;
  Summarise(sat_hist.data(), mean_sat, &median);
  std::printf("    saturation  mean %6.2f  median %3d\n", *mean_sat, median);
  PixelBytes shadows;
  if (!MakeImage(&shadows, w, h, 1) ||
      !Report("shadows_saturation_from_ycbcr",
              shadows_saturation_from_ycbcr(&ycc.buffer, &shadows.buffer)))
    return false;
  int zero = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) zero += At(shadows.buffer, x, y) == 0;
  std::printf("    shadow saturation is 0 (bright pixel) on %.1f%% of the image\n",
              100.0 * zero / (w * h));
  return true;
}

// Each stage writes its image before the next begins, and the first failure ends the run, leaving
// the earlier files in place. The output folder must already exist, since opening a file does not
// create it.
bool Run(const std::string &out) {
  std::printf("synthetic photo %dx%d\n", kWidth, kHeight);
  PixelBytes photo;
  if (!MakeImage(&photo, kWidth, kHeight, 3)) return false;
  PaintPhoto(photo.buffer);
  if (!WritePng(out + "/photo.png", photo.buffer)) return false;
  std::ifstream in(out + "/photo.png", std::ios::binary);
  std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  unsigned dw = 0, dh = 0;
  std::vector<uint8_t> rgba;
  // Size is compared before any pixel, so the loop below runs only when the decoded image has the
  // photo's dimensions and its indexes stay within both.
  bool same =
      orvane_editing_mobile::DecodePng(png, &dw, &dh, &rgba) && dw == kWidth && dh == kHeight;
  for (unsigned i = 0; same && i < dw * dh; ++i)
    for (int c = 0; c < 3; ++c)
      same = same && rgba[4 * i + c] == At(photo.buffer, i % dw, i / dw, c);
  std::printf("  PNG decoder read back %ux%u, %s\n", dw, dh, same ? "identical" : "DIFFERENT");
  if (!Report("decode photo.png", same ? 0 : 1)) return false;

  PixelBytes saturation;
  double before = 0, after = 0;
  if (!ColourStatistics(photo.buffer, "original", &saturation, &before) ||
      !WritePng(out + "/saturation.png", saturation.buffer))
    return false;

  std::printf("colour-correction table, saturation 1.6\n");
  // Each curve holds one value in all 256 entries. The descriptors made by table() only point into
  // these vectors, so the vectors must outlive the generator call and must not be resized.
  std::vector<float> lift(256, 0.0f), gain(256, 1.0f), shadows(256, 0.0f), highlights(256, 1.0f);
  auto table = [](std::vector<float> &v) {
    buffer_t b{};
    b.host = reinterpret_cast<uint8_t *>(v.data());
    b.elem_size = 4, b.extent[0] = 256, b.stride[0] = 1;
    return b;
  };
  buffer_t t_lift = table(lift), t_gain = table(gain), t_sh = table(shadows),
           t_hi = table(highlights);
  // A 17 x 17 x 17 colour grid with 3 bytes per entry, laid out flat as 289 rows of 17 entries.
  std::vector<uint8_t> lut_storage(17 * 289 * 3);
  buffer_t lut{};
  lut.host = lut_storage.data();
  lut.elem_size = 1, lut.extent[0] = 17, lut.extent[1] = 289, lut.extent[2] = 3;
  // Channels are interleaved: 1 byte to the next channel, 3 to the next entry and 17 * 3 = 51 to
  // the next row.
  lut.stride[0] = 3, lut.stride[1] = 51, lut.stride[2] = 1;
  if (!Report(
          "color_correction_3dlut_generator",
          color_correction_3dlut_generator(0.0f, 1.0f, 1.6f, &t_lift, &t_gain, &t_sh, &t_hi, &lut)))
    return false;
  // Grid levels are 16 apart, so (192, 144, 112) is entry (12, 9, 7). Red moves along a row and
  // the row is green + 17 * blue, here 9 + 119 = 128, which gives byte 36 + 6528 = 6564.
  const uint8_t *skin = &lut_storage[3 * 12 + 51 * (9 + 17 * 7)];
  std::printf("    grid colour (192, 144, 112) -> (%d, %d, %d)\n", skin[0], skin[1], skin[2]);
  PixelBytes vivid, vivid_sat;
  if (!MakeImage(&vivid, kWidth, kHeight, 3) ||
      !Report("apply_3d_lookup_planar",
              apply_3d_lookup_planar(&photo.buffer, &lut, &vivid.buffer)) ||
      !WritePng(out + "/saturated.png", vivid.buffer) ||
      !ColourStatistics(vivid.buffer, "corrected", &vivid_sat, &after))
    return false;
  std::printf("  mean saturation %.2f -> %.2f\n", before, after);
  // Both means come from the same ColourStatistics steps, so they are comparable; an equal mean
  // counts as a failure.
  if (!Report("saturation raised by the table", after > before ? 0 : 1)) return false;

  std::printf("bilinear resize to half size\n");
  PixelBytes half;
  if (!MakeImage(&half, kWidth / 2, kHeight / 2, 3) ||
      !Report("resize_image_bilinear 640x480 -> 320x240",
              resize_image_bilinear(&photo.buffer, kWidth, kHeight, 3, kWidth / 2, kHeight / 2, 3,
                                    &half.buffer)) ||
      !WritePng(out + "/half.png", half.buffer))
    return false;

  std::printf("texture mask at 320x240, face mask over the skin-toned disc\n");
  PixelBytes face, mask;
  if (!MakeImage(&face, kWidth, kHeight, 1) || !MakeImage(&mask, kWidth, kHeight, 1)) return false;
  // White inside the disc drawn by PaintPhoto, edge included, and black elsewhere.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      At(face.buffer, x, y) = (x - 200) * (x - 200) + (y - 260) * (y - 260) <= 90 * 90 ? 255 : 0;
  if (!Report("structure_mask",
              structure_mask(&face.buffer, &photo.buffer, kHeight / 2, kWidth / 2, &mask.buffer)))
    return false;
  double stripes = 0, flat = 0;
  // Samples 60 x 60 pixels, hence the 3600 below. The first area lies 20 pixels inside the striped
  // square; the offset moves the second to x 300 to 359, y 20 to 79, which is plain gradient left
  // of the sun.
  for (int y = 60; y < 120; ++y)
    for (int x = 80; x < 140; ++x)
      stripes += At(mask.buffer, x, y), flat += At(mask.buffer, x + 220, y - 40);
  std::printf("    mean mask on the stripes %.1f, on the flat sky %.1f\n", stripes / 3600,
              flat / 3600);
  // The two means are only printed; after the pipeline succeeds, this last write alone decides the
  // result.
  return WritePng(out + "/structure_mask.png", mask.buffer);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    // Wrong usage exits with 2, which a script can tell from the 1 of a failed step.
    return 2;
  }
  bool ok = Run(argv[1]);
  std::printf(ok ? "all steps succeeded\n" : "a step failed\n");
  return ok ? 0 : 1;
}
