// Exported cue templates (words of 32 bits, little endian): the first byte
// splits the rest into two word arrays (its value times 4 bytes go to the
// first); each is checked, imported as a compact cue, as a cue array and as
// quantised jet arrays (compact and packed) and exported again, and the two
// are compared as templates in both orders, also by the jet template relator. As toolkit
// templates they are imported, created with a consistency check, exported again and compared
// by the plugin relator (both header forms, wide and narrow id masks) directly and through the
// template cue relator.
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
#include "vcv_Templates.h"
#include "vision_fuzz.h"

namespace {

std::vector<uint32> Words(const uint8_t* data, size_t size) {
  std::vector<uint32> words(size / 4 + 1, 0);
  if (size > 0) std::memcpy(words.data(), data, size);
  return words;
}

// A toolkit template is taken as stored, damaged or not, and given back
// word for word: an array holding a damaged one cannot export a sound sum.
bool HoldsDamagedToolkitTemplate(const evc_Cue& cue) {
  if (const auto* sdk = dynamic_cast<const vcv_SdkCue*>(&cue))
    return sdk->exportArrSize() > 0 && !evc_checkSum(sdk->words());
  if (const auto* collection = dynamic_cast<const evc_CueCollection*>(&cue))
    for (int32 i = 0; i < collection->size(); ++i)
      if (HoldsDamagedToolkitTemplate(collection->cue(i))) return true;
  return false;
}

// imports the words as a cue of that kind; what imports must export a sound template again
template <class Cue> void ImportAs(const std::vector<uint32>& words, int32 count) {
  try {
    Cue cue;
    cue.importArr(words.data(), count);
    std::vector<uint32> back(size_t(cue.exportSize()));
    cue.exportArr(back.data(), int32(back.size()));
    if (back.size() < 65536 && !evc_checkSum(back.data()) && !HoldsDamagedToolkitTemplate(cue)) __builtin_trap();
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

float ParentSim(void*, uint32, const void* body1, int32 size1, const void* body2, int32 size2) {
  // the parent reads every byte it is handed
  uint32 sum = 0;
  for (int32 i = 0; i < size1; ++i) sum += static_cast<const uint8*>(body1)[i];
  for (int32 i = 0; i < size2; ++i) sum += static_cast<const uint8*>(body2)[i];
  return float(sum);
}

void ToolkitTemplate(const std::vector<uint32>& words, int32 count) {
  vcv_SdkCue cue;
  if (cue.importArr(words.data(), count) >= 0) {
    std::vector<uint32> back(size_t(cue.exportArrSize()));
    if (cue.exportArr(back.data(), int32(back.size())) != int32(back.size())) __builtin_trap();
  }
  try {
    // the check reads the words its size word names: only when the array holds them
    if (count >= 1 && evc_blockWords(words.data()) <= count) {
      vcv_SdkCue copy;
      copy.create(words.data(), true);
    }
  } catch (const ert_Error&) {
  }
}

void ToolkitCompare(const std::vector<uint32>& a, int32 countA, const std::vector<uint32>& b, int32 countB, uint8 flags) {
  int context = 0;
  vcv_RelatorPluginRelator plugin;
  plugin.compactHeaderE = (flags & 1) != 0;
  plugin.idMaskE = (flags & 2) != 0 ? 0xFFFF0000u : 0xFFFFFFFFu;
  plugin.connect(&context, &ParentSim);
  try {
    plugin.sim(a.data(), countA, b.data(), countB);
  } catch (const ert_Error&) {
  }
  vcv_SdkCue cueA, cueB;
  cueA.importArr(a.data(), countA);
  cueB.importArr(b.data(), countB);
  vcv_SdkCueRelator relator;
  relator.relatorRefE = plugin;
  static_cast<vcv_RelatorPluginRelator&>(*relator.relatorRefE.ptr()).connect(&context, &ParentSim);
  try {
    relator.sim(cueA, cueB);
  } catch (const ert_Error&) {
  }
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
  ToolkitTemplate(a, countA);
  ToolkitTemplate(b, countB);
  ToolkitCompare(a, countA, b, countB, data[0]);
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
