// 3DS car models: chunk walk, materials and their resolution.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <string>

#include <unistd.h>

#include "Platform/Periphery/Mesh3ds.h"
#include "Platform/Streams/MemStream.h"
#include "model_writer.h"
#include "periphery_fixture.h"

namespace periphery_test {
namespace {

using namespace model_writer;

// Builds 3DS files in memory from nested chunks, loads them through CMeshFile and checks the
// objects, groups, normals and materials that come out. Load keeps the bytes, the stream and the
// mesh in the fixture, so a test only passes bytes and reads the result. Most tests shape one
// detail of the chunk tree, such as a wrong length, a missing name or a face with a bad vertex.
// The last one reads model files from disk instead and compares their materials with those of the
// assimp command-line tool.
class Model3ds : public PeripheryTest {
 protected:
  // Copies the bytes into the fixture first, because the stream is given a pointer to them and
  // callers often pass a temporary. The result of the mesh's own Load is not looked at, so damaged
  // files can be examined too. The returned pointer belongs to the fixture and is dead after the
  // next Load.
  CMeshFile* Load(const Bytes& bytes) {
    data = bytes;
    stream.reset(new tq7PBinMem(data.data(), uint32(data.size())));
    mesh.reset(new CMeshFile());
    mesh->Load(stream.get());
    return mesh.get();
  }
  static std::vector<uint32> Indices(CMeshObject& o) {
    return std::vector<uint32>(o.GetMaterialIndices().begin(), o.GetMaterialIndices().end());
  }
  // The mesh goes before the stream it was loaded from, and both go before the base fixture is
  // torn down.
  void TearDown() override {
    mesh.reset();
    stream.reset();
    PeripheryTest::TearDown();
  }

  Bytes data;
  std::unique_ptr<tq7PBinMem> stream;
  std::unique_ptr<CMeshFile> mesh;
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
  // "Paint" occurs twice among the materials, at 0 and at 3; the objects that use it get 0. An
  // index of 0xFFFFFFFF, which is -1 as unsigned, marks a name with no material.
  EXPECT_EQ((std::vector<uint32>{2}), Indices(objects[1]));
  EXPECT_EQ((std::vector<uint32>{0}), Indices(objects[2]));
  EXPECT_EQ(0u, f->GetLights().size());

  ASSERT_EQ(4u, f->GetMaterialCount());
  CMeshMaterial m;
  // Valid indices run from 0 to count - 1, so both neighbours of that range, -1 and 4, must return
  // 0.
  EXPECT_EQ(0, f->GetMaterial(-1, m));
  EXPECT_EQ(0, f->GetMaterial(4, m));
  // The second "Paint" stays in the list and can be reached by index, though a search by name
  // stops at the first one.
  ASSERT_EQ(1, f->GetMaterial(3, m));
  EXPECT_EQ(99, m.diffuse[0]);
  ASSERT_EQ(1, f->GetMaterial(0, m));
  EXPECT_EQ("Paint", N(m.name.GetString()));
  EXPECT_STREQ("body/paint.png", m.textureFile.GetString());
  EXPECT_EQ((std::vector<int>{1, 2, 3, 10, 20, 30, 40, 50, 60}),
            (std::vector<int>{m.ambient[0], m.ambient[1], m.ambient[2], m.diffuse[0], m.diffuse[1], m.diffuse[2],
                              m.specular[0], m.specular[1], m.specular[2]}));
  EXPECT_EQ(50.0f, m.transparency);
  EXPECT_EQ(127, m.alpha);  // 255 - 127.5, truncated
  EXPECT_EQ(-1, m.textureHandle);
  ASSERT_EQ(1, f->GetMaterial(1, m));
  EXPECT_EQ(40.0f, m.transparency);
  // 40 % of 255 is 102, and 255 - 102 = 153.
  EXPECT_EQ(153, m.alpha);
  EXPECT_TRUE(m.textureFile.IsEmpty());
  ASSERT_EQ(1, f->GetMaterial(2, m));
  EXPECT_EQ(0.0f, m.transparency);
  EXPECT_EQ(255, m.alpha);
  EXPECT_EQ(1, f->FindMaterial(tq7PWString("Glass")));
  // Material names are matched with their case, unlike texture names, which come out in lower
  // case.
  EXPECT_EQ(-1, f->FindMaterial(tq7PWString("glass")));
}

TEST_F(Model3ds, ModelsWithoutEditorOrMaterialsGiveEmptyLists) {
  // A main chunk that holds nothing but a version chunk: the lists must be empty and a name search
  // must give -1.
  CMeshFile* f = Load(Chunk(0x4D4D, Chunk(0x0002, Bytes{3, 0, 0, 0})));
  EXPECT_EQ(0u, f->GetMeshObjects().size());
  EXPECT_EQ(0u, f->GetMaterialCount());
  EXPECT_EQ(-1, f->FindMaterial(tq7PWString("Paint")));
  // A light is a named object without a mesh. It adds no mesh object, and the light list stays
  // empty as well.
  f = Load(Model(Object("Lamp", Light())));
  EXPECT_EQ(0u, f->GetMeshObjects().size());
  EXPECT_EQ(0u, f->GetLights().size());
  f = Load(Bytes{});
  EXPECT_EQ(0u, f->GetMeshObjects().size());
}

TEST_F(Model3ds, OpacityFollowsBothPercentFormsAndStaysInRange) {
  // Each row gives the chunk, the percentage kept and the alpha, which is 255 - 255 * percent /
  // 100, truncated: 25 % gives 255 - 63.75 = 191.25, so 191. The percentage itself is clamped to
  // 0..100, not just the alpha, and NaN counts as 0, that is opaque. 0xFFCE would be -50 if read
  // as signed and would wrongly end up opaque instead of fully transparent.
  const struct {
    Bytes chunk;
    float transparency;
    int alpha;
  } cases[] = {
      {TransparencyFloat(0.0f), 0.0f, 255},
      {TransparencyFloat(100.0f), 100.0f, 0},
      {TransparencyFloat(25.0f), 25.0f, 191},
      {TransparencyFloat(33.3f), 33.3f, 170},
      {TransparencyInt(0), 0.0f, 255},
      {TransparencyInt(1), 1.0f, 252},
      {TransparencyInt(50), 50.0f, 127},
      {TransparencyInt(100), 100.0f, 0},
      // The integer form is unsigned: 0xFFCE is far above 100 %.
      {TransparencyInt(0xFFCE), 100.0f, 0},
      {TransparencyFloat(-20.0f), 0.0f, 255},
      {TransparencyFloat(1e30f), 100.0f, 0},
      {TransparencyFloat(std::numeric_limits<float>::quiet_NaN()), 0.0f, 255},
      {TransparencyFloat(std::numeric_limits<float>::infinity()), 100.0f, 0},
  };
  for (auto& c : cases) {
    CMeshFile* f = Load(Model(Material("M", c.chunk)));
    CMeshMaterial m;
    ASSERT_EQ(1, f->GetMaterial(0, m));
    EXPECT_EQ(c.transparency, m.transparency) << c.transparency;
    EXPECT_EQ(c.alpha, m.alpha) << c.transparency;
  }
}

TEST_F(Model3ds, OneBlockWithTwoNamesGivesTwoMaterials) {
  // Read on the block alone, the way the model reader hands it over.
  const Bytes block = Chunk(0xAFFF, Cat({Colour(0xA020, 7, 7, 7), Chunk(0xA000, Name("First")),
                                         Colour(0xA010, 1, 2, 3), Chunk(0xA000, Name("Second")),
                                         Colour(0xA020, 40, 50, 60), Colour(0xA030, 70, 80, 90),
                                         // A linear colour beside the 24-bit one is skipped.
                                         Chunk(0xA010, Cat({Chunk(0x0013, Floats({1, 1, 1})), Chunk(0x0011, Bytes{4, 5, 6})})),
                                         Texture("Cars/Body.TGA"), Chunk(0x1234, Bytes{1, 2, 3})}));
  // The stream's constructor takes a pointer to non-const bytes, hence the cast; the block itself
  // is declared const.
  tq7PBinMem stream(const_cast<uint8_t*>(block.data()), uint32(block.size()));
  C3dsChunk top;
  top.OpenTop(&stream);
  ASSERT_TRUE(top.IsValid());
  ASSERT_EQ(C3dsChunk::kMaterial, top.GetId());
  tq7std::vector<CMeshMaterial> list;
  ReadMeshMaterials(list, top);
  // Each name chunk starts a new entry, and whatever follows applies to the newest entry. One
  // block with two names therefore yields two materials.
  ASSERT_EQ(2u, list.size());
  EXPECT_EQ("First", N(list[0].name.GetString()));
  EXPECT_EQ((std::vector<int>{1, 2, 3, 0, 0, 0}), (std::vector<int>{list[0].ambient[0], list[0].ambient[1],
                                                                    list[0].ambient[2], list[0].diffuse[0],
                                                                    list[0].diffuse[1], list[0].diffuse[2]}))
      << "the diffuse colour before the first name is skipped";
  EXPECT_TRUE(list[0].textureFile.IsEmpty());
  EXPECT_EQ("Second", N(list[1].name.GetString()));
  // The ambient colour is 4, 5, 6: the linear colour of 1, 1, 1 comes first in its chunk and must
  // not win over the 24-bit one. The unknown chunk at the end of the block changes nothing.
  EXPECT_EQ((std::vector<int>{4, 5, 6, 40, 50, 60, 70, 80, 90}),
            (std::vector<int>{list[1].ambient[0], list[1].ambient[1], list[1].ambient[2], list[1].diffuse[0],
                              list[1].diffuse[1], list[1].diffuse[2], list[1].specular[0], list[1].specular[1],
                              list[1].specular[2]}));
  EXPECT_STREQ("cars/body.tga", list[1].textureFile.GetString());
  EXPECT_EQ(255, list[1].alpha);
  EXPECT_EQ(-1, list[1].textureHandle);
}

TEST_F(Model3ds, DamagedChunkLengthsEndTheWalk) {
  const Bytes good = Object("Good", Mesh({"Paint"}));
  const Bytes paint = Material("Paint");
  // The last argument overrides the stored length. A chunk header takes 6 bytes, so 0 and 5 are
  // too short even for that, and 100000 runs past the data. The length -6 is 4294967290 unsigned;
  // added to the chunk's start in 32 bits it would wrap to 6 bytes before it, and a walk that
  // trusted it would go backwards.
  const std::vector<Bytes> damaged = {
      Chunk(0x4000, Name("Zero"), 0),
      Chunk(0x4000, Name("Small"), 5),
      Chunk(0x4000, Name("Past"), 100000),
      Chunk(0x1234, Bytes{}, uint32_t(-6)),
  };
  for (size_t k = 0; k < damaged.size(); ++k) {
    // The damaged chunk stands between two good objects. What was read before it must survive,
    // with its material index resolved, while "Later" must not appear, since a wrong length leaves
    // no known place for the next chunk.
    CMeshFile* f = Load(Model(Cat({paint, good, damaged[k], Object("Later", Mesh({"Paint"}))})));
    ASSERT_EQ(1u, f->GetMeshObjects().size()) << k;
    EXPECT_EQ((std::vector<uint32>{0}), Indices(f->GetMeshObjects()[0])) << k;
  }
  // A name without its terminator runs to the end of its chunk.
  Bytes unterminated = Chunk(0x4000, Bytes{'A', 'B', 'C'});
  // The chunk's length is right here, only its name lacks the end mark, so the walk goes on and
  // reaches "Good". The unterminated one holds no mesh and adds no object.
  CMeshFile* f = Load(Model(Cat({unterminated, good})));
  ASSERT_EQ(1u, f->GetMeshObjects().size());
  EXPECT_EQ("Good", N(f->GetMeshObjects()[0].GetName().GetString()));
  // ... or of the stream, when the chunk claims more.
  Bytes cut = Car();
  // Cutting the car in half leaves outer chunks that claim more bytes than there are. Nothing is
  // asserted about the result; the load only has to come back.
  cut.resize(cut.size() / 2);
  Load(cut);
  // A top chunk that is only a header.
  f = Load(Chunk(0x4D4D, {}));
  EXPECT_EQ(0u, f->GetMeshObjects().size());
}

TEST_F(Model3ds, GeometryFollowsTheFaceAndGroupChunks) {
  // Three vertices of a right triangle in the z = 0 plane and a fourth one
  // above; group "A" lists face 1, then face 0, then a face that does not
  // exist; face 2 names vertex 9.
  const Bytes mesh = Chunk(0x4100, Cat({Positions({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}),
                                        TexCoords({0.25f, 0.5f}),
                                        Faces({0, 1, 2, 0, 1, 3, 0, 1, 9},
                                              Cat({Group("A", {1, 0, 7}), Group("B", {2}), Group("C", {0})}))}));
  CMeshFile* f = Load(Model(Cat({Object("O", mesh), Material("B"), Material("A")})));
  ASSERT_EQ(1u, f->GetMeshObjects().size());
  const CMeshObject& o = f->GetMeshObjects()[0];
  EXPECT_EQ(4u, o.GetVertexCount());
  EXPECT_EQ(vec3(0, 0, 1), o.GetDrawPositions()[3]);
  // One texture coordinate for four vertices: the list keeps the length it has in the file and is
  // not padded.
  ASSERT_EQ(1u, o.GetTexCoords().size());
  EXPECT_EQ(0.5f, o.GetTexCoords()[0].y);
  ASSERT_EQ(3u, o.GetGroups().size());
  // Group "A" lists faces 1, 0 and 7; there are three faces, so 7 is dropped and two remain.
  ASSERT_EQ(2u, o.GetGroups()[0].size());
  EXPECT_EQ(3, o.GetGroups()[0][0].v[2]) << "listed order";
  EXPECT_EQ(2, o.GetGroups()[0][1].v[2]);
  EXPECT_EQ(0u, o.GetGroups()[1].size()) << "a face naming a missing vertex is dropped";
  // The file holds "B" before "A", so the groups A, B, C resolve to 1, 0 and none. An emptied
  // group such as "B" still keeps its place and its material, which keeps groups and indices in
  // step.
  EXPECT_EQ((std::vector<uint32>{1, 0, 0xFFFFFFFFu}), Indices(const_cast<CMeshObject&>(o)));
  // Normals: face (0,1,3) has normal (0,-1,0), face (0,1,2) (0,0,1), and
  // group C gives face (0,1,2) again. Vertices 0 and 1 are set by the first
  // face and blended twice; vertex 2 is set by the second face and blended
  // with the same normal; vertex 3 starts equal to its position (0,0,1),
  // that is unset, and takes (0,-1,0).
  ASSERT_EQ(4u, o.GetNormals().size());
  // A blend is the plain average of the old and the new normal, without scaling back to length
  // one. Vertex 0 goes from (0,-1,0) to (0,-0.5,0.5) and then to (0,-0.25,0.75), so the last face
  // counts for half.
  const float h = 0.5f;
  EXPECT_EQ(vec3(0, -h * h, h * h + h), o.GetNormals()[0]);
  EXPECT_EQ(vec3(0, -h * h, h * h + h), o.GetNormals()[1]);
  EXPECT_EQ(vec3(0, 0, 1), o.GetNormals()[2]) << "unset, then (0,0,1) blended with itself";
  EXPECT_EQ(vec3(0, -1, 0), o.GetNormals()[3]);
}

TEST_F(Model3ds, DamagedGeometryChunksAreBounded) {
  // The expected counts follow from the bytes really present. Six floats make 2 vertices whatever
  // the count of 65535 says, and three floats make 1 texture coordinate with the odd float left
  // over. The "face count" row holds one whole face but no group, so it gets no normals: these
  // come from grouped faces only. In "late vertices" face (0,1,5) is dropped because just 3
  // vertices arrive, which leaves 1 face in the group.
  struct Case {
    const char* what;
    Bytes mesh;
    uint32 vertices, uvs, groups, faces;
    bool normals;
  } cases[] = {
      // The counts claim more than the chunk holds.
      {"vertex count", Chunk(0x4100, Chunk(0x4110, Cat({Bytes{0xFF, 0xFF}, Floats({1, 2, 3, 4, 5, 6})}))), 2, 0, 0, 0,
       false},
      {"uv count", Chunk(0x4100, Chunk(0x4140, Cat({Bytes{0xFF, 0xFF}, Floats({1, 2, 3})}))), 0, 1, 0, 0, false},
      {"face count",
       Chunk(0x4100, Cat({Positions({0, 0, 0, 1, 0, 0, 0, 1, 0}), Chunk(0x4120, Bytes{0xFF, 0xFF, 0, 0, 1, 0, 2, 0, 0, 0})})),
       3, 0, 0, 0, false},
      // More uvs than vertices are kept by the reader (the upload ignores them).
      {"extra uvs", Chunk(0x4100, Cat({Positions({0, 0, 0}), TexCoords({0, 0, 1, 1, 2, 2})})), 1, 3, 0, 0, false},
      // Vertices without faces: no normals.
      {"no faces", Chunk(0x4100, Positions({0, 0, 0, 1, 1, 1})), 2, 0, 0, 0, false},
      // Groups before the vertex list are checked once the object is read.
      {"late vertices",
       Chunk(0x4100, Cat({Faces({0, 1, 2, 0, 1, 5}, Group("A", {0, 1})), Positions({0, 0, 0, 1, 0, 0, 0, 1, 0})})), 3, 0,
       1, 1, true},
  };
  for (const Case& c : cases) {
    CMeshFile* f = Load(Model(Object("O", c.mesh)));
    ASSERT_EQ(1u, f->GetMeshObjects().size()) << c.what;
    const CMeshObject& o = f->GetMeshObjects()[0];
    EXPECT_EQ(c.vertices, o.GetVertexCount()) << c.what;
    EXPECT_EQ(c.uvs, o.GetTexCoords().size()) << c.what;
    EXPECT_EQ(c.groups, o.GetGroups().size()) << c.what;
    // Rows without groups have no element 0 to look at.
    if (c.groups) {
      EXPECT_EQ(c.faces, o.GetGroups()[0].size()) << c.what;
    }
    // Normals are either one for each vertex or none at all.
    EXPECT_EQ(c.normals ? c.vertices : 0u, o.GetNormals().size()) << c.what;
  }
}

TEST_F(Model3ds, ColourAndTextureBeforeAnyMaterialAreSkipped) {
  // In the first block the colour and the texture come before the name, when no material exists
  // yet to take them. The second block has no name of its own, so it adds no material and its
  // colour goes to "M".
  CMeshFile* f = Load(Model(Cat({Chunk(0xAFFF, Cat({Colour(0xA010, 9, 9, 9), Texture("a.png"), Chunk(0xA000, Name("M"))})),
                                 Chunk(0xAFFF, Colour(0xA010, 1, 2, 3))})));
  ASSERT_EQ(1u, f->GetMaterialCount());
  CMeshMaterial m;
  ASSERT_EQ(1, f->GetMaterial(0, m));
  EXPECT_TRUE(m.textureFile.IsEmpty());
  EXPECT_EQ((std::vector<int>{1, 2, 3}), (std::vector<int>{m.ambient[0], m.ambient[1], m.ambient[2]}))
      << "a later block applies to the newest material";
}


// The test models of the assimp package read as assimp reads them: names,
// the three 24-bit colours, transparency and texture names.
TEST_F(Model3ds, TestModelsReadAsTheReferenceImporterReadsThem) {
  namespace fs = std::filesystem;
  const fs::path folder = "/usr/share/assimp/models/3DS";
  ASSERT_TRUE(fs::is_directory(folder)) << "assimp-testmodels (scripts/setup)";
  // The process id keeps test runs at the same time out of each other's folder.
  const fs::path work = fs::temp_directory_path() / ("mesh_assimp_" + std::to_string(getpid()));
  fs::create_directories(work);
  // The script is written through a temporary stream, which closes at the end of that statement,
  // so the file is complete before python runs it.
  const std::string script = (work / "materials.py").string();
  // One line per material: name|ambient|diffuse|specular|opacity|texture,
  // colours as bytes; the texture is the first (diffuse) map, the one the
  // car models use.
  std::ofstream(script) << "import json, sys\n"
                           "d = json.load(open(sys.argv[1]))\n"
                           "for m in d.get('materials', []):\n"
                           "  p = {q['key']: q['value'] for q in m['properties'] if q.get('semantic', 0) in (0, 1)}\n"
                           "  c = lambda k: ','.join(str(int(round(v * 255))) for v in p.get(k, [0, 0, 0])[:3])\n"
                           "  print('%s|%s|%s|%s|%.3f|%s' % (p.get('?mat.name', ''), c('$clr.ambient'), "
                           "c('$clr.diffuse'), c('$clr.specular'), p.get('$mat.opacity', 1.0), "
                           "str(p.get('$tex.file', '')).lower()))\n";
  int files = 0, compared = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string ext = entry.path().extension().string();
    for (char& ch : ext) ch = char(std::tolower(ch));
    if (ext != ".3ds") continue;
    ++files;
    const std::string json = (work / (entry.path().stem().string() + ".assjson")).string();
    // The tool's output is discarded; a failure shows in the exit status, which the next line
    // requires to be 0.
    const std::string cmd = "assimp export '" + entry.path().string() + "' '" + json + "' -fassjson >/dev/null 2>&1";
    ASSERT_EQ(0, std::system(cmd.c_str())) << cmd;
    // Keyed by material name, with the whole line as value. emplace keeps the first of two equal
    // names, so the count check below holds only for models whose material names are unique.
    std::map<std::string, std::string> expected;
    FILE* p = popen(("python3 '" + script + "' '" + json + "'").c_str(), "r");
    ASSERT_NE(nullptr, p);
    char line[1024];
    while (fgets(line, sizeof line, p)) {
      std::string l(line);
      while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
      // (A model without materials gets the importer's own default one.)
      if (l.rfind("%%%DEFAULT|", 0) != 0) expected.emplace(l.substr(0, l.find('|')), l);
    }
    pclose(p);

    std::ifstream in(entry.path(), std::ios::binary);
    CMeshFile* f = Load(Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    EXPECT_EQ(expected.size(), size_t(f->GetMaterialCount())) << entry.path();
    for (uint32 i = 0; i < f->GetMaterialCount(); ++i) {
      CMeshMaterial m;
      ASSERT_EQ(1, f->GetMaterial(int32(i), m));
      const std::string name = N(m.name.GetString());
      // Looked up by name, so the two readers may list the materials in different orders.
      auto it = expected.find(name);
      ASSERT_NE(expected.end(), it) << entry.path() << " " << name;
      char mine[1024];
      // Must match the script's format character for character, as the lines are compared as text.
      // The script prints opacity, so the percentage is turned round: 40 % transparency becomes
      // 0.600.
      std::snprintf(mine, sizeof mine, "%s|%d,%d,%d|%d,%d,%d|%d,%d,%d|%.3f|%s", name.c_str(), m.ambient[0],
                    m.ambient[1], m.ambient[2], m.diffuse[0], m.diffuse[1], m.diffuse[2], m.specular[0],
                    m.specular[1], m.specular[2], 1.0 - m.transparency / 100.0, m.textureFile.GetString());
      EXPECT_EQ(it->second, std::string(mine)) << entry.path();
      ++compared;
    }
  }
  fs::remove_all(work);
  // Without these minimums a folder with no models, or models with no materials, would pass with
  // nothing compared.
  EXPECT_GE(files, 9);
  EXPECT_GE(compared, 11);
}

}  // namespace
}  // namespace periphery_test
