// Vision bitmaps in every file form: a bitmap read in the form the first
// byte selects (text, binary, TIFF, BMP, PGM, PPM), written back in every
// form, and the TIFF and BMP files read again.
#include "egr_Bitmap.h"
#include "ert_Error.h"
#include "esm_MemStream.h"
#include "fuzz_support.h"
#include "vision_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::VisionLibraries();
  if (size < 1 || size > 1 << 16) return 0;
  egr_Bitmap bitmap;
  try {
    esm_InMemStream in(data + 1, int64(size - 1), fuzz::kBitmapForms[data[0] % 6]);
    bitmap.read(in);
  } catch (const ert_Error&) {
    return 0;
  }
  for (esm_IOType form : fuzz::kBitmapForms) {
    try {
      esm_OutMemStream out(form);
      bitmap.write(out);
      if (form != esm_IO_TIFF && form != esm_IO_BMP) continue;
      esm_InMemStream again(out.data(), out.tellp(), form);
      egr_Bitmap back;
      back.read(again);
      FUZZ_CHECK(back.width() == bitmap.width() && back.height() == bitmap.height());
    } catch (const ert_Error&) {
      // not every pixel type has every file form
    }
  }
  return 0;
}
