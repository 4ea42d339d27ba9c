// Display-style files of the instruction layer for tests: one element of a
// style file, laid out for one screen size (480 x 800 unless given).
#pragma once
#include <cstdio>
#include <string>

namespace wayline_test {

inline std::string StyleElement(const char* tag, int x, int y, int w, int h, int font = 0, int screenWidth = 480,
                                int screenHeight = 800) {
  char b[360], f[32] = "";
  if (font > 0) std::snprintf(f, sizeof f, " font=\"%d\"", font);
  std::snprintf(b, sizeof b,
                "<%s>\n  <resolution screenWidth=\"%d\" screenHeight=\"%d\" corner=\"1\" x=\"%d\" y=\"%d\" "
                "width=\"%d\" height=\"%d\" keepRatio=\"0\"%s />\n</%s>\n",
                tag, screenWidth, screenHeight, x, y, w, h, f, tag);
  return b;
}

}  // namespace wayline_test
