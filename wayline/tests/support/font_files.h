// The engine's font files for tests: DejaVu Sans copied as "Font.sys" and a
// cached-font file "Fonts.chf" with one range table (0x20-0x7F), loaded
// into a font renderer.
#pragma once
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "Platform/DString.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/Text/FontRenderer.h"

namespace wayline_test {

inline const std::string& DejaVuSansPath() {
  static const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  return path;
}

inline bool HaveDejaVuSans() {
  struct stat st;
  return ::stat(DejaVuSansPath().c_str(), &st) == 0;
}

// Writes the two files into dir (ending in "/") and loads them; false when
// the font is missing or does not load.
inline bool LoadTestFont(const std::string& dir, tq7PFontRenderer& fonts) {
  if (!HaveDejaVuSans()) return false;
  {
    std::ifstream in(DejaVuSansPath(), std::ios::binary);
    std::ofstream out(dir + "Font.sys", std::ios::binary);
    out << in.rdbuf();
    // Cached-font file: magic, version 5, one range table (0x20-0x7F).
    std::ofstream chf(dir + "Fonts.chf", std::ios::binary);
    const uint8 bytes[] = {'C', 'H', 'F', 'F', 5, 0, 1, 0, 0x20, 0, 0x7F, 0};
    chf.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  const tq7PWString chf((dir + "Fonts.chf").c_str()), font((dir + "Font.sys").c_str());
  tq7PBinFile file(chf.GetString(), 2);
  return fonts.LoadFont(file, font.GetString(), 0, 1.f);
}

}  // namespace wayline_test
