// The marker overlays' cache files in a folder of their own: the overlay init
// file written and read back (icons and descriptions by code and language,
// damaged copies refused), the in-memory init store, the tile and list cache
// writers, and the per-country update times with their file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Engine/MapOverlay/Markers/MarkerOverlayInfo.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayStorage.h"
#include "platform_fixture.h"
#include "support/run_command.h"

namespace {

typedef std::string Bytes;

std::string U16(uint16 v) { return std::string(reinterpret_cast<const char*>(&v), 2); }
std::string U32(uint32 v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

std::string Narrow(const tq7PWString& w) { return tq7PAString(w).GetString() ? tq7PAString(w).GetString() : ""; }

class MarkerStorageTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    char tmpl[] = "/tmp/wayline_markersXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    folder = tmpl;
  }
  void TearDown() override {
    std::system(("rm -rf " + folder).c_str());
    PlatformTest::TearDown();
  }
  std::string File(const std::string& name) const { return folder + "/" + name; }
  TSharedPath Path(const std::string& name) const {
    const std::string full = File(name);
    return TSharedPath(new tq7PWString(full.c_str()));
  }
  static Bytes Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  static void Write(const std::string& path, const Bytes& b) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << b;
  }
  static bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

  std::string folder;
};

tq7std::vector<uint8> Vec(const std::string& s) {
  tq7std::vector<uint8> v;
  for (char c : s) v.push_back(uint8(c));
  return v;
}

// Writes the sample init file; returns its bytes.
Bytes WriteSample(const TSharedPath& path) {
  OverlayInitFileWriter w(9, path);
  EXPECT_TRUE(w.Begin());
  EXPECT_TRUE(w.AddIcon(3, 3, Vec("PNGDATA")));
  EXPECT_TRUE(w.AddDescriptionText(5, tq7PAString("deu"), tq7PAString("Hallo")));
  EXPECT_TRUE(w.AddDescriptionText(5, tq7PAString("eng"), tq7PAString("Hello")));
  EXPECT_TRUE(w.AddIcon(8, 4, Vec("CVG")));
  // An equal code is refused and writes nothing.
  EXPECT_FALSE(w.AddIcon(8, 3, Vec("XXXXXXXXXXXXXXXX")));
  EXPECT_TRUE(w.AddIcon(12, 5, Vec("JPEGBYTES")));
  EXPECT_TRUE(w.AddIcon(20, 6, Vec("SIX")));
  EXPECT_TRUE(w.AddIcon(21, 3, Vec("")));  // a record of size 1
  EXPECT_TRUE(w.AddDescriptionText(7, tq7PAString("eng"), tq7PAString(std::string(300, 'L').c_str())));
  EXPECT_TRUE(w.AddDescriptionText(9, tq7PAString("deu"), tq7PAString("kurz")));
  EXPECT_TRUE(w.AddDescriptionText(9, tq7PAString("fra"), tq7PAString("\xc3\xa9t\xc3\xa9")));
  // A code below the open description is refused.
  EXPECT_FALSE(w.AddDescriptionText(8, tq7PAString("eng"), tq7PAString("no")));
  w.SetVersion(4);
  EXPECT_TRUE(w.Finish());
  std::ifstream f(tq7PAString(*path).GetString(), std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST_F(MarkerStorageTest, InitFileWrittenAndReadBack) {
  const Bytes file = WriteSample(Path("overlay.9.info"));
  ASSERT_GE(file.size(), 26u);
  EXPECT_EQ("oinf", file.substr(0, 4));
  EXPECT_EQ(U16(9), file.substr(4, 2));
  EXPECT_EQ(U32(1), file.substr(6, 4));
  EXPECT_EQ(U32(4), file.substr(10, 4));
  EXPECT_EQ(U16(5), file.substr(18, 2));  // icons
  EXPECT_EQ(U16(3), file.substr(24, 2));  // descriptions
  // The first record follows the header: format byte 3 and the bytes.
  EXPECT_EQ("\x03PNGDATA", file.substr(26, 8));
  // The icons' table: code 3 at offset 26 with size 8 first.
  uint32 iconsToc;
  memcpy(&iconsToc, file.data() + 14, 4);
  EXPECT_EQ(U16(3) + U32(26) + U32(8), file.substr(iconsToc, 10));

  OverlayInitFileStorage store(Path("overlay.9.info"));
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(9, store.GetOverlayId());
  EXPECT_EQ(4u, store.GetVersion());
  struct IconCase {
    uint16 code;
    uint32 type;
    const char* bytes;  // null: no icon
  } icons[] = {{3, IconRawData::kPng, "PNGDATA"}, {8, IconRawData::kCvg, "CVG"}, {12, IconRawData::kJpeg, "JPEGBYTES"},
               {20, 0, nullptr},  // server format 6
               {21, 0, nullptr},  // no bytes
               {4, 0, nullptr},   // between two stored codes
               {2, 0, nullptr},   {99, 0, nullptr}};
  for (const IconCase& c : icons) {
    SCOPED_TRACE(c.code);
    TSharedIcon icon = store.GetIcon(c.code);
    if (!c.bytes) {
      EXPECT_FALSE(icon);
      continue;
    }
    ASSERT_TRUE(icon);
    EXPECT_EQ(c.type, icon->GetType());
    EXPECT_EQ(std::string(c.bytes), std::string(reinterpret_cast<const char*>(icon->GetData()), icon->GetSize()));
  }

  struct TextCase {
    uint16 code;
    const char* language;
    const char* text;  // null: no text
  } texts[] = {
      {5, "eng", "Hello"},   {5, "deu", "Hallo"},
      {5, "jpn", "Hello"},   // English is every language's fallback
      {9, "jpn", "kurz"},    // equal scores: the first, read back exactly
      {9, "fra", "\xc3\xa9t\xc3\xa9"},
      {6, "eng", nullptr},   // between two stored codes
  };
  for (const TextCase& c : texts) {
    SCOPED_TRACE(std::to_string(c.code) + " " + c.language);
    TSharedText text = store.GetDescription(c.code, TLanguageCode(c.language));
    if (!c.text) {
      EXPECT_FALSE(text);
      continue;
    }
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(c.text), Narrow(*text));
  }
  TSharedText longText = store.GetDescription(7, TLanguageCode("eng"));
  ASSERT_TRUE(longText);
  EXPECT_EQ(std::string(300, 'L'), Narrow(*longText));
}

TEST_F(MarkerStorageTest, EqualScoresKeepTheEarlierTranslation) {
  {
    OverlayInitFileWriter w(1, Path("ties.info"));
    ASSERT_TRUE(w.Begin());
    EXPECT_TRUE(w.AddDescriptionText(1, tq7PAString("eng"), tq7PAString("first")));
    EXPECT_TRUE(w.AddDescriptionText(1, tq7PAString("eng"), tq7PAString("second")));
    ASSERT_TRUE(w.Finish());
  }
  OverlayInitFileStorage store(Path("ties.info"));
  ASSERT_TRUE(store.Load());
  TSharedText t = store.GetDescription(1, TLanguageCode("eng"));
  ASSERT_TRUE(t);
  EXPECT_EQ("first", Narrow(*t));
}

// Damaged copies of a sound file do not load; a file without descriptions
// loads and answers no text.
TEST_F(MarkerStorageTest, DamagedInitFilesDoNotLoad) {
  const Bytes good = WriteSample(Path("good.info"));
  auto patched = [&](size_t at, const std::string& bytes) {
    Bytes b = good;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    bool loads;
  } cases[] = {
      {"sound", good, true},
      {"magic fail", patched(0, "fail"), false},
      {"format version 2", patched(6, U32(2)), false},
      {"icons table at 25", patched(14, U32(25)), false},
      {"descriptions table at 25", patched(20, U32(25)), false},
      {"truncated header", good.substr(0, 20), false},
      {"icons table past the end", patched(14, U32(uint32(good.size()) - 4)), false},
      {"no descriptions", patched(24, U16(0)), true},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(File("copy.info"), c.bytes);
    OverlayInitFileStorage store(Path("copy.info"));
    EXPECT_EQ(c.loads, store.Load());
    if (std::string(c.name) == "no descriptions") {
      EXPECT_FALSE(store.GetDescription(5, TLanguageCode("eng")));
      EXPECT_TRUE(store.GetIcon(3));
    }
  }
  // A writer destroyed before it finished leaves a file that does not load.
  {
    OverlayInitFileWriter w(2, Path("unfinished.info"));
    ASSERT_TRUE(w.Begin());
    EXPECT_TRUE(w.AddIcon(1, 3, Vec("P")));
  }
  EXPECT_EQ("fail", Read(File("unfinished.info")).substr(0, 4));
  OverlayInitFileStorage unfinished(Path("unfinished.info"));
  EXPECT_FALSE(unfinished.Load());
}

// Records whose table entries or text offsets do not fit the file are refused
// rather than read on.
TEST_F(MarkerStorageTest, RecordsOutsideTheirBoundsAreRefused) {
  const Bytes good = WriteSample(Path("bounds.info"));
  uint32 iconsToc, descriptionsToc;
  memcpy(&iconsToc, good.data() + 14, 4);
  memcpy(&descriptionsToc, good.data() + 20, 4);
  struct Case {
    const char* name;
    size_t at;
    std::string bytes;
    bool icon;  // the case breaks icon 3 (else description 5)
  } cases[] = {
      {"icon size 0", iconsToc + 6, U32(0), true},
      {"icon past the end", iconsToc + 6, U32(0x7FFFFFFF), true},
      {"icon offset past the end", iconsToc + 2, U32(uint32(good.size())), true},
      {"description size 0", descriptionsToc + 6, U32(0), false},
      {"description past the end", descriptionsToc + 6, U32(0xFFFFFFF0), false},
      // The first text offset of description 5 (record after icon 3 at 34):
      // pointing into the entries, then past the record.
      {"text offset inside the entries", 34 + 2 + 16, U32(3), false},
      {"text offset past the record", 34 + 2 + 16, U32(5000), false},
      {"translation count 0", 34, U16(0), false},
      {"translation count too large", 34, U16(60000), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = good;
    b.replace(c.at, c.bytes.size(), c.bytes);
    Write(File("bad.info"), b);
    OverlayInitFileStorage store(Path("bad.info"));
    ASSERT_TRUE(store.Load());
    if (c.icon) {
      EXPECT_FALSE(store.GetIcon(3));
    } else {
      EXPECT_FALSE(store.GetDescription(5, TLanguageCode("eng")));
    }
    // The other records still read.
    EXPECT_TRUE(store.GetIcon(12));
  }
}

TEST_F(MarkerStorageTest, MemoryStore) {
  OverlayInitMemoryStorage store;
  EXPECT_EQ(0, store.GetOverlayId());
  EXPECT_EQ(0u, store.GetVersion());
  struct Case {
    uint32 format;
    bool added;
    uint32 type;
  } formats[] = {{3, true, IconRawData::kPng}, {4, true, IconRawData::kCvg}, {5, true, IconRawData::kJpeg},
                 {6, false, 0}, {0, false, 0}, {1, false, 0}};
  uint16 code = 1;
  for (const Case& c : formats) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(c.added, store.AddIcon(code, c.format, Vec("abc")));
    TSharedIcon icon = store.GetIcon(code);
    EXPECT_EQ(c.added, bool(icon));
    if (icon) {
      EXPECT_EQ(c.type, icon->GetType());
    }
    ++code;
  }
  // The first value of a code stays.
  EXPECT_TRUE(store.AddIcon(1, 5, Vec("other")));
  EXPECT_EQ(IconRawData::kPng, store.GetIcon(1)->GetType());
  EXPECT_TRUE(store.AddDescription(4, tq7PAString("caf\xc3\xa9")));
  EXPECT_TRUE(store.AddDescription(4, tq7PAString("later")));
  ASSERT_TRUE(store.GetDescription(4));
  EXPECT_EQ("caf\xc3\xa9", Narrow(*store.GetDescription(4)));
  EXPECT_FALSE(store.GetDescription(5));
  // An icon outlives its store.
  TSharedIcon kept = store.GetIcon(3);
  ASSERT_TRUE(kept);
  EXPECT_EQ("abc", std::string(reinterpret_cast<const char*>(kept->GetData()), kept->GetSize()));
}

TEST_F(MarkerStorageTest, TileAndListCacheFiles) {
  {
    OverlayTileFileWriter w(7, 0, Path("overlay.7.12.tile"));
    ASSERT_TRUE(w.Begin());
    EXPECT_TRUE(w.Write("ab", 2));
    EXPECT_TRUE(w.Write("", 0));
    EXPECT_TRUE(w.Write("cde", 3));
    w.SetTileId(12);
    w.SetVersion(3);
    w.SetExpirationTime(0x01020304);
    ASSERT_TRUE(w.Finish());
  }
  const std::string tile = Read(File("overlay.7.12.tile"));
  EXPECT_EQ("otil" + U32(1) + U16(7) + U32(12) + U32(3) + U32(0x01020304) + "abcde", tile);
  // The header reads back field by field; a file still being written, or
  // one cut inside its header, is no tile.
  OverlayTileFileHeader header;
  ASSERT_TRUE(header.Read(reinterpret_cast<const uint8*>(tile.data()), uint32(tile.size())));
  EXPECT_TRUE(header.IsComplete());
  EXPECT_EQ(7u, header.overlayId);
  EXPECT_EQ(12u, header.tileId);
  EXPECT_EQ(3u, header.version);
  EXPECT_EQ(0x01020304u, header.expirationTime);
  EXPECT_FALSE(header.Read(reinterpret_cast<const uint8*>(tile.data()), 21));
  {
    OverlayTileFileWriter w(7, 13, Path("unfinished.tile"));
    ASSERT_TRUE(w.Begin());
    EXPECT_TRUE(w.Write("abc", 3));
  }
  const std::string unfinished = Read(File("unfinished.tile"));
  EXPECT_EQ("fail" + U32(1) + U16(7) + U32(13) + U32(0) + U32(0) + "abc", unfinished);
  ASSERT_TRUE(header.Read(reinterpret_cast<const uint8*>(unfinished.data()), uint32(unfinished.size())));
  EXPECT_FALSE(header.IsComplete());
  EXPECT_EQ(13u, header.tileId);
  {
    OverlayListFileWriter w(Path("overlay.list"));
    ASSERT_TRUE(w.Begin());
    ASSERT_TRUE(w.Finish());
  }
  EXPECT_EQ("olst" + U32(1), Read(File("overlay.list")));
  {
    OverlayListFileWriter w(Path("overlay2.list"));
    ASSERT_TRUE(w.Begin());
    EXPECT_TRUE(w.Write("\x03\x04", 2));
  }
  EXPECT_EQ("fail" + U32(1) + "\x03\x04", Read(File("overlay2.list")));
  // No path, or a folder that cannot be written: begin fails.
  OverlayListFileWriter none{TSharedPath()};
  EXPECT_FALSE(none.Begin());
  OverlayTileFileWriter nowhere(1, 1, Path("missing/folder/x.tile"));
  EXPECT_FALSE(nowhere.Begin());
}

// A database icon carries its id, not bytes: it frees nothing and a holder
// sees the id it was last set to.
TEST(IconRawDataDBTest, HoldsAnIconDatabaseIdInsteadOfBytes) {
  auto icon = std::make_shared<IconRawDataDB>();
  icon->SetIconId(7);
  TSharedIcon held = icon;
  EXPECT_EQ(uint32(IconRawData::kPoiCategory), held->GetType());
  EXPECT_EQ(nullptr, held->GetData());
  EXPECT_EQ(0u, held->GetSize());
  icon->SetIconId(9);
  EXPECT_EQ(9u, static_cast<const IconRawDataDB&>(*held).GetIconId());
}

// One list entry as the service sends it: 03, field 1 the id, field 2 the
// name, 04.
std::string ListEntry(uint8 id, const std::string& name) {
  return std::string("\x03\x08") + char(id) + "\x12" + char(name.size()) + name + "\x04";
}

TEST_F(MarkerStorageTest, TheListCacheFileReadsBackAsTheOverlaysList) {
  auto write = [&](const std::string& name, const std::string& body, bool finish) {
    OverlayListFileWriter w(Path(name));
    EXPECT_TRUE(w.Begin());
    EXPECT_TRUE(w.Write(body.data(), uint32(body.size())));
    if (finish) {
      EXPECT_TRUE(w.Finish());
    }
  };
  auto load = [&](const std::string& name, std::vector<std::string>* names) {
    OverlaysListLoaderImpl loader(Path(name), TLanguageCode("eng"));
    TSharedOverlaysList list(new TOverlaysList);
    const bool ok = loader.Load(list);
    if (names)
      for (CMarkerOverlayInfo& info : *list) {
        tq7ApiImpl::TStringImpl text;
        info.GetName(text);
        names->push_back(std::to_string(info.GetId()) + " " + tq7PAString(text.GetBuffer()).GetString());
      }
    return ok;
  };
  write("overlay.list", ListEntry(7, "Fuel") + ListEntry(9, "Parking"), true);
  std::vector<std::string> names;
  EXPECT_TRUE(load("overlay.list", &names));
  EXPECT_EQ((std::vector<std::string>{"7 Fuel", "9 Parking"}), names);
  // The header alone: an empty list.
  write("empty.list", "", true);
  names.clear();
  EXPECT_TRUE(load("empty.list", &names));
  EXPECT_TRUE(names.empty());
  // Many entries over the reader's blocks.
  std::string many;
  for (int i = 0; i < 300; ++i) many += ListEntry(uint8(i % 100), "Overlay" + std::to_string(i));
  ASSERT_GT(many.size(), 3000u);
  write("many.list", many, true);
  names.clear();
  EXPECT_TRUE(load("many.list", &names));
  ASSERT_EQ(300u, names.size());
  EXPECT_EQ("99 Overlay299", names.back());
  // Cut inside the second entry: the first is kept.
  const std::string two = ListEntry(7, "Fuel") + ListEntry(9, "Parking");
  write("cut.list", two.substr(0, two.size() - 3), true);
  names.clear();
  EXPECT_TRUE(load("cut.list", &names));
  EXPECT_EQ((std::vector<std::string>{"7 Fuel"}), names);
  // Refused: an unfinished file ("fail"), another format, no file, content
  // that is no list (a name beyond the 64 KiB a text may hold).
  write("unfinished.list", two, false);
  EXPECT_FALSE(load("unfinished.list", nullptr));
  {
    std::ofstream f(File("v2.list"), std::ios::binary);
    f << "olst" << U32(2) << two;
  }
  EXPECT_FALSE(load("v2.list", nullptr));
  EXPECT_FALSE(load("missing.list", nullptr));
  write("broken.list", std::string("\x03\x12\xF0\xA2\x04") + std::string(70000, 'a') + "\x04", true);
  EXPECT_FALSE(load("broken.list", nullptr));
}

TEST_F(MarkerStorageTest, UpdateTimesSavedAndLoaded) {
  const std::string path = File("overlay.3.update");
  auto store = OverlayUpdateInfoStorage::Create(Path("overlay.3.update"));
  ASSERT_TRUE(store);  // no file yet: empty
  EXPECT_EQ(0u, store->GetTimestamp(276, 0));
  EXPECT_EQ(5u, store->GetTimestamp(276, 5));
  store->SetTimestamp(276, 1000);
  store->SetTimestamp(40, 7);
  store->SetTimestamp(276, 999);  // older: kept at 1000
  ASSERT_TRUE(store->Save());
  const Bytes expected = std::string("oupd") + U32(1) +
                         "\x03\x0A\x04\x08\x28\x10\x07\x0A\x06\x08\x94\x02\x10\xE8\x07\x04";
  EXPECT_EQ(expected, Read(path));
  // protoc reads the body between 03 and 04 as two entries in country order.
  Write(File("body.bin"), expected.substr(9, expected.size() - 10));
  EXPECT_EQ("1 {\n  1: 40\n  2: 7\n}\n1 {\n  1: 276\n  2: 1000\n}\n",
            wayline_test::RunCommand("/usr/bin/protoc --decode_raw < " + File("body.bin")));
  // Saving again without a change writes nothing; an older time is no change.
  Write(path, "marker");
  store->SetTimestamp(40, 6);
  EXPECT_TRUE(store->Save());
  EXPECT_EQ("marker", Read(path));
  store->SetTimestamp(40, 8);
  EXPECT_TRUE(store->Save());
  EXPECT_NE("marker", Read(path));

  Write(path, expected);
  auto loaded = OverlayUpdateInfoStorage::Create(Path("overlay.3.update"));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(1000u, loaded->GetTimestamp(276, 0));
  EXPECT_EQ(7u, loaded->GetTimestamp(40, 0));
  EXPECT_EQ(9u, loaded->GetTimestamp(41, 9));
}

TEST_F(MarkerStorageTest, DamagedUpdateFilesAreDeleted) {
  const Bytes body = "\x03\x0A\x04\x08\x28\x10\x07\x04";
  struct Case {
    const char* name;
    Bytes bytes;
    bool kept;
    uint32 time40;  // after loading (0: none)
  } cases[] = {
      {"sound", "oupd" + U32(1) + body, true, 7},
      {"without the final end", "oupd" + U32(1) + body.substr(0, body.size() - 1), false, 0},
      {"interrupted save", "fail" + U32(1) + body, false, 0},
      {"version 2", "oupd" + U32(2) + body, false, 0},
      {"bad wire type", "oupd" + U32(1) + "\x03\x0F\x04", false, 0},
      {"bytes after the end", "oupd" + U32(1) + body + "\x08", false, 0},
      {"country twice keeps the first",
       "oupd" + U32(1) + "\x03\x0A\x04\x08\x28\x10\x07\x0A\x04\x08\x28\x10\x09\x04", true, 7},
      {"unknown fields skipped", "oupd" + U32(1) + "\x03\x18\x05\x0A\x06\x08\x28\x10\x07\x20\x01\x04", true, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(File("u.update"), c.bytes);
    auto store = OverlayUpdateInfoStorage::Create(Path("u.update"));
    ASSERT_TRUE(store);
    EXPECT_EQ(c.kept, Exists(File("u.update")));
    EXPECT_EQ(c.time40, store->GetTimestamp(40, 0));
  }
  EXPECT_FALSE(OverlayUpdateInfoStorage::Create(TSharedPath()));
  EXPECT_FALSE(OverlayUpdateInfoStorage::Create(TSharedPath(new tq7PWString())));
  // An empty store is written as an empty message.
  auto empty = OverlayUpdateInfoStorage::Create(Path("e.update"));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->Save());  // unchanged: nothing written
  EXPECT_FALSE(Exists(File("e.update")));
}

}  // namespace
