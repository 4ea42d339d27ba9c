// The string resources manager over a temporary application root: language
// files are written into "<root>/Data/StringRes/", the exclusion list into
// "<root>/Languages.ini".
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Engine/StringRes/StringResourceManager.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "Engine/ApiImpl/Values/ISOCode.h"
#include "support/capture_log.h"
#include "support/langz_writer.h"
#include "support/strings_loaded_counter.h"

namespace {

namespace fs = std::filesystem;
using wayline_test::kEngineStringCount;
using wayline_test::LangWriter;
using wayline_test::Numbered;

// Some lookups of the manager return null, such as a country name for an unknown code. The marker
// text keeps that apart from "ERROR" and from an empty string.
std::string Narrow(const wchar* s) {
  if (!s) return "(null)";
  std::string out;
  for (; *s; ++s) out.push_back(char(*s));
  return out;
}

// One unit per byte, so the temporary path has to be ASCII for the manager to find its folder.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

using CountingListener = wayline_test::StringsLoadedCounter;

class StringResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, tq7Platform::Init(0));
    tq7Platform::Get()->GetLogger()->SetHook(&log);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Test name and process id together keep tests that run at the same time out of each other's
    // folders.
    root = fs::path(::testing::TempDir()) / (std::string("strres_") + info->name() + "_" + std::to_string(getpid()));
    // A process id can come round again, so whatever an earlier aborted run left under this name
    // is cleared first.
    fs::remove_all(root);
    fs::create_directories(root / "Data" / "StringRes");
    const std::u16string wroot = Wide(root.string());
    tq7PSystem::Get()->SetPaths(wroot.c_str(), uint32(wroot.size()), false, nullptr, 0, false);
    // The folder carries a trailing slash, while the root above is passed without one.
    folder = Wide((root / "Data" / "StringRes").string() + "/");
  }
  void TearDown() override {
    // The logger lets go of the member log first; the folder is deleted last, when the platform is
    // down.
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    tq7Platform::Shutdown(0);
    fs::remove_all(root);
  }
  // Returns the full path because tests look for it in the log and use it to remove the file
  // again.
  std::string Put(const std::string& name, const LangWriter& w) {
    const std::string path = (root / "Data" / "StringRes" / name).string();
    wayline_test::WriteFile(path, w.Build());
    return path;
  }
  // The list is stored as UTF-16, two bytes per unit. A byte order mark is not added here; a test
  // that wants one puts it into the text.
  void PutIni(const std::u16string& text) {
    std::vector<uint8> bytes;
    for (wchar c : text) wayline_test::Put16(bytes, c);
    wayline_test::WriteFile((root / "Languages.ini").string(), bytes);
  }
  // The three-language folder: German, English (the wanted default) and French.
  void PutThree() {
    Put("a_deu.langz", Numbered("deu", u"Deutsch", 20, "de"));
    Put("b_eng.langz", Numbered("eng", u"English", 20, "en"));
    Put("c_fra.langz", Numbered("fra", u"Fran\u00E7ais", 20, "fr"));
  }
  std::vector<std::string> Names(CStringResourceManager& m) {
    std::vector<std::string> out;
    // The index stays below the count, so the returned pointer is not null here.
    for (int32 i = 0; i < m.GetAvailableCount(); ++i) out.push_back(Narrow(m.GetAvailableLanguageName(i)->GetBuffer()));
    return out;
  }

  wayline_test::CaptureLog log;
  fs::path root;
  std::u16string folder;
};

// File names and language names sort differently on purpose: a_eng comes first as a file, but
// "Deutsch" is first in the list of names.
TEST_F(StringResourceTest, FolderLoadsEnglishAndListsLanguagesByName) {
  Put("c_fra.langz", Numbered("fra", u"Fran\u00E7ais", 20, "fr"));
  Put("a_eng.langz", Numbered("eng", u"English", 20, "en"));
  Put("b_deu.langz", Numbered("deu", u"Deutsch", 20, "de"));
  // A file without the language extension must neither be listed nor refused with a message.
  std::ofstream((root / "Data" / "StringRes" / "notes.txt").string()) << "not a language";
  CStringResourceManager m(0);
  CountingListener listener;
  m.AddListener(&listener);
  EXPECT_EQ("ERROR", Narrow(m.GetString(3)));
  EXPECT_EQ("ERROR", Narrow(m.GetLocalizedString(5)));
  ASSERT_TRUE(m.SetLanguageFolder(folder.c_str()));
  // Setting the folder chooses and loads in one step, and listeners hear of it once.
  EXPECT_EQ(1, listener.calls);
  EXPECT_EQ("English", Narrow(m.GetLanguage().name.GetString()));
  EXPECT_EQ((root / "Data" / "StringRes" / "a_eng.langz").string(), Narrow(m.GetLanguage().path.GetString()));
  // Ids: up to 1,000,000 interface strings after the engine's, then engine entries.
  EXPECT_EQ("en 1213", Narrow(m.GetLocalizedString(5)));
  // Numbered gives every string its prefix and its table index, so the text tells which entry was
  // read: interface id 5 is entry 1208 + 5 = 1213, and id 1000007 is entry 7.
  EXPECT_EQ("en 7", Narrow(m.GetLocalizedString(1000007)));
  EXPECT_EQ("en 7", Narrow(m.GetString(7)));
  // Entries run from 0 to 1227, so 1208 + 20 = 1228 is the first index outside.
  EXPECT_EQ("", Narrow(m.GetString(kEngineStringCount + 20)));  // beyond the table

  // The literal is split because a hex escape takes in every hex digit that follows: the "a" of
  // "ais" would otherwise become part of \xE7.
  EXPECT_EQ((std::vector<std::string>{"Deutsch", "English", "Fran\xE7"
                                      "ais"}),
            Names(m));
  ASSERT_EQ(3, m.GetIsoLanguages().GetCount());
  // The ISO list runs parallel to the names, so index 0 is German here too.
  EXPECT_EQ("deu-ZZZ-Latn", Narrow(m.GetIsoLanguages().GetAt(0).GetBuffer()));  // normalised
  TLanguageCode code;
  ASSERT_TRUE(m.GetAvailableLanguage(code, 2));
  EXPECT_EQ(TLanguageCode::Letters("fra"), code.language);

  // Outside the list: the assertion is logged, nothing is returned.
  log.lines.clear();
  // The three accessors fail in their own ways: a null pointer, false, and an empty string.
  EXPECT_EQ(nullptr, m.GetAvailableLanguageName(3));
  EXPECT_FALSE(m.GetAvailableLanguage(code, -1));
  EXPECT_EQ("", Narrow(m.GetIsoLanguages().GetAt(7).GetBuffer()));
  // The expected text is the asserted condition itself, so renaming its variables in the manager
  // changes what has to be written here.
  EXPECT_EQ(3, log.CountLevel(TQ7_LOG_ERROR, "aIndex >= 0 && aIndex < (int32)iAvailableLanguages.size()"));

  // Choosing another language; the same one again loads nothing.
  ASSERT_TRUE(m.SelectLanguage(TLanguageCode("fra")));
  EXPECT_EQ("fr 1213", Narrow(m.GetLocalizedString(5)));
  EXPECT_EQ(2, listener.calls);
  // The code in use is recognised, the call succeeds without loading, and the listener count stays
  // at 2.
  EXPECT_TRUE(m.SelectLanguage(m.GetLanguage().code));
  EXPECT_EQ(2, listener.calls);
  m.RemoveListener(&listener);
  // German really is loaded, as the text below shows, so the unchanged count can only come from
  // the removed listener.
  ASSERT_TRUE(m.SelectLanguage(TLanguageCode("deu")));
  EXPECT_EQ(2, listener.calls);
  EXPECT_EQ("de 7", Narrow(m.GetString(7)));
}

TEST_F(StringResourceTest, OnlyFileIsTakenWhenNothingMatchesBetter) {
  Put("deu.langz", Numbered("deu", u"Deutsch", 3, "de"));
  CStringResourceManager m(0);
  ASSERT_TRUE(m.SetLanguageFolder(folder.c_str()));
  // Interface id 0 is the first entry after the engine's 1208.
  EXPECT_EQ("de 1208", Narrow(m.GetLocalizedString(0)));
  EXPECT_EQ(TLanguageCode::Letters("deu"), m.GetLanguage().code.language);
  // A later file replaces the first only with a higher score.
  Put("eng_gbr.langz", [] {
    LangWriter w = Numbered("eng", u"English (UK)", 3, "gb");
    w.region = "GBR";
    return w;
  }());
  Put("eng_usa.langz", [] {
    LangWriter w = Numbered("eng", u"English (US)", 3, "us");
    w.region = "USA";
    return w;
  }());
  // The two English files were added after the folder was set; the refresh brings them into the
  // list.
  m.RefreshAvailableLanguages();
  EXPECT_EQ(3, m.GetAvailableCount());
  // Both files share the language code, so the region has to decide. Asking for each in turn rules
  // out that one of them wins by its place in the folder.
  ASSERT_TRUE(m.SelectLanguage(TLanguageCode("eng-USA")));
  EXPECT_EQ("us 1", Narrow(m.GetString(1)));
  ASSERT_TRUE(m.SelectLanguage(TLanguageCode("eng-GBR")));
  EXPECT_EQ("gb 1", Narrow(m.GetString(1)));
}

TEST_F(StringResourceTest, BrokenFilesAreSkippedWithTheirMessages) {
  const struct {
    const char* name;
    void (*change)(LangWriter&);
    const char* message;
  } cases[] = {
      {"sig.langz", [](LangWriter& w) { w.signature = "TQ7-LANX"; }, "TQ7-LANG signature not found"},
      {"v13.langz", [](LangWriter& w) { w.minor = 3; }, "Version 1.3 not supported. Must be 1.4"},
      {"count.langz", [](LangWriter& w) { w.engineCount = 1209; }, "Expected 1208 strings for engine, found 1209"},
      {"check.langz", [](LangWriter& w) { w.engineCheck = 12; }, "for engine, found 12"},
      {"name0.langz", [](LangWriter& w) { w.nameLength = 0; }, nullptr},
      {"name300.langz", [](LangWriter& w) { w.nameLength = 300; }, nullptr},
      {"nameneg.langz", [](LangWriter& w) { w.nameLength = -2; }, nullptr},
      {"unterminated.langz", [](LangWriter& w) { w.nameLength = int32(w.name.size()); }, nullptr},
  };
  // Each broken file is alone in the folder and removed at the end of its round, so no valid file
  // can be chosen and the logged lines belong to one case.
  for (const auto& c : cases) {
    LangWriter w = Numbered("eng", u"English", 2, "x");
    c.change(w);
    const std::string path = Put(c.name, w);
    log.lines.clear();
    CStringResourceManager m(0);
    EXPECT_FALSE(m.SetLanguageFolder(folder.c_str())) << c.name;
    EXPECT_FALSE(m.IsLoaded()) << c.name;
    // The name-length cases have no message of their own; they are recognised by the line with the
    // path, which is checked for all cases.
    if (c.message) {
      EXPECT_EQ(2, log.CountLevel(TQ7_LOG_ERROR, c.message)) << c.name;  // choice and listing
    }
    // The file is opened twice, once for the choice and once for the listing, and the path is
    // logged both times.
    EXPECT_EQ(2, log.CountLevel(TQ7_LOG_ERROR, ("while reading " + path).c_str())) << c.name;
    EXPECT_EQ("ERROR", Narrow(m.GetLocalizedString(1)));
    // SWZ is a known country code. Without a table it gives "ERROR", not the null pointer that an
    // unknown code gives.
    EXPECT_EQ("ERROR", Narrow(m.GetCountryName(int32(TLanguageCode::Letters("SWZ")))));
    fs::remove(path);
  }
}

TEST_F(StringResourceTest, DamagedTableIsAFailedChoice) {
  LangWriter w = Numbered("eng", u"English", 2, "x");
  // Only the packed stream is damaged. The header stays valid, so the file can still be chosen and
  // fails later, when its table is unpacked.
  w.corruptStream = true;
  Put("eng.langz", w);
  CStringResourceManager m(0);
  CountingListener listener;
  m.AddListener(&listener);
  // The file is installed, but its table cannot be used.
  EXPECT_TRUE(m.SetLanguageFolder(folder.c_str()));
  EXPECT_FALSE(m.SelectLanguage(TLanguageCode("eng")));
  EXPECT_FALSE(m.IsLoaded());
  // Listeners are called for both attempts although neither ends with a table, so a listener
  // cannot take the call as proof of loaded strings.
  EXPECT_EQ(2, listener.calls);
  EXPECT_EQ(2, log.CountLevel(TQ7_LOG_ERROR, "while uncompressing data"));
  EXPECT_EQ("ERROR", Narrow(m.GetString(0)));
}

TEST_F(StringResourceTest, RequiredInterfaceStringsChooseTheFile) {
  // The two files differ in count, 499 against 500, and share check value 9, so first the count
  // and later the check can decide alone.
  LangWriter eng = Numbered("eng", u"English", 499, "en");
  eng.uiCheck = 9;
  Put("eng.langz", eng);
  LangWriter deu = Numbered("deu", u"Deutsch", 500, "de");
  deu.uiCheck = 9;
  Put("deu.langz", deu);
  CStringResourceManager m(0);
  ASSERT_TRUE(m.SetLanguageFolder(folder.c_str()));
  EXPECT_EQ("en 0", Narrow(m.GetString(0)));
  // The answer is about the file now loaded: English has 499 strings, so it is false. The demand
  // is kept all the same and filters the refresh below.
  EXPECT_FALSE(m.SetExpectedUIStrings(500, 9));
  m.RefreshAvailableLanguages();
  EXPECT_EQ(std::vector<std::string>{"Deutsch"}, Names(m));
  // A single line covers both calls above, the changed demand and the refresh.
  EXPECT_EQ(1, log.CountLevel(TQ7_LOG_ERROR, "Expected 500 strings for UI, found 499"));
  // Setting the same folder again repeats the choice. English no longer qualifies, so German
  // replaces it.
  ASSERT_TRUE(m.SetLanguageFolder(folder.c_str()));
  EXPECT_EQ("de 0", Narrow(m.GetString(0)));
  EXPECT_TRUE(m.SetExpectedUIStrings(500, 9));
  // German meets the count but carries check 9, so a demand for 10 fails.
  EXPECT_FALSE(m.SetExpectedUIStrings(500, 10));
  // With check 10 required no file is left.
  EXPECT_FALSE(m.SetLanguageFolder(folder.c_str()));
  // A choice that finds no file also drops the German table that was loaded before.
  EXPECT_EQ("ERROR", Narrow(m.GetString(0)));
}

TEST_F(StringResourceTest, ExclusionListAndFolderChecks) {
  PutThree();
  // The two entries differ in form, one with a closing bar and one with an empty first field; both
  // must lead to the file name.
  PutIni(u"\xFEFF"
         u"deu; | a_deu.langz |\r\n"
         u"fra;||  c_fra.langz  \r\n");
  CStringResourceManager m(0);
  ASSERT_TRUE(m.SetLanguageFolder(folder.c_str()));
  EXPECT_EQ(std::vector<std::string>{"English"}, Names(m));
  // The excluded German file is out of reach, so the best remaining one is used. True means that a
  // language is in use, not that it is the one asked for.
  ASSERT_TRUE(m.SelectLanguage(TLanguageCode("deu")));
  EXPECT_EQ("en 3", Narrow(m.GetString(3)));

  // A folder that cannot be listed, and one longer than 257 units.
  const std::u16string missing = folder + u"missing/";
  // A second manager keeps the failures below away from the one that has English loaded.
  CStringResourceManager n(0);
  EXPECT_FALSE(n.SetLanguageFolder(missing.c_str()));
  // Choice and listing each try the folder, hence two lines.
  EXPECT_EQ(2, log.CountLevel(TQ7_LOG_ERROR, "Invalid path with installed languages="));
  const std::u16string longest(257, u'a'), tooLong(258, u'a');
  // 258 units are refused before the folder is stored. 257 units are accepted as a path, and that
  // call fails only because no such folder can be listed; the GetFolder checks show the
  // difference.
  EXPECT_FALSE(n.SetLanguageFolder(tooLong.c_str()));
  EXPECT_TRUE(n.GetFolder() == missing);  // refused, the folder is kept
  EXPECT_FALSE(n.SetLanguageFolder(longest.c_str()));
  EXPECT_TRUE(n.GetFolder() == longest);
}

TEST_F(StringResourceTest, DirectionFilter) {
  PutThree();
  Put("d_ara.langz", [] {
    LangWriter w = Numbered("ara", u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629", 1, "ar");
    w.scriptCode = "Arab";
    return w;
  }());
  // The constructor argument filters by writing direction: 0 takes all four files, 1 the three
  // left-to-right ones, 2 just the Arabic one.
  CStringResourceManager all(0), ltr(1), rtl(2);
  ASSERT_TRUE(all.SetLanguageFolder(folder.c_str()));
  ASSERT_TRUE(ltr.SetLanguageFolder(folder.c_str()));
  ASSERT_TRUE(rtl.SetLanguageFolder(folder.c_str()));
  EXPECT_EQ(4, all.GetAvailableCount());
  EXPECT_EQ(3, ltr.GetAvailableCount());
  ASSERT_EQ(1, rtl.GetAvailableCount());
  EXPECT_EQ("ar 2", Narrow(rtl.GetString(2)));  // the only file it accepts
  // Asking the left-to-right manager for Arabic still succeeds, but with one of its own files, so
  // only the text shows that the filter held.
  ASSERT_TRUE(ltr.SelectLanguage(TLanguageCode("ara")));
  EXPECT_NE("ar 2", Narrow(ltr.GetString(2)));
}

TEST_F(StringResourceTest, LanguageAndCountryNames) {
  PutThree();
  CStringResourceManager m(0);
  const tq7ApiImpl::CLanguageImpl german("deu", "DEU"), italian("ita", ""), unknown("xyz", "");
  // Whether the code is known is decided without a table: a known language gives "ERROR" until one
  // is loaded, an unknown one gives "Unknown" before and after.
  EXPECT_EQ("ERROR", Narrow(m.GetLanguageName(german).GetBuffer()));  // no table yet
  EXPECT_EQ("Unknown", Narrow(m.GetLanguageName(unknown).GetBuffer()));
  ASSERT_TRUE(m.SetLanguageFolder(folder.c_str()));
  // The number is the table entry that holds the name: 899 for German, read from the English file
  // in use.
  EXPECT_EQ("en 899", Narrow(m.GetLanguageName(german).GetBuffer()));
  EXPECT_EQ("Unknown", Narrow(m.GetLanguageName(unknown).GetBuffer()));
  // The installed German file gives its own name; Italian is not installed.
  EXPECT_EQ("Deutsch", Narrow(m.GetLanguageDisplayName(german).GetBuffer()));
  // No installed file can supply its own name for Italian, so the name comes from entry 907 of the
  // loaded table.
  EXPECT_EQ("en 907", Narrow(m.GetLanguageDisplayName(italian).GetBuffer()));

  // Unknown countries give a null pointer, unlike unknown languages, so callers have to test for
  // it.
  EXPECT_EQ(nullptr, m.GetCountryName(int32(TLanguageCode::Letters("XYZ"))));
  // The first letter goes into the lowest byte: S is 0x53, W is 0x57 and Z is 0x5A, which together
  // make 0x5A5753.
  EXPECT_EQ(0x5A5753, int32(TLanguageCode::Letters("SWZ")));
  EXPECT_EQ("en 525", Narrow(m.GetCountryName(0x5A5753)));
  EXPECT_EQ("en 368", Narrow(m.GetCountryName(int32(TLanguageCode::Letters("DOM")))));
}

// Every code of the country table is an ISO 3166-1 alpha-3 code except three,
// each names its own entry, and the unused entries stay unused.
TEST_F(StringResourceTest, CountryTableAgainstIsoCodes) {
  const char* kIso = "/usr/share/iso-codes/json/iso_3166-1.json";
  std::ifstream in(kIso);
  // The list comes from the system's iso-codes package; where that is not installed the test is
  // skipped, not failed.
  if (!in) GTEST_SKIP() << kIso << " missing";
  const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // These three codes are in the manager's table but not in the ISO list, so they are added by
  // hand to be looked up with the others.
  std::set<std::string> codes = {"ANT", "FXX", "KOS"};
  for (size_t at = json.find("\"alpha_3\""); at != std::string::npos; at = json.find("\"alpha_3\"", at + 1)) {
    // The JSON is searched as text: from the key to the colon, then to the next quote. In
    // "alpha_3": "SWZ" that lands on S, and three letters are taken.
    const size_t open = json.find('"', json.find(':', at)) + 1;
    codes.insert(json.substr(open, 3));
  }
  // Guards the text search: with a changed file layout the set would stay nearly empty.
  ASSERT_GT(codes.size(), 240u);
  Put("eng.langz", Numbered("eng", u"English", 0, "e"));
  CStringResourceManager m(0);
  ASSERT_TRUE(m.SetLanguageFolder(folder.c_str()));
  std::set<std::string> entries;
  int found = 0;
  for (const std::string& code : codes) {
    const wchar* name = m.GetCountryName(int32(TLanguageCode::Letters(code.c_str())));
    // An ISO code that the table lacks is not an error here; the total below settles how many must
    // be present.
    if (!name) continue;
    ++found;
    entries.insert(Narrow(name));
  }
  EXPECT_EQ(246, found);  // the 245 rows and DOM
  // Names go into a set, and each holds its entry number. As many distinct names as hits means
  // that no two codes share an entry.
  EXPECT_EQ(246u, entries.size());
  for (const char* unused : {"e 388", "e 505", "e 510", "e 557"}) EXPECT_EQ(0u, entries.count(unused)) << unused;
  EXPECT_EQ(1u, entries.count("e 308"));
  EXPECT_EQ(1u, entries.count("e 561"));
}

}  // namespace
