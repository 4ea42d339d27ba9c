// 3DS car models: chunk walk, materials and their resolution.
#include "Platform/Periphery/Mesh3ds.h"
#include "Platform/Streams/MemStream.h"
#include "model_writer.h"
#include "periphery_fixture.h"

namespace periphery_test {
namespace {

using namespace model_writer;

class Model3ds : public PeripheryTest {
 protected:
  CMeshFile* Load(const Bytes& bytes) {
    data = bytes;
    stream.reset(new tq7PBinMem(data.data(), uint32(data.size())));
    mesh.reset(new CMesh());
    EXPECT_TRUE(mesh->Load(stream.get()));
    return mesh->GetFile();
  }
  static std::vector<uint32> Indices(CMeshObject& o) {
    return std::vector<uint32>(o.GetMaterialIndices().begin(), o.GetMaterialIndices().end());
  }
  void TearDown() override {
    mesh.reset();
    stream.reset();
    PeripheryTest::TearDown();
  }

  Bytes data;
  std::unique_ptr<tq7PBinMem> stream;
  std::unique_ptr<CMesh> mesh;
};

TEST_F(Model3ds, ACarResolvesMaterialsWhereverTheyStand) {
  CMeshFile* f = Load(Car());
  ASSERT_NE(nullptr, f);
  tq7std::vector<CMeshObject>& objects = f->GetMeshObjects();
  ASSERT_EQ(3u, objects.size());
  EXPECT_EQ("Body", N(objects[0].GetName().GetString()));
  EXPECT_EQ("Wheel", N(objects[1].GetName().GetString()));
  EXPECT_EQ("Wheel", N(objects[2].GetName().GetString()));
  // Materials come after the objects; "Chrome" has none; of two "Paint"
  // materials the first is found.
  EXPECT_EQ((std::vector<uint32>{0, 1, 0xFFFFFFFFu}), Indices(objects[0]));
  EXPECT_EQ((std::vector<uint32>{2}), Indices(objects[1]));
  EXPECT_EQ((std::vector<uint32>{0}), Indices(objects[2]));
  EXPECT_EQ(0u, f->GetLights().size());

  ASSERT_EQ(4u, f->GetMaterialCount());
  CMeshMaterial m;
  EXPECT_EQ(0, f->GetMaterial(-1, m));
  EXPECT_EQ(0, f->GetMaterial(4, m));
  ASSERT_EQ(1, f->GetMaterial(3, m));
  EXPECT_EQ(99, m.diffuse[0]);
  ASSERT_EQ(1, f->GetMaterial(0, m));
  EXPECT_EQ("Paint", N(m.name.GetString()));
  EXPECT_STREQ("body/paint.png", m.textureFile.GetString());
  EXPECT_EQ((std::vector<int>{1, 2, 3, 10, 20, 30, 40, 50, 60}),
            (std::vector<int>{m.ambient[0], m.ambient[1], m.ambient[2], m.diffuse[0], m.diffuse[1], m.diffuse[2],
                              m.specular[0], m.specular[1], m.specular[2]}));
  EXPECT_EQ(50.0f, m.transparency);
  EXPECT_EQ(127, m.opacity);  // 255 - 127.5, truncated
  EXPECT_EQ(-1, m.textureHandle);
  ASSERT_EQ(1, f->GetMaterial(1, m));
  EXPECT_EQ(40.0f, m.transparency);
  EXPECT_EQ(153, m.opacity);
  EXPECT_TRUE(m.textureFile.IsEmpty());
  ASSERT_EQ(1, f->GetMaterial(2, m));
  EXPECT_EQ(0.0f, m.transparency);
  EXPECT_EQ(255, m.opacity);
  EXPECT_EQ(1, f->FindMaterial(tq7PWString("Glass")));
  EXPECT_EQ(-1, f->FindMaterial(tq7PWString("glass")));
}

TEST_F(Model3ds, ModelsWithoutEditorOrMaterialsGiveEmptyLists) {
  CMeshFile* f = Load(Chunk(0x4D4D, Chunk(0x0002, Bytes{3, 0, 0, 0})));
  EXPECT_EQ(0u, f->GetMeshObjects().size());
  EXPECT_EQ(0u, f->GetMaterialCount());
  EXPECT_EQ(-1, f->FindMaterial(tq7PWString("Paint")));
  f = Load(Model(Object("Lamp", Light())));
  EXPECT_EQ(0u, f->GetMeshObjects().size());
  EXPECT_EQ(0u, f->GetLights().size());
  f = Load(Bytes{});
  EXPECT_EQ(0u, f->GetMeshObjects().size());
}

TEST_F(Model3ds, OpacityFollowsBothPercentFormsAndStaysInRange) {
  const std::pair<Bytes, int> cases[] = {
      {TransparencyFloat(0.0f), 255}, {TransparencyFloat(100.0f), 0}, {TransparencyFloat(33.3f), 170},
      {TransparencyInt(1), 252},      {TransparencyInt(100), 0},      {TransparencyInt(-50), 255},
      {TransparencyFloat(1e30f), 0},
  };
  for (auto& c : cases) {
    CMeshFile* f = Load(Model(Material("M", c.first)));
    CMeshMaterial m;
    ASSERT_EQ(1, f->GetMaterial(0, m));
    EXPECT_EQ(c.second, m.opacity) << m.transparency;
  }
}

TEST_F(Model3ds, DamagedChunkLengthsEndTheWalk) {
  const Bytes good = Object("Good", Mesh({"Paint"}));
  const Bytes paint = Material("Paint");
  const std::vector<Bytes> damaged = {
      Chunk(0x4000, Name("Zero"), 0),
      Chunk(0x4000, Name("Small"), 5),
      Chunk(0x4000, Name("Past"), 100000),
      Chunk(0x1234, Bytes{}, uint32_t(-6)),
  };
  for (size_t k = 0; k < damaged.size(); ++k) {
    CMeshFile* f = Load(Model(Cat({paint, good, damaged[k], Object("Later", Mesh({"Paint"}))})));
    ASSERT_EQ(1u, f->GetMeshObjects().size()) << k;
    EXPECT_EQ((std::vector<uint32>{0}), Indices(f->GetMeshObjects()[0])) << k;
  }
  // A name without its terminator runs to the end of its chunk.
  Bytes unterminated = Chunk(0x4000, Bytes{'A', 'B', 'C'});
  CMeshFile* f = Load(Model(Cat({unterminated, good})));
  ASSERT_EQ(1u, f->GetMeshObjects().size());
  EXPECT_EQ("Good", N(f->GetMeshObjects()[0].GetName().GetString()));
  // ... or of the stream, when the chunk claims more.
  Bytes cut = Car();
  cut.resize(cut.size() / 2);
  Load(cut);
  // A top chunk that is only a header.
  f = Load(Chunk(0x4D4D, {}));
  EXPECT_EQ(0u, f->GetMeshObjects().size());
}

TEST_F(Model3ds, ALoadWithoutMemoryIsRefused) {
  Bytes bytes = Car();
  tq7PBinMem s(bytes.data(), uint32(bytes.size()));
  CMesh m;
  FailingHeap::Install(1);
  EXPECT_FALSE(m.Load(&s));
  FailingHeap::Remove();
  EXPECT_EQ(31, ErrorType());
  EXPECT_EQ(1, log->Count("Load mesh failed: error id 1!"));
  EXPECT_EQ(nullptr, m.GetFile());
  EXPECT_TRUE(m.Load(&s));
  EXPECT_EQ(3u, m.GetFile()->GetMeshObjects().size());
}

}  // namespace
}  // namespace periphery_test
