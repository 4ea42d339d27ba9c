// Image-file readers and writers against the reference decoders of netpbm,
// libjpeg-turbo's tools and ImageMagick, on fixtures made here.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/ImageFiles/ImageFiles.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/Streams/MemStream.h"
#include "imaging_fixture.h"
#include "png_dump.h"

namespace {
using imaging_test::ImagingTest;

// The folder is shared by all tests here, and names such as g.ppm and t.ppm occur in more than one
// of them. A test therefore writes its inputs anew before it reads them, and tests run at the same
// time in one folder would overwrite each other's files.
const std::string kWork = IMAGEFILES_WORK_DIR;
const std::string kSdl = "/usr/libexec/installed-tests/SDL2_image/";
const char kConvert[] = "/usr/bin/convert-im6.q16";

// Widens byte by byte, which is right for ASCII paths.
std::u16string W(const std::string& s) { return std::u16string(s.begin(), s.end()); }
bool Exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}
// The parentheses make one subshell of the command, so the redirection silences all parts of a
// chain such as "cp a b && cp a c". The result is the status from system, 0 on success.
int Sh(const std::string& cmd) { return std::system(("(" + cmd + ") 2>/dev/null").c_str()); }
// A file that cannot be opened gives an empty vector, not an error, so callers check the size
// where it matters.
std::vector<uint8> ReadFile(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
void WriteFile(const std::string& p, const std::vector<uint8>& b) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// An image as 8-bit RGBA samples, row after row.
struct Rgba {
  int w = 0, h = 0;
  std::vector<uint8> px;  // 4 per pixel
  // Does no range check. In a picture 12 wide, (3, 2) is pixel 2 * 12 + 3 = 27 and starts at byte
  // 108.
  uint8* at(int x, int y) { return &px[size_t(y * w + x) * 4]; }
};

// Reads P5, P6 and P7 (grey, RGB, RGB_ALPHA, GRAYSCALE_ALPHA) files.
bool ReadPnm(const std::string& path, Rgba& out) {
  std::vector<uint8> b = ReadFile(path);
  if (b.size() < 3 || b[0] != 'P') return false;
  size_t pos = 2;
  // Returns the next word of the header, passing over white space and comments in front of it. It
  // stops on the white space that ends the word without consuming it, and gives an empty string at
  // the end of the data.
  auto token = [&]() {
    std::string t;
    while (pos < b.size()) {
      if (b[pos] == '#') {
        while (pos < b.size() && b[pos] != '\n') ++pos;
      } else if (isspace(b[pos])) {
        if (!t.empty()) break;
        ++pos;
      } else {
        t += char(b[pos++]);
      }
    }
    return t;
  };
  int depth = 0, maxv = 255;
  if (b[1] == '7') {
    // A P7 header is a list of names and values up to ENDHDR. The empty token also ends the loop,
    // so a header that is cut off does not spin forever. The value of TUPLTYPE is read and dropped
    // so that it is not taken for a name; DEPTH alone decides the channels.
    for (std::string t = token(); t != "ENDHDR" && !t.empty(); t = token()) {
      if (t == "WIDTH") out.w = std::stoi(token());
      else if (t == "HEIGHT") out.h = std::stoi(token());
      else if (t == "DEPTH") depth = std::stoi(token());
      else if (t == "MAXVAL") maxv = std::stoi(token());
      else if (t == "TUPLTYPE") token();
    }
  } else {
    out.w = std::stoi(token());
    out.h = std::stoi(token());
    maxv = std::stoi(token());
    depth = b[1] == '5' ? 1 : 3;
  }
  // Exactly one white-space byte parts the header from the samples. Skipping more would swallow
  // samples whose values happen to be 10 or 32.
  ++pos;
  // Only 8-bit samples are taken, and the copying loop below relies on the length check for its
  // reads.
  if (maxv != 255 || b.size() < pos + size_t(out.w * out.h * depth)) return false;
  // Filling with 255 makes pictures without an alpha channel opaque.
  out.px.assign(size_t(out.w * out.h) * 4, 255);
  for (int i = 0; i < out.w * out.h; ++i) {
    const uint8* s = &b[pos + size_t(i * depth)];
    uint8* d = &out.px[size_t(i) * 4];
    // One or two channels mean grey, spread over red, green and blue. The second of two channels
    // is alpha, as is the fourth of four.
    if (depth <= 2) d[0] = d[1] = d[2] = s[0];
    else for (int c = 0; c < 3; ++c) d[c] = s[c];
    if (depth == 2) d[3] = s[1];
    if (depth == 4) d[3] = s[3];
  }
  return true;
}
void WritePpm(const std::string& path, const Rgba& img) {
  std::ofstream f(path, std::ios::binary);
  f << "P6\n" << img.w << " " << img.h << "\n255\n";
  // Three of the four bytes of a pixel are written, so alpha is lost here; tests that need it use
  // WritePam.
  for (int i = 0; i < img.w * img.h; ++i) f.write(reinterpret_cast<const char*>(&img.px[size_t(i) * 4]), 3);
}
void WritePam(const std::string& path, const Rgba& img) {
  std::ofstream f(path, std::ios::binary);
  f << "P7\nWIDTH " << img.w << "\nHEIGHT " << img.h << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  // The samples already lie in the RGB_ALPHA order the header names, so they go out as one block.
  f.write(reinterpret_cast<const char*>(img.px.data()), std::streamsize(img.px.size()));
}
// A picture with gradients, edges and (when colours > 0) at most that many
// distinct colours.
Rgba Pattern(int w, int h, int colours = 0, bool alpha = false) {
  Rgba r;
  r.w = w;
  r.h = h;
  r.px.resize(size_t(w * h) * 4);
  // The seed is fixed, so a picture comes out the same on every run and in every test that asks
  // for the same size.
  uint32 seed = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8* p = r.at(x, y);
      if (colours > 0) {
        seed = seed * 1103515245u + 12345u;
        // The high half of the state is used because the low bits of such a generator repeat after
        // short periods.
        int k = int((seed >> 16) % uint32(colours));
        // Alternating 4 x 3 blocks take a regular pattern instead of noise. Both ways give 0 <= k
        // < colours, which keeps the promised limit on distinct colours.
        if ((x / 4 + y / 3) % 2) k = (x * 7 + y) % colours;
        // The odd factor 37 gives each k from 0 to 255 its own red value, so different k are
        // different colours. For example k = 3 gives 111, 278 cut to 22, and 216.
        p[0] = uint8(k * 37);
        p[1] = uint8(k * 91 + 5);
        p[2] = uint8(255 - k * 13);
      } else {
        // The ramp runs from 0 in the first column to 255 in the last. A picture one pixel wide
        // would divide by zero, so the divisor is then 1.
        p[0] = uint8(x * 255 / (w > 1 ? w - 1 : 1));
        p[1] = uint8(y * 255 / (h > 1 ? h - 1 : 1));
        p[2] = uint8((x ^ y) * 5);
      }
      p[3] = alpha ? uint8((x * 17 + y * 29) % 256) : 255;
    }
  return r;
}

// The image's pixels as RGBA, through its depth, colour type and table.
Rgba FromImage(tq7POffscreen& img) {
  Rgba r;
  r.w = img.GetWidth();
  r.h = img.GetHeight();
  r.px.assign(size_t(r.w * r.h) * 4, 255);
  const bool bgr = img.GetColorType() == tq7POffscreen::clrTypeBGR;
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      uint8* d = r.at(x, y);
      uint32 v;
      switch (img.GetColorDepth()) {
        // The table entries follow the image's colour type as pixels do, so they pass through the
        // same channel swap below. Alpha is forced to 255 because neither 8-bit nor 24-bit pixels
        // carry any.
        case 8: v = img.GetColorTable()[*imaging_test::PixelAt(img, x, y)] | 0xFF000000u; break;
        case 24: v = imaging_test::Read24(img, x, y) | 0xFF000000u; break;
        case 32: v = imaging_test::Read32(img, x, y); break;
        default: v = 0;
      }
      // The first stored byte is the low byte of v: red for the RGB type, blue for the BGR type.
      // Thus 0xFF0000FF reads as opaque red in one and opaque blue in the other.
      d[0] = uint8(bgr ? v >> 16 : v);
      d[1] = uint8(v >> 8);
      d[2] = uint8(bgr ? v : v >> 16);
      d[3] = uint8(v >> 24);
    }
  return r;
}

// Number of samples that differ (alpha compared only when withAlpha).
int Differences(const Rgba& a, const Rgba& b, bool withAlpha, int tolerance = 0) {
  // Pictures of different size give -1, which cannot be mistaken for the 0 of equal ones.
  if (a.w != b.w || a.h != b.h) return -1;
  int n = 0;
  for (size_t i = 0; i < a.px.size(); ++i) {
    if (i % 4 == 3 && !withAlpha) continue;
    // Counts samples, not pixels: a pixel that is off in all three colours adds 3.
    n += std::abs(int(a.px[i]) - int(b.px[i])) > tolerance;
  }
  return n;
}

class ImageFilesTest : public ImagingTest {
 protected:
  void SetUp() override {
    ImagingTest::SetUp();
    ::mkdir(kWork.c_str(), 0755);
  }
  std::string Path(const std::string& name) { return kWork + "/" + name; }
  // Makes a fixture with a shell command; skips the test when the tool fails.
  void Make(const std::string& cmd) {
    // GTEST_SKIP returns from Make alone and marks the test as skipped. A test that has to stop at
    // that point asks IsSkipped() itself, as the bit-field test does.
    if (Sh(cmd) != 0) GTEST_SKIP() << "fixture tool failed: " << cmd;
  }
  // A reference decode into RGBA through a netpbm-style tool.
  Rgba Reference(const std::string& cmd) {
    Rgba r;
    // Each call overwrites the same file, but the picture returned is held in memory and stays
    // valid after the next call.
    std::string out = Path("ref.pam");
    // The inner parentheses send the output of the whole command to the file, which matters for
    // alternatives such as "a || b".
    EXPECT_EQ(0, Sh("(" + cmd + ") > " + out)) << cmd;
    EXPECT_TRUE(ReadPnm(out, r)) << cmd;
    return r;
  }
};

// ---------------------------------------------------------------- LoadImage

TEST_F(ImageFilesTest, LoadImageChoosesTheReaderByExtension) {
  Rgba pic = Pattern(12, 7, 16);
  WritePpm(Path("pic.ppm"), pic);
  // The extension in capitals checks that letter case does not matter in choosing the reader.
  Make("cjpeg -quality 90 " + Path("pic.ppm") + " > " + Path("pic.JPG"));
  Make("cp " + Path("pic.JPG") + " " + Path("pic.jpeg"));
  // Colour type 2 forces three channels. With 16 colours the converter could otherwise choose a
  // palette, and the default depth would not be the 24 expected below.
  Make(std::string(kConvert) + " " + Path("pic.ppm") + " -define png:color-type=2 " + Path("pic.png"));
  Make("ppmtotga -rgb " + Path("pic.ppm") + " > " + Path("pic.tga"));
  Make("ppmtobmp -bpp 24 " + Path("pic.ppm") + " > " + Path("pic.bmp"));
  Make(std::string(kConvert) + " " + Path("pic.ppm") + " " + Path("pic.gif"));
  // All of these are copies of a good PNG, so when a load gives 0 the name is the reason and not
  // the contents.
  Make("cp " + Path("pic.png") + " " + Path("pic.tiff") + " && cp " + Path("pic.png") + " " +
       Path("picpng") + " && cp " + Path("pic.png") + " " + Path("pic.pngxyz") + " && cp " +
       Path("pic.png") + " " + Path(".png"));
  Make("cp " + Path("pic.png") + " " + Path("png"));
  // Relative names inside the fixture folder: a dot at the very start, no dot.
  char cwd[4096];
  // The working directory belongs to the whole process, so it is kept here and restored at the end
  // for the tests that follow.
  ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
  ASSERT_EQ(0, chdir(kWork.c_str()));
  struct Case {
    std::string path;
    int32 code;
  };
  // The code tells which reader was chosen: 2 for JPEG, 3 for PNG, 5 for TGA and 1 for both BMP
  // and GIF. An unknown extension and a file that does not exist both give 0.
  const Case cases[] = {{Path("pic.JPG"), 2},  {Path("pic.jpeg"), 2}, {Path("pic.png"), 3},
                        {Path("pic.tga"), 5},  {Path("pic.bmp"), 1},  {Path("pic.gif"), 1},
                        {Path("pic.tiff"), 0}, {Path("picpng"), 0},   {Path("pic.pngxyz"), 0},
                        {"png", 0},            {".png", 0},           {"pic.png", 3},
                        {Path("missing.png"), 0}};
  for (const Case& c : cases) {
    tq7POffscreen img;
    std::u16string p = W(c.path);
    EXPECT_EQ(c.code, img.LoadImage(p.c_str(), tq7POffscreen::ptMemory, 0,
                                    tq7POffscreen::clrTypeRGB, 1))
        << c.path;
    if (c.code) {
      EXPECT_EQ(12, img.GetWidth()) << c.path;
      EXPECT_EQ(7, img.GetHeight()) << c.path;
      // Default depths: JPEG and TGA 24, GIF 8, PNG its channels.
      EXPECT_EQ(c.path.find(".gif") != std::string::npos ? 8 : 24, img.GetColorDepth()) << c.path;
    }
  }
  EXPECT_EQ(0, chdir(cwd));
}

// ---------------------------------------------------------------------- BMP

bool LoadBmpFile(const std::string& path, tq7POffscreen& img, int32 kind, int32 depth,
                 int32 colorType, int32 alignment) {
  std::u16string p = W(path);
  tq7PBinFile f(p.c_str(), 2);
  return LoadBMP(f, img, kind, depth, colorType, alignment);
}

TEST_F(ImageFilesTest, BmpMatchesTheReferenceAtEveryDepthAndLayout) {
  // The odd width makes row padding matter: 37 pixels are 111 bytes at 24 bits, padded to 112, and
  // 37 bytes at 8 bits, padded to 40. The 200 colours fit the palette of an 8-bit file.
  Rgba pic = Pattern(37, 13, 200);
  WritePpm(Path("b.ppm"), pic);
  struct Case {
    int bpp;
    int32 kind, depth, type, align;
  };
  const Case cases[] = {
      {24, tq7POffscreen::ptMemory, 24, tq7POffscreen::clrTypeBGR, 4},  // rows read straight in
      {24, tq7POffscreen::ptMemory, 32, tq7POffscreen::clrTypeRGB, 1},
      {24, tq7POffscreen::ptSystem, 24, tq7POffscreen::clrTypeRGB, 1},
      {8, tq7POffscreen::ptMemory, 24, tq7POffscreen::clrTypeRGB, 1},
      {8, tq7POffscreen::ptMemory, 8, tq7POffscreen::clrTypeRGB, 1},
      {8, tq7POffscreen::ptMemory, 8, tq7POffscreen::clrTypeBGR, 4},
      {8, tq7POffscreen::ptMemory, 0, tq7POffscreen::clrTypeBGR, 2},
  };
  for (const Case& c : cases) {
    std::string bmp = Path("b" + std::to_string(c.bpp) + ".bmp");
    Make("ppmtobmp -bpp " + std::to_string(c.bpp) + " " + Path("b.ppm") + " > " + bmp);
    tq7POffscreen img;
    ASSERT_TRUE(LoadBmpFile(bmp, img, c.kind, c.depth, c.type, c.align)) << c.bpp << " " << c.depth;
    // A requested depth of 0 means the file's own, so the last case expects 8.
    EXPECT_EQ(c.depth ? c.depth : c.bpp, img.GetColorDepth());
    Rgba ref = Reference("bmptopnm " + bmp);
    EXPECT_EQ(0, Differences(ref, FromImage(img), false)) << c.bpp << " " << c.depth;
  }
  // 1- and 4-bit files.
  Rgba two = Pattern(19, 5, 2), sixteen = Pattern(19, 5, 16);
  for (auto [bpp, src] : {std::pair<int, Rgba*>{1, &two}, {4, &sixteen}}) {
    WritePpm(Path("lo.ppm"), *src);
    Make("ppmtobmp -bpp " + std::to_string(bpp) + " " + Path("lo.ppm") + " > " + Path("lo.bmp"));
    tq7POffscreen img;
    ASSERT_TRUE(LoadBmpFile(Path("lo.bmp"), img, tq7POffscreen::ptMemory, 24, tq7POffscreen::clrTypeRGB, 1));
    // These files are lossless, so the source picture itself is the reference.
    EXPECT_EQ(0, Differences(*src, FromImage(img), false)) << bpp;
  }
}

TEST_F(ImageFilesTest, BmpWithLongerHeadersFindsItsPalette) {
  // ImageMagick writes the 124-byte header; the palette follows it.
  Rgba pic = Pattern(20, 9, 50);
  WritePpm(Path("v5.ppm"), pic);
  Make(std::string(kConvert) + " " + Path("v5.ppm") + " -type Palette -compress None BMP:" + Path("v5.bmp"));
  std::vector<uint8> head = ReadFile(Path("v5.bmp"));
  ASSERT_GT(head.size(), 18u);
  // Byte 14 is the low byte of the header size. The check is on the fixture: with a 40-byte header
  // the rest of the test would pass without showing anything about longer ones.
  EXPECT_GT(head[14], 40);  // a longer header than the 40-byte one
  tq7POffscreen img;
  ASSERT_TRUE(LoadBmpFile(Path("v5.bmp"), img, tq7POffscreen::ptMemory, 24, tq7POffscreen::clrTypeRGB, 1));
  EXPECT_EQ(0, Differences(pic, FromImage(img), false));
  // The installed sample pictures are optional, and these extra checks are left out where they are
  // absent.
  if (Exists(kSdl + "palette.bmp")) {
    tq7POffscreen p;
    ASSERT_TRUE(LoadBmpFile(kSdl + "palette.bmp", p, tq7POffscreen::ptMemory, 24, tq7POffscreen::clrTypeRGB, 1));
    EXPECT_EQ(0, Differences(Reference("giftopnm " + kSdl + "palette.gif"), FromImage(p), false));
  }
  if (Exists(kSdl + "sample.bmp")) {
    tq7POffscreen s;
    ASSERT_TRUE(LoadBmpFile(kSdl + "sample.bmp", s, tq7POffscreen::ptMemory, 32, tq7POffscreen::clrTypeRGB, 1));
    EXPECT_EQ(0, Differences(Reference("bmptopnm " + kSdl + "sample.bmp"), FromImage(s), false));
    imaging_test::DumpPng("sample_bmp", s);
  }
}

// A bit-field BMP (40-byte header, masks red, green, blue after it) of the
// picture, each channel cut to its mask's width; rows bottom-up.
std::vector<uint8> BitfieldBmp(const Rgba& pic, int bits, const uint32 masks[3]) {
  // Writes the four bytes low first whatever the host's byte order: 66 becomes 42 00 00 00 in
  // hexadecimal.
  auto put32 = [](std::vector<uint8>& b, size_t at, uint32 v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8(v >> (8 * i));
  };
  // Rows are rounded up to a multiple of four bytes: 29 pixels of 16 bits are 58 bytes, (58 + 3) /
  // 4 = 15, so the stride is 60.
  const size_t stride = (size_t(pic.w) * size_t(bits) / 8 + 3) / 4 * 4;
  // The pixels start at 66 = 14 bytes of file header + 40 of picture header + 12 of masks. The
  // zero fill supplies the header fields not set below and the row padding.
  std::vector<uint8> b(66 + stride * size_t(pic.h), 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, uint32(b.size()));
  put32(b, 10, 66);
  put32(b, 14, 40);
  put32(b, 18, uint32(pic.w));
  put32(b, 22, uint32(pic.h));
  b[26] = 1;
  b[28] = uint8(bits);
  // Compression 3 marks a bit-field file, whose three masks follow the picture header at offset
  // 54.
  put32(b, 30, 3);
  put32(b, 34, uint32(stride * size_t(pic.h)));
  for (int c = 0; c < 3; ++c) put32(b, 54 + size_t(4 * c), masks[c]);
  // at() is not const, so the samples are read through a copy.
  Rgba copy = pic;
  for (int y = 0; y < pic.h; ++y)
    for (int x = 0; x < pic.w; ++x) {
      uint32 v = 0;
      for (int c = 0; c < 3; ++c) {
        uint32 m = masks[c], shift = 0, width = 0;
        // A mask of 0 has no set bit, and the search for its lowest one below would not end.
        if (!m) continue;
        while (!(m >> shift & 1)) ++shift;
        while (shift + width < 32 && (m >> (shift + width) & 1)) ++width;
        uint32 sample = copy.at(x, y)[c];
        // The sample is fitted to the width of the mask, then moved into place. With the mask
        // 0xF800, shift is 11 and width 5, so 200 becomes 200 >> 3 = 25 and lands as 0xC800. For a
        // mask with a gap only its lowest run counts: 0xF0F0 gives shift 4 and width 4.
        v |= (width >= 8 ? sample << (width - 8) : sample >> (8 - width)) << shift & m;
      }
      // Row y of the picture goes to row h - 1 - y of the file, since a positive height means the
      // bottom row is stored first.
      uint8* d = &b[66 + stride * size_t(pic.h - 1 - y) + size_t(x * bits / 8)];
      for (int i = 0; i < bits / 8; ++i) d[i] = uint8(v >> (8 * i));
    }
  return b;
}

// Bit-field files in each variant against ImageMagick's decode: read by their
// masks, exactly, or refused with the format error. The usual 5-6-5 masks
// keep the converter's expansion by shifting (white reads 248, 252, 248), so
// there the reference is cut to 5-6-5 first. Channels of 4 bits: ImageMagick
// leaves the low bits empty (15 reads 240), the reader repeats the high
// ones (15 reads 255), so there the reference's high nibble is repeated.
TEST_F(ImageFilesTest, BmpBitFieldsAreReadByTheirMasks) {
  // With no colour limit the picture has gradients, so the channels take many different values and
  // a wrong shift or swapped mask shows.
  Rgba pic = Pattern(29, 7);
  WritePpm(Path("bf.ppm"), pic);
  const uint32 m444[3] = {0xF00, 0xF0, 0xF}, rgba[3] = {0xFF000000u, 0xFF0000, 0xFF00}, rev[3] = {0xFF, 0xFF00, 0xFF0000},
               m565[3] = {0xF800, 0x07E0, 0x001F}, split[3] = {0xF0F0, 0x0F00, 0x000F};
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    enum { kExact, kShifted565, kNibbles, kRefused } expect;
  } cases[] = {
      {"5-5-5 masks by ImageMagick",
       [&](const std::string& f) { Make(std::string(kConvert) + " " + Path("bf.ppm") + " -define bmp:subtype=RGB555 " + f); },
       Case::kExact},
      {"5-6-5 masks by ImageMagick",
       [&](const std::string& f) { Make(std::string(kConvert) + " " + Path("bf.ppm") + " -define bmp:subtype=RGB565 " + f); },
       Case::kShifted565},
      {"5-6-5 masks made here", [&](const std::string& f) { WriteFile(f, BitfieldBmp(pic, 16, m565)); }, Case::kShifted565},
      {"4-4-4 masks", [&](const std::string& f) { WriteFile(f, BitfieldBmp(pic, 16, m444)); }, Case::kNibbles},
      {"32 bits, red in the top byte", [&](const std::string& f) { WriteFile(f, BitfieldBmp(pic, 32, rgba)); }, Case::kExact},
      {"32 bits, red in the low byte", [&](const std::string& f) { WriteFile(f, BitfieldBmp(pic, 32, rev)); }, Case::kExact},
      {"32 bits with alpha by ImageMagick",
       [&](const std::string& f) {
         Make(std::string(kConvert) + " " + Path("bf.ppm") + " -alpha set -channel A -fx 0.5 +channel BMP:" + f);
       },
       Case::kExact},
      {"a mask that is not one run of bits", [&](const std::string& f) { WriteFile(f, BitfieldBmp(pic, 16, split)); },
       Case::kRefused},
      {"masks cut by the pixel offset",
       [&](const std::string& f) {
         std::vector<uint8> b = BitfieldBmp(pic, 16, m444);
         // The masks occupy bytes 54 to 65, so pixel data said to start at 60 would begin in the
         // middle of the green mask.
         b[10] = 60;
         WriteFile(f, b);
       },
       Case::kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = Path("bf.bmp");
    c.make(file);
    // All cases write the same file. Going on after a failed fixture tool would test what the
    // previous case left there.
    if (HasFatalFailure() || IsSkipped()) return;
    // Clears the error of earlier loads, so that the type checked after a refusal comes from this
    // case.
    ClearError();
    for (int32 depth : {24, 32}) {
      tq7POffscreen img;
      const bool read = LoadBmpFile(file, img, tq7POffscreen::ptMemory, depth, tq7POffscreen::clrTypeRGB, 1);
      if (c.expect == Case::kRefused) {
        EXPECT_FALSE(read);
        EXPECT_EQ(9, LastErrorType());
        continue;
      }
      ASSERT_TRUE(read) << depth;
      Rgba ref = Reference(std::string(kConvert) + " " + file + " -depth 8 pam:-");
      if (c.expect == Case::kShifted565) {
        // Green, at index 1 of each four samples, keeps six bits and the others five. Alpha is cut
        // too, but it is not compared here.
        for (size_t i = 0; i < ref.px.size(); ++i) ref.px[i] &= i % 4 == 1 ? 0xFC : 0xF8;
      }
      if (c.expect == Case::kNibbles) {
        // Copies the high nibble into the low one, so 0x70 becomes 0x77 and 0xF0 becomes 0xFF.
        for (uint8& v : ref.px) v = uint8((v & 0xF0) | v >> 4);
      }
      EXPECT_EQ(0, Differences(ref, FromImage(img), false)) << depth;
    }
  }
}

// Header field offsets of a 40-byte-header BMP and what each damage gives.
TEST_F(ImageFilesTest, BmpRefusesWhatItCannotRead) {
  WritePpm(Path("d.ppm"), Pattern(8, 4, 4));
  Make("ppmtobmp -bpp 8 " + Path("d.ppm") + " > " + Path("d.bmp"));
  // The undamaged file is kept and copied for each case, so a refusal comes from the one field
  // that was changed.
  const std::vector<uint8> good = ReadFile(Path("d.bmp"));
  struct Case {
    const char* what;
    size_t offset;
    // Written over the file at the offset, low byte first. For the pixel offset {0, 0, 1, 0} is
    // 65536, far behind the end of an 8 x 4 picture, and the huge width is 2147483647, the largest
    // signed 32-bit value.
    std::vector<uint8> bytes;
  };
  const Case cases[] = {
      {"signature", 0, {'B', 'N'}},
      {"run-length compression", 30, {1, 0, 0, 0}},
      {"pixel offset inside the header", 10, {20, 0, 0, 0}},
      {"pixel offset past the end", 10, {0, 0, 1, 0}},
      {"header size", 14, {12, 0, 0, 0}},
      {"zero width", 18, {0, 0, 0, 0}},
      {"negative width", 18, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"zero height", 22, {0, 0, 0, 0}},
      {"bit count 7", 28, {7, 0}},
      {"huge size", 18, {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const Case& c : cases) {
    std::vector<uint8> bad = good;
    std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + long(c.offset));
    WriteFile(Path("bad.bmp"), bad);
    // Without this the error type left by the case before would satisfy the check below.
    ClearError();
    tq7POffscreen img;
    EXPECT_FALSE(LoadBmpFile(Path("bad.bmp"), img, tq7POffscreen::ptMemory, 24, tq7POffscreen::clrTypeRGB, 1)) << c.what;
    EXPECT_EQ(9, LastErrorType()) << c.what;
  }
}

// ---------------------------------------------------------------------- PNG

TEST_F(ImageFilesTest, PngVariantsLoadAsTheirReferences) {
  // Alpha varies over the picture, so the cases that keep it compare a real channel and not a
  // constant 255.
  Rgba pic = Pattern(23, 11, 0, true);
  WritePam(Path("p.pam"), pic);
  struct Case {
    const char* name;
    std::string options;
    int32 depth;  // expected default depth
    bool alpha;
  };
  const Case cases[] = {
      {"grey", "-alpha off -colorspace Gray -define png:color-type=0", 24, false},
      {"greyalpha", "-colorspace Gray -define png:color-type=4", 32, true},
      {"rgb", "-alpha off -define png:color-type=2", 24, false},
      {"rgba16", "-depth 16 -define png:color-type=6", 32, true},
      {"interlaced", "-interlace PNG -define png:color-type=6", 32, true},
      {"palette", "-alpha off -colors 60 -define png:color-type=3", 8, false},
      {"palettetrns", "-channel A -threshold 50% +channel -colors 60 PNG8:", 32, true},
  };
  for (const Case& c : cases) {
    std::string png = Path(std::string(c.name) + ".png");
    std::string opts = c.options;
    // PNG8: is not an option but a format prefix of the output name. It is taken off the end of
    // the options here and put directly in front of the path in the command.
    std::string prefix = opts.size() > 5 && opts.substr(opts.size() - 5) == "PNG8:" ? "PNG8:" : "";
    if (!prefix.empty()) opts.resize(opts.size() - 5);
    Make(std::string(kConvert) + " " + Path("p.pam") + " " + opts + " " + prefix + png);
    tq7POffscreen img;
    std::u16string p = W(png);
    ASSERT_TRUE(tq7LoadPNG(p.c_str(), img, tq7POffscreen::ptMemory, 0, tq7POffscreen::clrTypeRGB, 1)) << c.name;
    // The depth was requested as 0, so this is the reader's own choice: 8 for a plain palette, 24
    // for opaque pictures and 32 where there is transparency, including a palette with transparent
    // entries.
    EXPECT_EQ(c.depth, img.GetColorDepth()) << c.name;
    Rgba ref = Reference("pngtopam -alphapam " + png + " 2>/dev/null || pngtopam " + png);
    // pngtopam keeps 16-bit samples: compare those with ImageMagick's 8-bit
    // reduction instead.
    if (std::string(c.name) == "rgba16") {
      Make(std::string(kConvert) + " " + png + " -depth 8 PAM:" + Path("ref16.pam"));
      ASSERT_TRUE(ReadPnm(Path("ref16.pam"), ref));
    }
    EXPECT_EQ(0, Differences(ref, FromImage(img), c.alpha)) << c.name;
    // Memory form, blue-green-red, 32 bits.
    std::vector<uint8> bytes = ReadFile(png);
    tq7POffscreen m;
    ASSERT_TRUE(tq7LoadPNGFromMemory(bytes.data(), uint32(bytes.size()), m, tq7POffscreen::ptMemory, 32,
                                     tq7POffscreen::clrTypeBGR, 4)) << c.name;
    // FromImage undoes the channel order, so the reference of the file form serves for the
    // blue-first image as well.
    EXPECT_EQ(0, Differences(ref, FromImage(m), c.alpha)) << c.name;
  }
}

TEST_F(ImageFilesTest, PngFileReaderLogsAndMemoryReaderDoesNot) {
  WritePpm(Path("l.ppm"), Pattern(5, 3));
  // The options pin down what the log must report: three channels of 8 bits make 5 * 3 = 15 bytes
  // per row.
  Make(std::string(kConvert) + " " + Path("l.ppm") + " -define png:color-type=2 -define png:bit-depth=8 " + Path("l.png"));
  tq7POffscreen img;
  std::u16string p = W(Path("l.png"));
  ASSERT_TRUE(tq7LoadPNG(p.c_str(), img, tq7POffscreen::ptMemory, 0, tq7POffscreen::clrTypeRGB, 1));
  EXPECT_EQ(1, log->Count("PNG image size: W:5 px x H:3 px"));
  EXPECT_EQ(1, log->Count("PNG image color type: PNG_COLOR_TYPE_RGB"));
  EXPECT_EQ(1, log->Count("PNG image bit depth : 8"));
  EXPECT_EQ(1, log->Count("PNG image palette: NO"));
  EXPECT_EQ(1, log->Count("PNG image row bytes : 15"));
  size_t before = log->lines.size();
  std::vector<uint8> bytes = ReadFile(Path("l.png"));
  ASSERT_TRUE(tq7LoadPNGFromMemory(bytes.data(), uint32(bytes.size()), img, tq7POffscreen::ptMemory, 0,
                                   tq7POffscreen::clrTypeRGB, 1));
  // The total number of lines is compared, so a new message of any wording from the memory reader
  // would fail here.
  EXPECT_EQ(before, log->lines.size());
}

TEST_F(ImageFilesTest, PngRefusals) {
  WritePpm(Path("r.ppm"), Pattern(6, 6, 4));
  // A palette picture with 2 bits per index is a valid PNG, but this reader is expected to refuse
  // it with a format error.
  Make(std::string(kConvert) + " " + Path("r.ppm") + " -colors 4 -define png:bit-depth=2 -define png:color-type=3 " + Path("two.png"));
  tq7POffscreen img;
  std::u16string p = W(Path("two.png"));
  ClearError();
  EXPECT_FALSE(tq7LoadPNG(p.c_str(), img, tq7POffscreen::ptMemory, 0, tq7POffscreen::clrTypeRGB, 1));
  EXPECT_EQ(9, LastErrorType());
  std::vector<uint8> bytes = ReadFile(Path("two.png"));
  // Byte 1 is the P of the file signature.
  bytes[1] = 'Q';
  ClearError();
  EXPECT_FALSE(tq7LoadPNGFromMemory(bytes.data(), uint32(bytes.size()), img, tq7POffscreen::ptMemory, 0,
                                    tq7POffscreen::clrTypeRGB, 1));
  EXPECT_EQ(9, LastErrorType());
  ClearError();
  // Five bytes are fewer than the eight of the signature. This is expected as error 5, apart from
  // the 9 given for bad contents.
  EXPECT_FALSE(tq7LoadPNGFromMemory(bytes.data(), 5, img, tq7POffscreen::ptMemory, 0, tq7POffscreen::clrTypeRGB, 1));
  EXPECT_EQ(5, LastErrorType());
  // A damaged chunk after the target was made: the target is destroyed.
  WritePpm(Path("t.ppm"), Pattern(30, 30));
  Make(std::string(kConvert) + " " + Path("t.ppm") + " " + Path("t.png"));
  bytes = ReadFile(Path("t.png"));
  // The cut takes away the closing 12-byte chunk and 28 bytes before it. The start of the file
  // stays whole, so the failure comes late in the load.
  bytes.resize(bytes.size() - 40);
  ClearError();
  EXPECT_FALSE(tq7LoadPNGFromMemory(bytes.data(), uint32(bytes.size()), img, tq7POffscreen::ptMemory, 0,
                                    tq7POffscreen::clrTypeRGB, 1));
  EXPECT_EQ(9, LastErrorType());
  EXPECT_FALSE(img.HasBits());
}

TEST_F(ImageFilesTest, PngWriterRoundTripsAndPassesPngfix) {
  Rgba pic = Pattern(31, 17, 0, true);
  struct Case {
    int32 depth, type;
  };
  for (Case c : {Case{32, tq7POffscreen::clrTypeRGB}, Case{32, tq7POffscreen::clrTypeBGR},
                 Case{24, tq7POffscreen::clrTypeBGR}, Case{8, tq7POffscreen::clrTypeRGB}}) {
    tq7POffscreen img;
    // An alignment of 4 pads the 24-bit rows from 31 * 3 = 93 to 96 bytes and the 8-bit rows from
    // 31 to 32, so the writer has to leave the padding out.
    ASSERT_TRUE(img.Create(pic.w, pic.h, c.depth, c.type, 4));
    for (int y = 0; y < pic.h; ++y)
      for (int x = 0; x < pic.w; ++x) {
        uint8* s = pic.at(x, y);
        uint8* d = imaging_test::PixelAt(img, x, y);
        if (c.depth == 8) {
          *d = uint8(x * 8 + y);
          continue;
        }
        // Samples are stored in the order of the image's colour type, blue first for BGR, so both
        // orders stand for the same picture.
        d[0] = c.type == tq7POffscreen::clrTypeBGR ? s[2] : s[0];
        d[1] = s[1];
        d[2] = c.type == tq7POffscreen::clrTypeBGR ? s[0] : s[2];
        if (c.depth == 32) d[3] = s[3];
      }
    std::vector<uint8> buf(20000);
    uint32 size = uint32(buf.size());
    ASSERT_TRUE(tq7SavePNGToMemory(buf.data(), size, img)) << c.depth;
    // A size below the capacity shows that it was replaced by the length written.
    ASSERT_LT(size, buf.size());
    buf.resize(size);
    WriteFile(Path("w.png"), buf);
    EXPECT_EQ(0, Sh("pngfix " + Path("w.png") + " >/dev/null")) << c.depth;
    tq7POffscreen back;
    ASSERT_TRUE(tq7LoadPNGFromMemory(buf.data(), size, back, tq7POffscreen::ptMemory, c.depth, c.type, 4));
    EXPECT_EQ(0, Differences(FromImage(img), FromImage(back), c.depth == 32)) << c.depth;
    // An independent decoder reads the file too; a mistake shared by the engine's writer and
    // reader would cancel out in the round trip above.
    EXPECT_EQ(0, Differences(FromImage(img), Reference("pngtopam -alphapam " + Path("w.png") + " 2>/dev/null || pngtopam " + Path("w.png")), c.depth == 32)) << c.depth;
    // Too small a buffer fails without writing past it.
    std::vector<uint8> small(64 + 16, 0xAB);
    // The writer is told of 64 bytes although 80 exist. The last 16 are a guard that must still
    // hold 0xAB afterwards.
    uint32 smallSize = 64;
    ClearError();
    EXPECT_FALSE(tq7SavePNGToMemory(small.data(), smallSize, img));
    for (int i = 64; i < 80; ++i) EXPECT_EQ(0xAB, small[size_t(i)]);
  }
  tq7POffscreen empty;
  uint32 size = 100;
  std::vector<uint8> buf(100);
  ClearError();
  // An image without pixels is refused with its own error type, 11.
  EXPECT_FALSE(empty.SavePNGToMemory(buf.data(), size));
  EXPECT_EQ(11, LastErrorType());
}

// --------------------------------------------------------------------- JPEG

TEST_F(ImageFilesTest, JpegDecodesLikeDjpeg) {
  // Neither 45 nor 29 is a multiple of 8, so the blocks at the right and bottom edges are partly
  // outside the picture.
  Rgba pic = Pattern(45, 29);
  WritePpm(Path("j.ppm"), pic);
  struct Case {
    const char* name;
    std::string options;
  };
  const Case cases[] = {{"base", "-quality 85 -baseline"},
                        {"prog", "-progressive"},
                        {"grey", "-grayscale"},
                        {"restart", "-restart 1"},
                        {"sub", "-sample 2x2"}};
  for (const Case& c : cases) {
    std::string jpg = Path(std::string(c.name) + ".jpg");
    Make("cjpeg " + c.options + " " + Path("j.ppm") + " > " + jpg);
    std::u16string p = W(jpg);
    tq7POffscreen img;
    ASSERT_TRUE(LoadJPGFile(p.c_str(), img, tq7POffscreen::ptMemory, 24, tq7POffscreen::clrTypeRGB, 1)) << c.name;
    // djpeg smooths blocks only when asked to; the engine always does.
    Rgba ref = Reference("djpeg -ppm " + jpg);
    int diff = Differences(ref, FromImage(img), false);
    // The smoothing may change up to a quarter of px.size(), 45 * 29 = 1305 samples of the 3915
    // compared. The other files must match exactly.
    if (std::string(c.name) == "prog") EXPECT_LE(diff, int(ref.px.size() / 4)) << c.name;
    else EXPECT_EQ(0, diff) << c.name;
    // The single component of a grey file has to be repeated into all three colours.
    if (std::string(c.name) == "grey") {
      Rgba got = FromImage(img);
      for (int i = 0; i < got.w * got.h; ++i) {
        ASSERT_EQ(got.px[size_t(i) * 4], got.px[size_t(i) * 4 + 1]);
        ASSERT_EQ(got.px[size_t(i) * 4], got.px[size_t(i) * 4 + 2]);
      }
    }
    std::vector<uint8> bytes = ReadFile(jpg);
    tq7POffscreen m;
    // Depth 0 leaves the choice to the reader, which gives 24 bits. The blue-first order and rows
    // padded from 135 to 136 bytes must not change the picture.
    ASSERT_TRUE(m.LoadJPGFromMemory(bytes.data(), uint32(bytes.size()), tq7POffscreen::ptMemory, 0,
                                    tq7POffscreen::clrTypeBGR, 4)) << c.name;
    EXPECT_EQ(24, m.GetColorDepth());
    EXPECT_EQ(0, Differences(FromImage(img), FromImage(m), false)) << c.name;
  }
  // Several files of this size are loaded above, so the line is looked for at least once and not
  // counted exactly.
  EXPECT_GE(log->Count("JPEG image size: W:45 px x H:29 px , color components/pixel: 3"), 1);
}

TEST_F(ImageFilesTest, JpegAtEightBitsIsDitheredLikeDjpeg) {
  WritePpm(Path("q.ppm"), Pattern(40, 24));
  Make("cjpeg -quality 90 " + Path("q.ppm") + " > " + Path("q.jpg"));
  std::u16string p = W(Path("q.jpg"));
  tq7POffscreen img;
  ASSERT_TRUE(LoadJPGFile(p.c_str(), img, tq7POffscreen::ptMemory, 8, tq7POffscreen::clrTypeRGB, 1));
  ASSERT_EQ(8, img.GetColorDepth());
  // The options ask djpeg for the same reduction: 256 colours with Floyd-Steinberg dithering.
  // FromImage looks the colours up, so the order of the palette entries does not matter.
  Rgba ref = Reference("djpeg -colors 256 -dither fs -ppm " + Path("q.jpg"));
  EXPECT_EQ(0, Differences(ref, FromImage(img), false));
}

TEST_F(ImageFilesTest, JpegDamageGivesACleanError) {
  WritePpm(Path("e.ppm"), Pattern(64, 64));
  Make("cjpeg " + Path("e.ppm") + " > " + Path("e.jpg"));
  std::vector<uint8> bytes = ReadFile(Path("e.jpg"));
  // Twenty bytes hold the start marker and the JFIF segment, 2 + 18, but no tables and no frame
  // header.
  std::vector<uint8> bad(bytes.begin(), bytes.begin() + 20);
  tq7POffscreen img;
  ClearError();
  EXPECT_FALSE(LoadJPGFromMemory(bad.data(), uint32(bad.size()), img, tq7POffscreen::ptMemory, 24, tq7POffscreen::clrTypeRGB, 1));
  EXPECT_EQ(31, LastErrorType());
  // Data that end inside the scan decode with the end supplied.
  std::vector<uint8> cut(bytes.begin(), bytes.end() - 60);
  // A picture cut near its end is accepted: the load succeeds, and the log line below is the trace
  // that the data ran out.
  EXPECT_TRUE(LoadJPGFromMemory(cut.data(), uint32(cut.size()), img, tq7POffscreen::ptMemory, 24, tq7POffscreen::clrTypeRGB, 1));
  EXPECT_GE(log->Count("Invalid call of fill_input_buffer function"), 1);
  // Four-component files are refused.
  Make(std::string(kConvert) + " " + Path("e.ppm") + " -colorspace CMYK " + Path("cmyk.jpg"));
  // The CMYK file is sound in itself; it is refused for its four components, with error 9 and not
  // the 31 of damaged data.
  std::u16string p = W(Path("cmyk.jpg"));
  ClearError();
  EXPECT_FALSE(LoadJPGFile(p.c_str(), img, tq7POffscreen::ptMemory, 24, tq7POffscreen::clrTypeRGB, 1));
  EXPECT_EQ(9, LastErrorType());
}

// A progressive file keeps every coefficient of the image while it decodes:
// a header that claims a huge image is refused before that store is made,
// instead of taking gigabytes (the limit is the one of an image's pixels).
TEST_F(ImageFilesTest, JpegOfAHugeClaimedSizeIsRefusedBeforeItsCoefficientStore) {
  WritePpm(Path("g.ppm"), Pattern(16, 16));
  // Without subsampling all three components keep the full size. At two bytes per coefficient that
  // is 6 bytes per pixel, the source of the 600 MB below.
  Make("cjpeg -progressive -sample 1x1 " + Path("g.ppm") + " > " + Path("g.jpg"));
  const std::vector<uint8> small = ReadFile(Path("g.jpg"));
  size_t sof = 0;
  // Finds the first FF C2, the marker of a progressive frame. The search starts behind the
  // two-byte start marker, and the bound keeps the size fields patched below inside the file.
  for (size_t i = 2; i + 9 < small.size() && !sof; ++i)
    if (small[i] == 0xFF && small[i + 1] == 0xC2) sof = i;
  ASSERT_NE(0u, sof) << "a progressive frame header";
  tq7POffscreen img;
  // The unchanged file has to load, so that the refusals below can be put down to the size alone.
  ASSERT_TRUE(LoadJPGFromMemory(small.data(), uint32(small.size()), img, tq7POffscreen::ptMemory, 32, tq7POffscreen::clrTypeRGB, 1));
  // 10000 x 10000 would fit as a 32-bit image (400 MB) but not its store of
  // coefficients (600 MB at full colour resolution); the second is the size
  // that took the memory.
  const struct { uint16 w, h; } sizes[] = {{10000, 10000}, {65011, 64249}};
  for (const auto& c : sizes) {
    std::vector<uint8> big = small;
    // Behind the marker come two bytes of length and one of precision, then height and width, high
    // byte first. 10000 is 0x2710 and is written as 27 10.
    big[sof + 5] = uint8(c.h >> 8);
    big[sof + 6] = uint8(c.h);
    big[sof + 7] = uint8(c.w >> 8);
    big[sof + 8] = uint8(c.w);
    ClearError();
    EXPECT_FALSE(LoadJPGFromMemory(big.data(), uint32(big.size()), img, tq7POffscreen::ptMemory, 32, tq7POffscreen::clrTypeRGB, 1)) << c.w;
    EXPECT_EQ(31, LastErrorType()) << c.w;
  }
}

TEST_F(ImageFilesTest, JpegWritersMatchCjpeg) {
  Rgba pic = Pattern(33, 21);
  WritePpm(Path("s.ppm"), pic);
  tq7POffscreen img;
  // The source picture is stored blue first with an alpha byte, so the writer has to reorder the
  // colours and drop the fourth byte.
  ASSERT_TRUE(img.Create(pic.w, pic.h, 32, tq7POffscreen::clrTypeBGR, 1));
  for (int y = 0; y < pic.h; ++y)
    for (int x = 0; x < pic.w; ++x) {
      uint8* s = pic.at(x, y);
      imaging_test::Write32(img, x, y, uint32(s[2]) | s[1] << 8 | uint32(s[0]) << 16 | 0xFF000000u);
    }
  for (int q : {50, 75, 95}) {
    Make("cjpeg -quality " + std::to_string(q) + " -baseline " + Path("s.ppm") + " > " + Path("s.jpg"));
    std::vector<uint8> ref = ReadFile(Path("s.jpg"));
    std::vector<uint8> buf(60000);
    uint32 size = uint32(buf.size());
    ASSERT_TRUE(img.SaveJPGToMemory(buf.data(), size, q));
    buf.resize(size);
    // Equal bytes cover the tables, markers and colour subsampling as well as the pixels. Both the
    // memory writer and the file writer are held to this.
    EXPECT_EQ(ref, buf) << q;
    std::u16string p = W(Path("saved.jpg"));
    ASSERT_TRUE(img.SaveJPG(p.c_str(), q));
    EXPECT_EQ(ref, ReadFile(Path("saved.jpg"))) << q;
  }
  // Too small a buffer: false, size 0, nothing written past it.
  std::vector<uint8> small(300, 0xCD);
  // The writer is told of 200 bytes and 300 exist; the remaining 100 are the guard checked below.
  uint32 size = 200;
  ClearError();
  EXPECT_FALSE(img.SaveJPGToMemory(small.data(), size, 75));
  EXPECT_EQ(0u, size);
  EXPECT_EQ(31, LastErrorType());
  for (size_t i = 200; i < small.size(); ++i) ASSERT_EQ(0xCD, small[i]);
  // A row too wide for the work buffer: the half-written file is deleted.
  tq7POffscreen wide;
  // One row is 30000 * 3 = 90000 bytes.
  ASSERT_TRUE(wide.Create(30000, 1, 24, tq7POffscreen::clrTypeRGB, 1));
  std::u16string p = W(Path("wide.jpg"));
  ClearError();
  EXPECT_FALSE(wide.SaveJPG(p.c_str(), 75));
  EXPECT_EQ(9, LastErrorType());
  EXPECT_FALSE(Exists(Path("wide.jpg")));
  tq7POffscreen empty;
  for (int which = 0; which < 3; ++which) {
    ClearError();
    uint32 s = 100;
    std::vector<uint8> b(100);
    // Runs the three writers in turn on an image that has no pixels; all must refuse with the same
    // error type.
    bool r = which == 0 ? empty.SaveJPG(p.c_str(), 75)
             : which == 1 ? empty.SaveJPGToMemory(b.data(), s, 75)
                          : empty.SavePNGToMemory(b.data(), s);
    EXPECT_FALSE(r);
    EXPECT_EQ(11, LastErrorType());
  }
}

// ---------------------------------------------------------------------- TGA

TEST_F(ImageFilesTest, TgaMatchesTgatoppm) {
  Rgba pic = Pattern(26, 14, 100);
  WritePpm(Path("t.ppm"), pic);
  // Covers true colour and colour map, both plain and run-length coded; ppmtotga compresses unless
  // told -norle. The 100 colours of the picture fit a map.
  for (std::string opt : {"-rgb -norle", "-rgb", "-cmap -norle", "-cmap"}) {
    Make("ppmtotga " + opt + " " + Path("t.ppm") + " > " + Path("t.tga"));
    std::u16string p = W(Path("t.tga"));
    tq7POffscreen img;
    ASSERT_TRUE(LoadTGA(p.c_str(), img, tq7POffscreen::ptMemory, 24, tq7POffscreen::clrTypeRGB, 1)) << opt;
    const Rgba ref = Reference("tgatoppm " + Path("t.tga"));
    EXPECT_EQ(0, Differences(ref, FromImage(img), false)) << opt;
    // The same bytes from a memory stream.
    std::vector<uint8> bytes = ReadFile(Path("t.tga"));
    // The stream reader must give the same picture as the path reader, so it is held to the same
    // reference.
    tq7PBinMem stream(bytes.data(), uint32(bytes.size()));
    tq7POffscreen fromStream;
    ASSERT_TRUE(LoadTGA(stream, fromStream, tq7POffscreen::ptMemory, 24, tq7POffscreen::clrTypeRGB, 1)) << opt;
    EXPECT_EQ(0, Differences(ref, FromImage(fromStream), false)) << opt << " stream";
  }
  if (Exists(kSdl + "sample.tga")) {
    std::u16string p = W(kSdl + "sample.tga");
    tq7POffscreen img;
    ASSERT_TRUE(LoadTGA(p.c_str(), img, tq7POffscreen::ptMemory, 32, tq7POffscreen::clrTypeRGB, 1));
    EXPECT_EQ(0, Differences(Reference("tgatoppm " + kSdl + "sample.tga"), FromImage(img), false));
  }
}

// A TGA built byte by byte: header, optional colour map, pixel bytes.
std::vector<uint8> Tga(uint8 type, uint16 w, uint16 h, uint8 depth, uint8 descriptor,
                       const std::vector<uint8>& map, uint8 mapEntry, uint16 first,
                       const std::vector<uint8>& data) {
  // The number of entries is the map's size over the bytes per entry, rounded up: 6 bytes at 24
  // bits are 2 entries. An entry size of 0 means no map, and is handled apart because it would
  // make the divisor 0.
  uint16 mapLen = mapEntry ? uint16(map.size() / ((mapEntry + 7) / 8)) : 0;
  std::vector<uint8> b = {0, uint8(mapEntry ? 1 : 0), type, uint8(first), uint8(first >> 8),
                          uint8(mapLen), uint8(mapLen >> 8), mapEntry, 0, 0, 0, 0,
                          uint8(w), uint8(w >> 8), uint8(h), uint8(h >> 8), depth, descriptor};
  b.insert(b.end(), map.begin(), map.end());
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

TEST_F(ImageFilesTest, TgaLayoutsMapsAndDamage) {
  std::u16string p = W(Path("x.tga"));
  tq7POffscreen img;
  // Writes the bytes, clears the last error and loads them blue first into the shared image. The
  // pixel checks after a call therefore concern the latest file, and Read24 gives blue in the low
  // byte.
  auto load = [&](const std::vector<uint8>& file) {
    WriteFile(Path("x.tga"), file);
    ClearError();
    return LoadTGA(p.c_str(), img, tq7POffscreen::ptMemory, 24, tq7POffscreen::clrTypeBGR, 1);
  };
  // Two rows of one pixel: blue then red (stored blue, green, red).
  const std::vector<uint8> rows = {255, 0, 0, 0, 0, 255};
  // Bit 0x20 of the descriptor says that the top row is stored first; without it the first stored
  // row is the bottom one.
  ASSERT_TRUE(load(Tga(2, 1, 2, 24, 0x20, {}, 0, 0, rows)));
  EXPECT_EQ(0x0000FFu, imaging_test::Read24(img, 0, 0));  // top row first
  ASSERT_TRUE(load(Tga(2, 1, 2, 24, 0, {}, 0, 0, rows)));
  EXPECT_EQ(0xFF0000u, imaging_test::Read24(img, 0, 0));  // first stored row last
  // Colour maps: 24-bit entries, 16-bit entries with the first entry at 2.
  ASSERT_TRUE(load(Tga(1, 2, 1, 8, 0x20, {10, 20, 30, 40, 50, 60}, 24, 0, {1, 0})));
  EXPECT_EQ(0x3C2814u * 0 + (40u | 50u << 8 | 60u << 16), imaging_test::Read24(img, 0, 0));
  // Index 0 is the first map entry, whose bytes 10, 20, 30 are already in blue, green, red order.
  EXPECT_EQ(10u | 20u << 8 | 30u << 16, imaging_test::Read24(img, 1, 0));
  // A 16-bit entry has five bits per colour: red 3, green 17 and blue 31 under a set top bit,
  // together 0x8E3F.
  const uint16 v = 0x8000 | 3 << 10 | 17 << 5 | 31;
  ASSERT_TRUE(load(Tga(1, 2, 1, 8, 0x20, {uint8(v), uint8(v >> 8)}, 16, 2, {2, 200})));
  // Five-bit values are widened by shifting, giving 248, 136 and 24. The map starts at entry 2, so
  // pixel value 2 finds the single stored entry.
  EXPECT_EQ(uint32(31 << 3) | uint32(17 << 3) << 8 | uint32(3 << 3) << 16, imaging_test::Read24(img, 0, 0));
  EXPECT_EQ(0u, imaging_test::Read24(img, 1, 0));  // beyond the map: black
  // Run-length rows: a run and a raw packet; then runs past the row.
  ASSERT_TRUE(load(Tga(10, 3, 1, 24, 0x20, {}, 0, 0, {0x81, 1, 2, 3, 0x00, 4, 5, 6})));
  // 0x81 is a run: the top bit is set and the low seven bits are the length less one, so the pixel
  // 1, 2, 3 appears twice. 0x00 is a raw packet of one pixel. Together they fill the row of three.
  EXPECT_EQ(0x030201u, imaging_test::Read24(img, 1, 0));
  EXPECT_EQ(0x060504u, imaging_test::Read24(img, 2, 0));
  // Both packets claim four pixels for a row of three. The raw one brings all twelve bytes, so it
  // is the count and not a lack of data that is refused.
  for (auto data : {std::vector<uint8>{0x83, 1, 2, 3}, std::vector<uint8>{0x03, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}) {
    // Messages of earlier loads are dropped so that exactly one is expected from each load.
    log->lines.clear();
    EXPECT_FALSE(load(Tga(10, 3, 1, 24, 0x20, {}, 0, 0, data)));
    EXPECT_EQ(1, log->Count("Too many pixels read"));
    EXPECT_EQ(31, LastErrorType());
  }
  struct Bad {
    const char* what;
    std::vector<uint8> file;
  };
  const Bad bad[] = {
      {"greyscale type", Tga(3, 2, 2, 8, 0, {}, 0, 0, {1, 2, 3, 4})},
      {"pixel depth 12", Tga(2, 2, 1, 12, 0, {}, 0, 0, {1, 2, 3, 4})},
      {"map entry 20", Tga(1, 1, 1, 8, 0, {1, 2, 3}, 20, 0, {0})},
      {"short rows", Tga(2, 4, 4, 24, 0, {}, 0, 0, {1, 2, 3})},
      {"short packets", Tga(10, 4, 1, 24, 0, {}, 0, 0, {0x83})},
      {"width 0", Tga(2, 0, 2, 24, 0, {}, 0, 0, {1, 2, 3, 4, 5, 6})},
      {"height 0 behind an id", [] {
         std::vector<uint8> f = Tga(10, 0x1700, 0, 24, 0, {}, 0, 0, std::vector<uint8>(52, 0x20));
         // Byte 0 is the length of the id field, so the 52 bytes that follow the header become the
         // id and no pixel data remain.
         f[0] = 52;
         return f;
       }()},
  };
  for (const Bad& b : bad) {
    EXPECT_FALSE(load(b.file)) << b.what;
    EXPECT_EQ(31, LastErrorType()) << b.what;
  }
  // 15-bit pixels are two bytes each.
  ASSERT_TRUE(load(Tga(2, 2, 1, 15, 0x20, {}, 0, 0, {0x1F, 0x00, 0xE0, 0x07})));
  // The first pixel is 0x001F, low byte first: blue is 31, widened to 31 << 3 = 0xF8. The mask
  // selects blue, the low byte of the blue-first image.
  EXPECT_EQ(0xF8u, imaging_test::Read24(img, 0, 0) & 0xFF);
}

// ---------------------------------------------------------------------- GIF

TEST_F(ImageFilesTest, GifMatchesGiftopnm) {
  // With 120 colours the picture fits a GIF palette without loss.
  Rgba pic = Pattern(29, 9, 120);
  WritePpm(Path("g.ppm"), pic);
  // Noise with all 256 colours grows the codes to 12 bits and clears the
  // table mid-stream.
  Rgba noise = Pattern(256, 256, 256);
  WritePpm(Path("n.ppm"), noise);
  struct Case {
    std::string src, options;
  };
  const Case cases[] = {{"g.ppm", ""}, {"g.ppm", "-interlace GIF"}, {"n.ppm", ""}};
  for (const Case& c : cases) {
    Make(std::string(kConvert) + " " + Path(c.src) + " " + c.options + " " + Path("g.gif"));
    std::u16string p = W(Path("g.gif"));
    Rgba ref = Reference("giftopnm " + Path("g.gif"));
    // Depth 8 is compared through the colour table. At depth 32 alpha is compared too, and since
    // the reference is opaque the reader has to set it to 255.
    for (int32 depth : {8, 32}) {
      tq7POffscreen img;
      ASSERT_TRUE(LoadGIF(img, p.c_str(), tq7POffscreen::ptMemory, depth, tq7POffscreen::clrTypeBGR, 4)) << c.src << c.options;
      Rgba got = FromImage(img);
      EXPECT_EQ(0, Differences(ref, got, depth == 32)) << c.src << c.options << depth;
    }
    // The same bytes from memory; the caller's bytes stay as they were.
    const std::vector<uint8> bytes = ReadFile(Path("g.gif"));
    // The load works on this copy, so a reader that wrote into its input would show in the
    // comparison with bytes below.
    std::vector<uint8> held = bytes;
    tq7POffscreen img;
    ASSERT_TRUE(LoadGIFFromMemory(held.data(), uint32(held.size()), img, tq7POffscreen::ptMemory, 32,
                                  tq7POffscreen::clrTypeRGB, 4)) << c.src << c.options;
    EXPECT_EQ(0, Differences(ref, FromImage(img), true)) << c.src << c.options << " memory";
    EXPECT_TRUE(held == bytes);
    // The signature takes 6 bytes and the screen descriptor 7, so 12 bytes end one short of a
    // whole header.
    EXPECT_FALSE(LoadGIFFromMemory(held.data(), 12, img, tq7POffscreen::ptMemory, 32, tq7POffscreen::clrTypeRGB, 4))
        << "cut inside the screen descriptor";
  }
  if (Exists(kSdl + "palette.gif")) {
    std::u16string p = W(kSdl + "palette.gif");
    tq7POffscreen img;
    ASSERT_TRUE(LoadGIF(img, p.c_str(), tq7POffscreen::ptMemory, 8, tq7POffscreen::clrTypeRGB, 1));
    EXPECT_EQ(0, Differences(Reference("giftopnm " + kSdl + "palette.gif"), FromImage(img), false));
  }
}

// A GIF built byte by byte: uncompressed codes of a 2-bit image.
std::vector<uint8> Gif(const char* sig, uint8 aspect, bool global, bool interlace, int w, int h,
                       const std::vector<uint8>& indices, const std::vector<uint8>& extensions = {}) {
  std::vector<uint8> b(sig, sig + 6);
  // The flag 0x80 announces a global table, and the size field 1 means 2 << 1 = 4 colours. Those
  // are the 12 bytes added next: black, red, green and blue.
  b.insert(b.end(), {uint8(w), uint8(w >> 8), uint8(h), uint8(h >> 8), uint8(global ? 0x81 : 0x01), 0, aspect});
  if (global) b.insert(b.end(), {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
  b.insert(b.end(), extensions.begin(), extensions.end());
  // The image covers the whole screen from 0, 0. 0x40 is the interlace flag; no colour table of
  // its own is announced.
  b.insert(b.end(), {0x2C, 0, 0, 0, 0, uint8(w), uint8(w >> 8), uint8(h), uint8(h >> 8), uint8(interlace ? 0x40 : 0)});
  // Minimum code size 2: clear 4, end 5; a clear before every literal keeps
  // the code size at 3 bits.
  std::vector<uint32> codes;
  // For one pixel of value 1 the codes are 4, 1, 5. Packed three bits each, low bits first, they
  // make 4 + (1 << 3) + (5 << 6) = 0x14C, written as 4C 01.
  for (uint8 i : indices) {
    codes.push_back(4);
    codes.push_back(i);
  }
  codes.push_back(5);
  std::vector<uint8> data;
  uint32 acc = 0;
  int bits = 0;
  for (uint32 c : codes) {
    acc |= c << bits;
    bits += 3;
    while (bits >= 8) {
      data.push_back(uint8(acc));
      acc >>= 8;
      bits -= 8;
    }
  }
  // Writes the last bits that do not fill a byte; without it part of the end code would be lost.
  if (bits) data.push_back(uint8(acc));
  b.push_back(2);
  // Code data travel in blocks of at most 255 bytes, each behind its length. The block of length 0
  // below ends them, and 0x3B ends the file.
  for (size_t i = 0; i < data.size(); i += 255) {
    size_t n = std::min<size_t>(255, data.size() - i);
    b.push_back(uint8(n));
    b.insert(b.end(), data.begin() + long(i), data.begin() + long(i + n));
  }
  b.push_back(0);
  b.push_back(0x3B);
  return b;
}

TEST_F(ImageFilesTest, GifHeadersInterlaceTablesAndComments) {
  std::u16string p = W(Path("h.gif"));
  TGifInfo info;
  auto info0 = [&](const std::vector<uint8>& file) {
    WriteFile(Path("h.gif"), file);
    // The structure is shared by the calls, so it is cleared to keep the error text of one file
    // from passing for that of the next.
    std::memset(&info, 0, sizeof info);
    return GetGifInfo(p.c_str(), info);
  };
  const std::vector<uint8> one = {1};
  // The value 49 in the last byte of the screen descriptor is an error in a GIF87a file, while the
  // same bytes as GIF89a are accepted below.
  EXPECT_EQ(3, info0(Gif("GIF87a", 49, true, false, 1, 1, one)));
  EXPECT_STREQ("error (3) corrupt GIF file (screen descriptor)", info.error);
  EXPECT_EQ(0, info0(Gif("GIF89a", 49, true, false, 1, 1, one)));
  // Only the first 48 characters are compared, up to and including the opening bracket. The 2 bits
  // per pixel follow from the table of four colours.
  EXPECT_STREQ("GIF89, 1x1, 2 bits per pixel, non-interlaced.  (", std::string(info.description).substr(0, 48).c_str());
  EXPECT_EQ(3, info0(Gif("GIF88a", 0, true, false, 1, 1, one)));
  EXPECT_STREQ("error (3) not a GIF file", info.error);
  // The end marker stands directly behind the 13 bytes of signature and descriptor, so the header
  // is good but no image follows.
  EXPECT_EQ(3, info0({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}));
  EXPECT_STREQ("error (3) no image data found in GIF file", info.error);
  // A 65535 x 65535 image would need 4 GiB of indices: refused before any
  // allocation.
  {
    std::vector<uint8> huge = Gif("GIF89a", 0, true, false, 1, 1, one);
    huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;
    // The image descriptor starts behind 13 bytes of header and 12 of colour table. Its width and
    // height are at 5 to 8, after the marker byte and the position.
    const size_t desc = 13 + 12;
    huge[desc + 5] = huge[desc + 6] = huge[desc + 7] = huge[desc + 8] = 0xFF;
    WriteFile(Path("h.gif"), huge);
    tq7POffscreen img;
    // Taken after the image object exists, so a difference could only come from the load.
    uint32 before = Usage();
    EXPECT_FALSE(LoadGIF(img, p.c_str(), tq7POffscreen::ptMemory, 8, tq7POffscreen::clrTypeRGB, 1));
    EXPECT_EQ(before, Usage());
  }
  // An image of no pixels (a side of 0 in its descriptor) is refused as
  // damaged data, also behind a screen that has pixels.
  for (int side : {0, 1}) {
    std::vector<uint8> empty = Gif("GIF89a", 0, true, false, 1, 1, {});
    const size_t desc = 13 + 12;
    // Side 0 clears the low byte of the width and side 1 that of the height. The high bytes are
    // already 0 in a 1 x 1 image.
    empty[desc + 5 + 2 * side] = 0;
    WriteFile(Path("h.gif"), empty);
    ClearError();
    tq7POffscreen img;
    EXPECT_FALSE(LoadGIF(img, p.c_str(), tq7POffscreen::ptMemory, 8, tq7POffscreen::clrTypeRGB, 1)) << side;
    EXPECT_EQ(9, LastErrorType()) << side;
    EXPECT_FALSE(img.HasBits()) << side;
  }
  std::u16string none = W(Path("none.gif"));
  // A file that cannot be opened gives 2, distinct from the 3 of bad contents.
  EXPECT_EQ(2, GetGifInfo(none.c_str(), info));

  // Interlaced rows of a 1 x 9 image: pixel i of the stream is row order[i].
  const int order[9] = {0, 8, 4, 2, 6, 1, 3, 5, 7};
  std::vector<uint8> stream(9);
  // Each row carries its own number modulo 4. The four passes send rows 0 and 8, then 4, then 2
  // and 6, then the odd ones; rows left in stream order would read 0, 0, 0, 2 and fail at row 1.
  for (int i = 0; i < 9; ++i) stream[size_t(i)] = uint8(order[i] % 4);
  WriteFile(Path("h.gif"), Gif("GIF89a", 0, true, true, 1, 9, stream));
  tq7POffscreen img;
  ASSERT_TRUE(LoadGIF(img, p.c_str(), tq7POffscreen::ptMemory, 8, tq7POffscreen::clrTypeRGB, 1));
  for (int r = 0; r < 9; ++r) EXPECT_EQ(r % 4, *imaging_test::PixelAt(img, 0, r)) << r;
  // The palette is the colour table at depth 8 and opaque at depth 32.
  EXPECT_EQ(0x0000FFu, img.GetColorTable()[1] & 0xFFFFFF);
  ASSERT_TRUE(LoadGIF(img, p.c_str(), tq7POffscreen::ptMemory, 32, tq7POffscreen::clrTypeRGB, 1));
  // Row 3 has index 3, blue. In an RGB image blue is the third byte, below the opaque alpha.
  EXPECT_EQ(0xFFFF0000u, imaging_test::Read32(img, 0, 3));
  // Without colour tables: the grey ramp.
  WriteFile(Path("h.gif"), Gif("GIF89a", 0, false, false, 3, 1, {0, 1, 3}));
  ASSERT_TRUE(LoadGIF(img, p.c_str(), tq7POffscreen::ptMemory, 24, tq7POffscreen::clrTypeRGB, 1));
  // In the ramp the grey value equals the index, so index 3 gives 3 in all three channels.
  EXPECT_EQ(0x030303u, imaging_test::Read24(img, 2, 0));
  // Comments concatenate; other extensions are skipped.
  const std::vector<uint8> ext = {0x21, 0xFE, 3, 'a', 'b', 'c', 0, 0x21, 0xF9, 4, 1, 0, 0, 0, 0,
                                  0x21, 0xFE, 2, 'd', 'e', 1, 'f', 0, 0x21, 0x01, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'x', 0};
  // The extensions are a comment "abc", a graphic control block, a comment in two blocks "de" and
  // "f", and a plain text block with the data "x". The x must not turn up in the joined comment.
  WriteFile(Path("h.gif"), Gif("GIF89a", 0, true, false, 2, 1, {2, 1}, ext));
  TGifInfo d;
  std::memset(&d, 0, sizeof d);
  ASSERT_EQ(0, GetGifInfo(p.c_str(), d));
  // Decoding takes two steps: GetGifInfo fills the structure, then the caller adds its own pixel
  // buffer and stride before DecodeGif. The 9 is not an index of the picture, so a pixel left
  // unwritten would show.
  std::vector<uint8> pix(2, 9);
  d.pixels = pix.data();
  d.stride = 2;
  ASSERT_EQ(0, DecodeGif(p.c_str(), d));
  ASSERT_NE(nullptr, d.comment);
  EXPECT_STREQ("abcdef", d.comment);
  // The comment is allocated by the decoder and is the caller's to free.
  TQ7Free(d.comment);
  EXPECT_EQ(2, pix[0]);
  EXPECT_EQ(1, pix[1]);
}

// The SDL2_image test pictures: one picture in several formats; the
// lossless ones agree with each other and every one with its reference.
TEST_F(ImageFilesTest, SamplePicturesAgree) {
  if (!Exists(kSdl + "sample.png")) GTEST_SKIP() << "libsdl2-image-tests is not installed";
  struct Case {
    std::string file, reference;
  };
  const Case cases[] = {{"sample.png", "pngtopam"}, {"sample.bmp", "bmptopnm"},
                        {"sample.tga", "tgatoppm"}, {"sample.jpg", "djpeg -ppm"}};
  Rgba first;
  for (const Case& c : cases) {
    tq7POffscreen img;
    std::u16string p = W(kSdl + c.file);
    ASSERT_NE(0, img.LoadImage(p.c_str(), tq7POffscreen::ptMemory, 24, tq7POffscreen::clrTypeRGB, 1)) << c.file;
    Rgba got = FromImage(img);
    Rgba ref = Reference(c.reference + " " + kSdl + c.file);
    EXPECT_EQ(0, Differences(ref, got, false)) << c.file;
    if (c.file != "sample.jpg") {
      // A width of 0 marks that no picture has been kept yet; the first lossless one then becomes
      // the standard for the others. The JPEG is left out because its coding changes samples.
      if (first.w == 0) first = got;
      else EXPECT_EQ(0, Differences(first, got, false)) << c.file;
    }
    std::string name = c.file;
    // The dot becomes an underscore, so the pictures of the different formats get dump names of
    // their own, such as sample_png.
    name[name.find('.')] = '_';
    imaging_test::DumpPng(name, img);
    tq7POffscreen refImage;
    ASSERT_TRUE(refImage.Create(ref.w, ref.h, 32, tq7POffscreen::clrTypeRGB, 1));
    // One block copy is enough because both sides hold RGBA rows of w * 4 bytes without padding.
    std::memcpy(refImage.GetBits(), ref.px.data(), ref.px.size());
    imaging_test::DumpPng(name + "_reference", refImage);
  }
  // The stream form of the JPEG reader.
  std::u16string p = W(kSdl + "sample.jpg");
  tq7PBinFile f(p.c_str(), 2);
  tq7POffscreen s;
  ASSERT_TRUE(s.LoadJPGFromStream(f, tq7POffscreen::ptMemory, 0, tq7POffscreen::clrTypeRGB, 1));
  EXPECT_EQ(0, Differences(Reference("djpeg -ppm " + kSdl + "sample.jpg"), FromImage(s), false));
}

// ------------------------------------------------- damaged files, every reader

// Truncations and byte changes at spread positions: every load ends in
// success or a clean failure (the sanitizer job checks the memory side).
TEST_F(ImageFilesTest, DamagedFilesFailCleanly) {
  Rgba pic = Pattern(24, 16, 40, true);
  WritePpm(Path("z.ppm"), pic);
  WritePam(Path("z.pam"), pic);
  Make("ppmtobmp -bpp 8 " + Path("z.ppm") + " > " + Path("z.bmp"));
  Make(std::string(kConvert) + " " + Path("z.pam") + " -interlace PNG " + Path("z.png"));
  Make("cjpeg -progressive " + Path("z.ppm") + " > " + Path("z.jpg"));
  Make("ppmtotga -cmap " + Path("z.ppm") + " > " + Path("z.tga"));
  Make(std::string(kConvert) + " " + Path("z.ppm") + " " + Path("z.gif"));
  // A fixed seed repeats the same damage on every run, so a failing round can be reproduced.
  uint32 seed = 99;
  for (std::string ext : {"bmp", "png", "jpg", "tga", "gif"}) {
    const std::vector<uint8> good = ReadFile(Path("z." + ext));
    ASSERT_FALSE(good.empty()) << ext;
    int loaded = 0;
    for (int round = 0; round < 120; ++round) {
      std::vector<uint8> bad = good;
      seed = seed * 1664525u + 1013904223u;
      if (round % 3 == 0) {
        // Every third round cuts the file to between 0 and size - 1 bytes, so an empty file is
        // possible.
        bad.resize(size_t(seed % good.size()));
      } else {
        for (int k = 0; k < 1 + round % 4; ++k) {
          seed = seed * 1664525u + 1013904223u;
          // The value XORed in is from 1 to 255 and not 0, so each step really changes the byte it
          // hits. A round makes one to four such steps.
          bad[(seed >> 8) % bad.size()] ^= uint8(1 + (seed >> 24) % 255);
        }
      }
      std::string path = Path("damaged." + ext);
      WriteFile(path, bad);
      std::u16string p = W(path);
      tq7POffscreen img;
      bool ok = img.LoadImage(p.c_str(), tq7POffscreen::ptMemory, 32, tq7POffscreen::clrTypeRGB, 1) != 0;
      if (ext == "png" && !bad.empty()) {
        // The memory reader is tried on the same bytes with another depth and layout. An empty
        // vector is kept away from it, as it has no bytes to point to.
        ok |= img.LoadPNGFromMemory(bad.data(), uint32(bad.size()), tq7POffscreen::ptMemory, 0, tq7POffscreen::clrTypeBGR, 4);
      }
      if (ext == "jpg" && !bad.empty()) {
        // Depth 8 also takes the damaged data through the reduction to a palette.
        ok |= img.LoadJPGFromMemory(bad.data(), uint32(bad.size()), tq7POffscreen::ptMemory, 8, tq7POffscreen::clrTypeBGR, 4);
      }
      if (ok) {
        ++loaded;
        // A load that reports success must leave a usable image, however wrong its pixels may be.
        EXPECT_GT(img.GetWidth(), 0);
        EXPECT_TRUE(img.HasBits());
      }
    }
    EXPECT_LT(loaded, 120) << ext;  // damage is noticed at least sometimes
  }
}

}  // namespace
