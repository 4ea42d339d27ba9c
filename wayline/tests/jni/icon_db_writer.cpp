// Writes the icon file of the Java host's engine root: icons 1 to 12, each
// a PNG of side x side pixels in a colour of its own with a black top-left
// quarter (IconPixel gives the colour), and the further ids given after the
// side the same way.
//   wayline_jni_icon_db <Icon.db path> <side> [id ...]
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "Icon/IconDatabase.h"
#include "Platform/ImageFiles/ImageFiles.h"
#include "Platform/TQ7Platform.h"

namespace {

// R, G, B, A bytes of an icon's pixel.
uint32 IconPixel(uint32 id, int32 x, int32 y, int32 side) {
  if (x < side / 4 && y < side / 4) return 0xFF000000u;
  const uint32 r = (id * 40u) & 0xFFu, g = (255u - id * 20u) & 0xFFu, b = (id * 90u + 30u) & 0xFFu;
  return 0xFF000000u | b << 16 | g << 8 | r;
}

tq7PWString Wide(const std::string& s) {
  std::u16string w(s.begin(), s.end());
  return tq7PWString(w.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s <Icon.db> <side> [id ...]\n", argv[0]);
    return 2;
  }
  const int32 side = atoi(argv[2]);
  if (side <= 0 || side > 512 || tq7Platform::Init(0) != 1) return 2;
  bool ok;
  {
    dbDatabase db;
    const tq7PWString path = Wide(argv[1]);
    ok = db.Create(path.GetString(), nullptr, 0);
    tq7Api::Icon::DB::Table table(tq7Api::Icon::DB::gReadOnlyResId);
    ok = ok && table.Create(db, u"icons", 15, true, false, 0, 0, false);
    std::vector<uint32> ids;
    for (uint32 id = 1; id <= 12; ++id) ids.push_back(id);
    for (int i = 3; i < argc; ++i) ids.push_back(uint32(strtoul(argv[i], nullptr, 10)));
    for (uint32 id : ids) {
      if (!ok) break;
      tq7POffscreen image;
      ok = image.Create(side, side, 32, tq7POffscreen::clrTypeRGB, 4);
      for (int32 y = 0; ok && y < side; ++y) {
        uint8* row = image.GetBits() + size_t(y) * image.GetLineSize();
        for (int32 x = 0; x < side; ++x) {
          const uint32 v = IconPixel(id, x, y, side);
          for (int k = 0; k < 4; ++k) row[4 * x + k] = uint8(v >> (8 * k));
        }
      }
      std::vector<uint8> png(size_t(side) * side * 8 + 4096);
      uint32 size = uint32(png.size());
      ok = ok && tq7SavePNGToMemory(png.data(), size, image);
      tq7PBinMem bytes(png.data(), size);
      tq7Api::Icon::DB::WriteRecord record(tq7Api::Icon::DB::kFormatPng, bytes, size);
      ok = ok && table.Insert(int32(id), record, size + tq7Api::Icon::DB::Table::kSpareDiskSpace, 0);
    }
    ok = ok && table.Flush();
    table.Close();
    ok = db.Close(true) && ok;
  }
  tq7Platform::Shutdown(0);
  if (!ok) fprintf(stderr, "%s: could not write %s\n", argv[0], argv[1]);
  return ok ? 0 : 1;
}
