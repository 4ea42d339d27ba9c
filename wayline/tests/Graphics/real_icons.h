// The engine's icon service over a read-only icon file written here: each
// record is the PNG of the synthetic icon of its id (TestScene::SyntheticIcon),
// so that tests checking the synthetic colours also run against the real
// database, cache and decoding. Installed as the engine services' icon
// database for the object's lifetime (wayline_test::IconEngineServices).
#pragma once
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Icon/IconService.h"
#include "Platform/ImageFiles/ImageFiles.h"
#include "graphics_fixture.h"
#include "support/icon_engine_services.h"

namespace testing_graphics {

class RealIcons {
 public:
  // Records of side x side pixels for the ids; an id the drawer gives a
  // vector picture (it answers true with the bytes of a CVG file) is stored
  // as that vector record instead.
  typedef std::function<bool(uint32 id, std::vector<uint8>& cvg)> Drawer;
  RealIcons(const std::vector<uint32>& ids, int32 side = 128, const Drawer& drawer = nullptr) {
    namespace fs = std::filesystem;
    dir = fs::path(::testing::TempDir()) / ("graphics_icons_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const tq7PWString path = Wide((dir / "Icon.db").string());
    dbDatabase db;
    ok = db.Create(path.GetString(), nullptr, 0);
    tq7Api::Icon::DB::Table table(tq7Api::Icon::DB::gReadOnlyResId);
    ok = ok && table.Create(db, u"icons", 15, true, false, 0, 0, false);
    for (uint32 id : ids) {
      std::vector<uint8> cvg;
      if (drawer && drawer(id, cvg)) {
        tq7PBinMem bytes(cvg.data(), uint32(cvg.size()));
        tq7Api::Icon::DB::WriteRecord record(tq7Api::Icon::DB::kFormatCvg, bytes, uint32(cvg.size()));
        ok = ok && table.Insert(int32(id), record, uint32(cvg.size()) + tq7Api::Icon::DB::Table::kSpareDiskSpace, 0);
        continue;
      }
      tq7POffscreen image;
      std::vector<uint8> png(size_t(side) * side * 8 + 4096);
      uint32 size = uint32(png.size());
      ok = ok && TestScene::SyntheticIcon(id, side, side, image) && tq7SavePNGToMemory(png.data(), size, image);
      tq7PBinMem bytes(png.data(), size);
      tq7Api::Icon::DB::WriteRecord record(tq7Api::Icon::DB::kFormatPng, bytes, size);
      ok = ok && table.Insert(int32(id), record, size + tq7Api::Icon::DB::Table::kSpareDiskSpace, 0);
    }
    ok = ok && table.Flush();
    table.Close();
    ok = db.Close(true) && ok;
    ok = ok && service.GetDbLoader().OpenReadOnlyResource(path) == 0;
    installed.reset(new wayline_test::IconEngineServices(&service));
  }
  ~RealIcons() {
    installed.reset();
    std::filesystem::remove_all(dir);
  }
  RealIcons(const RealIcons&) = delete;
  RealIcons& operator=(const RealIcons&) = delete;

  static tq7PWString Wide(const std::string& s) {
    std::u16string w(s.begin(), s.end());
    return tq7PWString(w.c_str());
  }

  std::filesystem::path dir;
  tq7Api::Icon::Service service;
  bool ok = false;

 private:
  std::unique_ptr<wayline_test::IconEngineServices> installed;
};

}  // namespace testing_graphics
