// The content store at start: catalogue files left by earlier runs describe
// the installed content (in name order, complete records only, the files'
// own values first), and nothing counts as listed. The update reply's lines:
// versions compared, folders counted, lines split across blocks, cut or too
// long, and the request body of the check.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Engine/Extras/CatalogueUpdater.h"
#include "Engine/Extras/ContentManager.h"
#include "Platform/System.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Platform.h"
#include "platform_fixture.h"
#include "shop_fixtures.h"

namespace {

// Widens the type before the shift, since a 32-bit value cannot be shifted by 32. The id is
// unsigned, so even 0xFFFFFFFF leaves the type in the high half untouched.
int64 Key(uint32 type, uint32 id) { return int64(type) << 32 | id; }
std::string Narrow(const tq7PWString& s) { return tq7PAString(s).GetString(); }

// Prepares one storage root and the catalogue folder. Each test puts its files there first and
// makes the manager last, because the catalogues are read at its start.
class ContentStoreStartTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    if (!shop_test::HaveProtoc()) GTEST_SKIP() << "protoc is not installed";
    info = shop_test::Record(shop_test::MonacoInfoText(), "InfoData");
    char d[] = "/tmp/contentstoreXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(d));
    dir = std::string(d) + "/";
    ASSERT_EQ(0, std::system(("mkdir -p '" + dir + "Data/Maps'").c_str()));
    const tq7PWString a(dir.c_str());
    ASSERT_EQ(1, tq7PSystem::Get()->SetPaths(a.GetString(), a.GetLength(), false, a.GetString(), a.GetLength(), false));
    // The manager without an engine keeps the data save policy 3.
    catalogues = Narrow(CContentStoreItem::GetContentFolder(-2, 3, 0));
    // With an empty folder name, Catalogue would write into the working directory.
    ASSERT_FALSE(catalogues.empty());
    ASSERT_EQ(0, std::system(("mkdir -p '" + catalogues + "'").c_str()));
  }
  void TearDown() override {
    if (!dir.empty()) {
      EXPECT_EQ(0, std::system(("rm -rf '" + dir + "'").c_str()));
    }
    PlatformTest::TearDown();
  }
  // Every installed map carries the same description with the name "Monaco", and only the id
  // differs. A name that starts with "Catalogue" would therefore have come from a catalogue
  // record.
  void Install(uint32 id) {
    std::string bytes = shop_test::ContentFileBytes(3, std::string(300, 'b'), info);
    bytes.replace(7, 4, reinterpret_cast<const char*>(&id), 4);
    std::ofstream(dir + "Data/Maps/Map_" + std::to_string(id) + ".cmap", std::ios::binary) << bytes;
  }
  void Catalogue(const std::string& name, const std::string& bytes) {
    std::ofstream(catalogues + name, std::ios::binary) << bytes;
  }
  // One catalogue record for a map, named after its id. The extra fields are appended to the
  // record's text before it is encoded.
  static std::string Map(uint32 id, const std::string& more) {
    return shop_test::Record("type: 3 id: " + std::to_string(id) + " name: \"Catalogue " + std::to_string(id) +
                             "\" " + more);
  }
  static std::string Priced(uint32 id, const std::string& amount, const std::string& more = "") {
    return Map(id, "price { period: 30 amount: " + amount + " text: \"EUR\" } " + more);
  }
  // The first price, or -1 when there is no item or no price. No test price is negative, so -1
  // plainly means that no catalogue record reached the item.
  static double Price(CContentStoreItem* item) {
    const CContentStoreItem::CPrice* p = item ? item->GetPrice(0) : nullptr;
    return p ? p->GetValue() : -1;
  }
  std::string info, dir, catalogues;
};

TEST_F(ContentStoreStartTest, CatalogueFilesDescribeTheInstalledItemsInNameOrder) {
  for (uint32 id : {12u, 13u, 14u, 15u, 16u, 17u}) Install(id);
  // Names in order: 100, 2112, 300 (not numeric order).
  Catalogue("100.cat", Priced(12, "1.0", "param { key: \"gender\" value: \"f\" }") + Priced(13, "2.0") +
                           Priced(99, "3.0"));
  // The later file wins for 12; 14's record is cut by a kill.
  const std::string cut = Priced(14, "5.0");
  // Map 12 goes from 1.0 to 4.99 because "2112.cat" comes after "100.cat". Map 16 stands before
  // the cut and counts; 14 lacks its last six bytes and gets no price.
  Catalogue("2112.cat", Priced(12, "4.99") + Priced(16, "6.0") + cut.substr(0, cut.size() - 6));
  // Damage: the records before it count, none after.
  Catalogue("300.cat", Priced(15, "7.0") + std::string("\x03\x3F\x04", 3) + Priced(13, "9.0") + Priced(17, "8.0"));
  // A listing that never finished is no catalogue file.
  Catalogue("2390711.cat.tmp", Priced(17, "100.0"));

  CContentManager manager(nullptr, nullptr);
  CContentStore* store = manager.GetContentStore();
  ASSERT_NE(nullptr, store);
  // The manager and its store work through one browser, so the registry checked at the end is the
  // one that both use.
  EXPECT_EQ(manager.GetBrowser(), store->GetBrowser());
  EXPECT_EQ(&manager, store->GetContentManager());
  struct Case {
    uint32 id;
    // Map 13 keeps 2.0 because its 9.0 stands after the damage in "300.cat". Map 17 has no price
    // at all: one of its records follows that damage and the other is in the unfinished listing.
    double price;
  } cases[] = {{12, 4.99}, {13, 2.0}, {14, -1}, {15, 7.0}, {16, 6.0}, {17, -1}};
  for (const Case& c : cases) {
    CContentStoreItem* item = manager.FindLocalItem(Key(3, c.id));
    ASSERT_NE(nullptr, item) << c.id;
    EXPECT_TRUE(item->IsInstalled()) << c.id;
    EXPECT_DOUBLE_EQ(c.price, Price(item)) << c.id;
    // The content file's own name over the catalogue's.
    EXPECT_EQ("Monaco", Narrow(item->GetName())) << c.id;
    // Nothing is listed until the shop lists it again.
    EXPECT_EQ(nullptr, store->GetKnownItem(uint64(Key(3, c.id)))) << c.id;
    EXPECT_FALSE(item->IsListed()) << c.id;
  }
  // Catalogue records of content that is not installed are not kept.
  EXPECT_EQ(nullptr, manager.GetBrowser()->Registry().GetRegistryItem(Key(3, 99)));
  // The six installed maps. The record for 99 was read but made no item.
  EXPECT_EQ(6u, manager.GetBrowser()->Registry().Count());
}

TEST_F(ContentStoreStartTest, WithoutCatalogueFilesInstalledItemsHaveNoShopDescription) {
  Install(12);
  // Removes the folder itself, so the start has to cope with a missing folder and not just an
  // empty one.
  ASSERT_EQ(0, std::system(("rm -rf '" + catalogues + "'").c_str()));
  CContentManager manager(nullptr, nullptr);
  CContentStoreItem* item = manager.FindLocalItem(Key(3, 12));
  ASSERT_NE(nullptr, item);
  EXPECT_EQ(nullptr, item->GetPrice(0));
  EXPECT_EQ("Monaco", Narrow(item->GetName()));
  CContentStore* store = manager.GetContentStore();
  // Nobody signed in, no check ever ran.
  tq7Api::IProgressListener* none = nullptr;
  CContentStoreItem* out = nullptr;
  EXPECT_EQ(-33, store->RequestItem(&out, uint64(Key(3, 12)), none));
  EXPECT_EQ(-33, store->CheckForUpdates(none));
  EXPECT_EQ(-11, store->CancelUpdateCheck(none));
}

// Catalogue files are read block by block: a 20 MB file leaves the memory
// manager's peak far below its size.
TEST_F(ContentStoreStartTest, ALargeCatalogueFileIsReadInBlocks) {
  Install(12);
  // The long description makes each record more than 2000 bytes, so 20 MB takes some ten thousand
  // of them and many will lie across a block's edge.
  const std::string record = Priced(12, "4.99", "description: \"" + std::string(2000, 'd') + "\"");
  const size_t size = 20u << 20;
  size_t count = 0;
  {
    // The braces close the stream, and so write out its last bytes, before the manager reads the
    // file. The loop writes whole records only, so the file may end a little past 20 MB and count
    // is exact.
    std::ofstream f(catalogues + "1.cat", std::ios::binary);
    for (size_t written = 0; written < size; written += record.size(), ++count) f << record;
  }
  tq7PMemMgr* mm = tq7Platform::Get()->GetMemMgr();
  const uint32 before = mm->GetUsage();
  // Forgets earlier peaks, so that the one read below belongs to the manager's start.
  mm->ResetPeak();
  {
    CContentManager manager(nullptr, nullptr);
    CContentStoreItem* item = manager.FindLocalItem(Key(3, 12));
    ASSERT_NE(nullptr, item);
    EXPECT_DOUBLE_EQ(4.99, Price(item));
    // The limit is 1 MB above the usage at the start. Holding the whole file would take about 20
    // MB and go far past it. The peak is read before the file is loaded a second time.
    EXPECT_LT(mm->GetPeak(), before + (1u << 20));
    // Every record of the file comes out whole across the blocks.
    tq7PBinFile file;
    ASSERT_TRUE(file.Open(tq7PWString((catalogues + "1.cat").c_str()).GetString(), 2, 0, 0));
    // Each record has the same key, so the number of items would not show a lost one. The returned
    // count does, because a record broken at a block's edge would make it differ.
    EXPECT_EQ(int32(count), manager.GetContentStore()->LoadCatalogueFile(file));
  }
}

// ---------------------------------------------------------------------------
// The update reply

struct Version {
  int64 key;
  uint16 major, minor;
};

// Runs one reply through the reader: Start takes the installed versions, Feed gets the blocks in
// order, and Finish closes a last line that has no line feed. The counts are taken after Finish,
// or such a line would be missing.
std::map<int64, int32> Read(const std::vector<Version>& installed, const std::vector<std::string>& blocks) {
  std::map<int64, CContentStoreItem::TVersion> versions;
  for (const Version& v : installed) {
    CContentStoreItem::TVersion t;
    t.major = v.major;
    t.minor = v.minor;
    versions[v.key] = t;
  }
  UpdateReplyReader reader;
  reader.Start(versions);
  for (const std::string& b : blocks) reader.Feed(b.data(), uint32(b.size()));
  reader.Finish();
  return reader.Counts();
}

TEST(UpdateReplyTest, LinesCountUpdatesAndTheirFolders) {
  const int64 monaco = Key(3, 12);
  // The folders are separated by semicolons, and what follows a colon is not part of the id, so
  // this names folders 3 and 5.
  const std::string line = "id=12 major=2 minor=2 parents_shop_id=3:x;5";
  struct Case {
    const char* what;
    std::vector<Version> installed;
    std::vector<std::string> blocks;
    // An installed key has 1 for an update, 0 when no usable line spoke of it, and no entry when
    // the reply shows nothing newer. The small keys are folders with the number of updates below
    // them.
    std::map<int64, int32> counts;
  } cases[] = {
      {"newer minor", {{monaco, 2, 1}}, {line + "\n"}, {{monaco, 1}, {3, 1}, {5, 1}}},
      {"same version: the entry goes", {{monaco, 2, 2}}, {line + "\n"}, {}},
      {"installed newer", {{monaco, 3, 0}}, {line}, {}},
      {"newer major, lower minor", {{monaco, 1, 9}}, {"id=12 major=2 minor=0 parents_shop_id=3\n"}, {{monaco, 1}, {3, 1}}},
      {"no minor", {{monaco, 2, 1}}, {"id=12 major=2 parents_shop_id=3:x;5\n"}, {{monaco, 0}}},
      {"no folders key", {{monaco, 2, 1}}, {"id=12 major=2 minor=2\n"}, {{monaco, 0}}},
      {"unknown id", {{monaco, 2, 1}}, {"id=13 major=9 minor=9 parents_shop_id=3\n"}, {{monaco, 0}}},
      {"split inside the line, last without LF", {{monaco, 2, 1}}, {"  id=12 maj", "or=2 minor=2 parents_sh", "op_id=3:x;5 "},
       {{monaco, 1}, {3, 1}, {5, 1}}},
      {"two kinds with one id, a shared folder",
       {{monaco, 2, 1}, {Key(4, 12), 1, 0}},
       {line + "\r\n"},
       {{monaco, 1}, {Key(4, 12), 1}, {3, 2}, {5, 2}}},
      {"two items under one folder",
       {{monaco, 2, 1}, {Key(3, 13), 1, 0}},
       {line + "\nid=13 major=1 minor=1 parents_shop_id=5\n"},
       {{monaco, 1}, {Key(3, 13), 1}, {3, 1}, {5, 2}}},
      {"a folder id is no installed item", {{monaco, 2, 1}}, {line + "\nid=3 major=1 minor=0 parents_shop_id=5\n"},
       {{monaco, 1}, {3, 1}, {5, 1}}},
      {"negative folder keeps its sign", {{monaco, 2, 1}}, {"id=12 major=2 minor=2 parents_shop_id=-2\n"},
       {{monaco, 1}, {-2, 1}}},
      {"a line too long is dropped whole",
       {{monaco, 2, 1}},
       {line + " pad=" + std::string(5000, 'p') + "\n", line + "\n"},
       {{monaco, 1}, {3, 1}, {5, 1}}},
      {"a line too long without end", {{monaco, 2, 1}}, {line + " pad=", std::string(5000, 'p')}, {{monaco, 0}}},
      {"bad numbers", {{monaco, 2, 1}}, {"id=12x major=2 minor=2 parents_shop_id=3\nid=12 major=2 minor=99999999999 parents_shop_id=3\n"},
       {{monaco, 0}}},
  };
  // With keys (3,12) at 2.1 and (4,12) at 1.0, the line for id 12 offers 2.2. It matches both by
  // id alone, and both are older, so folders 3 and 5 are counted twice. A line for id 3 does not
  // touch the entry of folder 3, which is no installed item.
  for (const Case& c : cases) EXPECT_EQ(c.counts, Read(c.installed, c.blocks)) << c.what;
}

TEST(UpdateReplyTest, TheRequestNamesEachInstalledKey) {
  CContentStoreItem::TVersion v;
  std::map<int64, CContentStoreItem::TVersion> keys = {{Key(3, 12), v}};
  std::shared_ptr<tq7PBinMemOutputStream> body = UpdateReplyReader::MakeRequest(tq7PAString("S1"), keys);
  ASSERT_NE(nullptr, body);
  const std::string bytes(reinterpret_cast<const char*>(body->GetData()), size_t(body->GetSize()));
  // The length is given explicitly, so the comparison covers exactly 12 bytes. The S after \x02 is
  // no hex digit and therefore ends the escape.
  EXPECT_EQ(std::string("\x03\x0A\x02S1\x12\x04\x08\x03\x10\x0C\x04", 12), bytes);
  // Without a session field 1 is left out; keys go in key order.
  keys[Key(1, 0xFFFFFFFFu)] = v;
  // The key of type 1 is smaller than that of type 3, so it is written first although it was added
  // second. Its id has all 32 bits set, which checks that the id goes out unsigned.
  body = UpdateReplyReader::MakeRequest(tq7PAString(), keys);
  const std::string two(reinterpret_cast<const char*>(body->GetData()), size_t(body->GetSize()));
  EXPECT_EQ(std::string("\x03\x12\x08\x08\x01\x10\xFF\xFF\xFF\xFF\x0F\x12\x04\x08\x03\x10\x0C\x04", 18), two);
}

}  // namespace
