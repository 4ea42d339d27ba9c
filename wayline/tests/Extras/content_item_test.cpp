// A content item's typed parameters (the public set and the texts of the
// catalogue), the prices taken from a decoded catalogue record, an item
// filled from catalogue records, and items that adopt content files on disk
// (whole, partial, paused, not content).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Extras/ContentStoreItem.h"
#include "Icon/IconHandles.h"
#include "Platform/DString.h"
#include "platform_fixture.h"
#include "shop_fixtures.h"

namespace {

using tq7Api::IParameters;
using tq7ApiImpl::TStringImpl;
// Checks CContentStoreItem and its nested parameter, value and price classes through what their
// methods return. Catalogue data goes in as text that is encoded to a reply and fed to an
// ItemReplyDecoder, whose onComplete callback hands the record to a price or an item. File tests
// write bytes to a temporary directory, let an item adopt the path, and then look at the item and,
// for pauses and deletions, at the disk too. The Narrow helpers turn the platform's strings into
// std::string for comparison. Tests that need encoded records are skipped without protoc; the
// parameter tests run without it.
typedef IParameters::IValue IValue;

// A null string becomes "<null>", so a missing value shows up as a failed comparison instead of a
// crash. The temporaries live until the return value has been built, so the result does not point
// into them.
std::string Narrow(const tq7Api::IString* s) {
  return s ? tq7PAString(tq7PWString(s->GetBuffer(), uint32(s->GetLength()))).GetString() : "<null>";
}

// The set is given back through Release, not delete. As a unique_ptr deleter this also runs when
// an ASSERT leaves the test early.
struct Released {
  void operator()(IParameters* p) const { p->Release(); }
};

TEST(ContentItemParameters, SettersStoreTypedTextsAndGettersKeepToTheirType) {
  std::unique_ptr<IParameters, Released> p(IParameters::Produce());
  ASSERT_TRUE(p);
  // K returns pointers into this container. A deque leaves its elements in place when it grows at
  // the end, so earlier pointers stay valid; a vector could move them.
  std::deque<TStringImpl> keys;
  auto K = [&](const char* key) {
    keys.emplace_back(key);
    return &keys.back();
  };
  const int64_t big = 12345678901LL;
  const double half = 0.5;
  TStringImpl text("a text");
  ASSERT_EQ(0, p->SetBool(K("yes"), true));
  ASSERT_EQ(0, p->SetBool(K("no"), false));
  ASSERT_EQ(0, p->SetInt(K("int"), -42));
  ASSERT_EQ(0, p->SetInt64(K("long"), &big));
  ASSERT_EQ(0, p->SetDouble(K("double"), &half));
  ASSERT_EQ(0, p->SetString(K("text"), &text));
  // The rows stand in the sorted order of the keys, not in the order they were set, because the
  // row number is also the index passed to GetKeyAt and GetValueAt. The stored forms matter as
  // well: 0.5 is kept as "0.5000", and SetBool keeps a word, whereas typed catalogue texts keep
  // "1" or "0".
  struct Case {
    const char* key;
    int type;
    const char* stored;
  } cases[] = {{"double", IValue::eDouble, "0.5000"}, {"int", IValue::eInt32, "-42"},
               {"long", IValue::eInt64, "12345678901"}, {"no", IValue::eBool, "false"},
               {"text", IValue::eString, "a text"},     {"yes", IValue::eBool, "true"}};
  ASSERT_EQ(6, p->Count());
  for (int i = 0; i < 6; ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(c.key, Narrow(p->GetKeyAt(i))) << "key order";
    const IValue* v = p->GetValueAt(i);
    ASSERT_NE(nullptr, v);
    EXPECT_EQ(c.type, v->GetType()) << c.key;
    // Text() is called on the implementing class, so the downcast holds only as long as the set
    // made by Produce contains CValue objects.
    EXPECT_EQ(c.stored, Narrow(&static_cast<const CContentStoreItem::CValue*>(v)->Text())) << c.key;
    const IValue* byKey = p->GetValue(K(c.key));
    ASSERT_NE(nullptr, byKey);
    EXPECT_EQ(c.type, byKey->GetType());
    // Exactly the getter of its own type answers; the others give -11.
    bool b = false;
    int32_t i32 = 0;
    int64_t i64 = 0;
    double d = 0;
    TStringImpl s;
    EXPECT_EQ(c.type == IValue::eBool ? 0 : -11, v->GetBool(&b)) << c.key;
    EXPECT_EQ(c.type == IValue::eInt32 ? 0 : -11, v->GetInt(&i32)) << c.key;
    EXPECT_EQ(c.type == IValue::eInt64 ? 0 : -11, v->GetInt64(&i64)) << c.key;
    EXPECT_EQ(c.type == IValue::eDouble ? 0 : -11, v->GetDouble(&d)) << c.key;
    EXPECT_EQ(c.type == IValue::eString ? 0 : -11, v->GetString(&s)) << c.key;
    // This holds for values of all five types. A null output is therefore reported as -15 even
    // where the type would not match, which would otherwise give -11.
    EXPECT_EQ(-15, v->GetInt(nullptr));
  }
  bool b = false;
  int32_t i32 = 0;
  int64_t i64 = 0;
  double d = 0;
  EXPECT_EQ(0, p->GetValueAt(5)->GetBool(&b));
  EXPECT_TRUE(b) << "a stored \"true\" reads as true";
  // b is still true from the call before, so reading false here proves that the getter wrote its
  // output.
  EXPECT_EQ(0, p->GetValueAt(3)->GetBool(&b));
  EXPECT_FALSE(b);
  EXPECT_EQ(0, p->GetValueAt(1)->GetInt(&i32));
  EXPECT_EQ(-42, i32);
  EXPECT_EQ(0, p->GetValueAt(2)->GetInt64(&i64));
  EXPECT_EQ(big, i64);
  EXPECT_EQ(0, p->GetValueAt(0)->GetDouble(&d));
  EXPECT_DOUBLE_EQ(0.5, d);

  // Setting a present key replaces its value; bounds and missing keys.
  ASSERT_EQ(0, p->SetInt(K("text"), 7));
  EXPECT_EQ(6, p->Count());
  EXPECT_EQ(IValue::eInt32, p->GetValueAt(4)->GetType());
  EXPECT_EQ(nullptr, p->GetValue(K("missing")));
  // Count() is the first index out of range. The getters answer a bad index with null, RemoveAt
  // with -12; a null key or a null value pointer gives -15.
  EXPECT_EQ(nullptr, p->GetKeyAt(p->Count()));
  EXPECT_EQ(nullptr, p->GetValueAt(-1));
  EXPECT_EQ(-12, p->RemoveAt(6));
  EXPECT_EQ(-12, p->RemoveAt(-1));
  EXPECT_EQ(-15, p->SetInt(nullptr, 1));
  EXPECT_EQ(-15, p->SetInt64(&text, nullptr));
  // Removing "double" at index 0 moves the later keys down by one, so "int" is first afterwards. A
  // loop that removes by index has to allow for this.
  EXPECT_EQ(0, p->RemoveAt(0));
  EXPECT_EQ("int", Narrow(p->GetKeyAt(0)));
  p->Clear();
  EXPECT_EQ(0, p->Count());
}

TEST(ContentItemParameters, KeysRunInCodeUnitOrder) {
  CContentStoreItem::CParameters p;
  // The keys go in unsorted. By code unit, "A" is 65, "B" 66, "a" 97 and the two UTF-8 bytes stand
  // for 228, so capitals come before small letters and the umlaut comes last, unlike in a
  // dictionary.
  for (const char* key : {"\xC3\xA4", "a", "B", "Ab"}) p.SetTyped(key, "x");
  std::vector<std::string> keys;
  for (int i = 0; i < p.Count(); ++i) keys.push_back(Narrow(p.GetKeyAt(i)));
  EXPECT_EQ((std::vector<std::string>{"Ab", "B", "a", "\xC3\xA4"}), keys);
}

TEST(ContentItemParameters, CatalogueTextsAreTyped) {
  struct Case {
    const char* text;
    int type;
    const char* stored;
  } cases[] = {{" Yes ", IValue::eBool, "1"},        {"NO", IValue::eBool, "0"},
               {"42", IValue::eInt32, "42"},          {"12345678901", IValue::eInt64, "12345678901"},
               {"1.500000", IValue::eDouble, "1.500000"}, {"1.5", IValue::eString, "1.5"},
               {"f", IValue::eBool, "0"}};
  CContentStoreItem::CParameters p;
  for (const Case& c : cases) {
    // The same key is used for each text, so every round also replaces the type left by the round
    // before.
    p.SetTyped("k", c.text);
    TStringImpl key("k");
    const IValue* v = p.GetValue(&key);
    ASSERT_NE(nullptr, v);
    EXPECT_EQ(c.type, v->GetType()) << c.text;
    EXPECT_EQ(c.stored, Narrow(&static_cast<const CContentStoreItem::CValue*>(v)->Text())) << c.text;
  }
  TStringImpl key("k");
  bool b = false;
  // This text is stored as "1", while SetBool stores "true"; GetBool has to understand both forms.
  p.SetTyped("k", " Yes ");
  EXPECT_EQ(0, p.GetValue(&key)->GetBool(&b));
  EXPECT_TRUE(b);
}

// The first price of the decoded record.
struct PriceTaker {
  // The callback is bound to this object's address, so a PriceTaker must stay where it was built.
  // Copying or moving one would leave the callback pointing at the old object.
  PriceTaker() { decoder.GetRecord().onComplete = tq7std::function<void, ItemStruct&>(this, &PriceTaker::Take); }
  void Take(ItemStruct& r) {
    // Without a first price the pointer stays null, which the test catches before it uses the
    // price.
    if (r.hasPrice[0]) price.reset(new CContentStoreItem::CPrice(r.prices[0]));
  }
  ItemReplyDecoder decoder;
  std::unique_ptr<CContentStoreItem::CPrice> price;
};

TEST(ContentItemPrices, TakenFromTheCatalogueRecord) {
  if (!shop_test::HaveProtoc()) GTEST_SKIP() << "protoc is not installed";
  struct Case {
    unsigned period;
    int count, unit;
  } cases[] = {{2592000, 30, 1}, {31536000, 1, 3}, {63072000, 2, 3}, {0, 0, 0}, {86400 + 5, 1, 1}};
  // The taker is made anew in each round, so neither decoder state nor a price from an earlier
  // period can reach the next one.
  for (const Case& c : cases) {
    std::string text = "type: 3 id: 12 price { period: " + std::to_string(c.period) +
                       " amount: 4.99 text: \"EUR\" second_amount: 5.5 second_text: \"USD\" }";
    std::string reply = shop_test::Record(text);
    ASSERT_FALSE(reply.empty());
    PriceTaker taker;
    // The callback runs within Feed, so the price can be examined as soon as the call returns. The
    // whole reply is given in one piece.
    ASSERT_EQ(1, taker.decoder.Feed(reply.data(), uint32(reply.size())));
    std::unique_ptr<CContentStoreItem::CPrice>& price = taker.price;
    ASSERT_TRUE(price) << c.period;
    EXPECT_EQ("EUR", Narrow(price->GetText()));
    EXPECT_DOUBLE_EQ(4.99, price->GetValue());
    EXPECT_DOUBLE_EQ(5.5, price->GetSecondValue());
    EXPECT_EQ("USD", Narrow(price->GetSecondText()));
    EXPECT_EQ(c.count, price->GetValidity()->GetCount()) << c.period;
    EXPECT_EQ(c.unit, price->GetValidity()->GetUnit()) << c.period;

    CContentStoreItem::CPrice copy;
    EXPECT_EQ(0, copy.Assign(price.get()));
    EXPECT_EQ("EUR", Narrow(copy.GetText()));
    EXPECT_EQ("USD", Narrow(copy.GetSecondText()));
    EXPECT_DOUBLE_EQ(4.99, copy.GetValue());
    EXPECT_EQ(c.count, copy.GetValidity()->GetCount());
    EXPECT_EQ(c.unit, copy.GetValidity()->GetUnit());
    EXPECT_EQ(-15, copy.Assign(nullptr));
  }
}

// The item filled from catalogue records.
class ContentItemRecords : public testing::Test {
 protected:
  void SetUp() override {
    if (!shop_test::HaveProtoc()) GTEST_SKIP() << "protoc is not installed";
  }
  // The item filled from the record's text.
  void Fill(CContentStoreItem& item, const std::string& text) {
    Filler f(item);
    const std::string reply = shop_test::Record(text);
    ASSERT_FALSE(reply.empty());
    ASSERT_EQ(1, f.decoder.Feed(reply.data(), uint32(reply.size())));
  }
  struct Filler {
    explicit Filler(CContentStoreItem& i) : item(i) {
      // Bound to this Filler, which lives only as long as the Fill call. The item is held by
      // reference and outlives it.
      decoder.GetRecord().onComplete = tq7std::function<void, ItemStruct&>(this, &Filler::Take);
    }
    void Take(ItemStruct& r) { item.FillFromRecord(r); }
    CContentStoreItem& item;
    ItemReplyDecoder decoder;
  };
};

std::string Narrow(const tq7PWString& s) { return tq7PAString(s).GetString(); }

TEST_F(ContentItemRecords, TheMonacoItemAndAFolder) {
  CContentStoreItem monaco;
  // An item that has taken no record yet calls itself a folder, so IsFolder alone does not tell a
  // real folder from an empty item.
  EXPECT_TRUE(monaco.IsFolder()) << "until filled";
  EXPECT_EQ(-1, monaco.GetSortNumber());
  Fill(monaco, shop_test::MonacoText());
  EXPECT_FALSE(monaco.IsFolder());
  EXPECT_TRUE(monaco.IsFilled());
  // The number is in the low 32 bits and the type in the high ones: type 3 and number 12 give
  // 12884901900.
  EXPECT_EQ(12u | uint64(3) << 32, monaco.GetId());
  EXPECT_EQ("Monaco", Narrow(monaco.GetName()));
  EXPECT_EQ("Monaco city map", Narrow(monaco.GetDescription()));
  EXPECT_EQ("Monaco_12.cmap", Narrow(monaco.GetCatalogueFileName()));
  EXPECT_EQ(5000, monaco.GetSize(2));
  EXPECT_EQ(5000, monaco.GetSize(1));
  EXPECT_EQ(5, monaco.GetSortNumber());
  EXPECT_EQ(2, monaco.GetCatalogueVersion().major);
  EXPECT_EQ(1, monaco.GetCatalogueVersion().minor);
  EXPECT_EQ(std::vector<std::string>{"MCO"}, monaco.GetCountries());
  EXPECT_TRUE(monaco.GetLanguage() == TLanguageCode("fra-MCO"));
  ASSERT_NE(nullptr, monaco.GetPrice(0));
  EXPECT_EQ(nullptr, monaco.GetPrice(1));
  EXPECT_DOUBLE_EQ(4.99, monaco.GetPrice(0)->GetValue());
  EXPECT_EQ(30, monaco.GetPrice(0)->GetValidity()->GetCount());
  TStringImpl gender("gender");
  const IValue* v = monaco.GetParameters().GetValue(&gender);
  ASSERT_NE(nullptr, v);
  EXPECT_EQ(IValue::eBool, v->GetType()) << "\"f\" is typed as false";
  // A catalogue record describes what can be had, not what is on disk, so filling from it leaves
  // the status at none.
  EXPECT_EQ(CContentStoreItem::kStatusNone, monaco.GetStatus());

  CContentStoreItem folder;
  Fill(folder, shop_test::MapsFolderText());
  EXPECT_TRUE(folder.IsFolder());
  EXPECT_STREQ("Maps", folder.GetCatalogueId().GetString());
  EXPECT_EQ(-1, folder.GetSortNumber()) << "a folder takes no item members";
  EXPECT_FALSE(folder.IsFilled());
}

// A 2 x 1 PNG as a record's preview bytes (text-format escapes).
const char kPreviewPng[] =
    "\\211\\120\\116\\107\\015\\012\\032\\012\\000\\000\\000\\015\\111\\110\\104\\122\\000\\000\\000\\002\\000\\000"
    "\\000\\001\\010\\002\\000\\000\\000\\173\\100\\350\\335\\000\\000\\000\\015\\111\\104\\101\\124\\170\\234\\143"
    "\\370\\317\\000\\004\\377\\001\\007\\000\\001\\377\\342\\043\\236\\131\\000\\000\\000\\000\\111\\105\\116\\104"
    "\\256\\102\\140\\202";

TEST_F(ContentItemRecords, PreviewsAndParentsOfRecords) {
  // Every row carries the same PNG bytes, so the type must come from the format text and not from
  // the image. Upper and lower case are both accepted; "tiff" is not known and leaves the item
  // without a preview, and GetPreview then gives -11.
  const struct {
    const char* format;
    int32 type;
  } cases[] = {{"PNG", CContentStoreItem::kPreviewPng}, {"png", CContentStoreItem::kPreviewPng},
               {"jpg", CContentStoreItem::kPreviewJpeg}, {"bmp", CContentStoreItem::kPreviewBmp},
               {"gif", CContentStoreItem::kPreviewGif},  {"cvg", CContentStoreItem::kPreviewCvg},
               {"tiff", CContentStoreItem::kPreviewNone}};
  for (const auto& c : cases) {
    CContentStoreItem item;
    Fill(item, std::string(shop_test::MonacoText()) + " image_format: \"" + c.format + "\" image: \"" + kPreviewPng +
                   "\"");
    EXPECT_EQ(c.type != CContentStoreItem::kPreviewNone, item.HasPreviewType()) << c.format;
    EXPECT_EQ(c.type != CContentStoreItem::kPreviewNone, item.HasPreview()) << c.format;
    const tq7Api::StreamIconImpl* icon = nullptr;
    EXPECT_EQ(c.type != CContentStoreItem::kPreviewNone ? 0 : -11, item.GetPreview(icon)) << c.format;
    // Only here do the bytes agree with the named format, so only here are the icon and its size
    // examined.
    if (c.type == CContentStoreItem::kPreviewPng) {
      ASSERT_NE(nullptr, icon);
      EXPECT_EQ(2, int(icon->GetSize().width)) << "the PNG was read";
    }
  }
  // Neither a record without an image nor a format without bytes makes one.
  CContentStoreItem item;
  Fill(item, shop_test::MonacoText());
  EXPECT_FALSE(item.HasPreviewType());
  Fill(item, std::string(shop_test::MonacoText()) + " image_format: \"png\"");
  EXPECT_FALSE(item.HasPreview());

  // Type low, parent number high (not the key's layout); none without one.
  EXPECT_EQ(uint64(1) << 32 | 3, item.GetParentId());
  CContentStoreItem folder;
  Fill(folder, shop_test::MapsFolderText());
  EXPECT_EQ(0u, folder.GetParentId());
  EXPECT_EQ(nullptr, item.GetSecondPrice());
  EXPECT_TRUE(item.IsNotInstalled());
}

TEST_F(ContentItemRecords, FileNamesOfTheCatalogueStayInTheirFolder) {
  // The names are unescaped twice, by C++ and by protoc: four backslashes become one in the
  // record, and \\000 becomes a zero byte. A usable name gets the item's number before its
  // extension, and the download name has a hyphen for the blank. A separator, a zero byte, or a
  // missing stem or extension drops the whole name in favour of the number with ".dat".
  struct Case {
    const char* name;  // protoc text
    const char* file;
    const char* download;
  } cases[] = {
      {"My map.map", "My map_12.map", "My-map_12.map"},
      {"../../etc/evil.map", "12.dat", "12.dat"},
      {"maps/x.map", "12.dat", "12.dat"},
      {"maps\\\\x.map", "12.dat", "12.dat"},
      {"x\\000y.map", "12.dat", "12.dat"},
      {"noextension", "12.dat", "12.dat"},
      {".map", "12.dat", "12.dat"},
      {"map.", "12.dat", "12.dat"},
  };
  for (const Case& c : cases) {
    CContentStoreItem item;
    Fill(item, std::string("type: 3 id: 12 file_name: \"") + c.name + "\" size: 10");
    EXPECT_EQ(c.file, Narrow(item.GetCatalogueFileName())) << c.name;
    EXPECT_EQ(c.download, Narrow(item.GetDownloadFileName())) << c.name;
  }
}

// Items over content files in a maps folder.
class ContentItemFiles : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    if (!shop_test::HaveProtoc()) GTEST_SKIP() << "protoc is not installed";
    info = shop_test::Record(shop_test::MonacoInfoText(), "InfoData");
    ASSERT_GT(info.size(), 10u);
    char d[] = "/tmp/contentitemXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(d));
    dir = std::string(d) + "/";
  }
  void TearDown() override {
    if (!dir.empty()) {
      // The quoted path is removed by the shell, and its exit status is checked so that leftovers
      // in /tmp do not go unnoticed.
      EXPECT_EQ(0, std::system(("rm -rf '" + dir + "'").c_str()));
    }
    PlatformTest::TearDown();
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    // The stream closes at the end of this statement, so the bytes are on disk before the path is
    // returned and an item can adopt it at once.
    std::ofstream(dir + name, std::ios::binary) << bytes;
    return dir + name;
  }
  int32 Adopt(CContentStoreItem& item, const std::string& path) {
    return item.UpdateItemFromFile(tq7PWString(path.c_str()).GetString());
  }
  int32 FlagsOnDisk(const std::string& path) {
    std::string bytes = shop_test::ReadFile(path);
    int32 flags = 0;
    // The flags are four bytes at offset 11, hence the minimum of 15. The offset is not aligned
    // for an int32, so the bytes are copied instead of being read through a cast pointer. A
    // shorter file gives 0, which looks the same as no flag set.
    if (bytes.size() >= 15) std::memcpy(&flags, bytes.data() + 11, 4);
    return flags;
  }
  std::string info, dir;
};

TEST_F(ContentItemFiles, WholePartialAndForeignFiles) {
  const std::string whole = shop_test::ContentFileBytes(3, std::string(5000, 'b'), info);
  const std::string paused =
      shop_test::ContentFileBytes(3, "b", info, shop_test::kOwnOffset, true, 100, CContentStoreItem::kFlagPaused);
  // The downloaded size is the size of the file, header included: cutting at 3000 gives 3000. A
  // file of just the 64 header bytes is the exception and counts as 0. The last two rows are
  // rejected with -1 and leave neither status nor size behind.
  struct Case {
    const char* what;
    const char* name;
    std::string bytes;
    int32 result;
    int32 status;
    int64 downloaded;
  } cases[] = {
      {"whole", "Monaco_12.cmap", whole, 0, CContentStoreItem::kStatusInstalled, int64(whole.size())},
      {"short", "Monaco_12.cmap_part", whole.substr(0, 3000), 0, CContentStoreItem::kStatusPartial, 3000},
      {"header only", "Monaco_12.cmap_part", whole.substr(0, 64), 0, CContentStoreItem::kStatusPartial, 0},
      {"paused", "Monaco_12.cmap_part", paused, 0, CContentStoreItem::kStatusPaused, int64(paused.size())},
      {"no magic", "x.cmap", "XYZ" + whole.substr(3), -1, CContentStoreItem::kStatusNone, 0},
      {"type 0", "x.cmap", shop_test::ContentFileBytes(0, "b", info), -1, CContentStoreItem::kStatusNone, 0},
  };
  for (Case& c : cases) {
    CContentStoreItem item;
    item.SetCurrentLanguage(TLanguageCode("fra"));
    const std::string path = Write(c.name, c.bytes);
    EXPECT_EQ(c.result, Adopt(item, path)) << c.what;
    // This also holds for the rejected files, although a new item starts out as a folder.
    EXPECT_FALSE(item.IsFolder()) << c.what;
    EXPECT_EQ(c.status, item.GetStatus()) << c.what;
    EXPECT_EQ(c.downloaded, item.GetDownloadedSize()) << c.what;
    if (c.result != 0) continue;
    // The file name is given without the "_part" ending, while the path still has it. Code that
    // opens the file needs the path.
    EXPECT_EQ("Monaco_12.cmap", Narrow(item.GetFileName())) << c.what;
    EXPECT_EQ(path, Narrow(item.GetFilePath())) << c.what;
    EXPECT_EQ(12u | uint64(3) << 32, item.GetId()) << c.what;
    EXPECT_EQ(2, item.GetInstalledVersion().major);
    EXPECT_EQ(1, item.GetInstalledVersion().minor);
    // The name comes from the info block, which is read only from whole files. Partial and paused
    // files supply id and version from their header but no name.
    EXPECT_EQ(c.status == CContentStoreItem::kStatusInstalled ? "Monaco (fr)" : "", Narrow(item.GetName())) << c.what;
  }
  CContentStoreItem missing;
  EXPECT_EQ(-11, Adopt(missing, dir + "missing.cmap"));
  EXPECT_EQ(-11, missing.UpdateItemFromFile(nullptr));
}

TEST_F(ContentItemFiles, TheInfoBlockFillsTheItem) {
  CContentStoreItem item;
  // The language must be set before the file is adopted, because the name is chosen while the info
  // block is read.
  item.SetCurrentLanguage(TLanguageCode("eng"));
  ASSERT_EQ(0, Adopt(item, Write("Monaco_12.cmap", shop_test::ContentFileBytes(3, "body", info))));
  EXPECT_EQ("Monaco", Narrow(item.GetName()));
  EXPECT_EQ((std::vector<std::string>{"MCO", "FRA"}), item.GetCountries());
  // This is the language of the content, not of the reader: it stays "fra" although the English
  // name was taken.
  EXPECT_TRUE(item.GetLanguage() == TLanguageCode("fra"));
  TStringImpl roads("roads"), night("night");
  const IValue* v = item.GetParameters().GetValue(&roads);
  ASSERT_NE(nullptr, v);
  int64_t n = 0;
  EXPECT_EQ(0, v->GetInt64(&n));
  EXPECT_EQ(12345678901LL, n);
  v = item.GetParameters().GetValue(&night);
  ASSERT_NE(nullptr, v);
  bool b = false;
  EXPECT_EQ(0, v->GetBool(&b));
  EXPECT_TRUE(b);
  // The info block's image (format 1, PNG) is the preview.
  EXPECT_TRUE(item.HasPreview());

  // A pause asked for before a whole file is read still lets its info in.
  CContentStoreItem paused;
  paused.SetCurrentLanguage(TLanguageCode("eng"));
  // The request does not turn a whole file into a paused one; the status below is installed. The
  // file is the one written above for the first item.
  paused.RequestPause();
  ASSERT_EQ(0, Adopt(paused, dir + "Monaco_12.cmap"));
  EXPECT_EQ("Monaco", Narrow(paused.GetName()));
  EXPECT_EQ(CContentStoreItem::kStatusInstalled, paused.GetStatus());
}

TEST_F(ContentItemFiles, APauseIsMarkedOnDiskAndSurvivesARestart) {
  // The bytes are cut after the header was built for the full length, so the size no longer
  // matches and the item is partial, not installed.
  const std::string path = Write("Monaco_12.cmap_part",
                                 shop_test::ContentFileBytes(3, std::string(3000, 'b'), info).substr(0, 2000));
  CContentStoreItem item;
  ASSERT_EQ(0, Adopt(item, path));
  EXPECT_EQ(CContentStoreItem::kStatusPartial, item.GetStatus());
  EXPECT_EQ(0, FlagsOnDisk(path) & CContentStoreItem::kFlagPaused);
  item.RequestPause();
  // Status and flag are checked once the reread is done. Nothing is promised for the time between
  // the request and the reread.
  ASSERT_EQ(0, item.Reread());
  EXPECT_EQ(CContentStoreItem::kStatusPaused, item.GetStatus());
  EXPECT_NE(0, FlagsOnDisk(path) & CContentStoreItem::kFlagPaused);
  EXPECT_EQ(2000u, shop_test::ReadFile(path).size()) << "only the header is rewritten";
  // A new object knows nothing of the earlier request, so its paused status can come only from the
  // flag in the file.
  CContentStoreItem restarted;
  ASSERT_EQ(0, Adopt(restarted, path));
  EXPECT_EQ(CContentStoreItem::kStatusPaused, restarted.GetStatus());
  EXPECT_EQ(2000, restarted.GetDownloadedSize());

  // A file that vanished leaves the item without a file.
  EXPECT_EQ(1, restarted.ForgetVanishedFile());
  ASSERT_EQ(0, std::remove(path.c_str()));
  EXPECT_EQ(0, restarted.ForgetVanishedFile());
  EXPECT_EQ(CContentStoreItem::kStatusNone, restarted.GetStatus());
  EXPECT_TRUE(restarted.GetFilePath().IsEmpty());
}

TEST_F(ContentItemFiles, DeletingTheLocalFile) {
  const std::string whole = Write("Monaco_12.cmap", shop_test::ContentFileBytes(3, "body", info));
  // 70 bytes are the 64-byte header and six bytes more, enough to be recognised but not whole.
  const std::string partial = Write("Andorra_12.cmap_part", shop_test::ContentFileBytes(3, "body", info).substr(0, 70));
  CContentStoreItem item;
  EXPECT_EQ(-11, item.Delete()) << "no local file";
  ASSERT_EQ(0, Adopt(item, whole));
  // Root may write to read-only files, so the case would prove nothing there. Unlinking depends on
  // the rights to the directory, not on those of the file, so the refusal has to come from the
  // item's own check.
  if (geteuid() != 0) {
    ASSERT_EQ(0, chmod(whole.c_str(), 0444));
    EXPECT_EQ(-8, item.Delete()) << "a read-only installed file";
    EXPECT_TRUE(item.IsInstalled());
    // Made writable again, since the next deletion of the same file is expected to succeed.
    ASSERT_EQ(0, chmod(whole.c_str(), 0644));
  }
  EXPECT_EQ(0, item.Delete());
  EXPECT_FALSE(std::ifstream(whole).good());
  // A successful deletion clears all that came from the file: status, path, name and installed
  // version. The item is then back where it began, and a second Delete gives -11 like the very
  // first call.
  EXPECT_EQ(CContentStoreItem::kStatusNone, item.GetStatus());
  EXPECT_TRUE(item.GetFilePath().IsEmpty());
  EXPECT_TRUE(item.GetFileName().IsEmpty());
  EXPECT_EQ(0, item.GetInstalledVersion().major);
  EXPECT_EQ(-11, item.Delete()) << "deleted already";

  CContentStoreItem part;
  ASSERT_EQ(0, Adopt(part, partial));
  EXPECT_EQ(CContentStoreItem::kStatusPartial, part.GetStatus());
  EXPECT_EQ(0, part.Delete());
  EXPECT_FALSE(std::ifstream(partial).good());
  EXPECT_EQ(CContentStoreItem::kStatusNone, part.GetStatus());
}

}  // namespace
