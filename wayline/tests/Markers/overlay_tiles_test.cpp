// Cached overlay tiles and what tile replies become: tile files written by
// the tile writer (and damaged copies) read back by the pool job of the
// cached tile loader, the markers of a reply with their sizes and icon
// providers, and the tile lifetime the service announces.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/MapOverlay/Markers/MarkerOverlayManager.h"
#include "Engine/MapOverlay/Markers/OnlineMarker.h"
#include "Engine/MapOverlay/Markers/PoiOnlineMarkerOverlayManager.h"
#include "Engine/Utils/OverlayTileLoader.h"
#include "Engine/Utils/OverlayTransfers.h"
#include "Platform/ThreadsPool.h"
#include "platform_fixture.h"
#include "support/overlay_list_body.h"

namespace {

using wayline_test::OverlayVarint;

// Maps signed values to unsigned ones so that small negatives stay short as varints: 1 becomes 2,
// -1 becomes 1 and -3 becomes 5. The right shift spreads the sign bit over the whole word, which
// flips the doubled value of a negative number.
std::string Zigzag(int32 v) { return OverlayVarint(uint32((v << 1) ^ (v >> 31))); }
// Writes a length-delimited protobuf field: the key with wire type 2, the byte count, then the
// bytes. Nested(1, "AND") gives 0A 03 41 4E 44. Sections are built from the inside out, because
// the count must be known before the bytes are written.
std::string Nested(uint32 field, const std::string& bytes) {
  return OverlayVarint(field << 3 | 2) + OverlayVarint(bytes.size()) + bytes;
}
// A plain varint field, wire type 0: VarField(2, 5) gives 10 05. It applies no zigzag, so signed
// coordinates must not go through it.
std::string VarField(uint32 field, uint64_t v) { return OverlayVarint(field << 3) + OverlayVarint(v); }

// One marker as the reply carries it. lat and lon count hundred-thousandths of a degree, so
// 4250740 is 42.5074 degrees.
struct Item {
  uint64_t id;
  int32 lat, lon;
  uint32 source, icon;
  std::string name;
  uint32 w, h;
};

std::string ItemBytes(const Item& m) {
  // Fields 2 and 3 are put together by hand, key first and then the zigzag value, since VarField
  // would encode a coordinate without zigzag.
  return VarField(1, m.id) + OverlayVarint(2 << 3) + Zigzag(m.lat) + OverlayVarint(3 << 3) + Zigzag(m.lon) +
         VarField(4, m.source) + VarField(5, m.icon) + Nested(9, m.name) + VarField(12, m.w) + VarField(13, m.h);
}

// A tiles reply: its version, an init section with one icon (id 3) and the
// items in one country section.
std::string TilesReply(uint32 version, const std::vector<Item>& items, const std::string& localIcon = "") {
  std::string body;
  for (const Item& m : items) body += Nested(1, ItemBytes(m));
  std::string init;
  // Without an icon the string stays empty and section 5 is left out of the reply altogether,
  // rather than written with length zero.
  if (!localIcon.empty()) init = Nested(2, Nested(1, VarField(1, 3) + VarField(2, 3) + Nested(3, localIcon)));
  // The byte 03 opens the reply and 04 ends it; the fields between them are protobuf. Tests that
  // append to a reply therefore append after the 04.
  return "\x03" + VarField(2, version) + (init.empty() ? "" : Nested(5, init)) +
         Nested(6, Nested(1, "AND") + Nested(2, body)) + "\x04";
}

// Gives each test a scratch directory and helpers that write init and tile files into it, then
// read them back through the loader.
class OverlayTilesTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The process id keeps test processes running side by side out of each other's files. Tests of
    // one process reuse the name, which works because TearDown removes the directory.
    dir = std::filesystem::temp_directory_path() / ("overlay_tiles_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    PlatformTest::TearDown();
  }
  TSharedPath Path(const std::string& name) { return TSharedPath(new tq7PWString((dir / name).string().c_str())); }
  // The init data of overlay id at version.
  std::shared_ptr<OverlayInit> Init(uint16 id, uint32 version) {
    // The name depends on the id alone, so a second call for the same overlay writes the same file
    // again, whatever its version.
    const std::string name = "overlay." + std::to_string(id) + ".info";
    OverlayInitFileWriter w(id, Path(name));
    EXPECT_TRUE(w.Begin());
    w.SetVersion(version);
    EXPECT_TRUE(w.Finish());
    std::shared_ptr<OverlayInitFileStorage> s(new OverlayInitFileStorage(Path(name)));
    EXPECT_TRUE(s->Load());
    return s;
  }
  // A finished tile file: header (overlay, tile, version, expiry seconds)
  // and the reply bytes.
  TSharedPath TileFile(const std::string& name, uint16 overlay, uint32 tile, uint32 version, uint32 expiry,
                       const std::string& reply) {
    TSharedPath p = Path(name);
    OverlayTileFileWriter w(overlay, tile, p);
    EXPECT_TRUE(w.Begin());
    // An empty reply skips Write altogether, which leaves a finished file with a header and no
    // body.
    EXPECT_TRUE(reply.empty() || w.Write(reply.data(), uint32(reply.size())));
    w.SetVersion(version);
    w.SetExpirationTime(expiry);
    EXPECT_TRUE(w.Finish());
    return p;
  }
  // What one read left behind, copied out so that it outlives the loader and the marker list.
  // expiry is in microseconds, while tile files are given seconds.
  struct Read {
    int32 result;
    uint32 version;
    std::vector<std::string> names;
    int64 expiry;
  };
  // Reads a tile file through the pool job (waited for by Cancel).
  Read Load(const std::shared_ptr<OverlayInit>& init, const TSharedPath& path, uint32 tile) {
    // The loader gets the addresses of markers and expiration. Declared before it, they are
    // destroyed after it, so a job still running never writes into dead locals.
    CMarkerOverlayManager::TMarkerList markers;
    tq7PTime expiration;
    OverlayTileLoaderImpl loader(this);
    OverlayTileLoader::TInputs in;
    in.init = init;
    in.path = path;
    in.tileId = tile;
    in.defaultWidth = in.defaultHeight = 24;
    in.markerSink = &markers;
    in.expiration = &expiration;
    EXPECT_EQ(1, loader.Start(in, tq7std::procedure<void>()));
    // The job fills the list on a pool thread. Result, version, markers and expiry may be read
    // only after this wait.
    EXPECT_EQ(1, loader.Cancel());
    Read r{loader.GetResult(), loader.GetVersion(), {}, expiration.GetValue()};
    for (int i = 0; i < markers.Count(); ++i) {
      tq7Api::IMarker* m = *markers.GetAt(i);
      // Narrowing keeps just the low byte of each UTF-16 unit, so names in these tests have to be
      // ASCII to compare equal.
      const std::u16string name(m->GetName().GetBuffer(), size_t(m->GetName().GetLength()));
      r.names.push_back(std::string(name.begin(), name.end()));
      // The list holds plain pointers, so the reference of each marker is given back here, after
      // its name has been copied.
      m->Release();
    }
    return r;
  }
  static uint32 Now() {
    tq7PTime t;
    t.SetNowUTC();
    // The clock value is in microseconds; tile headers take whole seconds.
    return uint32(t.GetValue() / 1000000);
  }
  std::filesystem::path dir;
};

TEST_F(OverlayTilesTest, CachedTilesAreCheckedAgainstTheirOverlayTileAndInitData) {
  const std::shared_ptr<OverlayInit> init = Init(7, 5);
  const std::string reply = TilesReply(5, {{1, 4250740, 152180, 0, 2, "Nord", 24, 24}, {2, 4250000, 152000, 0, 2, "Sud", 24, 24}});
  // An hour on either side keeps the outcome independent of how long the test runs.
  const uint32 later = Now() + 3600, earlier = Now() - 3600;
  TSharedPath good = TileFile("good", 7, 40, 5, later, reply);
  Read r = Load(init, good, 40);
  EXPECT_EQ(0, r.result);
  EXPECT_EQ(5u, r.version);
  EXPECT_EQ((std::vector<std::string>{"Nord", "Sud"}), r.names);
  EXPECT_EQ(int64(later) * 1000000, r.expiry) << "the file's expiry";

  struct Case {
    const char* what;
    TSharedPath path;
    uint32 tile;
    int32 result;
    size_t markers;
  };
  // A download that never finished keeps the magic "fail".
  TSharedPath unfinished = Path("unfinished");
  {
    // The inner block destroys the writer without Finish, before the loader opens the file.
    OverlayTileFileWriter w(7, 40, unfinished);
    ASSERT_TRUE(w.Begin());
    ASSERT_TRUE(w.Write(reply.data(), uint32(reply.size())));
  }
  // The length stays the same and bytes 6 to 8 change. Byte 6 was the length 03 of "AND"; FF FF FF
  // and the 44 that follows now read as a length of about 144 million inside a section of 60
  // bytes.
  TSharedPath damaged = TileFile("damaged", 7, 40, 5, later, reply.substr(0, 6) + "\xFF\xFF\xFF" + reply.substr(9));
  // The init data is overlay 7 at version 5. A refused file gives -15 and an expired one -39. The
  // marker count is checked separately because both results can come with markers already in the
  // list.
  const Case cases[] = {
      {"missing", Path("none"), 40, -15, 0},
      {"unfinished", unfinished, 40, -15, 0},
      {"another overlay", TileFile("other", 8, 40, 5, later, reply), 40, -15, 0},
      {"another tile", good, 41, -15, 0},
      {"damaged body", damaged, 40, -15, 0},
      // The reply's own markers were handed on before its end.
      {"a second reply after the end", TileFile("twice", 7, 40, 5, later, reply + TilesReply(9, {})), 40, -15, 2},
      {"a byte after the end", TileFile("trailing", 7, 40, 5, later, reply + "\x03"), 40, -15, 2},
      {"expired, decoded", TileFile("expired", 7, 40, 5, earlier, reply), 40, -39, 2},
      {"header only", TileFile("header", 7, 40, 5, later, ""), 40, 0, 0},
      {"header only, expired", TileFile("header_old", 7, 40, 5, earlier, ""), 40, -39, 0},
  };
  for (const Case& c : cases) {
    const Read got = Load(init, c.path, c.tile);
    EXPECT_EQ(c.result, got.result) << c.what;
    EXPECT_EQ(c.markers, got.names.size()) << c.what;
  }
  // Newer than the init data: -17 with the version the tile needs.
  r = Load(init, TileFile("newer", 7, 40, 9, later, reply), 40);
  // Only the header says 9 here, the reply inside still says 5: the header's version decides, and
  // the body adds no marker.
  EXPECT_EQ(-17, r.result);
  EXPECT_EQ(9u, r.version);
  EXPECT_TRUE(r.names.empty());
  // Expired tiles of overlay 32768 are not decoded.
  r = Load(Init(32768, 5), TileFile("stale", 32768, 40, 5, earlier, reply), 40);
  // The result is the same -39 as for overlay 7, whose expired tile still gave two markers;
  // callers cannot tell from the code alone whether the list was filled.
  EXPECT_EQ(-39, r.result);
  EXPECT_TRUE(r.names.empty());
}

// A reply ends once: what follows its end, in the same block or a later
// one, is refused and leaves the reply's version and markers as they were.
TEST_F(OverlayTilesTest, BytesAfterTheRepliesEndAreRefused) {
  const std::string first = TilesReply(5, {{1, 100, 200, 0, 2, "a", 8, 8}});
  const std::string second = TilesReply(9, {{2, 100, 200, 0, 2, "b", 8, 8}});
  struct Case {
    const char* what;
    std::vector<std::string> blocks;
    bool accepted;
  } cases[] = {
      {"one reply", {first}, true},
      {"one reply in slices", {first.substr(0, 7), first.substr(7)}, true},
      {"a second reply in the same block", {first + second}, false},
      {"a second reply in the next block", {first, second}, false},
      {"one byte after the end", {first + "\x03"}, false},
  };
  for (const Case& c : cases) {
    // A fresh reader for each case, as completion and version are kept in it from one Feed to the
    // next.
    TTilesReplyReader reader;
    CMarkerOverlayManager::TMarkerList markers;
    int64 expiry = 0;
    reader.reply.markerSink = &markers;
    reader.reply.m_ExpirationTimestamp = &expiry;
    reader.reply.m_OverlayInit = Init(7, 5);
    reader.reply.defaultSize.width = reader.reply.defaultSize.height = 24;
    ASSERT_TRUE(overlay_service::PrepareTilesStorage(reader.reply, nullptr));
    bool ok = true;
    // Feed stands left of && so that each block is fed even after a refusal. The other way round,
    // the short circuit would skip the later blocks.
    for (const std::string& b : c.blocks) ok = reader.Feed(b.data(), uint32(b.size())) && ok;
    EXPECT_EQ(c.accepted, ok) << c.what;
    EXPECT_TRUE(reader.reply.completed) << c.what;
    // Version 9 of the second reply must not replace the 5, and completed stays set although Feed
    // reported a refusal.
    EXPECT_EQ(5u, reader.reply.initVersion) << c.what;
    ASSERT_EQ(1, markers.Count()) << c.what;
    for (int i = 0; i < markers.Count(); ++i) (*markers.GetAt(i))->Release();
  }
}

TEST_F(OverlayTilesTest, APoolWithoutWorkersRefusesTheReadInsteadOfLeavingItWaiting) {
  // Such a pool drops its jobs: a queued read would never end and Cancel
  // would wait for ever.
  tq7PThreadsPool idle;
  OverlayTileLoaderImpl loader(this, &idle);
  OverlayTileLoader::TInputs in;
  in.init = Init(7, 1);
  in.path = Path("none");
  EXPECT_EQ(0, loader.Start(in, tq7std::procedure<void>()));
  EXPECT_EQ(1, loader.Cancel()) << "returns at once";
  // A missing file that is really read gives -15, as in the cached tile cases; -10 shows that the
  // path was not tried.
  EXPECT_EQ(-10, loader.GetResult());
}

TEST_F(OverlayTilesTest, RepliesBecomeMarkersWithTheirSizesAndIconProviders) {
  std::shared_ptr<OverlayInit> init = Init(7, 1);
  TTilesReplyReader reader;
  CMarkerOverlayManager::TMarkerList markers;
  int64 expiry = 0;
  reader.reply.markerSink = &markers;
  reader.reply.m_ExpirationTimestamp = &expiry;
  reader.reply.m_OverlayInit = init;
  reader.reply.defaultSize.width = reader.reply.defaultSize.height = 24;
  ASSERT_TRUE(overlay_service::PrepareTilesStorage(reader.reply, nullptr));
  const std::string body =
      TilesReply(1,
                 {{1, 100, 200, 0, 2, "a", 16, 0}, {2, 100, 200, 0, 4, "b", 10, 12}, {3, 100, 200, 1, 9, "c", 8, 8},
                  {4, 100, 200, 1, 3, "d", 8, 8}, {5, 100, 200, 7, 1, "e", 8, 8}},
                 std::string("\x89PNG", 4));
  ASSERT_TRUE(reader.Feed(body.data(), uint32(body.size())));
  ASSERT_TRUE(reader.reply.completed);
  ASSERT_EQ(5, markers.Count());
  // Hands out the list's pointer without taking a reference; the loop at the end releases each
  // marker once.
  auto marker = [&](int i) { return *markers.GetAt(i); };
  // A zero side takes the overlay's default size.
  EXPECT_EQ(24u, marker(0)->GetIconSize()->width);
  // Marker "a" came with 16 by 0, yet its width is 24 as well: one zero side replaces both.
  EXPECT_EQ(24u, marker(0)->GetIconSize()->height);
  EXPECT_EQ(10u, marker(1)->GetIconSize()->width);
  EXPECT_NEAR(0.001, marker(0)->GetCoordinates().GetLatitude(), 1e-12);
  // One provider per source; the reply's own icon section serves id 3, an
  // id it lacks yields nothing; an unknown source leaves the marker bare.
  EXPECT_TRUE(reader.consumer.HasProvider(0));
  EXPECT_TRUE(reader.consumer.HasProvider(1));
  EXPECT_FALSE(reader.consumer.HasProvider(2));
  // A missing icon id does not show here: the marker still has an icon object, and the failure
  // appears only when it is drawn.
  ASSERT_NE(nullptr, marker(2)->GetIcon());
  tq7ApiImpl::CBitmapImpl bitmap;
  ASSERT_TRUE(bitmap.Create(8, 8, 32, tq7POffscreen::clrTypeRGB, 4));
  EXPECT_EQ(-11, marker(2)->GetIcon()->Draw(bitmap)) << "id 9 is not in the reply";
  // The icon is just the first four bytes of a PNG signature and cannot be decoded, so the test
  // asks only for a result other than the one for a missing id.
  EXPECT_NE(-11, marker(3)->GetIcon()->Draw(bitmap)) << "id 3 is";
  EXPECT_EQ(nullptr, marker(4)->GetIcon());
  for (int i = 0; i < markers.Count(); ++i) marker(i)->Release();
}

TEST_F(OverlayTilesTest, TheAnnouncedLifetimeIsBoundedToAYear) {
  // No header means 60 seconds. Leading digits count and the rest is ignored, so "90s" is 90,
  // while text without digits gives 0. A number too large for the type ends at the cap of 31536000
  // instead of wrapping.
  struct Case {
    const char* header;
    uint32 seconds;
  } cases[] = {
      {"", 60},
      {"X-TQ7-LIFE-TIME: 3600\r\n", 3600},
      {"X-TQ7-LIFE-TIME: 90s\r\n", 90},
      {"X-TQ7-LIFE-TIME: soon\r\n", 0},
      {"X-TQ7-LIFE-TIME: 99999999999999999999999\r\n", 365u * 24 * 3600},
  };
  for (const Case& c : cases) {
    HttpEngineHeader header(tq7PAString((std::string("HTTP/1.1 200 OK\r\n") + c.header + "\r\n").c_str()));
    EXPECT_EQ(c.seconds, OverlayTileLifetime(header)) << c.header;
  }
}

TEST_F(OverlayTilesTest, MarkerIconsArePlacedAndSizedByTheirMarkers) {
  struct Case {
    double degrees;
    int32 units;
  } places[] = {{-0.000004, 0}, {0.000005, 1}, {-0.000005, -1}, {42.5, 4250000}};
  // Units are hundred-thousandths of a degree, rounded to the nearest with halves away from zero:
  // -0.4 gives 0, 0.5 gives 1 and -0.5 gives -1. Adding a half and rounding down would turn the
  // last into 0.
  for (const Case& c : places) EXPECT_EQ(c.units, CMarkerOverlayIcon::ToMapUnits(c.degrees)) << c.degrees;
  // The longer side is fitted to b and the ratio kept: 40x20 in 32 gives 32x16. A bound of 33
  // still gives a width of 32, and a zero side gives 0x0 rather than a division by zero.
  struct Size {
    uint32 b, w, h, width, height;
  } sizes[] = {{32, 40, 20, 32, 16}, {32, 20, 40, 16, 32}, {33, 15, 10, 32, 22}, {32, 0, 0, 0, 0}, {32, 10, 0, 0, 0}};
  for (const Size& s : sizes) {
    // Starting at 9 shows that the zero sizes are really written and not just left over.
    uint32 width = 9, height = 9;
    CMarkerOverlayIcon::ImageSize(s.b, s.w, s.h, width, height);
    EXPECT_EQ(s.width, width) << s.b << " " << s.w << "x" << s.h;
    EXPECT_EQ(s.height, height) << s.b << " " << s.w << "x" << s.h;
  }
}

TEST_F(OverlayTilesTest, ThePoiOverlayFollowsTheWorldGridWithoutMapData) {
  OverlaysOffboard::OverlayInfo info;
  info.id = 7;
  CMarkerOverlayManagerPtr plain = COnlineMarkerOverlayManager::Create(info);
  ASSERT_TRUE(plain);
  EXPECT_EQ(nullptr, dynamic_cast<CPOIOnlineMarkerOverlayManager*>(plain.get()));
  // Managers are shut down explicitly before the last pointer to them goes.
  plain->Shutdown();
  plain.reset();
  info.id = 40960;
  CMarkerOverlayManagerPtr poi = COnlineMarkerOverlayManager::Create(info);
  ASSERT_TRUE(poi);
  ASSERT_NE(nullptr, dynamic_cast<CPOIOnlineMarkerOverlayManager*>(poi.get()));
  TQuadtreeDefinitionPtr d = poi->CreateQuadtreeDefinition();
  ASSERT_TRUE(d);
  // The grid starts at -180 and -90 degrees, in hundred-thousandths of a degree.
  EXPECT_EQ(-18000000, d->m_OriginX);
  EXPECT_EQ(-9000000, d->m_OriginY);
  EXPECT_EQ(6, d->m_TilesAcross);
  EXPECT_EQ(3, d->m_TilesDown);
  // Six tiles over 360 degrees are 6000000 units each. Halved twelve times, down to level 12, that
  // is 1464.8, so 1465 is the rounded-up side of a tile at the deepest level.
  EXPECT_EQ(1465, d->m_TileWidth);
  EXPECT_EQ(1465, d->m_TileHeight);
  EXPECT_EQ(12u, d->m_MaxLevel);
  EXPECT_EQ(0u, d->GetMinLevel());
  TOverlayTileVector tiles;
  TQuadtreeView view;
  view.definition = d;
  // Having no map is not a failure: the call returns true and leaves the list empty.
  EXPECT_TRUE(poi->CollectVisibleTiles(tiles, view, IQuadtreeCustomizationPtr()));
  EXPECT_TRUE(tiles.empty()) << "no map, no tile";
  poi->Shutdown();
}

// The highest set bit gives the level: bit 7 + 2 * level, so bit 31 is level 12, bit 29 level 11
// and bit 7 level 0. Below it the column fills the low level + 4 bits and the row the bits above.
// In 0x40 the highest bit is 6, under that of level 0, so the id is refused.
TEST_F(OverlayTilesTest, MapTileIdsGiveTheirLevelColumnAndRow) {
  struct Case {
    uint32 id;
    bool ok;
    uint32 level;
    int32 column, row;
  } cases[] = {
      {1u << 31 | 5u << 16 | 9u, true, 12, 9, 5},
      {1u << 29 | 3u << 15 | 2u, true, 11, 2, 3},
      {1u << 7 | 1u << 4 | 3u, true, 0, 3, 1},
      {0x40, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Start values that no accepted case expects, so an output left unwritten fails the
    // comparison.
    uint32 level = 99;
    int32 column = -1, row = -1;
    EXPECT_EQ(c.ok, CPOIOnlineMarkerOverlayManager::DecodeMapTileId(c.id, level, column, row)) << c.id;
    // For a refused id only the return value counts; nothing is promised about the outputs.
    if (!c.ok) continue;
    EXPECT_EQ(c.level, level) << c.id;
    EXPECT_EQ(c.column, column) << c.id;
    EXPECT_EQ(c.row, row) << c.id;
  }
}

}  // namespace
