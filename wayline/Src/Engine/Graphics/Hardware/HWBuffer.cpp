#include "Engine/Graphics/Hardware/HWBuffer.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "Engine/Graphics/Hardware/OpenGLRenderer.h"

CHWBuffer::~CHWBuffer() {
  TQ7Free(m_batch.pPositions);
  TQ7Free(m_batch.pTexCoords);
  TQ7Free(m_batch.pIndices);
}

int32 CHWBuffer::Init() {
  if (m_batch.pPositions) return 1;
  m_batch.pPositions = static_cast<float*>(TQ7Alloc(kMaxVertices * 3 * sizeof(float)));
  m_batch.pTexCoords = static_cast<float*>(TQ7Alloc(kMaxVertices * 2 * sizeof(float)));
  m_batch.pIndices = static_cast<uint16*>(TQ7Alloc(kMaxIndices * sizeof(uint16)));
  return m_batch.pPositions && m_batch.pTexCoords && m_batch.pIndices ? 1 : 0;
}

void CHWBuffer::Begin(int32 mode) { Begin(mode, nullptr, nullptr, 0); }

void CHWBuffer::Begin(int32 mode, TBindCallback bind, void* user, int32 option) {
  if (!m_batch.pPositions) return;
  m_bind = bind;
  m_bindUser = user;
  m_option = option;
  m_mode = mode;
  m_batch.nIndices = 0;
  m_batch.nPositionValues = 0;
  m_batch.bTexCoords = false;
  m_batch.nPrimitive = mode == 5 ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
  m_batch.nColor = m_pRenderer->GetColorWord();
}

bool CHWBuffer::Flush() {
  bool ok = true;
  if (m_mode != 0 && m_batch.nPositionValues > 0 && m_bind) m_bind(m_bindUser);
  if (m_mode != 0 && m_batch.nPositionValues > 0) ok = static_cast<COpenGLRenderer*>(m_pRenderer)->DrawHWBuffer(m_batch);
  m_mode = 0;
  m_batch.nIndices = 0;
  m_batch.nPositionValues = 0;
  return ok;
}

void CHWBuffer::Restart() {
  const int32 mode = m_mode;
  TBindCallback bind = m_bind;
  void* user = m_bindUser;
  const int32 option = m_option;
  Flush();
  Begin(mode, bind, user, option);
}

int32 CHWBuffer::Add(const float* positions, const float* texCoords, const uint16* indices, const uint8* colors,
                     int32 nVertices, int32 nIndices, uint32 primitive, const float* normals, uint32 color,
                     float** deferredOut) {
  if (m_mode == 0 || colors || normals || nVertices <= 0) return 0;
  const bool strip = primitive == GL_TRIANGLE_STRIP && !indices;
  const bool tris = primitive == GL_TRIANGLES && indices;
  if (!strip && !tris) return 0;
  if (m_batch.nPositionValues > 0) {
    // A batch holds one kind of primitive, one colour and texture
    // coordinates for all vertices or none; else it is drawn first.
    const bool sameKind = (strip ? GL_TRIANGLE_STRIP : GL_TRIANGLES) == m_batch.nPrimitive &&
                          (m_batch.nPrimitive == GL_TRIANGLE_STRIP ? m_batch.nIndices == 0 : true);
    if (!sameKind || color != m_batch.nColor || (texCoords != nullptr) != m_batch.bTexCoords) {
      Restart();
    }
  }
  if (m_batch.nPositionValues == 0) {
    m_batch.nPrimitive = strip ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
    m_batch.nColor = color;
    m_batch.bTexCoords = texCoords != nullptr;
  }
  int32 used = m_batch.nPositionValues / 3;
  // Strips are joined by degenerate triangles: every strip ends with a copy
  // of its last vertex, and one that follows another starts with copies of
  // its first vertex, one or two so that its own triangles keep their
  // winding (even start index).
  const int32 lead = strip && used > 0 ? (used % 2 == 0 ? 2 : 1) : 0;
  const int32 trail = strip ? 1 : 0;
  const int32 need = nVertices + lead + trail;
  if (used + need > kMaxVertices || m_batch.nIndices + nIndices > kMaxIndices) {
    if (used == 0) return 0;
    Restart();
    return Add(positions, texCoords, indices, colors, nVertices, nIndices, primitive, normals, color, deferredOut);
  }
  float* first = m_batch.pPositions + 3 * (used + lead);
  m_lead = lead;
  m_trail = trail;
  if (positions) std::memcpy(first, positions, size_t(nVertices) * 12);
  if (texCoords) {
    float* t = m_batch.pTexCoords + 2 * (used + lead);
    std::memcpy(t, texCoords, size_t(nVertices) * 8);
    for (int32 k = 1; k <= lead; ++k) std::memcpy(t - 2 * k, texCoords, 8);
    if (trail) std::memcpy(t + 2 * nVertices, texCoords + 2 * (nVertices - 1), 8);
  }
  for (int32 i = 0; i < nIndices; ++i) m_batch.pIndices[m_batch.nIndices + i] = uint16(indices[i] + used);
  m_batch.nIndices += nIndices;
  m_batch.nPositionValues += 3 * need;
  if (deferredOut) *deferredOut = positions ? nullptr : first;
  if (positions) FinishJoin(first, nVertices);
  return 1;
}

void CHWBuffer::FinishJoin(float* first, int32 nVertices) {
  for (int32 k = 1; k <= m_lead; ++k) std::memcpy(first - 3 * k, first, 12);
  if (m_trail) std::memcpy(first + 3 * nVertices, first + 3 * (nVertices - 1), 12);
}

CVBOThread::~CVBOThread() { Quit(); }

void CVBOThread::Run() {
  while (IsRunning()) {
    m_wake.Wait(0);
  }
}

void CVBOThread::Quit() {
  Terminate();
  m_wake.Post();
  WaitForEnd(5000);
}
