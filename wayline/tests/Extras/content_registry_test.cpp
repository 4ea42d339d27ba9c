// The registry of content items over two storage roots: the scan of the
// content folders (the same file on both storages, partial files, files of
// other kinds, leftovers of a killed move), look-ups by key, counts,
// installed versions, vanished files, the purge to installed items, and
// content files installed from elsewhere.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Engine/Extras/ContentItemRegistry.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/System.h"
#include "platform_fixture.h"
#include "shop_fixtures.h"
#include "support/content_registry_owner.h"
#include "support/volume_space.h"

namespace {

// Type in the high half, id in the low: keys sort by type first and by id within a type, the order
// the key lists below expect.
const int64 kMonaco = int64(3) << 32 | 12;

// The answer of FreeSpace for whatever path is asked. It is a global because the replacement is a
// plain function, which can carry no state of its own.
uint64 g_freeSpace = 0;
uint64 FreeSpace(const wchar*) { return g_freeSpace; }
// Free space by storage: paths below g_cardRoot have the card's.
std::u16string g_cardRoot;
// StorageSpace compares the start of the path with g_cardRoot: a match gets the card's figure, any
// other path the phone's. An empty g_cardRoot would match every path, so it has to be set before
// the function is put in use.
uint64 g_phoneFree = 0, g_cardFree = 0;
uint64 StorageSpace(const wchar* path) {
  return std::u16string(path).compare(0, g_cardRoot.size(), g_cardRoot) == 0 ? g_cardFree : g_phoneFree;
}

using Owner = wayline_test::ContentRegistryOwner;

// Gives each test a fresh phone and card root with the content folders already made. Tests write
// their files first, then make a registry and scan.
class ContentRegistryTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    if (!shop_test::HaveProtoc()) GTEST_SKIP() << "protoc is not installed";
    info = shop_test::Record(shop_test::MonacoInfoText(), "InfoData");
    char d[] = "/tmp/contentregXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(d));
    dir = d;
    phone = dir + "/phone/";
    card = dir + "/card/";
    // The folders are made up front on both roots because Write opens a file but makes no folder
    // for it.
    for (const std::string& root : {phone, card})
      for (const char* f : {"Data/Maps", "Data/TTS", "Data/CarModels"})
        ASSERT_EQ(0, std::system(("mkdir -p '" + root + f + "'").c_str()));
    // The phone is the first storage and the card the second; GetStorage answers 1 and 2 for them
    // further down.
    const tq7PWString a(phone.c_str()), b(card.c_str());
    ASSERT_EQ(1, tq7PSystem::Get()->SetPaths(a.GetString(), a.GetLength(), false, b.GetString(), b.GetLength(), false));
  }
  void TearDown() override {
    // The replacement outlives a test object, so it is taken away here, where a test that stopped
    // at a failed ASSERT passes as well. Otherwise later tests would see made-up free space.
    wayline_test::ReplaceFreeSpace(nullptr);
    if (!dir.empty()) {
      EXPECT_EQ(0, std::system(("rm -rf '" + dir + "'").c_str()));
    }
    PlatformTest::TearDown();
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A content file of type and identifier (the writer's id 12 patched).
  std::string Content(uint32 type, uint32 id, int64 totalDelta = 0) {
    std::string bytes = shop_test::ContentFileBytes(type, std::string(300, 'b'), info, shop_test::kOwnOffset, true,
                                                    totalDelta);
    // The id is the four bytes from offset 7, in the host's byte order. All else stays equal, so
    // two files of one type and totalDelta differ in these bytes alone and have the same size.
    bytes.replace(7, 4, reinterpret_cast<const char*>(&id), 4);
    return bytes;
  }
  static bool Exists(const std::string& path) { return std::ifstream(path).good(); }

  std::string info, dir, phone, card;
  // Each registry is a local of its test that is given this lock and the owner, so it is gone
  // before either of them.
  tq7PCriticalSection lock;
  Owner owner;
};

// A kill between a download's last byte and its rename leaves a whole
// "_part" beside the older map: the next start finishes it over the old one;
// a "_part" that is not whole stays partial and leaves the old file alone.
TEST_F(ContentRegistryTest, AWholePartialFileIsFinishedByTheScan) {
  std::string newer = Content(3, 12);
  const int16 minor = 2;
  // Bytes 15 and 16 are the minor version. The writer's version is 2.1, so this file is 2.2 and
  // can be told from the older one by its version and by its bytes.
  newer.replace(15, 2, reinterpret_cast<const char*>(&minor), 2);
  Write(phone + "Data/Maps/Monaco_12.cmap", Content(3, 12));
  Write(phone + "Data/Maps/Monaco_12.cmap_part", newer);
  Write(phone + "Data/Maps/Andorra_13.cmap", Content(3, 13));
  Write(phone + "Data/Maps/Andorra_13.cmap_part", Content(3, 13, 5000));
  CContentItemRegistry registry(lock, &owner);
  registry.ScanInstalledContent();
  EXPECT_FALSE(Exists(phone + "Data/Maps/Monaco_12.cmap_part"));
  // Comparing all the bytes shows that the newer content took over the old name, and not just that
  // the suffix went.
  EXPECT_EQ(newer, shop_test::ReadFile(phone + "Data/Maps/Monaco_12.cmap"));
  CContentStoreItem* monaco = registry.GetRegistryItem(kMonaco);
  ASSERT_NE(nullptr, monaco);
  EXPECT_TRUE(monaco->IsInstalled());
  EXPECT_EQ(2, monaco->GetInstalledVersion().minor);
  EXPECT_EQ(phone + "Data/Maps/Monaco_12.cmap", tq7PAString(monaco->GetFilePath()).GetString());
  EXPECT_TRUE(Exists(phone + "Data/Maps/Andorra_13.cmap_part")) << "not whole: kept for its resume";
  EXPECT_EQ(Content(3, 13), shop_test::ReadFile(phone + "Data/Maps/Andorra_13.cmap"));
}

TEST_F(ContentRegistryTest, TheScanRegistersEachContentOnce) {
  // Seven files, three items: the two Monaco copies share a key, and the partial Andorra and the
  // voice have one each. The text file, the leftover of a move and the file outside the content
  // folders add none.
  Write(phone + "Data/Maps/Monaco_12.cmap", Content(3, 12));
  Write(card + "Data/Maps/Monaco_12.cmap", Content(3, 12));
  Write(card + "Data/Maps/Andorra_13.cmap_part", Content(3, 13, 5000));
  Write(phone + "Data/TTS/Voice_7.tts", Content(5, 7));
  Write(phone + "Data/Maps/readme.txt", "not content");
  Write(card + "Data/Maps/Monaco_14.cmap.tq7move", Content(3, 14));
  Write(phone + "Data/Temporary.cmap", Content(3, 15));  // outside the content folders
  CContentItemRegistry registry(lock, &owner);
  registry.ScanInstalledContent();
  std::vector<int64> keys;
  for (auto& e : registry.Items()) keys.push_back(e.first);
  EXPECT_EQ((std::vector<int64>{kMonaco, int64(3) << 32 | 13, int64(5) << 32 | 7}), keys);
  EXPECT_FALSE(Exists(card + "Data/Maps/Monaco_14.cmap.tq7move")) << "the killed move's copy is deleted";
  EXPECT_TRUE(Exists(phone + "Data/Maps/readme.txt"));
  CContentStoreItem* monaco = registry.GetRegistryItem(kMonaco);
  ASSERT_NE(nullptr, monaco);
  EXPECT_EQ(CContentStoreItem::kStatusInstalled, monaco->GetStatus());
  EXPECT_EQ(CContentStoreItem::kStatusPartial, registry.GetRegistryItem(int64(3) << 32 | 13)->GetStatus());
  // Of the two copies one stays, the item's.
  const std::string kept = tq7PAString(monaco->GetFilePath()).GetString();
  EXPECT_TRUE(kept == phone + "Data/Maps/Monaco_12.cmap" || kept == card + "Data/Maps/Monaco_12.cmap") << kept;
  EXPECT_TRUE(Exists(kept));
  // Two different answers mean that exactly one copy is left. Which storage keeps it is left open.
  EXPECT_NE(Exists(phone + "Data/Maps/Monaco_12.cmap"), Exists(card + "Data/Maps/Monaco_12.cmap"))
      << "the second copy is deleted";

  // Not listed by the shop yet: not known; a registered object is not foreign.
  EXPECT_EQ(nullptr, registry.GetKnownItem(kMonaco));
  // The listed mark is what GetKnownItem waits for. GetRegistryItem has returned the same object
  // without it.
  monaco->SetListed(true);
  EXPECT_EQ(monaco, registry.GetKnownItem(kMonaco));
  EXPECT_EQ(nullptr, registry.GetRegistryItem(int64(3) << 32 | 99));
  EXPECT_FALSE(registry.IsForeignItem(monaco));
  CContentStoreItem other;
  EXPECT_TRUE(registry.IsForeignItem(&other));

  std::map<int64, CContentStoreItem::TVersion> versions;
  ASSERT_TRUE(registry.CollectInstalledVersions(versions));
  // Monaco and the voice. The size is checked before the look-ups below because operator[] would
  // add an entry for a missing key and hide the gap.
  ASSERT_EQ(2u, versions.size()) << "the partial map is not installed";
  EXPECT_EQ(2, versions[kMonaco].major);
  EXPECT_EQ(1, versions[kMonaco].minor);

  // A restart over the same roots finds the same content.
  CContentItemRegistry again(lock, &owner);
  again.ScanInstalledContent();
  EXPECT_EQ(3u, again.Count());
  ASSERT_NE(nullptr, again.GetRegistryItem(kMonaco));
  EXPECT_TRUE(again.GetRegistryItem(kMonaco)->IsInstalled());
}

TEST_F(ContentRegistryTest, RegisteringTheSameKeyKeepsTheObject) {
  Write(phone + "Data/Maps/Monaco_12.cmap", Content(3, 12));
  CContentItemRegistry registry(lock, &owner);
  registry.ScanInstalledContent();
  CContentStoreItem* monaco = registry.GetRegistryItem(kMonaco);
  ASSERT_NE(nullptr, monaco);
  // Written after the scan, so the registry has not seen this copy when the new item arrives with
  // the same key.
  const std::string update = card + "Data/Maps/Monaco_12.cmap";
  Write(update, Content(3, 12));
  CContentStoreItem* incoming = new CContentStoreItem();
  // Reading the file gives the object its key. Without this step it would be an empty item, like
  // the one refused with key 0 below.
  ASSERT_EQ(0, incoming->UpdateItemFromFile(tq7PWString(update.c_str()).GetString()));
  // Register takes the object over: the test does not delete it and from here on uses the
  // registered item instead of incoming.
  EXPECT_EQ(monaco, registry.Register(incoming)) << "the new object is dropped";
  EXPECT_EQ(update, tq7PAString(monaco->GetFilePath()).GetString()) << "the registered item read the file";
  EXPECT_FALSE(Exists(phone + "Data/Maps/Monaco_12.cmap")) << "its earlier copy is deleted";
  EXPECT_EQ(nullptr, registry.Register(new CContentStoreItem())) << "key 0 is not registered";
  EXPECT_EQ(1u, registry.Count());
}

TEST_F(ContentRegistryTest, CountsVanishedFilesAndThePurge) {
  Write(phone + "Data/Maps/Monaco_12.cmap", Content(3, 12));
  Write(phone + "Data/TTS/Voice_7.tts", Content(5, 7));
  CContentItemRegistry registry(lock, &owner);
  registry.ScanInstalledContent();
  // Type 0 leaves the high half empty, so this folder's key is plainly its id, 1.
  const int64 folderKey = int64(0) << 32 | 1;
  registry.AddCounts({{kMonaco, 3}, {folderKey, 2}}, 0);
  registry.AddCounts({{kMonaco, 1}}, 0);
  registry.AddCounts({{kMonaco, 5}}, 7);
  // The two calls for counter 0 add up, 3 + 1 = 4. The 5 went to counter 7 and stays out of this
  // sum.
  EXPECT_EQ(4, registry.GetRegistryItem(kMonaco)->GetCount(0));
  ASSERT_NE(nullptr, registry.GetRegistryItem(folderKey)) << "a missing item is made";
  EXPECT_EQ(2, registry.GetRegistryItem(folderKey)->GetCount(0));
  // The scanned map and voice plus the folder that AddCounts made.
  EXPECT_EQ(3u, registry.Count());
  registry.ClearCounts();
  EXPECT_EQ(0, registry.GetRegistryItem(kMonaco)->GetCount(0));

  // The purge keeps the installed items, unlisted.
  for (auto& e : registry.Items()) e.second->SetListed(true);
  // All three items are marked as listed just before. That GetKnownItem then finds none of them
  // shows that the two survivors lost their mark, while the folder is gone altogether.
  registry.Purge();
  EXPECT_EQ(2u, registry.Count());
  EXPECT_EQ(nullptr, registry.GetRegistryItem(folderKey));
  for (int64 key : {kMonaco, int64(5) << 32 | 7, folderKey}) EXPECT_EQ(nullptr, registry.GetKnownItem(key)) << key;

  // A vanished file: reported; kept while signed in, else deleted.
  ASSERT_EQ(0, std::remove((phone + "Data/Maps/Monaco_12.cmap").c_str()));
  owner.signedIn = true;
  registry.DropVanishedItems();
  EXPECT_EQ(std::vector<int64>{kMonaco}, owner.vanished);
  // The map's file is gone but its item stays, so the count is still the map and the voice.
  EXPECT_EQ(2u, registry.Count());
  ASSERT_EQ(0, std::remove((phone + "Data/TTS/Voice_7.tts").c_str()));
  owner.signedIn = false;
  registry.DropVanishedItems();
  // The second call adds the voice alone. The map was reported by the first call and is not
  // reported again, nor is it deleted now that nobody is signed in, so one item remains.
  EXPECT_EQ((std::vector<int64>{kMonaco, int64(5) << 32 | 7}), owner.vanished)
      << "the forgotten map has no status any more";
  EXPECT_EQ(1u, registry.Count());
  EXPECT_EQ(nullptr, registry.GetRegistryItem(int64(5) << 32 | 7));
}

TEST_F(ContentRegistryTest, InstallingAFileFromElsewhere) {
  const std::string old = card + "Data/Maps/Monaco_12.cmap";
  Write(old, Content(3, 12));
  CContentItemRegistry registry(lock, &owner);
  registry.ScanInstalledContent();
  CContentStoreItem* monaco = registry.GetRegistryItem(kMonaco);
  ASSERT_NE(nullptr, monaco);
  ASSERT_EQ(0, std::system(("mkdir -p '" + dir + "/in'").c_str()));
  const std::string incoming = dir + "/in/Monaco_12.cmap";
  const std::string bytes = Content(3, 12);
  // The API string is a temporary that lasts until the call returns. Each use gives the bare
  // result code.
  auto Install = [&](const std::string& path) {
    return registry.InstallContentFile(tq7ApiImpl::TStringImpl(path.c_str()));
  };

  // Refusals leave the file where it is.
  Write(incoming, Content(3, 12, 100));
  EXPECT_EQ(-15, Install(incoming)) << "incomplete";
  Write(incoming, "not content at all");
  EXPECT_EQ(-15, Install(incoming));
  EXPECT_EQ(-15, Install(dir + "/in/missing.cmap"));
  const std::string other = dir + "/in/Other_20.cmap";
  Write(other, Content(3, 20));
  wayline_test::ReplaceFreeSpace(&FreeSpace);
  // The file tried here has id 20, which is not registered, so no installed copy adds to the room.
  // It is as long as bytes, since only the id differs, and the free space has to be greater than
  // that length.
  g_freeSpace = bytes.size();
  EXPECT_EQ(-9, Install(other)) << "exactly the file's size is not enough";
  EXPECT_TRUE(Exists(other));
  // A directory in the way: the move fails, the installed map stays.
  g_freeSpace = uint64(1) << 30;
  Write(incoming, bytes);
  // A file cannot be moved onto a directory, so one with the target's name makes the move fail
  // after the checks of content and space have passed.
  ASSERT_EQ(0, std::system(("mkdir -p '" + phone + "Data/Maps/Monaco_12.cmap'").c_str()));
  EXPECT_EQ(-6, Install(incoming));
  EXPECT_TRUE(Exists(incoming));
  EXPECT_TRUE(Exists(old)) << "the installed content is kept";
  // The obstacle has to go, or the next Install would fail in the same way. rmdir removes an empty
  // directory only, so it also shows that nothing was put inside.
  ASSERT_EQ(0, std::system(("rmdir '" + phone + "Data/Maps/Monaco_12.cmap'").c_str()));

  // The registered item's own size counts as room; it is kept and reads the
  // file moved to the phone, the older one on the card goes.
  g_freeSpace = 1;
  // One byte is free and the installed copy is exactly as long as the new file. With its length N
  // counted as room there are N + 1 bytes for N, just enough.
  EXPECT_EQ(0, Install(incoming));
  EXPECT_EQ(monaco, registry.GetRegistryItem(kMonaco));
  EXPECT_EQ(phone + "Data/Maps/Monaco_12.cmap", tq7PAString(monaco->GetFilePath()).GetString());
  EXPECT_TRUE(monaco->IsInstalled());
  EXPECT_FALSE(Exists(incoming));
  EXPECT_FALSE(Exists(old));
  EXPECT_EQ(bytes, shop_test::ReadFile(phone + "Data/Maps/Monaco_12.cmap"));
  // A single entry: none of the refused or failed attempts was reported to the owner as installed.
  EXPECT_EQ(std::vector<int64>{kMonaco}, owner.installed);

  // A new key is registered.
  g_freeSpace = uint64(1) << 30;
  // The same file that was refused with -9 for lack of room; that refusal left it in place, so it
  // can be tried again.
  EXPECT_EQ(0, Install(other));
  ASSERT_NE(nullptr, registry.GetRegistryItem(int64(3) << 32 | 20));
  EXPECT_TRUE(Exists(phone + "Data/Maps/Other_20.cmap"));
}

TEST_F(ContentRegistryTest, ContentFoldersByPolicyAndTheStorageOfItems) {
  const std::string maps = "Data/Maps/";
  // The type picks the subfolder and the policy picks the root. The size matters to policies 2 and
  // 3, which weigh the free space.
  auto Folder = [](int32 type, int32 policy, int64 size) {
    return std::string(tq7PAString(CContentStoreItem::GetContentFolder(type, policy, size)).GetString());
  };
  EXPECT_EQ(phone + maps, Folder(3, 0, 0));
  EXPECT_EQ(card + maps, Folder(3, 1, 0));
  EXPECT_EQ(card + "Data/TTS/", Folder(5, 1, 0));
  EXPECT_EQ(phone + "Data/Res/Extras/", Folder(9, 0, 0));
  EXPECT_EQ("", Folder(3, 4, 0)) << "no storage for another policy";

  // Set before StorageSpace is put in use, as an empty root would count every path as the card's.
  g_cardRoot = tq7PWString(card.c_str()).GetString();
  wayline_test::ReplaceFreeSpace(&StorageSpace);
  // Policy 2 prefers the phone and turns to the card when the size does not fit the phone but fits
  // the card: 100 with 50 and 200 free goes to the card. With 50 free on both, or with size 0, it
  // stays on the phone. Policy 3 is the mirror image: 100 with 200 and 50 free goes to the phone,
  // and with 50 on both it stays on the card.
  struct Case {
    int32 policy;
    uint64 phoneFree, cardFree;
    int64 size;
    std::string root;
  } cases[] = {
      {2, 50, 200, 100, card},  {2, 200, 200, 100, phone}, {2, 50, 50, 100, phone}, {2, 50, 200, 0, phone},
      {3, 200, 50, 100, phone}, {3, 200, 200, 100, card},  {3, 50, 50, 100, card},
  };
  for (const Case& c : cases) {
    g_phoneFree = c.phoneFree;
    g_cardFree = c.cardFree;
    EXPECT_EQ(c.root + maps, Folder(3, c.policy, c.size))
        << "policy " << c.policy << " phone " << c.phoneFree << " card " << c.cardFree << " size " << c.size;
  }
  wayline_test::ReplaceFreeSpace(nullptr);

  Write(phone + "Data/Maps/Monaco_12.cmap", Content(3, 12));
  Write(card + "Data/TTS/Voice_7.tts", Content(5, 7));
  CContentItemRegistry registry(lock, &owner);
  registry.ScanInstalledContent();
  EXPECT_EQ(1, registry.GetRegistryItem(kMonaco)->GetStorage());
  EXPECT_EQ(2, registry.GetRegistryItem(int64(5) << 32 | 7)->GetStorage());

  // One storage: both roots the same.
  const tq7PWString a(phone.c_str());
  // The roots change while the registry is alive. The map's path is still under the phone root,
  // yet its storage goes from 1 to 0, so the answer follows the present roots and not those of the
  // scan.
  ASSERT_EQ(1, tq7PSystem::Get()->SetPaths(a.GetString(), a.GetLength(), false, a.GetString(), a.GetLength(), false));
  EXPECT_EQ(phone + maps, Folder(3, 1, 0));
  EXPECT_EQ(0, registry.GetRegistryItem(kMonaco)->GetStorage());
}

}  // namespace
