// 3D city models: the quality rules, the index and model readers with
// their checks, bundle section names, and the per-frame management over a
// folder of index, bundle (written by the independent bundle writer) and
// loose model files with JPEG textures made here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Engine/MapRes/3DCityModels.h"
#include "Platform/ImageFiles/ImageFiles.h"
#include "platform_fixture.h"
#include "support/city_models_view.h"
#include "support/run_command.h"
#include "support/ranged_city_view.h"

namespace {

namespace fs = std::filesystem;

// City model files are built byte by byte here and fed to CCityModels, first to its static readers
// and then through whole frames. Put writes numbers low byte first, and the compact writers,
// IndexRecord and ModelData build the file layouts on top of it. The fixture lays the files out in
// a temporary folder that the fake host names as its root. Make then creates the manager, so the
// index and bundles have to be written before it. After that each Update call stands for one
// frame, and the tests read the outcome from the tiles and from what the host recorded.
void Put(std::vector<uint8>& b, uint64 v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(uint8(v >> (8 * i)));
}
// Compact number: value << 2 | further bytes, little-endian.
void PutCompact(std::vector<uint8>& b, uint32 v) {
  // Shifted in 64 bits so that the top bits survive the size test. The low two bits hold the
  // number of further bytes: 20000 becomes 80000 = 0x13880, needs two more, and is written as 82
  // 38 01. Values must stay below 2^30 to fit four bytes.
  const uint64 x = uint64(v) << 2;
  const int extra = x < (1u << 8) ? 0 : x < (1u << 16) ? 1 : x < (1u << 24) ? 2 : 3;
  Put(b, x | uint64(extra), extra + 1);
}
// The low bit tells one byte from two: 127 is written as FE, while 200 becomes 401 = 0x191,
// written as 91 01. Two bytes hold at most 32767.
void PutShortCompact(std::vector<uint8>& b, uint32 v) {
  if (v < 128)
    Put(b, v << 1, 1);
  else
    Put(b, (v << 1) | 1, 2);
}

// The box goes into the record with its corners as given, swapped or not, so that a test can check
// the reader's ordering.
struct Model {
  uint64 id;
  recti box;
};
// One record: a point that selects the tile, the model count, then id and box per model. Records
// simply follow one another in an index file. Coordinates pass through uint32 and the compact
// form, so they must not be negative.
std::vector<uint8> IndexRecord(int32 x, int32 y, const std::vector<Model>& models) {
  std::vector<uint8> b;
  PutCompact(b, uint32(x));
  PutCompact(b, uint32(y));
  PutShortCompact(b, uint32(models.size()));
  for (const Model& m : models) {
    Put(b, m.id, 8);
    PutCompact(b, uint32(m.box.left));
    PutCompact(b, uint32(m.box.top));
    PutCompact(b, uint32(m.box.right));
    PutCompact(b, uint32(m.box.bottom));
  }
  return b;
}

std::vector<uint8> Jpeg(uint32 colour) {
  tq7POffscreen img;
  EXPECT_TRUE(img.Create(8, 8, 24, tq7POffscreen::clrTypeRGB, 1));
  img.Lock();
  for (int32 i = 0; i < 8 * 8; ++i) {
    // The lowest colour byte goes first, and the top byte of the colour is not used: 0xFF0000FF
    // gives the bytes 255, 0, 0.
    img.GetBits()[3 * i] = uint8(colour), img.GetBits()[3 * i + 1] = uint8(colour >> 8);
    img.GetBits()[3 * i + 2] = uint8(colour >> 16);
  }
  img.Unlock();
  std::vector<uint8> out(8192);
  // Goes in as the room in the buffer and comes back as the length written, to which the buffer is
  // then cut.
  uint32 size = uint32(out.size());
  EXPECT_TRUE(SaveJPGToMemory(out.data(), size, img, 90));
  out.resize(size);
  return out;
}

// Parts of (vertex count, groups of n) with their textures.
std::vector<uint8> ModelData(int32 ox, int32 oy, const std::vector<std::vector<uint32>>& parts,
                             const std::vector<uint8>& texture) {
  // Layout: origin (8 bytes), then per part a 2-byte vertex total, its groups, 4 zero bytes, a
  // 4-byte texture size and the texture. A group is a 10-byte head followed by 10 bytes per
  // vertex. Neither parts nor groups are counted in the data: the groups end when their sizes add
  // up to the total, and the parts end with the data.
  std::vector<uint8> b;
  Put(b, uint32(ox), 4);
  Put(b, uint32(oy), 4);
  for (const std::vector<uint32>& groups : parts) {
    uint32 v = 0;
    for (uint32 n : groups) v += n;
    Put(b, v, 2);
    for (uint32 n : groups) {
      Put(b, n, 2);
      Put(b, 0, 8);
      for (uint32 k = 0; k < n; ++k) {
        // Vertex k of a group is (k, -k, 7) with texture coordinates (k, 100 + k), so a test can
        // tell from the values which vertex it got.
        Put(b, uint16(int16(k)), 2), Put(b, uint16(int16(-int32(k))), 2), Put(b, 7, 2);
        Put(b, k, 2), Put(b, 100 + k, 2);
      }
    }
    Put(b, 0, 4);
    Put(b, texture.size(), 4);
    b.insert(b.end(), texture.begin(), texture.end());
  }
  return b;
}

using FakeHost = wayline_test::RangedCityView;

class CityModelsTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/cities_XXXXXX";
    dir = mkdtemp(pattern);
    fs::create_directories(dir + "/Data/3DCities/Q1");
    fs::create_directories(dir + "/Data/3DCities/Q2");
    host.root = std::u16string(dir.begin(), dir.end()) + u"/";
  }
  void TearDown() override {
    // The manager goes before its folder is deleted and before the base fixture is taken down.
    models.reset();
    fs::remove_all(dir);
    PlatformTest::TearDown();
  }
  void Write(const std::string& rel, const std::vector<uint8>& bytes) {
    std::ofstream(dir + "/" + rel, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  }
  // sections: name -> data, written with the independent bundle writer
  void Bundle(const std::string& rel, const std::map<std::string, std::vector<uint8>>& sections) {
    // Each section is first saved to a file of its own, and the writer gets name=file pairs. The
    // single quotes keep the shell from eating the backslash in names such as Q2\1.Collada.
    std::string args;
    int i = 0;
    for (const auto& s : sections) {
      const std::string file = dir + "/section" + std::to_string(i++);
      Write(file.substr(dir.size() + 1), s.second);
      args += " '" + s.first + "=" + file + "'";
    }
    wayline_test::RunCommand("/usr/bin/python3 " CITY_BUNDLE_WRITER " " + dir + "/" + rel + args + " > /dev/null");
    ASSERT_TRUE(fs::exists(dir + "/" + rel));
  }
  void Make() {
    models.reset(new CCityModels(&host));
    ASSERT_TRUE(models->Init());
  }
  std::string dir;
  // Declared before models, so it is destroyed after the manager that holds its address.
  FakeHost host;
  std::unique_ptr<CCityModels> models;
};

// Quality is detail + 1, one more from altitude 200 on, and never above 3. Detail 0 at altitude
// 300 therefore uses folder Q2.
TEST_F(CityModelsTest, QualityFollowsDetailAndAltitude) {
  struct Case {
    float altitude;
    int32 q[3];
  } cases[] = {{0, {1, 2, 3}}, {199.9f, {1, 2, 3}}, {200, {2, 3, 3}}, {400, {2, 3, 3}}};
  for (const Case& c : cases)
    for (int32 d = 0; d < 3; ++d) EXPECT_EQ(c.q[d], CCityModels::QualityOf(d, c.altitude)) << c.altitude << " " << d;
  models.reset(new CCityModels(&host));
  tq7PWString folder;
  host.altitude = 300;
  ASSERT_TRUE(models->QualityFolder(folder, 0));
  EXPECT_EQ(host.root + u"Data/3DCities/Q2/", std::u16string(folder.GetString()));
}

TEST_F(CityModelsTest, IndexRecordsFillTilesLaterOnesReplacing) {
  models.reset(new CCityModels(&host));
  std::vector<uint8> file = IndexRecord(20000, 5000, {{1, recti(20100, 5200, 20000, 5100)}, {2, recti(0, 0, 5, 5)}});
  // 16001 / 16000 = 1 and 15999 / 16000 = 0, the same tile as (20000, 5000). The later record
  // replaces the tile's list, so just model 3 is left.
  std::vector<uint8> again = IndexRecord(16001, 15999, {{3, recti(1, 2, 3, 4)}});
  file.insert(file.end(), again.begin(), again.end());
  std::vector<uint8> other = IndexRecord(40000, 40000, {{9, recti(1, 2, 3, 4)}});
  file.insert(file.end(), other.begin(), other.end());
  ASSERT_TRUE(models->ReadIndex(file.data(), uint32(file.size())));
  // side 64000 / 1 / 4 = 16000: column 1, row 0 at level 2
  const std::vector<CCityModels::TileInfo>* t = models->GetTileModels((1u << 11) | (0u << 6) | 1u);
  ASSERT_NE(nullptr, t);
  ASSERT_EQ(1u, t->size());
  EXPECT_EQ(3u, (*t)[0].id);
  // 40000 / 16000 = 2 in both directions, hence column 2 and row 2.
  const std::vector<CCityModels::TileInfo>* far = models->GetTileModels((1u << 11) | (2u << 6) | 2u);
  ASSERT_NE(nullptr, far);
  EXPECT_EQ(9u, (*far)[0].id);
  // a truncated record is refused
  std::vector<uint8> cut = IndexRecord(20000, 5000, {{1, recti(1, 2, 3, 4)}});
  // Coordinates this small take one byte each, so the cut removes right and bottom.
  cut.resize(cut.size() - 2);
  EXPECT_FALSE(models->ReadIndex(cut.data(), uint32(cut.size())));
  // normalised box
  std::vector<uint8> one = IndexRecord(20000, 5000, {{1, recti(20100, 5200, 20000, 5100)}});
  ASSERT_TRUE(models->ReadIndex(one.data(), uint32(one.size())));
  const recti& box = (*models->GetTileModels(2049))[0].box;
  EXPECT_EQ(20000, box.left);
  EXPECT_EQ(5200, box.bottom);
}

TEST_F(CityModelsTest, SectionNamesGiveQualityAndId) {
  int32 q;
  uint64 id;
  // The largest 64-bit id must pass without loss.
  EXPECT_TRUE(CCityModels::ParseSectionName("Q2\\18446744073709551615.Collada", q, id));
  EXPECT_EQ(2, q);
  EXPECT_EQ(18446744073709551615ull, id);
  // A quality out of range is logged and becomes 0, but the name still counts as parsed. A name
  // without the backslash is refused outright.
  EXPECT_TRUE(CCityModels::ParseSectionName("Q7\\5.x", q, id));
  EXPECT_EQ(0, q);
  EXPECT_EQ(1, log->Count("nQuality"));
  EXPECT_FALSE(CCityModels::ParseSectionName("Q1-5.x", q, id));
  EXPECT_EQ(1, log->Count("nPos != -1"));
}

TEST_F(CityModelsTest, ModelDataIsReadAndCheckedAgainstItsSize) {
  const std::vector<uint8> tex = {1, 2, 3};
  std::vector<uint8> b = ModelData(-5, 7, {{2, 1}, {4}}, tex);
  TCityModelData m;
  ASSERT_TRUE(CCityModels::ReadModelData(b.data(), uint32(b.size()), true, m));
  EXPECT_EQ(-5, m.origin.x);
  EXPECT_EQ(7, m.origin.y);
  ASSERT_EQ(7u, m.vertices.size());
  // Running totals: the first part ends after 2 + 1 = 3 vertices, the second after 3 + 4 = 7.
  EXPECT_EQ((std::vector<uint32>{3, 7}), m.partEnds);
  EXPECT_EQ(tex, m.textures[1]);
  EXPECT_FLOAT_EQ(1, m.vertices[1].x);
  EXPECT_FLOAT_EQ(-1 - 32, m.vertices[1].y);  // terrain mode shifts y
  EXPECT_FLOAT_EQ(7, m.vertices[1].z);
  EXPECT_EQ(1u | (101u << 16), m.vertices[1].st);

  struct Case {
    const char* what;
    // Counted from the layout in ModelData. The first group's size follows origin and total at 8 +
    // 2 = 10; the first texture size is at 10 + 30 + 20 + 4 = 64.
    size_t at;     // byte to change
    uint32 value;  // new little-endian 16/32-bit value
    int bytes;
  } cases[] = {
      {"group beyond the part's vertices", 8 + 2, 4, 2},  // first group n 2 -> 4 (V = 3)
      {"empty group", 8 + 2, 0, 2},
      {"texture beyond the data", 8 + 2 + (10 + 2 * 10) + (10 + 10) + 4, 0xFFFF, 4},
  };
  for (const Case& c : cases) {
    std::vector<uint8> bad = b;
    for (int i = 0; i < c.bytes; ++i) bad[c.at + size_t(i)] = uint8(c.value >> (8 * i));
    EXPECT_FALSE(CCityModels::ReadModelData(bad.data(), uint32(bad.size()), false, m)) << c.what;
  }
  // cut anywhere but at the end of the first part
  const size_t second = 2 + 10 + 4 * 10 + 8 + tex.size();
  // The second part is 2 + 10 + 40 + 8 + 3 = 63 bytes long. Without exactly those bytes the data
  // is a complete model of one part, which is why that length is excepted.
  for (size_t cut = 1; cut < b.size(); cut += 7)
    if (cut != second) {
      EXPECT_FALSE(CCityModels::ReadModelData(b.data(), uint32(b.size() - cut), false, m)) << cut;
    }
}

// Model 1 lies in the bundle at quality 2 only, and loose at quality 1;
// model 2 only in the bundle at quality 2.
TEST_F(CityModelsTest, FramesLoadOneModelAtATimeFromBundleOrLooseFiles) {
  const std::vector<uint8> red = Jpeg(0xFF0000FF), green = Jpeg(0xFF00FF00);
  Write("Data/3DCities/city.3dcity",
        IndexRecord(20000, 5000, {{1, recti(20400, 5400, 20600, 5600)}, {2, recti(21900, 5400, 22100, 5600)}}));
  // The origins tell the sources apart: x is 100 for model 1 in the bundle, 101 for its loose file
  // and 200 for model 2.
  Bundle("Data/3DCities/models.3dbundle",
         {{"Q2\\1.Collada", ModelData(100, 0, {{3}}, green)}, {"Q2\\2.Collada", ModelData(200, 0, {{3}, {2}}, red)}});
  Write("Data/3DCities/Q1/1.Collada", ModelData(101, 0, {{4, 2}}, red));
  Make();
  ASSERT_NE(nullptr, models->FindBundle(1, 2));
  EXPECT_EQ(nullptr, models->FindBundle(1, 1));

  // detail 0 for model 1 (near), 1 for model 2 (1500 away): qualities 1, 2
  ASSERT_TRUE(models->Update());
  // Both tiles exist after the first frame, but one model was loaded; -1 marks the tile still
  // waiting.
  ASSERT_EQ(2u, models->GetTiles().size());
  EXPECT_EQ(1, models->GetTiles().at(1)->m_loadedQuality);
  EXPECT_EQ(101, models->GetTiles().at(1)->m_origin.x);  // the loose Q1 file
  // The part of 4 + 2 = 6 vertices is kept as its last index, 5. Render below draws it as 0+6.
  EXPECT_EQ(5u, models->GetTiles().at(1)->m_values[0]);
  EXPECT_EQ(-1, models->GetTiles().at(2)->m_loadedQuality);
  ASSERT_TRUE(models->Update());
  EXPECT_EQ(2, models->GetTiles().at(2)->m_loadedQuality);
  ASSERT_TRUE(models->Update());
  EXPECT_TRUE(models->IsIdle());
  // One redraw for each of the two loads; the third frame found nothing to do and asked for none.
  EXPECT_EQ(2, host.redraws);

  host.draws.clear();
  ASSERT_TRUE(models->Render());
  ASSERT_EQ(5u, host.draws.size());
  EXPECT_EQ("begin", host.draws[0]);
  // After the colon come first vertex, count and origin x. Model 2 has parts of 3 and 2 vertices,
  // hence 0+3 and then 3+2.
  EXPECT_EQ("0+6@101", host.draws[1].substr(host.draws[1].find(':') + 1));
  EXPECT_EQ("0+3@200", host.draws[2].substr(host.draws[2].find(':') + 1));
  EXPECT_EQ("3+2@200", host.draws[3].substr(host.draws[3].find(':') + 1));

  // between 200 and 400 model 1 wants quality 2: reloaded from the bundle
  models->ClearIdle();
  host.altitude = 300;
  ASSERT_TRUE(models->Update());
  EXPECT_EQ(2, models->GetTiles().at(1)->m_loadedQuality);
  EXPECT_EQ(100, models->GetTiles().at(1)->m_origin.x);

  // model 2 leaves the view: dropped, and nothing loads in that frame
  models->ClearIdle();
  host.altitude = 100;
  // The view now ends at x = 20900, short of model 2's box, which starts at 21900.
  host.view = recti(0, 0, 20900, 64000);
  ASSERT_TRUE(models->Update());
  EXPECT_EQ(1u, models->GetTiles().size());
  // Altitude 100 asks for quality 1 again, but this frame went to dropping a tile, so the reload
  // waits for the next Update.
  EXPECT_EQ(2, models->GetTiles().at(1)->m_loadedQuality);
  ASSERT_TRUE(models->Update());
  EXPECT_EQ(1, models->GetTiles().at(1)->m_loadedQuality);

  // above 400 everything goes, buffers and textures too
  host.altitude = 401;
  ASSERT_TRUE(models->Update());
  EXPECT_TRUE(models->GetTiles().empty());
  EXPECT_TRUE(host.textures.empty());
  EXPECT_TRUE(host.buffers.empty());
}

TEST_F(CityModelsTest, FailedLoadIsRetriedOnlyAtAnotherQuality) {
  Write("Data/3DCities/city.3dcity", IndexRecord(20000, 5000, {{7, recti(20400, 5400, 20600, 5600)}}));
  Make();
  ASSERT_TRUE(models->Update());
  // Kept across the later updates, which works because the tile stays in the map after a failed
  // load.
  const CCityModels::CTile* t = models->GetTiles().at(7);
  // No file exists for model 7 yet. The distance -2 marks the failure, and the failed quality is
  // remembered so that it is not tried again.
  EXPECT_EQ(-2, t->m_distance);
  EXPECT_EQ(1, t->m_failedQuality);
  ASSERT_TRUE(models->Update());
  EXPECT_TRUE(models->IsIdle());  // same quality: not tried again
  // a damaged texture fails the load as well (no texture is left behind)
  Write("Data/3DCities/Q2/7.Collada", ModelData(1, 0, {{3}}, {1, 2, 3, 4}));
  models->ClearIdle();
  // Asks for quality 2, which differs from the failed 1, so the load is tried again. The four
  // texture bytes are not a JPEG.
  host.altitude = 300;
  ASSERT_TRUE(models->Update());
  EXPECT_EQ(-2, t->m_distance);
  EXPECT_EQ(-1, t->m_loadedQuality);
  EXPECT_TRUE(host.textures.empty());
}

}  // namespace
