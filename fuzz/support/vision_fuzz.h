// Shared by the vision harnesses and their seed writer: the libraries'
// set-up and the image file forms of vision bitmaps that can be read.
#pragma once
#include "esm_IOType.h"
#include "vision_libraries.h"

namespace fuzz {

// Every library of the vision library initialised, once per process.
inline void VisionLibraries() {
  static const bool ready = [] {
    vision_test::initAll();
    return true;
  }();
  (void)ready;
}

// Selected by the first input byte (modulo 6).
const esm_IOType kBitmapForms[6] = {esm_IO_ASCII, esm_IO_BINARY, esm_IO_TIFF, esm_IO_BMP, esm_IO_PGM, esm_IO_PPM};

}  // namespace fuzz
