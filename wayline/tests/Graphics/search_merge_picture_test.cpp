// The merged list of one combined search drawn as a text sheet through the
// GL renderer's text: the world map's cities (over a written world map)
// and a map-locations searchable's results, searched around Andorra la
// Vella; one row per merged result with the searchable it came from, its
// class, its name and its position. Written as search_merge.png; each row's
// glyphs are looked for inside its own band.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/ApiImpl/Search.h"
#include "Engine/ApiImpl/SearchWorldData.h"
#include "Engine/JSR293/Geocoding/GeocodingPreferences.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "gl_picture.h"
#include "graphics_fixture.h"
#include "map_view.h"
#include "support/ready_searchable.h"
#include "support/world_cities.h"

namespace {

using tq7ApiImpl::TGeocodingPreferencesImpl;

std::string Utf8(const tq7Api::IString& s) {
  return tq7PAString(tq7PWString(s.GetBuffer(), uint32(s.GetLength())).GetString()).GetString();
}

// (plain letters: the sheet's font)
const std::vector<wwm_test::WorldCity> kCities = {
    {"Andorra la Vella", 42.5063, 1.5218, "AND"}, {"Barcelona", 41.3874, 2.1686, "ESP"},
    {"Encamp", 42.5347, 1.5801, "AND"},           {"Escaldes-Engordany", 42.5098, 1.5389, "AND"},
    {"La Seu d'Urgell", 42.3578, 1.4561, "ESP"},  {"Sant Julia de Loria", 42.4636, 1.4912, "AND"},
    {"Toulouse", 43.6045, 1.4440, "FRA"}};

using AreaOwner = wayline_test::SearchArea;
// The map locations of the detailed map: results handed over as they are,
// finished inside their start.
using MapLocations = wayline_test::ReadySearchable;

class SearchMergePictureTest : public testing_graphics::GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    char tmpl[] = "/tmp/wayline_merge_picture_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir = tmpl;
    const std::string path = dir + "/WWM.mmd";
    ASSERT_TRUE(wwm_test::WriteWorldMap(path, wwm_test::CitiesWorldMap(kCities, true)));
    ASSERT_TRUE(reader.Open(std::u16string(path.begin(), path.end()).c_str()));
    prefs = new TGeocodingPreferencesImpl(nullptr);
    const tq7ApiImpl::TCoordinates reference(42.5063, 1.5218);
    prefs->SetReferencePosition(&reference);
  }
  void TearDown() override {
    delete prefs;
    reader.Close();
    ASSERT_EQ(0, std::system(("rm -rf '" + dir + "'").c_str()));
    GraphicsTest::TearDown();
  }
  std::string dir;
  CTQ7WwmReader reader;
  TGeocodingPreferencesImpl* prefs = nullptr;
};

TEST_F(SearchMergePictureTest, TheMergedListOfASearchAroundAndorraLaVella) {
  AreaOwner owner;
  CSearch* search = CSearch::Create(&owner);
  ASSERT_NE(nullptr, search);
  CWorldMapLocationsSearchModel cities(&reader, prefs);
  MapLocations maps;
  // (a searchable hands its results over in its own order: the merge
  // takes the lists as they come)
  maps.Add("Andorra la Vella, Carrer Major", 1, 42.5070, 1.5215);
  maps.Add("Andorra la Vella, Placa del Poble", 1, 42.5060, 1.5225);
  maps.Add("Avinguda Meritxell", 1, 42.5075, 1.5290);
  search->AddSearchable(&maps);
  search->AddSearchable(&cities);
  search->SetRadius(20000);
  search->StartSearchAround(42.5063, 1.5218);
  ASSERT_TRUE(search->Poll());
  ASSERT_TRUE(search->MergeIfComplete());
  const CSearch* merged = search;

  // One row per merged result: the searchable (the world map's cities carry
  // their own icon), the class, the name and the position, one column each.
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> names;
  for (int32 i = 0; i < search->Count(); ++i) {
    const CJSRLandmark* l = static_cast<const CJSRLandmark*>(merged->GetAt(i));
    ASSERT_NE(nullptr, l);
    const vec2i p = l->MapPosition();
    char position[64];
    std::snprintf(position, sizeof position, "%.5f, %.5f", p.y / 100000.0, p.x / 100000.0);
    rows.push_back({l->GetIconId() == 6028 ? "world cities" : "map locations",
                    "class " + std::to_string(unsigned(l->resultClass)), Utf8(l->GetName()), position});
    names.push_back(Utf8(l->GetName()));
  }
  search->Release();
  // the cities within the radius lead, by distance; then the map's results
  // by class and name
  ASSERT_EQ((std::vector<std::string>{"Andorra la Vella, Andorra", "Escaldes-Engordany, Andorra",
                                      "Andorra la Vella, Carrer Major", "Andorra la Vella, Placa del Poble",
                                      "Avinguda Meritxell"}),
            names);

  const int kRow = 28, kTop = 44, kWidth = 720;
  const int height = kTop + kRow * int(rows.size()) + 12;
  UseDisplay(kWidth, height);
  if (HasFatalFailure()) return;
  COpenGLRenderer& r = *renderer;
  testing_graphics::MapIsScreen(r, kWidth, height);
  r.BeginFrame();
  r.Set2DMode(true);
  const float one = 1.f;
  r.SetTextAlign(1, 8);
  r.SetFontSize(15, true);
  r.SetColor(0xFFFFFFFFu, true);
  r.SetTextPosition(10, 10);
  const std::u16string title = u"search around 42.5063, 1.5218 (Andorra la Vella), radius 20 km: merged results";
  r.DrawText(title.c_str(), &one, nullptr, 0, 0, false);
  r.SetFontSize(14, true);
  const int kColumns[4] = {10, 140, 240, 540};
  for (size_t i = 0; i < rows.size(); ++i) {
    r.SetColor(i % 2 ? 0xFFFFFFFFu : 0xFF80FFFFu, true);
    for (size_t c = 0; c < 4; ++c) {
      r.SetTextPosition(float(kColumns[c]), float(kTop + kRow * int(i)));
      const std::u16string text(rows[i][c].begin(), rows[i][c].end());
      r.DrawText(text.c_str(), &one, nullptr, 0, 0, false);
    }
  }
  r.EndFrame();
  const std::vector<uint8_t> shot = gl->readPixels();
  testing_graphics::DumpFramebuffer(*gl, "search_merge.png");

  // Glyph pixels (bright) in every row's band, from its left edge to well
  // into its name column, and none in the gaps between the bands.
  auto bright = [&](int x, int y) {
    const uint8_t* p = &shot[(size_t(height - 1 - y) * kWidth + x) * 4];
    return p[0] > 128 && p[1] > 128;
  };
  auto count = [&](int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += bright(x, y);
    return n;
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i][2]);
    const int y = kTop + kRow * int(i);
    for (size_t c = 0; c < 4; ++c) {
      const int x1 = c < 3 ? kColumns[c + 1] - 6 : kWidth;
      EXPECT_GT(count(kColumns[c], x1, y, y + 20), 40) << rows[i][c];
      EXPECT_EQ(0, count(x1, x1 + 6, y, y + 20)) << "no text between the columns after " << rows[i][c];
    }
    EXPECT_EQ(0, count(0, kWidth, y + 22, y + kRow)) << "the gap below the row";
  }
  std::printf("search merge picture: %s (%zu rows)\n", (testing_graphics::DumpDir() + "search_merge.png").c_str(),
              rows.size());
}

}  // namespace
