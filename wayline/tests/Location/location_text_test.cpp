// The normal form of location search texts: trimming, postcodes and the
// country marker, by the location engine bound to the writer's town (its
// map information's kind and its multi-file locations).
#include <cstdio>

#include "Platform/LanguageCode.h"
#include "SearchSys/inc/Location/LocationEngine.h"
#include "periphery_fixture.h"
#include "town_location_fixture.h"

namespace periphery_test {
namespace {

class LocationText : public EngineOnTownTest {
 protected:
  void SetUp() override {
    EngineOnTownTest::SetUp();
    Engine();
  }
  // The town written again with this kind byte in its map information, and
  // the engine made anew over it.
  void MapOfKind(uint8_t kind) {
    if (options.mapKind == kind) return;
    ReleaseTown();
    options.mapKind = kind;
    Write(options);
    source = Open();
    ASSERT_NE(nullptr, source);
    map.reset(new RecordingMap(source));
    Engine();
  }
  std::string Normalize(const std::string& text, uint32 flags = 0, int32 kind = 1) {
    CLocationEngine& e = *engine;
    e.m_request.options = uint8(flags);
    e.m_request.type = kind;
    tq7PWString w(text.c_str());
    e.NormalizeQueryText(w);
    // Each call leaves the postcode pattern compiled and no capture
    // arguments: a capture-less match of a postcode succeeds.
    tq7PAString probe("x SW1A 1AA");
    e.m_pRegExp->SetText(probe);
    EXPECT_EQ(1, e.m_pRegExp->PartialMatch()) << text;
    return N(w.GetString());
  }
};

TEST_F(LocationText, PostcodesGetOneSpace) {
  const char* const cases[][2] = {
      {"Flat 2, SW1A1AA London", "Flat 2, SW1A 1AA London"},
      {"W11AA", "W1 1AA"},
      {"SW1A 1AA", "SW1A 1AA"},
      {"sw1a 1aa", "sw1a 1aa"},
      {"XSW1A 1AA", "XSW1A 1AA"},
      {"SW1A 1AAX", "SW1A 1AAX"},
      {"EC1A1BB and EC1A1BB", "EC1A 1BB and EC1A 1BB"},
      // The glued look-alike the pattern refuses stays as it is.
      {"XSW1A1AA, SW1A1AA", "XSW1A1AA, SW1A 1AA"},
      {"  \t\xE2\x80\x8EW1A0AX\r\n\xE2\x80\x8F ", "W1A 0AX"},
      {"caf\xC3\xA9 M11AE", "caf\xC3\xA9 M1 1AE"},
      {"\xC3\xA9M11AE", "\xC3\xA9M11AE"},  // glued to a letter outside ASCII
  };
  for (auto& c : cases) EXPECT_EQ(c[1], Normalize(c[0])) << c[0];
  // Published example postcodes, glued and spaced.
  for (const char* pc : {"EC1A 1BB", "W1A 0AX", "M1 1AE", "B33 8TH", "CR2 6XH", "DN55 1PT"}) {
    std::string spaced = pc, glued = spaced;
    glued.erase(glued.find(' '), 1);
    EXPECT_EQ("to " + spaced, Normalize("to " + glued)) << pc;
    EXPECT_EQ("to " + spaced, Normalize("to " + spaced)) << pc;
  }
}

TEST_F(LocationText, SectorCutNeedsTheFlagTheMapAndAPostcodeAlone) {
  struct Case {
    const char* text;
    uint32 flags;
    uint8_t mapKind;
    int32 kind;
    const char* want;
  };
  const Case cases[] = {
      {"SW1A 1AA", 0x20, 3, 1, "SW1A 1AA"},  // the town's own kind
      {"SW1A 1AA London", 0x20, 3, 6, "SW1A 1AA London"},
      {"SW1A 1AA", 0x20, 1, 1, "SW1A 1"},
      {"  SW1A1AA ", 0x20, 1, 2, "SW1A 1"},
      {"SW1A 1AA London", 0x20, 1, 1, "SW1A 1AA London"},
      {"SW1A 1AA London", 0x20, 1, 6, "SW1A 1 London"},  // kind 6 cuts always
      {"SW1A 1AA", 0x00, 1, 1, "SW1A 1AA"},
      {"B33 8TH, W1 1AA", 0x20, 1, 6, "B33 8, W1 1"},
      {"SW1A 1AA", 0x20, 2, 1, "SW1A 1AA"},
  };
  for (auto& c : cases) {
    MapOfKind(c.mapKind);
    ASSERT_NE(nullptr, engine->GetMapReader());
    ASSERT_EQ(int32(c.mapKind), engine->GetMapReader()->GetReader()->GetMapKind());
    EXPECT_EQ(c.want, Normalize(c.text, c.flags, c.kind)) << c.text << " on a map of kind " << int(c.mapKind);
  }
}

std::string IsoName(const std::string& alpha3) {
  std::string cmd =
      "/usr/bin/python3 -c \"import json;d=json.load(open('/usr/share/iso-codes/json/iso_3166-1.json'));"
      "print([c['name'] for c in d['3166-1'] if c['alpha_3']=='" + alpha3 + "'][0])\"";
  FILE* p = popen(cmd.c_str(), "r");
  char buf[128] = {};
  if (p) {
    if (!fgets(buf, sizeof buf, p)) buf[0] = 0;
    pclose(p);
  }
  std::string s(buf);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

TEST_F(LocationText, CountryMarkerBecomesACountryIndex) {
  EXPECT_EQ("Paris", Normalize("<ISO>FRA<\\ISO>Paris"));
  EXPECT_EQ("FRA", N(engine->m_countryCode.GetString()));
  ASSERT_GE(engine->m_countryIndex, 0);
  EXPECT_STREQ("FRA", CountryIso3FromIndex(engine->m_countryIndex));
  EXPECT_EQ(IsoName("FRA"), CountryNameFromIndex(engine->m_countryIndex));

  EXPECT_EQ("Nowhere", Normalize("Nowhere<ISO>XXX<\\ISO>"));
  EXPECT_EQ("XXX", N(engine->m_countryCode.GetString()));
  EXPECT_EQ(-1, engine->m_countryIndex);

  EXPECT_EQ("Berlin", Normalize("Berlin"));
  EXPECT_EQ(-1, engine->m_countryIndex);
  EXPECT_TRUE(engine->m_countryCode.IsEmpty());
  // Lower-case codes are no marker.
  EXPECT_EQ("<ISO>fra<\\ISO>x", Normalize("<ISO>fra<\\ISO>x"));
  // A postcode and a marker in one text.
  EXPECT_EQ("London SW1A 1AA", Normalize(" <ISO>GBR<\\ISO>London SW1A1AA"));
  EXPECT_STREQ("GBR", CountryIso3FromIndex(engine->m_countryIndex));
}

}  // namespace
}  // namespace periphery_test
