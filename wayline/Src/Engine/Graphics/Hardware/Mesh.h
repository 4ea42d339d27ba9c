// A textured 3D model drawn into the map (the car of the following-car
// view): read from a 3DS chunk stream, kept in memory, uploaded lazily into
// GL vertex and index buffers and textures through the renderer, and drawn
// one indexed triangle call per material group.
#pragma once
#include "Engine/Graphics/OpenGLStatus.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Matrix.h"
#include "Platform/Periphery/Mesh3ds.h"
#include "Platform/stl/vector.h"

class COpenGLRenderer;
class tq7PStream;

typedef CMeshFile C3dsModel;
typedef CMeshObject C3dsMesh;
typedef CMeshMaterial C3dsMaterial;

class CMesh : public tq7Alloc, public IOpenGLStatus {
 public:
  enum : uint32 { kNone = 0xFFFFFFFFu };
  enum { kVertexSize = 32, kMaxPoints = 15000 };

  // renderer may be null (a model that is only read, never drawn).
  explicit CMesh(COpenGLRenderer* renderer = nullptr);
  ~CMesh() override;
  CMesh(const CMesh&) = delete;
  CMesh& operator=(const CMesh&) = delete;

  // Reads the model; false (soft error 31) only when no model record can be
  // made. The transform becomes the identity.
  bool Load(tq7PStream* stream);
  // Textures come from this file bundle's sections; empty: from the
  // resource folder.
  void SetBundlePath(const tq7PWString& path) { m_bundlePath = path; }
  void MirrorX();
  // Bakes the transform into the base positions and copies them to the
  // drawing positions (normals stay as read).
  void ApplyTransform();
  // Widens the caller's seeded box by every base position.
  void GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ, float& maxZ) const;
  // Uploads what is pending, then one draw call per material group with the
  // camera's matrices and model-view = view x transform.
  void Draw();
  void OnContextReset() override;

  mat4& GetTransform() { return m_transform; }
  C3dsModel* GetModel() const { return m_pModel; }
  const tq7std::vector<uint32>& GetVertexBuffers() const { return m_vertexBuffers; }
  const tq7std::vector<tq7std::vector<uint32>>& GetIndexBuffers() const { return m_indexBuffers; }
  bool IsUploadPending() const { return m_uploadPending; }

  // The image type of a texture file name from its first '.', -1 for none
  // of the known kinds.
  static int32 ImageTypeOf(const tq7PAString& fileName);

 private:
  void LoadTextures();
  void LoadVBO();
  void DeleteBuffers();

  COpenGLRenderer* m_pRenderer;
  C3dsModel* m_pModel = nullptr;
  mat4 m_transform;
  tq7std::vector<uint32> m_vertexBuffers;
  tq7std::vector<tq7std::vector<uint32>> m_indexBuffers;
  bool m_uploadPending = true;
  tq7PWString m_bundlePath;
};
