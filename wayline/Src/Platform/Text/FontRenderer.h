// Text measuring and drawing with FreeType: up to three faces of the
// engine's font (regular, bold, italic), the character ranges of a cached
// font file, per-size metrics with advance and extent caches, and
// anti-aliased, rotated or outlined glyphs blended into 16-, 24- and 32-bit
// images.
#pragma once
#include "Platform/Imaging/Offscreen.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/tree.h"

class tq7PBinFile;
struct FT_LibraryRec_;
struct FT_FaceRec_;
struct FT_StrokerRec_;
struct FT_MemoryRec_;

class tq7PFontRenderer : public tq7Alloc {
 public:
  enum PFontStyle { fsRegular = 0, fsBold = 1, fsItalic = 2 };
  enum { kStyles = 3, kPageEntries = 512 };

  struct TRange {
    uint16 first, last, base;  // last exclusive; base = glyph number of first
  };
  struct TFontMetrics : public tq7Alloc {
    uint16 size = 0;
    int32 ascent = 0, descent = 0, maxAscent = 0, maxDescent = 0;
    int32 style = 0;
    uint32 pageCount = 0;
    uint16** advances = nullptr;  // pages of 512 advances (0 = not measured)
    int16** extents = nullptr;    // pages of 512 (top, bottom) pairs
    // The space's advance in 26.6 units, loaded once: a space takes no quad, only its advance.
    bool spaceMeasured = false;
    int32 spaceAdvanceX = 0, spaceAdvanceY = 0;
  };

  tq7PFontRenderer();
  virtual ~tq7PFontRenderer();

  // Reads the range tables of the cached font file and opens the faces
  // beside fontPath ("Font.sys", "Font-Bold.sys", "Font-Italic.sys").
  bool LoadFont(tq7PBinFile& cacheFile, const wchar* fontPath, uint32 unused, float fScale);
  virtual void UnloadFonts();

  // Selects the style's face at the pixel height; metrics of that size.
  int32 SelectFont(TFontMetrics*& metrics, uint32 height, int32 style);
  // 1 when the record existed, 0 when it was made (metrics null when it
  // could not be).
  int32 GetFontMetrics(TFontMetrics*& metrics, uint32 size, int32 style);
  TFontMetrics* FindGlyph(uint16 character, int32& glyphNumber);
  uint32 GetCharAdvance(TFontMetrics* metrics, uint16 character, int32 glyphNumber);

  // Draws with the baseline starting at (x, y), y counted from the top.
  bool DrawText(const void* text, bool narrow, int32 x, int32 y, float cosAngle, float sinAngle,
                tq7POffscreen& image, uint32 color, int32 outlineWidth, uint32 outlineColor,
                const recti& clipRect, bool copy);
  bool DrawTextBidi(const wchar* text, int32 x, int32 y, float cosAngle, float sinAngle,
                    tq7POffscreen& image, uint32 color, int32 outlineWidth, uint32 outlineColor,
                    const recti& clipRect, bool copy);
  // length -1: up to the terminating 0.
  int32 GetTextWidth(const void* text, int32 length, bool narrow, int32 maxWidth, int32* fitCount,
                     int32* widths);
  int32 GetStringWidth(const wchar* text);
  bool GetTextExtent(const wchar* text, int32& width, int32& ascent, int32& descent);
  bool GetTextExtentBidi(const wchar* text, int32& width, int32& ascent, int32& descent);
  uint32 GetMemoryUsage() const;

  TFontMetrics* GetCurrentMetrics() const { return m_current; }
  bool HasFace(int32 style) const { return style >= 0 && style < kStyles && m_faces[style]; }

  // Restores the current and fallback metrics (and the face's size) when
  // it goes out of scope.
  class PFontStateSaver {
   public:
    explicit PFontStateSaver(tq7PFontRenderer& r) : m_r(r), m_current(r.m_current), m_fallback(r.m_fallback) {}
    ~PFontStateSaver();

   private:
    tq7PFontRenderer& m_r;
    TFontMetrics* m_current;
    TFontMetrics* m_fallback;
  };

 protected:
  FT_FaceRec_* FaceOf(int32 style) const;
  bool SetFaceSize(FT_FaceRec_* face, uint32 size);
  int32 FindInRanges(int32 style, uint16 c) const;
  bool EnsureAdvancePage(TFontMetrics* m, uint32 page);
  void FreeMetrics(TFontMetrics* m);
  void ClearCache();
  bool LoadRanges(tq7PBinFile& file);

  TRange* m_ranges[kStyles];
  uint32 m_rangeCounts[kStyles];
  uint32 m_totals[kStyles];
  tq7std::map<uint16, TFontMetrics*> m_cache;
  TFontMetrics* m_current;
  TFontMetrics* m_fallback;
  FT_LibraryRec_* m_library;
  FT_FaceRec_* m_faces[kStyles];
  FT_StrokerRec_* m_stroker;
  FT_MemoryRec_* m_memory;
  long m_matrix[4];  // xx, xy, yx, yy in 16.16
  bool m_inResources;
  bool m_flag;
};
