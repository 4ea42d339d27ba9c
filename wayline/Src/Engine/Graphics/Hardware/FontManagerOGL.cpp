/*
 * Turns strings into textured quads, one per glyph, and manages the fonts and the atlas texture
 * behind them. The draw methods end in GlyphLoop, which asks GetGlyphTexture for each visible
 * glyph; on a cache miss that rasterises it with FreeType, frames it in a cell, uploads the cell
 * into the atlas and records its coordinates. The cache entries describe places in the atlas, so
 * whatever empties the atlas must empty the cache too. Quads are drawn at once or, while the text
 * buffer is open, collected between BeginBatch and FlushTextBatch. The manager below owns the font
 * file and rebuilds atlas and faces when the GL context is reset.
 */
#include "Engine/Graphics/Hardware/FontManagerOGL.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <cmath>
#include <cstring>

#include "Engine/Graphics/Hardware/HWBuffer.h"
#include "Engine/Graphics/Hardware/OpenGLRenderer.h"
#include "Engine/Graphics/Hardware/TextureManager.h"
#include "Engine/Managers/RoadLabeller.h"
#include "Platform/DString.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "Platform/Text/BidiParser.h"

namespace {
const float kLoadFactor = 0.8f;
const uint32 kNone = 0xFFFFFFFFu;

// Next multiple of four, for v >= 0: 10 gives 12, and 12 stays 12.
inline int32 RoundUp4(int32 v) { return (v + 3) & ~3; }

// Narrow bytes are sign-extended: byte 0xE9 comes out as -23. Callers cut the code to 16 bits for
// the glyph lookup, where it becomes 0xFFE9, while GlyphKey takes the signed value.
inline int32 CharAt(const void* text, bool narrow, int32 i) {
  if (narrow) return int32(static_cast<const int8*>(text)[i]);
  return int32(static_cast<const wchar*>(text)[i]);
}
}  // namespace

// ---------------------------------------------------------------------------
// The font renderer with the glyph atlas.

CFontManagerHW::CFontRenderer::CFontRenderer() { m_pCache = new TGlyphCache(kCacheCapacity, 1, kLoadFactor); }

// Runs before the base class destructor, so the stroked glyph is given back while the base part
// still exists. The atlas deletes its texture through the renderer, which therefore has to outlive
// this object.
CFontManagerHW::CFontRenderer::~CFontRenderer() {
  ReleaseStroke();
  delete m_pAtlas;  // and with it its texture
  m_pAtlas = nullptr;
  delete m_pCache;
  if (m_pUpload) TQ7Free(m_pUpload);
}

// Every TextureCacheData pointer handed out before is dangling after this call; whoever still
// needs an entry must look it up again.
void CFontManagerHW::CFontRenderer::ResetCache() {
  // Emptied and set up again with the same capacity.
  delete m_pCache;
  m_pCache = new TGlyphCache(kCacheCapacity, 1, kLoadFactor);
}

bool CFontManagerHW::CFontRenderer::ReplaceAtlas() {
  // The atlas deletes its texture through the renderer.
  delete m_pAtlas;
  m_pAtlas = nullptr;
  // Without a renderer the old atlas is gone and none takes its place; GetGlyphTexture then
  // returns kNone for glyphs.
  if (!m_pRenderer) return false;
  m_pAtlas = new CTextureAtlas(m_pRenderer->GetAtlasHost(), kAtlasSize, kAtlasSize, kAtlasFormat);
  return m_pAtlas != nullptr;
}

// Cache and atlas are emptied together, since an entry left over would point at a place that
// another glyph may take. Without an atlas there is nothing to empty, because GetGlyphTexture
// drops the key of a glyph it cannot place.
void CFontManagerHW::CFontRenderer::UnloadFonts() {
  if (m_pAtlas) {
    ResetCache();
    m_pAtlas->Reset();
  }
  ReleaseStroke();
  tq7PFontRenderer::UnloadFonts();
}

void CFontManagerHW::CFontRenderer::SetFont(uint32 size, PFontStyle style) {
  const int32 face = FaceIndexOf(style);
  // Compares the face index and not the style asked for: a style whose face is not loaded maps to
  // 0, so asking for it again at the same size is still recognised as the current font.
  if (m_current && m_current->size == size && m_current->style == face) return;
  TFontMetrics* previous = m_current;
  TFontMetrics* previousFallback = m_fallback;
  TFontMetrics* m = nullptr;
  // Records of sizes met before outlive unloaded faces: none is taken then.
  if (HasFace(0)) GetFontMetrics(m, size, face);
  if (!m) {
    TQ7_LOG(TQ7_LOG_ERROR, "Failed to set font %d %d", int(size), int(face));
    // The font drawn with so far stays.
    m_current = previous;
    m_fallback = previousFallback;
    return;
  }
  TFontMetrics* regular = m;
  // The fallback is the regular face at the same size. If its metrics cannot be had, the chosen
  // face serves as its own fallback, so m_fallback is never null after a successful call.
  if (face != fsRegular) GetFontMetrics(regular, size, fsRegular);
  m_current = m;
  m_fallback = regular ? regular : m;
}

// Ends the life of the pixels that an outline TGlyphBitmap points to; call it only once they have
// been copied. Calling it twice is harmless, as the pointer is cleared.
void CFontManagerHW::CFontRenderer::ReleaseStroke() {
  if (m_pStroked) FT_Done_Glyph(static_cast<FT_Glyph>(m_pStroked));
  m_pStroked = nullptr;
}

// The bitmap is lent, not copied. A plain glyph lies in the face's glyph slot and lasts until the
// next load on that face; an outline glyph lies in m_pStroked and lasts until ReleaseStroke. Left
// and top are the pixel offsets from the pen to the bitmap's corner.
bool CFontManagerHW::CFontRenderer::RenderGlyph(TFontMetrics* font, uint32 glyphIndex, bool outline, TGlyphBitmap& out,
                                                int32& left, int32& top) {
  FT_Face face = FaceOf(font->style);
  if (!face || !SetFaceSize(face, font->size)) return false;
  // Clears any transform left on the face; rotation is applied to the quads later, so one cached
  // bitmap serves every direction.
  FT_Set_Transform(face, nullptr, nullptr);
  if (!outline) {
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_BITMAP | FT_LOAD_RENDER) != 0) return false;
    const FT_Bitmap& b = face->glyph->bitmap;
    out.buffer = b.buffer;
    out.width = int32(b.width);
    out.rows = int32(b.rows);
    out.pitch = b.pitch;
    out.mono = b.pixel_mode == FT_PIXEL_MODE_MONO;
    left = face->glyph->bitmap_left;
    top = face->glyph->bitmap_top;
    return true;
  }
  if (!m_stroker) return false;
  // The stroke radius is 5% of the font size in 1/64 pixel. Size 20 gives 64, one pixel; size 14
  // gives 44.8, which the rounding below makes 45.
  const float radius = 0.05f * float(font->size) * 64.f;
  FT_Stroker_Set(m_stroker, FT_Fixed(radius < 0 ? radius - 0.5f : radius + 0.5f), FT_STROKER_LINECAP_ROUND,
                 FT_STROKER_LINEJOIN_ROUND, 0);
  if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_BITMAP) != 0) return false;
  // The stroker works on vector outlines only; a glyph in another format has no halo, though its
  // plain form may still be drawn.
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  FT_Glyph g = nullptr;
  if (FT_Get_Glyph(face->glyph, &g) != 0) return false;
  // Both calls replace g and free the glyph they replace when they succeed. When one fails, g
  // still holds the glyph from before it, which is why it is freed here.
  if (FT_Glyph_StrokeBorder(&g, m_stroker, 0, 1) != 0 || FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
    FT_Done_Glyph(g);
    return false;
  }
  // The earlier stroked glyph is let go only now that the new one is complete.
  ReleaseStroke();
  m_pStroked = g;
  FT_BitmapGlyph bg = reinterpret_cast<FT_BitmapGlyph>(g);
  out.buffer = bg->bitmap.buffer;
  out.width = int32(bg->bitmap.width);
  out.rows = int32(bg->bitmap.rows);
  out.pitch = bg->bitmap.pitch;
  out.mono = bg->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  left = bg->left;
  top = bg->top;
  return true;
}

// Writes exactly cw * ch bytes. An 8 x 9 glyph comes with a 12 x 12 cell: 10 and 11 with the
// frame, each rounded up to four. What the frame does not reach stays zero.
void CFontManagerHW::CFontRenderer::FillCell(const TGlyphBitmap& bm, uint8* cell, int32 cw, int32 ch) {
  std::memset(cell, 0, size_t(cw) * size_t(ch));
  const int32 w = bm.width, h = bm.rows;
  // An empty bitmap, or one that does not fit with its frame, leaves the cell blank instead of
  // writing past it.
  if (w <= 0 || w + 2 > cw || h + 2 > ch) return;
  for (int32 r = 0; r < h; ++r) {
    // Rows are pitch bytes apart; a negative pitch stores them bottom-up
    // with the buffer at the top row's start as FreeType hands it.
    const uint8* src = bm.buffer + int64(r) * bm.pitch;
    uint8* dst = cell + size_t(r + 1) * cw;
    // Mono rows hold eight pixels a byte, the leftmost in the highest bit: pixel 10 is bit 5 of
    // byte 1. They are widened to 0 or 255 to match the grey form.
    for (int32 k = 0; k < w; ++k) dst[k + 1] = bm.mono ? ((src[k >> 3] >> (7 - (k & 7))) & 1 ? 255 : 0) : src[k];
    // The side columns are set before whole rows are copied below, so the corners of the frame are
    // filled as well. Sampling just beyond the glyph's edge then meets its own edge pixel and not
    // a neighbouring cell.
    dst[0] = dst[1];
    dst[w + 1] = dst[w];
  }
  // Row 0 repeats the first glyph row, the row below the glyph its last.
  std::memcpy(cell, cell + cw, size_t(cw));
  std::memcpy(cell + size_t(h + 1) * cw, cell + size_t(h) * cw, size_t(cw));
}

uint32 CFontManagerHW::CFontRenderer::GetGlyphTexture(TFontMetrics* font, int32 code, float uv[4], bool& found,
                                                      TextureCacheData*& entry, bool outline) {
  entry = nullptr;
  found = false;
  if (!font || !m_pCache) return kNone;
  FT_Face face = FaceOf(font->style);
  if (!face) return 0;
  // Size, face and outline make up the upper half of the key, so the halo and the plain glyph are
  // separate entries. Size 14, face 1 with outline gives 14 + 256 + 32768 = 33038 above the
  // character code.
  const uint64 key = GlyphKey(font->size, uint32(font->style), outline, code);
  TextureCacheData* e = nullptr;
  // A miss creates the entry and returns it in e with found false. From here on each failing path
  // must drop the key, or the next lookup would hit an entry without valid coordinates.
  found = m_pCache->Find((long long)key, e, true);
  if (found) {
    uv[0] = e->uMin;
    uv[1] = e->vMin;
    uv[2] = e->uMax;
    uv[3] = e->vMax;
    entry = e;
    return m_pAtlas ? m_pAtlas->GetTexture() : kNone;
  }
  if (!e) return kNone;
  const uint32 glyphIndex = FT_Get_Char_Index(face, FT_ULong(uint32(code) & 0xFFFF));
  TGlyphBitmap bm;
  int32 left = 0, top = 0;
  // A glyph that cannot be placed leaves no entry behind for its key.
  auto DropKey = [this](uint64 k) { m_pCache->Erase((long long)k); };
  if (!RenderGlyph(font, glyphIndex, outline, bm, left, top)) {
    DropKey(key);
    return 0;
  }
  if (!m_pAtlas) {
    DropKey(key);
    return kNone;
  }
  // A glyph without pixels still takes a cell: 0 + 2 rounds up to 4 x 4.
  const int32 cw = RoundUp4(bm.width + 2), ch = RoundUp4(bm.rows + 2);
  const uint32 bytes = uint32(cw) * uint32(ch);
  // The upload buffer only grows and is reused from glyph to glyph. Its old content is not needed,
  // as FillCell writes the whole cell.
  if (bytes > m_uploadSize) {
    if (m_pUpload) TQ7Free(m_pUpload);
    m_pUpload = static_cast<uint8*>(TQ7Alloc(bytes));
    m_uploadSize = m_pUpload ? bytes : 0;
    if (!m_pUpload) {
      DropKey(key);
      return kNone;
    }
  }
  FillCell(bm, m_pUpload, cw, ch);
  recti cellRect;
  if (!m_pAtlas->Allocate(cw, ch, cellRect)) {
    DropKey(key);
    return kNone;
  }
  if (m_pAtlas->WasReset()) {
    // Every glyph placed before is gone: start the cache again, and let the
    // quads already queued draw with the atlas as it still is.
    ResetCache();
    // ResetCache freed the entry e pointed to, so the key is inserted anew.
    m_pCache->Find((long long)key, e, true);
    if (!e) return kNone;
    CHWBuffer* text = m_pRenderer ? m_pRenderer->GetHWBuffer(0) : nullptr;
    if (text && text->IsOpen()) {
      // This has to come before the upload below, which may overwrite cells that the queued quads
      // still refer to. The batch is then reopened with the option it was begun with.
      FlushTextBatch();
      BeginBatch(m_batchLast);
    }
  }
  // The upload goes to the active texture, so the atlas is selected first.
  m_pRenderer->SetActiveTexture(m_pAtlas->GetTexture());
  static_cast<COpenGLRenderer*>(m_pRenderer)->UpdateTextureRect(cellRect, kAtlasFormat, m_pUpload);
  float tc[4];
  // The inset of 1 and the bitmap's own size keep the frame and the rounding out of the quad.
  m_pAtlas->GetTexCoords(vec2i(cellRect.left, cellRect.top), tc, 1, bm.width, bm.rows);
  e->uMin = uv[0] = tc[0];
  e->vMin = uv[1] = tc[1];
  e->uMax = uv[2] = tc[2];
  e->vMax = uv[3] = tc[3];
  e->glyphIndex = glyphIndex;
  e->width = uint16(bm.width);
  e->height = uint16(bm.rows);
  e->left = int16(left);
  e->top = int16(top);
  // Taken from the face's slot, not from the bitmap, so the outline and the plain form of a
  // character advance the pen by the same amount.
  e->advanceX = int32(face->glyph->advance.x);
  e->advanceY = int32(face->glyph->advance.y);
  ReleaseStroke();
  entry = e;
  return m_pAtlas->GetTexture();
}

void CFontManagerHW::CFontRenderer::BeginBatch(bool last) {
  if (!m_pRenderer) return;
  CHWBuffer* text = m_pRenderer->GetHWBuffer(0);
  if (!text) return;
  // Kept so that GetGlyphTexture can reopen the batch with the same option.
  m_batchLast = last;
  m_aroundSaved = false;
  text->Begin(4, &TextBatchBindCallback, this, last ? 1 : 0);
}

void CFontManagerHW::CFontRenderer::FlushTextBatch() {
  if (!m_pRenderer) return;
  CHWBuffer* text = m_pRenderer->GetHWBuffer(0);
  if (!text) return;
  if (m_pAtlas && m_pAtlas->GetCount() > 0) m_pRenderer->SetActiveTexture(m_pAtlas->GetTexture());
  // A draw inside the batch (a colour change) set the glyphs' states
  // already: the states from before it come back.
  const bool saved = m_aroundSaved;
  // The states are read into locals before Flush, because drawing can enter TextBatchBindCallback,
  // which overwrites the saved ones.
  const bool alpha = saved ? m_aroundAlpha : m_pRenderer->ApplyState(PF_AlphaTexture);
  const bool texture = saved ? m_aroundTexture : m_pRenderer->ApplyState(PF_Texture);
  const bool blend = saved ? m_aroundBlend : m_pRenderer->ApplyState(PF_Blend);
  m_pRenderer->Enable(PF_AlphaTexture);
  m_pRenderer->Enable(PF_Blend);
  text->Flush();
  // Cleared after the flush, since the callback may have set it during that draw.
  m_aroundSaved = false;
  // The state of the drawing around the batch comes back.
  if (!blend) m_pRenderer->Disable(PF_Blend);
  // PF_Texture and PF_AlphaTexture are put back as one choice: plain texturing if it was on,
  // otherwise alpha texturing is switched off unless it was on before.
  if (texture) m_pRenderer->Enable(PF_Texture);
  else if (!alpha) m_pRenderer->Disable(PF_AlphaTexture);
}

int32 CFontManagerHW::CFontRenderer::TextBatchBindCallback(void* self) {
  CFontRenderer* f = static_cast<CFontRenderer*>(self);
  CRenderer* r = f ? f->m_pRenderer : nullptr;
  if (!r) return 0;
  CHWBuffer* icons = r->GetHWBuffer(1);
  CLabelMgr* labels = r->GetSceneManager() ? r->GetSceneManager()->GetLabelMgr() : nullptr;
  if (icons && icons->IsOpen() && labels) {
    const uint32 active = r->GetTextureManager() ? r->GetTextureManager()->GetActiveTexture() : kNone;
    // Closing and reopening the icon batch lets the icons collected so far go out ahead of these
    // glyphs. The texture active before is put back afterwards, because the icon batch may select
    // its own.
    labels->EndIconBatch();
    labels->BeginIconBatch();
    r->Enable(PF_AlphaTexture);
    r->Enable(PF_Blend);
    r->SetActiveTexture(active);
  }
  // Every draw of the batch is glyphs of the atlas, blended by its alpha,
  // also one made before the batch ends (the next quad has another colour:
  // the halo after the text), whatever the drawing around set.
  if (f->m_pAtlas && f->m_pAtlas->GetCount() > 0) {
    // Saved only by the first draw of a batch; a later one would find the glyphs' own states and
    // record them as the surrounding ones.
    if (!f->m_aroundSaved) {
      f->m_aroundAlpha = r->ApplyState(PF_AlphaTexture);
      f->m_aroundTexture = r->ApplyState(PF_Texture);
      f->m_aroundBlend = r->ApplyState(PF_Blend);
      f->m_aroundSaved = true;
    }
    r->SetActiveTexture(f->m_pAtlas->GetTexture());
    r->Enable(PF_AlphaTexture);
    r->Enable(PF_Blend);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The glyph loop.

int32 CFontManagerHW::CFontRenderer::GlyphLoop(const void* text, bool narrow, int32 length, EForm form, float x,
                                               float y, float dirX, float dirY, bool outline, uint32 outlineColour,
                                               const float* view) {
  // Shared by the screen, flat world and tilted forms, which differ only in how the pen moves and
  // how place builds the corners. The result is 0 only when a space cannot be measured; glyphs
  // that cannot be drawn do not count as failure.
  CRenderer* r = m_pRenderer;
  if (!r || length < 0) return 1;
  const uint32 atlasTexture = m_pAtlas ? m_pAtlas->GetTexture() : kNone;
  if (atlasTexture != kNone) r->SetActiveTexture(atlasTexture);
  r->SelectHWBuffer(0);
  CHWBuffer* textBuffer = r->GetHWBuffer(0);
  const bool batched = textBuffer && textBuffer->IsOpen();
  // Quads drawn at once use the alpha of the atlas with the text colour.
  const bool alphaWas = r->ApplyState(PF_AlphaTexture), textureWas = r->ApplyState(PF_Texture);
  if (!batched) r->Enable(PF_AlphaTexture);

  CLabelMgr* labels = r->GetSceneManager() ? r->GetSceneManager()->GetLabelMgr() : nullptr;
  // Without a label manager one pixel counts as one world unit and the origin is zero.
  auto scale = [labels](int32 p) { return labels ? labels->PixelToWorld(p) : float(p); };
  const float ox = labels ? labels->GetWorldOrigin()[0] : 0.f, oy = labels ? labels->GetWorldOrigin()[1] : 0.f;
  // The tilted form: the axis across the line, leaning towards the viewer.
  float ex = 0, ey = 0, ez = 0, h = 0, bx = x, by = y;
  if (form == eTilted && view) {
    // With view[2] = 1 and view[3] = 0 this axis becomes (dirY, 0, -dirX), and the tilted corners
    // match those of the flat world form.
    ex = dirY * view[2];
    ey = view[3];
    ez = -dirX * view[2];
    const float n = std::sqrt(ex * ex + ey * ey + ez * ez);
    if (n > 0) {
      ex /= n;
      ey /= n;
      ez /= n;
    }
    // Half the font height is the hinge of the tilt. At ws = h the corner formula below gives x +
    // h * dirY at height 0 for any lean, so the middle of the line stays where the flat form has
    // it.
    h = scale(r->GetFontHeight()) / 2;
    bx = x + h * (dirY - ex);
    by = y - h * (dirX + ez);
  }

  // Screen text starts the pen at its absolute position; the world forms start at zero and add x
  // and y in place. The unit is 1/64 pixel.
  float penX = form == eScreen ? x * 64.f : 0.f, penY = form == eScreen ? y * 64.f : 0.f;
  int32 prevX = 0, prevY = 0;  // advance of the glyph before, 1/64 pixel
  // The pen is moved by the advance of the glyph before, just ahead of the next one. World forms
  // keep whole 1/64 steps: half of 45 is 22 there and 22.5 on screen.
  auto move = [&](int32 ax, int32 ay, bool half) {
    if (form == eScreen) {
      penX += half ? float(ax) / 2 : float(ax);
      penY -= half ? float(ay) / 2 : float(ay);
    } else {
      penX = float(int32(penX) + (half ? ax / 2 : ax));
      penY = float(int32(penY) - (half ? ay / 2 : ay));
    }
  };

  auto place = [&](uint32 tex, const TextureCacheData& e) {
    if (form == eScreen) {
      const float left = penX / 64.f + e.left, top = penY / 64.f - e.top;
      const float right = left + e.width, bottom = top + e.height;
      const float cx[4] = {left, left, right, right}, cy[4] = {top, bottom, bottom, top};
      float c[8];
      for (int32 k = 0; k < 4; ++k) {
        // Rotates the corner about the text's start. Direction (1, 0) leaves it alone; with (0, 1)
        // a corner 10 pixels along the line lands 10 pixels higher on screen.
        const float u = cx[k] - x, w = cy[k] - y;
        c[2 * k] = x + u * dirX + w * dirY;
        c[2 * k + 1] = y + w * dirX - u * dirY;
      }
      const vec2 t[4] = {vec2(e.uMin, e.vMin), vec2(e.uMin, e.vMax), vec2(e.uMax, e.vMax), vec2(e.uMax, e.vMin)};
      r->DrawTexturedQuad(c, tex, t, true, batched, false);
      return;
    }
    // Rounds to the nearest pixel for positive pens: 31/64 goes to 0 and 45/64 to 1.
    const int32 px = (int32(penX) + 32) / 64, py = (int32(penY) + 32) / 64;
    const float L = scale(px + e.left), T = scale(py + e.top);
    const float R = L + scale(e.width), B = T - scale(e.height);
    // World corners run bottom left, bottom right, top left, top right, while the screen form
    // walks round the quad. The texture coordinates must keep the same order, with vMax at the
    // bottom.
    const float us[4] = {L, R, L, R}, ws[4] = {B, B, T, T};
    const vec2 t[4] = {vec2(e.uMin, e.vMax), vec2(e.uMax, e.vMax), vec2(e.uMin, e.vMin), vec2(e.uMax, e.vMin)};
    if (form == eWorld) {
      float c[8];
      for (int32 k = 0; k < 4; ++k) {
        const float X = x + us[k] * dirX + ws[k] * dirY, Y = y + us[k] * dirY - ws[k] * dirX;
        c[2 * k] = X * 32 + ox;
        c[2 * k + 1] = oy - Y * 32;
      }
      r->DrawTexturedQuad3D(c, tex, t, true, batched, true);
    } else {
      float c[12];
      for (int32 k = 0; k < 4; ++k) {
        c[3 * k] = (bx + us[k] * dirX + ws[k] * ex) * 32 + ox;
        c[3 * k + 1] = (ws[k] - h) * ey * 32;
        c[3 * k + 2] = oy - (by + us[k] * dirY + ws[k] * ez) * 32;
      }
      r->DrawTexturedQuad3D(c, tex, t, true, batched, false);
    }
  };

  int32 result = 1;
  int32 pending = 0;
  bool replay = false;
  float letterX = 0, letterY = 0;
  int32 letterAdvX = 0, letterAdvY = 0;
  for (int32 i = 0; i < length; ++i) {
    const int32 c = CharAt(text, narrow, i);
    int32 glyphNumber = -1;
    TFontMetrics* m = FindGlyph(uint16(c), glyphNumber);
    // Such marks precede their letter in the text as drawn. They are counted first and drawn after
    // the letter, when its advance is known.
    const bool mark = !narrow && TQ7IsRightToLeftChar(wchar(c)) && TQ7IsRightToLeftRange(wchar(c));
    if (mark && !replay) {
      ++pending;
      continue;
    }
    if (!mark && replay) {
      // The letter the marks belong to was drawn before them; the text
      // goes on after it.
      penX = letterX;
      penY = letterY;
      prevX = letterAdvX;
      prevY = letterAdvY;
      pending = 0;
      replay = false;
      continue;
    }
    if (!m) continue;  // no face has the character
    FT_Face face = FaceOf(m->style);
    if (!face) continue;
    if (c == 32) {
      if (!m->spaceMeasured) {
        if (!SetFaceSize(face, m->size)) {
          result = 0;
          // Leaves the loop rather than the function, so the texture states are still put back
          // below.
          break;
        }
        FT_Set_Transform(face, nullptr, nullptr);
        if (FT_Load_Char(face, 32, FT_LOAD_NO_BITMAP) != 0) {
          result = 0;
          break;
        }
        // Measured once for each size and face and then kept in the metrics; a space never takes
        // an atlas cell.
        m->spaceAdvanceX = int32(face->glyph->advance.x);
        m->spaceAdvanceY = int32(face->glyph->advance.y);
        m->spaceMeasured = true;
      }
      if (i > 0) move(prevX, prevY, false);
      prevX = m->spaceAdvanceX;
      prevY = m->spaceAdvanceY;
    } else {
      bool moved = false;
      bool drawnAny = false;
      // Pass 0 draws the halo and pass 1 the glyph over it; without an outline only pass 1 runs.
      for (int32 pass = outline ? 0 : 1; pass < 2; ++pass) {
        const bool outlinePass = pass == 0;
        float uv[4];
        bool found = false;
        TextureCacheData* e = nullptr;
        const uint32 tex = GetGlyphTexture(m, c, uv, found, e, outlinePass);
        // The pen moves once for both passes, and before the check below, so that a skipped glyph
        // still uses up the advance before it.
        if (i > 0 && !moved) {
          move(prevX, prevY, false);
          moved = true;
        }
        if (!e || tex == kNone || tex == 0) continue;  // the glyph cannot be drawn: skipped
        drawnAny = true;
        if (outlinePass) {
          const uint32 saved = r->GetColorWord();
          r->SetColor(outlineColour, !batched);
          place(tex, *e);
          r->SetColor(saved, !batched);
        } else {
          place(tex, *e);
        }
        prevX = e->advanceX;
        prevY = e->advanceY;
      }
      if (!drawnAny) {
        // Measured instead, so that the text after it keeps its place.
        prevX = int32(GetCharAdvance(m, uint16(c), glyphNumber)) * 64;
        prevY = 0;
      }
    }
    if (mark) continue;  // a mark of the replay
    if (pending > 0) {
      letterX = penX;
      letterY = penY;
      letterAdvX = prevX;
      letterAdvY = prevY;
      // Steps back to the first mark. With the letter at 5 and marks at 3 and 4, i becomes 2 and
      // the loop goes on at 3; on reaching 5 again it restores the pen without drawing the letter
      // twice.
      i = i - 1 - pending;
      move(prevX, prevY, true);
      // The first mark is drawn over the middle of the letter.
      prevX = prevY = 0;
      replay = true;
    }
  }
  if (replay) {
    penX = letterX;
    penY = letterY;
  }
  if (!batched) {
    if (textureWas) r->Enable(PF_Texture);
    else if (!alphaWas) r->Disable(PF_AlphaTexture);
  }
  return result;
}

int32 CFontManagerHW::CFontRenderer::DrawText(const void* text, uint32 narrow, float x, float y, float dirX, float dirY,
                                              float outlineWidth, uint32 outlineColour, int32 length) {
  TQ7_ASSERT_TEXT(text != nullptr, "pszStr != NULL");
  if (!text) return 1;
  if (length == 0) {
    while (CharAt(text, narrow != 0, length)) ++length;
  }
  return GlyphLoop(text, narrow != 0, length, eScreen, x, y, dirX, dirY, outlineWidth > 0, outlineColour, nullptr);
}

int32 CFontManagerHW::CFontRenderer::DrawScreenLabel(const TPlacedText& t, float outlineWidth, uint32 outlineColour) {
  // Labels count dirY downwards on the screen, DrawText upwards, hence the sign. A length of 0
  // makes DrawText look for the terminating zero, whereas the world forms draw nothing then.
  return DrawText(t.text, 0, t.x, t.y, t.dirX, -t.dirY, outlineWidth, outlineColour, t.length);
}

int32 CFontManagerHW::CFontRenderer::DrawWorldLabel(const TPlacedText& t, float outlineWidth, uint32 outlineColour) {
  if (!t.text) return 1;
  return GlyphLoop(t.text, false, t.length, eWorld, t.x, t.y, t.dirX, t.dirY, outlineWidth > 0, outlineColour, nullptr);
}

int32 CFontManagerHW::CFontRenderer::DrawTiltedWorldLabel(const TPlacedText& t, float outlineWidth,
                                                          uint32 outlineColour, const float* view) {
  if (!t.text || !view) return 1;
  return GlyphLoop(t.text, false, t.length, eTilted, t.x, t.y, t.dirX, t.dirY, outlineWidth > 0, outlineColour, view);
}

int32 CFontManagerHW::CFontRenderer::DrawLogicalText(const char* text, float x, float y, float dirX, float dirY,
                                                     float outlineWidth, uint32 outlineColour) {
  if (!text) return 1;
  tq7PWString logical(text), visual;
  // A failed conversion draws nothing yet returns 1, like the other calls without usable text.
  if (logical.GetLength() && tq7PBidiParser::Logical2Visual(logical, visual) == 0) return 1;
  return DrawText(visual.GetString(), 0, x, y, dirX, dirY, outlineWidth, outlineColour, 0);
}

// ---------------------------------------------------------------------------
// The manager.

CFontManagerHW::CFontManagerHW() {}

CFontManagerHW::~CFontManagerHW() {
  // Unregistered first, so that no context reset reaches an object being destroyed.
  if (m_pRenderer) m_pRenderer->UnregisterObserver(this);
  m_file.Close();
}

// False means either no atlas, with OutOfMemory() true, or fonts that could not be loaded. The
// renderer is remembered even then, so the destructor still unregisters.
bool CFontManagerHW::Init(CRenderer* renderer) {
  m_outOfMemory = false;
  if (!renderer) return false;
  renderer->RegisterObserver(this);
  m_pRenderer = renderer;
  // Must precede ReplaceAtlas, which gets the atlas host from this renderer.
  m_fonts.SetRenderer(renderer);
  if (!m_fonts.ReplaceAtlas()) {
    m_outOfMemory = true;
    return false;
  }
  return LoadFonts();
}

bool CFontManagerHW::LoadFonts() {
  tq7PWString folder;
  tq7PSystem::GetAppResBasePath(folder, tq7PSystem::ertRootB, false);
  folder.Append(u"Data/Res/");
  // The file stays open after loading; only a closed one is opened again.
  if (!m_file.IsOpen()) {
    tq7PWString chf(folder);
    chf.Append(u"Fonts.chf");
    if (m_file.Open(chf.GetString(), 2, 0, 0) != 1) return false;
  }
  tq7PWString path(folder);
  path.Append(u"Font.sys");
  if (m_fonts.LoadFont(m_file, path.GetString(), 1, 1.0f)) {
    TQ7_LOG(TQ7_LOG_DEBUG, "Memory used by the font renderer: %d", int(m_fonts.GetMemoryUsage()));
    m_fonts.SetNeedsReload(false);
    // Gives text a valid font before a caller chooses one.
    m_fonts.SetFont(14, tq7PFontRenderer::fsRegular);
    return true;
  }
  tq7PAString narrow;
  narrow.AssignW(path.GetString());
  TQ7_LOG(TQ7_LOG_ERROR, "Load font %s failed!", narrow.GetString());
  return false;
}

// Unlike UnloadFonts this marks the fonts for reloading; the mark stays until LoadFonts succeeds.
bool CFontManagerHW::ReleaseFonts() {
  m_fonts.UnloadFonts();
  m_file.Close();
  m_fonts.SetNeedsReload(true);
  return true;
}

void CFontManagerHW::UnloadFonts() {
  m_fonts.UnloadFonts();
  m_file.Close();
}

// Textures do not survive their context, so the atlas is built anew and the faces are loaded again
// through Init. If that fails, the fonts stay unloaded.
void CFontManagerHW::OnContextReset() {
  m_fonts.UnloadFonts();
  m_file.Close();
  if (!Init(m_pRenderer)) return;
  m_fonts.ResetCache();
}
