/*
 * Counts FT_Load_Glyph calls on an atomic, failed loads included, and forwards each unchanged to
 * FreeType; the count is never reset, so measure by difference.
 */
#include "support/glyph_loads.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>

extern "C" FT_Error __real_FT_Load_Glyph(FT_Face face, FT_UInt glyphIndex, FT_Int32 flags);

namespace {
std::atomic<uint64_t> g_loads{0};
}  // namespace

extern "C" FT_Error __wrap_FT_Load_Glyph(FT_Face face, FT_UInt glyphIndex, FT_Int32 flags) {
  ++g_loads;
  return __real_FT_Load_Glyph(face, glyphIndex, flags);
}

namespace wayline_test {

uint64_t GlyphLoads() { return g_loads.load(); }

}  // namespace wayline_test
