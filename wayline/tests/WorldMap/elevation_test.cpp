// Packed elevation runs, elevation records and the terrain mesh geometry.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "Engine/MapRes/WorldMap/ElevationMesh.h"
#include "Engine/MapRes/WorldMap/ElvBase.h"
#include "Engine/MapRes/WorldMap/ElvPacker.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/TQ7Platform.h"
#include "support/capture_log.h"
#include "support/terrain_mesh.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each test starts and stops its own platform and has its own log, so the message counts begin at
// zero in every test.
class ElevationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, tq7Platform::Init(0));
    tq7Platform::Get()->GetLogger()->SetHook(&log);
  }
  void TearDown() override {
    // The log is a member of the fixture and dies with it; the logger must let go of it first.
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    tq7Platform::Shutdown(0);
  }

  // Packs the values into memory and returns a copy of the bytes. The size is taken while the bit
  // stream is still alive, so the packer has to have written out its last partial byte by the time
  // Pack returns.
  static Bytes Pack(const std::vector<int16>& values, bool signedCounts = false) {
    tq7PBinMem out;
    tq7PBitStream bits(&out, nullptr, 0);
    bits.StartWriting();
    CElvPacker packer;
    packer.SetSignedCounts(signedCounts);
    EXPECT_TRUE(packer.Pack(values.data(), uint32(values.size()), bits));
    return Bytes(out.GetData(), out.GetData() + out.GetSize());
  }
  // Reads n samples with a default packer, which is not told the form of the run counts. The bytes
  // come by value, which gives the memory stream a buffer of its own to work on.
  static bool Unpack(Bytes bytes, int16* out, uint32 n) {
    tq7PBinMem in(bytes.data(), uint32(bytes.size()));
    tq7PBitStream bits(&in, nullptr, 0);
    bits.StartReading();
    return CElvPacker().Unpack(bits, out, n);
  }

  wayline_test::CaptureLog log;
};

using TestMeshMgr = wayline_test::TerrainMesh;

// The first sample is stored as 16 bits, low byte first. Each entry after it has a 3-bit code and
// a value p, which is twice the magnitude plus the sign bit. For -1, p is 3 and the byte is 1 + (3
// << 3) = 0x19; for +1, p is 2 and the byte is 0x11. A lone sample still gets one entry, with the
// difference 0.
TEST_F(ElevationTest, PackedRunsHaveTheExactBitLayout) {
  struct Case {
    const char* what;
    std::vector<int16> values;
    Bytes bytes;
  } cases[] = {
      // code 1 (bits 1 0 0), then the difference 0 in two bits
      {"one sample", {5}, {0x05, 0x00, 0x01}},
      // code 1, p = 3: the sign bit comes first
      {"minus one", {0, -1}, {0x00, 0x00, 0x19}},
      {"plus one", {0, 1}, {0x00, 0x00, 0x11}},
      // 64 needs 7 bits: code 6, p = 128 in 10 bits
      {"sixty-four", {0, 64}, {0x00, 0x00, 0x06, 0x04}},
      // three equal differences stay value entries (code 2, p = 4)
      {"three equal", {0, 2, 4, 6}, {0x00, 0x00, 0xA2, 0x28, 0x02}},
      // five equal ones are a run: code 0, the count 5 in its own byte,
      // then the entry starts on the next byte
      {"five equal", {0, 2, 4, 6, 8, 10}, {0x00, 0x00, 0x00, 0x14, 0x22}},
      {"negative first sample", {-2, -2}, {0xFE, 0xFF, 0x01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.bytes, Pack(c.values));
    // The filler differs from every expected value, so a sample the unpacker leaves unwritten
    // shows up in the comparison.
    std::vector<int16> back(c.values.size(), 0x5555);
    EXPECT_TRUE(Unpack(c.bytes, back.data(), uint32(back.size())));
    EXPECT_EQ(c.values, back);
  }
}

TEST_F(ElevationTest, UnpackingStopsAtTheSamplesAsked) {
  // A run of five after the first sample, read for three samples: the
  // guard behind them stays.
  int16 out[4] = {0, 0, 0, 0x7777};
  EXPECT_TRUE(Unpack({0x00, 0x00, 0x00, 0x14, 0x22}, out, 3));
  EXPECT_EQ(2, out[1]);
  EXPECT_EQ(4, out[2]);
  EXPECT_EQ(0x7777, out[3]);
  // p = 1 (sign set, magnitude 0) is a difference of 0.
  int16 two[2];
  // The first two bytes are the sample 9. The third is 1 + (1 << 3): code 1 with p = 1 above it.
  EXPECT_TRUE(Unpack({0x09, 0x00, 0x09}, two, 2));
  EXPECT_EQ(9, two[1]);
}

TEST_F(ElevationTest, DamagedRunsFail) {
  int16 out[8] = {};
  // a run entry whose second code is 0
  EXPECT_FALSE(Unpack({0x00, 0x00, 0x00, 0x04, 0x00}, out, 3));
  // The message tells this failure from one caused by a stream that merely ran out. The count is
  // exact, so it would also catch a second report.
  EXPECT_EQ(1, log.Count("Elevation unpacker: Invalid header"));
  // the stream ends inside the entries and inside the first sample
  EXPECT_FALSE(Unpack({0x00, 0x00, 0xA2}, out, 4));
  EXPECT_FALSE(Unpack({0x00}, out, 1));

  tq7PBinMem empty;
  tq7PBitStream bits(&empty, nullptr, 0);
  bits.StartReading();
  int16 d;
  // A width of 0 bits is asked for directly. An empty stream could fail for lack of data too, so
  // the message below is what shows that the width was refused.
  EXPECT_FALSE(CElvPacker().ReadBitStreamVal(d, uint8(0), bits));
  EXPECT_EQ(1, log.Count("Elevation unpacker: Too long number of bits"));
}

TEST_F(ElevationTest, DifferencesBeyondTheWidestCodeAreRefused) {
  tq7PBinMem out;
  tq7PBitStream bits(&out, nullptr, 0);
  bits.StartWriting();
  // The samples themselves are small enough; the step from 8191 to -1 is -8192, one more than the
  // largest 13-bit magnitude, 8191.
  const int16 values[] = {0, 8191, 8191 - 8192};
  EXPECT_FALSE(CElvPacker().Pack(values, 3, bits));
  // 8191 itself fits code 7
  EXPECT_EQ(7, CElvPacker::CodeFor(8191));
}

TEST_F(ElevationTest, RandomTerrainRoundTripsWithBothCountForms) {
  // A fixed seed with plain remainders, not library distributions, gives the same terrain on every
  // platform.
  std::mt19937 rng(7);
  std::vector<int16> values(20000);
  int16 h = 300;
  for (size_t i = 0; i < values.size(); ++i) {
    // Three samples in ten repeat the last height, six move by at most 20 and one jumps by at most
    // 8000, which stays below the limit of 8191 for a difference.
    const uint32 kind = rng() % 10;
    if (kind < 3) {
      // a plateau or a slope: runs of equal differences
    } else if (kind < 9) {
      h = int16(h + int32(rng() % 41) - 20);
    } else {
      // The walk may leave the int16 range and wrap: 32000 + 8000 becomes -25536. Taken in 16 bits
      // the difference is still 8000, so it can be packed.
      h = int16(h + int32(rng() % 16001) - 8000);
    }
    values[i] = h;
  }
  // Unpack gets no hint of the form used, so the stream alone must be enough to read either one.
  for (bool signedCounts : {false, true}) {
    Bytes packed = Pack(values, signedCounts);
    EXPECT_LT(packed.size(), values.size() * 2);
    std::vector<int16> back(values.size());
    ASSERT_TRUE(Unpack(packed, back.data(), uint32(back.size())));
    EXPECT_EQ(values, back);
  }
}

// Records ---------------------------------------------------------------

// A tile of N x N heights from f(x, y).
template <typename F>
std::vector<int16> Tile(uint32 n, F f) {
  std::vector<int16> t(n * n);
  // f is called once per sample, row by row; a random generator used inside f therefore yields the
  // same tile on every run.
  for (uint32 y = 0; y < n; ++y)
    for (uint32 x = 0; x < n; ++x) t[y * n + x] = int16(f(x, y));
  return t;
}

// Tells whether a record with step shift s stores the sample (x, y). For n = 5 and s = 1 that is
// the whole border and the single inner point (2, 2); for n = 129 and s = 7 the step is 128 and
// only the border is left.
bool OnLattice(uint32 n, uint32 s, uint32 x, uint32 y) {
  const uint32 step = 1u << s;
  if (x == 0 || y == 0 || x == n - 1 || y == n - 1) return true;
  return x % step == 0 && y % step == 0;
}

// A writer fills the record's N x N grid itself, row-major.
void FillHeights(CElvBase::TRecord& r, const std::vector<int16>& heights) {
  // The record owns the grid as a new[] array, so a replacement has to be allocated the same way,
  // and m_nHeights must follow it.
  if (r.m_nHeights != heights.size()) {
    delete[] r.m_pHeights;
    r.m_pHeights = new uint16[heights.size()];
    r.m_nHeights = uint32(heights.size());
  }
  // The bits are copied unchanged into unsigned storage: -200 is held as 65336 and is the same
  // height again when read as int16.
  std::memcpy(r.m_pHeights, heights.data(), heights.size() * sizeof(uint16));
}

Bytes WriteRecord(CElvBase& owner, const std::vector<int16>& heights, uint8 stepShift) {
  CElvBase::TRecord& r = owner.Record();
  FillHeights(r, heights);
  // Only the header starts afresh, so the range and flags of an earlier record do not leak into
  // this one. The aux data is left alone, which lets a test set it before calling.
  r.m_Header = CElvBase::TTileHeader();
  // Both bounds start from a real sample; starting from a constant could leave a bound that no
  // height has.
  r.m_Header.m_nMinHeight = r.m_Header.m_nMaxHeight = heights[0];
  for (int16 h : heights) r.m_Header.OnValue(h);
  r.m_Header.m_nStepShift = stepShift;
  tq7PBinMem out;
  EXPECT_TRUE(r.Write(out));
  return Bytes(out.GetData(), out.GetData() + out.GetSize());
}

TEST_F(ElevationTest, TraversalFollowsTheBorderAndTheLattice) {
  std::vector<std::pair<uint32, uint32>> rows, columns;
  CElvBase::Traverse(5, 1, false, [&](uint32 x, uint32 y) { rows.emplace_back(x, y); });
  CElvBase::Traverse(5, 1, true, [&](uint32 x, uint32 y) { columns.emplace_back(x, y); });
  // Odd rows run right to left, so row 1 gives (4, 1) before (0, 1), while even rows run left to
  // right. The column-wise list is this one with x and y exchanged.
  const std::vector<std::pair<uint32, uint32>> rowWise = {
      {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {0, 1}, {0, 2}, {2, 2},
      {4, 2}, {4, 3}, {0, 3}, {0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}};
  const std::vector<std::pair<uint32, uint32>> columnWise = {
      {0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 4}, {1, 0}, {2, 0}, {2, 2},
      {2, 4}, {3, 4}, {3, 0}, {4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}};
  EXPECT_EQ(rowWise, rows);
  EXPECT_EQ(columnWise, columns);

  // the count formula against the traversal, for the system's tile size
  const uint32 counts[8] = {16641, 4481, 1473, 737, 561, 521, 513, 512};
  // The count is 4 * 128 border samples plus (128 / step - 1) squared inner ones. For s = 3 the
  // step is 8, which gives 512 + 15 * 15 = 737.
  for (uint32 s = 0; s <= 7; ++s) {
    uint32 visited = 0;
    CElvBase::Traverse(129, s, false, [&](uint32, uint32) { ++visited; });
    EXPECT_EQ(counts[s], visited) << s;
    EXPECT_EQ(counts[s], CElvBase::SequenceCount(129, s)) << s;
  }
  // with step 1 every odd row runs right to left
  std::vector<uint32> row1;
  CElvBase::Traverse(5, 0, false, [&](uint32 x, uint32 y) {
    if (y == 1) row1.push_back(x);
  });
  EXPECT_EQ((std::vector<uint32>{4, 3, 2, 1, 0}), row1);
}

TEST_F(ElevationTest, RecordsRoundTripAtEveryStep) {
  TestMeshMgr mesh;
  CElvLoader writer(&mesh), reader(&mesh);
  std::mt19937 rng(3);
  // The heights run from -200 to at most 1129, so negative samples and a negative minimum are
  // covered as well.
  const auto heights = Tile(129, [&](uint32 x, uint32 y) { return int32(x * 7 + y * 3 + rng() % 50) - 200; });
  for (uint8 s = 0; s <= 7; ++s) {
    SCOPED_TRACE(int(s));
    const Bytes bytes = WriteRecord(writer, heights, s);
    // header, two aux words, the packed size and the packed samples
    ASSERT_GE(bytes.size(), 8u);
    // Without aux codes the packed size is in bytes 6 and 7, low byte first, and counts only the
    // bytes behind it.
    EXPECT_EQ(bytes.size(), 8u + uint32(bytes[6] | bytes[7] << 8));
    Bytes copy = bytes;
    tq7PBinMem in(copy.data(), uint32(copy.size()));
    CElvBase::TRecord& r = reader.Record();
    ASSERT_TRUE(r.Read(in));
    EXPECT_EQ(bytes.size(), in.GetPosition());
    EXPECT_FALSE(r.m_bEmpty);
    EXPECT_EQ(s, r.m_Header.m_nStepShift);
    EXPECT_EQ(writer.Record().m_Header.m_nMinHeight, r.m_Header.m_nMinHeight);
    EXPECT_EQ(writer.Record().m_Header.m_nMaxHeight, r.m_Header.m_nMaxHeight);
    uint32 wrong = 0;
    for (uint32 y = 0; y < 129; ++y)
      for (uint32 x = 0; x < 129; ++x) {
        // Samples that the record does not store must read as 0, not as leftovers of the step
        // before, since the reader keeps its grid.
        const int16 expected = OnLattice(129, s, x, y) ? heights[y * 129 + x] : 0;
        wrong += r.GetHeight(x, y) != expected;
      }
    EXPECT_EQ(0u, wrong);
  }
}

TEST_F(ElevationTest, TheShorterDirectionIsKeptAndATieStaysRowWise) {
  TestMeshMgr mesh;
  CElvLoader owner(&mesh);
  std::mt19937 rng(11);
  std::vector<int32> noise(129);
  // One value per column or row. When the heights depend on x alone, each column is constant and
  // packs into runs, so the column-wise order wins; a flat tile packs equally well both ways.
  for (int32& v : noise) v = int32(rng() % 400);
  struct Case {
    const char* what;
    std::vector<int16> heights;
    uint8 vertical;
  } cases[] = {
      {"flat", Tile(129, [](uint32, uint32) { return 120; }), 0},
      {"varies along x", Tile(129, [&](uint32 x, uint32) { return noise[x]; }), 1},
      {"varies along y", Tile(129, [&](uint32, uint32 y) { return noise[y]; }), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes bytes = WriteRecord(owner, c.heights, 0);
    // The header is stored low byte first, so the top bit of its fourth byte is bit 31, the
    // direction flag.
    EXPECT_EQ(c.vertical, bytes[3] >> 7);
    Bytes copy = bytes;
    tq7PBinMem in(copy.data(), uint32(copy.size()));
    ASSERT_TRUE(owner.Record().Read(in));
    // x and y differ in both probes, so a grid filled in the wrong direction would give a
    // different sample of the noise.
    EXPECT_EQ(c.heights[128 * 129 + 77], owner.Record().GetHeight(77, 128));
    EXPECT_EQ(c.heights[60 * 129 + 61], owner.Record().GetHeight(61, 60));
  }
}

TEST_F(ElevationTest, HeadersAndEmptyRecords) {
  TestMeshMgr mesh;
  CElvLoader loader(&mesh);
  CElvBase::TRecord& r = loader.Record();
  // a header of 0 is the empty record: 4 bytes, nothing more read
  Bytes bytes = {0, 0, 0, 0, 0xAA, 0xBB};
  tq7PBinMem in(bytes.data(), uint32(bytes.size()));
  ASSERT_TRUE(r.Read(in));
  EXPECT_TRUE(r.m_bEmpty);
  EXPECT_EQ(4u, in.GetPosition());

  // the widest range is not empty
  CElvBase::TTileHeader h;
  // The low 14 bits are all set, 16383, and heights are stored 450 above their value: 16383 - 450
  // = 15933. The minimum's field is 0 and decodes to -450.
  h.Decode(0x3FFF);
  EXPECT_EQ(15933, h.m_nMaxHeight);
  EXPECT_EQ(-450, h.m_nMinHeight);
  EXPECT_EQ(0x3FFFu, h.Encode());
  // The step shift takes bits 28 to 30, enough for 0 to 7, right below the direction flag.
  h.m_nStepShift = 5;
  h.m_bVertical = 1;
  EXPECT_EQ(0x3FFFu | 5u << 28 | 1u << 31, h.Encode());

  // a truncated header fails
  Bytes shortHeader = {1, 2};
  tq7PBinMem in2(shortHeader.data(), 2);
  EXPECT_FALSE(r.Read(in2));
}

TEST_F(ElevationTest, AGridIsReusedAndClearedOffTheLattice) {
  TestMeshMgr mesh;
  CElvLoader writer(&mesh), reader(&mesh);
  Bytes full = WriteRecord(writer, Tile(129, [](uint32 x, uint32 y) { return int32(x + y) + 10; }), 0);
  Bytes sparse = WriteRecord(writer, Tile(129, [](uint32 x, uint32) { return int32(x) + 500; }), 7);
  CElvBase::TRecord& r = reader.Record();
  tq7PBinMem a(full.data(), uint32(full.size())), b(sparse.data(), uint32(sparse.size()));
  ASSERT_TRUE(r.Read(a));
  // Kept to show that the second read fills the same array instead of allocating another.
  const uint16* grid = r.m_pHeights;
  EXPECT_EQ(70, r.GetHeight(30, 30));
  ASSERT_TRUE(r.Read(b));
  EXPECT_EQ(grid, r.m_pHeights);
  // With shift 7 only the border is stored, so the 70 of the first record must be gone here, while
  // the two border samples below hold x + 500.
  EXPECT_EQ(0, r.GetHeight(30, 30));
  EXPECT_EQ(530, r.GetHeight(30, 0));
  EXPECT_EQ(628, r.GetHeight(128, 64));
}

TEST_F(ElevationTest, AuxCodesTravelInThreeBitsAndPackedSizesAreBounded) {
  TestMeshMgr mesh;
  CElvLoader writer(&mesh), reader(&mesh);
  CElvBase::TRecord& w = writer.Record();
  w.m_Aux.m_aAuxCodes1 = {1, 7, 3};
  w.m_Aux.m_aAuxCodes2 = {5, 2};
  w.m_Aux.m_nAuxValue = 0xBEEF;
  Bytes bytes = WriteRecord(writer, Tile(129, [](uint32 x, uint32 y) { return int32(x ^ y); }), 3);
  // 15 bits of codes: 1 7 3 5 2, least significant bit first
  const uint32 codes = 1 | 7 << 3 | 3 << 6 | 5 << 9 | 2 << 12;
  // The codes add up to 0x2AF9: 0xF9 goes into the first byte and 0x2A into the second, with the
  // 16th bit left at 0.
  EXPECT_EQ(codes & 0xFF, bytes[4]);
  EXPECT_EQ(codes >> 8, bytes[5]);
  EXPECT_EQ(0xEF, bytes[6]);
  EXPECT_EQ(0xBE, bytes[7]);

  CElvBase::TRecord& r = reader.Record();
  // The record does not store how many codes it has, so the reader must size both lists before the
  // read.
  r.m_Aux.m_aAuxCodes1.resize(3);
  r.m_Aux.m_aAuxCodes2.resize(2);
  Bytes copy = bytes;
  tq7PBinMem in(copy.data(), uint32(copy.size()));
  ASSERT_TRUE(r.Read(in));
  EXPECT_EQ(w.m_Aux.m_aAuxCodes1, r.m_Aux.m_aAuxCodes1);
  EXPECT_EQ(w.m_Aux.m_aAuxCodes2, r.m_Aux.m_aAuxCodes2);
  EXPECT_EQ(0xBEEF, r.m_Aux.m_nAuxValue);

  // a stored packed size beyond the input area is refused before reading
  r.m_Aux.m_aAuxCodes1.clear();
  r.m_Aux.m_aAuxCodes2.clear();
  Bytes big = {0x10, 0x00, 0x40, 0x00, 0, 0, 0x41, 0x9C};  // P = 40001
  // All the announced bytes are really there, so the refusal comes from the size limit and not
  // from a short stream.
  big.resize(big.size() + 40001, 0);
  tq7PBinMem in2(big.data(), uint32(big.size()));
  EXPECT_FALSE(r.Read(in2));
  EXPECT_EQ(8u, in2.GetPosition());
  // and a packed stream that ends early fails
  Bytes cut = bytes;
  cut.resize(cut.size() - 3);
  tq7PBinMem in3(cut.data(), uint32(cut.size()));
  EXPECT_FALSE(reader.Record().Read(in3));
}

TEST_F(ElevationTest, WithoutAScratchBufferRecordsFail) {
  TestMeshMgr mesh;
  CElvLoader writer(&mesh);
  tq7PScratchHandle held;
  void* ptr;
  // While this handle holds the buffer, the record cannot get one and Write must report failure.
  // The same record succeeds once the handle is released.
  tq7Platform::AcquireScratchBuffer(held, ptr, 0);
  ASSERT_NE(nullptr, ptr);
  const auto heights = Tile(129, [](uint32 x, uint32) { return int32(x); });
  FillHeights(writer.Record(), heights);
  tq7PBinMem out;
  EXPECT_FALSE(writer.Record().Write(out));
  tq7Platform::ReleaseScratchBuffer(held);
  EXPECT_TRUE(writer.Record().Write(out));
}

// Mesh geometry -----------------------------------------------------------

TEST_F(ElevationTest, MeshGeometryAndSquareMeshRecords) {
  // A tile of 128 cells has 129 samples a side. It is split into 32 mesh cells of 128 / 32 = 4
  // tile cells each, and the logarithms 7 and 5 match these powers of two.
  TestMeshMgr mgr;
  EXPECT_EQ(128u, mgr.m_nTileCells);
  EXPECT_EQ(32u, mgr.m_nMeshCells);
  EXPECT_EQ(7u, mgr.m_nTileCellsLog2);
  EXPECT_EQ(4u, mgr.m_nCellsPerMeshCell);
  EXPECT_EQ(5u, mgr.m_nMeshCellsLog2);

  TElvSquareMesh mesh(&mgr);
  EXPECT_EQ(0u, mesh.GetMemorySize());
  // A new mesh starts at the lowest int16, but Reset leaves 0, so the two states are not the same.
  EXPECT_EQ(-32768, mesh.m_nHighValue);
  mesh.Reset();
  EXPECT_EQ(0u, mesh.GetMemorySize());
  EXPECT_EQ(0, mesh.m_nHighValue);

  // The mesh takes over these arrays and Reset drops them. The 33282 in the expected size is 129 *
  // 129 heights of two bytes.
  mesh.m_pHeights = new uint16[129 * 129]();
  mesh.m_pHeights[5] = 42;
  mesh.m_pVertices = new TElvSquareMesh::TVertex[10]();
  mesh.m_nVertices = 10;
  mesh.m_pIndices = new uint32[6]();
  mesh.m_nIndices = 6;
  EXPECT_EQ(33282u + 120u, mesh.GetMemorySize());

  // a copy owns its own buffers
  TElvSquareMesh copy(mesh);
  ASSERT_NE(nullptr, copy.m_pHeights);
  EXPECT_NE(mesh.m_pHeights, copy.m_pHeights);
  EXPECT_NE(mesh.m_pVertices, copy.m_pVertices);
  EXPECT_EQ(42, copy.m_pHeights[5]);
  EXPECT_EQ(6u, copy.m_nIndices);
  // Emptying the original must leave the copy's size unchanged, and the original keeps its
  // manager.
  mesh.Reset();
  EXPECT_EQ(0u, mesh.GetMemorySize());
  EXPECT_EQ(33282u + 120u, copy.GetMemorySize());
  EXPECT_EQ(&mgr, mesh.m_pMeshMgr);
}

}  // namespace
