// Image files and bidi text over fuzzed bytes.
//
// First byte % 7 picks the input: 0 BMP, 1 PNG, 2 JPEG, 3 TGA, 4 GIF (the
// rest written to a file of that extension and loaded through LoadImage;
// PNG and JPEG also from memory), 5 text (the rest as UTF-16 units,
// reordered for display), 6 the glyph range file of the fonts (loaded
// beside a DejaVu face when the system has one, then text measured). The
// second byte picks the load parameters: depth (default, 8, 16, 24, 32),
// colour order and row alignment.
#include <string>
#include <vector>

#include "Platform/ImageFiles/ImageFiles.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Text/BidiParser.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/Text/FontRenderer.h"
#include "wayline_fuzz.h"

namespace {

const char* const kExtensions[5] = {"bmp", "png", "jpg", "tga", "gif"};
const int32 kDepths[5] = {0, 8, 16, 24, 32};

void CheckLoaded(const tq7POffscreen& image) {
  FUZZ_CHECK(image.GetWidth() > 0);
  FUZZ_CHECK(image.HasBits());
}

void Bidi(const uint8_t* data, size_t size) {
  std::vector<wchar> text(size / 2);
  for (size_t i = 0; i < text.size(); ++i) text[i] = wchar(data[2 * i] | data[2 * i + 1] << 8);
  const int32 length = int32(text.size());
  std::vector<wchar> visual(text.size() + 1);
  const int32 n = tq7PBidiParser::Logical2Visual(text.data(), length, visual.data(), int32(visual.size()));
  FUZZ_CHECK(n >= 0 && n <= int32(visual.size()));
  wchar small[4];
  FUZZ_CHECK(tq7PBidiParser::Logical2Visual(text.data(), length, small, 4) <= 4);
}

void Glyphs(const std::string& dir, const uint8_t* data, size_t size) {
  static const bool haveFace = [&] {
    std::ifstream face("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::ofstream copy(dir + "Font.sys", std::ios::binary);
    copy << face.rdbuf();
    return face.good() && copy.good();
  }();
  if (!haveFace) return;
  fuzz::WriteFile(dir + "Fonts.chf", data, size);
  const std::u16string chf = fuzz::Wide(dir + "Fonts.chf"), face = fuzz::Wide(dir + "Font.sys");
  tq7PBinFile file(chf.c_str(), 2);
  tq7PFontRenderer fonts;
  if (!fonts.LoadFont(file, face.c_str(), 0, 1.f)) return;
  const std::u16string text = u"Ab 12 \u05D0\u05B8 \u0627\u0644 \uFEFB\uFFFD";
  fonts.GetTextWidth(text.c_str(), int32(text.size()), false, 100000, nullptr, nullptr);
  fonts.UnloadFonts();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::WaylinePlatform();
  if (size < 2 || size > 1 << 18) return 0;
  const int kind = data[0] % 7;
  const uint8_t params = data[1];
  data += 2;
  size -= 2;
  if (kind == 5) {
    Bidi(data, size);
    return 0;
  }
  if (kind == 6) {
    Glyphs(dir, data, size);
    return 0;
  }
  const int32 depth = kDepths[params % 5];
  const int32 order = (params / 5) % 2 ? tq7POffscreen::clrTypeBGR : tq7POffscreen::clrTypeRGB;
  const int32 alignment = (params / 10) % 2 ? 4 : 1;
  const std::string path = dir + "image." + kExtensions[kind];
  fuzz::WriteFile(path, data, size);
  const std::u16string wpath = fuzz::Wide(path);
  {
    tq7POffscreen image;
    if (image.LoadImage(wpath.c_str(), tq7POffscreen::ptMemory, depth, order, alignment)) CheckLoaded(image);
  }
  if (size > 0 && (kind == 3 || kind == 4)) {
    // The texture manager's entry points: TGA from a stream, GIF from memory.
    tq7POffscreen image;
    bool loaded;
    if (kind == 3) {
      tq7PBinMem stream(const_cast<uint8*>(data), uint32(size));
      loaded = LoadTGA(stream, image, tq7POffscreen::ptMemory, depth ? depth : 24, order, alignment);
    } else {
      loaded = LoadGIFFromMemory(data, uint32(size), image, tq7POffscreen::ptMemory, depth ? depth : 8, order, alignment);
    }
    if (loaded) CheckLoaded(image);
  }
  if (size > 0 && (kind == 1 || kind == 2)) {
    tq7POffscreen image;
    const bool loaded =
        kind == 1 ? image.LoadPNGFromMemory(data, uint32(size), tq7POffscreen::ptMemory, depth, order, alignment)
                  : image.LoadJPGFromMemory(data, uint32(size), tq7POffscreen::ptMemory, depth, order, alignment);
    if (loaded) CheckLoaded(image);
  }
  return 0;
}
