// Pre-image coders over fuzzed bytes. First byte bit 0 clear: the rest as a
// Huffman stream, else as a run-length stream. A stream that decodes is
// coded again with both coders, and both codes must decode to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ert_Error.h"
#include "vpi_Coders.h"

namespace {
bool Same(const ebs_ByteArr& a, const ebs_ByteArr& b) {
  return a.size() == b.size() && (a.size() == 0 || std::memcmp(a.data(), b.data(), size_t(a.size())) == 0);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  ebs_ByteArr in;
  in.size(int32(size - 1));
  if (size > 1) std::memcpy(in.data(), data + 1, size - 1);
  ebs_ByteArr plain;
  try {
    if (data[0] & 1) vpi_rlDecode(in, plain);
    else vpi_huffmanDecode(in, plain, 1 << 22);
  } catch (const ert_Error&) {
    return 0;
  }
  if (!Same(plain, vpi_huffmanDecode(vpi_huffmanEncode(plain))) || !Same(plain, vpi_rlDecode(vpi_rlEncode(plain))))
    __builtin_trap();
  return 0;
}
