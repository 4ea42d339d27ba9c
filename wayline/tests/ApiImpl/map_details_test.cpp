// The map details over the started product, and the listener of the
// installed maps: flags, names, codes and boxes
// of the country table, mobile country codes, the installed Andorra map's
// status, country value and id, the status texts and icons, and sunrise and
// sunset.
#include <InstalledMapsListener.h>
#include <MapDetailsApi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Engine/ApiImpl/MapDetails.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Icon/IconHandles.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Platform/LanguageCode.h"
#include "Platform/Streams/MemStream.h"
#include "product_root.h"
#include "support/installed_maps_reloads.h"
#include "support/wwm_writer.h"

namespace apiimpl_test {
namespace {

using tq7ApiImpl::TStringImpl;

std::string Utf8(const tq7Api::IString& s) { return s.GetBuffer() ? tq7PAString(s.GetBuffer()).GetString() : ""; }

tq7ApiImpl::TCoordinates At(double latitude, double longitude) {
  tq7ApiImpl::TCoordinates c;
  c.Set(latitude, longitude, 0);
  return c;
}

class MapDetailsTest : public StartedProduct {
 protected:
  void SetUp() override {
    StartedProduct::SetUp();
    details = m->GetMapDetails();
    ASSERT_NE(nullptr, details);
  }
  tq7Api::IMapDetails* details = nullptr;
};

TEST_F(MapDetailsTest, FlagsNamesAndBoxesOfTheCountryTable) {
  EXPECT_EQ(details, m->GetMapDetails()) << "one object, kept";
  EXPECT_NE(nullptr, dynamic_cast<tq7ApiImpl::CMapDetails*>(details));
  struct Flag {
    const char* code;
    int result;
    uint32 icon;
  };
  for (const Flag& f : {Flag{"DEU", 0, 2058}, Flag{"deu", -11, 0}, Flag{"FRA", 0, 2074}, Flag{"FXX", 0, 2074},
                        Flag{"KOS", 0, 2245}, Flag{"DE", -11, 0}, Flag{"DEUT", -11, 0}, Flag{"XYZ", -11, 0}}) {
    tq7Api::IconImpl icon;
    EXPECT_EQ(f.result, details->GetCountryFlag(icon, TStringImpl(f.code))) << f.code;
    EXPECT_EQ(f.result == 0 ? f.icon : 0xFFFFFFFFu, icon.GetId()) << f.code;
  }

  TStringImpl name("unchanged");
  EXPECT_EQ(-15, details->GetCountryName(name, TStringImpl("AN")));
  EXPECT_EQ(-11, details->GetCountryName(name, TStringImpl("QQQ")));
  EXPECT_EQ("unchanged", Utf8(name));
  ASSERT_EQ(0, details->GetCountryName(name, TStringImpl("andorra")));
  EXPECT_EQ("Andorra", Utf8(name)) << "the first three characters, any case";
  ASSERT_EQ(0, details->GetCountryName(name, TStringImpl("MCO")));
  EXPECT_EQ("Monaco", Utf8(name));

  // The box of the row, in degrees (the table keeps 1e-5 degrees): Albania
  // from 19.1 E, 39.6 N to 21.1 E, 42.7 N; a row without a box gives zeros.
  struct Box {
    const char* code;
    double south, north, west, east;
  };
  for (const Box& b : {Box{"alb", 39.6, 42.7, 19.1, 21.1}, Box{"AND", 0, 0, 0, 0}}) {
    tq7ApiImpl::TRectangleGeographicArea box, expected;
    box.Set(1, 2, 3, 4);
    expected.Set(b.south, b.north, b.west, b.east);
    EXPECT_EQ(0, details->GetCountryBoundingBox(box, TStringImpl(b.code)));
    EXPECT_TRUE(box.IsEqual(expected)) << b.code << ": the code is compared ignoring case";
  }
  tq7ApiImpl::TRectangleGeographicArea untouched;
  untouched.Set(1, 2, 3, 4);
  const tq7ApiImpl::TRectangleGeographicArea before(untouched);
  EXPECT_EQ(0, details->GetCountryBoundingBox(untouched, TStringImpl("QQQ")));
  EXPECT_TRUE(untouched.IsEqual(before)) << "no row: nothing set";

  struct Mcc {
    int mcc;
    const char* iso3;
  };
  for (const Mcc& c : {Mcc{440, "JPN"}, Mcc{441, "JPN"}, Mcc{213, "AND"}, Mcc{262, "DEU"}, Mcc{202, "GRC"},
                       Mcc{310, "USA"}, Mcc{316, "USA"}, Mcc{750, "FLK"}, Mcc{768, nullptr}, Mcc{201, nullptr}, Mcc{999, nullptr},
                       Mcc{-1, nullptr}}) {
    TStringImpl code("none");
    EXPECT_EQ(c.iso3 ? 0 : -11, details->GetCountryIso3FromMcc(code, c.mcc)) << c.mcc;
    EXPECT_EQ(c.iso3 ? c.iso3 : "none", Utf8(code)) << c.mcc;
  }
}

TEST_F(MapDetailsTest, TheInstalledAndorraMap) {
  tq7Api::IList<int>* ids = nullptr;
  ASSERT_EQ(0, m->Produce(ids));
  EXPECT_EQ(0, details->GetInstalledMapIds(*ids));
  const int before = ids->Count();
  ASSERT_NE(nullptr, WriteAndorraMap(*m, true));
  EXPECT_EQ(0, details->GetInstalledMapIds(*ids));
  EXPECT_EQ(0, details->GetInstalledMapIds(*ids)) << "ids already listed are not added again";
  ASSERT_EQ(before + 1, ids->Count());
  EXPECT_EQ(20, *ids->GetAt(ids->Count() - 1));
  m->Release(ids);

  EXPECT_EQ(tq7Api::IMapDetails::eNoMap, details->GetMapStatus(At(-33.87, 151.21))) << "Sydney";
  // Out at sea no country: the code is emptied, the name left alone.
  TStringImpl code("ESP"), name("kept");
  details->GetCountryIso3(code, At(38.0, 5.0));
  EXPECT_EQ("", Utf8(code));
  details->GetCountryName(name, At(38.0, 5.0));
  EXPECT_EQ("kept", Utf8(name));
  EXPECT_EQ(tq7Api::IMapDetails::eNoMap, details->GetCountryMapStatus(TStringImpl("QQQ")));
  EXPECT_EQ(tq7Api::IMapDetails::eNoMap, details->GetCountryMapStatus(TStringImpl("AUS")));

  // The value byte of the map's first Andorra pair.
  CInstalledMapsList* installed = m->GetEngine()->GetSceneMgr()->GetInstalledMaps();
  const CInstalledMapsList::TMapEntry* entry = installed->GetEntry(uint32(installed->FindMapIndex(20)));
  ASSERT_NE(nullptr, entry);
  int expectedValue = -1;
  for (uint16 pair : entry->pairs)
    if (expectedValue < 0 && int32(pair & 0xFF) == CountryIndexFromIso3("AND")) expectedValue = pair >> 8;
  ASSERT_GE(expectedValue, 0) << "the written map names Andorra";
  int value = -1;
  EXPECT_EQ(0, details->GetCountryMapValue(&value, TStringImpl("AND")));
  EXPECT_EQ(expectedValue, value);
  value = -1;
  EXPECT_EQ(-11, details->GetCountryMapValue(&value, TStringImpl("AUS")));
  EXPECT_EQ(0, value) << "set to 0 first";
}

using ReloadCounter = wayline_test::InstalledMapsReloads;

// The installed-maps listener of the services manager hears every reload of
// the list, the one that installs a map among them.
TEST_F(MapDetailsTest, TheInstalledMapsListenerHearsEachReload) {
  ReloadCounter counter;
  m->SetInstalledMapsListener(&counter);
  CSceneMgr* scene = m->GetEngine()->GetSceneMgr();
  EXPECT_EQ(&counter, scene->GetInstalledMapsListener());
  ASSERT_NE(nullptr, WriteAndorraMap(*m, true));
  EXPECT_EQ(1, counter.calls);
  tq7Api::IList<int>* ids = nullptr;
  ASSERT_EQ(0, m->Produce(ids));
  ASSERT_EQ(0, details->GetInstalledMapIds(*ids));
  bool listed = false;
  for (int i = 0; i < ids->Count(); ++i) listed = listed || *ids->GetAt(i) == 20;
  EXPECT_TRUE(listed) << "heard after the map was listed";
  m->Release(ids);
  ASSERT_TRUE(scene->GetInstalledMaps()->Reload(false, nullptr));
  EXPECT_EQ(2, counter.calls);
  m->SetInstalledMapsListener(nullptr);
  ASSERT_TRUE(scene->GetInstalledMaps()->Reload(false, nullptr));
  EXPECT_EQ(2, counter.calls);
}

TEST_F(MapDetailsTest, StatusTextsAndIcons) {
  for (unsigned index : {0u, 14u}) {
    TStringImpl text("x");
    EXPECT_EQ(0, details->GetStatusText(text, index)) << index;
    EXPECT_EQ(0, details->FormatStatusText(text, index)) << index;
  }
  TStringImpl text("kept");
  EXPECT_EQ(-11, details->GetStatusText(text, 15));
  EXPECT_EQ(-11, details->FormatStatusText(text, 15));
  EXPECT_EQ("kept", Utf8(text));
  struct Icon {
    unsigned index;
    int result;
    uint32 id;
  };
  for (const Icon& c : {Icon{0, -11, 0xFFFFFFFFu}, Icon{1, 0, 30000}, Icon{2, 0, 30001}, Icon{3, -11, 0xFFFFFFFFu},
                        Icon{8, -11, 0xFFFFFFFFu}, Icon{9, -11, 0xFFFFFFFFu}}) {
    tq7Api::IconImpl icon;
    EXPECT_EQ(c.result, details->GetStatusIcon(icon, c.index)) << c.index;
    EXPECT_EQ(c.id, icon.GetId()) << c.index;
  }
}

// Andorra lies in the time zone 0 of the rule (whole hours of the
// longitude), so the times read as UTC.
TEST_F(MapDetailsTest, SunriseAndSunsetOfADay) {
  tq7ApiImpl::TTimeImpl date, rise, set;
  date.SetYear(2013);
  date.SetMonth(6);
  date.SetDay(21);
  ASSERT_EQ(0, details->GetSunriseSunset(rise, set, At(42.5063, 1.5218), &date));
  const int riseMinutes = rise.GetHour() * 60 + rise.GetMinute();
  const int setMinutes = set.GetHour() * 60 + set.GetMinute();
  EXPECT_NEAR(4 * 60 + 17, riseMinutes, 5);
  EXPECT_NEAR(19 * 60 + 33, setMinutes, 5);
  EXPECT_EQ(2013, rise.GetYear());
  EXPECT_EQ(21, set.GetDay());
  ASSERT_EQ(0, details->GetSunriseSunset(rise, set, At(42.5063, 1.5218), nullptr)) << "today";
}

// The notice of the shown map's information; none without a shown map.
TEST_F(MapDetailsTest, TheMapInfoTextIsTheShownMapsNotice) {
  TStringImpl text("kept");
  EXPECT_EQ(-11, details->GetMapInfoText(text)) << "no map shown";
  EXPECT_EQ("kept", Utf8(text));
  ASSERT_NE(nullptr, WriteAndorraMap(*m));
  ASSERT_TRUE(m->GetEngine()->GetSceneMgr()->SelectMap(20));
  ASSERT_EQ(0, details->GetMapInfoText(text));
  EXPECT_EQ("(c) OpenStreetMap contributors, ODbL", Utf8(text));
}

// A world map with one land of China round Beijing: positions on it and
// near it take the national datum, others stay as they are.
class NationalDatumTest : public wayline_test::ProductHost {
 protected:
  void SetUp() override {
    ProductHost::SetUp();
    ASSERT_TRUE(FillProductRoot(phone));
    ASSERT_TRUE(FillProductRoot(card));
    // Level 0 square 22 (45 degrees a side, corner at 90 E, 0 N): the
    // land from 115.5 to 117.5 E and 39 to 41 N.
    wwm_test::Writer w;
    wwm_test::Area land;
    land.cls = CountryIndexFromIso3("CHN");
    land.count = 5;
    land.stored = {{2550000, 3900000}, {2750000, 3900000}, {2750000, 4100000}, {2550000, 4100000}};
    w.blocks[wwm_test::Writer::kLands][0][22] = wwm_test::AreaRecord(land);
    wayline_test::WriteFile(phone + "Data/Res/WWM.mmd", w.Build());
    ASSERT_EQ(0, StartProduct());
    m = Manager();
    ASSERT_NE(nullptr, m);
    details = m->GetMapDetails();
    ASSERT_NE(nullptr, details);
  }
  tq7Api::CServicesManager* m = nullptr;
  tq7Api::IMapDetails* details = nullptr;
};

TEST_F(NationalDatumTest, OnlyPositionsInAndNearChinaAreCorrected) {
  ASSERT_EQ(44, CountryIndexFromIso3("CHN"));
  struct Case {
    double latitude, longitude;
    bool corrected;
  };
  for (const Case& c : {Case{39.9042, 116.4074, true}, Case{41.3, 116.4, true}, Case{42.5, 116.4, false},
                        Case{42.5063, 1.5218, false}, Case{30.0, 125.0, false}}) {
    tq7ApiImpl::TCoordinates position;
    position.Set(c.latitude, c.longitude, 50);
    EXPECT_EQ(0, details->CorrectNationalDatum(position));
    const double dLat = (position.GetLatitude() - c.latitude) * 111000.0;
    const double dLon = (position.GetLongitude() - c.longitude) * 111000.0 * cos(c.latitude * M_PI / 180.0);
    const double moved = sqrt(dLat * dLat + dLon * dLon);
    if (c.corrected) {
      // The datum lies a few hundred metres off the satellites' one.
      EXPECT_GT(moved, 50.0) << c.latitude << " " << c.longitude;
      EXPECT_LT(moved, 1500.0) << c.latitude << " " << c.longitude;
    } else {
      EXPECT_EQ(0.0, moved) << c.latitude << " " << c.longitude;
    }
    EXPECT_EQ(50.0, position.GetAltitude());
  }
}

// The entries of a contact information: (type, value, label) triples in
// order, their stream form, and indexes outside the entries.
std::string Entries(const tq7Api::IContactInfo& c) {
  std::string out;
  for (int i = 0; i < c.Count(); ++i)
    out += (out.empty() ? "" : "|") + std::to_string(c.GetType(i)) + " " + Utf8(c.GetLabel(i)) + "=" + Utf8(c.GetValue(i));
  return out;
}

TEST_F(StartedProduct, ContactInformationEntriesAndStreamForm) {
  tq7Api::IContactInfo* c = nullptr;
  ASSERT_EQ(0, m->Produce(c));
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(0, c->Count());
  ASSERT_EQ(0, c->AddField(0, TStringImpl("+376 829 129"), TStringImpl("Tel")));
  ASSERT_EQ(0, c->AddField(2, TStringImpl("http://andorra.test"), TStringImpl("URI")));
  auto& own = static_cast<tq7ApiImpl::TContactInfoImpl&>(*c);
  ASSERT_EQ(0, own.AddField(TStringImpl("Fax"), TStringImpl("+376 1"), 1)) << "label first";
  EXPECT_EQ("0 Tel=+376 829 129|2 URI=http://andorra.test|1 Fax=+376 1", Entries(*c));

  ASSERT_EQ(0, c->SetField(1, 2, TStringImpl("https://andorra.test"), TStringImpl("Web")));
  ASSERT_EQ(0, own.SetField(2, 3, tq7PWString(u"+376 2"), nullptr));
  EXPECT_EQ("0 Tel=+376 829 129|2 Web=https://andorra.test|3 =+376 2", Entries(*c));

  // The stream form: count, then label, value and type of each entry.
  tq7PBinMem stream;
  ASSERT_EQ(1, own.Serialize(stream));
  const uint8* bytes = stream.GetData();
  EXPECT_EQ(std::string("\x0c\x0cTel", 5), std::string(reinterpret_cast<const char*>(bytes), 5))
      << "compact count 3, then the label's compact length 3";
  tq7ApiImpl::TContactInfoImpl back;
  back.AddField(0, TStringImpl("old"), TStringImpl("old"));
  stream.SeekToBegin();
  ASSERT_EQ(1, back.Deserialize(stream));
  EXPECT_EQ(Entries(*c), Entries(back));
  // Cut inside the third entry: false, the two whole entries stay.
  tq7PBinMem cut(const_cast<uint8*>(bytes), uint32(stream.GetSize() - 2));
  EXPECT_EQ(0, back.Deserialize(cut));
  EXPECT_EQ("0 Tel=+376 829 129|2 Web=https://andorra.test", Entries(back));
  // A count far beyond the data: false after the data, nothing sized by it.
  const uint8 hostile[] = {0xFF, 0xFF, 0xFF, 0x7F, 0x0C, 'T', 'e', 'l'};
  tq7PBinMem huge(const_cast<uint8*>(hostile), sizeof hostile);
  EXPECT_EQ(0, back.Deserialize(huge));
  EXPECT_EQ(0, back.Count());

  // Indexes outside the entries read as type -1 and empty texts, and write
  // nothing; removing at the count is refused, a negative index is no-op.
  EXPECT_EQ(-1, c->GetType(3));
  EXPECT_EQ(-1, c->GetType(-1));
  EXPECT_EQ("", Utf8(c->GetLabel(3)));
  EXPECT_EQ("", Utf8(c->GetValue(-2)));
  EXPECT_EQ(-12, c->SetField(3, 0, TStringImpl("x"), TStringImpl("x")));
  EXPECT_EQ(-12, c->SetField(-1, 0, TStringImpl("x"), TStringImpl("x")));
  EXPECT_EQ(-12, c->RemoveField(c->Count()));
  EXPECT_EQ(0, c->RemoveField(-1));
  EXPECT_EQ(3, c->Count());
  EXPECT_EQ(0, c->RemoveField(0));
  EXPECT_EQ("2 Web=https://andorra.test|3 =+376 2", Entries(*c));

  // Assign copies in order; a landmark keeps its own copy.
  tq7ApiImpl::TContactInfoImpl copy(*c);
  CJSRLandmark l;
  l.SetContactInfo(copy);
  c->Clear();
  EXPECT_EQ(0, c->Count());
  EXPECT_EQ("2 Web=https://andorra.test|3 =+376 2", Entries(l.GetContactInfo()));
  m->Release(c);
}

}  // namespace
}  // namespace apiimpl_test
