// The content manager's lists of installed items: their order, duplicates
// and removals with the observer told, lists made on demand and handed the
// scanned content, local items by key, and content files installed from
// elsewhere reaching the list of their kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Extras/ContentManager.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/System.h"
#include "platform_fixture.h"
#include "shop_fixtures.h"
#include "support/extras_list_observers.h"

namespace {

// A key holds the item's type in the high 32 bits and its id in the low 32, so this is type 3, id
// 12. The cast comes first because a 32-bit value cannot be shifted by 32.
const int64 kMonaco = int64(3) << 32 | 12;

using Observer = wayline_test::ExtrasListChanges;

std::string Narrow(const tq7PWString& s) { return tq7PAString(s).GetString(); }

// Items filled from catalogue records.
class ExtrasListTest : public testing::Test {
 protected:
  // A skip here leaves out the test body, as Item() needs protoc to turn its text into record
  // bytes.
  void SetUp() override {
    if (!shop_test::HaveProtoc()) GTEST_SKIP() << "protoc is not installed";
  }
  // Encodes the text as one record, feeds it to a decoder and lets the completion callback fill a
  // new item. Feed must report exactly one record. The callback holds the address of the local
  // take, so take has to live until Feed has returned.
  CContentStoreItem* Item(const std::string& text) {
    items.emplace_back(new CContentStoreItem());
    CContentStoreItem* item = items.back().get();
    ItemReplyDecoder decoder;
    Take take{item};
    decoder.GetRecord().onComplete = tq7std::function<void, ItemStruct&>(&take, &Take::Fill);
    const std::string reply = shop_test::Record(text);
    EXPECT_EQ(1, decoder.Feed(reply.data(), uint32(reply.size())));
    return item;
  }
  struct Take {
    CContentStoreItem* item;
    void Fill(ItemStruct& r) { item->FillFromRecord(r); }
  };
  // Owns the items in the order they were made, which is not the list's order: in the test below
  // items[0] is "Two b" and items[2] is "One". The list is given bare pointers, so the items have
  // to outlive it.
  std::vector<std::unique_ptr<CContentStoreItem>> items;
};

TEST_F(ExtrasListTest, FoldersThenSortNumberThenName) {
  CExtrasList list;
  Observer observer;
  ASSERT_EQ(0, list.SetObserver(&observer));
  // Folders sort by name whatever their sort numbers.
  list.Add(Item("type: 3 id: 1 name: \"Two b\" sort_number: 2"));
  list.Add(Item("type: 0 id: 2 name: \"Folder Z\" sort_number: 0"));
  list.Add(Item("type: 3 id: 3 name: \"One\" sort_number: 1"));
  list.Add(Item("type: 0 id: 4 name: \"Folder A\" sort_number: 7"));
  // Shares sort number 2 with "Two b", which was added earlier, so the name decides between the
  // two.
  list.Add(Item("type: 3 id: 5 name: \"Two a\" sort_number: 2"));
  const std::vector<std::string> expected = {"Folder A", "Folder Z", "One", "Two a", "Two b"};
  ASSERT_EQ(int32(expected.size()), list.Count());
  for (int32 i = 0; i < list.Count(); ++i) EXPECT_EQ(expected[size_t(i)], Narrow(list.GetAt(i)->GetName())) << i;
  EXPECT_EQ(nullptr, list.GetAt(list.Count()));
  EXPECT_EQ(nullptr, list.GetAt(-1));
  EXPECT_EQ(5, observer.changes);

  // A second Add of an item changes nothing; Remove of an absent one still
  // tells the observer.
  list.Add(items[0].get());
  EXPECT_EQ(5, list.Count());
  EXPECT_EQ(5, observer.changes);
  CContentStoreItem* absent = Item("type: 3 id: 9 name: \"Absent\"");
  list.Remove(absent);
  EXPECT_EQ(5, list.Count());
  EXPECT_EQ(6, observer.changes);
  // items[2] is "One", at index 2 after the two folders, so "Two a" moves up into its place.
  list.Remove(items[2].get());
  EXPECT_EQ(4, list.Count());
  EXPECT_EQ("Two a", Narrow(list.GetAt(2)->GetName()));
  EXPECT_EQ(-4, list.Refresh());
  ASSERT_EQ(0, list.ClearObserver());
  list.Remove(absent);
  // Seven is five adds, the Remove of the absent item and the Remove of "One". Neither Refresh nor
  // the Remove after ClearObserver has reached the observer.
  EXPECT_EQ(7, observer.changes);
}

class ContentManagerTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    if (!shop_test::HaveProtoc()) GTEST_SKIP() << "protoc is not installed";
    info = shop_test::Record(shop_test::MonacoInfoText(), "InfoData");
    // mkdtemp writes the real folder name over the X's, so this has to be a writable array and not
    // a pointer to a literal.
    char d[] = "/tmp/contentmgrXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(d));
    dir = std::string(d) + "/";
    for (const char* f : {"Data/Maps", "Data/TTS", "in"})
      ASSERT_EQ(0, std::system(("mkdir -p '" + dir + f + "'").c_str()));
    const tq7PWString a(dir.c_str());
    // Both storage roots are the same folder, so the paths expected below have one possible root.
    ASSERT_EQ(1, tq7PSystem::Get()->SetPaths(a.GetString(), a.GetLength(), false, a.GetString(), a.GetLength(), false));
  }
  void TearDown() override {
    // dir is still empty when SetUp skipped, and TearDown runs after a skip too.
    if (!dir.empty()) {
      EXPECT_EQ(0, std::system(("rm -rf '" + dir + "'").c_str()));
    }
    PlatformTest::TearDown();
  }
  // Builds a content file and overwrites the four id bytes at offset 7 in the host's byte order,
  // so one description serves for several items. With a totalDelta of 1000 the tests expect the
  // file to count as incomplete.
  std::string Content(uint32 type, uint32 id, int64 totalDelta = 0) {
    std::string bytes = shop_test::ContentFileBytes(type, std::string(300, 'b'), info, shop_test::kOwnOffset, true,
                                                    totalDelta);
    bytes.replace(7, 4, reinterpret_cast<const char*>(&id), 4);
    return bytes;
  }
  // The temporary stream is closed at the end of the statement, so the bytes are on disk when
  // Write returns.
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir + name, std::ios::binary) << bytes;
  }
  std::string info, dir;
};

TEST_F(ContentManagerTest, ListsAreMadeOnDemandWithTheInstalledItemsOfTheirKind) {
  Write("Data/Maps/Monaco_12.cmap", Content(3, 12));
  Write("Data/Maps/Partial_13.cmap_part", Content(3, 13, 1000));
  Write("Data/TTS/Voice_7.tts", Content(5, 7));
  CContentManager manager(nullptr, nullptr);
  EXPECT_EQ(nullptr, manager.GetLoginService());
  EXPECT_FALSE(manager.IsSignedIn());

  // Before the list is made its items go nowhere.
  EXPECT_EQ(nullptr, manager.GetExtrasList(3, false));
  CContentStoreItem* monaco = manager.FindLocalItem(kMonaco);
  ASSERT_NE(nullptr, monaco);
  manager.AddItem(monaco);
  EXPECT_EQ(nullptr, manager.GetExtrasList(3, false));
  // Kind 7 gets no list even when the second argument is true.
  EXPECT_EQ(nullptr, manager.GetExtrasList(7, true));

  CExtrasList* maps = manager.GetMapsList();
  ASSERT_NE(nullptr, maps);
  EXPECT_EQ(maps, manager.GetMapsList());
  EXPECT_EQ(maps, manager.GetExtrasList(3, false));
  // The complete and the partial map, not the voice.
  ASSERT_EQ(2, maps->Count());
  // Both files carry the same description, so nothing here fixes which map comes first. Sorting
  // the keys keeps the check free of the list's order.
  std::vector<uint64> keys = {maps->GetAt(0)->GetId(), maps->GetAt(1)->GetId()};
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ((std::vector<uint64>{uint64(kMonaco), uint64(kMonaco) + 1}), keys);
  CExtrasList* voices = manager.GetTtsVoicesList();
  ASSERT_EQ(1, voices->Count());
  // The cast drops the type in the high half of the key and leaves the id.
  EXPECT_EQ(7u, uint32(voices->GetAt(0)->GetId()));
  EXPECT_EQ(0, manager.GetVoicesList()->Count());

  // The item's own delete takes it out of the list of its kind.
  EXPECT_EQ(0, monaco->Delete());
  EXPECT_EQ(1, maps->Count());
  EXPECT_EQ(nullptr, manager.FindLocalItem(kMonaco));
}

TEST_F(ContentManagerTest, AnInstalledContentFileJoinsItsList) {
  CContentManager manager(nullptr, nullptr);
  // Made before the file arrives, so the new item has to reach a list that already exists. In the
  // test above the files were there first.
  CExtrasList* maps = manager.GetMapsList();
  ASSERT_EQ(0, maps->Count());
  Write("in/Monaco_12.cmap", Content(3, 12));
  Write("in/short.cmap", Content(3, 14, 1000));
  tq7ApiImpl::TStringImpl path((dir + "in/Monaco_12.cmap").c_str()), partial((dir + "in/short.cmap").c_str());
  EXPECT_EQ(-15, manager.AddContentFile(nullptr));
  EXPECT_EQ(-15, manager.AddContentFile(&partial));
  ASSERT_EQ(0, manager.AddContentFile(&path));
  ASSERT_EQ(1, maps->Count());
  CContentStoreItem* item = maps->GetAt(0);
  EXPECT_EQ(item, manager.FindLocalItem(kMonaco));
  // The file has moved from "in" to the folder of its kind under the same name.
  EXPECT_EQ(dir + "Data/Maps/Monaco_12.cmap", Narrow(item->GetFilePath()));

  // A file that goes behind the manager's back is forgotten.
  ASSERT_EQ(0, std::remove((dir + "Data/Maps/Monaco_12.cmap").c_str()));
  manager.DropVanishedContent();
  EXPECT_EQ(0, maps->Count());
  EXPECT_EQ(nullptr, manager.FindLocalItem(kMonaco));
}

}  // namespace
