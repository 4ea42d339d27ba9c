// Model blobs handed to the toolkit: the input after its first byte is read
// (stream form detected from its first bytes) as a general module and as a
// relator. A module that loads is copied and run on a small carrier (grey
// when bit 0 of the first byte is clear, else colour); up to four output
// carriers are read through every carrier operation.
#include <cstdint>

#include "ert_Error.h"
#include "fuzz_support.h"
#include "vision_fuzz.h"
#include "vtk/vtk_DCR.h"
#include "vtk/vtk_GeneralModule.h"
#include "vtk/vtk_Init.h"

namespace {

void ReadResults(const vtk_DCR& dcr) {
  float a = 0, b = 0, c = 0, d = 0;
  uint32_t words[64];
  try { dcr.confidence(); } catch (const vtk_Error&) {}
  try { dcr.trackID(); } catch (const vtk_Error&) {}
  try { dcr.age(); } catch (const vtk_Error&) {}
  try { dcr.boundingBox(a, b, c, d); } catch (const vtk_Error&) {}
  try { dcr.getNodePosition(0, &a, &b, &c); } catch (const vtk_Error&) {}
  try { dcr.getPoseAngles(&a, &b, &c); } catch (const vtk_Error&) {}
  try {
    if (dcr.templateSize() <= sizeof(words)) dcr.getTemplate(words, sizeof(words));
  } catch (const vtk_Error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::VisionLibraries();
  vtk_init();
  if (size < 1 || size > 1 << 16) return 0;
  const bool colour = (data[0] & 1) != 0;
  const void* blob = data + 1;
  const uint32_t blobSize = uint32_t(size - 1);

  vtk_GeneralModule module;
  try {
    module.read(blob, blobSize);
  } catch (const vtk_Error&) {
  }
  if (module.isLoaded()) {
    vtk_GeneralModule copy;
    try {
      copy = module;
    } catch (const vtk_Error&) {
    }
    uint8_t pixels[32 * 24 * 3];
    for (size_t i = 0; i < sizeof(pixels); ++i) pixels[i] = uint8_t(i * 37);
    vtk_DCR dcr;
    try {
      dcr.putImage(pixels, 32, 24, colour ? vtk_RGB_BYTE : vtk_GRAY_BYTE);
      dcr.acquisitionTime(1.0);
      dcr >> module;
      for (int i = 0; i < 4; ++i) {
        vtk_DCR out = module.out();
        if (!out.approved()) break;
        ReadResults(out);
      }
    } catch (const vtk_Error&) {
    } catch (const ert_Error&) {
      // the acquisition time passes library errors on
    }
  }

  vtk_Relator relator;
  try {
    relator.read(blob, blobSize);
  } catch (const vtk_Error&) {
  } catch (const ert_Error&) {
    // a relator of a retired model
  }
  return 0;
}
