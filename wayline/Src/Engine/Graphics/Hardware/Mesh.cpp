/*
 * Reads a 3D model into memory and draws it through the renderer from GL buffers. Load only reads
 * and marks the upload as pending; the next Draw loads the textures and buffers, then issues one
 * call per material group. OnContextReset forgets the GL names and marks the upload again, so the
 * model in memory rebuilds them. Uploads use the drawing positions, while MirrorX changes only the
 * base positions, so a mirrored model shows only after ApplyTransform, and both must run before
 * the upload.
 */
#include "Engine/Graphics/Hardware/Mesh.h"

#include <cstring>

#include "Engine/Graphics/Hardware/OpenGLRenderer.h"
#include "Platform/Files/FileBundle.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace {

// A texture file name that is one plain name (no folder part): only such
// names are looked up in the resource folder.
bool IsPlainName(const tq7PAString& name) {
  const char* s = name.GetString();
  // "." and ".." contain no separator but still name folders, so they are refused here; the loop
  // below also refuses ':' as in "C:car.bmp".
  if (!s || !*s || std::strcmp(s, ".") == 0 || std::strcmp(s, "..") == 0) return false;
  for (; *s; ++s)
    if (*s == '/' || *s == '\\' || *s == ':') return false;
  return true;
}

}  // namespace

CMesh::CMesh(COpenGLRenderer* renderer) : m_pRenderer(renderer) { mat4::SetIdentity(m_transform); }

CMesh::~CMesh() {
  // Without a renderer LoadVBO makes no buffers, so there is nothing to delete.
  if (m_pRenderer) DeleteBuffers();
  delete m_pModel;
}

// Skips kNone, which marks objects and groups without a buffer and names forgotten after a context
// reset. The lists keep their entries.
void CMesh::DeleteBuffers() {
  for (uint32 i = 0; i < m_vertexBuffers.size(); ++i)
    if (m_vertexBuffers[i] != kNone) m_pRenderer->DeleteVBO(m_vertexBuffers[i]);
  for (uint32 i = 0; i < m_indexBuffers.size(); ++i)
    for (uint32 k = 0; k < m_indexBuffers[i].size(); ++k)
      if (m_indexBuffers[i][k] != kNone) m_pRenderer->DeleteVBO(m_indexBuffers[i][k]);
}

bool CMesh::Load(tq7PStream* stream) {
  mat4::SetIdentity(m_transform);
  delete m_pModel;
  m_pModel = new C3dsModel();
  if (!m_pModel) {
    TQ7_RAISE(31, 0, u"Engine/Mesh");
    TQ7_LOG(TQ7_LOG_ERROR, "Load mesh failed: error id %i!", 1);
    return false;
  }
  m_pModel->Load(stream);
  m_uploadPending = true;
  return true;
}

// Negates x in the base positions only; normals and face order stay as read.
void CMesh::MirrorX() {
  if (!m_pModel) return;
  tq7std::vector<C3dsMesh>& meshes = m_pModel->GetMeshObjects();
  for (uint32 i = 0; i < meshes.size(); ++i) {
    tq7std::vector<vec3>& p = meshes[i].GetBasePositions();
    for (uint32 k = 0; k < p.size(); ++k) p[k].x = -p[k].x;
  }
}

// The result is written back over the base positions and m_transform is kept, so a second call
// transforms the points again.
void CMesh::ApplyTransform() {
  if (!m_pModel) return;
  tq7std::vector<C3dsMesh>& meshes = m_pModel->GetMeshObjects();
  for (uint32 i = 0; i < meshes.size(); ++i) {
    tq7std::vector<vec3>& p = meshes[i].GetBasePositions();
    for (uint32 k = 0; k < p.size(); ++k) {
      vec3 out;
      mat4::TransformPoint(out, m_transform, p[k]);
      p[k] = out;
    }
    meshes[i].GetDrawPositions() = p;
  }
}

// The caller seeds each minimum high and each maximum low; without a model or points the seeds
// come back unchanged. Minimum and maximum are tested separately because the first point usually
// has to set both.
void CMesh::GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ, float& maxZ) const {
  if (!m_pModel) return;
  const tq7std::vector<C3dsMesh>& meshes = m_pModel->GetMeshObjects();
  for (uint32 i = 0; i < meshes.size(); ++i) {
    const tq7std::vector<vec3>& p = meshes[i].GetBasePositions();
    for (uint32 k = 0; k < p.size(); ++k) {
      if (p[k].x < minX) minX = p[k].x;
      if (p[k].x > maxX) maxX = p[k].x;
      if (p[k].y < minY) minY = p[k].y;
      if (p[k].y > maxY) maxY = p[k].y;
      if (p[k].z < minZ) minZ = p[k].z;
      if (p[k].z > maxZ) maxZ = p[k].z;
    }
  }
}

// The names belonged to the lost context, so they are forgotten and not deleted: the new context
// may give the same numbers to other objects. The -1 in a texture handle equals kNone once cast to
// uint32.
void CMesh::OnContextReset() {
  if (m_pModel) {
    tq7std::vector<CMeshMaterial>& materials = m_pModel->GetMaterials();
    for (uint32 i = 0; i < materials.size(); ++i) materials[i].textureHandle = -1;
  }
  for (uint32 i = 0; i < m_vertexBuffers.size(); ++i) m_vertexBuffers[i] = kNone;
  for (uint32 i = 0; i < m_indexBuffers.size(); ++i)
    for (uint32 k = 0; k < m_indexBuffers[i].size(); ++k) m_indexBuffers[i][k] = kNone;
  m_uploadPending = true;
}

// The position in kTypes is cast to EImageFileType by LoadTextures, so the order must match that
// enum. "car.png" gives 3, but "car.v2.png" gives -1 because the extension starts at the first
// dot.
int32 CMesh::ImageTypeOf(const tq7PAString& fileName) {
  const int32 dot = fileName.Find('.');
  if (dot < 0) return -1;
  tq7PAString ext = fileName.Mid(uint32(dot));
  ext.MakeUpper();
  static const char* const kTypes[] = {".BMP", ".JPG", ".GIF", ".PNG", ".TGA"};
  for (int32 i = 0; i < 5; ++i)
    if (std::strcmp(ext.GetString(), kTypes[i]) == 0) return i;
  return -1;
}

void CMesh::LoadTextures() {
  if (!m_pModel || !m_pRenderer) return;
  CFileBundle bundle;
  const bool fromBundle = !m_bundlePath.IsEmpty();
  if (fromBundle && !bundle.Open(m_bundlePath.GetString())) return;
  CRenderer::TTextureParam param;
  param.wrapS = param.wrapT = 0;
  tq7std::vector<CMeshMaterial>& materials = m_pModel->GetMaterials();
  for (uint32 i = 0; i < materials.size(); ++i) {
    CMeshMaterial& m = materials[i];
    if (m.textureFile.IsEmpty()) continue;
    const int32 type = ImageTypeOf(m.textureFile);
    // Stays kNone when the type is unknown or the section or name is refused; Draw then paints the
    // material in its ambient colour.
    uint32 id = kNone;
    if (type < 0) {
      TQ7_LOG(TQ7_LOG_ERROR, "3d model texture of unknown type: %s", m.textureFile.GetString());
    } else if (fromBundle) {
      CFileReader* section = bundle.FindSection(m.textureFile.GetString());
      if (section) {
        id = m_pRenderer->LoadTextureFromStream(*section, EImageFileType(type), 32, param, ETO_Mesh);
        // The section reader belongs to this method once found and is released after the texture
        // has been read.
        delete section;
      } else {
        TQ7_LOG(TQ7_LOG_ERROR, "3d model texture load failed. Could not find %s", m.textureFile.GetString());
      }
    } else if (!IsPlainName(m.textureFile)) {
      // The name would lead out of the resource folder.
      TQ7_LOG(TQ7_LOG_ERROR, "3d model texture name refused: %s", m.textureFile.GetString());
    } else {
      id = m_pRenderer->LoadTextureFromFile(tq7PWString(m.textureFile), EImageFileType(type), 32, param, ETO_Mesh);
    }
    m.textureHandle = int32(id);
  }
}

// Keeps m_vertexBuffers[i] and m_indexBuffers[i][g] in step with the model's objects and groups.
// Empty ones get a kNone entry, since Draw finds buffers by the same positions.
void CMesh::LoadVBO() {
  m_vertexBuffers.clear();
  m_indexBuffers.clear();
  if (!m_pModel || !m_pRenderer) return;
  tq7std::vector<float> work;
  tq7std::vector<C3dsMesh>& meshes = m_pModel->GetMeshObjects();
  for (uint32 i = 0; i < meshes.size(); ++i) {
    const C3dsMesh& mesh = meshes[i];
    const uint32 n = mesh.GetVertexCount();
    m_indexBuffers.push_back(tq7std::vector<uint32>());
    if (n == 0) {
      m_vertexBuffers.push_back(kNone);
      continue;
    }
    // Only a warning: the object is still uploaded in full.
    if (n > kMaxPoints) TQ7_LOG(TQ7_LOG_WARNING, "LoadVBO : Car points number %i exceeds 15000!", int32(n));
    // Eight floats a vertex make the 32 bytes of kVertexSize; the array is reused from object to
    // object.
    work.resize(size_t(n) * 8);
    if (work.size() != size_t(n) * 8) {
      TQ7_LOG(TQ7_LOG_ERROR, "LoadVBO : Memory allocation failed!");
      // This object has an index list but no vertex entry yet. Draw stops at the size of
      // m_vertexBuffers, so the objects uploaded before it are still drawn.
      return;
    }
    const tq7std::vector<vec3>& pos = mesh.GetDrawPositions();
    const tq7std::vector<vec3>& nrm = mesh.GetNormals();
    const tq7std::vector<vec2>& uv = mesh.GetTexCoords();
    for (uint32 k = 0; k < n; ++k) {
      float* v = &work[size_t(k) * 8];
      const vec3 p = k < pos.size() ? pos[k] : vec3();
      // An object without faces has no normals: zero ones are uploaded.
      const vec3 q = k < nrm.size() ? nrm[k] : vec3();
      v[0] = p.x, v[1] = p.y, v[2] = p.z;
      v[3] = q.x, v[4] = q.y, v[5] = q.z;
      // Texture coordinates beyond the vertices are ignored.
      v[6] = k < uv.size() ? uv[k].x : 0.0f;
      // Turns the vertical coordinate over: 0.25 is uploaded as 0.75.
      v[7] = k < uv.size() ? 1.0f - uv[k].y : 0.0f;
    }
    m_vertexBuffers.push_back(m_pRenderer->LoadVBO(EVBO_Vertex, work.data(), kVertexSize * n, ETO_Mesh));
    const tq7std::vector<C3dsMesh::TFaceList>& groups = mesh.GetGroups();
    for (uint32 g = 0; g < groups.size(); ++g) {
      const C3dsMesh::TFaceList& faces = groups[g];
      // A face is 6 bytes, three 16-bit indexes, uploaded straight from the model's own list; 12
      // faces make 72 bytes here and 36 indexes in Draw.
      m_indexBuffers.back().push_back(
          faces.empty() ? kNone
                        : m_pRenderer->LoadVBO(EVBO_Index, const_cast<C3dsMesh::TFace*>(faces.data()),
                                               6 * faces.size(), ETO_Mesh));
    }
  }
}

void CMesh::Draw() {
  if (!m_pRenderer || !m_pModel) return;
  if (m_uploadPending) {
    LoadTextures();
    LoadVBO();
    // Cleared even if some textures or buffers failed, so a failed upload is not retried at each
    // frame.
    m_uploadPending = false;
  }
  CSceneMgr* scene = m_pRenderer->GetSceneManager();
  C3DCamera* camera = scene ? scene->GetCamera() : nullptr;
  if (!camera) return;
  mat4 modelView;
  mat4::Multiply(modelView, camera->GetViewMatrix(), m_transform);
  TVBOInfo info;
  info.nFlags = 0x2000;
  // With a vertex buffer these are byte offsets, not addresses: position at 0, normal at 12,
  // texture coordinates at 24. They must match the layout LoadVBO writes.
  info.pPositions = nullptr;
  info.pNormals = reinterpret_cast<const void*>(uintptr_t(12));
  info.pTexCoords = reinterpret_cast<const void*>(uintptr_t(24));
  info.pIndices = nullptr;
  info.nPositionStride = info.nNormalStride = info.nTexCoordStride = kVertexSize;
  const tq7std::vector<C3dsMesh>& meshes = m_pModel->GetMeshObjects();
  const tq7std::vector<CMeshMaterial>& materials = m_pModel->GetMaterials();
  for (uint32 i = 0; i < meshes.size() && i < m_vertexBuffers.size(); ++i) {
    if (m_vertexBuffers[i] == kNone) continue;
    const C3dsMesh& mesh = meshes[i];
    const tq7std::vector<uint32>& indices = mesh.GetMaterialIndices();
    for (uint32 g = 0; g < mesh.GetGroups().size() && g < m_indexBuffers[i].size(); ++g) {
      const uint32 ib = m_indexBuffers[i][g];
      // A group needs an index buffer and a material that exists; the material numbers come from
      // the model, so they are checked before use.
      if (ib == kNone || g >= indices.size() || indices[g] >= materials.size()) continue;
      const CMeshMaterial& m = materials[indices[g]];
      if (uint32(m.textureHandle) != kNone) {
        // Both branches set the colour and the texture state, because the group drawn before may
        // have left the other kind.
        m_pRenderer->SetColor(0xFFFFFFFFu, true);
        m_pRenderer->SetActiveTexture(uint32(m.textureHandle));
        if (!m_pRenderer->ApplyState(PF_Texture)) m_pRenderer->Enable(PF_Texture);
      } else {
        if (m_pRenderer->ApplyState(PF_Texture)) m_pRenderer->Disable(PF_Texture);
        // Packs the ambient colour with red lowest and full alpha: (10, 20, 30) becomes
        // 0xFF1E140A.
        m_pRenderer->SetColor(0xFF000000u | uint32(m.ambient[2]) << 16 | uint32(m.ambient[1]) << 8 | m.ambient[0],
                              true);
      }
      const uint32 faces = mesh.GetGroups()[g].size();
      if (faces == 0) continue;
      m_pRenderer->SetCameraMatrices(camera->GetProjection().m, modelView.m, nullptr);
      m_pRenderer->ApplyMatrices();
      info.nVertices = int32(mesh.GetVertexCount());
      info.nIndices = int32(3 * faces);
      // One interleaved buffer serves all three attributes; only the offsets set above the loop
      // tell them apart.
      info.nPositionBuffer = info.nNormalBuffer = info.nTexCoordBuffer = m_vertexBuffers[i];
      info.nIndexBuffer = ib;
      m_pRenderer->DrawPolygonVBO(info);
    }
  }
}
