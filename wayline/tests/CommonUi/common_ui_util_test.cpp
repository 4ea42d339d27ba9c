// The common UI's utility object: its formatters over the started engine's
// string table (interface text n reads "S<n>"), the coordinate parser and
// the mail address check.
#include <CommonUiApi.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/ApiImpl/Values/ISOCode.h"
#include "Engine/JSR293/Landmarks/CategoryMappings.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNotifications.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/Value.h"
#include "Engine/TQ7CommonUi/mvc/LandmarkModelItem.h"
#include "Icon/IconHandles.h"
#include "Platform/Periphery/EngineServices.h"
#include "MapDetailsApi.h"
#include "support/langz_writer.h"
#include "support/generated_icons.h"
#include "support/heap_counter.h"
#include "support/service_host.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "support/confirmation_answers.h"
#include "support/recording_dialog_presenter.h"
#include "support/notifications_host_recorder.h"

namespace {

using tq7ApiImpl::TStringImpl;

// A string without a buffer reads as the empty text, so comparing with "" covers both an unset
// string and one of length zero.
std::string Utf8(const tq7Api::IString& s) {
  return s.GetBuffer() ? std::string(tq7PAString(s.GetBuffer()).GetString()) : std::string();
}

// The engine over the product root, with a language file whose text n
// reads "S<n>".
class CommonUiUtilTest : public wayline_test::ProductHost {
 protected:
  // The language file has to be complete in both product roots before StartProduct, and the
  // utility object is fetched only once the engine is up, because its formatters read that
  // engine's string table.
  void SetUp() override {
    ProductHost::SetUp();
    wayline_test::LangWriter w;
    w.uiCount = 1000;
    // Interface texts come first in the table, so text n sits at index n and the replacements
    // below use the interface ids directly. With 1000 interface texts, the highest id that the
    // tests ask for, 929, is still in range.
    for (int32 i = 0; i < w.engineCount + w.uiCount; ++i) w.strings.push_back(u"S" + Ascii(std::to_string(i)));
    // The terms dialog's paragraphs (formats of the product text, the product
    // name and the maker's name).
    w.strings[842] = u"%s by %s and %s: see the Terms of Use";
    w.strings[843] = u"and the Privacy Policy, and the Terms of Use again";
    w.strings[844] = u"end";
    w.strings[845] = u"Allow %s";
    for (const std::string& base : {phone, card}) {
      ASSERT_TRUE(apiimpl_test::FillProductRoot(base));
      wayline_test::WriteFile(base + "Data/StringRes/eng.langz", w.Build());
    }
    ASSERT_EQ(0, StartProduct());
    util = CTQ7CommonUiUtil::Get();
  }
  void TearDown() override {
    // The utility object goes while the engine still stands, the reverse of the order in SetUp.
    // The base class takes the engine down afterwards.
    tq7Api::ITQ7CommonUiUtil::Release();
    ProductHost::TearDown();
  }
  // Each byte becomes one UTF-16 unit, which is right for ASCII only; text with multi-byte
  // characters must not go through here.
  static std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }
  CTQ7CommonUiUtil* util = nullptr;
};

TEST_F(CommonUiUtilTest, TextsComeFromTheStringTableById) {
  EXPECT_EQ("S9", wayline_test::Text(GetLocalizedString(9)));
  EXPECT_EQ("S707", wayline_test::Text(GetLocalizedString(707)));
  // Zero counts as the positive side: latitude 0.0 gives text 280, and only a value below zero
  // gives 282. Longitudes use the pair 281 and 283 in the same way.
  EXPECT_EQ("S280", wayline_test::Text(util->GetHemisphereText(true, 0.0)));
  EXPECT_EQ("S282", wayline_test::Text(util->GetHemisphereText(true, -0.5)));
  EXPECT_EQ("S281", wayline_test::Text(util->GetHemisphereText(false, 12.0)));
  EXPECT_EQ("S283", wayline_test::Text(util->GetHemisphereText(false, -12.0)));
}

// A place with a street, a house number, a city and a country, two
// telephone numbers and a web page.
CJSRLandmark Casa(double latitude, double longitude) {
  // The blanks around the name are deliberate: the formatters are expected to trim them, while the
  // landmark itself keeps them. The last argument of AddField is the kind of contact. Kind 0 is
  // added twice, so a test can tell which number is chosen, and the kind 1 entry shows that mail
  // addresses stay out of the detail lines.
  CJSRLandmark l;
  l.SetName(u" Casa ");
  l.Address().Field(5).Assign("Av. Meritxell");
  l.Address().Field(6).Assign("12");
  l.Address().Field(9).Assign("Andorra la Vella");
  l.Address().Field(13).Assign("Andorra");
  l.GetQualifiedCoordinates().GetCoordinates().Set(latitude, longitude, 0);
  l.GetContactInfo().AddField(TStringImpl("home"), TStringImpl("+376 800 001"), 0);
  l.GetContactInfo().AddField(TStringImpl("mail"), TStringImpl("casa@example.ad"), 1);
  l.GetContactInfo().AddField(TStringImpl("web"), TStringImpl("http://casa.example.ad/"), 2);
  l.GetContactInfo().AddField(TStringImpl("office"), TStringImpl("+376 800 002"), 0);
  return l;
}

std::vector<std::string> Lines(const tq7Api::IList<tq7Api::IString>& lines) {
  // The texts are copied out, so the result stays valid when the list is cleared or filled again.
  std::vector<std::string> out;
  for (int i = 0; i < lines.Count(); ++i) out.push_back(Utf8(*lines.GetAt(i)));
  return out;
}

TEST_F(CommonUiUtilTest, LandmarkTitlesNamesAndDetailLines) {
  const CJSRLandmark l = Casa(42.5063, 1.5218);
  TStringImpl title, subtitle, out;
  // The title is the trimmed name and the subtitle the address fields joined by a comma and a
  // blank. The last argument picks the form: 0 keeps the country, 1 leaves it out.
  util->FormatLandmarkTitles(title, subtitle, l, 0);
  EXPECT_EQ("Casa", Utf8(title));
  EXPECT_EQ("Av. Meritxell, 12, Andorra la Vella, Andorra", Utf8(subtitle));
  util->FormatLandmarkTitles(title, subtitle, l, 1);
  EXPECT_EQ("Av. Meritxell, 12, Andorra la Vella", Utf8(subtitle)) << "without the country";
  util->FormatLandmarkOneLine(out, l, 0);
  EXPECT_EQ("Casa, Av. Meritxell, 12, Andorra la Vella, Andorra", Utf8(out));
  util->FormatLandmarkName(out, l);
  EXPECT_EQ("Casa", Utf8(out));
  // The third argument set to 1 passes over the name even though the landmark has one, and the
  // fourth then decides about the house number: 0 keeps "12", 1 drops it.
  util->FormatLandmarkTitle(out, l, 1, 0);
  EXPECT_EQ("Av. Meritxell, 12", Utf8(out)) << "the name ignored";
  util->FormatLandmarkTitle(out, l, 1, 1);
  EXPECT_EQ("Av. Meritxell", Utf8(out)) << "nor the house number";

  // Without a name the street leads and the one-line text has no empty part.
  CJSRLandmark street = Casa(42.5063, 1.5218);
  street.SetName(u"");
  util->FormatLandmarkName(out, street);
  EXPECT_EQ("Av. Meritxell", Utf8(out));
  util->FormatLandmarkOneLine(out, street, 0);
  EXPECT_EQ("Av. Meritxell, 12, Andorra la Vella, Andorra", Utf8(out));

  CAddressFieldsCollection fields;
  // The order of adding is the order of the output: city (9) before street (5), although the
  // street has the lower field number.
  fields.Add(9);
  fields.Add(5);
  util->FormatAddressFields(out, l, &fields, false);
  EXPECT_EQ("Andorra la Vella, Av. Meritxell", Utf8(out));
  // With no collection the formatter uses an order of its own, in which the house number stands
  // before the street, unlike in the subtitles above. The final flag set to true removes the
  // country.
  util->FormatAddressFields(out, l, nullptr, false);
  EXPECT_EQ("12, Av. Meritxell, Andorra la Vella, Andorra", Utf8(out));
  util->FormatAddressFields(out, l, nullptr, true);
  EXPECT_EQ("12, Av. Meritxell, Andorra la Vella", Utf8(out));

  // Detail lines: the last telephone number and the web page after the
  // coordinates with their hemisphere texts.
  tq7ApiImpl::CListImpl<tq7Api::IString, TStringImpl> lines;
  // Coordinates are written with six decimals and keep their sign, each followed by its hemisphere
  // text. Of the two telephone numbers the one added later, "+376 800 002", is shown.
  util->FormatLandmarkDetailLines(lines, l);
  EXPECT_EQ((std::vector<std::string>{"Casa", "Av. Meritxell, 12, Andorra la Vella, Andorra",
                                      "42.506300 S280, 1.521800 S281", "+376 800 002", "http://casa.example.ad/"}),
            Lines(lines));
  // This landmark has no name, street or contacts. The city moves up into the title and is not
  // repeated as a subtitle, so two lines remain instead of five.
  CJSRLandmark south;
  south.GetQualifiedCoordinates().GetCoordinates().Set(-33.5, -70.25, 0);
  south.Address().Field(9).Assign("Santiago");
  lines.Clear();
  util->FormatLandmarkDetailLines(lines, south);
  EXPECT_EQ((std::vector<std::string>{"Santiago", "-33.500000 S282, -70.250000 S283"}), Lines(lines))
      << "empty lines left out";
}

TEST_F(CommonUiUtilTest, ALandmarkRowKeepsItsOwnCopyAndItsTitles) {
  CJSRLandmark l = Casa(42.5063, 1.5218);
  std::unique_ptr<LandmarkModelItem> row(LandmarkModelItem::create(l));
  ASSERT_NE(nullptr, row);
  // Changing the source after create shows that the row reads from its own landmark; a row that
  // only pointed at l would now show the new name.
  l.SetName(u"changed afterwards");
  EXPECT_EQ("Casa", Utf8(*row->getSimpleText()));
  EXPECT_EQ("Av. Meritxell, 12, Andorra la Vella, Andorra", Utf8(*row->getDetailedText()));
  // The pointers are compared, not the texts: sorting uses the very object that is displayed.
  EXPECT_EQ(row->getSimpleText(), row->getSortText());
  ASSERT_NE(nullptr, row->getLandmark());
  EXPECT_EQ(" Casa ", Utf8(row->getLandmark()->GetName())) << "its own copy";
  EXPECT_EQ(0, row->getSimpleStatusText()->GetLength()) << "no position, no distance";
  // No icon: the row's picture stays empty.
  EXPECT_EQ(nullptr, row->getContentImagePixels(0, 16));
  const uint32* pixels = row->getContentImagePixels(16, 16);
  ASSERT_NE(nullptr, pixels);
  for (int i = 0; i < 16 * 16; ++i) ASSERT_EQ(0u, pixels[i]);
  // The unique_ptr gives up the row before it is passed on; otherwise the row would be freed a
  // second time when the pointer is reset below. Releasing null is allowed and does nothing.
  LandmarkModelItem::release(row.release());
  LandmarkModelItem::release(nullptr);

  // With an icon: the row's picture is the landmark's icon from the
  // database (generated icons put in for the time of the check).
  tq7Api::IEngineServices* product = TQ7GetEngineServices();
  {
    wayline_test::GeneratedIcons icons({500});
    ASSERT_TRUE(icons.ok);
    l.SetIcon(tq7Api::IconImpl(500));
    row.reset(LandmarkModelItem::create(l));
    ASSERT_NE(nullptr, row);
    pixels = row->getContentImagePixels(64, 64);
    ASSERT_NE(nullptr, pixels);
    // The whole 64 by 64 picture must carry the colour belonging to icon 500, so neither a partly
    // filled buffer nor another icon's picture would pass.
    for (int i = 0; i < 64 * 64; ++i) ASSERT_EQ(wayline_test::GeneratedIcons::PixelOf(500), pixels[i]) << i;
    // The row is dropped before the block ends, so it never outlives the generated icons it was
    // drawn from.
    row.reset();
  }
  TQ7SetEngineServices(product);
}

TEST_F(CommonUiUtilTest, TheCountryListHoldsTheTablesCodesNamesAndFlags) {
  // The reference data comes from the system's iso-codes package, which must be installed on the
  // machine that runs the test.
  std::ifstream in("/usr/share/iso-codes/json/iso_3166-1.json");
  ASSERT_TRUE(in.good());
  std::stringstream all;
  all << in.rdbuf();
  // The text and the expression are named objects on purpose: a sregex_iterator keeps references
  // to both, so they have to outlive the loop.
  const std::string text = all.str();
  std::set<std::string> iso;
  const std::regex code("\"alpha_3\": \"([A-Z]{3})\"");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), code); it != std::sregex_iterator(); ++it)
    iso.insert((*it)[1].str());
  // A lower bound on the codes found guards the expression itself. If the layout of the data
  // changed and nothing matched, the later comparison would fail for a misleading reason.
  ASSERT_GT(iso.size(), 240u);

  tq7Api::IList<tq7Api::TCountryDetails>* list = nullptr;
  // The three flags ask for codes, names and flags in that order. The list is handed over to the
  // caller, who releases it.
  util->ListCountries(list, true, false, false);
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(255, list->Count()) << "every entry of the table without names";
  std::set<std::string> listed;
  TStringImpl value;
  for (int i = 0; i < list->Count(); ++i) {
    list->GetAt(i)->GetCode(value);
    // Entries with an empty code are counted in the 255 but kept out of the set.
    if (value.GetLength() > 0) listed.insert(Utf8(value));
    list->GetAt(i)->GetName(value);
    EXPECT_EQ(0, value.GetLength()) << "no names asked";
  }
  list->Release();
  size_t known = 0;
  // Counting in a set gives 0 or 1, so the sum is the number of different listed codes that the
  // ISO data also knows. The bound stays below 255 to leave room for entries of the table that are
  // not ISO countries.
  for (const std::string& c : listed) known += iso.count(c);
  EXPECT_GT(known, 230u) << "the codes are ISO 3166-1 alpha-3 codes";
  EXPECT_EQ(1u, listed.count("AND"));

  // With names and flags: each entry has the map details' name and flag of
  // its code; an entry whose name cannot be had is not listed.
  list = nullptr;
  util->ListCountries(list, true, true, true);
  ASSERT_NE(nullptr, list);
  // The count is given as a range here because entries without an obtainable name drop out, so it
  // can be at most the 255 of the nameless list.
  EXPECT_GT(list->Count(), 230);
  EXPECT_LE(list->Count(), 255);
  tq7Api::IMapDetails* details = tq7Api::IServicesManager::ServicesManager(true)->GetMapDetails();
  ASSERT_NE(nullptr, details);
  bool sawAndorra = false;
  for (int i = 0; i < list->Count(); ++i) {
    TStringImpl c, name, expected;
    list->GetAt(i)->GetCode(c);
    list->GetAt(i)->GetName(name);
    // The expected name is asked for with the code taken from the same entry, which ties name and
    // flag to the code rather than to the position in the list.
    ASSERT_EQ(0, details->GetCountryName(expected, c)) << Utf8(c);
    EXPECT_EQ(Utf8(expected), Utf8(name)) << Utf8(c);
    tq7Api::IconImpl flag, expectedFlag;
    list->GetAt(i)->GetFlag(flag);
    details->GetCountryFlag(expectedFlag, c);
    EXPECT_EQ(expectedFlag.GetId(), flag.GetId()) << Utf8(c);
    if (Utf8(c) == "AND") {
      sawAndorra = true;
      EXPECT_NE(0xFFFFFFFFu, flag.GetId());
    }
  }
  EXPECT_TRUE(sawAndorra);
  // A copy of a record is a record of its own.
  TCountryDetailsImpl copy;
  copy.CopyFrom(*list->GetAt(0));
  // The list goes before the copy is read. A copy that merely pointed into the list's record would
  // have lost its code by now.
  list->Release();
  copy.GetCode(value);
  EXPECT_GT(value.GetLength(), 0);
}

TEST_F(CommonUiUtilTest, FileSizesAndDurations) {
  // The unit is chosen from the raw byte count, before rounding. 1048575 is one byte short of the
  // next unit, so it is divided by 1024 and 1023.999 rounds to "1024.00" in the smaller unit. The
  // units end below 1099511627776 (1024 to the fourth power); from there the plain number of bytes
  // is shown with text 8.
  const std::pair<int64, const char*> sizes[] = {
      {512, "0.50 S9"},           {1048575, "1024.00 S9"},        {1048576, "1.00 S10"},
      {1073741824, "1.00 S11"},   {1099511627775LL, "1024.00 S11"}, {1099511627776LL, "1099511627776.00 S8"},
  };
  for (const auto& c : sizes) {
    TStringImpl out;
    util->FormatFileSize(c.first, out);
    EXPECT_EQ(c.second, Utf8(out)) << c.first;
  }
  // Seconds are rounded to the nearest minute with halves going up: 89 gives 1, 90 gives 2, 3629
  // gives 60 and 3630 gives 61. There is no change to hours. Anything under 30 seconds reads as
  // less than one, and the flag only decides whether a blank follows the sign.
  const struct {
    int seconds;
    bool spaced;
    const char* value;
  } durations[] = {{29, true, "< 1"}, {29, false, "<1"}, {0, false, "<1"}, {30, true, "1"},
                   {89, true, "1"},   {90, true, "2"},   {3629, true, "60"}, {3630, true, "61"}};
  for (const auto& c : durations) {
    TStringImpl value, unit;
    util->FormatDurationValue(c.seconds, value, unit, c.spaced);
    EXPECT_EQ(c.value, Utf8(value)) << c.seconds;
    EXPECT_EQ("S707", Utf8(unit)) << "upper case of the unit text";
  }
}

TEST_F(CommonUiUtilTest, MailSubjectsCarryTheEngineVersion) {
  tq7Api::TVersion v;
  tq7Api::IServicesManager::ServicesManager(true)->GetVersion(v);
  std::string tag = v.tag;
  // The cast matters: toupper is undefined for negative values, which a plain char can hold.
  for (char& c : tag) c = char(toupper(static_cast<unsigned char>(c)));
  // The caller's "abc" is expected in upper case between the revision and the tag, for example
  // 1.2.3.ABC.TAG for version 1.2.3, and the closing bracket ends the subject.
  const std::string version = std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                              std::to_string(v.revision) + ".ABC." + tag + ")";
  const std::pair<int, const char*> kinds[] = {
      {0, "S693 - User feedback ("}, {1, "S693 - Error report ("}, {2, "S693 - Shared location ("}};
  for (const auto& k : kinds) {
    TStringImpl out;
    EXPECT_TRUE(util->FormatEmailSubject(out, TStringImpl("abc"), k.first));
    EXPECT_EQ(k.second + version, Utf8(out));
  }
  // The output starts with a known text, so a refused kind can be seen to leave it alone. Valid
  // kinds are 0 to 2; both neighbours are tried.
  TStringImpl out("untouched");
  EXPECT_FALSE(util->FormatEmailSubject(out, TStringImpl("abc"), 3));
  EXPECT_FALSE(util->FormatEmailSubject(out, TStringImpl("abc"), -1));
  EXPECT_EQ("untouched", Utf8(out));
  // The edition 32 has a title of its own.
  const uint32 variant = tq7Platform::GetAppVariant();
  // The edition is in the low 16 bits of the variant: 0x0020 is 32. The variant belongs to the
  // whole process, so the former value has to be restored for the tests that follow.
  tq7Platform::SetAppVariant(0x700020);
  EXPECT_TRUE(util->FormatEmailSubject(out, TStringImpl("x"), 0));
  EXPECT_EQ(0u, Utf8(out).find("PELLAR Roamwise - User feedback (")) << Utf8(out);
  tq7Platform::SetAppVariant(variant);
}

TEST_F(CommonUiUtilTest, ListItemsShowTheirDistanceAndTimeInTheEnginesUnits) {
  TStringImpl out, a("a"), b("b"), c("c"), d("d");
  // 1999 metres read 1.9, not 2.0: the distance is cut off after one decimal, not rounded. 3725
  // seconds are 1 hour, 2 minutes and 5 seconds, and the seconds are dropped, giving 1:02.
  util->FormatDistanceAndTime(1999, 3725, false, out);
  EXPECT_EQ("1:02 S699, 1.9 S239", Utf8(out));
  // The flag puts text 691 in place of the time, whatever the seconds are; the distance is not
  // affected.
  util->FormatDistanceAndTime(1999, 3725, true, out);
  EXPECT_EQ("S691, 1.9 S239", Utf8(out));
  // Below an hour the time has two-digit parts and a unit of its own, and 61 seconds read 01:00
  // rather than 01:01.
  util->FormatDistanceAndTimeParts(1999, 61, false, a, b, c, d);
  EXPECT_EQ("1.9|S239|01:00|S679", Utf8(a) + "|" + Utf8(b) + "|" + Utf8(c) + "|" + Utf8(d));
  // Miles with yards from the engine's common settings; the time parts stay
  // with the flag.
  tq7Api::IServicesManager::ServicesManager(true)->GetCommonSettings()->SetUnitSystem(1);
  // Both time parts are filled beforehand to show that the flag leaves them unwritten: text 691
  // then stands in front of the distance in the first part. 500 metres are about 0.3107 miles,
  // which appear as 0.30.
  TStringImpl t("time"), u("unit");
  util->FormatDistanceAndTimeParts(500, 61, true, a, b, t, u);
  EXPECT_EQ("S691, 0.30|S241|time|unit", Utf8(a) + "|" + Utf8(b) + "|" + Utf8(t) + "|" + Utf8(u));
}

TEST_F(CommonUiUtilTest, WithoutTheMainMapServiceThereAreNoCurrentCoordinates) {
  tq7ApiImpl::TCoordinates out;
  // The output gets known values first, so the last two checks can show that the failed calls did
  // not write to it.
  out.Set(42.5, 1.5, 0.0);
  EXPECT_EQ(-21, util->GetCurrentCoordinates(out)) << "no augmented-reality controller";
  // GetInstance creates the controller, which rules out the first cause of the error code; the
  // second -21 therefore comes from the missing map services.
  CTQ7CommonUiAugRealController::GetInstance();
  EXPECT_EQ(-21, util->GetCurrentCoordinates(out)) << "a controller without map services";
  // The controller is shared by the whole process, so it is destroyed here to let later tests
  // start without one.
  CTQ7CommonUiAugRealController::DestroyInstance();
  EXPECT_DOUBLE_EQ(42.5, out.GetLatitude());
  EXPECT_DOUBLE_EQ(1.5, out.GetLongitude());
}

TEST_F(CommonUiUtilTest, ThePositionStateNeedsTheScreenAndItsMainMapService) {
  const tq7Api::ICoordinates* coordinates = nullptr;
  // Both flags begin as true, the opposite of what a missing position gives, so a call that writes
  // can be told from one that returns early.
  bool available = true, fromFix = true;
  util->GetPositionState(coordinates, available, fromFix);
  EXPECT_TRUE(available && fromFix) << "nothing written without the screen controller";
  // Asking for the instance creates the screen controller. It is released at the end because its
  // mere existence changes what GetPositionState does.
  CNavInstructionsRenderer::GetInstance();
  util->GetPositionState(coordinates, available, fromFix);
  EXPECT_FALSE(available) << "the screen shows no map service of the augmented-reality controller";
  EXPECT_EQ(nullptr, coordinates);
  CNavInstructionsRenderer::GetInstance()->Release(true);
}

TEST_F(CommonUiUtilTest, TheCategoryHelperPicksTheMappingByEdition) {
  tq7Api::IServicesManager* m = tq7Api::IServicesManager::ServicesManager(true);
  tq7Api::ITQ7LandmarkCategoryHelper* helper = util->GetLandmarkCategoryHelper();
  const uint32 variant = tq7Platform::GetAppVariant();
  // The following check relies on the host starting as edition 48. Asserting it here makes a
  // changed default fail at its cause and not at the mapping.
  ASSERT_EQ(48u, variant & 0xFFFF);
  EXPECT_EQ(static_cast<tq7Api::IPoiCategoryMapping*>(m->GetTarselToPoiCategoryMapping()),
            CTQ7LandmarkCategoryHelper::Mapping());
  // 0x0010 in the low 16 bits is edition 16, for which the landmark mapping is used. Mapping()
  // looks at the variant on every call, so the change takes effect without a new helper.
  tq7Platform::SetAppVariant(0x700010);
  EXPECT_EQ(static_cast<tq7Api::IPoiCategoryMapping*>(m->GetLandmarkToPoiCategoryMapping()),
            CTQ7LandmarkCategoryHelper::Mapping());
  // The forwarders answer what the mapping answers.
  tq7Api::IPoiCategoryMapping* mapping = m->GetLandmarkToPoiCategoryMapping();
  tq7Api::IList<tq7Api::ILandmarkCategory>* sources = helper->GetSourceCategories();
  // The same pointer comes back, so the helper hands on the mapping's own list and not a copy;
  // nothing here releases it.
  EXPECT_EQ(mapping->GetSourceCategories(), sources);
  // Ids 256 and 343 are tried together with their outer neighbours 255 and 344, and the helper has
  // to agree with the mapping for all of them.
  for (int id : {256, 300, 343, 255, 344}) EXPECT_EQ(mapping->GetSourceCategoryId(id), helper->GetSourceCategoryId(id)) << id;
  ASSERT_NE(nullptr, sources);
  ASSERT_GT(sources->Count(), 0);
  EXPECT_TRUE(helper->IsSourceCategory(int(sources->GetAt(sources->Count() - 1)->GetId())));
  EXPECT_FALSE(helper->IsSourceCategory(999999));
  tq7Platform::SetAppVariant(variant);
}

TEST(CommonUiUtil, TheCategoryHelperWithoutAnEngine) {
  // The plain TEST starts no engine. The helper must still exist and give neutral answers: null
  // for lists and objects, -1 for an id, false for a check.
  CTQ7CommonUiUtil util;
  tq7Api::ITQ7LandmarkCategoryHelper* helper = util.GetLandmarkCategoryHelper();
  EXPECT_EQ(nullptr, helper->GetSourceCategories());
  EXPECT_EQ(nullptr, helper->GetPoiCategories(1));
  EXPECT_EQ(nullptr, helper->GetSourceCategory(1));
  EXPECT_EQ(-1, helper->GetSourceCategoryId(300));
  EXPECT_FALSE(helper->IsSourceCategory(1));
}

TEST_F(CommonUiUtilTest, TheEnginesDeviceIdentifier) {
  TStringImpl id;
  util->GetDeviceIdentifier(id);
  const std::string text = Utf8(id);
  EXPECT_EQ(16u, text.size()) << text;
  EXPECT_EQ(Utf8(Manager()->GetDeviceIdString()), text);
  EXPECT_NE(std::string::npos, text.find("123456789012")) << "derived from the host's identifier";
  // The engine is shut down by hand in the middle of the test, and the fixture's flag is set to
  // match, so that the teardown finds the true state.
  tq7Api::IServicesManager::ReleaseServicesManager();
  started = false;
  // The string still holds the identifier from the first call; expecting "" shows that it is
  // cleared and not just left as it was.
  util->GetDeviceIdentifier(id);
  EXPECT_EQ("", Utf8(id)) << "no engine";
}

TEST_F(CommonUiUtilTest, VoiceNamesAndQualifiers) {
  // A part in brackets at the end is the qualifier and the text before it, trimmed, is the name.
  // Without brackets the name comes from the language's text, or is empty for an unknown language,
  // and the whole voice name serves as qualifier. In "a ) b (" nothing closes the last bracket:
  // the name is still cut there, but the qualifier stays the whole text.
  const struct {
    const char* name;
    const char* language;
    const char* languageName;
    const char* qualifier;
  } cases[] = {
      {"Anna (premium)", "eng", "Anna", "premium"},
      {"  Jordi  (ca)", "cat", "Jordi", "ca"},
      {"Voice", "deu", "S899", "Voice"},
      {"Voice", "cze", "S889", "Voice"},
      {"Voice", "vie", "S929", "Voice"},
      {"Voice", "xyz", "", "Voice"},
      {"a ) b (", "afr", "a ) b", "a ) b ("},
  };
  for (const auto& c : cases) {
    TStringImpl name, qualifier;
    util->GetVoiceLanguageName(TStringImpl(c.name), tq7ApiImpl::CISOCodeImpl(c.language), name);
    util->GetVoiceQualifier(TStringImpl(c.name), qualifier);
    EXPECT_EQ(c.languageName, Utf8(name)) << c.name;
    EXPECT_EQ(c.qualifier, Utf8(qualifier)) << c.name;
  }
}

// The voice languages' codes are ISO 639 codes: part 2 (terminological or
// bibliographic) or part 3, but for the table's own "cmd".
TEST(CommonUiUtil, VoiceLanguageCodesAreIsoCodes) {
  // A set, since many codes turn up in both files and would otherwise be counted twice.
  std::set<int32> ids;
  for (const char* file : {"iso_639-2.json", "iso_639-3.json"}) {
    std::ifstream in(std::string("/usr/share/iso-codes/json/") + file);
    ASSERT_TRUE(in.good()) << file;
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    const std::regex code("\"(alpha_3|bibliographic)\": \"([a-z]{3})\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), code); it != std::sregex_iterator(); ++it) {
      // Every code of both lists is offered to the table. Those that it does not know come back
      // negative and are skipped.
      const int32 id = CTQ7CommonUiUtil::VoiceLanguageStringId((*it)[2].str().c_str());
      if (id >= 0) ids.insert(id);
    }
  }
  // The ids from 883 to 929 are 47 numbers. One of them, 913, belongs to "cmd", which is in
  // neither ISO list, so 46 remain.
  EXPECT_EQ(46u, ids.size());
  EXPECT_EQ(883, *ids.begin());
  EXPECT_EQ(929, *ids.rbegin());
  EXPECT_EQ(0u, ids.count(913));
  EXPECT_EQ(913, CTQ7CommonUiUtil::VoiceLanguageStringId("cmd"));
  EXPECT_EQ(-1, CTQ7CommonUiUtil::VoiceLanguageStringId("ces")) << "the table has the bibliographic form";
  EXPECT_EQ(-1, CTQ7CommonUiUtil::VoiceLanguageStringId(nullptr));
}

TEST(CommonUiUtil, CoordinatesAsTyped) {
  CTQ7CommonUiUtil util;
  // Result 2 is a complete value, 1 an input that is only begun ("", "45.", "N") and 0 one that
  // cannot be valid. Minutes and seconds add up: 45d30'36" is 45 + 30/60 + 36/3600 = 45.51, and
  // minutes may stand alone. A comma works as the decimal point. A hemisphere letter may lead or
  // follow, but not together with a sign, and it must fit the axis.
  const struct {
    bool latitude;
    const char* text;
    int result;
    double value;
  } cases[] = {
      {true, "45D30'", 2, 45.5},
      {true, "45d30'36\"", 2, 45.51},
      {true, "S12.5", 2, -12.5},
      {true, "12.5S", 2, -12.5},
      {true, "-12,25", 2, -12.25},
      {true, "  +45 ", 2, 45.0},
      {true, "91", 0, 0.0},
      {true, "45.", 1, 45.0},
      {true, "", 1, 0.0},
      {true, "-45N", 0, 0.0},
      {true, "+45S", 0, 0.0},
      {true, "45E", 0, 0.0},
      {true, "45D61'", 0, 0.0},
      {true, "4-5", 0, 0.0},
      {true, "4.5.1", 0, 0.0},
      {true, "N", 1, 0.0},
      {true, "30'", 2, 0.5},
      {false, "W179.5", 2, -179.5},
      {false, "181", 0, 0.0},
      {false, "2D30'E", 2, 2.5},
      {false, "45N", 0, 0.0},
  };
  for (const auto& c : cases) {
    // The start value lies outside all expected results, so for results 1 and 2 the parser must
    // really have written the number. For result 0 the output is not looked at.
    double out = 99.0;
    const int r = c.latitude ? util.ParseLatitude(TStringImpl(c.text), out) : util.ParseLongitude(TStringImpl(c.text), out);
    EXPECT_EQ(c.result, r) << c.text;
    if (r != 0) {
      EXPECT_NEAR(c.value, out, 1e-9) << c.text;
    }
  }
}

TEST(CommonUiUtil, MailAddresses) {
  CTQ7CommonUiUtil util;
  // The domain needs a dot inside it but may end with one, and it has no empty part. The local
  // part must not end with a dot. A quoted piece has to fill a whole dot-separated part, so a."b"
  // passes while "ab"x and a"b do not, and a blank inside quotes counts only after a backslash.
  const std::pair<const char*, bool> cases[] = {
      {"user@example.com", true},
      {"user@example", false},
      {"user.@example.com", false},
      {"us.er@example.com", true},
      {"user@exa..mple.com", false},
      {"user@.example.com", false},
      {"user@example.com.", true},
      {"userexample.com", false},
      {"@example.com", false},
      {"user@", false},
      {"\"a\\ b\"@example.com", true},
      {"\"a b\"@example.com", false},
      {"\"ab\"x@example.com", false},
      {"\"ab@example.com", false},
      {"a.\"b\"@example.com", true},
      {"a\"b@example.com", false},
      {"a(b@example.com", false},
      {"a b@example.com", false},
      {"user@exa,mple.com", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.second, util.IsValidEmailAddress(TStringImpl(c.first))) << c.first;
}

}  // namespace

namespace {

TEST(CommonUiShared, TheSharedBitmapOnlyGrowsAndRefusesBadSizes) {
  mvc::SharedBitmap* big = GetSharedOffBitmap(10, 10);
  ASSERT_NE(nullptr, big);
  EXPECT_EQ(10, big->visibleWidth);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(0u, big->pixels[i]);
  // The buffer is filled with a non-zero value so that the next request shows exactly which pixels
  // it clears.
  for (int i = 0; i < 100; ++i) big->pixels[i] = 0xFFFFFFFFu;
  uint32* buffer = big->pixels;
  // A smaller picture keeps the buffer and clears its own pixels only.
  mvc::SharedBitmap* small = GetSharedOffBitmap(4, 4);
  // There is one bitmap object: both names point at it, and the new request has changed its size
  // for every holder of the pointer.
  ASSERT_EQ(big, small);
  EXPECT_EQ(buffer, small->pixels);
  EXPECT_EQ(4, small->width);
  EXPECT_EQ(4, small->height);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(0u, small->pixels[i]) << i;
  // A 4 by 4 picture covers pixels 0 to 15. Pixel 16 still has the old value, because clearing
  // stops at the size asked for.
  EXPECT_EQ(0xFFFFFFFFu, small->pixels[16]);
  // Repeated pictures of one size allocate nothing.
  wayline_test::HeapCounter::Arm();
  // The last picture was 4 by 4, but the buffer still has room for 100 pixels, so going back to 10
  // by 10 needs no new memory.
  for (int i = 0; i < 3; ++i) GetSharedOffBitmap(10, 10);
  EXPECT_EQ(0u, wayline_test::HeapCounter::Disarm());
  // Sizes from a view that would overflow or leave a short buffer.
  const std::pair<int32, int32> refused[] = {{0, 5},    {5, 0},    {-1, 5},      {5, -4},
                                             {4097, 1}, {1, 4097}, {65536, 65536}, {-65536, -65536}};
  for (const auto& r : refused) EXPECT_EQ(nullptr, GetSharedOffBitmap(r.first, r.second)) << r.first << " x " << r.second;
  mvc::SharedBitmap* largest = GetSharedOffBitmap(4096, 4096);
  ASSERT_NE(nullptr, largest);
  // Reading the very last pixel checks that the buffer really covers all 16777216 pixels of the
  // largest size.
  EXPECT_EQ(0u, largest->pixels[4096 * 4096 - 1]);
  ReleaseSharedObjects();
}

TEST(CommonUiShared, TheSharedValueIsOneObjectUntilTheSharedObjectsGo) {
  mvc::CValue* value = GetSharedValue();
  ASSERT_NE(nullptr, value);
  EXPECT_EQ(value, GetSharedValue());
  value->setValueAsInt(42);
  EXPECT_EQ(42, GetSharedValue()->getValueAsInt());
  ReleaseSharedObjects();
  // Made again, with nothing of the old value.
  ASSERT_NE(nullptr, GetSharedValue());
  EXPECT_EQ(0, GetSharedValue()->getValueAsInt());
  // The checks above created the object again, so it has to be released a second time to leave
  // nothing for the next test.
  ReleaseSharedObjects();
}

TEST(CommonUiShared, TheSharedEmptyTextAndDialogIds) {
  tq7Api::IString& text = GetSharedEmptyString();
  // The text is written through the shared reference on purpose. The next request must empty it,
  // which also means that a reference kept from earlier loses its contents.
  text.AssignUtf8("left over", 9);
  tq7Api::IString& again = GetSharedEmptyString();
  EXPECT_EQ(&text, &again);
  EXPECT_EQ(0, again.GetLength());
  // Dialog ids are moved up by 1000000, so 5 becomes 1000005.
  EXPECT_EQ(1000005, OffsetDialogId(5));
  EXPECT_EQ("", wayline_test::Text(GetLocalizedString(9))) << "no engine, no text";
  ReleaseSharedObjects();
}

}  // namespace

namespace {

TEST(CommonUiUtil, LandmarkAddresses) {
  CTQ7CommonUiUtil util;
  // The output follows a fixed order of fields: 5, 6, 14, 7, 8, 9, 10, 13. Equal texts in two
  // fields are both kept, as with the two places in the first case. The name is used only when the
  // address yields nothing.
  const struct {
    const char* what;
    std::vector<std::pair<uint32, const char*>> fields;
    const char* expected;
  } cases[] = {
      {"street and number first, then code, postal code, places, country",
       {{5, "Carrer Major"}, {6, "12"}, {14, "AND"}, {7, "AD500"}, {8, "Santa Coloma"}, {9, "Andorra la Vella"},
        {10, "Andorra la Vella"}, {13, "Andorra"}},
       "Carrer Major, 12, AND, AD500, Santa Coloma, Andorra la Vella, Andorra la Vella, Andorra"},
      {"a house number without street is left out", {{6, "12"}, {9, "Encamp"}}, "Encamp"},
      {"no fields: the name", {}, "Casa"},
      {"no trailing separator", {{13, "Andorra"}}, "Andorra"},
      {"only the joining separator goes", {{13, "Andorra,"}}, "Andorra,"},
  };
  for (const auto& c : cases) {
    CJSRLandmark l;
    // Every case has a name, so the cases with fields also show that it does not slip into an
    // address.
    l.SetName(u"Casa");
    for (const auto& f : c.fields) l.Address().Field(f.first).Assign(f.second);
    TStringImpl out;
    util.FormatLandmarkAddress(out, l);
    EXPECT_EQ(c.expected, Utf8(out)) << c.what;
  }
}

TEST(CommonUiUtil, AddressInfoFieldsAndTextChecks) {
  CTQ7CommonUiUtil util;
  tq7ApiImpl::TAddressInfoImpl address;
  // The old text must disappear even when the address is empty: that call succeeds with an empty
  // result and is no error.
  TStringImpl out("old");
  EXPECT_TRUE(util.FormatAddressInfo(address, out));
  EXPECT_EQ("", Utf8(out)) << "no fields";
  // The fields are filled out of order, 13 before 5, to show that the output follows the field
  // numbers and not the order of assignment.
  address.Field(13).Assign("Andorra");
  address.Field(5).Assign("  Carrer Major ");
  address.Field(6).Assign(" ");
  address.Field(9).Assign("Andorra la Vella\t");
  EXPECT_TRUE(util.FormatAddressInfo(address, out));
  EXPECT_EQ("Carrer Major, Andorra la Vella, Andorra", Utf8(out)) << "trimmed, blank ones left out, field order";

  tq7Api::IAddressFieldsCollection& fields = util.GetAddressFields();
  EXPECT_EQ(0, fields.Count());
  fields.Add(9);
  fields.Add(5);
  EXPECT_EQ(2, fields.Count());
  EXPECT_EQ(9, fields.GetAt(0));
  EXPECT_EQ(5, fields.GetAt(1));
  // With two entries the indexes 2 and -1 are both outside; GetAt answers 0 for them, so a caller
  // has to use Count to tell an entry from the end.
  EXPECT_EQ(0, fields.GetAt(2));
  EXPECT_EQ(0, fields.GetAt(-1));
  fields.Clear();
  EXPECT_EQ(0, fields.Count());

  // Both functions ignore white space at the ends, including tabs and line ends. Inside the text a
  // blank counts, and so does the difference between upper and lower case.
  const struct {
    const char *a, *b;
    bool emptyA, equal;
  } texts[] = {{"", "", true, true},          {" \t\r\n", "", true, true}, {" Canillo ", "Canillo", false, true},
               {"Canillo", "canillo", false, false}, {"Can illo", "Canillo", false, false}};
  for (const auto& k : texts) {
    EXPECT_EQ(k.emptyA, IsEmptyText(TStringImpl(k.a))) << "[" << k.a << "]";
    EXPECT_EQ(k.equal, TextsEqual(TStringImpl(k.a), TStringImpl(k.b))) << "[" << k.a << "] [" << k.b << "]";
  }
}

TEST(CommonUiUtil, CodeConversions) {
  CTQ7CommonUiUtil util;
  const struct {
    bool language;
    const char* two;
    const char* three;
  } cases[] = {{true, "de", "deu"}, {true, "ca", "cat"}, {false, "AD", "AND"}, {false, "DE", "DEU"}};
  for (const auto& c : cases) {
    tq7ApiImpl::CISOCodeImpl two(c.two), three(c.three);
    // Going from two letters to three makes a new code object that the caller releases; the way
    // back writes into the caller's string instead.
    tq7Api::IISOCode* made = c.language ? util.LanguageCode2To3(two) : util.CountryCode2To3(two);
    ASSERT_NE(nullptr, made);
    EXPECT_STREQ(c.three, made->GetStringA()) << c.two;
    made->Release();
    TStringImpl back("untouched");
    if (c.language)
      util.LanguageCode3To2(three, back);
    else
      util.CountryCode3To2(three, back);
    EXPECT_EQ(c.two, Utf8(back)) << c.three;
  }
  // Wrong lengths give empty codes.
  tq7Api::IISOCode* none = util.LanguageCode2To3(tq7ApiImpl::CISOCodeImpl("deu"));
  EXPECT_STREQ("", none->GetStringA());
  none->Release();
  TStringImpl out("untouched");
  // The string held "untouched" before, so a code of the wrong length clears the output and does
  // not leave it alone.
  util.CountryCode3To2(tq7ApiImpl::CISOCodeImpl("DE"), out);
  EXPECT_EQ("", Utf8(out));
}

}  // namespace

// ---------------------------------------------------------------------------
// The notifications between the engine and the host's UI listener, on the
// started engine's timers and the fake clock.

namespace {

std::string Narrow(const tq7PWString& s) { return wayline_test::Text(s); }

using RecordingHost = wayline_test::NotificationsHostRecorder;

using DialogRecorder = wayline_test::RecordingDialogPresenter;

using Requester = wayline_test::ConfirmationAnswers;

// Adds a recording host and a recording dialog presenter to the started engine. Members are
// destroyed in reverse order, so the notifications object goes before the two recorders it was
// given.
class NotificationsTest : public CommonUiUtilTest {
 protected:
  void SetUp() override {
    CommonUiUtilTest::SetUp();
    mvc::SetDialogPresenter(&dialogs);
    n.SetHostListener(&host);
  }
  void TearDown() override {
    // The presenter is set for the whole process and points at a member of this fixture, so it
    // must be taken back before the fixture goes.
    mvc::SetDialogPresenter(nullptr);
    // HasInstance is asked first because GetInstance would create a controller just to release it.
    // This has to happen before the base class stops the engine.
    if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->Release(true);
    CommonUiUtilTest::TearDown();
  }
  RecordingHost host;
  DialogRecorder dialogs;
  CTQ7CommonUiNotifications n;
};

typedef std::vector<std::string> Calls;

TEST_F(NotificationsTest, MessagesReachTheHostInOrderEachInsideItsCall) {
  const TStringImpl first("first");
  // With an empty queue the host is called at once, with no timer involved. A message is finished
  // when the host's call returns, so the second follows without a wait.
  n.DisplayMessage(1, &first);
  EXPECT_EQ(Calls{"DisplayMessage(1, first)"}, host.calls);
  n.DisplayMessage(-10, nullptr);
  EXPECT_EQ((Calls{"DisplayMessage(1, first)", "DisplayMessage(-10, none)"}), host.calls);
  EXPECT_EQ(0, n.GetQueueLength());
}

TEST_F(NotificationsTest, AMessageWaitsForTheQuestionBeforeIt) {
  Requester asker;
  const TStringImpl question("Go on?");
  n.OnYesNoConfirmation(&asker, &question);
  ASSERT_EQ(1u, dialogs.dialogs.size());
  EXPECT_EQ(mvc::TDialog::eYesNo, dialogs.dialogs[0].kind);
  EXPECT_EQ("Go on?", Narrow(dialogs.dialogs[0].message));
  n.DisplayMessage(5, nullptr);
  EXPECT_TRUE(host.calls.empty()) << "one notification at a time";
  // The answer goes through the listener that was registered with the presenter, the path a real
  // dialog would take, and reaches the asker immediately; only the next notification is held back.
  dialogs.listener->OnConfirmation(1);
  EXPECT_EQ(std::vector<int>{1}, asker.answers);
  // 499 ticks fall just short of the 500 milliseconds of pause and the next 2 pass it, which pins
  // the delay from both sides.
  timer.Tick(499);
  EXPECT_TRUE(host.calls.empty());
  timer.Tick(2);
  EXPECT_EQ(Calls{"DisplayMessage(5, none)"}, host.calls) << "half a second after the answer";
}

TEST_F(NotificationsTest, NothingShowsUntilTheDisplayIsReady) {
  Requester asker;
  n.SetDisplayReady(false);
  n.AskStandardQuestion(&asker);
  n.DisplayMessage(1, nullptr);
  n.DisplayMessage(2, nullptr);
  EXPECT_TRUE(dialogs.dialogs.empty());
  EXPECT_TRUE(host.calls.empty());
  // An answer with nothing on screen reaches no one.
  n.OnConfirmation(1);
  EXPECT_TRUE(asker.answers.empty());
  EXPECT_EQ(3, n.GetQueueLength());
  n.SetDisplayReady(true);
  ASSERT_EQ(1u, dialogs.dialogs.size()) << "the first at once";
  EXPECT_EQ("S179", Narrow(dialogs.dialogs[0].title));
  EXPECT_EQ("S180", Narrow(dialogs.dialogs[0].message));
  EXPECT_EQ("S181", Narrow(dialogs.dialogs[0].buttons[0]));
  EXPECT_TRUE(host.calls.empty());
  dialogs.listener->OnConfirmation(0);
  EXPECT_EQ(std::vector<int>{0}, asker.answers);
  // One tick past the pause is enough for both messages: the first is done as soon as the host
  // returns, and the second follows straight away.
  timer.Tick(501);
  EXPECT_EQ((Calls{"DisplayMessage(1, none)", "DisplayMessage(2, none)"}), host.calls);
}

TEST_F(NotificationsTest, DecliningTheTermsEndsTheApplication) {
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
  CTQ7CommonUiSettings* settings = controller->GetSettings();
  // Setting 41 is switched on first, so that declining can be seen to switch it off.
  settings->SetBool(41, true);
  Requester asker;
  n.ShowTermsAndConditions(&asker);
  ASSERT_EQ(1u, dialogs.dialogs.size());
  const mvc::TDialog& d = dialogs.dialogs[0];
  EXPECT_EQ("S459", Narrow(d.title));
  EXPECT_TRUE(d.checkBoxShown);
  EXPECT_EQ("Allow S715", Narrow(d.checkBoxText));
  // The dialog's own callback stores the settings; the answer in the next line then informs the
  // asker and ends the application.
  d.decline();
  dialogs.listener->OnConfirmation(0);
  // The variable goes into each read with the opposite of the expected value (true, then false,
  // then true), so a read that wrote nothing would be noticed.
  bool v = true;
  EXPECT_TRUE(settings->GetBool(40, v));
  EXPECT_FALSE(v);
  EXPECT_TRUE(settings->GetBool(43, v));
  EXPECT_TRUE(v);
  EXPECT_TRUE(settings->GetBool(41, v));
  EXPECT_FALSE(v);
  EXPECT_EQ(Calls{"ExitApplication"}, host.calls);
  EXPECT_EQ(std::vector<int>{0}, asker.answers);
}

TEST_F(NotificationsTest, ConsentAnswersAreStored) {
  CTQ7CommonUiSettings* settings = CNavInstructionsRenderer::GetInstance()->GetSettings();
  Requester asker;
  // Accepting the terms without location access explains why it is needed.
  n.ShowTermsAndConditions(&asker);
  // Setting 41 is not on at this point, which is why accepting brings up a second dialog in
  // addition to storing setting 40.
  dialogs.dialogs[0].accept();
  EXPECT_TRUE(settings->IsOn(40));
  ASSERT_EQ(2u, dialogs.dialogs.size());
  EXPECT_EQ(mvc::TDialog::eMessage, dialogs.dialogs[1].kind);
  EXPECT_EQ("S847", Narrow(dialogs.dialogs[1].message));
  n.OnConfirmation(1);
  // The pause after an answer has to run out first; until then the location question would only
  // wait in the queue.
  timer.Tick(501);
  // The location-access dialog and its check box.
  n.ShowLocationAccess(&asker);
  ASSERT_EQ(3u, dialogs.dialogs.size());
  const mvc::TDialog& access = dialogs.dialogs[2];
  EXPECT_EQ("S848", Narrow(access.title));
  EXPECT_EQ("S783", Narrow(access.message));
  EXPECT_EQ("S574", Narrow(access.checkBoxText));
  access.accept();
  EXPECT_TRUE(settings->IsOn(41));
  // Ticking the box turns on setting 42. Because it is on, declining in the next step brings up
  // the explanation as a fourth dialog.
  access.checked();
  EXPECT_TRUE(settings->IsOn(42));
  access.decline();
  EXPECT_FALSE(settings->IsOn(41));
  EXPECT_EQ(4u, dialogs.dialogs.size()) << "declined with do-not-ask-again: the explanation";
  access.unchecked();
  EXPECT_FALSE(settings->IsOn(42));
  // Only the terms question was ever answered. Accepting or declining in the location dialog
  // stores settings but does not by itself answer the asker.
  EXPECT_EQ((std::vector<int>{1}), asker.answers);
}

TEST_F(NotificationsTest, TheTermsTextLinksItsPagesAndEscapesTheMaker) {
  // The name contains characters that have a meaning in HTML. It must appear in upper case with &
  // and < > escaped, while the markup of the links and line breaks stays as it is.
  TStringImpl maker("Smith & <Jones>");
  util->SetManufacturer(maker);
  // Both links go to pages of one web site.
  const std::string text = Narrow(CTQ7CommonUiNotifications::TermsText());
  // The three paragraphs from SetUp are joined by double line breaks. "Terms of Use" occurs twice,
  // but only the first one becomes a link. The two groups capture the sites of the links for the
  // comparison below.
  const std::regex form(
      "S715 by TARSEL and SMITH &amp; &lt;JONES&gt;: see the <a href=\"(https://[^/\"]+)/terms-for-online-sales/\">"
      "Terms of Use</a><br /><br />and the <a href=\"(https://[^/\"]+)/privacy-policy/\">Privacy Policy</a>, and "
      "the Terms of Use again<br /><br />end");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(text, m, form)) << text;
  EXPECT_EQ(m[1].str(), m[2].str());
}

TEST_F(NotificationsTest, TheNetworkQuestionIsAnsweredAfterAMillisecond) {
  Requester first, second;
  // The answer is not given inside the call but by a timer, so a requester must be prepared to
  // hear it later.
  n.OnNetworkConnectionNeeded(&first);
  EXPECT_TRUE(first.answers.empty());
  timer.Tick(2);
  EXPECT_EQ(std::vector<int>{0}, first.answers) << "no controller, no connection";
  tq7CommonUi::CTQ7CommonUiNetworkProvider provider;
  provider.OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::eWifi, tq7Api::INetworkListener::eNoProxy, nullptr, 0);
  CNavInstructionsRenderer::GetInstance()->SetNetworkProvider(&provider);
  n.OnNetworkConnectionNeeded(&first);
  // A second request before the timer fires takes the place of the first, which is told no at
  // once; the timer then answers only the second, with yes, as the provider reports Wi-Fi.
  n.OnNetworkConnectionNeeded(&second);
  EXPECT_EQ((std::vector<int>{0, 0}), first.answers) << "a replaced requester hears no";
  timer.Tick(2);
  EXPECT_EQ(std::vector<int>{1}, second.answers);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(dialogs.dialogs.empty());
  // The provider is a local object, so the controller must drop its pointer before this function
  // returns.
  CNavInstructionsRenderer::GetInstance()->SetNetworkProvider(nullptr);
}

TEST_F(NotificationsTest, WithoutAHostQuestionsAreAnsweredNoAndPassThroughGivesNeutralValues) {
  TStringImpl out;
  EXPECT_TRUE(n.IsInMapView());
  EXPECT_EQ(0, n.GetOldLandmarksPath(out, false));
  EXPECT_EQ("/old", Utf8(out));
  int32_t level = 7, mode = 7;
  EXPECT_FALSE(n.GetScreenBrightnessStatus(level, mode)) << "never asks the host";
  n.SetHostListener(nullptr);
  EXPECT_FALSE(n.IsInMapView());
  EXPECT_EQ(-11, n.GetOldLandmarksPath(out, false));
  EXPECT_EQ(0, n.GetEmailAccountsCount());
  Requester asker;
  // With no host the answer comes at once as 0, so the asker is never left waiting and the queue
  // is not blocked.
  n.RequestConfirmation(&asker);
  EXPECT_EQ(std::vector<int>{0}, asker.answers) << "no one to ask";
  n.DisplayMessage(3, nullptr);
  // The answered question still starts the usual pause; after it the message is taken from the
  // queue although no one can show it.
  timer.Tick(501);
  EXPECT_EQ(0, n.GetQueueLength()) << "the queue goes on";
  // With a host the question goes to it.
  n.SetHostListener(&host);
  n.RequestConfirmation(&asker);
  ASSERT_EQ(Calls{"RequestConfirmation"}, host.calls);
  // The host replies through the object it was handed, and the answer ends up with the original
  // asker.
  host.asked->OnConfirmation(1);
  EXPECT_EQ((std::vector<int>{0, 1}), asker.answers);
  // Without a dialog presenter a dialog question is answered no as well.
  mvc::SetDialogPresenter(nullptr);
  Requester other;
  // The pause after the last answer has to pass, otherwise the coded question would still be
  // queued and not answered yet.
  timer.Tick(501);
  n.AskCodedQuestion(1, &other);
  EXPECT_EQ(std::vector<int>{0}, other.answers);
}

}  // namespace

namespace {

TEST_F(NotificationsTest, TheUtilityShowsMessagesOfCodesAndTexts) {
  // These calls go through the utility object and end up at the dialog presenter, not at the host
  // recorder. Code -3 is silent, -36 is turned into text 502, and a text given by the caller is
  // shown instead of the one for the code.
  util->DisplayMessage(-3, nullptr);
  EXPECT_TRUE(dialogs.dialogs.empty()) << "a cancelled operation shows nothing";
  util->DisplayMessage(-36, nullptr);
  const TStringImpl text("Own text");
  util->DisplayMessage(-15, &text);
  ASSERT_EQ(2u, dialogs.dialogs.size());
  EXPECT_EQ(mvc::TDialog::eMessage, dialogs.dialogs[0].kind);
  EXPECT_EQ("", Narrow(dialogs.dialogs[0].title));
  EXPECT_EQ("S502", Narrow(dialogs.dialogs[0].message));
  EXPECT_EQ("Own text", Narrow(dialogs.dialogs[1].message));
  // The log line is expected once, for the call with -36 alone.
  EXPECT_EQ(1, log().Count("CTQ7CommonUiUtil::DisplayMessage(-36) - notification sent!"));
}

}  // namespace


namespace {

// The list helpers: an item found by its comparison, a service's new list
// for an id released after the look.
TEST_F(CommonUiUtilTest, ListHelpersFindAnItemAndTellWhetherAServiceListHasEntries) {
  typedef tq7ApiImpl::CListImpl<int, int> Ids;
  Ids ids;
  for (int id : {7, 20, 31}) ids.Add(id);
  EXPECT_TRUE(ListHasItem(ids, 20));
  EXPECT_TRUE(ListHasItem(ids, 31));
  EXPECT_FALSE(ListHasItem(ids, -5));
  EXPECT_FALSE(ListHasItem(Ids(), 0));
  int asked = -1;
  // Each call must hand over a new list, because HasEntries releases what it gets; returning ids
  // itself would destroy the list that the test still uses. Id 1 gives a filled list and any other
  // id an empty one.
  auto service = [&](int32 id) -> tq7Api::IList<int>* {
    asked = id;
    Ids* list = new Ids;
    if (id == 1) list->Assign(ids);
    return list;
  };
  EXPECT_TRUE(HasEntries<int>(1, service));
  EXPECT_EQ(1, asked);
  EXPECT_FALSE(HasEntries<int>(2, service));
  // A service may also return null, which counts as having no entries, just like the empty list
  // for id 2.
  EXPECT_FALSE(HasEntries<int>(3, [](int32) -> tq7Api::IList<int>* { return nullptr; }));
}

}  // namespace
