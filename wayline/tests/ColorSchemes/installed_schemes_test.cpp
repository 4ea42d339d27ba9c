// The installed colour-schemes list over a folder of (empty) scheme files:
// order, display names, the default file, reloads after changes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Engine/ColorSchemeRes/ListInstalledColorSchemes.h"
#include "Engine/StringRes/StringResourceManager.h"
#include "Platform/platform_fixture.h"
#include "support/langz_writer.h"

namespace {

using testing_platform::PlatformTest;
namespace fs = std::filesystem;


// Cuts each character to one byte, so only ASCII text compares correctly, which holds for the
// names and temporary paths used here. A null pointer gives an empty string.
std::string Narrow(const wchar* w) {
  std::string s;
  for (; w && *w; ++w) s += char(*w);
  return s;
}

class ColorSchemesTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // mkdtemp writes the unique name into this array and returns a pointer to it, so the pattern
    // must be a writable local and is copied into the std::string.
    char pattern[] = "/tmp/schemes_XXXXXX";
    dir = mkdtemp(pattern);
    // The interface strings: an English language file whose engine string 3
    // names the built-in scheme.
    char langPattern[] = "/tmp/scheme_strings_XXXXXX";
    langDir = mkdtemp(langPattern);
    wayline_test::LangWriter english = wayline_test::Numbered("eng", u"English", 0, "e");
    english.strings[3] = u"Standard";
    wayline_test::WriteFile(langDir + "/eng.langz", english.Build());
    const std::string folder = langDir + "/";
    const std::u16string wide(folder.begin(), folder.end());
    ASSERT_TRUE(strings.SetLanguageFolder(wide.c_str()));
  }
  void TearDown() override {
    // The list was given a pointer to the strings member, so it goes first, while the strings and
    // the platform are still up.
    if (list) list->Destroy();
    fs::remove_all(dir);
    fs::remove_all(langDir);
    PlatformTest::TearDown();
  }
  // The folder must exist: fopen would return null without it, and fclose may not be given null.
  void Touch(const std::string& name) { std::fclose(std::fopen((dir + "/" + name).c_str(), "w")); }
  // Only creates the list. Each test calls Reload itself, after placing its files.
  void MakeList() {
    tq7PWString folder;
    folder.AssignUTF8(dir.c_str());  // no '/' at the end: the list adds it
    list = CInstalledColorSchemesList::Create(folder, &strings);
    ASSERT_NE(nullptr, list);
  }
  std::string Names() {
    std::string s;
    // Reads through the const base interface, because GetAt on the list object itself returns
    // null.
    const tq7Api::IList<tq7ApiImpl::TStringImpl>& names = *list;
    for (uint32 i = 0; i < names.GetCount(); ++i) s += (i ? "|" : "") + Narrow(names.GetAt(i)->GetBuffer());
    return s;
  }

  std::string dir, langDir;
  CStringResourceManager strings{0};
  CInstalledColorSchemesList* list = nullptr;
};

TEST_F(ColorSchemesTest, OnlyTheDefaultFileGivesTheBuiltInSchemeAndTheDefaultPath) {
  // The odd capitals check that the default file is recognised whatever its case, and that the
  // default path keeps the spelling found on disk.
  Touch("dEfault.lgd");
  MakeList();
  EXPECT_EQ(dir + "/", Narrow(list->GetFolder().GetString()));
  EXPECT_TRUE(list->Reload());
  EXPECT_EQ("Standard", Names());
  EXPECT_EQ(dir + "/dEfault.lgd", Narrow(list->GetDefaultPath().GetString()));
  EXPECT_EQ("", Narrow(list->GetPath(0)));
}

TEST_F(ColorSchemesTest, FilesListInCodeUnitOrderWithTheirShortNames) {
  // Names end at the first dot, so "Night.v2.lgd" shows as "Night". "notes.txt" and "Zed.lgd.bak"
  // lack the .lgd ending and are left out, and "Default.lgd" gets no entry of its own. Capitals
  // sort first: A (65), N (78), b (98).
  for (const char* f : {"b.lgd", "Night.v2.lgd", "A.lgd", "Default.lgd", "notes.txt", "Zed.lgd.bak"}) Touch(f);
  MakeList();
  EXPECT_TRUE(list->Reload());
  EXPECT_EQ("Standard|A|Night|b", Names());
  EXPECT_EQ(dir + "/Night.v2.lgd", Narrow(list->GetPath(2)));
  tq7ApiImpl::TStringImpl copy;
  EXPECT_EQ(0, list->CopyAt(copy, 3));
  EXPECT_EQ("b", Narrow(copy.GetBuffer()));
  // the list is read-only from outside
  tq7ApiImpl::TStringImpl item("x");
  EXPECT_EQ(-4, list->Add(item));
  EXPECT_EQ(-4, list->Insert(item, 1));
  EXPECT_EQ(-4, list->Remove(1));
  EXPECT_EQ(-4, list->Assign(*list));
  EXPECT_EQ(nullptr, list->AddNew());
  EXPECT_EQ(nullptr, list->GetAt(1));  // names only through the read-only list
  // Has no effect: the built-in scheme and the three files still make 4.
  list->Clear();
  EXPECT_EQ(4u, list->GetCount());
}

TEST_F(ColorSchemesTest, ReloadFollowsDeletionsAndNewFiles) {
  for (const char* f : {"a.lgd", "b.lgd", "c.lgd"}) Touch(f);
  MakeList();
  ASSERT_TRUE(list->Reload());
  fs::remove(dir + "/b.lgd");
  Touch("Ab.lgd");
  Touch("d.lgd");
  EXPECT_TRUE(list->Reload());
  // "Ab" goes before "a" because A is 65 and a is 97, so new files are merged in by order and not
  // appended.
  EXPECT_EQ("Standard|Ab|a|c|d", Names());
  EXPECT_TRUE(list->Reload());  // nothing new: unchanged
  EXPECT_EQ("Standard|Ab|a|c|d", Names());
}

TEST_F(ColorSchemesTest, EmptyOrMissingFolderLogsAndKeepsTheList) {
  Touch("a.lgd");
  MakeList();
  ASSERT_TRUE(list->Reload());
  fs::remove(dir + "/a.lgd");
  EXPECT_FALSE(list->Reload());
  EXPECT_EQ(1, log->Count(("No color schemes found in '" + dir + "/'!").c_str()));
  // The deleted file's name stays, since a failed reload leaves the previous entries untouched.
  EXPECT_EQ("Standard|a", Names());
  fs::remove_all(dir);
  EXPECT_FALSE(list->Reload());
  EXPECT_EQ("Standard|a", Names());
}

}  // namespace
