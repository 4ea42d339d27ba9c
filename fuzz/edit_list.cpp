// Edit lists: the message parsed from fuzzed bytes (with every filter
// parameter extension registered), written again and parsed back to the
// same bytes.
#include <string>

#include "fuzz_support.h"
#include "orvane/editing/filters/edit_list.pb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  orvane_editing_filters::EditList list;
  if (!list.ParseFromArray(data, int(size))) return 0;
  const std::string once = list.SerializeAsString();
  orvane_editing_filters::EditList again;
  FUZZ_CHECK(again.ParseFromString(once));
  FUZZ_CHECK(again.SerializeAsString() == once);
  return 0;
}
