// The world-wide map database: versions, square tables, the records of its
// layers, nodes, textures and multilingual names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>

#include "Engine/MapRes/WorldMap/WwmReader.h"
#include "Platform/TQ7Platform.h"
#include "support/capture_log.h"
#include "support/wwm_pick_view.h"
#include "jpeg_fixture.h"
#include "support/wwm_writer.h"
#include "support/city_search_model.h"

namespace {

using namespace wwm_test;

// Fixture for the database tests: a test describes a file with Writer, saves it into its own
// temporary directory and opens it through the shared reader, while the platform's log lines are
// collected for counting. The members are constructed before SetUp starts the platform and
// destroyed after TearDown has shut it down, so work that needs the platform belongs between the
// two.
class WwmReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The platform has to be started first because the logger that takes the hook is fetched from
    // it.
    ASSERT_EQ(1, tq7Platform::Init(0));
    tq7Platform::Get()->GetLogger()->SetHook(&log);
    // mkdtemp replaces the X characters in place, so the template must be a writable array and not
    // a pointer to a literal.
    char tmpl[] = "/tmp/wayline_wwm_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir = tmpl;
  }
  void TearDown() override {
    // The order matters: the reader lets go of its file before the directory is deleted, and the
    // hook is taken out while the logger still exists, since log is a member that dies with the
    // fixture.
    reader.Close();
    ASSERT_EQ(0, std::system(("rm -rf '" + dir + "'").c_str()));
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    tq7Platform::Shutdown(0);
  }
  // Writes the bytes under the test's directory, replacing a file of the same name, and returns
  // the path for Open. The path is widened byte by byte, which is right for ASCII names only.
  std::u16string Save(const Bytes& b, const std::string& name = "WWM.mmd") {
    const std::string path = dir + "/" + name;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return std::u16string(path.begin(), path.end());
  }
  // Builds the file, saves it as WWM.mmd and opens it. When names is given, Build fills it with
  // the offsets of the multilingual names, which the tests pass on to ReadMultilanguageString. The
  // reader must be closed beforehand, as a second open is refused.
  bool OpenBuilt(Writer& w, std::vector<uint32_t>* names = nullptr) { return reader.Open(Save(w.Build(names)).c_str()); }
  static std::string Utf8(const wchar* s) { return tq7PAString(s).GetString(); }

  wayline_test::CaptureLog log;
  CTQ7WwmReader reader;
  std::string dir;
};

TEST_F(WwmReaderTest, VersionsAndOpenErrors) {
  struct Case {
    uint32_t version;
    bool opens;
  } cases[] = {{230004, true}, {250001, true}, {240002, true}, {230005, false}, {0, false}};
  // The accepted versions are not one range: 230005 is refused although it lies between 230004 and
  // 240002, which both open. A refused version leaves the reader closed with error 4.
  for (const Case& c : cases) {
    Writer w;
    w.version = c.version;
    EXPECT_EQ(c.opens, OpenBuilt(w)) << c.version;
    EXPECT_EQ(c.opens, reader.IsOpen()) << c.version;
    EXPECT_EQ(c.opens ? 0 : 4, reader.GetError()) << c.version;
    reader.Close();
  }
  tq7PAString text;
  CTQ7WwmReader::GetErrorText(4, text);
  EXPECT_STREQ("World wide map database version not supported", text.GetString());
  CTQ7WwmReader::GetErrorText(5, text);
  EXPECT_STREQ("Unknown error", text.GetString());

  // A file too short for its version, one too short for its header, a
  // missing file, a second open.
  EXPECT_FALSE(reader.Open(Save(Bytes{1, 2}).c_str()));
  // Two bytes cannot hold the 32-bit version, hence error 3. The 100 bytes below start with an
  // accepted version but end inside the header, which gives error 5 instead.
  EXPECT_EQ(3, reader.GetError());
  Bytes header(100, 0);
  Writer::Put32(header, 0, 250001);
  EXPECT_FALSE(reader.Open(Save(header).c_str()));
  EXPECT_EQ(5, reader.GetError());
  EXPECT_FALSE(reader.Open(u"/nonexistent/WWM.mmd"));
  EXPECT_EQ(2, reader.GetError());
  Writer w;
  ASSERT_TRUE(OpenBuilt(w));
  // Opening while a database is open fails with error 1 and leaves the first one in use.
  // ReportError then writes the pending error to the log and resets it to 0.
  EXPECT_FALSE(reader.Open(Save(w.Build(), "other.mmd").c_str()));
  EXPECT_EQ(1, reader.GetError());
  EXPECT_TRUE(reader.IsOpen());
  reader.ReportError(true);
  EXPECT_EQ(0, reader.GetError());
  EXPECT_EQ(1, log.Count("WWM database already open"));
}

TEST_F(WwmReaderTest, AreaRecordsBecomeClosedRingsInMapUnits) {
  Writer w;
  w.words[173] = 1;  // triangulated lands and waters
  // Level-0 square 9: column 1, row 1 -> origin (-13500000, -4500000).
  const int32_t x0 = -13500000, y0 = -4500000, s = 4500000;
  Area whole;  // a whole-square land: no points, no triangles
  whole.cls = 12;
  Area lake;  // one corner, (x0 + s, y0), and an anchor
  // The count includes the closing point, which is not stored: one corner, two stored points and
  // the closing one make 4. In the same way the island below has count 5 for its four stored
  // points.
  lake.count = 4;
  lake.corner = 0x85;
  lake.anchorX = -30;
  lake.anchorY = 40;
  lake.name = 0;
  lake.stored = {{100, 200}, {50, 300}};
  lake.triangles = {0, 1, 2};
  Area island;  // four stored points, triangulated
  island.cls = 3;
  island.count = 5;
  island.stored = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
  island.triangles = {0, 1, 2, 0, 2, 3};
  // Records of one square simply follow each other in its block, so the whole-square land becomes
  // land[0] and the island land[1].
  Bytes lands = AreaRecord(whole), more = AreaRecord(island);
  lands.insert(lands.end(), more.begin(), more.end());
  w.blocks[Writer::kLands][0][9] = lands;
  w.blocks[Writer::kWaters][0][9] = AreaRecord(lake);
  Area flagged = lake;
  flagged.triangles.clear();
  w.blocks[Writer::kFlagged][0][9] = AreaRecord(flagged);
  w.blocks[Writer::kBorders][0][9] = Border({{0, 0}, {1000, 0}, {1000, -500}});
  ASSERT_TRUE(OpenBuilt(w));

  CSquareData::TLands land;
  // The arguments after the list are the square, the level and whether to read the main database
  // (true) or the secondary one (false).
  ASSERT_TRUE(reader.ReadLands(land, 9, 0, true));
  ASSERT_EQ(2u, land.size());
  // A record without points stands for the whole square: the reader makes up the ring itself,
  // counterclockwise from the south-west corner, with the first point repeated at the end.
  const std::vector<vec2i> square = {{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}, {x0, y0}};
  ASSERT_EQ(5u, land[0].points.size());
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(square[i].x, land[0].points[i].x) << i;
    EXPECT_EQ(square[i].y, land[0].points[i].y) << i;
  }
  EXPECT_EQ(12, land[0].country);
  EXPECT_TRUE(land[0].indexes.empty());
  EXPECT_EQ(0u, land[0].flags & CSquareData::TArea::kTriangulated);
  EXPECT_EQ(recti(x0, y0, x0 + s, y0 + s), land[0].bounds);
  ASSERT_EQ(5u, land[1].points.size());
  // Stored points are offsets from the square's south-west corner, so (20, 20) becomes (x0 + 20,
  // y0 + 20).
  EXPECT_EQ(x0 + 20, land[1].points[2].x);
  EXPECT_EQ(y0 + 20, land[1].points[2].y);
  EXPECT_EQ(land[1].points[0].x, land[1].points[4].x);
  EXPECT_EQ((std::vector<uint16>{0, 1, 2, 0, 2, 3}), land[1].indexes);
  EXPECT_NE(0u, land[1].flags & CSquareData::TArea::kTriangulated);

  CSquareData::TAreas waters;
  ASSERT_TRUE(reader.ReadWaters(waters, 9, 0, true));
  ASSERT_EQ(1u, waters.size());
  const CSquareData::TArea& a = waters[0];
  ASSERT_EQ(4u, a.points.size());
  EXPECT_EQ(x0 + s, a.points[0].x);  // the corner
  EXPECT_EQ(y0, a.points[0].y);
  EXPECT_EQ(x0 + 100, a.points[1].x);
  EXPECT_EQ(y0 + 300, a.points[2].y);
  EXPECT_EQ(x0 + s, a.points[3].x);  // closed on the corner
  EXPECT_EQ(-30, a.anchorX);
  EXPECT_EQ(40, a.anchorY);
  EXPECT_EQ(0, a.nameOffset);
  EXPECT_EQ((std::vector<uint16>{0, 1, 2}), a.indexes);
  EXPECT_EQ(0u, a.flags & CSquareData::TArea::kLabelOnly);

  // Flagged waters are never triangulated and only labelled.
  waters.clear();
  ASSERT_TRUE(reader.ReadFlaggedWaters(waters, 9, 0, true));
  ASSERT_EQ(1u, waters.size());
  EXPECT_TRUE(waters[0].indexes.empty());
  EXPECT_NE(0u, waters[0].flags & CSquareData::TArea::kLabelOnly);

  CSquareData::TAreas borders;
  ASSERT_TRUE(reader.ReadBorders(borders, 9, 0, true));
  ASSERT_EQ(1u, borders.size());
  // Borders are lines, not rings: three stored points stay three and no closing point is added.
  ASSERT_EQ(3u, borders[0].points.size());
  EXPECT_EQ(x0 + 1000, borders[0].points[2].x);
  // Offsets are signed and may leave the square: -500 puts this point south of the square's own
  // edge y0.
  EXPECT_EQ(y0 - 500, borders[0].points[2].y);
  // Minus one means no name. Zero cannot serve for that, because it is a valid offset, as the
  // lake's name shows.
  EXPECT_EQ(-1, borders[0].nameOffset);
}

TEST_F(WwmReaderTest, AbsentEmptyAndOversizedSquares) {
  Writer w;
  Area huge;
  huge.count = 10001;  // 200020 bytes of points
  w.blocks[Writer::kWaters][0][3] = AreaRecord(huge);
  w.blocks[Writer::kWaters][0][4] = Bytes();  // present, size 0
  Area cut;
  cut.count = 6;
  cut.stored = {{1, 1}, {2, 2}};  // three points short
  w.blocks[Writer::kWaters][0][5] = AreaRecord(cut);
  Area lone;
  lone.count = 1;  // only the closing point: no ring
  w.blocks[Writer::kWaters][0][6] = AreaRecord(lone);
  ASSERT_TRUE(OpenBuilt(w));
  CSquareData::TAreas list;
  // An absent square is a success with an empty list, whereas square 4 below, which is present
  // with size 0, is a failure. Callers can therefore tell an empty part of the map from a damaged
  // one.
  EXPECT_TRUE(reader.ReadWaters(list, 2, 0, true));  // no presence bit
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(reader.ReadWaters(list, 31, 0, true));
  EXPECT_FALSE(reader.ReadWaters(list, 4, 0, true));
  EXPECT_FALSE(reader.ReadWaters(list, 3, 0, true));
  EXPECT_EQ(1, log.Count(" All purpose buffer memory allocation error in ReadAreaData!"));
  EXPECT_FALSE(reader.ReadWaters(list, 5, 0, true));
  EXPECT_FALSE(reader.ReadWaters(list, 6, 0, true));
  // The reader stays usable after failures.
  EXPECT_TRUE(reader.ReadWaters(list, 2, 0, true));
}

TEST_F(WwmReaderTest, SquaresAndPointsBeyondMapUnitsAreRefused) {
  Writer w;
  // A south edge so far north that the second row of squares ends past the
  // largest map unit, and the first row just fits.
  w.words[7] = uint32_t(INT32_MAX - 4500000 - 10);
  Area whole;
  whole.cls = 1;
  // Square 8 opens the second row, as a row has 8 squares. The south edge is INT32_MAX - 4500010,
  // so the first row ends at INT32_MAX - 10 and the second would end 4499990 past the limit.
  w.blocks[Writer::kLands][0][8] = AreaRecord(whole);
  w.blocks[Writer::kLands][0][0] = AreaRecord(whole);
  Area far;
  far.count = 3;
  // Added to the south edge, 5000010 gives INT32_MAX + 500000. That one point fails the read,
  // although square 0 itself fits and its land is accepted.
  far.stored = {{10, 10}, {10, 5000010}};  // the second point leaves the range
  w.blocks[Writer::kWaters][0][0] = AreaRecord(far);
  // The node alone would fit: row 1 starts at INT32_MAX - 10 and the node lies 5 above that. The
  // read is refused all the same, because the square's far edge is out of range.
  w.blocks[Writer::kNodes][0][8] = NodeRecord(1, 5, 5, 1, false, 0);
  ASSERT_TRUE(OpenBuilt(w));
  CSquareData::TLands lands;
  EXPECT_FALSE(reader.ReadLands(lands, 8, 0, true));
  EXPECT_TRUE(reader.ReadLands(lands, 0, 0, true));
  CSquareData::TAreas waters;
  EXPECT_FALSE(reader.ReadWaters(waters, 0, 0, true));
  CSquareData::TNodes nodes;
  uint32 count;
  EXPECT_FALSE(reader.ReadSquareNodes(nodes, 8, count));
}

TEST_F(WwmReaderTest, NodesOfASquareAndOfTheSquaresUnderALevel) {
  Writer w;
  // Level-0 squares 0 and 9 (columns 0 and 1 of rows 0 and 1).
  Bytes a = NodeRecord(5, 100, 200, 1234567, false, 7), b = NodeRecord(0, 1, 2, 30000000, true, 9);
  a.insert(a.end(), b.begin(), b.end());
  w.blocks[Writer::kNodes][0][0] = a;
  w.blocks[Writer::kNodes][0][9] = NodeRecord(3, 4500, 0, 99999, false, 11);
  ASSERT_TRUE(OpenBuilt(w));
  CSquareData::TNodes nodes;
  uint32 count = 0;
  ASSERT_TRUE(reader.ReadSquareNodes(nodes, 0, count));
  ASSERT_EQ(2u, count);
  EXPECT_EQ(-18000000 + 100, nodes[0].x);
  EXPECT_EQ(-9000000 + 200, nodes[0].y);
  EXPECT_EQ(5, nodes[0].country);
  // Population is kept in steps of 100000, rounded down: 1234567 gives 12. The second node's
  // 30000000 would give 300 and is held at 255, the largest value of a byte.
  EXPECT_EQ(12, nodes[0].population);
  EXPECT_EQ(1, nodes[0].kind);
  EXPECT_EQ(7u, nodes[0].nameOffset);
  EXPECT_EQ(255, nodes[1].population);
  EXPECT_EQ(0, nodes[1].kind);

  // Level-1 square 0 covers level-0 columns 0-3 of rows 0-3.
  nodes.clear();
  // Nodes are stored at level 0 only, so a coarser square gathers them from the level-0 squares it
  // covers, in order of their index: two from square 0, then the one from square 9. Square 1
  // covers columns 4-7, where nothing is stored, and still succeeds.
  ASSERT_TRUE(reader.ReadNodes(nodes, 0, 1));
  ASSERT_EQ(3u, nodes.size());
  EXPECT_EQ(-18000000 + 4500000 + 4500, nodes[2].x);
  EXPECT_EQ(-9000000 + 4500000, nodes[2].y);
  nodes.clear();
  ASSERT_TRUE(reader.ReadNodes(nodes, 1, 1));
  EXPECT_TRUE(nodes.empty());
}

TEST_F(WwmReaderTest, TextureSquaresAreHandedOverRaw) {
  Writer w;
  const Bytes jpeg = {0xFF, 0xD8, 1, 2, 3, 0xFF, 0xD9};
  w.blocks[Writer::kTextures][1][1] = jpeg;
  ASSERT_TRUE(OpenBuilt(w));
  uint32 size = 1;
  // The seven bytes are not a decodable picture, so getting them back unchanged shows that the
  // reader passes the block on without looking inside.
  const uint8* data = reader.ReadTextureSquare(1, 1, size);
  ASSERT_NE(nullptr, data);
  EXPECT_EQ(jpeg, Bytes(data, data + size));
  // size still holds 7 from the read before, so the 0 checked next shows that a missing square
  // resets it.
  EXPECT_EQ(nullptr, reader.ReadTextureSquare(1, 0, size));
  EXPECT_EQ(0u, size);
}

TEST_F(WwmReaderTest, NamesInTheBestLanguageAndTheirTwoForms) {
  Writer w;
  w.languages = {"eng", "deu"};
  // 0 = "qaa", 1 = eng, 2 = deu, 9 = beyond the block (also "qaa")
  w.names = {{{0, "Wien"}, {1, "Vienna"}, {2, "Wien (de)"}},
             {{9, "Praha"}, {1, "Prague"}},
             {{0, "\bBad\bBad Ischl"}}};
  std::vector<uint32_t> offsets;
  w.Build(&offsets);  // the name offsets, for the nodes that use them
  Bytes nodes = NodeRecord(5, 1, 1, 1, false, offsets[0]), capital = NodeRecord(0, 2, 2, 1, false, offsets[1]);
  nodes.insert(nodes.end(), capital.begin(), capital.end());
  w.blocks[Writer::kNodes][0][3] = nodes;
  // OpenBuilt builds the file again and fills the list anew. The nodes already carry the offsets
  // of the first build, which works because adding node blocks does not move the names; the
  // "Prague" expected at the end depends on it.
  offsets.clear();
  ASSERT_TRUE(OpenBuilt(w, &offsets));
  wchar out[CTQ7WwmReader::kNameUnits];
  struct Case {
    const char* preferred;
    uint32 name;
    bool display;
    const char* text;
  } cases[] = {
      {"deu", 0, true, "Wien (de)"}, {"eng", 0, true, "Vienna"}, {"fra", 1, true, "Prague"},
      {"deu", 2, true, "Bad Ischl"}, {"deu", 2, false, "Bad"},
  };
  // The preferred language wins if the name has it. Otherwise English is taken, so "fra" gives
  // "Prague" and not "Praha", and a name with neither falls back to its "qaa" variant, as the
  // third does for "deu".
  for (const Case& c : cases) {
    reader.m_PreferredLanguage = TLanguageCode(c.preferred);
    // A name may carry two forms, each led by a backspace character. With display set the second
    // form, "Bad Ischl", is returned, without it the first, "Bad".
    ASSERT_TRUE(reader.ReadMultilanguageString(offsets[c.name], out, true, c.display)) << c.text;
    EXPECT_EQ(c.text, Utf8(out));
  }
  // An offset with all bits set means no name. The call succeeds and empties out, which still held
  // "Bad" from the last case.
  ASSERT_TRUE(reader.ReadMultilanguageString(0xFFFFFFFFu, out, true, true));
  EXPECT_EQ("", Utf8(out));

  // The globe's nodes: country 0 only, with their display names.
  reader.m_PreferredLanguage = TLanguageCode("eng");
  CSquareData::TNodes globe;
  ASSERT_TRUE(reader.ReadGlobeNodes(globe));
  ASSERT_EQ(1u, globe.size());
  EXPECT_EQ("Prague", Utf8(globe[0].name.GetString()));
}

// A variant numbered beyond the languages the database lists, or in a
// database that lists none, is read as "qaa" and reported.
TEST_F(WwmReaderTest, VariantsOfUnlistedLanguagesAreReadAsQaaAndReported) {
  const char* const kBeyond = "unIndex < m_nNumberOfLanguages && m_pHeaderRecords != NULL";
  const char* const kNone = "m_nNumberOfLanguages > 0";
  struct Case {
    std::vector<std::string> languages;
    uint32 number;  // of the second variant
    const char* text;
    int beyond, none;
  } cases[] = {
      {{"eng", "deu"}, 2, "Wien (de)", 0, 0},
      {{"eng", "deu"}, 0, "Vienna", 0, 0},
      {{"eng", "deu"}, 3, "Vienna", 1, 0},
      {{}, 1, "Vienna", 0, 1},
  };
  // Number n means entry n - 1 of the language list, and 0 means "qaa". With two languages, 2 is
  // "deu", but 3 gives index 2, which is out of range: the variant counts as "qaa", "deu" finds no
  // match and the first variant is returned. An empty list sets off the other message alone.
  for (const Case& c : cases) {
    Writer w;
    w.languages = c.languages;
    w.names = {{{0, "Vienna"}, {c.number, "Wien (de)"}}};
    std::vector<uint32_t> offsets;
    reader.Close();
    ASSERT_TRUE(OpenBuilt(w, &offsets));
    reader.m_PreferredLanguage = TLanguageCode("deu");
    // The log grows over the whole loop, so each case counts only the lines added after its
    // database was opened.
    const size_t from = log.lines.size();
    wchar out[CTQ7WwmReader::kNameUnits];
    ASSERT_TRUE(reader.ReadMultilanguageString(offsets[0], out, true, true)) << c.number;
    EXPECT_EQ(c.text, Utf8(out)) << c.number;
    EXPECT_EQ(c.beyond, log.CountSince(from, kBeyond)) << c.number;
    EXPECT_EQ(c.none, log.CountSince(from, kNone)) << c.number;
  }
}

TEST_F(WwmReaderTest, UtfEightNamesOfTheCompactVariant) {
  Writer w;
  w.words[173] = 4;
  w.utf8 = true;
  w.names = {{{0, "M\xc3\xbcnchen"}}};
  std::vector<uint32_t> offsets;
  ASSERT_TRUE(OpenBuilt(w, &offsets));
  wchar out[CTQ7WwmReader::kNameUnits];
  ASSERT_TRUE(reader.ReadMultilanguageString(offsets[0], out, true, true));
  // The two bytes C3 BC become the single unit U+00FC, so eight stored bytes give seven units. The
  // units are compared directly, since turning them back into UTF-8 could hide a wrong conversion.
  EXPECT_EQ(std::u16string(u"M\u00fcnchen"), std::u16string(out));
}

TEST_F(WwmReaderTest, AFileOfWholePagesReadsToItsEnd) {
  Writer w;
  w.blocks[Writer::kTextures][0][0] = Bytes(10, 0x11);
  Bytes f = w.Build();
  // Pad so that the last block ends exactly at a page end: move the
  // texture data to the end of a 2048-byte file.
  const uint32_t data = w.words[146];
  Bytes tail(f.begin() + data, f.begin() + data + 10);
  // Pads with zeros up to 2038 bytes, so that the ten texture bytes end at 2048. A built file
  // longer than that would be cut here.
  f.resize(2048 - 10, 0);
  f.insert(f.end(), tail.begin(), tail.end());
  // Points the header at the moved texture data. The header words follow the 4-byte version, so
  // word 146 lies at byte 4 + 4 * 146 = 588.
  Writer::Put32(f, 4 + 4 * 146, 2048 - 10);
  ASSERT_TRUE(reader.Open(Save(f).c_str()));
  uint32 size = 0;
  const uint8* block = reader.ReadTextureSquare(0, 0, size);
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(Bytes(10, 0x11), Bytes(block, block + size));
}

TEST_F(WwmReaderTest, TheSecondaryDatabaseReadsItsLevelOneAsLevelZero) {
  Writer main;
  main.words[173] = 4;  // compact variant
  ASSERT_TRUE(OpenBuilt(main));
  // The secondary is not of the compact variant although the main database is, so the two must
  // each be read by their own header.
  Writer second;
  second.blocks[Writer::kBorders][1][1] = Border({{5, 6}, {7, 8}});
  Bytes bytes = second.Build();
  tq7PBinMem stream;
  ASSERT_TRUE(stream.Write(bytes.data(), uint32(bytes.size())) == bytes.size());
  ASSERT_TRUE(reader.OpenSecondaryStream(&stream));
  CSquareData::TAreas list;
  ASSERT_TRUE(reader.ReadBorders(list, 1, 0, false));
  ASSERT_EQ(1u, list.size());
  // The square is as wide as one of level 1, 18000000, so square 1 starts at longitude 0 and the
  // point's offset 7 is also its position.
  EXPECT_EQ(-18000000 + 18000000 + 7, list[0].points[1].x);
  EXPECT_EQ(18000000, reader.Header(3, false));
  // The main database has nothing there; forgetting the secondary reads it.
  list.clear();
  ASSERT_TRUE(reader.ReadBorders(list, 1, 0, true));
  EXPECT_TRUE(list.empty());
  ASSERT_TRUE(reader.OpenSecondaryStream(nullptr));
  ASSERT_TRUE(reader.ReadBorders(list, 1, 0, false));
  EXPECT_TRUE(list.empty());
}

// A secondary stream too short to hold a version is refused and the main
// database goes on reading.
TEST_F(WwmReaderTest, ASecondaryTooShortForItsVersionLeavesTheMainDatabaseOpen) {
  Writer main;
  main.blocks[Writer::kBorders][0][1] = Border({{5, 6}, {7, 8}});
  ASSERT_TRUE(OpenBuilt(main));
  tq7PBinMem stream;
  // One byte fewer than the version needs.
  const uint8 bytes[3] = {0x94, 0x82, 0x03};
  ASSERT_EQ(3u, stream.Write(bytes, 3));
  EXPECT_FALSE(reader.OpenSecondaryStream(&stream));
  EXPECT_TRUE(reader.IsOpen());
  reader.ReportError(true);
  EXPECT_EQ(1, log.Count("Could not access version information in database file"));
  // With no secondary in place, a read that asks for it is answered by the main database, so both
  // values of the flag find the same border.
  for (bool mainDatabase : {false, true}) {
    CSquareData::TAreas list;
    ASSERT_TRUE(reader.ReadBorders(list, 1, 0, mainDatabase)) << mainDatabase;
    ASSERT_EQ(1u, list.size()) << mainDatabase;
    EXPECT_FALSE(list[0].points.empty()) << mainDatabase;
  }
}

TEST_F(WwmReaderTest, TheCountryAtAPositionComesFromTheSquaresLands) {
  Writer w;
  // Square 9 (origin -13500000, -4500000): country 3 in its west half,
  // country 8 in a triangle of the east half.
  Area west;
  west.cls = 3;
  west.count = 5;
  west.stored = {{0, 0}, {2000000, 0}, {2000000, 4500000}, {0, 4500000}};
  Area east;
  east.cls = 8;
  east.count = 4;
  east.stored = {{3000000, 0}, {4000000, 0}, {4000000, 1000000}};
  Bytes lands = AreaRecord(west), more = AreaRecord(east);
  lands.insert(lands.end(), more.begin(), more.end());
  w.blocks[Writer::kLands][0][9] = lands;
  ASSERT_TRUE(OpenBuilt(w));
  CSquareData square;
  EXPECT_EQ(uint32(CSquareData::kNoIndex), square.GetIndex());
  square.SetIndex(9);
  EXPECT_EQ(-1, square.GetCoverId());
  ASSERT_TRUE(square.LoadLands(reader, 0));
  // Loading the lands does not mark the square as loaded; the caller does so once it has what it
  // wants. The change of cover further down relies on this mark.
  square.SetLoaded();
  const int32_t x0 = -13500000, y0 = -4500000;
  struct Case {
    int32_t x, y, tolerance, country;
  } cases[] = {
      {x0 + 1000, y0 + 1000, 0, 3},
      {x0 + 3900000, y0 + 100000, 0, 8},
      {x0 + 3100000, y0 + 900000, 0, -1},  // outside the triangle, inside its bounds
      {x0 + 2500000, y0 + 1000, 0, -1},
      {x0 + 2000100, y0 + 1000, 200, 3},  // near the west land
      {x0 + 2000300, y0 + 1000, 200, -1},
  };
  // The triangle's slanted side runs along y = x - 3000000 within the square, so (3900000, 100000)
  // is inside and (3100000, 900000) is not. The west land ends at 2000000: a point 100 beyond it
  // is still found with tolerance 200, one 300 beyond is not.
  for (const Case& c : cases) EXPECT_EQ(c.country, square.FindLandAreaAt(vec2i(c.x, c.y), c.tolerance)) << c.x - x0;

  // A changed cover drops the content of a loaded square.
  square.SetCoverId(4);
  EXPECT_FALSE(square.IsLoaded());
  EXPECT_TRUE(square.m_Lands.empty());
  // Changing the cover drops the content but keeps the square's place in the grid. Release(true)
  // gives up the index as well.
  EXPECT_EQ(9u, square.GetIndex());
  square.Release(true);
  EXPECT_EQ(uint32(CSquareData::kNoIndex), square.GetIndex());
}

using RecordingModel = wayline_test::CitySearchModel;

// Adds a small searchable database: three cities in two squares with five names between them, the
// third city having a name in each of three variants. English is the preferred language.
class WwmSearchTest : public WwmReaderTest {
 protected:
  void SetUp() override {
    WwmReaderTest::SetUp();
    Writer w;
    w.languages = {"eng", "nld"};
    // 0: Bad Ischl, 1: Baden, 2: Wien / Vienna / Wenen
    w.names = {{{0, "Bad Ischl"}}, {{0, "Baden"}}, {{0, "Wien"}, {1, "Vienna"}, {2, "Wenen"}}};
    std::vector<uint32_t> names;
    w.Build(&names);
    const Bytes a = NodeRecord(1, 100, 100, 14000, false, names[0]), b = NodeRecord(2, 200, 300, 55000, false, names[1]);
    Bytes square0 = a;
    square0.insert(square0.end(), b.begin(), b.end());
    w.blocks[Writer::kNodes][0][0] = square0;
    // Square 9: origin (-13500000, -4500000).
    w.blocks[Writer::kNodes][0][9] = NodeRecord(3, 1000, 2000, 1900000, false, names[2]);
    // The name index refers to a node by its byte offset in the node data, counted on through the
    // squares in order: b follows a, and the city of square 9 starts where the block of square 0
    // ends.
    const uint32_t nodeA = 0, nodeB = uint32_t(a.size()), nodeC = uint32_t(square0.size());
    // Sorted by search form: bad ischl, baden, vienna, wenen, wien.
    w.pairs = {{0, 0, nodeA}, {1, 0, nodeB}, {2, 1, nodeC}, {2, 2, nodeC}, {2, 0, nodeC}};
    ASSERT_TRUE(OpenBuilt(w));
    ASSERT_EQ(5u, reader.PairCount());
    reader.m_PreferredLanguage = TLanguageCode("eng");
  }
  RecordingModel model;
};

TEST_F(WwmSearchTest, NamesAreFoundOnceWithTheirCountry) {
  struct Case {
    const char* typed;
    bool wholeWord;
    std::vector<std::string> texts;
  } cases[] = {
      {"Bad", true, {"Bad Ischl [C1]"}},  // "Baden" is only a partial word
      {"bad", false, {"Bad Ischl [C1]", "Baden [C2]"}},
      {"  Baden ", true, {"Baden [C2]"}},
      {"W", false, {"Wien [C3]"}},  // three names of one node: one result
      {"Vi", false, {"Vienna [C3]"}},
      {"Zurich", false, {}},
  };
  for (const Case& c : cases) {
    model.wholeWord = c.wholeWord;
    tq7PWString typed;
    typed.AssignUTF8(c.typed);
    const bool found = reader.FindLocationsByName(typed, model);
    EXPECT_EQ(!c.texts.empty(), found) << c.typed;
    // The model is not emptied between cases, so a search must replace the results of the one
    // before.
    EXPECT_EQ(c.texts, model.Texts()) << c.typed;
  }
  model.wholeWord = false;
  tq7PWString typed;
  typed.AssignUTF8("Wi");
  ASSERT_TRUE(reader.FindLocationsByName(typed, model));
  ASSERT_EQ(1u, model.results.size());
  const CTQ7WwmReader::TSearchItem& item = model.results[0];
  // Map units are 1/100000 of a degree: -4498000 is latitude -44.98 and -13499000 is longitude
  // -134.99.
  EXPECT_DOUBLE_EQ((-4500000 + 2000) / 100000.0, item.latitude);
  EXPECT_DOUBLE_EQ((-13500000 + 1000) / 100000.0, item.longitude);
  // This is the full population from the record, not the steps of 100000 that the nodes carry.
  EXPECT_EQ(1900000u, item.value);
  EXPECT_EQ(0u, item.code);
  EXPECT_EQ(uint32(CTQ7WwmReader::kCityIcon), item.icon);
  // A country an installed map covers gives no name results.
  model.covered = {3};
  // The return value says that a name matched, not that a result was handed over: "Wi" finds the
  // city, its country 3 is covered, and the list stays empty. An unknown name such as "Zurich"
  // returns false.
  EXPECT_TRUE(reader.FindLocationsByName(typed, model));
  EXPECT_TRUE(model.results.empty());
}

TEST_F(WwmSearchTest, NearbyCitiesWithinTheRadius) {
  model.radius = 5000;
  // The point lies 3000 east and 4000 north of the city, a distance of exactly 5000, so the radius
  // is inclusive. With 4999 the city drops out, yet the call still succeeds.
  ASSERT_TRUE(reader.FindLocationsNear(vec2i(-13500000 + 1000 + 3000, -4500000 + 2000 + 4000), model));
  EXPECT_EQ(std::vector<std::string>{"Vienna, C3"}, model.Texts());  // the preferred language
  EXPECT_EQ(255u, model.results[0].code);
  EXPECT_EQ(0u, model.results[0].value);
  model.radius = 4999;
  ASSERT_TRUE(reader.FindLocationsNear(vec2i(-13500000 + 1000 + 3000, -4500000 + 2000 + 4000), model));
  EXPECT_TRUE(model.results.empty());
  // Both cities of square 0; the current map's country is left out.
  model.radius = 1000;
  model.current = {2};
  // Both cities are about 112 units away, so distance cannot decide between them; Baden is missing
  // only because its country 2 belongs to the current map.
  ASSERT_TRUE(reader.FindLocationsNear(vec2i(-18000000 + 150, -9000000 + 200), model));
  EXPECT_EQ(std::vector<std::string>{"Bad Ischl, C1"}, model.Texts());
}

using PickView = wayline_test::WwmPickView;

TEST_F(WwmReaderTest, APickTakesTheNearestCityOfTheCountryAsked) {
  Writer w;
  w.names = {{{0, "Aa"}}, {{0, "Bb"}}};
  std::vector<uint32_t> names;
  w.Build(&names);
  // Square 9 (origin -13500000, -4500000): country 1 and, 30000 east, country 2.
  const Bytes a = NodeRecord(1, 100000, 100000, 100000, false, names[0]),
              b = NodeRecord(2, 130000, 100000, 100000, false, names[1]);
  Bytes square = a;
  square.insert(square.end(), b.begin(), b.end());
  w.blocks[Writer::kNodes][0][9] = square;
  w.pairs = {{0, 0, 0}, {1, 0, uint32_t(a.size())}};
  ASSERT_TRUE(OpenBuilt(w));
  RecordingModel model;
  PickView view;
  const double ax = -13400000, ay = -4400000;  // city a
  struct Case {
    const char* what;
    double x, y;
    bool anyCountry, mapInfo;
    int32 country;
    std::vector<uint32> current;
    std::string text;
    double longitude, latitude;
  } cases[] = {
      {"nearest of any country", ax + 10000, ay, false, false, -1, {}, "Aa, C1", ax, ay},
      {"nearer to b", ax + 20000, ay, false, false, -1, {}, "Bb, C2", ax + 30000, ay},
      {"only country 1", ax + 25000, ay, false, false, 1, {}, "Aa, C1", ax, ay},
      {"the current map's country left out", ax, ay, false, true, -1, {1}, "Bb, C2", ax + 30000, ay},
      {"any country asked", ax, ay, true, true, -1, {1}, "Aa, C1", ax, ay},
      {"the current map's country skipped", ax, ay, false, true, 1, {1}, "C1", -1, 0},
      {"no city of that country", ax, ay, false, false, 5, {}, "C5", -1, 0},
      {"beyond the radius", ax + 300000, ay, false, false, -1, {}, "", -1, 0},
      {"country 0", ax, ay, false, false, 0, {}, "", -1, 0},
  };
  // The current map's country is left out only when mapInfo is set and anyCountry is not. Naming
  // that country does not bring its city back: the answer is then the bare "C1" without a
  // position. A named country also beats distance: at ax + 25000 city b is 20000 nearer, but
  // country 1 gets city a.
  for (const Case& c : cases) {
    view.mapInfo = c.mapInfo;
    view.projections = 0;
    model.current = c.current;
    // Latitude comes first, in degrees.
    const double position[2] = {c.y / 100000.0, c.x / 100000.0};
    CTQ7WwmReader::TSearchItem item;
    // The call succeeds even when no city is found. Callers must look at the text and at the
    // longitude, which is then kInvalidX / 100000 with latitude 0; the table writes that case as
    // -1.
    ASSERT_TRUE(reader.PickLocation(position, item, c.anyCountry, c.country, model, view)) << c.what;
    EXPECT_EQ(c.text, Utf8(item.text.GetString())) << c.what;
    const double longitude = c.longitude == -1 ? CTQ7WwmReader::kInvalidX / 100000.0 : c.longitude / 100000.0;
    EXPECT_DOUBLE_EQ(longitude, item.longitude) << c.what;
    EXPECT_DOUBLE_EQ(c.latitude / 100000.0, item.latitude) << c.what;
    if (c.country == 0) {
      EXPECT_EQ(0, view.projections) << c.what;  // nothing read
    }
  }
}

TEST(WwmMatchTest, NameClassesAndSquaresAtPositions) {
  struct Case {
    const char16_t *typed, *name;
    bool wholeWord, cjk;
    int cls;
  } cases[] = {
      {u"bad", u"bad ischl", true, false, 1},
      {u"bad", u"baden", true, false, 254},
      {u"bad", u"baden", false, false, 1},
      {u"isch", u"bad ischl", false, false, 1},
      {u"ab", u"xaxb", false, false, 255},
      {u"京都", u"京市都", false, true, 2},  // in order, apart
      {u"都京", u"京京都", false, true, 3},  // the last one only before the first
      {u"都京", u"京都", false, true, 255},
      {u"大", u"京都", false, true, 255},
  };
  // Class 1 is a match at the start of a word, 254 one that covers just part of a word when whole
  // words are asked for, 255 none. Characters standing apart count only with cjk set: "ab" in
  // "xaxb" gives 255, while the same pattern in the first Japanese name gives 2.
  for (const Case& c : cases)
    EXPECT_EQ(c.cls, CTQ7WwmReader::ClassifyNameMatch(c.typed, c.name, c.wholeWord, c.cjk)) << c.cls;
}

TEST_F(WwmReaderTest, SquaresAtPositionsIncludeTheEastAndNorthEdges) {
  Writer w;
  ASSERT_TRUE(OpenBuilt(w));
  // Level 0: 8 columns of 4500000, 4 rows.
  struct Case {
    float x, y;
    uint32 index;
  } cases[] = {{-18000000, -9000000, 0},      {18000000, -9000000, 7},     {0, 9000000, 28},
               {17999000, 8999000, 31},       {-18000100, -9000000, 7},
               // past the east edge: moved west and one row north
               {18000100, 100, 24}};
  // The index is row * 8 + column. A point right on the outer edge belongs to the last square: x =
  // 18000000 would be column 8 and is taken as 7, y = 9000000 would be row 4 and is taken as 3,
  // which with column 4 gives 28.
  for (const Case& c : cases) EXPECT_EQ(c.index, reader.GetSquareIndexAt(c.x, c.y)) << c.x << " " << c.y;
}

TEST_F(WwmReaderTest, ADetailedSquareTakesTheAtlasOfTheTilesUnderIt) {
  Writer w;  // level-1 side 4 x level-0 side, tiles of 64 pixels
  // The 16 level-0 squares under level-1 square 0 (columns 0-3, rows 0-3),
  // tile colour from column and row; square 26 has no tile.
  for (uint32_t row = 0; row < 4; ++row)
    for (uint32_t col = 0; col < 4; ++col)
      if (row * 8 + col != 26)
        w.blocks[Writer::kTextures][0][row * 8 + col] =
            worldmap_test::SolidJpeg(64, 64, uint8_t(40 + 60 * col), uint8_t(40 + 60 * row), 128);
  w.blocks[Writer::kTextures][1][1] = worldmap_test::SolidJpeg(64, 64, 250, 10, 10);
  ASSERT_TRUE(OpenBuilt(w));
  // The square only borrows the texture through SetIndex. Declared first, the texture is destroyed
  // after the square that points to it.
  CSquareData::TTexture texture;
  CSquareData square;
  square.SetIndex(0, &texture);
  ASSERT_TRUE(square.LoadTexture(reader, 1, true));
  // Four tiles of 64 pixels a side.
  ASSERT_EQ(256, texture.m_Texture.GetWidth());
  ASSERT_EQ(24, texture.m_Texture.GetColorDepth());
  // Tile i sits at (64 (i mod 4), 64 (i / 4)); row 0 of the atlas is the
  // northern row of squares.
  auto pixel = [&](int32 x, int32 y, int channel) {
    return int(texture.m_Texture.GetBits()[size_t(y) * texture.m_Texture.GetLineSize() + 3 * size_t(x) + channel]);
  };
  for (uint32_t i = 0; i < 16; ++i) {
    // Pictures run from north to south but rows of squares from south to north, so tile 0 comes
    // from row 3, which is square 24. Tile 2 is the missing square 26, and its gap does not fail
    // the load.
    const uint32_t col = i % 4, row = 3 - i / 4;
    if (row * 8 + col == 26) continue;
    const int32 x = 64 * int32(i % 4) + 32, y = 64 * int32(i / 4) + 32;
    // Pixels are stored blue, green, red, which makes channel 2 the red one. The margin of 6
    // allows for JPEG loss.
    EXPECT_NEAR(40 + 60 * int(col), pixel(x, y, 2), 6) << i;  // red
    EXPECT_NEAR(40 + 60 * int(row), pixel(x, y, 1), 6) << i;  // green
  }
  // Another square's own tile, decoded straight into the texture.
  square.SetIndex(1, &texture);
  ASSERT_TRUE(square.LoadTexture(reader, 1, false));
  EXPECT_EQ(64, texture.m_Texture.GetWidth());
  EXPECT_NEAR(250, pixel(10, 10, 2), 6);
  // A square without texture is no error; too fine a level-0 grid is.
  square.SetIndex(0, &texture);
  EXPECT_TRUE(square.LoadTexture(reader, 1, false));
  reader.Close();
  Writer fine;
  // A level-1 side of five level-0 sides needs 5 * 5 = 25 tiles, more than the table of 16 can
  // take, so the load is refused before the table overflows.
  fine.words[4] = 5 * 4500000;
  ASSERT_TRUE(OpenBuilt(fine));
  EXPECT_FALSE(square.LoadTexture(reader, 1, true));
  EXPECT_EQ(1, log.Count("CSquareData::LoadTexture - nNumTex(25) > nSizeTable(16)!"));
  // A tile size beyond any texture makes no bitmap.
  reader.Close();
  Writer huge;
  // Four tiles of 2^30 pixels make 2^32, which wraps to 0 in 32 bits, as the 0 x 0 bitmap in the
  // logged message shows.
  huge.words[174] = 0x40000000;
  ASSERT_TRUE(OpenBuilt(huge));
  EXPECT_FALSE(square.LoadTexture(reader, 1, true));
  EXPECT_EQ(1, log.Count("TTexture::SetNumTex  - m_Texture.SetInfo(0, 0) failed!"));
}

TEST(SquareDataTest, SmallSquaresAreLabelledAtTheirMiddle) {
  struct Case {
    int32_t side;
    bool small;
  } cases[] = {{5000, true}, {5001, false}, {1, true}};
  // The limit of 5000 map units is inclusive.
  for (const Case& c : cases) {
    CSquareData::TArea a;
    a.points = {{0, 0}, {c.side, 0}, {c.side, c.side}, {0, c.side}, {0, 0}};
    EXPECT_EQ(c.small, a.IsSmallSquare()) << c.side;
  }
  CSquareData::TArea skew;
  // A slanted four-sided ring well under the size limit: having five points and being small is not
  // enough, the sides must form a square.
  skew.points = {{0, 0}, {100, 0}, {150, 100}, {50, 100}, {0, 0}};
  EXPECT_FALSE(skew.IsSmallSquare());
}

}  // namespace
