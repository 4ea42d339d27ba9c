// Vision objects by class id: the class is detected from the stream, an
// object of it read in the stream form the first byte selects (text,
// binary, binary 4, binary 5), written back in text and binary form, and the
// binary form read again.
#include "ebs_ClassId.h"
#include "ebs_Object.h"
#include "ert_Error.h"
#include "esm_MemStream.h"
#include "fuzz_support.h"
#include "vision_fuzz.h"

namespace {

const esm_IOType kForms[4] = {esm_IO_ASCII, esm_IO_BINARY, esm_IO_BINARY_V4, esm_IO_BINARY_V5};

// The object of the stream's class read from it; null when the stream names none.
ebs_Object* ReadObject(const void* data, int64 size, esm_IOType form, ebs_ClassId& cid) {
  esm_InMemStream in(data, size, form);
  cid = ebs_ClassId::detect(in);
  ebs_Object* object = cid.create();
  if (!object) return nullptr;
  try {
    object->read(in);
  } catch (...) {
    delete object;
    throw;
  }
  return object;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::VisionLibraries();
  if (size < 1 || size > 1 << 16) return 0;
  const esm_IOType form = kForms[data[0] & 3];
  ebs_ClassId cid;
  ebs_Object* object = nullptr;
  try {
    object = ReadObject(data + 1, int64(size - 1), form, cid);
  } catch (const ert_Error&) {
    return 0;  // refused input
  }
  if (!object) return 0;
  for (esm_IOType back : {esm_IO_ASCII, esm_IO_BINARY}) {
    try {
      esm_OutMemStream out(back);
      object->write(out);
      if (back != esm_IO_BINARY) continue;
      const int64 written = out.tellp();
      ebs_ClassId again;
      delete ReadObject(out.data(), written, back, again);
    } catch (const ert_Error&) {
      // some objects cannot be written or read back in every form
    }
  }
  delete object;
  return 0;
}
