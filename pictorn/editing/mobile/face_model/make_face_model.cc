// Writes the engine's face model at build time: OpenCV's frontal-face cascade
// converted into the vision library's face finder, with OpenCV's licence
// notice beside it.
//   make_face_model <cascade.xml> <model>

#include <cstdio>
#include <exception>

#include "ert_Error.h"
#include "haar_convert.h"
#include "vtk/vtk_Init.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_face_model <cascade.xml> <model>\n");
    return 2;
  }
  try {
    vtk_init();
    haar_convert::writeFaceFinder(argv[1], argv[2]);
  } catch (const ert_Error& e) {
    std::fprintf(stderr, "%s\n", e.message());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
