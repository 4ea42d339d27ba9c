// The glyphs the program loaded through FreeType (each rasterised glyph of
// the text renderer is one load), counted on their way to the library.
#pragma once
#include <cstdint>

namespace wayline_test {

uint64_t GlyphLoads();

}  // namespace wayline_test
