// Writes the content file of the Monaco map that the Java host's loopback
// content server hands out: the Monaco extract as map 12 of Monaco's
// country (a tool of the tests).
//   wayline_jni_monaco_content <file>
#include <stdio.h>

#include "support/monaco_region.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <file>\n", argv[0]);
    return 2;
  }
  const std::string& bytes = wayline_test::MonacoRegion();
  FILE* f = fopen(argv[1], "wb");
  if (!f) return 1;
  const bool ok = !bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok ? 0 : 1;
}
