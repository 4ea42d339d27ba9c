// 3DS car models: a chunk cursor over the model stream, the materials and
// the triangle-mesh objects with their material indices resolved.
#pragma once
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/Streams/Stream.h"
#include "Platform/stl/vector.h"

// One chunk of a 3DS stream: id, start and end, and the end of the chunk
// that encloses it (the stream size for the top chunk).
class C3dsChunk {
 public:
  enum : uint16 {
    kEditor = 0x3D3D,
    kObject = 0x4000,
    kTriangleMesh = 0x4100,
    kMeshMaterialGroup = 0x4130,
    kLight = 0x4600,
    kMaterial = 0xAFFF,
    kMaterialName = 0xA000,
    kAmbient = 0xA010,
    kDiffuse = 0xA020,
    kSpecular = 0xA030,
    kTransparency = 0xA050,
    kTextureMap = 0xA200,
    kTextureFile = 0xA300,
    kColour24 = 0x0011,
    kPercentInt = 0x0030,
    kPercentFloat = 0x0031,
  };
  enum { kHeaderSize = 6 };

  // The first chunk of the stream (the stream is rewound).
  void OpenTop(tq7PStream* stream);
  // The first sub-chunk, read at the stream's current position.
  void OpenFirstChild(const C3dsChunk& parent);
  // The next chunk of the same level.
  void Next();
  // False ends the walk of a level: also for a chunk shorter than its
  // header or reaching past the enclosing chunk, whose successor could not
  // be found.
  bool IsValid() const;
  uint16 GetId() const { return m_id; }
  int64 GetStart() const { return m_start; }
  int64 GetEnd() const { return m_end; }
  tq7PStream* GetStream() const { return m_pStream; }
  // A 0-terminated narrow name at the stream's position; stops at the end
  // of the chunk or of the stream.
  void ReadName(tq7PAString& out);

 private:
  void ReadHeader();

  tq7PStream* m_pStream = nullptr;
  int64 m_limit = 0;
  uint16 m_id = 0;
  int64 m_start = -1;
  int64 m_end = -1;
};

struct CMeshMaterial {
  CMeshMaterial() {}
  explicit CMeshMaterial(const tq7PWString& n) : name(n) {}

  tq7PWString name;
  tq7PAString textureFile;  // lower-cased; empty without a texture
  uint8 ambient[3] = {0, 0, 0};
  uint8 alpha = 255;
  uint8 diffuse[3] = {0, 0, 0};
  uint8 specular[3] = {0, 0, 0};
  float transparency = 0;  // percent
  int32 textureHandle = -1;
};

// Appends a material for each name in the material chunk and fills the
// last one from the sub-chunks that follow its name.
void ReadMeshMaterials(tq7std::vector<CMeshMaterial>& materials, C3dsChunk& chunk);

// A triangle-mesh object (one 0x4100 chunk): its name, its vertices
// (base positions, drawing positions, normals, texture coordinates), its
// material groups with their faces and the names of the materials they use,
// resolved to material indices.
//
// Faces are read from the face chunk; each material group (0x4130, a child
// of the face chunk) holds copies of the faces it lists. Faces in no group
// are dropped. A face that names a vertex the object does not have is
// dropped from every group; counts are bounded by their chunk.
class CMeshObject {
 public:
  struct TFace {
    uint16 v[3];
  };
  typedef tq7std::vector<TFace> TFaceList;

  CMeshObject() {}
  CMeshObject(const tq7PWString& name, C3dsChunk& meshChunk);

  const tq7PWString& GetName() const { return m_name; }
  tq7std::vector<tq7PWString>& GetMaterialNames() { return m_materialNames; }
  tq7std::vector<uint32>& GetMaterialIndices() { return m_materialIndices; }
  const tq7std::vector<tq7PWString>& GetMaterialNames() const { return m_materialNames; }
  const tq7std::vector<uint32>& GetMaterialIndices() const { return m_materialIndices; }

  uint32 GetVertexCount() const { return m_base.size(); }
  tq7std::vector<vec3>& GetBasePositions() { return m_base; }
  const tq7std::vector<vec3>& GetBasePositions() const { return m_base; }
  tq7std::vector<vec3>& GetDrawPositions() { return m_draw; }
  const tq7std::vector<vec3>& GetDrawPositions() const { return m_draw; }
  // One per vertex once computed; empty for an object without positions or
  // without material groups.
  const tq7std::vector<vec3>& GetNormals() const { return m_normals; }
  const tq7std::vector<vec2>& GetTexCoords() const { return m_uv; }
  // One face list per material group, in the order of the group names.
  const tq7std::vector<TFaceList>& GetGroups() const { return m_groups; }

  // Start the normals as the drawing positions (a normal equal to its
  // vertex's position counts as unset); every face of every group sets
  // its vertices' unset normals to the face normal and blends set ones
  // half and half with it.
  void ComputeNormals();

 private:
  void ReadPositions(C3dsChunk& c);
  void ReadFaces(C3dsChunk& c);
  void ReadTexCoords(C3dsChunk& c);
  void DropBadFaces();

  tq7PWString m_name;
  tq7std::vector<tq7PWString> m_materialNames;
  tq7std::vector<uint32> m_materialIndices;
  tq7std::vector<vec3> m_base;
  tq7std::vector<vec3> m_draw;
  tq7std::vector<vec3> m_normals;
  tq7std::vector<vec2> m_uv;
  tq7std::vector<TFaceList> m_groups;
  TFaceList m_faces;  // read, then handed out to the groups and emptied
};

class CMeshFile;

// The lights of a model; lights are recognised and not kept.
class CMeshLightList : public tq7std::vector<tq7PWString> {
 public:
  void Add(CMeshFile* /*file*/, const tq7PWString& /*name*/, C3dsChunk& /*chunk*/) {}
};

// The model of a 3DS stream: its triangle-mesh objects and materials in file
// order (lights are recognised and not kept).
class CMeshFile : public tq7Alloc {
 public:
  CMeshFile() {}
  ~CMeshFile();

  void Load(tq7PStream* stream);
  tq7std::vector<CMeshObject>& GetMeshObjects() { return m_objects; }
  const tq7std::vector<CMeshObject>& GetMeshObjects() const { return m_objects; }
  tq7std::vector<CMeshMaterial>& GetMaterials() { return m_materials; }
  const CMeshLightList& GetLights() const { return m_lights; }
  uint32 GetMaterialCount() const { return m_materials.size(); }
  // 1 with material index copied into out; 0 for an index out of range.
  int32 GetMaterial(int32 index, CMeshMaterial& out) const;
  // The first material of that name, -1 when none.
  int32 FindMaterial(const tq7PWString& name) const;

 private:
  void ReadEditor(C3dsChunk& editor);
  void ReadObject(C3dsChunk& object);
  void ResolveMaterials();

  CMeshLightList m_lights;
  tq7std::vector<CMeshMaterial> m_materials;
  tq7std::vector<CMeshObject> m_objects;
};
