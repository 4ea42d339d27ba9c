/*
 * Opens up to three FreeType faces, maps characters to cache slots through range tables, and
 * measures or draws text with them. LoadFont has to succeed first; SelectFont then sets m_current
 * and the regular record m_fallback, and FindGlyph picks between the two for measuring and drawing
 * alike. The records live in m_cache and their pages are filled on first use. The faces are shared
 * state: size and transform stay as the last caller left them, so code that loads a glyph sets
 * both beforehand. The Bidi variants reorder the text and hand it to the plain ones.
 */
#include "Platform/Text/FontRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_STROKER_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstring>
#include <unistd.h>

#include "Platform/DString.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/System.h"
#include "Platform/Text/BidiParser.h"

namespace {
// a * b / c rounded to the nearest; 0 when c is 0.
long MulDiv(long a, long b, long c) {
  if (c == 0) return 0;
  return long(std::llround(double(a) * double(b) / double(c)));
}

void* FtAlloc(FT_Memory, long size) { return size > 0 ? TQ7Alloc(uint32(size)) : nullptr; }
void FtFree(FT_Memory, void* block) {
  if (block) TQ7Free(block);
}
void* FtRealloc(FT_Memory, long, long newSize, void* block) {
  return TQ7Realloc(block, uint32(newSize > 0 ? newSize : 0));
}

// The cast cuts towards zero after half is added on the side of the sign, so opposite offsets keep
// equal lengths: 1.5 becomes 2 and -1.5 becomes -2.
inline long RoundAway(float v) { return long(v < 0 ? v - 0.5f : v + 0.5f); }

// A character of a text: narrow texts hold signed bytes.
inline wchar CharAt(const void* text, bool narrow, int32 i) {
  if (narrow) return wchar(int16(static_cast<const int8*>(text)[i]));
  return static_cast<const wchar*>(text)[i];
}
int32 LengthOf(const void* text, bool narrow) {
  int32 n = 0;
  while (CharAt(text, narrow, n)) ++n;
  return n;
}

// Blends (or with copy, writes) a coverage bitmap into the image.
void DrawCoverage(tq7POffscreen& img, const FT_Bitmap& bm, int32 left, int32 top, const recti& clip,
                  const uint8 c[4], bool copy) {
  const int32 depth = img.GetColorDepth();
  const int32 bpp = depth / 8;
  const uint32 ca = c[3];
  // Alpha 0 takes the same path as 255, so a colour given without an alpha byte still draws,
  // weighted by coverage alone.
  const bool plain = ca == 0 || ca == 255;
  for (uint32 r = 0; r < bm.rows; ++r) {
    const int32 y = top + int32(r);
    if (y < clip.top || y >= clip.bottom || y < 0 || y >= img.GetHeight()) continue;
    const uint8* cov = bm.buffer + int64(r) * bm.pitch;
    uint8* row = img.GetBits() + int64(y) * img.GetLineSize();
    for (uint32 k = 0; k < bm.width; ++k) {
      const int32 x = left + int32(k);
      const uint32 a = cov[k];
      if (!a || x < clip.left || x >= clip.right || x < 0 || x >= img.GetWidth()) continue;
      uint8* p = row + int64(x) * bpp;
      const uint32 w = ca * a;
      auto mix = [&](uint32 s, uint32 d) {
        // The weights add up to 255 with a shift of 8, or to 255 * 255 = 65025 with a shift of 16.
        // With alpha 128, coverage 128, source 200 and destination 100, w is 16384 and the result
        // is (16384 * 200 + 48641 * 100) >> 16 = 124.
        return plain ? (a * s + (255 - a) * d) >> 8 : (w * s + (65025 - w) * d) >> 16;
      };
      if (depth == 16) {
        uint32 v = TQ7LoadPixel16(p);
        // A 5-6-5 pixel is widened to bytes by shifting, mixed and packed again, with the first
        // channel in the lowest five bits. This branch comes before the copy test, so 16-bit
        // images blend in either mode.
        uint32 d0 = (v & 0x1F) << 3, d1 = (v >> 3) & 0xFC, d2 = (v >> 8) & 0xF8;
        uint32 n0 = mix(c[0], d0), n1 = mix(c[1], d1), n2 = mix(c[2], d2);
        TQ7StorePixel16(p, uint16((n0 >> 3) | ((n1 >> 2) << 5) | ((n2 >> 3) << 11)));
        continue;
      }
      if (copy) {
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
        if (depth == 32) p[3] = uint8((ca * a) >> 8);
        continue;
      }
      for (int i = 0; i < 3; ++i) p[i] = uint8(mix(c[i], p[i]));
      if (depth == 32) {
        uint32 d = p[3];
        if (plain) {
          p[3] = uint8(d == 0 ? ca : (d * (255 - a) + ca * a) >> 8);
        } else if (d != 0) {
          p[3] = uint8((d * (65025 - w) + ca * w) >> 16);
        } else {
          // Nothing below: the colour's alpha times the coverage, as a byte.
          p[3] = uint8(w / 255);
        }
      }
    }
  }
}
}  // namespace

tq7PFontRenderer::tq7PFontRenderer()
    : m_current(nullptr), m_fallback(nullptr), m_library(nullptr), m_stroker(nullptr),
      m_memory(nullptr), m_inResources(false), m_flag(false) {
  for (int i = 0; i < kStyles; ++i) {
    m_ranges[i] = nullptr;
    m_rangeCounts[i] = 0;
    m_totals[i] = 0;
    m_faces[i] = nullptr;
  }
  m_matrix[0] = m_matrix[3] = 0x10000;
  m_matrix[1] = m_matrix[2] = 0;
}

tq7PFontRenderer::~tq7PFontRenderer() {
  UnloadFonts();
  ClearCache();
  for (int i = 0; i < kStyles; ++i) {
    if (m_ranges[i]) TQ7Free(m_ranges[i]);
  }
}

void tq7PFontRenderer::FreeMetrics(TFontMetrics* m) {
  for (uint32 p = 0; p < m->pageCount; ++p) {
    if (m->advances && m->advances[p]) TQ7Free(m->advances[p]);
    if (m->extents && m->extents[p]) TQ7Free(m->extents[p]);
  }
  if (m->advances) TQ7Free(m->advances);
  if (m->extents) TQ7Free(m->extents);
  delete m;
}

// m_current and m_fallback point at records freed here, so they are cleared with the map. A
// pointer that a caller kept from SelectFont or FindGlyph is invalid afterwards.
void tq7PFontRenderer::ClearCache() {
  for (auto it = m_cache.begin(); it != m_cache.end(); ++it) FreeMetrics(it->second);
  m_cache.clear();
  m_current = m_fallback = nullptr;
}

// Faces and stroker belong to the library, and the library still frees through m_memory while it
// shuts down, so that block has to go last. The metrics cache and the range tables stay; LoadFont
// and the destructor clear the cache themselves. A second call finds only null pointers.
void tq7PFontRenderer::UnloadFonts() {
  m_current = m_fallback = nullptr;
  for (int i = 0; i < kStyles; ++i) {
    if (m_faces[i]) FT_Done_Face(m_faces[i]);
    m_faces[i] = nullptr;
  }
  if (m_stroker) FT_Stroker_Done(m_stroker);
  m_stroker = nullptr;
  if (m_library) FT_Done_Library(m_library);
  m_library = nullptr;
  if (m_memory) TQ7Free(m_memory);
  m_memory = nullptr;
}

// A table is a 16-bit count followed by pairs of first and exclusive last. Bases are not stored
// but summed up: ranges 32 to 127 and 160 to 256 get bases 0 and 95, and the total is 191. The
// count is set only once the whole table is read, so a failed read leaves that style with nothing
// to search.
bool tq7PFontRenderer::LoadRanges(tq7PBinFile& file) {
  for (int s = 0; s < kStyles; ++s) {
    uint16 count = 0;
    if (!file.ReadUInt16(&count)) {
      if (s == 0) return false;
      count = 0;  // the bold and italic tables may be missing
    }
    if (m_ranges[s]) TQ7Free(m_ranges[s]);
    m_ranges[s] = nullptr;
    m_rangeCounts[s] = 0;
    m_totals[s] = 0;
    if (!count) continue;
    m_ranges[s] = static_cast<TRange*>(TQ7Alloc(uint32(count) * sizeof(TRange)));
    if (!m_ranges[s]) return false;
    uint32 base = 0;
    for (uint32 k = 0; k < count; ++k) {
      uint16 first, last;
      if (!file.ReadUInt16(&first) || !file.ReadUInt16(&last)) return false;
      // Bases are 16-bit: ranges must not run backwards nor sum beyond.
      if (last < first || base + uint32(last - first) > 0xFFFF) {
        TQ7_LOG(TQ7_LOG_ERROR, "Invalid cached font file");
        return false;
      }
      m_ranges[s][k] = TRange{first, last, uint16(base)};
      base += uint32(last - first);
    }
    m_rangeCounts[s] = count;
    m_totals[s] = base;
  }
  return true;
}

// The old faces and metrics are dropped before anything is read, so a failed load does not bring
// the former font back. What a failing step had already opened stays in the members until
// UnloadFonts runs, from the next LoadFont or the destructor.
bool tq7PFontRenderer::LoadFont(tq7PBinFile& cacheFile, const wchar* fontPath, uint32, float fScale) {
  TQ7_ASSERT_TEXT(fScale > 0.f, "fScale > 0.f");
  UnloadFonts();
  ClearCache();
  cacheFile.SeekToBegin();
  char magic[4];
  if (cacheFile.Read(magic, 4) != 4 || std::memcmp(magic, "CHFF", 4) != 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "Invalid cached font file");
    return false;
  }
  int16 version = 0;
  if (!cacheFile.ReadInt16(&version) || version != 5) {
    TQ7_LOG(TQ7_LOG_ERROR, "Invalid cached font file version");
    return false;
  }
  if (!LoadRanges(cacheFile)) return false;
  if (!fontPath) return false;
  m_memory = static_cast<FT_MemoryRec_*>(TQ7Alloc(sizeof(FT_MemoryRec_)));
  if (!m_memory) return false;
  m_memory->user = nullptr;
  m_memory->alloc = FtAlloc;
  m_memory->free = FtFree;
  m_memory->realloc = FtRealloc;
  if (FT_New_Library(m_memory, &m_library) != 0) {
    m_library = nullptr;
    return false;
  }
  FT_Add_Default_Modules(m_library);
  if (FT_Stroker_New(m_library, &m_stroker) != 0) m_stroker = nullptr;
  // Face files: the font path, and "-Bold" / "-Italic" before its extension.
  tq7PAString path;
  path.AssignW(fontPath);
  const char* full = path.GetString();
  const char* dot = std::strrchr(full, '.');
  const char* slash = std::strrchr(full, '/');
  // A dot in a folder name is no extension: in "/fonts.d/Main" it lies before the last slash, and
  // the suffix goes at the end. "/a/Font.sys" has a stem of 7 characters and gives
  // "/a/Font-Bold.sys". These pointers lead into path, which must not change while they are used.
  if (dot && slash && dot < slash) dot = nullptr;
  const size_t stem = dot ? size_t(dot - full) : std::strlen(full);
  static const char* const kSuffix[kStyles] = {"", "-Bold", "-Italic"};
  for (int s = 0; s < kStyles; ++s) {
    tq7PAString name;
    name.AssignN(full, uint32(stem));
    name.Append(kSuffix[s]);
    if (dot) name.Append(dot);
    // A face file that does not exist is skipped and FaceOf substitutes the regular face, but one
    // that exists and cannot be opened ends the load. Only the regular face is required.
    if (access(name.GetString(), F_OK) != 0) continue;
    if (FT_New_Face(m_library, name.GetString(), 0, &m_faces[s]) != 0) {
      m_faces[s] = nullptr;
      TQ7_LOG(TQ7_LOG_ERROR, "Could not open the font face %s", name.GetString());
      return false;
    }
  }
  if (!m_faces[0]) return false;
  tq7PWString res;
  tq7PSystem* system = tq7PSystem::Get();
  m_inResources = system && system->GetAppResBasePathNS(res, tq7PSystem::ertRootA, false) != tq7PSystem::ertNone &&
                  res.GetLength() && TQ7StrStr(fontPath, res.GetString()) != nullptr;
  m_flag = false;
  m_current = m_fallback = nullptr;
  return true;
}

FT_FaceRec_* tq7PFontRenderer::FaceOf(int32 style) const {
  if (style >= 0 && style < kStyles && m_faces[style]) return m_faces[style];
  return m_faces[0];
}

bool tq7PFontRenderer::SetFaceSize(FT_FaceRec_* face, uint32 size) {
  if (!face) return false;
  if (face->size && face->size->metrics.y_ppem == size) return true;
  return FT_Set_Pixel_Sizes(face, 0, size) == 0;
}

int32 tq7PFontRenderer::SelectFont(TFontMetrics*& metrics, uint32 height, int32 style) {
  metrics = nullptr;
  FT_Face face = FaceOf(style);
  if (!face) return 0;
  FT_Set_Pixel_Sizes(face, 0, height);
  const long bboxHeight = face->bbox.yMax - face->bbox.yMin;
  // Scales the height by the face's line height over its box height, then takes off 2. Height 32
  // with a face height of 2400 and a box of 3000 gives 26 - 2 = 24. The clamp keeps the size
  // inside what GetFontMetrics accepts.
  long size = bboxHeight ? MulDiv(long(height), face->height, bboxHeight) - 2 : long(height);
  if (size < 1) size = 1;
  if (size > 255) size = 255;
  int32 r = GetFontMetrics(metrics, uint32(size), style);
  m_current = metrics;
  TFontMetrics* regular = metrics;
  if (style != fsRegular) GetFontMetrics(regular, uint32(size), fsRegular);
  m_fallback = regular;
  return r;
}

int32 tq7PFontRenderer::GetFontMetrics(TFontMetrics*& metrics, uint32 size, int32 style) {
  metrics = nullptr;
  if (style < 0 || style >= kStyles || size == 0 || size > 255) return 0;
  // The size fills the low byte and the style sits above it: 24 pixels in bold is 24 + 256 = 280.
  // The range test above keeps the two parts from overlapping.
  const uint16 key = uint16(size | uint32(style) << 8);
  if (TFontMetrics** found = m_cache.lookup(key)) {
    metrics = *found;
    return 1;
  }
  FT_Face face = FaceOf(style);
  if (!face || !SetFaceSize(face, size)) return 0;
  TFontMetrics* m = new TFontMetrics();
  if (!m) return 0;
  m->size = uint16(size);
  m->style = style;
  const long s = long(size) * 64;
  const long lineHeight = face->size->metrics.height;
  // FreeType's scaled metrics are in 1/64 pixel; they are shrunk or stretched here so that a whole
  // line takes the pixel size. For size 20, ascender 1216 and line height 1536, s is 1280 and a is
  // 1013, so ascent is 16 and descent 4 - 1 = 3. A line height of 0 makes MulDiv return 0.
  const long a = MulDiv(face->size->metrics.ascender, s, lineHeight);
  m->ascent = int32((a + 32) >> 6);
  m->descent = int32(((s - a + 32) >> 6) - 1);
  const long yScale = face->size->metrics.y_scale;
  const long top = (FT_MulFix(face->bbox.yMax, yScale) + 63) & ~63L;
  const long bottom = FT_MulFix(face->bbox.yMin, yScale) & ~63L;
  m->maxAscent = int32(1 + (MulDiv(top, s, lineHeight) >> 6));
  m->maxDescent = int32(1 + (MulDiv(-bottom, s, lineHeight) >> 6));
  // A style without ranges of its own is sized by the regular total. 600 glyph numbers need 1 +
  // 599 / 512 = 2 pages.
  const uint32 total = m_totals[style] ? m_totals[style] : m_totals[0];
  m->pageCount = total ? 1 + (total - 1) / kPageEntries : 0;
  if (m->pageCount) {
    // Page tables are cleared as soon as they exist: a record given up
    // half made frees no stray pointers.
    m->advances = static_cast<uint16**>(TQ7Alloc(m->pageCount * sizeof(uint16*)));
    if (m->advances) std::memset(m->advances, 0, m->pageCount * sizeof(uint16*));
    m->extents = static_cast<int16**>(TQ7Alloc(m->pageCount * sizeof(int16*)));
    if (m->extents) std::memset(m->extents, 0, m->pageCount * sizeof(int16*));
    if (!m->advances || !m->extents) {
      FreeMetrics(m);
      return 0;
    }
  }
  if (!m_cache.insert(key, m).second) {
    FreeMetrics(m);
    return 0;
  }
  metrics = m;
  return 0;
}

// The result indexes the advance and extent pages; it is not FreeType's glyph index, since the
// faces are asked by character. The first range is tested on its own and the rest by binary
// search, which needs ranges in ascending order without overlap. In a range from 32 with base 0,
// character 65 gives 33.
int32 tq7PFontRenderer::FindInRanges(int32 style, uint16 c) const {
  const TRange* r = m_ranges[style];
  const uint32 n = m_rangeCounts[style];
  if (!n) return -1;
  if (c >= r[0].first && c < r[0].last) return r[0].base + (c - r[0].first);
  uint32 lo = 1, hi = n;
  while (lo < hi) {
    uint32 mid = (lo + hi) / 2;
    if (c < r[mid].first) hi = mid;
    else if (c >= r[mid].last) lo = mid + 1;
    else return r[mid].base + (c - r[mid].first);
  }
  return -1;
}

// When the regular ranges supply the character, the number counts in those ranges, so the returned
// record and number have to be used as a pair. Test the pointer for failure, not the number:
// before SelectFont a number can be found while there is no record to return.
tq7PFontRenderer::TFontMetrics* tq7PFontRenderer::FindGlyph(uint16 character, int32& glyphNumber) {
  glyphNumber = -1;
  if (m_current) {
    glyphNumber = FindInRanges(m_current->style, character);
    if (glyphNumber >= 0) return m_current;
  }
  glyphNumber = FindInRanges(fsRegular, character);
  if (glyphNumber >= 0) return m_fallback ? m_fallback : m_current;
  return nullptr;
}

// Pages are allocated when a text first touches them, which keeps large range tables cheap. A new
// page must be zeroed, because GetCharAdvance takes 0 for a slot still to be measured.
bool tq7PFontRenderer::EnsureAdvancePage(TFontMetrics* m, uint32 page) {
  if (page >= m->pageCount) return false;
  if (!m->advances[page]) {
    m->advances[page] = static_cast<uint16*>(TQ7Alloc(kPageEntries * sizeof(uint16)));
    if (!m->advances[page]) return false;
    std::memset(m->advances[page], 0, kPageEntries * sizeof(uint16));
  }
  return true;
}

uint32 tq7PFontRenderer::GetCharAdvance(TFontMetrics* m, uint16 character, int32 glyphNumber) {
  if (!m || glyphNumber < 0) return 0;
  const uint32 page = uint32(glyphNumber) / kPageEntries, slot = uint32(glyphNumber) % kPageEntries;
  if (!EnsureAdvancePage(m, page)) return 0;
  if (m->advances[page][slot]) return m->advances[page][slot];
  FT_Face face = FaceOf(m->style);
  if (!SetFaceSize(face, m->size)) return 0;
  // DrawText leaves its rotation and pen position on the face; without this reset the advance
  // would be measured on a turned glyph.
  FT_Set_Transform(face, nullptr, nullptr);
  // A glyph that does not load measures 0.
  if (FT_Load_Char(face, character, FT_LOAD_DEFAULT) != 0) return 0;
  const FT_Vector adv = face->glyph->advance;
  uint32 v;
  if (adv.y) {
    double ax = adv.x / 64.0, ay = adv.y / 64.0;
    v = uint32(std::lround(std::sqrt(ax * ax + ay * ay)));
  } else {
    v = uint32((adv.x + 32) >> 6);
  }
  if (v > 0xFFFF) v = 0xFFFF;
  m->advances[page][slot] = uint16(v);
  return v;
}

// Walks text that is already in visual order, moving a pen in 26.6 units. FreeType turns the
// advances by the same matrix as the glyphs, so adding them follows a rotated baseline. Drawing
// stops at the first glyph that fails to load, and what was drawn before it remains in the image.
bool tq7PFontRenderer::DrawText(const void* text, bool narrow, int32 x, int32 y, float cosAngle,
                                float sinAngle, tq7POffscreen& image, uint32 color, int32 outlineWidth,
                                uint32 outlineColor, const recti& clipRect, bool copy) {
  const int32 depth = image.GetColorDepth();
  if (!text || (depth != 16 && depth != 24 && depth != 32) || !image.HasBits()) return false;
  const bool bgr = image.GetColorType() == tq7POffscreen::clrTypeBGR;
  auto order = [bgr](uint32 c, uint8 out[4]) {
    // For a BGR image bits 16 to 23 go first: 0x80402010 becomes the bytes 40 20 10 80, otherwise
    // 10 20 40 80. The alpha comes last in both.
    out[0] = uint8(bgr ? c >> 16 : c);
    out[1] = uint8(c >> 8);
    out[2] = uint8(bgr ? c : c >> 16);
    out[3] = uint8(c >> 24);
  };
  uint8 textColor[4], lineColor[4];
  order(color, textColor);
  order(outlineColor, lineColor);
  m_matrix[0] = long(cosAngle * 65536.f);
  m_matrix[1] = long(sinAngle * -65536.f);
  m_matrix[2] = -m_matrix[1];
  m_matrix[3] = m_matrix[0];
  FT_Matrix matrix{m_matrix[0], m_matrix[1], m_matrix[2], m_matrix[3]};
  const int32 H = image.GetHeight();
  // FreeType's y axis points up, so the baseline is mirrored at the image height and the bitmap's
  // top is mirrored back. In an image 100 high with y = 30 the pen is at 70; a glyph reaching 12
  // above the baseline has bitmap_top 82 and starts in row 100 - 82 = 18.
  FT_Vector pen{long(x) * 64, long(H - y) * 64};
  const float w = float(outlineWidth);
  // Two offsets at right angles, used with both signs for the outline copies. Width 2 at angle 0
  // gives (-2, 0), (2, 0), (0, -2) and (0, 2).
  const long ax = RoundAway(w * cosAngle), ay = RoundAway(w * sinAngle);
  const long bx = RoundAway(-w * sinAngle), by = RoundAway(w * cosAngle);
  recti clip(0, 0, image.GetWidth(), H);
  // Four zeros stand for no clip rectangle, and the whole image is used.
  if (clipRect.left || clipRect.top || clipRect.right || clipRect.bottom) clip = clipRect;

  image.Lock();
  bool ok = true;
  // Right-to-left marks met before their base (visual order), drawn over
  // the middle of the base once it is drawn.
  wchar held[16];
  int32 heldCount = 0;
  auto drawOne = [&](wchar c, FT_Vector at, FT_Vector* advance) -> bool {
    int32 glyph;
    TFontMetrics* m = FindGlyph(c, glyph);
    if (!m) {
      // A character found in no range draws nothing and leaves the pen in place, but it does not
      // end the text.
      advance->x = advance->y = 0;
      return true;
    }
    FT_Face face = FaceOf(m->style);
    if (!SetFaceSize(face, m->size)) return false;
    FT_Set_Transform(face, &matrix, &at);
    if (c == u' ') {
      if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0) return false;
      *advance = face->glyph->advance;
      return true;
    }
    if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) return false;
    FT_GlyphSlot g = face->glyph;
    *advance = g->advance;
    const int32 left = g->bitmap_left, top = H - g->bitmap_top;
    recti box(left, top, left + int32(g->bitmap.width), top + int32(g->bitmap.rows));
    recti overlap = box;
    if (!overlap.Intersect(clip) || g->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return true;
    if (outlineWidth > 0) {
      const long off[4][2] = {{-ax, -ay}, {ax, ay}, {-bx, -by}, {bx, by}};
      for (const auto& o : off) {
        DrawCoverage(image, g->bitmap, left + int32(o[0]), top + int32(o[1]), clip, lineColor, copy);
      }
    }
    DrawCoverage(image, g->bitmap, left, top, clip, textColor, copy);
    return true;
  };
  for (int32 i = 0;; ++i) {
    const wchar c = CharAt(text, narrow, i);
    if (!c) break;
    const bool mark = !narrow && TQ7IsRightToLeftRange(c);
    // A mark has to wait because its place depends on the advance of the base that follows. Once
    // 16 are waiting, a further one is drawn at the pen straight away.
    if (mark && TQ7IsRightToLeftChar(c) && heldCount < 16) {
      held[heldCount++] = c;
      continue;
    }
    FT_Vector adv{0, 0};
    if (!drawOne(c, pen, &adv)) {
      // Leaves the loop instead of returning, so that the image is still unlocked.
      ok = false;
      break;
    }
    if (mark) continue;  // non-spacing marks never advance the pen
    if (heldCount) {
      // A base advancing by (640, 0) puts its marks 320 units, or 5 pixels, past the pen. Halving
      // both parts keeps that point on a rotated baseline.
      FT_Vector half{adv.x / 2, adv.y / 2};
      FT_Vector mid{pen.x + half.x, pen.y + half.y};
      for (int32 k = 0; k < heldCount && ok; ++k) {
        FT_Vector ignored;
        ok = drawOne(held[k], mid, &ignored);
      }
      heldCount = 0;
      if (!ok) break;
    }
    pen.x += adv.x;
    pen.y += adv.y;
  }
  // Marks without a base after them are drawn where the pen stopped.
  for (int32 k = 0; k < heldCount && ok; ++k) {
    FT_Vector ignored;
    ok = drawOne(held[k], pen, &ignored);
  }
  image.Unlock();
  return ok;
}

bool tq7PFontRenderer::DrawTextBidi(const wchar* text, int32 x, int32 y, float cosAngle,
                                    float sinAngle, tq7POffscreen& image, uint32 color,
                                    int32 outlineWidth, uint32 outlineColor, const recti& clipRect,
                                    bool copy) {
  if (!text) return false;
  tq7PWString visual;
  // Logical2Visual reports failure as 0, which is also the length of an empty text. An empty text
  // therefore bypasses it and counts as drawn.
  if (*text && tq7PBidiParser::Logical2Visual(tq7PWString(text), visual) == 0) return false;
  return DrawText(visual.GetString(), false, x, y, cosAngle, sinAngle, image, color, outlineWidth,
                  outlineColor, clipRect, copy);
}

// Measuring goes on past maxWidth: the result and widths cover the whole length, while fitCount
// keeps the index of the first character that went over. Advances of 10, 10 and 10 with maxWidth
// 25 give fitCount 2 and a result of 30. A character in no range is measured as the digit 0.
int32 tq7PFontRenderer::GetTextWidth(const void* text, int32 length, bool narrow, int32 maxWidth,
                                     int32* fitCount, int32* widths) {
  if (!text) return 0;
  if (length < 0) length = LengthOf(text, narrow);
  if (fitCount) *fitCount = length;
  int32 total = 0;
  bool fitted = false;
  for (int32 i = 0; i < length; ++i) {
    wchar c = CharAt(text, narrow, i);
    int32 glyph;
    TFontMetrics* m = FindGlyph(c, glyph);
    if (!m) {
      c = u'0';
      m = FindGlyph(c, glyph);
    }
    int32 wdt = 0;
    if (!(!narrow && TQ7IsRightToLeftRange(c))) wdt = int32(GetCharAdvance(m, c, glyph));
    if (widths) widths[i] = wdt;
    total += wdt;
    if (!fitted && total > maxWidth) {
      fitted = true;
      if (fitCount) *fitCount = i;
    }
  }
  return total;
}

int32 tq7PFontRenderer::GetStringWidth(const wchar* text) {
  if (!text || !*text) return 0;
  tq7PWString visual;
  if (tq7PBidiParser::Logical2Visual(tq7PWString(text), visual) == 0) return 0;
  return GetTextWidth(visual.GetString(), -1, false, 0x7FFFFFFF, nullptr, nullptr);
}

// Both heights start at 0, so the extent includes the baseline and descent comes back as zero or
// negative. After a false return the outputs may hold sums of only part of the text.
bool tq7PFontRenderer::GetTextExtent(const wchar* text, int32& width, int32& ascent, int32& descent) {
  width = ascent = descent = 0;
  if (!text) return false;
  for (int32 i = 0; text[i]; ++i) {
    wchar c = text[i];
    if (TQ7IsRightToLeftRange(c)) continue;
    int32 glyph;
    TFontMetrics* m = FindGlyph(c, glyph);
    if (!m) {
      c = u'0';  // measured like the digit, as the width is
      m = FindGlyph(c, glyph);
      if (!m) continue;
    }
    const uint32 page = uint32(glyph) / kPageEntries, slot = uint32(glyph) % kPageEntries;
    if (!EnsureAdvancePage(m, page)) return false;
    if (!m->extents[page]) {
      m->extents[page] = static_cast<int16*>(TQ7Alloc(kPageEntries * 2 * sizeof(int16)));
      if (!m->extents[page]) return false;
      std::memset(m->extents[page], 0, kPageEntries * 2 * sizeof(int16));
    }
    int16* e = m->extents[page] + slot * 2;
    uint32 adv = m->advances[page][slot];
    // Two zeros mean not measured, so a glyph with an empty bitmap, such as a space, is loaded
    // again on each pass. The pair gives the top and bottom edges relative to the baseline:
    // bitmap_top 12 with 16 rows is stored as (12, -4).
    if (e[0] == 0 && e[1] == 0) {
      FT_Face face = FaceOf(m->style);
      if (!SetFaceSize(face, m->size)) return false;
      FT_Set_Transform(face, nullptr, nullptr);
      if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) return false;
      e[0] = int16(face->glyph->bitmap_top);
      e[1] = int16(face->glyph->bitmap_top - int32(face->glyph->bitmap.rows));
    }
    // The advance is cached with the width: a glyph whose extent is already
    // known is not loaded again, so its advance must not come from the load.
    if (!adv) adv = GetCharAdvance(m, c, glyph);
    width += int32(adv);
    if (e[0] > ascent) ascent = e[0];
    if (e[1] < descent) descent = e[1];
  }
  return true;
}

bool tq7PFontRenderer::GetTextExtentBidi(const wchar* text, int32& width, int32& ascent,
                                         int32& descent) {
  if (!text) return false;
  tq7PWString visual;
  if (*text && tq7PBidiParser::Logical2Visual(tq7PWString(text), visual) == 0) return false;
  return GetTextExtent(visual.GetString(), width, ascent, descent);
}

// Counts 16 bytes per page for the table pointers, 1024 for a filled advance page, 2048 for a
// filled extent page and 6 per range. Two pages with one of each kind filled make 32 + 1024 + 2048
// = 3104. The faces are not included.
uint32 tq7PFontRenderer::GetMemoryUsage() const {
  uint32 bytes = 0;
  for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
    const TFontMetrics* m = it->second;
    bytes += 16 * m->pageCount;
    for (uint32 p = 0; p < m->pageCount; ++p) {
      if (m->advances[p]) bytes += kPageEntries * sizeof(uint16);
      if (m->extents[p]) bytes += kPageEntries * 4;
    }
  }
  for (int s = 0; s < kStyles; ++s) bytes += 6 * m_rangeCounts[s];
  return bytes;
}

tq7PFontRenderer::PFontStateSaver::~PFontStateSaver() {
  // This has to be compared before the pointers are overwritten. The saved records must still be
  // in the cache: a LoadFont within the saver's scope frees them and would leave dangling pointers
  // here.
  const bool changed = m_r.m_current != m_current;
  m_r.m_current = m_current;
  m_r.m_fallback = m_fallback;
  if (changed && m_current) m_r.SetFaceSize(m_r.FaceOf(m_current->style), m_current->size);
}
