/*
 * Reads a 3DS model by walking nested chunks with cursors that share one stream. Load goes from
 * the top chunk through the editor chunk to objects and materials, and links the two by name once
 * everything is read. Each level's loop lets a handler read as much of a chunk as it wants, since
 * Next seeks to the chunk's end. Because the stream position is shared, a chunk's leading data
 * must be read before its children are opened. Damaged input shortens lists or ends a level early;
 * no error is reported.
 */
#include "Platform/Periphery/Mesh3ds.h"

#include <algorithm>
#include <cmath>

#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

void C3dsChunk::ReadHeader() {
  // Taken before the header is read, because the length counts from the header's first byte: a
  // chunk at 100 with length 30 ends at 130 and its content begins at 106.
  m_start = int64(m_pStream->GetPosition());
  uint16 id = 0;
  int32 length = 0;
  if (!m_pStream->ReadUInt16(&id) || !m_pStream->ReadInt32(&length)) {
    m_id = 0;
    m_start = m_end = m_limit;  // nothing more on this level
    return;
  }
  m_id = id;
  m_end = m_start + length;
}

void C3dsChunk::OpenTop(tq7PStream* stream) {
  m_pStream = stream;
  stream->SeekToBegin();
  m_limit = int64(stream->GetSize());
  ReadHeader();
}

// The stream must already stand behind the parent's header and any name or list that precedes the
// children; nothing here seeks there. The parent's end becomes the limit for the whole level.
void C3dsChunk::OpenFirstChild(const C3dsChunk& parent) {
  m_pStream = parent.m_pStream;
  m_limit = parent.m_end;
  ReadHeader();
}

void C3dsChunk::Next() {
  // The seek is absolute, so it does not matter how far a handler or a nested cursor moved the
  // stream. A failed seek ends the level.
  if (!IsValid() || !m_pStream->Seek(m_end, 0)) {
    m_start = m_end = m_limit;
    return;
  }
  ReadHeader();
}

bool C3dsChunk::IsValid() const {
  // The minimum size also guarantees that Next moves forward, so a zero or negative length cannot
  // make a walk loop.
  return m_start >= 0 && m_start < m_limit && m_end >= m_start + kHeaderSize && m_end <= m_limit;
}

void C3dsChunk::ReadName(tq7PAString& out) {
  out.SetLength(0);
  uint8 c = 0;
  // The position is tested before the read, so an unterminated name does not consume the first
  // byte of the following chunk.
  while (int64(m_pStream->GetPosition()) < m_end && m_pStream->ReadUInt8(&c) && c != 0)
    out.AppendChar(char(c));
}

namespace {

void ReadColour(C3dsChunk& parent, uint8 out[3]) {
  C3dsChunk c;
  for (c.OpenFirstChild(parent); c.IsValid(); c.Next()) {
    if (c.GetId() == C3dsChunk::kColour24) {
      uint8 rgb[3];
      if (c.GetStream()->Read(rgb, 3) == 3) {
        out[0] = rgb[0];
        out[1] = rgb[1];
        out[2] = rgb[2];
      }
      // The first colour chunk decides, even when it is cut short; out then keeps its earlier
      // value.
      return;
    }
  }
}

void ReadTransparency(C3dsChunk& parent, CMeshMaterial& m) {
  C3dsChunk c;
  for (c.OpenFirstChild(parent); c.IsValid(); c.Next()) {
    float percent = 0;
    if (c.GetId() == C3dsChunk::kPercentFloat) {
      if (!c.GetStream()->ReadFloat(&percent)) return;
    } else if (c.GetId() == C3dsChunk::kPercentInt) {
      uint16 p = 0;
      if (!c.GetStream()->ReadUInt16(&p)) return;
      percent = float(p);
    } else {
      continue;
    }
    // Percentages outside 0..100 (damaged or downloaded models) are taken
    // as the nearest limit, one that is not a number as 0.
    if (!(percent > 0.0f)) percent = 0.0f;
    if (percent > 100.0f) percent = 100.0f;
    m.transparency = percent;
    // Opacity runs against the percentage, with the fraction cut off: 0 gives 255, 40 gives 153,
    // 50 gives 127 and 100 gives 0. The limits applied above keep the result within a byte.
    m.alpha = uint8(int32(255.0f - 2.55f * percent));
    return;
  }
}

void ReadTexture(C3dsChunk& parent, CMeshMaterial& m) {
  C3dsChunk c;
  for (c.OpenFirstChild(parent); c.IsValid(); c.Next()) {
    if (c.GetId() == C3dsChunk::kTextureFile) {
      c.ReadName(m.textureFile);
      m.textureFile.MakeLower();
      return;
    }
  }
}

}  // namespace

void ReadMeshMaterials(tq7std::vector<CMeshMaterial>& materials, C3dsChunk& chunk) {
  C3dsChunk c;
  for (c.OpenFirstChild(chunk); c.IsValid(); c.Next()) {
    const uint16 id = c.GetId();
    if (id == C3dsChunk::kMaterialName) {
      tq7PAString name;
      c.ReadName(name);
      materials.push_back(CMeshMaterial(tq7PWString(name)));
      continue;
    }
    // back() needs an element, so property chunks met before any material name are skipped.
    if (materials.empty()) continue;
    CMeshMaterial& m = materials.back();
    switch (id) {
      case C3dsChunk::kAmbient: ReadColour(c, m.ambient); break;
      case C3dsChunk::kDiffuse: ReadColour(c, m.diffuse); break;
      case C3dsChunk::kSpecular: ReadColour(c, m.specular); break;
      case C3dsChunk::kTransparency: ReadTransparency(c, m); break;
      case C3dsChunk::kTextureMap: ReadTexture(c, m); break;
      default: break;
    }
  }
}

namespace {

enum : uint16 { kPositions = 0x4110, kFaces = 0x4120, kTexCoords = 0x4140 };

// The count word of a list chunk, bounded by the items that fit in the
// rest of the chunk.
uint32 ReadCount(C3dsChunk& c, uint32 itemSize) {
  uint16 n = 0;
  if (!c.GetStream()->ReadUInt16(&n)) return 0;
  // Signed, because reading the count itself may already have passed the end of a very short
  // chunk.
  const int64 left = c.GetEnd() - int64(c.GetStream()->GetPosition());
  if (left <= 0) return 0;
  // A count of 1000 for 12-byte items with 120 bytes left gives 10, so a damaged count cannot
  // cause a large allocation.
  return uint32(std::min<int64>(int64(n), left / int64(itemSize)));
}

}  // namespace

CMeshObject::CMeshObject(const tq7PWString& name, C3dsChunk& meshChunk) : m_name(name) {
  bool faces = false;
  C3dsChunk c;
  for (c.OpenFirstChild(meshChunk); c.IsValid(); c.Next()) {
    switch (c.GetId()) {
      case kPositions: ReadPositions(c); break;
      case kFaces:
        ReadFaces(c);
        faces = true;
        break;
      case kTexCoords: ReadTexCoords(c); break;
      default: break;
    }
  }
  // Checked once the whole object is read: the vertex list may follow the
  // faces.
  DropBadFaces();
  // Must come after the bad faces are dropped, because ComputeNormals uses the vertex numbers as
  // indices without testing them.
  if (faces) ComputeNormals();
}

void CMeshObject::ReadPositions(C3dsChunk& c) {
  const uint32 n = ReadCount(c, 12);
  m_base.resize(n);
  for (uint32 i = 0; i < n; ++i) {
    float v[3] = {0, 0, 0};
    if (c.GetStream()->Read(v, 12) != 12) {
      // Only the vertices read completely are kept; the drawing positions below are copied from
      // the shortened list.
      m_base.resize(i);
      break;
    }
    m_base[i] = vec3(v[0], v[1], v[2]);
  }
  m_draw = m_base;
}

void CMeshObject::ReadFaces(C3dsChunk& c) {
  const uint32 n = ReadCount(c, 8);
  m_faces.clear();
  m_faces.reserve(n);
  for (uint32 i = 0; i < n; ++i) {
    uint16 v[4];
    if (c.GetStream()->Read(v, 8) != 8) break;
    // The fourth word of the 8-byte record is read only to reach the next face.
    TFace f = {{v[0], v[1], v[2]}};
    m_faces.push_back(f);
  }
  // The material groups follow the face records directly, so the stream already stands at the
  // first of them.
  C3dsChunk g;
  for (g.OpenFirstChild(c); g.IsValid(); g.Next()) {
    if (g.GetId() != C3dsChunk::kMeshMaterialGroup) continue;
    tq7PAString material;
    g.ReadName(material);
    m_materialNames.push_back(tq7PWString(material));
    // Pushed together with the name, even if the group turns out empty, so that name k, group k
    // and later material index k belong together.
    m_groups.push_back(TFaceList());
    TFaceList& group = m_groups.back();
    const uint32 count = ReadCount(g, 2);
    for (uint32 k = 0; k < count; ++k) {
      uint16 face = 0;
      if (!g.GetStream()->ReadUInt16(&face)) break;
      // Face numbers beyond the faces actually read are skipped.
      if (face < m_faces.size()) group.push_back(m_faces[face]);
    }
  }
  m_faces.clear();
}

void CMeshObject::ReadTexCoords(C3dsChunk& c) {
  const uint32 n = ReadCount(c, 8);
  m_uv.resize(n);
  for (uint32 i = 0; i < n; ++i) {
    float v[2] = {0, 0};
    if (c.GetStream()->Read(v, 8) != 8) {
      m_uv.resize(i);
      break;
    }
    m_uv[i] = vec2(v[0], v[1]);
  }
}

void CMeshObject::DropBadFaces() {
  const uint32 n = m_base.size();
  for (uint32 g = 0; g < m_groups.size(); ++g) {
    TFaceList& list = m_groups[g];
    uint32 kept = 0;
    for (uint32 i = 0; i < list.size(); ++i) {
      const TFace& f = list[i];
      // Compacts in place: kept never exceeds i, so no unread face is overwritten. If the second
      // of three faces is bad, the third moves to slot 1 and the size becomes 2.
      if (f.v[0] < n && f.v[1] < n && f.v[2] < n) list[kept++] = f;
    }
    list.resize(kept);
  }
}

void CMeshObject::ComputeNormals() {
  if (m_draw.empty() || m_groups.empty()) return;
  m_normals = m_draw;
  for (uint32 g = 0; g < m_groups.size(); ++g) {
    const TFaceList& list = m_groups[g];
    for (uint32 i = 0; i < list.size(); ++i) {
      const TFace& f = list[i];
      const vec3& a = m_draw[f.v[0]];
      vec3 nrm = vec3::Cross(m_draw[f.v[1]] - a, m_draw[f.v[2]] - a);
      const float len = std::sqrt(vec3::Dot(nrm, nrm));
      // A face without area has a zero cross product and stays a zero vector instead of being
      // divided by zero.
      if (len > 0) nrm = nrm * (1.0f / len);
      for (int k = 0; k < 3; ++k) {
        vec3& out = m_normals[f.v[k]];
        // Later faces weigh more, and the blend is not normalised again: (0,0,1) followed by
        // (1,0,0) gives (0.5,0,0.5).
        out = out == m_draw[f.v[k]] ? nrm : (out + nrm) * 0.5f;
      }
    }
  }
}

CMeshFile::~CMeshFile() {
  m_objects.clear();
  m_materials.clear();
  m_lights.clear();
}

void CMeshFile::Load(tq7PStream* stream) {
  C3dsChunk top;
  top.OpenTop(stream);
  if (top.IsValid()) {
    C3dsChunk c;
    for (c.OpenFirstChild(top); c.IsValid(); c.Next())
      if (c.GetId() == C3dsChunk::kEditor) ReadEditor(c);
  }
  // Left until the end because a material may follow the objects that name it.
  ResolveMaterials();
}

void CMeshFile::ReadEditor(C3dsChunk& editor) {
  C3dsChunk c;
  for (c.OpenFirstChild(editor); c.IsValid(); c.Next()) {
    if (c.GetId() == C3dsChunk::kObject)
      ReadObject(c);
    else if (c.GetId() == C3dsChunk::kMaterial)
      ReadMeshMaterials(m_materials, c);
  }
}

void CMeshFile::ReadObject(C3dsChunk& object) {
  tq7PAString narrow;
  // Must be read first: the sub-chunks begin right behind the name's terminating 0.
  object.ReadName(narrow);
  tq7PWString name(narrow);
  C3dsChunk c;
  for (c.OpenFirstChild(object); c.IsValid(); c.Next()) {
    if (c.GetId() == C3dsChunk::kLight) {
      m_lights.Add(this, name, c);
    } else if (c.GetId() == C3dsChunk::kTriangleMesh) {
      CMeshObject mesh(name, c);
      m_objects.push_back(mesh);
    }
  }
}

void CMeshFile::ResolveMaterials() {
  for (uint32 i = 0; i < m_objects.size(); ++i) {
    CMeshObject& o = m_objects[i];
    o.GetMaterialIndices().clear();
    tq7std::vector<tq7PWString>& names = o.GetMaterialNames();
    // An unknown name's -1 is stored as the largest uint32; cast back to int32 it is -1 again,
    // which GetMaterial refuses.
    for (uint32 k = 0; k < names.size(); ++k) o.GetMaterialIndices().push_back(uint32(FindMaterial(names[k])));
  }
}

int32 CMeshFile::GetMaterial(int32 index, CMeshMaterial& out) const {
  if (index < 0 || uint32(index) >= m_materials.size()) return 0;
  out = m_materials[uint32(index)];
  return 1;
}

int32 CMeshFile::FindMaterial(const tq7PWString& name) const {
  for (uint32 i = 0; i < m_materials.size(); ++i)
    if (TQ7StrCmp(m_materials[i].name.GetString(), name.GetString()) == 0) return int32(i);
  return -1;
}
