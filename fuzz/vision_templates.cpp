// Exported cue templates (words of 32 bits, little endian): the first byte
// splits the rest into two word arrays (its value times 4 bytes go to the
// first); each is checked, imported as a compact cue, as a cue array and as
// quantised jet arrays (compact and packed) and exported again, and the two
// are compared as templates in both orders, also by the jet template relator.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ert_Error.h"
#include "evc_Cue.h"
#include "evc_CueArr.h"
#include "evc_FloatCue.h"
#include "egc_CompactCueArr.h"
#include "egc_Relators.h"
#include "fuzz_support.h"
#include "vision_fuzz.h"

namespace {

std::vector<uint32> Words(const uint8_t* data, size_t size) {
  std::vector<uint32> words(size / 4 + 1, 0);
  if (size > 0) std::memcpy(words.data(), data, size);
  return words;
}

// imports the words as a cue of that kind; what imports must export a sound template again
template <class Cue> void ImportAs(const std::vector<uint32>& words, int32 count) {
  try {
    Cue cue;
    cue.importArr(words.data(), count);
    std::vector<uint32> back(size_t(cue.exportSize()));
    cue.exportArr(back.data(), int32(back.size()));
    if (back.size() < 65536 && !evc_checkSum(back.data())) __builtin_trap();
  } catch (const ert_Error&) {
  }
}

// quantised jet arrays carry no checksum: what imports must import again from its own export
template <class Arr> void ImportJets(const std::vector<uint32>& words, int32 count) {
  try {
    Arr arr;
    arr.importArr(words.data(), count);
    std::vector<uint32> back(size_t(arr.exportSize()));
    arr.exportArr(back.data(), int32(back.size()));
    Arr again;
    again.importArr(back.data(), int32(back.size()));
    std::vector<uint32> twice(size_t(again.exportSize()));
    again.exportArr(twice.data(), int32(twice.size()));
    if (twice != back) __builtin_trap();
  } catch (const ert_Error&) {
  }
}

void Import(const std::vector<uint32>& words, int32 count) {
  ImportJets<egc_APhCompactCueArr>(words, count);
  ImportJets<egc_APhReducedCueArr>(words, count);
  // the checksum test trusts the block's own size word, as its callers do after a size check
  if (count >= 1 && evc_blockWords(words.data()) <= count) evc_checkSum(words.data());
  ImportAs<evc_CompactCue>(words, count);
  ImportAs<evc_CueArr>(words, count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::VisionLibraries();
  if (size < 1 || size > 1 << 16) return 0;
  const size_t first = std::min(size - 1, size_t(data[0]) * 4);
  const std::vector<uint32> a = Words(data + 1, first);
  const std::vector<uint32> b = Words(data + 1 + first, size - 1 - first);
  const int32 countA = int32(first / 4);
  const int32 countB = int32((size - 1 - first) / 4);
  Import(a, countA);
  Import(b, countB);
  try {
    evc_sim(a.data(), countA, b.data(), countB);
  } catch (const ert_Error&) {
  }
  try {
    evc_sim(b.data(), countB, a.data(), countA);
  } catch (const ert_Error&) {
  }
  const egc_APhCompactCueArrRelator relator;
  try {
    relator.sim(a.data(), countA, b.data(), countB);
  } catch (const ert_Error&) {
  }
  try {
    relator.sim(b.data(), countB, a.data(), countA);
  } catch (const ert_Error&) {
  }
  return 0;
}
