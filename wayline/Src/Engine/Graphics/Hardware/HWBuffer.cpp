/*
 * Collects primitives in growing client-side arrays and hands them to the renderer as one batch.
 * Begin sets the operation and options, AddPrimitive copies vertices and generates or re-bases
 * indexes, and Flush or FlushKeep draws and empties the batch. Add is a stricter front end that
 * draws the pending batch before it takes a primitive of another colour or kind. They share
 * m_positionCount, which counts 3 values a stored vertex even in compact mode, so the next vertex
 * goes to slot m_positionCount / 3. Flush also closes the batch, and Add then refuses everything
 * until the next Begin.
 */
#include "Engine/Graphics/Hardware/HWBuffer.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstring>

#include "Engine/Graphics/Hardware/OpenGLRenderer.h"
#include "Platform/System.h"

namespace {

// Grows one array to `values` elements of `size` bytes; a failed growth
// frees it and leaves capacity 0.
template <typename T>
bool Regrow(T*& array, uint32& capacity, uint32 values) {
  void* p = TQ7Realloc(array, values * uint32(sizeof(T)));
  if (!p) {
    // The old block is still held after a failed growth, so it is released before the pointer is
    // dropped.
    TQ7Free(array);
    array = nullptr;
    capacity = 0;
    return false;
  }
  array = static_cast<T*>(p);
  capacity = values;
  return true;
}

// Rounds to fixed point: 12.5 at scale 8 gives 100. The scaled value must fit 16 bits, so at scale
// 8 coordinates have to stay within about ±4095.
int16 Compact(float v, float scale) { return int16(std::lround(double(v) * scale)); }

}  // namespace

CHWBuffer::CHWBuffer(CRenderer* renderer) : m_pRenderer(renderer) { m_valid = GrowStep(); }

CHWBuffer::~CHWBuffer() {
  TQ7Free(m_pPositions);
  TQ7Free(m_pTexture);
  TQ7Free(m_pNormals);
  TQ7Free(m_pIndexes);
  TQ7Free(m_pColours);
}

bool CHWBuffer::Grow() {
  // A step refused at the 15000-vertex limit leaves the arrays usable; only
  // an array that could not be had makes the buffer invalid.
  const bool grown = GrowStep();
  // Validity is read from the pointers because Regrow nulls the array that it could not grow.
  m_valid = m_pPositions && m_pTexture && m_pNormals && m_pIndexes && m_pColours;
  return grown;
}

bool CHWBuffer::GrowStep() {
  // The vertex limit goes 0, 5000, 10000, 15000 and the index capacity 0, 15006, 30006, 45006, so
  // the fourth step is refused before any array is touched.
  if (m_vertexLimit + kGrowVertices > kMaxVertices || m_indexCap + 15000 > 65535) return false;
  bool ok = Regrow(m_pPositions, m_positionCap, m_positionCap + 15000);
  // Regrow stands left of && so that each array is still tried after an earlier one has failed.
  // Texture and colour arrays get room for 5002 vertices a step, so checking the position capacity
  // covers them too.
  ok = Regrow(m_pTexture, m_textureCap, m_textureCap + 10004) && ok;
  ok = Regrow(m_pNormals, m_normalCap, m_normalCap + 15000) && ok;
  ok = Regrow(m_pIndexes, m_indexCap, m_indexCap == 0 ? 15006 : (m_indexCap + 15000) & 0xFFFF) && ok;
  ok = Regrow(m_pColours, m_colourCap, m_colourCap + 5002) && ok;
  if (!ok) return false;
  m_vertexLimit += kGrowVertices;
  return true;
}

// Leaves the operation, colour and callbacks alone, which is what lets FlushKeep go on with the
// same batch settings.
void CHWBuffer::Empty() {
  m_indexCount = 0;
  m_vertexCount = 0;
  m_positionCount = 0;
  m_hasNormals = m_hasTexture = false;
  m_indexStatus = -1;
}

void CHWBuffer::Begin(int32 operation, bool perVertexColours, TBind bind, bool compactTexture,
                      bool compactPositions) {
  if (!m_valid) return;
  // Vertices still pending are dropped here, not drawn; a caller that wants them must flush first.
  Empty();
  m_operation = operation;
  m_perVertexColours = perVertexColours;
  m_bind = bind;
  m_compactTexture = compactTexture;
  m_compactPositions = compactPositions;
  m_userBind = nullptr;
  m_bindUser = nullptr;
  m_option = 0;
  m_colour = m_pRenderer ? m_pRenderer->GetColorWord() : 0;
}

void CHWBuffer::Begin(int32 mode, TBindCallback bind, void* user, int32 option) {
  // Strips of the polygon path are joined into a batch of triangles.
  Begin(mode == GL_TRIANGLE_STRIP ? GL_TRIANGLES : mode, false, nullptr, false, false);
  if (!m_valid) return;
  // Set after the inner Begin, which clears the callback, its argument and the option.
  m_userBind = bind;
  m_bindUser = user;
  m_option = option;
}

// Const, with a mutable record, so that GetBatch can refresh it too. In compact mode 4 vertices
// have m_positionCount 12 and are reported as 8 values.
void CHWBuffer::SyncBatch() const {
  m_batch.pPositions = m_pPositions;
  m_batch.pTexCoords = m_pTexture;
  m_batch.pNormals = m_pNormals;
  m_batch.pIndices = m_pIndexes;
  m_batch.pColors = reinterpret_cast<uint8*>(m_pColours);
  m_batch.nIndices = m_indexCount;
  // The renderer counts 2 values a vertex for compact positions.
  m_batch.nPositionValues = m_compactPositions ? m_positionCount / 3 * 2 : m_positionCount;
  m_batch.nPrimitive = m_operation == GL_TRIANGLE_INDEX ? GL_TRIANGLES
                       : m_operation == GL_LINE_INDEX   ? GL_LINES
                                                        : uint32(m_operation);
  m_batch.nColor = m_colour;
  m_batch.bVertexColors = m_perVertexColours;
  m_batch.bNormals = m_hasNormals;
  m_batch.bTexCoords = m_hasTexture;
  m_batch.bTexCoords16 = m_compactTexture;
  m_batch.bPositions16 = m_compactPositions;
}

bool CHWBuffer::Draw() {
  if (m_positionCount <= 0) return true;
  // Both callbacks run before SyncBatch, so the record reflects the buffer as they leave it.
  if (m_bind) m_bind(this);
  if (m_userBind) m_userBind(m_bindUser);
  SyncBatch();
  return m_pRenderer ? static_cast<COpenGLRenderer*>(m_pRenderer)->DrawHWBuffer(m_batch) : true;
}

// The batch is emptied and closed even when drawing fails; the result only reports it.
bool CHWBuffer::Flush() {
  if (!m_valid) return false;
  const bool ok = m_operation == 0 || Draw();
  Empty();
  m_operation = 0;
  return ok;
}

int32 CHWBuffer::FlushKeep() {
  if (!m_valid) return 0;
  // The draw result is ignored: the vertices are dropped either way, and -1 says only that the
  // buffer is valid.
  Draw();
  Empty();
  return -1;
}

// Has no bounds check: AddPrimitive reserves the room before it writes an index.
void CHWBuffer::Index(uint16 v) { m_pIndexes[m_indexCount++] = v; }

// Works in order: fix the batch's kind, make room, write the indexes, then copy the vertices with
// their joining copies. The counts advance only at the end, so the steps between can all use
// m_positionCount as the start of this primitive.
int32 CHWBuffer::AddPrimitive(const float* positions, const float* texture, const uint16* indexes,
                              const uint32* colours, int32 vertexCount, int32 indexCount, int32 op,
                              const float* normals, uint32 colour) {
  if (!m_valid || vertexCount <= 0 || vertexCount > kMaxVertices || indexCount < 0) return 0;
  const bool joined = op == GL_TRIANGLE_STRIP && m_operation == GL_TRIANGLES && !indexes;
  // Indexes that this add generates.
  auto generated = [&]() -> int32 {
    // These counts must match what the switch further down writes, since they are its only
    // capacity check. Five strip vertices give 9 triangle indexes or 18 line indexes; a line loop
    // of 4 gives 8.
    if (indexes) return indexCount;
    switch (m_operation) {
      case GL_TRIANGLE_STRIP:
      case GL_TRIANGLES:
        return 0;
      case GL_TRIANGLE_INDEX:
        return vertexCount >= 3 ? 3 * (vertexCount - 2) : 0;
      case GL_LINE_INDEX:
        return vertexCount >= 3 ? 6 * (vertexCount - 2) : 0;
      default:
        return op == GL_LINE_STRIP ? 2 * (vertexCount - 1) : op == GL_LINE_LOOP ? 2 * vertexCount : vertexCount;
    }
  };
  // Joining copies: the last vertex repeated, and in a batch that holds
  // strips already the first one once, or twice when that keeps the strip
  // on an even vertex so that its triangles keep their winding.
  auto lead = [&]() -> int32 {
    // Evaluated anew at each use, because a flush in the room loop empties the batch and no
    // leading copy is needed then. A strip of 4 is stored as 5 vertices, so the next gets 1 copy
    // and starts at slot 6; after a strip of 3, stored as 4, it gets 2 and also starts at 6.
    if (!joined || m_positionCount == 0) return 0;
    return (m_positionCount / 3) % 2 == 0 ? 2 : 1;
  };
  if (m_indexStatus == -1 || m_positionCount == 0) {
    // The first primitive decides whether the batch takes caller indexes. Add flushes before the
    // kind changes, so the asserts below concern direct callers.
    m_indexStatus = indexes ? 1 : 0;
  } else if (!m_indexStatus && indexes) {
    TQ7_ASSERT_TEXT(false, "m_nIndexesStatus||!pI");
  } else if (m_indexStatus && !indexes) {
    TQ7_ASSERT_TEXT(false, "!m_nIndexesStatus||pI");
  }
  // Room for the positions, then for the indexes; a full batch is drawn
  // and the add goes on into the empty buffer.
  for (int pass = 0; pass < 2; ++pass) {
    for (;;) {
      const int32 extras = joined ? lead() + 1 : 0;
      const uint32 needed = pass == 0 ? uint32(m_positionCount + 3 * (vertexCount + extras))
                                      : uint32(m_indexCount + generated());
      const uint32& cap = pass == 0 ? m_positionCap : m_indexCap;
      if (needed <= cap) break;
      if (Grow()) continue;
      if (!m_valid) return 0;
      // An empty batch at full size still cannot hold it, so flushing would loop for ever. A
      // joined strip of 15000 vertices ends here: with its trailing copy it needs 45003 values and
      // the capacity is 45000.
      if (m_positionCount == 0 && m_indexCount == 0) return 0;
      FlushKeep();
      // FlushKeep has reset the status to -1, so this primitive's kind is recorded again.
      m_indexStatus = indexes ? 1 : 0;
    }
  }
  const int32 front = lead();
  const int32 back = joined ? 1 : 0;
  // Slot of the primitive's first real vertex, past the leading copies; all its indexes are
  // relative to it.
  const uint16 b = uint16(m_positionCount / 3 + front);
  if (indexes) {
    const bool fits = ((m_operation == GL_TRIANGLES || m_operation == GL_TRIANGLE_INDEX) && op == GL_TRIANGLES) ||
                      (m_operation == GL_LINES && op == GL_LINES) ||
                      (m_operation == GL_TRIANGLE_STRIP && op == GL_TRIANGLE_STRIP);
    TQ7_ASSERT_TEXT(fits,
                    "((m_nOperation==GL_TRIANGLES||m_nOperation==GL_TRIANGLE_INDEX) && oper==GL_TRIANGLES) || "
                    "(m_nOperation==GL_LINES && oper==GL_LINES) || "
                    "(m_nOperation==GL_TRIANGLE_STRIP && oper==GL_TRIANGLE_STRIP)");
    // With 10 vertices stored, the caller's index 2 becomes 12. At most 15000 vertices are held,
    // so the indexes of stored vertices fit 16 bits.
    for (int32 i = 0; i < indexCount; ++i) Index(uint16(indexes[i] + b));
  } else {
    switch (m_operation) {
      case GL_TRIANGLE_STRIP:
        break;
      case GL_TRIANGLES:
        TQ7_ASSERT_TEXT(op == GL_TRIANGLE_STRIP, "oper == GL_TRIANGLE_STRIP");
        break;
      case GL_TRIANGLE_INDEX:
      case GL_LINE_INDEX: {
        TQ7_ASSERT_TEXT(op == GL_TRIANGLE_STRIP || op == GL_TRIANGLE_FAN,
                        "oper == GL_TRIANGLE_STRIP || oper == GL_TRIANGLE_FAN");
        const bool fan = op == GL_TRIANGLE_FAN;
        // Odd strip triangles swap their first two vertices to keep the winding: 4 vertices give
        // (0,1,2) and (2,1,3). A fan gives (0,1,2) and (0,2,3).
        for (int32 k = 0; k + 2 < vertexCount; ++k) {
          uint16 t0, t1, t2;
          if (fan) {
            t0 = b;
            t1 = uint16(b + k + 1);
            t2 = uint16(b + k + 2);
          } else if (k % 2 == 0) {
            t0 = uint16(b + k);
            t1 = uint16(b + k + 1);
            t2 = uint16(b + k + 2);
          } else {
            t0 = uint16(b + k + 1);
            t1 = uint16(b + k);
            t2 = uint16(b + k + 2);
          }
          if (m_operation == GL_TRIANGLE_INDEX) {
            Index(t0), Index(t1), Index(t2);
          } else if (fan) {
            // Each triangle is outlined on its own, so an edge shared by two triangles is emitted
            // twice.
            Index(t0), Index(t1), Index(t1), Index(t2), Index(t2), Index(t0);
          } else {
            // The edges of the strip's triangle k in its vertex order.
            const uint16 a = uint16(b + k), c = uint16(b + k + 1), d = uint16(b + k + 2);
            Index(a), Index(c), Index(c), Index(d), Index(d), Index(a);
          }
        }
        break;
      }
      default:
        if (op == GL_LINES) {
          for (int32 i = 0; i < vertexCount; ++i) Index(uint16(b + i));
        } else if (op == GL_LINE_STRIP || op == GL_LINE_LOOP) {
          // Segments run from the later vertex to the earlier: 3 vertices give 1,0,2,1, and a loop
          // adds 0,2 to close it.
          for (int32 i = 0; i + 1 < vertexCount; ++i) Index(uint16(b + i + 1)), Index(uint16(b + i));
          if (op == GL_LINE_LOOP) Index(b), Index(uint16(b + vertexCount - 1));
        } else {
          TQ7_ASSERT_TEXT(false, "oper==GL_LINES || oper==GL_LINE_STRIP || oper == GL_LINE_LOOP");
        }
        break;
    }
  }
  // Vertex data: copies of the first vertex before, of the last after.
  const int32 v0 = m_positionCount / 3;
  const int32 total = front + vertexCount + back;
  // Maps a stored slot to its source vertex. With 2 leading copies, 4 vertices and 1 trailing
  // copy, slots 0 to 6 read 0,0,0,1,2,3,3.
  auto source = [&](int32 j) { return j < front ? 0 : j >= front + vertexCount ? vertexCount - 1 : j - front; };
  m_supplied = nullptr;
  if (!positions) {
    TQ7_ASSERT_TEXT(!m_compactPositions, "!m_bIncompleteInfo");
    // The caller writes here, after the leading copies. The pointer holds only until the arrays
    // grow or the batch is flushed, and the next add without positions overwrites m_lead and
    // m_trail, so FinishJoin must come first.
    m_supplied = m_pPositions + 3 * (v0 + front);
    m_lead = front;
    m_trail = back;
  } else if (m_compactPositions) {
    // Reuses the float array as pairs of int16, so z is dropped and the offset is 2 values a
    // vertex, not 3.
    int16* p = reinterpret_cast<int16*>(m_pPositions);
    for (int32 j = 0; j < total; ++j) {
      const float* s = positions + 3 * source(j);
      p[2 * (v0 + j)] = Compact(s[0], 8.f);
      p[2 * (v0 + j) + 1] = Compact(s[1], 8.f);
    }
  } else {
    for (int32 j = 0; j < total; ++j) std::memcpy(m_pPositions + 3 * (v0 + j), positions + 3 * source(j), 12);
  }
  if (texture) {
    if (m_compactTexture) {
      int16* t = reinterpret_cast<int16*>(m_pTexture);
      for (int32 j = 0; j < total; ++j) {
        // Maps 1.0 to 32767 and 0.5 to 16384; coordinates must lie within -1 to 1 to fit.
        t[2 * (v0 + j)] = Compact(texture[2 * source(j)], 32767.f);
        t[2 * (v0 + j) + 1] = Compact(texture[2 * source(j) + 1], 32767.f);
      }
    } else {
      for (int32 j = 0; j < total; ++j) std::memcpy(m_pTexture + 2 * (v0 + j), texture + 2 * source(j), 8);
    }
    m_hasTexture = true;
  }
  if (normals) {
    for (int32 j = 0; j < total; ++j) std::memcpy(m_pNormals + 3 * (v0 + j), normals + 3 * source(j), 12);
    m_hasNormals = true;
  }
  if (m_perVertexColours) {
    for (int32 j = 0; j < total; ++j) m_pColours[v0 + j] = colours ? colours[source(j)] : colour;
  }
  // Supplied positions are counted before the caller has written them, so they must be filled in
  // before the next draw.
  m_positionCount += 3 * total;
  m_vertexCount += vertexCount;
  return 1;
}

int32 CHWBuffer::Add(const float* positions, const float* texCoords, const uint16* indices, const uint8* colors,
                     int32 nVertices, int32 nIndices, uint32 primitive, const float* normals, uint32 color,
                     float** deferredOut) {
  // A refusal leaves the batch as it was; vertex colours and normals are left to the caller
  // because a batch here has one flat colour.
  if (m_operation == 0 || colors || normals || nVertices <= 0) return 0;
  const bool strip = primitive == GL_TRIANGLE_STRIP && !indices;
  const bool tris = primitive == GL_TRIANGLES && indices;
  if (!strip && !tris) return 0;
  if (m_positionCount > 0 &&
      (m_indexStatus != (indices ? 1 : 0) || color != m_colour || (texCoords != nullptr) != m_hasTexture)) {
    FlushKeep();
  }
  // The colour may change only while the batch is empty, since it applies to all its vertices at
  // the draw.
  if (m_positionCount == 0) m_colour = color;
  if (AddPrimitive(positions, texCoords, indices, nullptr, nVertices, nIndices, int32(primitive), nullptr, color) != 1)
    return 0;
  if (deferredOut) *deferredOut = m_supplied;
  return 1;
}

void CHWBuffer::FinishJoin(float* first, int32 nVertices) {
  if (!first) return;
  // Fills the leading slots backwards from first; with m_lead 2 these are first - 3 and first - 6.
  // nVertices must be the count given to the add, or the trailing copy lands in the wrong slot.
  for (int32 k = 1; k <= m_lead; ++k) std::memcpy(first - 3 * k, first, 12);
  if (m_trail) std::memcpy(first + 3 * nVertices, first + 3 * (nVertices - 1), 12);
}

