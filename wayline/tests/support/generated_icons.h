// An icon database written for the test: each record is a PNG of one solid
// colour that encodes its id (R = id & 0xFF, G = (id >> 8) & 0xFF, B = id >>
// 16, A = 255), or of what a given drawing makes of the id, read by the
// engine's real icon service, which is installed as the engine services'
// icon database for the object's lifetime (IconEngineServices). A copy of a
// drawn icon can so be checked byte for byte at the records' own size (64)
// and at a quarter of it; other sizes are filtered.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Icon/IconService.h"
#include "Platform/ImageFiles/ImageFiles.h"
#include "Platform/Imaging/Offscreen.h"
#include "support/icon_engine_services.h"

namespace wayline_test {

// Draws icon id at side x side pixels into out (32 bits, colour bytes R, G,
// B, A); false when it cannot.
typedef std::function<bool(uint32 id, int32 w, int32 h, tq7POffscreen& out)> IconDrawing;

// Inserts into table one record per id: a PNG of side x side pixels of what
// draw makes of the id.
inline bool InsertDrawnIcons(tq7Api::Icon::DB::Table& table, const std::vector<uint32>& ids, int32 side,
                             const IconDrawing& draw) {
  for (uint32 id : ids) {
    tq7POffscreen image;
    if (!draw(id, side, side, image)) return false;
    std::vector<uint8> png(size_t(side) * side * 8 + 4096);
    uint32 size = uint32(png.size());
    if (!tq7SavePNGToMemory(png.data(), size, image)) return false;
    tq7PBinMem bytes(png.data(), size);
    tq7Api::Icon::DB::WriteRecord record(tq7Api::Icon::DB::kFormatPng, bytes, size);
    if (!table.Insert(int32(id), record, size + tq7Api::Icon::DB::Table::kSpareDiskSpace, 0)) return false;
  }
  return true;
}

// A solid image of the id's colour (GeneratedIcons::PixelOf).
inline bool DrawSolidIcon(uint32 id, int32 w, int32 h, tq7POffscreen& image) {
  if (!image.Create(w, h, 32, tq7POffscreen::clrTypeRGB, 4)) return false;
  const uint8 c[4] = {uint8(id & 0xFF), uint8((id >> 8) & 0xFF), uint8((id >> 16) & 0xFF), 0xFF};
  for (int32 y = 0; y < h; ++y) {
    uint8* row = image.GetBits() + size_t(y) * image.GetLineSize();
    for (int32 x = 0; x < w; ++x) memcpy(row + 4 * x, c, 4);
  }
  return true;
}

// Inserts into table one record per id: a PNG of side x side pixels of the
// id's colour (PixelOf).
inline bool InsertSolidIcons(tq7Api::Icon::DB::Table& table, const std::vector<uint32>& ids, int32 side = 64) {
  return InsertDrawnIcons(table, ids, side, &DrawSolidIcon);
}

// The pixel (x, y) of the side x side picture of icon id: the four bytes of
// the word in memory order (red, green, blue, alpha).
typedef std::function<uint32(uint32 id, int32 x, int32 y, int32 side)> TIconPaint;

// A drawing that paints each pixel as paint gives it.
inline IconDrawing PaintedIcons(const TIconPaint& paint) {
  return [paint](uint32 id, int32 w, int32 h, tq7POffscreen& image) {
    if (!image.Create(w, h, 32, tq7POffscreen::clrTypeRGB, 4)) return false;
    for (int32 y = 0; y < h; ++y) {
      uint8* row = image.GetBits() + size_t(y) * image.GetLineSize();
      for (int32 x = 0; x < w; ++x) {
        const uint32 v = paint(id, x, y, w);
        memcpy(row + 4 * x, &v, 4);
      }
    }
    return true;
  };
}

class GeneratedIcons {
 public:
  // The four bytes of every pixel of icon id.
  static uint32 PixelOf(uint32 id) {
    const uint8 bytes[4] = {uint8(id & 0xFF), uint8((id >> 8) & 0xFF), uint8((id >> 16) & 0xFF), 0xFF};
    uint32 v;
    memcpy(&v, bytes, 4);
    return v;
  }

  // The records painted pixel by pixel by paint.
  GeneratedIcons(const std::vector<uint32>& ids, int32 side, const TIconPaint& paint)
      : GeneratedIcons(ids, side, PaintedIcons(paint)) {}

  // The records drawn by draw (solid colours without one).
  explicit GeneratedIcons(const std::vector<uint32>& ids, int32 side = 64, const IconDrawing& draw = IconDrawing()) {
    namespace fs = std::filesystem;
    dir = fs::path(::testing::TempDir()) / ("generated_icons_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "Icon.db").string();
    std::u16string wide(file.begin(), file.end());
    const tq7PWString path(wide.c_str());
    dbDatabase db;
    ok = db.Create(path.GetString(), nullptr, 0);
    tq7Api::Icon::DB::Table table(tq7Api::Icon::DB::gReadOnlyResId);
    ok = ok && table.Create(db, u"icons", 15, true, false, 0, 0, false);
    ok = ok && InsertDrawnIcons(table, ids, side, draw ? draw : IconDrawing(&DrawSolidIcon));
    ok = ok && table.Flush();
    table.Close();
    ok = db.Close(true) && ok;
    ok = ok && service.GetDbLoader().OpenReadOnlyResource(path) == 0;
    installed.reset(new IconEngineServices(&service));
  }
  ~GeneratedIcons() {
    installed.reset();
    std::filesystem::remove_all(dir);
  }
  GeneratedIcons(const GeneratedIcons&) = delete;
  GeneratedIcons& operator=(const GeneratedIcons&) = delete;

  std::filesystem::path dir;
  tq7Api::Icon::Service service;
  bool ok = false;

 private:
  std::unique_ptr<IconEngineServices> installed;
};

}  // namespace wayline_test
