// Colour-scheme files: layout, load errors, round trips, the built-in look,
// groups and items, and saves that are cut off.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "Platform/Database/db_file.h"
#include "layers_fixture.h"
#include "support/file_calls.h"
#include "support/nth_write_fault.h"

using namespace layers_test;

namespace {

// Checks that layer colours and widths reach a scheme file and come back unchanged, and that a
// failed load or save does no harm. The usual path gives the layers new values with Recolour,
// saves them, loads the file into a second manager and compares both with SameValues. Other tests
// alter the saved bytes or make a write fail, then look at the return code, the log and the
// layers. A load also touches the shared host (built-in flag, redraw flags, fade), so tests reset
// those fields just before the call they watch.
uint32 LE32(const std::vector<uint8>& b, size_t at) {
  // Each byte is widened to uint32 before its shift; left as int, a top byte of 0x80 or more would
  // be shifted into the sign bit. The bytes 01 02 03 04 give 0x04030201.
  return uint32(b[at]) | uint32(b[at + 1]) << 8 | uint32(b[at + 2]) << 16 | uint32(b[at + 3]) << 24;
}

// Walks both managers layer by layer and compares current and default values, so a load that
// disturbed the defaults would show up too.
bool SameValues(CLayerMgr& a, CLayerMgr& b) {
  for (uint32 n = 0; n < CLayerMgr::eLayerCount; ++n) {
    CLayer& x = a.Layers()[n];
    CLayer& y = b.Layers()[n];
    // The counts must agree first, because the loop below uses x's count to index y, and Property
    // gives null past the end.
    if (x.GetPropertiesCount() != y.GetPropertiesCount()) return false;
    for (uint32 k = 0; k < x.GetPropertiesCount(); ++k)
      if (!(x.Property(k)->currentValue == y.Property(k)->currentValue) ||
          !(x.Property(k)->defaultValue == y.Property(k)->defaultValue))
        return false;
  }
  return true;
}

using FailAt = wayline_test::NthWriteFault;

}  // namespace

class SchemeTest : public LayersTest {
 protected:
  std::string Path() { return dir + "night.lgd"; }
  CColorScheme& Scheme() { return mgr->GetColorScheme(); }
  int32 Save(const std::string& p, bool overwrite = true) {
    return Scheme().Save(tq7ApiImpl::TStringImpl(W(p)), overwrite);
  }
  // Takes the manager as a parameter so that a file saved from mgr can be loaded into a second
  // one.
  int32 Load(CLayerMgr& m, const std::string& p) { return m.GetColorScheme().Load(tq7ApiImpl::TStringImpl(W(p))); }
  // Gives each unsigned value its own number, so that swapped records are noticed: with base
  // 0x10000000, layer 2, property 3 becomes 0x10000083. The numbers stay distinct while a layer
  // has no more than 64 properties.
  void Recolour(uint32 base) {
    for (uint32 n = 0; n < CLayerMgr::eLayerCount; ++n)
      for (uint32 k = 0; k < mgr->Layers()[n].GetPropertiesCount(); ++k) {
        CValue& v = mgr->Layers()[n].Property(k)->currentValue;
        // Widths and fonts keep their values, as overwriting their first word would change a
        // float's bits.
        if (v.type == CValue::eUnsigned) v.a = base + n * 64 + k;
      }
  }
};

TEST_F(SchemeTest, SavedFileLayout) {
  ASSERT_EQ(0, Save(Path(), false));
  std::vector<uint8> b = ReadAll(Path());
  ASSERT_GT(b.size(), 100u);
  EXPECT_EQ(0, std::memcmp(b.data(), "TQ7", 3));
  // The header fields follow the three magic bytes without padding: a word of 2 at 3, content id
  // at 7, flags at 11, minor version at 15, major version at 17, and a 64-bit size at 19.
  EXPECT_EQ(2u, LE32(b, 3));
  EXPECT_EQ(0u, LE32(b, 7));
  EXPECT_EQ(0u, LE32(b, 11));
  EXPECT_EQ(0, b[15] | b[16]);
  EXPECT_EQ(1, b[17] | b[18] << 8);
  // The size covers the whole file, header included, which is how a load can tell a truncated
  // file.
  uint64 size = uint64(LE32(b, 19)) | uint64(LE32(b, 23)) << 32;
  EXPECT_EQ(b.size(), size);
  for (size_t i = 27; i < 64; ++i) EXPECT_EQ(0, b[i]);
  // The check word, from the bytes that every scheme starts its database
  // with: "ASDB1", one table, the entry name "Layers_Prop" in UTF-16.
  std::vector<uint8> expect = {'A', 'S', 'D', 'B', '1', 1, 0, 0, 0};
  // The 9 bytes above and 11 characters of two bytes each make 31, so the resize below adds a
  // single zero to reach the 32 bytes that the check word covers.
  for (char c : std::string("Layers_Prop")) expect.push_back(uint8(c)), expect.push_back(0);
  expect.resize(32, 0);
  uint32 x = 0;
  // The check word is the XOR of eight little-endian words, the first being "ASDB" read as
  // 0x42445341.
  for (size_t i = 0; i < 32; i += 4) x ^= LE32(expect, i);
  EXPECT_EQ(0x0A444870u, x);
  EXPECT_EQ(std::vector<uint8>(expect.begin(), expect.end()), std::vector<uint8>(b.begin() + 68, b.begin() + 100));
  EXPECT_EQ(x, LE32(b, 64));
  // A save that succeeded must not leave its temporary file behind.
  EXPECT_FALSE(std::filesystem::exists(Path() + ".tmp"));
}

TEST_F(SchemeTest, RoundTripIntoASecondManager) {
  Recolour(0x10000000);
  L(0, 0).At(CLayer::eLineWidth, 3)->currentValue.SetWidth(2.0f, 0.5f, 49);
  ASSERT_EQ(0, Save(Path()));
  CLayerMgr other(&host);
  ASSERT_TRUE(other.Init(true));
  // Shows that the two managers differ before the load, as otherwise the comparison after it would
  // prove nothing.
  EXPECT_FALSE(SameValues(*mgr, other));
  host.builtInScheme = true;
  host.redrawFlags = 0;
  ASSERT_EQ(0, Load(other, Path()));
  EXPECT_TRUE(SameValues(*mgr, other));
  EXPECT_EQ(u"" + W(Path()), other.GetColorScheme().GetName().Text());
  EXPECT_FALSE(host.builtInScheme);
  EXPECT_EQ(3u, host.redrawFlags);
  EXPECT_EQ(256, host.ColorFadeValue());  // the fade from the old look started
  // The width buffers follow the loaded widths.
  other.UpdateLineWidthZoomStep(host.GetLevelValue(66));  // step 3
  EXPECT_FLOAT_EQ(1.0f, other.GetLineWidth(CLayerMgr::eRoads, 0, true));
  // Saving changes neither name nor flag.
  ASSERT_EQ(0, other.GetColorScheme().Save(tq7ApiImpl::TStringImpl(W(dir + "copy.lgd")), false));
  EXPECT_EQ(u"" + W(Path()), other.GetColorScheme().GetName().Text());
}

TEST_F(SchemeTest, DamagedFilesFailAndLeaveTheLayersAlone) {
  Recolour(0x20000000);
  ASSERT_EQ(0, Save(Path()));
  std::vector<uint8> good = ReadAll(Path());
  // Puts the built-in look back, so the colours in memory differ from those in the file and a
  // partly applied load would be seen.
  mgr->Init(true);
  struct Case {
    const char* name;
    std::vector<uint8> bytes;
    const char* logged;
  };
  auto with = [&](size_t at, uint8 v) {
    std::vector<uint8> b = good;
    b[at] = v;
    return b;
  };
  std::vector<uint8> noMagic = with(0, 'X');
  std::vector<uint8> major2 = with(17, 2);
  // The header still states the full size, so the missing 10 bytes make the header check fail, not
  // the check word.
  std::vector<uint8> truncated(good.begin(), good.end() - 10);
  std::vector<uint8> shortFile(good.begin(), good.begin() + 40);
  Case cases[] = {{"short", shortFile, "Error reading color scheme's drm header"},
                  {"no magic", noMagic, "Error reading color scheme's drm header"},
                  {"major 2", major2, "Error reading color scheme's drm header"},
                  {"truncated", truncated, "Error reading color scheme's drm header"},
                  {"byte 70", with(70, good[70] ^ 1), "CRC check failed"}};
  // Each case must fail with -1, log its message exactly once, start no fade and leave the
  // built-in colour of the first road in place.
  for (const Case& c : cases) {
    WriteAll(Path(), c.bytes);
    int before = log->Count(c.logged);
    host.fadeRunning = false;
    EXPECT_EQ(-1, Load(*mgr, Path())) << c.name;
    EXPECT_EQ(before + 1, log->Count(c.logged)) << c.name;
    EXPECT_FALSE(host.fadeRunning) << c.name;
    EXPECT_EQ(0xFF60E2FCu, Colour(L(0, 0), CLayer::eColor1, 0)) << c.name;
  }
  // A change after byte 99 passes the check word.
  WriteAll(Path(), with(good.size() - 1, good.back() ^ 0x55));
  // Only the check word's silence is tested here; the result of the load is left open, since the
  // changed byte lies in the data itself.
  int crc = log->Count("CRC check failed");
  Load(*mgr, Path());
  EXPECT_EQ(crc, log->Count("CRC check failed"));
  // A missing file gives -11, as does an empty path, while a directory in the file's place gives
  // -6.
  EXPECT_EQ(-11, Load(*mgr, dir + "none.lgd"));
  // There but not readable: a failure, and the layers stay as they are.
  std::filesystem::create_directory(dir + "folder.lgd");
  // The load above may have changed the layers, so a fresh marker colour is set to prove that the
  // next failure leaves it alone.
  L(0, 0).At(CLayer::eColor1, 0)->currentValue.a = 0xFF010203;
  EXPECT_EQ(-6, Load(*mgr, dir + "folder.lgd"));
  EXPECT_EQ(0xFF010203u, Colour(L(0, 0), CLayer::eColor1, 0));
  EXPECT_EQ(-11, Load(*mgr, ""));
}

TEST_F(SchemeTest, MissingKeysKeepTheirValues) {
  Recolour(0x30000000);
  uint8 count = L(0, 0).m_nPropCount;
  // Lowering the count hides the later properties from the save; it is restored right after, so
  // that the layer can be read in full below.
  L(0, 0).m_nPropCount = 2;  // the motorway's widths are not saved
  ASSERT_EQ(0, Save(Path()));
  L(0, 0).m_nPropCount = count;
  CLayerMgr other(&host);
  ASSERT_TRUE(other.Init(true));
  // These values match neither the built-in look nor the file, so a load that reset missing
  // records to defaults would be caught.
  other.Current(0, 0).At(CLayer::eColor1, 0)->currentValue.a = 0x01020304;
  other.Current(0, 0).At(CLayer::eLineWidth, 5)->currentValue.SetWidth(9.0f, 1.0f, 59);
  ASSERT_EQ(0, Load(other, Path()));
  EXPECT_EQ(0x01020304u, Colour(other.Current(0, 0), CLayer::eColor1, 0));
  EXPECT_FLOAT_EQ(9.0f, other.Current(0, 0).At(CLayer::eLineWidth, 5)->currentValue.FloatA());
  // The next layer was saved in full and must still load, although records of the layer before it
  // are missing.
  EXPECT_EQ(Colour(L(0, 1), CLayer::eColor1, 0), Colour(other.Current(0, 1), CLayer::eColor1, 0));
}

TEST_F(SchemeTest, SaveKeepsAnExistingHeaderAndRefusesOverwrite) {
  ASSERT_EQ(0, Save(Path()));
  std::vector<uint8> b = ReadAll(Path());
  b[7] = 9;   // content id
  b[15] = 4;  // minor version
  // Byte 12 is the second byte of the flags word at 11, so 0x10 there means 0x1000. After the save
  // the word reads 0x00021000.
  b[12] = 0x10;  // flag 0x1000
  WriteAll(Path(), b);
  // Without overwrite an existing file gives -5 and stays the same byte for byte.
  EXPECT_EQ(-5, Save(Path(), false));
  EXPECT_EQ(b, ReadAll(Path()));
  Recolour(0x40000000);
  ASSERT_EQ(0, Save(Path(), true));
  std::vector<uint8> c = ReadAll(Path());
  EXPECT_EQ(9, c[7]);
  EXPECT_EQ(4, c[15]);
  EXPECT_EQ(0x10, c[12]);
  EXPECT_EQ(0x02, c[13]);  // the size flag as the reader set it
  // Id, version and flags are carried over, but the size is written anew for the new content.
  EXPECT_EQ(c.size(), uint64(LE32(c, 19)) | uint64(LE32(c, 23)) << 32);
  CLayerMgr other(&host);
  ASSERT_TRUE(other.Init(true));
  EXPECT_EQ(0, Load(other, Path()));
  EXPECT_TRUE(SameValues(*mgr, other));
}

TEST_F(SchemeTest, SaveCutOffAtAnyWriteKeepsAWholeScheme) {
  Recolour(0x50000000);
  ASSERT_EQ(0, Save(Path()));
  std::vector<uint8> oldBytes = ReadAll(Path());
  Recolour(0x60000000);
  // Position 0 matches no write, so this hook only counts them; the failing positions start at 1.
  FailAt counter(0);
  wayline_test::SetFileCalls(&counter);
  ASSERT_EQ(0, Save(dir + "new.lgd", false));
  wayline_test::SetFileCalls(nullptr);
  std::vector<uint8> newBytes = ReadAll(dir + "new.lgd");
  uint64 writes = counter.count;
  ASSERT_GT(writes, 4u);
  // Tries about 16 positions spread over the save: 100 writes give a stride of 6 and the positions
  // 1, 7, up to 97. Below 32 writes each one is tried.
  for (uint64 k = 1; k <= writes; k += (writes / 16 > 0 ? writes / 16 : 1)) {
    for (wayline_test::FileCalls::Action a : {wayline_test::FileCalls::kFail, wayline_test::FileCalls::kShort, wayline_test::FileCalls::kExit}) {
      WriteAll(Path(), oldBytes);
      // A save cut off in the previous turn may have left its temporary file.
      std::filesystem::remove(Path() + ".tmp");
      if (a == wayline_test::FileCalls::kExit) {
        // The exit action ends the process that writes, so the save runs in a child and the test
        // itself lives on.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
          FailAt hook(k, a);
          wayline_test::SetFileCalls(&hook);
          Save(Path());
          // Reached if the hook did not end the child; _exit keeps it from running the rest of the
          // tests or the parent's cleanup.
          _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
      } else {
        FailAt hook(k, a);
        wayline_test::SetFileCalls(&hook);
        int32 r = Save(Path());
        wayline_test::SetFileCalls(nullptr);
        // A write that fails or comes up short must be reported to the caller, not just survived.
        EXPECT_NE(0, r) << k;
      }
      std::vector<uint8> now = ReadAll(Path());
      // Either whole scheme will do, but a mixture or a shortened file will not.
      EXPECT_TRUE(now == oldBytes || now == newBytes) << "write " << k << " action " << a;
      CLayerMgr other(&host);
      ASSERT_TRUE(other.Init(true));
      EXPECT_EQ(0, Load(other, Path())) << "write " << k << " action " << a;
    }
  }
}

TEST_F(SchemeTest, GroupsItemsDefaultAndApply) {
  CColorScheme& s = Scheme();
  EXPECT_EQ(7, s.GetGroupsCount());
  EXPECT_EQ(u"ROADS", std::u16string(s.GetGroupName(0).GetBuffer()));
  EXPECT_EQ(u"ROADS", std::u16string(s.GetGroupName(1).GetBuffer()));
  EXPECT_EQ(u"AREAS", std::u16string(s.GetGroupName(3).GetBuffer()));
  EXPECT_EQ(u"CITIES", std::u16string(s.GetGroupName(4).GetBuffer()));
  EXPECT_EQ(u"SYMBOLS", std::u16string(s.GetGroupName(5).GetBuffer()));
  EXPECT_EQ(14, s.GetGroupItemsCount(3));
  for (int32 i = 0; i < s.GetGroupItemsCount(3); ++i) {
    CLayer* l = static_cast<CLayer*>(s.GetGroupItem(3, i));
    ASSERT_NE(nullptr, l);
    // Hidden layers are left out of the items, so an item's index is not its layer's index: item 2
    // is not layer 2.
    for (uint32 hidden : {2u, 8u, 9u, 13u}) EXPECT_NE(&L(3, hidden), l);
  }
  for (int32 i = 0; i < s.GetGroupItemsCount(2); ++i) EXPECT_NE(&L(2, 3), s.GetGroupItem(2, i));
  EXPECT_EQ(nullptr, s.GetGroupItem(3, 40));
  // Groups run from 0 to 6, so 7 is the first index past the end.
  EXPECT_EQ(nullptr, s.GetGroupItem(7, 0));
  // ApplyChanges spreads to companions and redraws.
  L(3, 4).At(CLayer::eColor1, 0)->currentValue.a = 0xFFABCDEF;
  host.redrawFlags = 0;
  int refreshes = 0;
  host.refreshMap = [&] { ++refreshes; };
  s.ApplyChanges();
  EXPECT_EQ(0xFFABCDEFu, Colour(L(3, 8), CLayer::eColor1, 0));
  EXPECT_EQ(3u, host.redrawFlags);
  EXPECT_EQ(1, refreshes) << "the current map is asked for a refresh";
  host.refreshMap = nullptr;
  // LoadDefault brings the built-in look back with a fade, keeps enabled.
  L(0, 2).m_bEnabled = 0;
  host.builtInScheme = false;
  host.fadeRunning = false;
  s.LoadDefault();
  EXPECT_EQ(0xFF60E2FCu, Colour(L(0, 0), CLayer::eColor1, 0));
  // The companion must lose the 0xFFABCDEF it was given above as well.
  EXPECT_EQ(0xFFE3E5E7u, Colour(L(3, 8), CLayer::eColor1, 0));
  EXPECT_EQ(0, L(0, 2).m_bEnabled);
  EXPECT_TRUE(host.builtInScheme);
  EXPECT_TRUE(host.fadeRunning) << "the built-in look fades in";
  EXPECT_EQ(256, host.ColorFadeValue());
}

TEST_F(SchemeTest, ItemsGiveNoPropertyPastTheirCount) {
  CColorScheme& s = Scheme();
  for (int32 g = 0; g < s.GetGroupsCount(); ++g)
    for (int32 i = 0; i < s.GetGroupItemsCount(g); ++i) {
      tq7Api::scheme::IItem* item = s.GetGroupItem(g, i);
      ASSERT_NE(nullptr, item);
      const uint32 n = item->GetPropertiesCount();
      for (uint32 k = 0; k < n; ++k) EXPECT_NE(nullptr, item->GetProperty(k));
      // The largest index would turn into -1 in a signed comparison and slip past an upper limit.
      for (uint32 k : {n, n + 1, 1000u, 0xFFFFFFFFu}) EXPECT_EQ(nullptr, item->GetProperty(k)) << g << " " << i << " " << k;
    }
}

TEST_F(SchemeTest, ForeignTypesAndWildNumbersInAFileAreTamed) {
  // A file whose colour record holds a float, and widths of 1e30 and NaN.
  CLayerProperty* colour = L(0, 0).At(CLayer::eColor1, 0);
  // Changes the type along with the value, so the saved record no longer fits a colour property.
  colour->currentValue = CValue::Float(0.5f);
  L(0, 0).At(CLayer::eLineWidth, 7)->currentValue.SetWidth(1e30f, 1e30f, 29);
  // Only the bits are replaced, so the record still counts as a width. NaN makes every ordered
  // comparison false and can pass a plain range check.
  L(0, 0).At(CLayer::eLineWidth, 8)->currentValue.a = 0x7FC00000;  // NaN
  L(3, 0).At(CLayer::eFont, 3)->currentValue.a = 0x7F000000;       // font size 1.7e38
  ASSERT_EQ(0, Save(Path()));
  CLayerMgr other(&host);
  ASSERT_TRUE(other.Init(true));
  ASSERT_EQ(0, Load(other, Path()));
  CLayer& r100 = other.Current(0, 0);
  EXPECT_EQ(0xFF60E2FCu, Colour(r100, CLayer::eColor1, 0));  // kept its built-in colour
  uint32 c = 0;
  EXPECT_TRUE(other.GetLayerColor(CLayerMgr::eRoads, 0, false, c, CLayer::eColor1));
  float w, o;
  int32 level;
  ASSERT_EQ(0, r100.At(CLayer::eLineWidth, 7)->currentValue.GetWidth(w, o, level));
  // Numbers of the right type but out of range are cut to the limit, not dropped: 1e30 becomes
  // 36.3 for the width and 27 for the outline, and the font size below becomes 50.
  EXPECT_EQ(36.3f, w);
  EXPECT_EQ(27.0f, o);
  ASSERT_EQ(0, r100.At(CLayer::eLineWidth, 8)->currentValue.GetWidth(w, o, level));
  EXPECT_FALSE(std::isnan(w));
  tq7Api::TFont font{};
  ASSERT_EQ(0, other.Current(3, 0).At(CLayer::eFont, 3)->currentValue.GetFontItem(font));
  EXPECT_EQ(50.0f, font.size);
}
