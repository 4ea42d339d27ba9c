// Writes the assets folder of the Java host: luts/0.png .. luts/14.png and
// easter_egg.png.
#include <cstdio>

#include "png_fixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <assets folder>\n", argv[0]);
    return 2;
  }
  if (!pictorn_test::WriteAssets(argv[1])) {
    std::fprintf(stderr, "cannot write the assets below %s\n", argv[1]);
    return 1;
  }
  return 0;
}
