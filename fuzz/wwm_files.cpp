// World-wide map databases: the input is a database whose version word is
// forced to an accepted one (the first byte picks which) and whose header
// follows; the main file is opened and every square of every layer and
// level (the counts capped) is read, with the names of the nodes found and
// the textures of the first squares (the level-1 ones as atlases).
// The city search runs by name, around a point and as picks. With the first byte's high bit the same bytes are also attached as the
// secondary database and its borders read.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/MapRes/WorldMap/WwmReader.h"
#include "wayline_fuzz.h"

namespace {
// A model that takes every result.
struct Model : CTQ7WwmReader::ISearchModel {
  std::vector<CTQ7WwmReader::TSearchItem> results;
  bool wholeWord = false;
  std::vector<CTQ7WwmReader::TSearchItem>* GetResults() override { return &results; }
  bool WholeWord() override { return wholeWord; }
  int32 GetRadius() override { return 5000000; }
  bool SkipCoveredCountry(uint32) override { return false; }
  bool IsCurrentMapCountry(uint32 c) override { return c == 7; }
  void GetCountryName(uint32, tq7PWString& name) override { name.AssignUTF8("X"); }
};
// A camera of 1000 map units per pixel, a wide pick radius.
struct PickView : CTQ7WwmReader::IPickView {
  bool ToScreen(const vec2i& p, vec2& s) override {
    s = vec2(p.x / 1000.0f, -p.y / 1000.0f);
    return true;
  }
  bool ToMap(const vec2& s, vec2i& p) override {
    p = vec2i(int32(s.x * 1000.0f), int32(-s.y * 1000.0f));
    return true;
  }
  float ScreenDpi() override { return 2540.0f; }
  bool HasCurrentMapInfo() override { return true; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 18) return 0;
  const std::string dir = fuzz::WaylinePlatform();
  static const uint32 kVersions[] = {230004, 230007, 230008, 230009, 240001, 240002, 250001};
  std::vector<uint8_t> bytes(data + 1, data + size);
  if (bytes.size() < 4) bytes.resize(4, 0);
  const uint32 version = kVersions[(data[0] & 0x7F) % 7];
  for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(version >> (8 * i));
  const std::string path = dir + "/WWM.mmd";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  CTQ7WwmReader reader;
  if (!reader.Open(fuzz::Wide(path).c_str())) return 0;
  if (data[0] & 0x80) {
    tq7PBinMem stream(bytes.data(), uint32(bytes.size()));
    FUZZ_CHECK(reader.OpenSecondaryStream(&stream) || !reader.IsOpen());
    if (!reader.IsOpen()) return 0;
  }
  wchar name[CTQ7WwmReader::kNameUnits];
  // The city search over the name/node pairs.
  Model model;
  for (const char* typed : {"a", "Wi", "bad", "\xe4\xba\xac"}) {
    tq7PWString text;
    text.AssignUTF8(typed);
    model.wholeWord = !model.wholeWord;
    (void)reader.FindLocationsByName(text, model);
  }
  (void)reader.FindLocationsNear(vec2i(0, 0), model);
  // Picks around a few points, of any country and of one.
  PickView view;
  const double points[3][2] = {{0.0, 0.0}, {45.0, -179.9}, {-89.9, 100.0}};
  for (const auto& at : points) {
    CTQ7WwmReader::TSearchItem item;
    (void)reader.PickLocation(at, item, false, -1, model, view);
    (void)reader.PickLocation(at, item, true, 7, model, view);
  }
  CSquareData::TTexture shared;
  for (uint32 level = 0; level < 3; ++level) {
    const uint32 squares = std::min<uint32>(reader.Header(level), 64);
    for (uint32 s = 0; s < squares; ++s) {
      CSquareData::TAreas areas;
      CSquareData::TLands lands;
      (void)reader.ReadBorders(areas, s, level, true);
      (void)reader.ReadWaters(areas, s, level, true);
      (void)reader.ReadFlaggedWaters(areas, s, level, true);
      (void)reader.ReadLands(lands, s, level, true);
      if (data[0] & 0x80) (void)reader.ReadBorders(areas, s, level, false);
      for (const CSquareData::TArea& a : areas) {
        FUZZ_CHECK(a.points.size() < CTQ7WwmReader::kBufferLimit);
        if (a.nameOffset >= 0) (void)reader.ReadMultilanguageString(uint32(a.nameOffset), name, true, true);
      }
      uint32 n;
      const uint8* texture = reader.ReadTextureSquare(level, s, n);
      FUZZ_CHECK(texture || n == 0 || n == 0xFFFFFFFFu);
      if (s < 4) {
        CSquareData square;
        square.SetIndex(s, &shared);
        (void)square.LoadTexture(reader, level, level == 1);
      }
      CSquareData::TNodes nodes;
      (void)reader.ReadNodes(nodes, s, level);
      for (const CSquareData::TNode& node : nodes) {
        (void)reader.ReadMultilanguageString(node.nameOffset, name, true, false);
        (void)reader.ReadMultilanguageString(node.nameOffset, name, true, true);
      }
    }
  }
  return 0;
}
