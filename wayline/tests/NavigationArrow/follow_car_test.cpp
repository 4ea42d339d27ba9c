// The following car of the camera view: its archive read from a bundle the
// test writes (properties record, 3DS parts), the glow discs, the model
// placement, and the brake and indicator lights with the parts they select.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../Graphics/graphics_fixture.h"
#include "../WorldMap/jpeg_fixture.h"
#include "Engine/Navigation/FollowCar.h"
#include "support/car_archive.h"
#include "Platform/Streams/MemStream.h"
#include "support/capture_log.h"
#include "support/clock_calls.h"

using testing_graphics::GraphicsTest;
using namespace model_writer;
using namespace car_archive;

namespace {

// Clock in microseconds that FixedNow hands to the car through SetNowFunction. It stands still
// unless a test adds to it, so a blink phase depends only on the steps the test takes.
int64 g_nowUs = 0;
int64 FixedNow() { return g_nowUs; }

// A square in the model's x-z plane (z up): after the turn into the map's
// axes and with the scale 32 it lies in the screen plane, in clip units of
// the identity camera.
Bytes SquarePart(float x0, float z0, float x1, float z1, const std::string& material) {
  // Four corners counted from (x0, z0) and two triangles sharing the diagonal 0-2. The group gives
  // both faces to the one named material, so the square has a single colour.
  const Bytes mesh = Chunk(0x4100, Cat({Positions({x0, 0, z0, x1, 0, z0, x1, 0, z1, x0, 0, z1}),
                                        Faces({0, 1, 2, 0, 2, 3}, Group(material, {0, 1}))}));
  // Every part defines all three materials, and the group name alone picks the one that shows. A
  // colour name outside these three would leave the faces without a definition.
  return Model(Cat({Object("S", mesh), Material("Red", Colour(0xA010, 255, 0, 0)),
                    Material("Green", Colour(0xA010, 0, 255, 0)), Material("Blue", Colour(0xA010, 0, 0, 255))}));
}

// The body on the left; side A's light top right, side B's bottom right:
// blue while dark, green while lit (the brake variants alike).
std::vector<std::pair<std::string, Bytes>> ColouredArchive() {
  // Scale 32 gives 32 / 32 = 1 render unit per model unit, which lets the corner values below be
  // read directly as clip units.
  std::vector<std::pair<std::string, Bytes>> s{{"cars3d.info", Properties({32.0, 2, 2, 2, 0, 0, 0, 0.01, 0, 0})}};
  s.push_back({"part_0.3ds", SquarePart(-0.9f, -0.5f, -0.1f, 0.5f, "Red")});
  // Parts 1 to 4 belong to side A and 5 to 8 to side B; the upper two of each four are the lit
  // ones. Part 7, for example, is side B lit: a green square from z -0.9 to -0.1. Parts 9 and 10
  // are left out, which the loader accepts.
  for (int p = 1; p <= 8; ++p) {
    const bool sideA = p <= 4, lit = p == 3 || p == 4 || p == 7 || p == 8;
    const float z0 = sideA ? 0.1f : -0.9f;
    s.push_back({"part_" + std::to_string(p) + ".3ds", SquarePart(0.1f, z0, 0.9f, z0 + 0.8f, lit ? "Green" : "Blue")});
  }
  return s;
}

// Owns one car together with the clock, log and temporary folder it works with. Each test gets a
// fresh car without an archive and decides itself whether to call Load or to let Update do it.
class FollowCarTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    MakeRenderer();
    tq7Platform::Get()->GetLogger()->SetHook(&log);
    // The clock starts far from zero, so a time stamp left at zero cannot pass for a recent one.
    g_nowUs = 5000000000000;
    wayline_test::SetNowFunction(&FixedNow);
    root = std::filesystem::path(::testing::TempDir()) / "follow_car";
    std::filesystem::create_directories(root);
    car.reset(new CFollowCar(renderer.get()));
  }
  void TearDown() override {
    // The car holds a pointer to the renderer and goes first, before the base class tears the
    // graphics down. The log hook points at a member of this fixture and has to be taken out
    // before that member is destroyed.
    car.reset();
    wayline_test::SetNowFunction(nullptr);
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    GraphicsTest::TearDown();
  }
  tq7PWString Write(const std::string& name, const Bytes& data) {
    const std::string path = (root / name).string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a caller can open the returned path. A file of the same name is overwritten.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return tq7PWString(path.c_str());
  }
  // Returns the result of Load itself. Callers that expect a failure check it with EXPECT, the
  // others stop with ASSERT because the later checks need the meshes.
  bool LoadArchive(const std::string& name, const std::vector<std::pair<std::string, Bytes>>& sections) {
    car->SetArchivePath(Write(name, Bundle(sections)));
    return car->Load();
  }
  // The position has to be set, since Update chooses no parts for a car at kNoPosition. Its values
  // also enter the placement worked out in ModelIsTurnedMovedAndScaled, so changing them changes
  // the numbers there.
  static TFollowCar Moving(double speed, double acceleration = 0.0) {
    TFollowCar info;
    info.ptPosition = vec2d(1.0, 2.0);
    info.dSpeed = speed;
    info.dAcceleration = acceleration;
    return info;
  }
  std::vector<int32> Parts() const { return std::vector<int32>(car->GetParts(), car->GetParts() + car->GetPartCount()); }

  wayline_test::CaptureLog log;
  std::filesystem::path root;
  std::unique_ptr<CFollowCar> car;
  TFollowCarCamera view;
};

TEST(CarPropertiesTest, DecodeTable) {
  // An unknown varint field and an unknown length-delimited field of 100
  // bytes ahead of the doubles: skipped, across several 92-byte blocks.
  Bytes unknown{0xA0, 0x01, 0x05, 0xAA, 0x01, 100};
  // The 100 bytes match the length given by the last byte of the head. With the 6 bytes before
  // them, the unknown fields take 106 bytes, more than one block, so the skip has to cross a block
  // border.
  unknown.insert(unknown.end(), 100, 0x55);
  struct Case {
    const char* name;
    Bytes bytes;
    bool valid;
  } cases[] = {
      {"complete", Properties(kCar), true},
      {"unknown fields skipped", Properties(kCar, unknown), true},
      {"no end of record", Properties(kCar, {}, false), false},
      {"empty", {}, false},
      {"malformed key", Properties(kCar, {0xA7, 0x01}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes copy = c.bytes;
    tq7PBinMem stream(copy.data(), uint32(copy.size()));
    CarProperties p;
    // A value that the record does not hold: if the decoder left the scale untouched, the
    // comparison with the first entry of kCar would fail.
    p.scale = 99.0;
    EXPECT_EQ(CFollowCar::DecodeProperties(&stream, &p), c.valid);
    EXPECT_EQ(p.valid != 0, c.valid);
    if (c.valid) {
      // Listed in field order, in which field 9 is lightOffset3 and field 10 is lightOffset2.
      // Sorting these two by name would compare them with the wrong entries of kCar.
      const double got[10] = {p.scale,     p.sizeX,     p.sizeY,        p.sizeZ,        p.reserved1,
                              p.reserved2, p.reserved3, p.lightOffset1, p.lightOffset3, p.lightOffset2};
      for (int i = 0; i < 10; ++i) EXPECT_EQ(got[i], kCar[size_t(i)]) << "field " << i + 1;
    }
  }
}

TEST_F(FollowCarTest, ArchiveLoadTable) {
  // The record is complete and decodes; only its scale is unusable. This separates the scale
  // message from the one for broken properties.
  Bytes zeroScale = Properties({0.0, 4, 1.5, 1.25, 0, 0, 0, 0.5, 0.25, 1});
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, Bytes>> sections;
    bool loaded;
    int meshes;
    const char* message;
  } cases[] = {
      {"all parts", Archive(Properties(kCar)), true, 11, nullptr},
      {"without parts 9 and 10", Archive(Properties(kCar), {9, 10}), true, 9, nullptr},
      {"without part 3", Archive(Properties(kCar), {3}), false, 0, "Failed reading mesh file 3"},
      {"scale 0", Archive(zeroScale), false, 0, "Loading car model failed. Invalid car scale ("},
      {"broken properties", Archive(Properties(kCar, {}, false)), false, 0,
       "Loading car model failed. Invalid car properties ("},
      {"no properties", Archive({}), false, 0, nullptr},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One car and one log serve all cases, so the lines are cleared to count the errors of this
    // case alone.
    log.lines.clear();
    EXPECT_EQ(LoadArchive("car" + std::to_string(k++) + ".bundle", c.sections), c.loaded);
    // The case without part 3 follows two successful loads, so its count of 0 also shows that a
    // failed load drops the meshes of the model before it.
    EXPECT_EQ(car->GetMeshCount(), c.meshes);
    EXPECT_EQ(car->IsLoaded(), c.loaded);
    if (c.message) EXPECT_EQ(log.CountLevel(TQ7_LOG_ERROR, c.message), 1);
    else EXPECT_EQ(log.CountLevel(TQ7_LOG_ERROR, ""), 0);
  }
  // Missing parts 9 and 10 leave the others at their part numbers.
  ASSERT_TRUE(LoadArchive("gaps.bundle", Archive(Properties(kCar), {9})));
  // The list has no holes: it maps a mesh's place to its part number. With part 9 absent, place 9
  // holds part 10, so a place must not be taken for a part number beyond the gap.
  EXPECT_EQ(car->GetMeshParts()[8], 8);
  EXPECT_EQ(car->GetMeshParts()[9], 10);

  log.lines.clear();
  car->SetArchivePath(tq7PWString((root / "absent.bundle").string().c_str()));
  EXPECT_FALSE(car->Load());
  EXPECT_EQ(log.CountLevel(TQ7_LOG_ERROR, "Load 3D model failed. Could not open "), 1);
  CFollowCar empty(renderer.get());
  EXPECT_FALSE(empty.Load());
  CFollowCar noRenderer(nullptr);
  // With a path set, the absent renderer is the one thing that can stop this load, and the message
  // checked below names it.
  noRenderer.SetArchivePath(tq7PWString("x"));
  EXPECT_FALSE(noRenderer.Load());
  EXPECT_EQ(log.CountLevel(TQ7_LOG_ERROR, "CFollowCar::LoadFromFile() no renderer available!"), 1);
}

TEST_F(FollowCarTest, TransformValuesAndBoxComeFromTheProperties) {
  ASSERT_TRUE(LoadArchive("car.bundle", Archive(Properties(kCar), {9, 10})));
  EXPECT_DOUBLE_EQ(car->GetInverseScale(), 0.5);
  // Half of the size in render units: size / 2 x 32 / scale. With scale 2 the first is 4 x 32 / 4
  // = 32, the others 12 and 10.
  EXPECT_DOUBLE_EQ(car->GetHalfSizes()[0], 4.0 * 32 / 4);
  EXPECT_DOUBLE_EQ(car->GetHalfSizes()[1], 1.5 * 32 / 4);
  EXPECT_DOUBLE_EQ(car->GetHalfSizes()[2], 1.25 * 32 / 4);
  // Offsets: field 8 / scale, -(field 10 / scale), field 9 / scale.
  EXPECT_DOUBLE_EQ(car->GetLightOffset()[0], 0.25);
  EXPECT_DOUBLE_EQ(car->GetLightOffset()[1], -0.5);
  EXPECT_DOUBLE_EQ(car->GetLightOffset()[2], 0.125);
  // Part p's triangle (p-1,-1,0) (p+1,-1,0) (p,1,2), parts 0 to 8: z up
  // turned into y, then 32 / scale = 16 render units per model unit.
  const vec3* box = car->GetBox();
  // Corner 0 is the least and corner 7 the greatest. Part 0 gives x = -1 x 16 = -16, part 8 gives
  // 9 x 16 = 144. Heights 0 to 2 become y 0 to 32. With parts 9 and 10 in the archive, the
  // greatest x would come from them.
  EXPECT_NEAR(box[0].x, -16.0f, 1e-4f);
  EXPECT_NEAR(box[0].y, 0.0f, 1e-4f);
  EXPECT_NEAR(box[0].z, -16.0f, 1e-4f);
  EXPECT_NEAR(box[7].x, 144.0f, 1e-4f);
  EXPECT_NEAR(box[7].y, 32.0f, 1e-4f);
  EXPECT_NEAR(box[7].z, 16.0f, 1e-4f);
}

TEST_F(FollowCarTest, GlowDiscsSitOnTheTwoLights) {
  ASSERT_TRUE(LoadArchive("car.bundle", Archive(Properties(kCar))));
  ASSERT_TRUE(car->HasGlow());
  // The light offsets in render units: 8, -16 and 4. After the turn the centre of side 0 lies at
  // (8, 16, -4), and side 1 has the same values with x mirrored.
  const float ox = 0.25f * 32, oy = -0.5f * 32, oz = 0.125f * 32;
  // Moved to the light, then turned by pi about x: (x, -y, -z).
  struct Case {
    // Vertex 0 is the centre and 1 to 40 form the rim in steps of pi / 20, so vertex 11 is ten
    // steps on, at pi / 2, and vertex 21 at pi. The rim lies 25.6 further along z than the centre,
    // which makes the disc a shallow cone.
    int side, vertex;
    float x, y, z;
  } cases[] = {
      {0, 0, ox, -oy, -oz},
      {1, 0, -ox, -oy, -oz},
      {0, 1, ox, -(25.6f + oy), -(25.6f + oz)},          // a = 0: (0, 25.6, 25.6)
      {1, 11, -ox + 25.6f, -oy, -(25.6f + oz)},          // a = pi/2: (25.6, 0, 25.6)
      {0, 21, ox, -(-25.6f + oy), -(25.6f + oz)},        // a = pi
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "side " << c.side << " vertex " << c.vertex);
    const vec3& v = car->GetGlow(c.side)[c.vertex];
    EXPECT_NEAR(v.x, c.x, 1e-3f);
    EXPECT_NEAR(v.y, c.y, 1e-3f);
    EXPECT_NEAR(v.z, c.z, 1e-3f);
  }
  // Two values per vertex: indices 2 and 3 belong to vertex 1, indices 22 and 23 to vertex 11.
  const float* uv = car->GetGlowTexCoords();
  EXPECT_FLOAT_EQ(uv[0], 0.5f);
  EXPECT_FLOAT_EQ(uv[2], 0.5f);   // a = 0
  EXPECT_FLOAT_EQ(uv[3], 0.0f);
  EXPECT_NEAR(uv[22], 1.0f, 1e-6f);  // a = pi/2
  EXPECT_NEAR(uv[23], 0.5f, 1e-6f);
  const uint8* c = car->GetGlowColours();
  // Centre and rim share one colour and differ in alpha, 120 against 0, so the glow fades out
  // towards its edge.
  EXPECT_EQ(std::vector<uint8>(c, c + 8), (std::vector<uint8>{255, 228, 10, 120, 255, 228, 10, 0}));
  const uint16* fan = car->GetGlowIndices();
  EXPECT_EQ(std::vector<uint16>(fan, fan + 6), (std::vector<uint16>{0, 1, 2, 0, 2, 3}));
  // 40 triangles take 120 indices. The last one starts at 117 and joins vertex 40 back to vertex
  // 1, which closes the circle.
  EXPECT_EQ(std::vector<uint16>(fan + 117, fan + 120), (std::vector<uint16>{0, 40, 1}));
}

TEST_F(FollowCarTest, ModelIsTurnedMovedAndScaled) {
  ASSERT_TRUE(LoadArchive("car.bundle", Archive(Properties(kCar))));
  // Chosen to leave small distances: position 1.0 counts as 100000, less 99990 is 10, and 2.0
  // counts as 200000, less 199980 is 20.
  view.origin = vec2d(99990.0, 199980.0);
  view.offsetX = 20.0f;
  view.offsetZ = 40.0f;
  TFollowCar info = Moving(5.0);
  info.dHeading = 1.5707963267948966;
  car->Update(info, vec2i(CFollowCar::kNoTurn, CFollowCar::kNoTurn), TFollowCarTurn(), view);
  vec3 p;
  mat4::TransformPoint(p, car->GetModelMatrix(), vec3(1.0f, 0.0f, 0.0f));
  // (1, 0, 0) turned a quarter about y to (0, 0, -1), then moved to
  // (10 x 32 - 20, 0, 20 x 32 - 40).
  EXPECT_NEAR(p.x, 300.0f, 1e-3f);
  EXPECT_NEAR(p.y, 0.0f, 1e-3f);
  EXPECT_NEAR(p.z, 599.0f, 1e-3f);
  view.firstScale = 0.5f;
  view.secondScale = 2.0f;
  car->Update(info, vec2i(CFollowCar::kNoTurn, CFollowCar::kNoTurn), TFollowCarTurn(), view);
  mat4::TransformPoint(p, car->GetModelMatrix(), vec3(0.0f, 0.0f, 0.0f));
  // The first scale acts on the distance before the offset is taken off, the second on the result:
  // 10 x 0.5 = 5, then 2 x (160 - 20) = 280.
  EXPECT_NEAR(p.x, 2.0f * (5 * 32 - 20), 1e-3f);
}

TEST_F(FollowCarTest, NothingMovesWithoutAPositionOrAModel) {
  TFollowCarTurn turn;
  turn.kind = 24;
  // No archive path has been set, so Update has no model to load and returns with no part chosen.
  // The second half repeats this with a model but without a position.
  car->Update(Moving(5.0), vec2i(7, 7), turn, view);
  EXPECT_EQ(car->GetPartCount(), 0);
  ASSERT_TRUE(LoadArchive("car.bundle", Archive(Properties(kCar))));
  TFollowCar unset = Moving(5.0);
  unset.ptPosition = vec2d(CFollowCar::kNoPosition, CFollowCar::kNoPosition);
  car->Update(unset, vec2i(7, 7), turn, view);
  EXPECT_EQ(car->GetPartCount(), 0);
  EXPECT_FALSE(car->IsSideBRequested());
}

TEST_F(FollowCarTest, IndicatorAndBrakeTable) {
  ASSERT_TRUE(LoadArchive("car.bundle", Archive(Properties(kCar))));
  // Part 0 is the body. Side A starts at part 1, side B at 5 and the last light at 9; braking adds
  // 1, and a lit indicator adds 2 on its own side. Side B lit while braking is 5 + 1 + 2 = 8,
  // which gives 0, 2, 8, 10. The reach is ten seconds of driving but at least 20 m: 50 m at speed
  // 5, and 20 instead of 10 at speed 1.
  struct Case {
    const char* name;
    int32 kind, distance;
    bool noIndicator;
    double speed, acceleration;
    int64 afterMs;
    std::vector<int32> parts;
  } cases[] = {
      {"kind 24 lit phase", 24, 40, false, 5.0, 0.0, 0, {0, 1, 7, 9}},
      {"kind 24 dark phase", 24, 40, false, 5.0, 0.0, 300, {0, 1, 5, 9}},
      {"kind 24 lit again", 24, 40, false, 5.0, 0.0, 600, {0, 1, 7, 9}},
      {"kind 25 uses side A", 25, 40, false, 5.0, 0.0, 0, {0, 3, 5, 9}},
      {"kind 39 uses side A", 39, 40, false, 5.0, 0.0, 0, {0, 3, 5, 9}},
      {"kind 34 uses side B", 34, 40, false, 5.0, 0.0, 0, {0, 1, 7, 9}},
      {"beyond ten seconds", 24, 51, false, 5.0, 0.0, 0, {0, 1, 5, 9}},
      {"within 20 m when slow", 24, 20, false, 1.0, 0.0, 0, {0, 1, 7, 9}},
      {"beyond 20 m when slow", 24, 21, false, 1.0, 0.0, 0, {0, 1, 5, 9}},
      {"no-indicator flag", 24, 10, true, 5.0, 0.0, 0, {0, 1, 5, 9}},
      {"kind 26 has none", 26, 10, false, 5.0, 0.0, 0, {0, 1, 5, 9}},
      {"kind 40 has none", 40, 10, false, 5.0, 0.0, 0, {0, 1, 5, 9}},
      {"standing brakes", 30, 100, false, 0.3, 0.0, 0, {0, 2, 6, 10}},
      {"braking, side B lit", 24, 10, false, 5.0, -0.3, 0, {0, 2, 8, 10}},
      {"braking, side A lit", 25, 10, false, 5.0, -0.5, 0, {0, 4, 6, 10}},
      {"gentle slowing", 24, 10, false, 5.0, -0.29, 300, {0, 1, 5, 9}},
  };
  int32 turnPoint = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFollowCarTurn turn;
    turn.kind = c.kind;
    turn.distance = c.distance;
    turn.noIndicator = c.noIndicator;
    // A turn not seen before: the request is decided afresh.
    car->Update(Moving(c.speed, c.acceleration), vec2i(++turnPoint, 5), turn, view);
    // The clock runs on from case to case and is never set back, so the expected phases hold only
    // because blinking starts anew with each request: lit at 0, dark at 300 ms, lit again at 600
    // ms.
    g_nowUs += c.afterMs * 1000;
    // The turn is now a known one, so its request stays and only the phase is worked out again.
    car->Update(Moving(c.speed, c.acceleration), vec2i(turnPoint, 5), turn, view);
    EXPECT_EQ(Parts(), c.parts);
    // A default turn at another point separates the cases, so that the request and phase of one
    // are not carried into the next.
    car->Update(Moving(5.0), vec2i(0, 0), TFollowCarTurn(), view);
  }
}

TEST_F(FollowCarTest, ASeenTurnKeepsItsRequestUntilTheTurnChanges) {
  ASSERT_TRUE(LoadArchive("car.bundle", Archive(Properties(kCar))));
  TFollowCarTurn turn;
  turn.kind = 24;
  turn.distance = 30;
  car->Update(Moving(5.0), vec2i(10, 10), turn, view);
  ASSERT_TRUE(car->IsSideBRequested());
  EXPECT_EQ(car->GetRememberedTurn(), vec2i(10, 10));
  // Same turn further away: kept. A new turn out of reach: dropped.
  turn.distance = 500;
  car->Update(Moving(5.0), vec2i(10, 10), turn, view);
  EXPECT_TRUE(car->IsSideBRequested());
  car->Update(Moving(5.0), vec2i(11, 10), turn, view);
  EXPECT_FALSE(car->IsSideBRequested());
  // Dropping the request does not store the new turn. The remembered one changes only when a turn
  // within reach makes a request, or when it is cleared as at the end of this test.
  EXPECT_EQ(car->GetRememberedTurn(), vec2i(10, 10));
  // A new side-A turn clears side B.
  turn.distance = 30;
  // Puts side B on for a new turn first, so that the side A turn after it has something to clear.
  car->Update(Moving(5.0), vec2i(12, 10), turn, view);
  turn.kind = 25;
  car->Update(Moving(5.0), vec2i(13, 10), turn, view);
  EXPECT_TRUE(car->IsSideARequested());
  EXPECT_FALSE(car->IsSideBRequested());
  // A straight-on kind forgets the turn.
  turn.kind = 31;
  // The point is the same as before. The kind alone ends the request, although a turn already seen
  // would otherwise keep it.
  car->Update(Moving(5.0), vec2i(13, 10), turn, view);
  EXPECT_FALSE(car->IsSideARequested());
  EXPECT_EQ(car->GetRememberedTurn(), vec2i(CFollowCar::kNoTurn, CFollowCar::kNoTurn));
}

// A restored follow state goes on as the saved one: the same turn keeps its
// blinking request and phase in a car that never saw it.
TEST_F(FollowCarTest, ARestoredFollowStateBlinksOn) {
  ASSERT_TRUE(LoadArchive("car.bundle", Archive(Properties(kCar))));
  TFollowCarTurn turn;
  turn.kind = 24;
  turn.distance = 30;
  car->Update(Moving(5.0), vec2i(10, 10), turn, view);
  TFollowCarState saved;
  car->SaveState(&saved);
  EXPECT_EQ(vec2i(10, 10), saved.turn);
  EXPECT_TRUE(saved.requestB);
  CFollowCar other(renderer.get());
  other.SetArchivePath(Write("car.bundle", Bundle(Archive(Properties(kCar)))));
  ASSERT_TRUE(other.Load());
  other.RestoreState(saved);
  // At speed 5 the reach is 50 m. A car without the restored turn would take this one as new and
  // make no request, so the checks below pass only through the saved state.
  turn.distance = 500;  // out of reach, but the same turn
  for (int64 ms : {0, 300, 600}) {
    SCOPED_TRACE(ms);
    // The loop value is only the total for the trace; the clock moves by 300 ms after the first
    // round. Both cars are updated at the same reading, so lit, dark and lit again must agree part
    // by part.
    g_nowUs += ms == 0 ? 0 : 300000;
    car->Update(Moving(5.0), vec2i(10, 10), turn, view);
    other.Update(Moving(5.0), vec2i(10, 10), turn, view);
    EXPECT_TRUE(other.IsSideBRequested());
    EXPECT_EQ(std::vector<int32>(other.GetParts(), other.GetParts() + other.GetPartCount()), Parts());
  }
}

TEST_F(FollowCarTest, ANewPathReloadsBeforeTheNextUpdate) {
  const tq7PWString path = Write("car.bundle", Bundle(Archive(Properties(kCar))));
  car->SetArchivePath(path);
  EXPECT_TRUE(car->IsReloadRequested());
  car->Update(Moving(5.0), vec2i(0, 0), TFollowCarTurn(), view);
  EXPECT_FALSE(car->IsReloadRequested());
  EXPECT_EQ(car->GetMeshCount(), 11);
  // The body, one part for each side and one for the last light: four in all, whatever the lights
  // show.
  EXPECT_EQ(car->GetPartCount(), 4);
  // Setting the path already loaded asks for nothing, so a caller may pass it repeatedly without
  // reading the archive again.
  car->SetArchivePath(path);
  EXPECT_FALSE(car->IsReloadRequested());
}

TEST_F(FollowCarTest, ScreenRectangleAndLighting) {
  camera.SetScreenSize(W, H);
  EXPECT_FALSE(car->IsPointInside(W / 2, H / 2));
  ASSERT_TRUE(LoadArchive("coloured.bundle", ColouredArchive()));
  // Before the first draw the model has no place on the screen.
  EXPECT_FALSE(car->IsPointInside(W / 2, H / 2));
  TFollowCar info = Moving(5.0);
  // The position from Moving would carry the model away from the origin. At (0, 0) the squares
  // stay where their clip coordinates put them.
  info.ptPosition = vec2d(0.0, 0.0);
  car->Update(info, vec2i(3, 3), TFollowCarTurn(), view);
  renderer->BeginFrame();
  car->Render();
  // Taken as a copy, because GetScreenRect hands out a reference elsewhere in these tests and the
  // car is unloaded further down.
  const recti sr = car->GetScreenRect();
  ASSERT_LT(sr.left, sr.right);
  ASSERT_LT(sr.top, sr.bottom);
  // The rectangle is half open: left and top belong to it, right and bottom do not. The last hit
  // is therefore right - 1, bottom - 1.
  struct Case {
    int32 x, y;
    bool inside;
  } cases[] = {{sr.left, sr.top, true},           {sr.right - 1, sr.bottom - 1, true}, {sr.right, sr.top, false},
               {sr.left, sr.bottom, false},       {sr.left - 1, sr.top, false},        {sr.left, sr.top - 1, false},
               {W / 2, H / 2, true}};
  for (const Case& c : cases) EXPECT_EQ(car->IsPointInside(c.x, c.y), c.inside) << c.x << "," << c.y;
  // An unloaded model is never hit, wherever it was drawn.
  car->Unload();
  EXPECT_FALSE(car->IsPointInside(W / 2, H / 2));

  EXPECT_TRUE(car->IsLightingOn());
  car->OnRenderTime(200);
  EXPECT_TRUE(car->IsLightingOn());
  // 200 is still accepted and 201 switches the lighting off. The switch is one way: a later time
  // of 0 does not bring it back.
  car->OnRenderTime(201);
  EXPECT_FALSE(car->IsLightingOn());
  car->OnRenderTime(0);
  EXPECT_FALSE(car->IsLightingOn());
}

TEST_F(FollowCarTest, AMissingGlowImageIsReportedAndNotDrawn) {
  ASSERT_TRUE(LoadArchive("car.bundle", Archive(Properties(kCar))));
  TFollowCarTurn turn;
  turn.kind = 24;
  turn.distance = 10;
  car->Update(Moving(5.0), vec2i(1, 1), turn, view);
  // Without a lit side the glow is not drawn and its image is not looked for, so the missing image
  // would go unreported.
  ASSERT_EQ(car->GetLightState() & CFollowCar::kSideB, CFollowCar::kSideB);
  car->RenderBacklightModel();
  EXPECT_EQ(log.CountLevel(TQ7_LOG_ERROR, "Could not find blinking texture!"), 1);
  EXPECT_EQ(car->GetGlowTexture(), 0xFFFFFFFFu);
}

// The glow image of the archive is loaded on the glow's first draw, drawn
// with alpha writes off (they stay off over the opaque scene), and loaded
// again after the GL context was lost.
TEST_F(FollowCarTest, TheGlowImageIsLoadedOnceAndAgainAfterAContextLoss) {
  auto sections = Archive(Properties(kCar));
  sections.push_back({"flare.jpg", worldmap_test::SolidJpeg(16, 16, 255, 255, 255)});
  ASSERT_TRUE(LoadArchive("glow.bundle", sections));
  TFollowCarTurn turn;
  turn.kind = 24;
  turn.distance = 10;
  car->Update(Moving(5.0), vec2i(1, 1), turn, view);
  ASSERT_EQ(car->GetLightState() & CFollowCar::kSideB, CFollowCar::kSideB);
  // Update only chooses the lights. The image is not loaded until a draw needs it, when the GL
  // context is in use.
  EXPECT_EQ(car->GetGlowTexture(), 0xFFFFFFFFu);
  renderer->BeginFrame();
  // All channels are switched on first, so an alpha mask found off afterwards must come from the
  // draw.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  car->Render();
  const uint32 first = car->GetGlowTexture();
  EXPECT_NE(first, 0xFFFFFFFFu);
  EXPECT_EQ(glIsTexture(first), GL_TRUE);
  GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_EQ(mask[0], GL_TRUE);
  EXPECT_EQ(mask[3], GL_FALSE);
  car->Render();
  EXPECT_EQ(car->GetGlowTexture(), first);
  car->OnContextReset();
  EXPECT_EQ(car->GetGlowTexture(), 0xFFFFFFFFu);
  car->Render();
  // Compared only with the value for no texture: after the reset GL may give out the same name
  // again, so a check against the first one would prove nothing.
  EXPECT_NE(car->GetGlowTexture(), 0xFFFFFFFFu);
  EXPECT_EQ(log.CountLevel(TQ7_LOG_ERROR, "Could not find blinking texture!"), 0);
  // In the dark phase no glow is drawn and nothing is loaded.
  car->OnContextReset();
  // 300 ms after the request the side is dark, so the empty texture slot has to survive a draw.
  g_nowUs += 300000;
  car->Update(Moving(5.0), vec2i(1, 1), turn, view);
  ASSERT_EQ(car->GetLightState() & (CFollowCar::kSideA | CFollowCar::kSideB), 0);
  car->Render();
  EXPECT_EQ(car->GetGlowTexture(), 0xFFFFFFFFu);
}

// The dominant colour channel of a pixel: 0 red, 1 green, 2 blue.
int Dominant(uint32 c) {
  // Red is in the lowest byte, as in RGBA bytes read as a little-endian word.
  const int r = int(c & 0xFF), g = int(c >> 8 & 0xFF), b = int(c >> 16 & 0xFF);
  // A channel has to be more than twice each of the others, which leaves room for shading. Black
  // and mixed colours such as (255, 255, 0) give -1 and match no expected value.
  if (r > 2 * g && r > 2 * b) return 0;
  if (g > 2 * r && g > 2 * b) return 1;
  if (b > 2 * r && b > 2 * g) return 2;
  return -1;
}

TEST_F(FollowCarTest, TheChosenPartsAreDrawn) {
  ASSERT_TRUE(LoadArchive("coloured.bundle", ColouredArchive()));
  TFollowCar info = Moving(5.0);
  info.ptPosition = vec2d(0.0, 0.0);
  TFollowCarTurn turn;
  turn.kind = 24;
  turn.distance = 10;
  struct Case {
    const char* name;
    // Steps from the case before, not from the request: the request is made ahead of the loop, so
    // the cases lie at 0, 300 and 600 ms.
    int64 afterMs;
    int topRight, bottomRight;
  } cases[] = {{"side B lit", 0, 2, 1}, {"side B dark", 300, 2, 2}, {"lit again", 300, 2, 1}};
  car->Update(info, vec2i(3, 3), turn, view);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_nowUs += c.afterMs * 1000;
    car->Update(info, vec2i(3, 3), turn, view);
    renderer->BeginFrame();
    car->Render();
    Read();
    EXPECT_EQ(Dominant(At(W / 4, H / 2)), 0) << std::hex << At(W / 4, H / 2);
    // Rows count from the top here. Side A's square is centred at clip (0.5, 0.5), which is three
    // quarters across and a quarter down; side B's is as far from the bottom. Side A stays blue
    // throughout, so the turn lights one side only.
    EXPECT_EQ(Dominant(At(3 * W / 4, H / 4)), c.topRight) << std::hex << At(3 * W / 4, H / 4);
    EXPECT_EQ(Dominant(At(3 * W / 4, 3 * H / 4)), c.bottomRight) << std::hex << At(3 * W / 4, 3 * H / 4);
  }
  EXPECT_TRUE(car->IsLightingOn());
  // The box of all parts (x and z within -0.9..0.9 clip units) on the
  // camera's W x H screen: 1.8 / 2 of each side, rounded at both corners.
  camera.SetScreenSize(W, H);
  // The rectangle is worked out while drawing, so another draw is needed after the screen size is
  // set.
  car->Render();
  const recti& sr = car->GetScreenRect();
  // On a 64 x 48 screen the corners lie at 3.2 and 60.8 across, rounded to 3 and 61, and at 2.4
  // and 45.6 down, rounded to 2 and 46. Rounding each corner gives a height of 44, where rounding
  // 43.2 itself would give 43.
  EXPECT_EQ(sr.right - sr.left, 58);
  EXPECT_EQ(sr.bottom - sr.top, 44);
  EXPECT_TRUE(car->IsPointInside(W / 2, H / 2));
  EXPECT_FALSE(car->IsPointInside(W + 5, H / 2));
}

}  // namespace
