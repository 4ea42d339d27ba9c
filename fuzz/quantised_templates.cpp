// Quantised face templates as they come back from storage (words of 32 bits,
// little endian): imported as a working cue and as an exchange cue; what imports
// must export the same words again; a rejected exchange template is repaired
// when it can be and must then pass its check; the parity test and repair run
// on the raw words at the template's own parity places.
#include <cstring>
#include <vector>

#include "ert_Error.h"
#include "fuzz_support.h"
#include "vision_fuzz.h"
#include "vqc_Cue.h"
#include "vqc_Init.h"

namespace {

std::vector<uint32> Words(const uint8_t* data, size_t size) {
  std::vector<uint32> words(size / 4 + 1, 0);
  if (size > 0) std::memcpy(words.data(), data, size);
  return words;
}

template <class Cue> std::vector<uint32> Exported(const Cue& cue) {
  std::vector<uint32> back(size_t(cue.exportSize()));
  cue.exportArr(back.data(), int32(back.size()));
  return back;
}

void Working(const std::vector<uint32>& words, int32 count) {
  try {
    vqc_Cue cue;
    const int32 n = cue.importArr(words.data(), count);
    if (Exported(cue) != std::vector<uint32>(words.begin(), words.begin() + n)) __builtin_trap();
    for (int32 k = 0; k < cue.size(); k++) cue.quantum(k);
    vqc_AdvancedCue converted(cue);
    converted.checkConsistency();
  } catch (const ert_Error&) {
  }
}

void Exchange(const std::vector<uint32>& words, int32 count) {
  vqc_AdvancedCue cue;
  try {
    const int32 n = cue.importArr(words.data(), count);
    if (Exported(cue) != std::vector<uint32>(words.begin(), words.begin() + n)) __builtin_trap();
    for (int32 k = 0; k < cue.cueSize(); k++) cue.quantum(k);
    return;
  } catch (const ert_Error&) {
  }
  try {
    if (cue.repair() == 1) {
      // one flipped bit mended: only the checksum and size checks may still fail
      if (vqc_hammingTest(cue.wordData(), cue.words(), 4, 5) != 0) __builtin_trap();
      cue.checkConsistency();
    }
  } catch (const ert_Error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::VisionLibraries();
  vqc_init();
  if (size > 1 << 16) return 0;
  const int32 count = int32(size / 4);
  std::vector<uint32> words = Words(data, size);
  Working(words, count);
  Exchange(words, count);
  if (count > 0) {
    try {
      vqc_hammingTest(words.data(), count, int32(words[0] & 63) - 2, 5);
      vqc_hammingRepair(words.data(), count, 4, int32(words[0] >> 26) - 2);
    } catch (const ert_Error&) {
    }
  }
  return 0;
}
