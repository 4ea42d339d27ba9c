// The common UI's settings store on the started product: "Settings.ini" read
// at start-up and written after each set (its bytes checked), the ids each
// accessor refuses, recent lists, the old speed tolerance moved, the warning
// sounds, a reset and a restart answering the same values.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Extras/shop_fixtures.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettingFile.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "settings_reads.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include <CommonSettings.h>
#include <ISOCode.h>

namespace {

using tq7ApiImpl::TStringImpl;
using tq7CommonUi::CTQ7CommonUiSettings;

using wayline_test::FileBytes;
using wayline_test::WriteFileText;

std::string Utf8(const tq7Api::IString& s) { return tq7CommonUi::Utf8Text(s); }

class SettingsStoreTest : public apiimpl_test::StartedProduct, public settings_test::StoreReads {
 protected:
  void SetUp() override {
    StartedProduct::SetUp();
    if (HasFatalFailure()) return;
    folder = root + "/settings";
    path = folder + "/Settings.ini";
    mkdir(folder.c_str(), 0755);
    const TStringImpl f(folder.c_str());
    CTQ7CommonUiSettings::SetSettingsFolder(&f);
    ASSERT_EQ(0, m->Produce(list));
    ASSERT_NE(nullptr, list);
  }
  void TearDown() override {
    store.reset();
    if (list && started) m->Release(list);
    CTQ7CommonUiSettings::SetSettingsFolder(nullptr);
    StartedProduct::TearDown();
  }
  CTQ7CommonUiSettings& Start() {
    store.reset(new CTQ7CommonUiSettings);
    reads = store.get();
    EXPECT_TRUE(store->Initialize());
    return *store;
  }
  std::vector<std::string> List(int id) {
    list->Clear();
    EXPECT_TRUE(store->GetStringList(id, *list));
    std::vector<std::string> items;
    for (int i = 0; i < list->Count(); ++i) items.push_back(Utf8(*list->GetAt(i)));
    return items;
  }
  bool SetList(int id, const std::vector<std::string>& items) {
    list->Clear();
    for (const std::string& s : items) list->Add(TStringImpl(s.c_str()));
    return store->SetStringList(id, *list);
  }

  std::string folder, path;
  std::unique_ptr<CTQ7CommonUiSettings> store;
  tq7Api::IList<tq7Api::IString>* list = nullptr;
};

TEST_F(SettingsStoreTest, AFirstStartAnswersTheDefaultsAndWritesTheMuteSwitch) {
  CTQ7CommonUiSettings& s = Start();
  // (The old speed tolerance, 0.0 by default, is marked as moved.)
  EXPECT_EQ("[DEFAULT]\r\nALARMSPEEDTHRESHOLD=-2147483648.000000\r\nMUTE=false\r\n", FileBytes(path));
  EXPECT_EQ(9, Int(46));
  EXPECT_EQ(3, Int(47));
  EXPECT_EQ(2, Int(49));
  EXPECT_DOUBLE_EQ(1.25, Double(75));
  EXPECT_EQ("Automatic_TTS", String(82));
  EXPECT_EQ("Default", String(81));
  EXPECT_TRUE(Bool(29));
  // The first run offers the online switch the other way round, in memory only.
  EXPECT_FALSE(Bool(20));
  EXPECT_EQ(std::vector<std::string>{}, List(96));

  // A second start-up reads nothing again.
  WriteFileText(path, "[DEFAULT]\r\nVOLUME=3\r\n");
  EXPECT_TRUE(s.Initialize());
  EXPECT_EQ(9, Int(46));
}

TEST_F(SettingsStoreTest, EachSetIsWrittenAtOnceAndARestartAnswersTheSameValues) {
  CTQ7CommonUiSettings& s = Start();
  EXPECT_TRUE(s.SetInt(46, 7));
  EXPECT_EQ("[DEFAULT]\r\nALARMSPEEDTHRESHOLD=-2147483648.000000\r\nMUTE=false\r\nVOLUME=7\r\n",
            FileBytes(path));
  // The scale bar and the camera height act on a map view: none is attached.
  EXPECT_FALSE(s.SetBool(3, true));
  EXPECT_FALSE(s.SetDouble(72, 2.5));
  EXPECT_TRUE(s.SetBool(7, false));
  EXPECT_FALSE(s.SetDouble(70, 2.5)) << "refused while the speed warning is automatic";
  EXPECT_TRUE(s.SetBool(19, false));
  EXPECT_TRUE(s.SetDouble(70, 2.5));
  // A text stays one line of the file.
  EXPECT_TRUE(s.SetString(88, TStringImpl("Andorra la Vella\r\nVOLUME=1")));
  EXPECT_EQ("Andorra la Vella  VOLUME=1", String(88));
  EXPECT_EQ(
      "[DEFAULT]\r\nALARMSPEEDTHRESHOLD=-2147483648.000000\r\nLASTKNOWNPOSITION=Andorra la Vella  VOLUME=1\r\nLOWSPEED=2.500000\r\n"
      "MUTE=false\r\nSHOWDISTANCETODESTINATION=false\r\nSPEEDAUTO=false\r\nVOLUME=7\r\n",
      FileBytes(path));
  // The raw keys share the file.
  EXPECT_TRUE(s.SetRawString(TStringImpl("DefaultWebPage"), TStringImpl("http://localhost/")));
  EXPECT_FALSE(s.SetRawString(TStringImpl("DefaultWebPage"), TStringImpl("a\nb")));
  EXPECT_EQ(7, s.GetRawInt(TStringImpl("Volume"), 0));

  // Shutting down writes every setting and ends the first run; a new store reads them.
  s.Uninitialize();
  const std::string all = FileBytes(path);
  EXPECT_NE(std::string::npos, all.find("\r\nFIRSTRUN=false\r\n"));
  EXPECT_NE(std::string::npos, all.find("\r\nDEFAULTWEBPAGE=http://localhost/\r\n"));
  EXPECT_NE(std::string::npos, all.find("\r\nVOICELANGUAGE=Automatic_TTS\r\n"));
  EXPECT_NE(std::string::npos, all.find("\r\nNAVLAYOUTSCALEFACTOR=1.250000\r\n"));
  Start();
  EXPECT_EQ(7, Int(46));
  EXPECT_FALSE(Bool(7));
  EXPECT_DOUBLE_EQ(2.5, Double(70));
  EXPECT_EQ("Andorra la Vella  VOLUME=1", String(88));
  // The online switch offered on the first run was written at shutdown.
  EXPECT_NE(std::string::npos, all.find("\r\nONLINE=false\r\n"));
  EXPECT_FALSE(Bool(29));
  EXPECT_FALSE(Bool(20));
  TStringImpl page;
  EXPECT_EQ("http://localhost/", Utf8(store->GetRawString(TStringImpl("DefaultWebPage"), TStringImpl(""), page)));
}

// A text the file would hand back changed (blanks at its end) is refused
// and the setting keeps its value; every text taken reads back the same
// after a restart.
TEST_F(SettingsStoreTest, TextsReadBackTheSameAfterARestartOrAreRefused) {
  struct Case {
    const char* value;
    bool stored;
  } cases[] = {{"AND", true}, {"\t", false}, {"AND ", false}, {" AND", true},
               {"a\tb", true}, {"x\t", false}, {"", true},     {" ", false}};
  std::string now = "";
  CTQ7CommonUiSettings* s = &Start();
  for (const Case& c : cases) {
    EXPECT_EQ(c.stored, s->SetString(85, TStringImpl(c.value))) << "[" << c.value << "]";
    if (c.stored) now = c.value;
    EXPECT_EQ(now, String(85)) << "[" << c.value << "]";
    s->Uninitialize();
    s = &Start();
    EXPECT_EQ(now, String(85)) << "[" << c.value << "] after a restart";
  }
}

TEST_F(SettingsStoreTest, IdsOutsideTheirGroupsAreRefusedAndNothingIsWritten) {
  CTQ7CommonUiSettings& s = Start();
  const std::string before = FileBytes(path);
  bool b = false;
  int i = 0;
  double d = 0;
  TStringImpl text;
  EXPECT_FALSE(s.GetBool(0, b));
  EXPECT_FALSE(s.GetBool(44, b));
  EXPECT_FALSE(s.SetBool(44, true));
  EXPECT_FALSE(s.GetInt(45, i));
  EXPECT_FALSE(s.SetInt(57, 4));
  EXPECT_FALSE(s.SetInt(3, 4));
  EXPECT_FALSE(s.GetDouble(79, d));
  EXPECT_FALSE(s.SetDouble(68, 1.0));
  EXPECT_FALSE(s.SetString(91, TStringImpl("x")));
  EXPECT_FALSE(s.GetString(80, text));
  EXPECT_FALSE(SetList(99, {"speed_camera"}));
  EXPECT_FALSE(SetList(95, {"a"}));
  EXPECT_EQ(before, FileBytes(path));
  // 57 (the saved trips) is read, never written.
  EXPECT_EQ(0, Int(57));

  // Before start-up and after shutdown every accessor refuses.
  CTQ7CommonUiSettings fresh;
  EXPECT_FALSE(fresh.GetInt(46, i));
  EXPECT_FALSE(fresh.SetInt(46, 1));
  EXPECT_FALSE(fresh.GetMinSafetyDistance(i));
  s.Uninitialize();
  EXPECT_FALSE(s.GetInt(46, i));
  EXPECT_FALSE(s.SetInt(46, 1));
}

TEST_F(SettingsStoreTest, RecentListsTakeNewItemsFirstAndKeepTen) {
  WriteFileText(path, "[DEFAULT]\r\nRECENTSEARCH=b<TQ7>c<TQ7>\r\nRECENTCITIES=Encamp<TQ7>Canillo\r\n");
  Start();
  // A last item without its separator is not read.
  EXPECT_EQ(std::vector<std::string>{"Encamp"}, List(97));
  EXPECT_TRUE(SetList(96, {"a", "B"}));
  EXPECT_EQ((std::vector<std::string>{"a", "B", "c"}), List(96));
  EXPECT_NE(std::string::npos, FileBytes(path).find("\r\nRECENTSEARCH=a<TQ7>B<TQ7>c<TQ7>\r\n"));
  // A separator inside an item would split it when read back: dropped.
  EXPECT_TRUE(SetList(98, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "1<TQ7>1"}));
  EXPECT_EQ((std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}), List(98));
  // An empty list clears the stored one.
  EXPECT_TRUE(SetList(97, {}));
  EXPECT_EQ(std::vector<std::string>{}, List(97));
  EXPECT_NE(std::string::npos, FileBytes(path).find("\r\nRECENTCITIES=\r\n"));
}

TEST_F(SettingsStoreTest, TheOldSpeedToleranceMovesOntoTheTwoNewOnes) {
  struct Case {
    const char* file;
    double old76, inside, outside;
    bool written;
  } cases[] = {
      {"ALARMSPEEDTHRESHOLD=10.0\r\n", -2147483648.0, 10.0, 10.0, true},
      {"ALARMSPEEDTHRESHOLD=10.0\r\nALARMSPEEDTHRESHOLDINSIDEBUILDUPAREAS=3.0\r\n", -2147483648.0, 3.0, 0.0, true},
      {"ALARMSPEEDTHRESHOLD=25.0\r\n", 25.0, 0.0, 0.0, false},
      {"ALARMSPEEDTHRESHOLD=-2147483648.0\r\n", -2147483648.0, 0.0, 0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string text = std::string("[DEFAULT]\r\n") + c.file + "MUTE=false\r\n";
    WriteFileText(path, text);
    Start();
    EXPECT_DOUBLE_EQ(c.old76, Double(76));
    EXPECT_DOUBLE_EQ(c.inside, Double(77));
    EXPECT_DOUBLE_EQ(c.outside, Double(78));
    const std::string after = FileBytes(path);
    if (c.written) {
      EXPECT_NE(std::string::npos, after.find("ALARMSPEEDTHRESHOLD=-2147483648.000000\r\n"));
      if (c.outside == 10.0)
        EXPECT_NE(std::string::npos, after.find("ALARMSPEEDTHRESHOLDOUTSIDEBUILDUPAREAS=10.000000\r\n"));
      else
        EXPECT_EQ(std::string::npos, after.find("OUTSIDEBUILDUPAREAS"));
    } else {
      EXPECT_EQ(text, after);
    }
    store.reset();
  }
}

TEST_F(SettingsStoreTest, TheWarningSoundsAreTheSoundFilesOfBothRoots) {
  for (const std::string& base : {phone, card}) {
    mkdir((base + "Data/Sounds").c_str(), 0755);
    WriteFileText(base + "Data/Sounds/speed_camera.mp3", "");
  }
  WriteFileText(phone + "Data/Sounds/speeding_warning.mp3", "");
  WriteFileText(card + "Data/Sounds/chime.mp3", "");
  WriteFileText(card + "Data/Sounds/notes.txt", "");
  Start();
  EXPECT_EQ((std::vector<std::string>{"chime", "speed_camera", "speeding_warning"}), List(99));
  // Asked again, the names are added to what the caller's list holds.
  list->Clear();
  list->Add(TStringImpl("mine"));
  ASSERT_TRUE(store->GetStringList(99, *list));
  EXPECT_EQ(4, list->Count());
}

TEST_F(SettingsStoreTest, AResetWritesTheDefaultsAndKeepsTheRecentSearches) {
  CTQ7CommonUiSettings& s = Start();
  ASSERT_TRUE(s.SetInt(46, 2));
  ASSERT_TRUE(s.SetString(88, TStringImpl("Encamp")));
  ASSERT_TRUE(s.SetDouble(69, 100.0));
  ASSERT_TRUE(SetList(96, {"Encamp"}));
  s.ResetToDefaults();
  EXPECT_EQ(9, Int(46));
  EXPECT_EQ("", String(88));
  EXPECT_DOUBLE_EQ(500.0, Double(69));
  EXPECT_EQ(std::vector<std::string>{"Encamp"}, List(96));
  const std::string after = FileBytes(path);
  for (const char* line : {"\r\nVOLUME=9\r\n", "\r\nLASTKNOWNPOSITION=\r\n", "\r\nSAFETYDISTANCE=500.000000\r\n",
                           "\r\nRECENTSEARCH=Encamp<TQ7>\r\n", "\r\nSIMULATIONSPEED=1\r\n", "\r\nFIRSTRUN=true\r\n"})
    EXPECT_NE(std::string::npos, after.find(line)) << line;
}

TEST_F(SettingsStoreTest, TheUnitSystemIsTheEnginesAndTheFirstLanguageMayChooseIt) {
  CTQ7CommonUiSettings& s = Start();
  tq7Api::ICommonSettings* common = m->GetCommonSettings();
  ASSERT_NE(nullptr, common);
  ASSERT_TRUE(s.SetInt(48, 2));
  EXPECT_EQ(2, common->GetUnitSystem());
  common->SetUnitSystem(1);
  EXPECT_EQ(1, Int(48));
  ASSERT_TRUE(s.SetInt(48, 0));
  EXPECT_EQ(0, common->GetUnitSystem());
  // The map cache is the engine's too; a negative size is refused.
  EXPECT_TRUE(s.SetInt(60, 2048));
  EXPECT_EQ(2048, common->GetMapCacheSize());
  EXPECT_TRUE(common->GetMapCacheSizeInUse());
  EXPECT_FALSE(s.SetInt(60, -1));
  EXPECT_EQ(2048, Int(60));

  // Before any interface language the voice is stored without a choice.
  EXPECT_FALSE(CTQ7CommonUiSettings::ApiLanguageSet());
  EXPECT_TRUE(s.SetString(82, TStringImpl("Automatic")));
  EXPECT_EQ("Automatic", String(82));
  // (Once at start-up, where the stored voice is applied, once for the set.)
  EXPECT_EQ(2, log().Count("TQ7CommonUiSettings::Voice(): API LANGUAGE NOT SET YET"));

  // The first language of the run: English of Great Britain gives miles and
  // yards, of the United States miles and feet, other regions nothing.
  CTQ7CommonUiUtil::Get()->SetFirstLanguage(true);
  EXPECT_FALSE(s.SetAPILanguage(TStringImpl("Klingon")));
  ASSERT_TRUE(s.SetAPILanguage(TStringImpl("English")));
  EXPECT_TRUE(CTQ7CommonUiSettings::ApiLanguageSet());
  tq7Api::ILanguage* language = nullptr;
  ASSERT_EQ(0, common->GetLanguage(language));
  const std::string region = language->GetRegionCode().GetStringA();
  language->Release();
  const int expected = region == "GBR" ? 1 : region == "USA" ? 2 : 0;
  EXPECT_EQ(expected, Int(48)) << region;
  EXPECT_EQ(1, log().Count("CTQ7CommonUiSettings::SetAPILanguage: languageCode = eng, languageRegion = " + region));
  // Only once per store.
  ASSERT_TRUE(s.SetInt(48, 0));
  ASSERT_TRUE(s.SetAPILanguage(TStringImpl("English")));
  EXPECT_EQ(0, Int(48));
  // The voice was chosen again for the language.
  EXPECT_LE(2, log().Count("TQ7CommonUiSettings::Voice(): Device UI language code = eng"));
}

// A recorded voice named by a path under another storage root is refused
// by the voice service and taken again under the data root of resource
// type 1, and stored so; a voice that is nowhere keeps the stored choice.
TEST_F(SettingsStoreTest, AVoiceOnAnotherRootIsTakenFromTheDataRootAndStoredSo) {
  CTQ7CommonUiSettings& s = Start();
  const std::string folder = s.DataRoots().type1 + "Data/AudioRes/";
  ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
  // A voice content file whose body is a sound bundle without sections.
  const std::string bundle = std::string("BD\0\0\0\0", 6) + std::string(8, '\0');
  WriteFileText(folder + "Anna_12.vox",
                shop_test::ContentFileBytes(4, bundle, shop_test::Record(shop_test::MonacoInfoText(), "InfoData")));
  ASSERT_TRUE(s.SetAPILanguage(TStringImpl("English")));
  const std::string elsewhere = "/media/old_card/Data/AudioRes/Anna_12.vox";
  ASSERT_TRUE(s.SetString(82, TStringImpl(elsewhere.c_str())));
  EXPECT_EQ(folder + "Anna_12.vox", String(82));
  EXPECT_TRUE(FileBytes(path).find("\r\nVOICELANGUAGE=" + folder + "Anna_12.vox\r\n") != std::string::npos);
  EXPECT_EQ(1, log().Count("TQ7CommonUiSettings::Voice(): Voice " + elsewhere + " set with return code -11"));
  EXPECT_EQ(1, log().Count("TQ7CommonUiSettings::Voice(): Voice " + folder + "Anna_12.vox set with return code 0"));
  tq7Api::IVoice* voice = nullptr;
  ASSERT_EQ(0, m->GetCommonSettings()->GetVoice(voice));
  ASSERT_NE(nullptr, voice);
  EXPECT_EQ(folder + "Anna_12.vox", Utf8(voice->GetPath()));
  EXPECT_EQ(tq7Api::IVoice::eHuman, voice->GetType());
  voice->Release();

  // Not under the data root either, or the best text-to-speech voice
  // without a text-to-speech player (no screen controller here): refused,
  // the stored voice stays.
  EXPECT_FALSE(s.SetString(82, TStringImpl("/media/old_card/Data/AudioRes/Bert_13.vox")));
  EXPECT_EQ(folder + "Anna_12.vox", String(82));
  EXPECT_FALSE(s.SetString(82, TStringImpl("Automatic_TTS")));
  EXPECT_EQ(folder + "Anna_12.vox", String(82));
  EXPECT_LE(2, log().Count("TQ7CommonUiSettings::Voice(): nTtsRes = -17, nTtsBestMatch = 0"));
}

TEST_F(SettingsStoreTest, TheScreenBoundsFollowTheUnitSystem) {
  CTQ7CommonUiSettings& s = Start();
  struct Case {
    int units, minDistance, maxDistance;
    double minHeight, maxHeight;
  } cases[] = {{0, 50, 1000, 0.5, 4.0}, {1, 55, 1094, 0.5468, 4.3744}, {2, 164, 3281, 1.6404, 13.1232}};
  for (const Case& c : cases) {
    ASSERT_TRUE(s.SetInt(48, c.units));
    int lo = 0, hi = 0;
    double hlo = 0, hhi = 0;
    EXPECT_TRUE(s.GetMinSafetyDistance(lo) && s.GetMaxSafetyDistance(hi));
    EXPECT_TRUE(s.GetMinCameraHeight(hlo) && s.GetMaxCameraHeight(hhi));
    EXPECT_EQ(c.minDistance, lo);
    EXPECT_EQ(c.maxDistance, hi);
    EXPECT_DOUBLE_EQ(c.minHeight, hlo);
    EXPECT_DOUBLE_EQ(c.maxHeight, hhi);
  }
}

}  // namespace

namespace {

TEST_F(SettingsStoreTest, DistancesAndSpeedsAreShownInTheUnitSystemAndKeptInMetresAndKmh) {
  CTQ7CommonUiSettings& s = Start();
  struct Case {
    int units, id;
    double shown, stored, readBack;
  } cases[] = {
      {2, 69, 3281, 1000.0, 3281},     {2, 69, 100, 50.0, 164},        {1, 69, 1000, 914.4, 1000},
      {0, 69, 20, 50.0, 50},           {0, 69, 700.4, 700.4, 700},     {2, 77, 10, 16.093, 10},
      {0, 77, 25, 20.0, 20},           {0, 78, -7.4, -5.0, -5},        {0, 78, 2.5, 2.5, 3},
      {0, 77, -2.5, -2.5, -3},         {1, 78, -10, -5.0, -3},
  };
  const char* keys[] = {"SafetyDistance", "CameraHeight", "AlarmSpeedThresholdInsideBuildUpAreas",
                        "AlarmSpeedThresholdOutsideBuildUpAreas"};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "units " << c.units << " id " << c.id << " shown " << c.shown);
    ASSERT_TRUE(s.SetInt(48, c.units));
    ASSERT_TRUE(s.SetDouble(c.id, c.shown));
    const char* key = keys[c.id == 69 ? 0 : (c.id == 72 ? 1 : (c.id == 77 ? 2 : 3))];
    EXPECT_NEAR(c.stored, s.GetRawDouble(TStringImpl(key), -1.0), 1e-6);
    EXPECT_NEAR(c.readBack, Double(c.id), 1e-9);
  }
}

TEST_F(SettingsStoreTest, SomeIntsAreBoundedAndTheTrafficIntervalIsNotTheStoresToChange) {
  CTQ7CommonUiSettings& s = Start();
  EXPECT_TRUE(s.SetInt(65, 0));
  EXPECT_EQ(1, Int(65));
  EXPECT_TRUE(s.SetInt(65, 15));
  EXPECT_EQ(10, Int(65));
  EXPECT_TRUE(s.SetInt(48, 5));
  EXPECT_EQ(0, Int(48));
  const std::string before = FileBytes(path);
  EXPECT_FALSE(s.SetInt(56, 3));
  EXPECT_FALSE(s.SetInt(56, 0));
  // Stored as it was (no traffic feature runs here: a read answers it).
  EXPECT_EQ(2, Int(56));
  EXPECT_EQ(before, FileBytes(path));
}

}  // namespace

namespace {

// The POI categories of the common UI's category helper, one flag each:
// shown when the category's id is below the category count, unless
// "ShowPois" holds a flag for every category.
TEST_F(SettingsStoreTest, ThePoiCategoriesStartFromTheirIdsOrTheStoredFlags) {
  CTQ7CommonUiSettings& s = Start();
  tq7Api::ITQ7PoiCategories* set = nullptr;
  ASSERT_TRUE(s.GetPoiCategories(93, set));
  ASSERT_NE(nullptr, set);
  const tq7Api::IList<tq7Api::ILandmarkCategory>* categories = set->GetCategories();
  ASSERT_NE(nullptr, categories);
  const int n = categories->Count();
  ASSERT_GT(n, 2) << "the edition's POI categories";
  std::string expected;
  for (int i = 0; i < n; ++i) {
    const bool below = categories->GetAt(i)->GetId() < uint32(n);
    EXPECT_EQ(below, set->IsVisible(i)) << i;
    expected += below ? "1<TQ7>" : "0<TQ7>";
  }
  // The other two sets start hidden; ids outside the sets have none.
  for (int id : {92, 94}) {
    tq7Api::ITQ7PoiCategories* other = nullptr;
    ASSERT_TRUE(s.GetPoiCategories(id, other)) << id;
    for (int i = 0; i < n; ++i) EXPECT_FALSE(other->IsVisible(i)) << id << " " << i;
  }
  tq7Api::ITQ7PoiCategories* none = nullptr;
  EXPECT_FALSE(s.GetPoiCategories(91, none));
  EXPECT_FALSE(s.GetPoiCategories(95, none));
  EXPECT_EQ(nullptr, none);

  // Setting a flag: its own value when it is already so, the flag count
  // for an index outside them (a negative one too).
  set->SetVisible(false, 0);
  EXPECT_EQ(0, set->SetVisible(false, 0)) << "already hidden: its flag";
  EXPECT_EQ(0, set->SetVisible(true, 0)) << "a change";
  EXPECT_TRUE(set->IsVisible(0));
  EXPECT_EQ(1, set->SetVisible(true, 0)) << "already shown: its flag";
  EXPECT_EQ(n, set->SetVisible(false, n + 8));
  EXPECT_EQ(n, set->SetVisible(false, -1));
  EXPECT_FALSE(set->IsVisible(-1));
  EXPECT_FALSE(set->IsVisible(n));
  // No map service is attached to take the flags: nothing is written.
  const std::string before = FileBytes(path);
  EXPECT_FALSE(s.SavePoiCategories(93));
  EXPECT_EQ(before, FileBytes(path));
  store.reset();

  // Stored flags for every category are taken; a count that differs is not.
  std::string stored;
  for (int i = 0; i < n; ++i) stored += i % 2 ? "1<TQ7>" : "0<TQ7>";
  WriteFileText(path, "[DEFAULT]\r\nSHOWPOIS=" + stored + "\r\n");
  CTQ7CommonUiSettings& again = Start();
  ASSERT_TRUE(again.GetPoiCategories(93, set));
  for (int i = 0; i < n; ++i) EXPECT_EQ(i % 2 == 1, set->IsVisible(i)) << i;
  store.reset();
  WriteFileText(path, "[DEFAULT]\r\nSHOWPOIS=" + stored.substr(0, stored.size() - 6) + "\r\n");
  CTQ7CommonUiSettings& third = Start();
  ASSERT_TRUE(third.GetPoiCategories(93, set));
  std::string flags;
  for (int i = 0; i < n; ++i) flags += set->IsVisible(i) ? "1<TQ7>" : "0<TQ7>";
  EXPECT_EQ(expected, flags) << "one flag fewer than categories: the defaults";
}

TEST_F(SettingsStoreTest, WithoutTheEngineTheStoreDoesNotStart) {
  m->Release(list);
  list = nullptr;
  ASSERT_EQ(1, Release());
  CTQ7CommonUiSettings s;
  EXPECT_FALSE(s.Initialize());
  EXPECT_FALSE(s.IsInitialized());
  int v = 0;
  EXPECT_FALSE(s.GetInt(46, v));
  EXPECT_FALSE(s.SaveViewState());
  EXPECT_EQ("", FileBytes(path));
}

}  // namespace
