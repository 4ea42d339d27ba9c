// Icon test files: a temporary folder, images made by ImageMagick, and a
// read-only icon file built with the database classes.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Icon/IconDatabase.h"
#include "Platform/Periphery/EngineServices.h"
#include "Platform/CVG/CVGRenderer.h"
#include "platform_fixture.h"
#include "support/client_bitmap.h"
#include "support/icon_engine_services.h"
#include "support/run_command.h"

namespace icon_test {

namespace fs = std::filesystem;
using namespace tq7Api;
using namespace tq7Api::Icon;
using wayline_test::IconEngineServices;



inline tq7PWString W(const fs::path& p) {
  std::u16string w;
  for (char c : p.string()) w += char16_t(c);
  return tq7PWString(w.c_str());
}

inline std::vector<uint8> ReadBytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A file path as the public interface hands it over.
struct PathString : tq7ApiImpl::TStringImpl {
  explicit PathString(const fs::path& p) : tq7ApiImpl::TStringImpl(W(p).GetString()) {}
};

// A client bitmap over its own memory, filled with 0xAB.
using Bitmap = wayline_test::ClientBitmap;

class IconFilesTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    dir = fs::path(::testing::TempDir()) / ("icon_db_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_TRUE(renderer.Init());
    CCVGRenderer::SetShared(&renderer);
  }
  void TearDown() override {
    CCVGRenderer::SetShared(nullptr);
    fs::remove_all(dir);
    PlatformTest::TearDown();
  }
  // An image made by ImageMagick, as 8-bit true colour (with alpha when the
  // colour has it).
  fs::path Image(const std::string& name, const std::string& spec) {
    const fs::path p = dir / name;
    std::string as;
    if (p.extension() == ".png") as = spec.find("rgba") != std::string::npos ? "PNG32:" : "PNG24:";
    if (p.extension() == ".bmp") as = "BMP3:";
    // Without time stamps: the same image gives the same bytes on every run
    // (the files also seed the icon database fuzz target).
    const std::string plain = p.extension() == ".png" ? " -define png:exclude-chunks=date,time" : "";
    const std::string cmd = "convert " + spec + plain + " '" + as + p.string() + "' 2>&1";
    EXPECT_EQ("", wayline_test::RunCommand(cmd)) << cmd;
    return p;
  }
  // The read-only file: count records made from one small PNG.
  fs::path ReadOnlyFile(int count) {
    const fs::path png = Image("ro.png", "-size 12x10 xc:'#204080'");
    const fs::path p = dir / "Icon.db";
    dbDatabase db;
    EXPECT_TRUE(db.Create(W(p).GetString(), nullptr, 0));
    DB::Table table(DB::gReadOnlyResId);
    EXPECT_TRUE(table.Create(db, u"icons", 15, true, false, 0, 0, false));
    for (int i = 0; i < count; ++i) EXPECT_EQ(i, table.AddRecordFromFile(W(png), DB::kFormatPng));
    EXPECT_TRUE(table.Flush());
    table.Close();
    EXPECT_TRUE(db.Close(true));
    return p;
  }
  // The read-only file with the given records: PNG files under chosen ids.
  fs::path ReadOnlyFileOf(const std::vector<std::pair<uint32, fs::path>>& records) {
    const fs::path p = dir / "Icon.db";
    dbDatabase db;
    EXPECT_TRUE(db.Create(W(p).GetString(), nullptr, 0));
    DB::Table table(DB::gReadOnlyResId);
    EXPECT_TRUE(table.Create(db, u"icons", 15, true, false, 0, 0, false));
    for (const auto& r : records) {
      std::vector<uint8> bytes = ReadBytes(r.second);
      tq7PBinMem source(bytes.data(), uint32(bytes.size()));
      DB::WriteRecord record(DB::kFormatPng, source, uint32(bytes.size()));
      EXPECT_TRUE(table.Insert(int32(r.first), record, uint32(bytes.size()) + DB::Table::kSpareDiskSpace, 0));
    }
    EXPECT_TRUE(table.Flush());
    table.Close();
    EXPECT_TRUE(db.Close(true));
    return p;
  }
  // The bytes of a record and their format.
  std::vector<uint8> Record(DB::Service& s, uint32 id, uint32& format) {
    (void)s;
    DB::Resource r(DB::gReadOnlyResId);
    EXPECT_EQ(0, r.Open(W(dir / "RWIcon.db")));
    int32 result = 0;
    tq7PStream* data = r.ReadRecordData(id, format, result);
    EXPECT_NE(nullptr, data) << result;
    if (!data) return {};
    tq7PBinMem& m = r.record.GetData();
    return std::vector<uint8>(m.GetData(), m.GetData() + m.GetSize());
  }
  // What identify says of image bytes.
  std::string Identify(const std::vector<uint8>& bytes, const std::string& format) {
    const fs::path p = dir / "record.bin";
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return wayline_test::RunCommand("identify -format '" + format + "' '" + p.string() + "' 2>&1");
  }
  int32 Add(DB::Service& s, const fs::path& p, uint32 resId) { return s.AddIcon(PathString(p), resId); }

  fs::path dir;
  CCVGRenderer renderer;
};

}  // namespace icon_test
