// Textured 3D models: a 3DS model written by the test is read, uploaded to
// buffer objects once per context and drawn one call per material group on
// llvmpipe; pixels, GL calls and log lines are checked.
#include <png.h>

#include <cmath>

#include "../Periphery/model_writer.h"
#include "Engine/Graphics/Hardware/Mesh.h"
#include "Platform/Streams/MemStream.h"
#include "graphics_fixture.h"

using testing_graphics::GraphicsTest;
using testing_support::GLRecorder;
using namespace model_writer;

namespace {

// libpng calls this with each run of encoded bytes. The io pointer is the vector handed to
// png_set_write_fn, so runs are appended in the order they are produced.
void PngAppend(png_structp png, png_bytep d, png_size_t n) {
  auto* b = static_cast<Bytes*>(png_get_io_ptr(png));
  b->insert(b->end(), d, d + n);
}
// The bytes go straight into the vector, so there is nothing to flush.
void PngNoFlush(png_structp) {}

// A 4 x 4 PNG of one colour.
Bytes SolidPng(uint8_t r, uint8_t g, uint8_t b) {
  // Its address is held by the write struct until png_destroy_write_struct, so it has to outlive
  // that struct.
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, PngAppend, PngNoFlush);
  png_set_IHDR(png, info, 4, 4, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Four pixels of three bytes; pixel 2, for example, fills bytes 6 to 8. The same row is written
  // for all four lines.
  uint8_t row[12];
  for (int x = 0; x < 4; ++x) row[3 * x] = r, row[3 * x + 1] = g, row[3 * x + 2] = b;
  for (int y = 0; y < 4; ++y) png_write_row(png, row);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Two squares side by side (left x -0.8..0, right 0..0.8, y -0.8..0.8) and a
// strip above them (y 0.85..0.95) whose face is in no material group. With
// the identity camera the model's x and y are clip coordinates.
Bytes Squares(const std::string& left, const std::string& right, const Bytes& materials) {
  // Eleven points: 0-3 left, 4-7 right, 8-10 the strip. The points on x = 0 are there twice
  // because the left square ends at u = 1 where the right one starts at u = 0. Texture coordinates
  // cover only the first eight points. Of the five faces, 0 and 1 go to the left group, 2 and 3 to
  // the right one, and face 4 to neither.
  const Bytes mesh = Chunk(0x4100, Cat({Positions({-0.8f, -0.8f, 0, 0, -0.8f, 0, 0, 0.8f, 0, -0.8f, 0.8f, 0,  //
                                                   0, -0.8f, 0, 0.8f, -0.8f, 0, 0.8f, 0.8f, 0, 0, 0.8f, 0,     //
                                                   -0.8f, 0.85f, 0, 0.8f, 0.85f, 0, 0, 0.95f, 0}),
                                        TexCoords({0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1}),
                                        Faces({0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10},
                                              Cat({Group(left, {0, 1}), Group(right, {2, 3})}))}));
  return Model(Cat({Object("Squares", mesh), materials}));
}

// Gives each test a renderer over a grey background, a temporary resource folder with green
// textures, and one mesh at a time. LoadMesh parses a model from memory; Frame draws it and reads
// the pixels back.
class MeshTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    // This grey is what the tests expect wherever the mesh draws nothing.
    water.Show(scene, 0xFF808080u);
    MakeRenderer();
    namespace fs = std::filesystem;
    root = fs::path(::testing::TempDir()) / "mesh_res";
    fs::create_directories(root / "Data" / "Res");
    WriteFile("green.png", SolidPng(0, 255, 0));
    fs::create_directories(root / "Data" / "Res" / "sub");
    // This file really exists, so a refusal of "sub/green.png" comes from the name and not from a
    // missing file.
    WriteFile("sub/green.png", SolidPng(0, 255, 0));
    const std::string r = root.string();
    std::u16string wroot(r.begin(), r.end());
    tq7PSystem::Get()->SetPaths(wroot.c_str(), uint32(wroot.size()), false, nullptr, 0, false);
    // Looks a name up exactly as given: if the file exists the name is appended to the folder and
    // 1 returned, otherwise the folder is left alone and 0 returned.
    tq7PSystem::SetFindFileHandler([](tq7PWString& folder, const wchar* name) -> int32 {
      tq7PAString f(static_cast<const wchar*>(folder)), n(name);
      if (!std::filesystem::exists(std::string(f.GetString()) + n.GetString())) return 0;
      folder.Append(name);
      return 1;
    });
  }
  void TearDown() override {
    // The mesh was built on the renderer's pointer and queues its buffers for deletion there, so
    // it goes before the base class tears down.
    mesh.reset();
    // The handler is static and would otherwise stay in place for later tests.
    tq7PSystem::SetFindFileHandler(nullptr);
    GraphicsTest::TearDown();
  }
  // An ofstream creates the file but no directories, so a subfolder has to be made before a name
  // such as "sub/green.png" is written.
  void WriteFile(const std::string& name, const Bytes& b) {
    std::ofstream(root / "Data" / "Res" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  // The check is not fatal, so the mesh is returned even if the load failed. A further call
  // replaces the previous mesh.
  CMesh& LoadMesh(const Bytes& bytes) {
    data = bytes;
    tq7PBinMem s(data.data(), uint32(data.size()));
    mesh.reset(new CMesh(renderer.get()));
    EXPECT_TRUE(mesh->Load(&s));
    return *mesh;
  }
  // BeginFrame also carries out buffer deletions queued since the last frame.
  void Frame() {
    renderer->BeginFrame();
    mesh->Draw();
    Read();
  }
  // Compares the four 8-bit channels, alpha included, with a tolerance of 2: 0xFF0000FF matches
  // 0xFD0200FF but not 0xFF0300FF.
  static bool Near(uint32 a, uint32 b) {
    for (int s = 0; s < 32; s += 8)
      if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 2) return false;
    return true;
  }

  std::filesystem::path root;
  Bytes data;
  std::unique_ptr<CMesh> mesh;
};

// The texture is named "Green.PNG" while the file is "green.png". With the exact lookup above, a
// case-sensitive file system finds it only if the mesh lowers the name first.
const Bytes kRedAndTextured = Cat({Material("Red", Colour(0xA010, 255, 0, 0)), Material("Tex", Texture("Green.PNG"))});

TEST_F(MeshTest, GroupsDrawWithTheirMaterialsOnceUploaded) {
  LoadMesh(Squares("Red", "Tex", kRedAndTextured));
  // Installed after the load and before the first draw, so the uploads counted below are those
  // made by drawing.
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  Frame();
  EXPECT_TRUE(Near(0xFF0000FFu, At(W / 4, H / 2))) << std::hex << At(W / 4, H / 2);
  EXPECT_TRUE(Near(0xFF00FF00u, At(3 * W / 4, H / 2))) << std::hex << At(3 * W / 4, H / 2);
  // The strip's face belongs to no group.
  EXPECT_EQ(0xFF808080u, At(W / 2, 1));
  // One vertex buffer of 32 bytes per vertex, one index buffer per group.
  EXPECT_EQ(1, GLRecorder::Get().Count("glBufferData(34962,352,"));
  // 34963 is GL_ELEMENT_ARRAY_BUFFER; two faces of three 16-bit indices make 12 bytes. The vertex
  // buffer above is 11 points of 32 bytes, 352.
  EXPECT_EQ(2, GLRecorder::Get().Count("glBufferData(34963,12,"));
  // Mode 4 is GL_TRIANGLES and type 5123 GL_UNSIGNED_SHORT, six indices per group from the start
  // of its own buffer.
  EXPECT_EQ(2, GLRecorder::Get().Count("glDrawElements(4,6,5123,0)"));
  EXPECT_GE(GLRecorder::Get().Count("glVertexAttribPointer"), 3);
  for (const std::string& c : GLRecorder::Get().Matching("glVertexAttribPointer"))
    EXPECT_NE(std::string::npos, c.find(",32,")) << c;
  EXPECT_EQ(1, GLRecorder::Get().Count("glTexImage2D"));

  // Later frames only bind and draw.
  GLRecorder::Get().Clear();
  Frame();
  EXPECT_EQ(0, GLRecorder::Get().Count("glBufferData"));
  EXPECT_EQ(0, GLRecorder::Get().Count("glTexImage2D"));
  EXPECT_EQ(2, GLRecorder::Get().Count("glDrawElements("));
  EXPECT_TRUE(Near(0xFF00FF00u, At(3 * W / 4, H / 2)));
}

TEST_F(MeshTest, ALostContextIsRebuiltAtTheNextDraw) {
  LoadMesh(Squares("Red", "Tex", kRedAndTextured));
  // Registration is how the mesh hears of ResetContext below.
  renderer->RegisterObserver(mesh.get());
  Frame();
  ASSERT_FALSE(mesh->IsUploadPending());
  // The host lost its context and made a new one.
  context.reset();
  gl.reset();  // its display is terminated before the new one starts
  gl.reset(new testing_support::HeadlessGL(W, H));
  ASSERT_TRUE(gl->ok()) << gl->error();
  context.reset(new testing_graphics::HeadlessContext(gl.get()));
  scene.SetGLContext(context.get());
  ASSERT_TRUE(context->Create(0));
  // Until here the mesh holds names from the dead context. The reset turns them into kNone and -1,
  // which makes the next draw upload again.
  ASSERT_TRUE(renderer->ResetContext());
  EXPECT_TRUE(mesh->IsUploadPending());
  EXPECT_EQ(CMesh::kNone, mesh->GetVertexBuffers()[0]);
  // Index 1 is "Tex", the second material and the only one with a texture.
  EXPECT_EQ(-1, mesh->GetModel()->GetMaterials()[1].textureHandle);
  ASSERT_TRUE(renderer->InitRenderingAPI());
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  Frame();
  EXPECT_EQ(3, GLRecorder::Get().Count("glBufferData("));
  EXPECT_EQ(1, GLRecorder::Get().Count("glTexImage2D"));
  EXPECT_TRUE(Near(0xFF0000FFu, At(W / 4, H / 2)));
  EXPECT_TRUE(Near(0xFF00FF00u, At(3 * W / 4, H / 2)));
  // The renderer was given a plain pointer, so it is withdrawn before TearDown destroys the mesh.
  renderer->UnregisterObserver(mesh.get());
}

TEST_F(MeshTest, MaterialsWithoutUsableTexturesDrawTheirAmbientColour) {
  struct Case {
    Bytes material;
    uint32 left;
    // Null means the log is not checked for this case, not that it must be empty.
    const char* logged;
  } cases[] = {
      // No ambient chunk: black.
      {Material("M"), 0xFF000000u, nullptr},
      {Material("M", Cat({Colour(0xA010, 0, 0, 255), Texture("body.paint.jpg")})), 0xFFFF0000u,
       "3d model texture of unknown type: body.paint.jpg"},
      // Its extension starts at the first dot.
      {Material("M", Cat({Colour(0xA010, 0, 0, 255), Texture("../green.png")})), 0xFFFF0000u,
       "3d model texture of unknown type: ../green.png"},
      // Only plain names are looked up in the resource folder.
      {Material("M", Cat({Colour(0xA010, 0, 0, 255), Texture("sub/green.png")})), 0xFFFF0000u,
       "3d model texture name refused: sub/green.png"},
      {Material("M", Cat({Colour(0xA010, 0, 0, 255), Texture("missing.png")})), 0xFFFF0000u, nullptr},
      // An ambient colour other than 24-bit bytes leaves it unset.
      {Material("M", Chunk(0xA010, Chunk(0x0010, Floats({1, 1, 1})))), 0xFF000000u, nullptr},
  };
  for (const Case& c : cases) {
    // Earlier cases log similar lines; clearing them makes the count of 1 belong to this case.
    log->lines.clear();
    LoadMesh(Squares("M", "None", c.material));
    Frame();
    EXPECT_EQ(c.left, At(W / 4, H / 2)) << std::hex << At(W / 4, H / 2);
    // A group naming no material is not drawn.
    EXPECT_EQ(0xFF808080u, At(3 * W / 4, H / 2));
    if (c.logged) {
      EXPECT_EQ(1, log->Count(c.logged));
    }
  }
}

TEST_F(MeshTest, ImageTypeComesFromTheFirstDot) {
  // Case is ignored, and an unlisted ending such as "jpeg" gives -1. "body.paint.jpg" fails
  // because its ending reads as "paint.jpg".
  const std::pair<const char*, int32> cases[] = {{"a.bmp", 0},  {"a.JPG", 1},          {"x.gif", 2},
                                                 {"p.png", 3},  {"t.tga", 4},          {"body.paint.jpg", -1},
                                                 {"noext", -1}, {"pic.jpeg", -1},      {".png", 3}};
  for (auto& c : cases) EXPECT_EQ(c.second, CMesh::ImageTypeOf(tq7PAString(c.first))) << c.first;
}

TEST_F(MeshTest, ManyPointsWarnOnceAndStillDraw) {
  // 15001 vertices; two faces of a quad over the left half use the last four.
  const int n = 15001;
  Bytes pos;
  Put16(pos, uint16_t(n));
  // The other 14997 points stay at the origin and no face uses them.
  std::vector<float> xyz(size_t(n) * 3, 0.0f);
  const float quad[12] = {-0.8f, -0.8f, 0, 0, -0.8f, 0, 0, 0.8f, 0, -0.8f, 0.8f, 0};
  std::memcpy(&xyz[size_t(n - 4) * 3], quad, sizeof quad);
  const size_t at = pos.size();
  // The chunk is a 16-bit count followed by three floats per point: 2 + 15001 * 12 = 180014 bytes.
  pos.resize(at + xyz.size() * 4);
  std::memcpy(pos.data() + at, xyz.data(), xyz.size() * 4);
  // Indices 14997 to 15000, which still fit the 16-bit face indices.
  const uint16_t a = n - 4, b = n - 3, c = n - 2, d = n - 1;
  const Bytes model = Model(Cat({Object("Big", Chunk(0x4100, Cat({Chunk(0x4110, pos),
                                                                   Faces({a, b, c, a, c, d}, Group("Red", {0, 1}))}))),
                                 Material("Red", Colour(0xA010, 255, 0, 0))}));
  LoadMesh(model);
  Frame();
  EXPECT_EQ(1, log->Count("LoadVBO : Car points number 15001 exceeds 15000!"));
  EXPECT_TRUE(Near(0xFF0000FFu, At(W / 4, H / 2)));
  Frame();
  // The log was not cleared, so a count of 1 covers both frames.
  EXPECT_EQ(1, log->Count("exceeds 15000"));
}

TEST_F(MeshTest, MirrorAndTransformMoveThePositionsNotTheNormals) {
  CMesh& m = LoadMesh(Squares("Red", "Tex", kRedAndTextured));
  const C3dsMesh& o = m.GetModel()->GetMeshObjects()[0];
  ASSERT_EQ(11u, o.GetNormals().size());
  const std::vector<vec3> normals(o.GetNormals().begin(), o.GetNormals().end());
  // Each square runs counter-clockwise in the z = 0 plane, so its normals point along +z.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(vec3(0, 0, 1), normals[k]) << k;

  float box[6] = {0, 0, 0, 0, 0, 0};
  m.MirrorX();
  m.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
  EXPECT_FLOAT_EQ(-0.8f, box[0]);
  EXPECT_FLOAT_EQ(0.8f, box[1]);
  EXPECT_FLOAT_EQ(0.95f, box[3]);
  // The box is symmetric in x and cannot show the mirroring; the first point's change from -0.8 to
  // 0.8 does.
  EXPECT_FLOAT_EQ(0.8f, o.GetBasePositions()[0].x);
  EXPECT_FLOAT_EQ(-0.8f, o.GetDrawPositions()[0].x) << "drawing positions wait for ApplyTransform";

  mat4::Translate(m.GetTransform(), vec3(0, 0, 5), false);
  m.ApplyTransform();
  EXPECT_EQ(vec3(0.8f, -0.8f, 5), o.GetDrawPositions()[0]);
  EXPECT_EQ(normals, std::vector<vec3>(o.GetNormals().begin(), o.GetNormals().end()));
  // Minima start high and maxima low, so that a result of 5 has to come from the model. Starting
  // at 0 could hide the minimum if the call only widens the box.
  float z[6] = {100, -100, 100, -100, 100, -100};
  m.GetBoundingBox(z[0], z[1], z[2], z[3], z[4], z[5]);
  EXPECT_FLOAT_EQ(5, z[4]);
  EXPECT_FLOAT_EQ(5, z[5]);
}

TEST_F(MeshTest, TheTransformPlacesTheModel) {
  CMesh& m = LoadMesh(Squares("Red", "Tex", kRedAndTextured));
  // Half size, moved right by half the screen: the red square now covers
  // the centre-right, the left quarter is empty.
  mat4::Translate(m.GetTransform(), vec3(0.5f, 0, 0), false);
  // Scaling acts on the points first, then the shift: x becomes 0.5 * x + 0.5. Red moves from
  // -0.8..0 to 0.1..0.5 and green from 0..0.8 to 0.5..0.9. ApplyTransform is not called; Draw
  // takes the matrix into account itself.
  mat4::Scale(m.GetTransform(), vec3(0.5f, 0.5f, 0.5f), false);
  Frame();
  EXPECT_EQ(0xFF808080u, At(W / 4, H / 2));
  EXPECT_TRUE(Near(0xFF0000FFu, At(W / 2 + 4, H / 2))) << std::hex << At(W / 2 + 4, H / 2);
  // Clip x = 0.5, at 3 * W / 4, is now the edge between the squares; four pixels further is inside
  // the green one.
  EXPECT_TRUE(Near(0xFF00FF00u, At(3 * W / 4 + 4, H / 2)));
}

TEST_F(MeshTest, DestroyingTheMeshQueuesItsBuffers) {
  LoadMesh(Squares("Red", "Tex", kRedAndTextured));
  Frame();
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  mesh.reset();
  EXPECT_EQ(0, GLRecorder::Get().Count("glDeleteBuffers")) << "deletions wait for the next frame";
  renderer->BeginFrame();
  // One vertex and two index buffers, each deleted by a call of its own.
  EXPECT_EQ(3, GLRecorder::Get().Count("glDeleteBuffers"));
}

TEST_F(MeshTest, ALoadWithoutMemoryIsRefused) {
  Bytes bytes = Squares("Red", "Tex", kRedAndTextured);
  tq7PBinMem s(bytes.data(), uint32(bytes.size()));
  CMesh m;
  // In place only around Load, so the model bytes and the stream are made beforehand with the
  // ordinary heap.
  testing_platform::FailingHeap::Install(1);
  EXPECT_FALSE(m.Load(&s));
  testing_platform::FailingHeap::Remove();
  tq7PException* e = tq7PException::GetLast();
  // A missing exception counts as 0 and fails the check instead of dereferencing null.
  EXPECT_EQ(31, e ? e->type : 0);
  EXPECT_EQ(1, log->Count("Load mesh failed: error id 1!"));
  EXPECT_EQ(nullptr, m.GetModel());
  // The same mesh and stream are used again without rewinding, so this also checks that the failed
  // load left both fit for another try.
  EXPECT_TRUE(m.Load(&s));
  EXPECT_EQ(1u, m.GetModel()->GetMeshObjects().size());
}

}  // namespace
