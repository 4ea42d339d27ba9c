// The engine font for renderer tests and benchmarks, made from Debian's
// DejaVu faces.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "Platform/System.h"
#include "Platform/TQ7Types.h"

namespace testing_graphics {

// A resource root with the engine font: DejaVu faces named Font.sys and
// Font-Bold.sys (no italic face) and a cached font file "Fonts.chf"
// (magic, version 5, the range tables of regular and bold) in Data/Res.
struct TestFonts {
  static constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  struct Range {
    uint16 first, last;
  };
  // Latin, Latin-1, Hebrew points and letters, Arabic, the top block (where
  // signed narrow bytes land); bold: Latin only.
  static std::vector<std::vector<Range>> DefaultRanges() {
    return {{{0x20, 0x7F}, {0xA0, 0x180}, {0x591, 0x5C8}, {0x5D0, 0x5EB}, {0x600, 0x700}, {0xFF00, 0xFFFF}}, {{0x20, 0x7F}}};
  }
  static void WriteChf(const std::string& path, const std::vector<std::vector<Range>>& styles) {
    std::ofstream f(path, std::ios::binary);
    const int16 version = 5;
    f.write("CHFF", 4);
    f.write(reinterpret_cast<const char*>(&version), 2);
    for (auto& s : styles) {
      const uint16 n = uint16(s.size());
      f.write(reinterpret_cast<const char*>(&n), 2);
      for (auto& r : s) {
        f.write(reinterpret_cast<const char*>(&r.first), 2);
        f.write(reinterpret_cast<const char*>(&r.last), 2);
      }
    }
  }
  // The faces and the cached font file copied into a resource folder
  // ("Data/Res/" of a root) as the engine's font resources.
  static void CopyInto(const std::string& res) {
    namespace fs = std::filesystem;
    fs::create_directories(res);
    fs::copy_file(kRegular, res + "Font.sys", fs::copy_options::overwrite_existing);
    fs::copy_file(kBold, res + "Font-Bold.sys", fs::copy_options::overwrite_existing);
    WriteChf(res + "Fonts.chf", DefaultRanges());
  }
  static std::string TempBase() {
    const char* t = std::getenv("TMPDIR");
    return t && *t ? t : "/tmp";
  }
  // Writes the folder and makes its root the resource root. Files appear
  // whole (written aside, then renamed): test processes share the folder.
  static std::string Install(const std::string& name = "font_root") {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(TempBase()) / name;
    const fs::path res = root / "Data" / "Res";
    std::error_code ec;
    fs::create_directories(res, ec);
    const std::string tag = ".part" + std::to_string(::getpid());
    auto place = [&](const fs::path& to, auto write) {
      const fs::path part = to.string() + tag;
      write(part);
      fs::rename(part, to, ec);
    };
    auto copy = [&](const char* from) {
      return [from](const fs::path& to) { fs::copy_file(from, to, fs::copy_options::overwrite_existing); };
    };
    if (!fs::exists(res / "Font.sys")) place(res / "Font.sys", copy(kRegular));
    if (!fs::exists(res / "Font-Bold.sys")) place(res / "Font-Bold.sys", copy(kBold));
    place(res / "Fonts.chf", [](const fs::path& to) { WriteChf(to.string(), DefaultRanges()); });
    UseRoot(root.string());
    return res.string() + "/";
  }
  static void UseRoot(const std::string& r) {
    std::u16string w(r.begin(), r.end());
    if (tq7PSystem::Get()) tq7PSystem::Get()->SetPaths(w.c_str(), uint32(w.size()), false, nullptr, 0, false);
  }
};

}  // namespace testing_graphics
