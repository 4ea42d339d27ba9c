/*
 * Checks tq7PFolderData on real files in temporary folders: listing by pattern, sorting, finding
 * and erasing entries, reading sub-folders and merging two storage roots. The tests write small
 * files, set their times where an order or a merge depends on them, fill the object and compare
 * the names it lists. Names walks the object's own cursor and leaves it past the last entry, so a
 * test that wants the current entry afterwards has to rewind first.
 */
#include "Platform/Files/FolderData.h"
#include "files_fixture.h"

using namespace files_test;

namespace {

class FolderDataTest : public FilesTest {
 protected:
  std::vector<std::string> Names(tq7PFolderData& d) {
    std::vector<std::string> out;
    for (d.Rewind(); d.GetCurrentName(); d.Next()) out.push_back(N(d.GetCurrentName()));
    return out;
  }
  // A name without the prefix is kept whole, so an entry from an unexpected folder shows its full
  // path in the failure message.
  std::vector<std::string> Strip(const std::vector<std::string>& v, const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& s : v) out.push_back(s.compare(0, prefix.size(), prefix) == 0 ? s.substr(prefix.size()) : s);
    return out;
  }
};

TEST_F(FolderDataTest, ReadFolderListsMatchingRegularFilesAsFullPathsInGlobOrder) {
  // dir.map matches the pattern but is a directory, so it must be missing from the list.
  std::filesystem::create_directories(rootA + "m/dir.map");
  WriteText(rootA + "m/b.map", "bb");
  WriteText(rootA + "m/a.map", "a");
  WriteText(rootA + "m/c.cat", "c");
  SetMTime(rootA + "m/a.map", 1500000000);
  tq7PFolderData d(W(rootA + "m").c_str());  // the missing '/' is added
  EXPECT_EQ(rootA + "m/", N(d.GetFolder()));
  EXPECT_EQ(1, d.ReadFolder(u"*.map", false));
  EXPECT_EQ((std::vector<std::string>{rootA + "m/a.map", rootA + "m/b.map"}), Names(d));
  d.Rewind();
  // Times are in microseconds, so the file's seconds are multiplied by 1,000,000.
  EXPECT_EQ(1500000000ll * 1000000, d.GetCurrentTime()->GetValue());
  EXPECT_EQ(1u, d.GetCurrentSize());
  EXPECT_EQ(2u, d.GetSize(1));
  // With true the new matches are added to the 2 entries already held, which makes 3. With false,
  // below, the old entries go even though nothing matches.
  d.ReadFolder(u"*.cat", true);
  EXPECT_EQ(3u, d.GetEntryCount());
  d.ReadFolder(u"*.none", false);
  EXPECT_EQ(0u, d.GetEntryCount());
  EXPECT_EQ(nullptr, d.GetCurrentName());
  EXPECT_EQ(nullptr, d.GetCurrentTime());
  EXPECT_EQ(0u, d.GetCurrentSize());
  // On an empty list index 0 is already out of range; it gives null, as -1 does.
  EXPECT_EQ(nullptr, d.GetName(0));
  EXPECT_EQ(nullptr, d.GetTime(-1));
}

TEST_F(FolderDataTest, WildcardCharactersInTheFolderNameAreTakenLiterally) {
  // Read as a glob, maps[1] would match the folder maps1 and not itself, so y.map would be listed
  // in place of x.map.
  std::filesystem::create_directories(rootA + "maps[1]");
  std::filesystem::create_directories(rootA + "maps1");
  WriteText(rootA + "maps[1]/x.map", "1");
  WriteText(rootA + "maps1/y.map", "2");
  tq7PFolderData d(W(rootA + "maps[1]/").c_str());
  d.ReadFolder(u"*.map", false);
  EXPECT_EQ((std::vector<std::string>{rootA + "maps[1]/x.map"}), Names(d));
  // There is no folder named *, so the list stays empty; as a wildcard it would have found the
  // files of both folders.
  tq7PFolderData star(W(rootA + "*/").c_str());
  star.ReadFolder(u"*.map", false);
  EXPECT_EQ(0u, star.GetEntryCount());
}

TEST_F(FolderDataTest, FindEntryIgnoresCaseAndMatchesTheTime) {
  WriteText(rootA + "Map.MAP", "x");
  SetMTime(rootA + "Map.MAP", 1600000000);
  tq7PFolderData d(W(rootA).c_str());
  d.ReadFolder(u"*", false);
  std::string lower = rootA + "map.map";
  EXPECT_EQ(0, d.FindEntry(W(lower).c_str(), nullptr));
  // A null time matches on the name alone; a given time must match too, and 1 microsecond does
  // not.
  tq7PTime right(1600000000ll * 1000000), wrong(1);
  EXPECT_EQ(0, d.FindEntry(W(lower).c_str(), &right));
  EXPECT_EQ(-1, d.FindEntry(W(lower).c_str(), &wrong));
  EXPECT_EQ(-1, d.FindEntry(u"other", nullptr));
  d.EraseEntry(0);
  EXPECT_EQ(0u, d.GetEntryCount());
  d.EraseEntry(5);  // reported, nothing happens
  EXPECT_GE(Asserts("m_Entries.size()"), 1);
}

TEST_F(FolderDataTest, SortByEachKey) {
  WriteText(rootA + "a.txt", "");
  WriteText(rootA + "b.map", "");
  WriteText(rootA + "C.map", "");
  WriteText(rootA + "noext", "");
  SetMTime(rootA + "a.txt", 300);
  SetMTime(rootA + "b.map", 100);
  SetMTime(rootA + "C.map", 200);
  SetMTime(rootA + "noext", 400);
  tq7PFolderData d(W(rootA).c_str());
  struct Case {
    int32 direction, key;
    std::vector<std::string> order;
  };
  // Direction 1 sorts upwards, 2 and -1 downwards. Key 0 compares names without case: by plain
  // character codes C (67) would come before a (97). Key 2 compares times, here 100, 200, 300 and
  // 400.
  const Case cases[] = {
      {1, 0, {"a.txt", "b.map", "C.map", "noext"}},
      {2, 0, {"noext", "C.map", "b.map", "a.txt"}},
      {1, 2, {"b.map", "C.map", "a.txt", "noext"}},
      {-1, 2, {"noext", "a.txt", "C.map", "b.map"}},
      {1, 3, {"a.txt", "b.map", "C.map", "noext"}},
  };
  for (const Case& c : cases) {
    // Reading the folder again for each case drops the order the previous sort left behind.
    d.ReadFolder(u"*", false);
    d.Sort(0, c.direction, c.key, false);
    EXPECT_EQ(c.order, Strip(Names(d), rootA)) << c.direction << "/" << c.key;
  }
  d.ReadFolder(u"*.*", false);
  // Key 1 sorts by extension, so both map files come before a.txt, although a.txt is first by
  // name. The pattern *.* has left out noext.
  d.Sort(0, 1, 1, false);
  EXPECT_EQ((std::vector<std::string>{"b.map", "C.map", "a.txt"}), Strip(Names(d), rootA));
  d.Sort(0, 1, 4, false);
  EXPECT_GE(Asserts("false"), 1);
}

TEST_F(FolderDataTest, SameBaseNameSortsByTime) {
  WriteText(rootA + "x.map", "");
  WriteText(rootA + "x.cat", "");
  SetMTime(rootA + "x.map", 10);
  SetMTime(rootA + "x.cat", 20);
  tq7PFolderData d(W(rootA).c_str());
  d.ReadFolder(u"*", false);
  // By full name x.cat would come first. Key 3 sees the same base name twice and falls back to the
  // time, 10 before 20.
  d.Sort(0, 1, 3, false);
  EXPECT_EQ((std::vector<std::string>{"x.map", "x.cat"}), Strip(Names(d), rootA));
}

TEST_F(FolderDataTest, ReadTreeHoldsTheFolderAndItsDirectSubFolders) {
  std::filesystem::create_directories(rootA + "t/s1/deep");
  std::filesystem::create_directories(rootA + "t/s2");
  WriteText(rootA + "t/top.map", "");
  WriteText(rootA + "t/s1/one.map", "");
  WriteText(rootA + "t/s1/deep/deeper.map", "");
  WriteText(rootA + "t/s2/two.txt", "");
  tq7PFolderData d(W(rootA + "t").c_str());
  ASSERT_TRUE(d.ReadTree(u"*.map", true));
  d.Sort(1, 1, 0, true);
  // A list reaches one level down: deeper.map is missing here but appears in the list of s1, whose
  // direct sub-folder holds it.
  EXPECT_EQ((std::vector<std::string>{"s1/one.map", "top.map"}), Strip(Names(d), rootA + "t/"));
  ASSERT_EQ(2u, d.GetChildCount());
  tq7PFolderData* s1 = d.GetChild(0);
  EXPECT_EQ(rootA + "t/s1/", N(s1->GetFolder()));
  EXPECT_EQ((std::vector<std::string>{"deep/deeper.map", "one.map"}), Strip(Names(*s1), rootA + "t/s1/"));
  EXPECT_EQ(1u, s1->GetChildCount());
  // two.txt is in the child's own list although it does not match *.map; the parent's list above
  // leaves it out.
  EXPECT_EQ((std::vector<std::string>{"two.txt"}), Strip(Names(*d.GetChild(1)), rootA + "t/s2/"));
  d.Sort(2, 0, 0, false);
  EXPECT_EQ(rootA + "t/s2/", N(d.GetChild(0)->GetFolder()));

  // With false the list holds only the folder's own file, top.map. The two sub-folders are still
  // there as children, but without children of their own.
  ASSERT_TRUE(d.ReadTree(u"*.map", false));
  EXPECT_EQ(2u, d.GetChildCount());
  EXPECT_EQ(0u, d.GetChild(0)->GetChildCount());
  EXPECT_EQ(1u, d.GetEntryCount());
  tq7PFolderData missing(W(rootA + "none").c_str());
  EXPECT_FALSE(missing.ReadTree(u"*", true));
}

// Any non-zero folder order other than 1 sorts the sub-folders descending;
// an unknown file key with a file direction leaves only the files unsorted,
// and without a file direction it is never looked at.
TEST_F(FolderDataTest, FolderOrderBeyondTwoIsDescendingAndABadFileKeyKeepsTheFolderSort) {
  std::filesystem::create_directories(rootA + "t/a");
  std::filesystem::create_directories(rootA + "t/b");
  WriteText(rootA + "t/a/x.map", "");
  WriteText(rootA + "t/z.map", "");
  WriteText(rootA + "t/y.map", "");
  tq7PFolderData d(W(rootA + "t").c_str());
  ASSERT_TRUE(d.ReadTree(u"*.map", false));
  ASSERT_EQ(2u, d.GetChildCount());
  d.Sort(1, 0, 0, false);
  EXPECT_EQ(rootA + "t/a/", N(d.GetChild(0)->GetFolder()));
  d.Sort(3, 0, 0, false);
  EXPECT_EQ(rootA + "t/b/", N(d.GetChild(0)->GetFolder()));
  d.Sort(-1, 0, 0, false);
  EXPECT_EQ(rootA + "t/b/", N(d.GetChild(0)->GetFolder()));

  d.Sort(0, 2, 0, false);
  // The files stand in descending order here, z.map before y.map, so an ascending sort by the bad
  // key would show as a change.
  const std::vector<std::string> before = Strip(Names(d), rootA + "t/");
  d.Sort(1, 1, 7, false);
  EXPECT_EQ(1, Asserts("false"));
  EXPECT_EQ(rootA + "t/a/", N(d.GetChild(0)->GetFolder()));
  EXPECT_EQ(before, Strip(Names(d), rootA + "t/"));
  d.Sort(2, 0, 9, false);
  // The log keeps its lines through the test, so a count that is still 1 means key 9 was not
  // reported.
  EXPECT_EQ(1, Asserts("false"));
  EXPECT_EQ(rootA + "t/b/", N(d.GetChild(0)->GetFolder()));
}

TEST_F(FolderDataTest, FindFilesMergesBothRootsKeepingTheNewer) {
  std::filesystem::create_directories(rootA + "Data/Maps");
  std::filesystem::create_directories(rootB + "Data/Maps");
  WriteText(rootA + "Data/Maps/eu.map", "old");
  WriteText(rootB + "Data/Maps/eu.map", "new");
  WriteText(rootB + "Data/Maps/us.map", "b only");
  WriteText(rootA + "Data/Maps/eu.cat", "same base name");
  SetMTime(rootA + "Data/Maps/eu.map", 1000);
  SetMTime(rootB + "Data/Maps/eu.map", 2000);
  SetMTime(rootA + "Data/Maps/eu.cat", 1500);

  tq7PFolderData both(W(rootA + "Data/Maps/").c_str());
  // With false as the second argument both copies of eu.map stay, those of root A before those of
  // root B.
  ASSERT_TRUE(both.FindFiles(u"*.map", false, true));
  EXPECT_EQ((std::vector<std::string>{rootA + "Data/Maps/eu.map", rootB + "Data/Maps/eu.map",
                                      rootB + "Data/Maps/us.map"}),
            Names(both));
  EXPECT_EQ(rootA + "Data/Maps/", N(both.GetFolder()));

  tq7PFolderData merged(W(rootA + "Data/Maps/").c_str());
  ASSERT_TRUE(merged.FindFiles(u"*", true, true));
  std::vector<std::string> names = Names(merged);
  // The merged list runs from newest to oldest: us.map has the time of its writing, eu.map 2000
  // and eu.cat 1500. Only the same name with the same extension counts as a duplicate, so eu.cat
  // stays beside eu.map.
  EXPECT_EQ((std::vector<std::string>{rootB + "Data/Maps/us.map", rootB + "Data/Maps/eu.map",
                                      rootA + "Data/Maps/eu.cat"}),
            names);

  // A pattern with a folder part below the root; the other root is searched too.
  tq7PFolderData fromRoot(W(rootB).c_str());
  ASSERT_TRUE(fromRoot.FindFiles(u"Data\\Maps\\us.*", true, true));
  EXPECT_EQ((std::vector<std::string>{rootB + "Data/Maps/us.map"}), Names(fromRoot));
  EXPECT_EQ(rootB, N(fromRoot.GetFolder()));

  tq7PFolderData nothing(W(rootA + "Data/Maps/").c_str());
  EXPECT_FALSE(nothing.FindFiles(u"*.none", true, true));
}

TEST_F(FolderDataTest, FindFilesOutsideTheRootsSearchesItsFolderAndTheRoots) {
  char other[] = "/tmp/wl_files_O_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(other));
  std::string folder = std::string(other) + "/";
  WriteText(folder + "x.map", "");
  WriteText(rootA + "x.map", "");
  tq7PFolderData d(W(folder).c_str());
  ASSERT_TRUE(d.FindFiles(u"*.map", false, true));
  EXPECT_EQ((std::vector<std::string>{folder + "x.map", rootA + "x.map"}), Names(d));
  ASSERT_TRUE(d.FindFiles(u"*.map", true, true));
  // The earlier results are replaced, and the two x.map files count as one although their folders
  // differ.
  EXPECT_EQ(1u, d.GetEntryCount());
  std::filesystem::remove_all(folder);
}

TEST_F(FolderDataTest, KeepExtensionsKeepsOnlyListedOnes) {
  for (const char* n : {"a.map", "b.cat", "c.txt", "d", "e.MAP", "f.ma"}) WriteText(rootA + n, "");
  tq7PFolderData d(W(rootA).c_str());
  // Nothing is read before this call. Extensions must match whole and in the same case: f.ma is
  // dropped although ma begins map, and so are e.MAP and d, which has no extension.
  d.KeepExtensions(u"\nmap\ncat\n");
  EXPECT_EQ((std::vector<std::string>{"a.map", "b.cat"}), Strip(Names(d), rootA));
}

}  // namespace
