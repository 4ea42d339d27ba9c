// Quantised face templates as they come back from storage (words of 32 bits,
// little endian): imported as a working cue and as an exchange cue; what imports
// must export the same words again; a rejected exchange template is repaired
// when it can be and must then pass its check; the parity test and repair run
// on the raw words at the template's own parity places. A working template's
// size in bytes is read in whole words, so one that is no multiple of four
// comes back as the whole words with a checksum that fits them. Both template relators
// compare the words with themselves and with a sound template, diagnose them
// (with the given size, and without one when the template claims no more words
// than it has) and the exchange relator repairs them. The bit-vector template
// relator compares the words with themselves and with a sound bit-vector template,
// the twin relator (bit-vector relators for both parts) compares them as twin
// templates and the fused relator (two bit-vector components) as fused templates.
#include <cstring>
#include <vector>

#include "ert_Error.h"
#include "fuzz_support.h"
#include "vision_fuzz.h"
#include "vqc_Cue.h"
#include "ebs_Collections.h"
#include "ebs_Scalars.h"
#include "vqc_Init.h"
#include "vqc_Relator.h"
#include "vfh_BitCues.h"
#include "vfh_Twins.h"
#include "vfr_Fused.h"
#include "vfh_Init.h"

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

// The export of a template imported from the first n words: those words, but
// for a byte size that was no multiple of four (word 0 then holds the whole
// words' size and the checksum word 10 is written for it).
bool ExportedAsImported(const std::vector<uint32>& exported, const std::vector<uint32>& words, int32 n) {
  std::vector<uint32> expected(words.begin(), words.begin() + n);
  if (words[0] % 4 != 0 && n > 10) {
    if (exported.size() != expected.size() || exported[0] != uint32(4 * n)) return false;
    expected[0] = exported[0];
    expected[10] = exported[10];
  }
  return exported == expected;
}

void Working(const std::vector<uint32>& words, int32 count) {
  try {
    vqc_Cue cue;
    const int32 n = cue.importArr(words.data(), count);
    if (!ExportedAsImported(Exported(cue), words, n)) __builtin_trap();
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

template <class Rel> const Rel& Relator() {
  static const Rel relator = [] {
    ebs_FloatArr weights;
    weights.size(128);
    for (int32 k = 0; k < 128; k++) weights[k] = 0.5f + float(k % 5) * 0.25f;
    ebs_ObjectSet set;
    set.set(0, weights);
    set.set(1, ebs_IntObj(4));
    Rel rel;
    rel.unbiasExpE = 1.0f;
    rel.simFactorE = 1.0f;
    rel.logisticMapE = true;
    rel.trmThrArrE.size(1);
    rel.trmThrArrE[0] = -50.0f;
    rel.dataE = static_cast<const ebs_Object&>(set);
    return Rel(rel);
  }();
  return relator;
}

/** a sound template of the relator's kind: 256 quanta */
const std::vector<uint32>& Sound(bool advanced) {
  static const std::vector<uint32> plain = [] {
    vqc_Cue cue;
    cue.sizeE = 256;
    cue.bitsE = 4;
    cue.packSizeE = 8;
    cue.dataE.size(32);
    for (int32 i = 0; i < 32; i++) cue.dataE[i] = int32(0x9E3779B9u * uint32(i + 1));
    return Exported(cue);
  }();
  static const std::vector<uint32> exchange = [] {
    vqc_Cue cue;
    cue.sizeE = 256;
    cue.bitsE = 4;
    cue.packSizeE = 8;
    cue.dataE.size(32);
    for (int32 i = 0; i < 32; i++) cue.dataE[i] = int32(0x85EBCA6Bu * uint32(i + 3));
    vqc_AdvancedCue adv(cue);
    adv.setupChecks();
    return Exported(adv);
  }();
  return advanced ? exchange : plain;
}

template <class Rel> void Compare(const std::vector<uint32>& words, int32 count, bool advanced) {
  const Rel& rel = Relator<Rel>();
  const std::vector<uint32>& sound = Sound(advanced);
  try {
    const float s = rel.sim(words.data(), count, words.data(), count);
    if (rel.logisticMapE && !(s >= 0.0f && s <= 1.0f)) __builtin_trap();
  } catch (const ert_Error&) {
  }
  try {
    rel.sim(sound.data(), int32(sound.size()), words.data(), count);
  } catch (const ert_Error&) {
  }
  ebs_String report;
  rel.isConsistent(words.data(), count, &report);
  if (count >= 12 && (words[0] >> 2) <= uint32(count) && (words[0] & 3) == 0) rel.isConsistent(words.data(), &report);
}

void BitVectors(const std::vector<uint32>& words, int32 count) {
  static const std::vector<uint32> sound = [] {
    vfh_BitVecArrCue cue;
    cue.sizeE = 4;
    cue.subSizeE = 50;
    cue.blockSizeE = 2;
    cue.fermiCenterE = 1.0f;
    cue.fermiFactorE = 2.0f;
    cue.wgtArrE.size(4);
    cue.dataE.size(8);
    for (int32 i = 0; i < 4; i++) cue.wgtArrE[i] = 0.5f;
    for (int32 i = 0; i < 8; i++) cue.dataE[i] = int32(0x27D4EB2Fu * uint32(i + 1));
    std::vector<uint32> out(size_t(cue.exportArrSize()));
    cue.exportArr(out.data(), int32(out.size()));
    return out;
  }();
  const vfh_BitVecArrCueRelator rel;
  for (int32 pass = 0; pass < 2; pass++) {
    try {
      const float s = pass == 0 ? rel.sim(words.data(), count, words.data(), count)
                                : rel.sim(sound.data(), int32(sound.size()), words.data(), count);
      if (!(s >= 0.0f && s <= 1.0f)) __builtin_trap();
    } catch (const ert_Error&) {
    }
  }
  static const vfh_TwinRelator twin = [] {
    vfh_TwinRelator rel;
    rel.rel1RefE = static_cast<const ebs_Object&>(vfh_BitVecArrCueRelator());
    rel.rel2RefE = static_cast<const ebs_Object&>(vfh_BitVecArrCueRelator());
    rel.mappingE.ls1ThrE = 0.3f;
    rel.mappingE.us1ThrE = 0.7f;
    rel.mappingE.us1BoundE = 1.0f;
    rel.mappingE.us2BoundE = 1.0f;
    rel.mappingE.wgt1E = 0.5f;
    rel.mappingE.wgt2E = 0.5f;
    return rel;
  }();
  try {
    twin.sim(words.data(), count, words.data(), count);
  } catch (const ert_Error&) {
  }
  static const vfr_FusedRelator fused = [] {
    vfr_FusedRelator rel;
    rel.relatorArrE.append() = static_cast<const ebs_Object&>(vfh_BitVecArrCueRelator());
    rel.relatorArrE.append() = static_cast<const ebs_Object&>(vfh_BitVecArrCueRelator());
    rel.weightArrE.size(2);
    rel.weightArrE[0] = 1.0f;
    rel.weightArrE[1] = 2.0f;
    return rel;
  }();
  try {
    fused.sim(words.data(), count, words.data(), count);
  } catch (const ert_Error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::VisionLibraries();
  vqc_init();
  vfh_init();
  if (size > 1 << 16) return 0;
  const int32 count = int32(size / 4);
  std::vector<uint32> words = Words(data, size);
  Working(words, count);
  Exchange(words, count);
  Compare<vqc_Relator>(words, count, false);
  Compare<vqc_AdvancedRelator>(words, count, true);
  BitVectors(words, count);
  if (count > 0) {
    std::vector<uint32> copy = words;
    const int32 code = Relator<vqc_AdvancedRelator>().repair(copy.data(), count * 4);
    if (code == 1 && vqc_hammingTest(copy.data(), count, 4, 5) != 0) __builtin_trap();
  }
  if (count > 0) {
    try {
      vqc_hammingTest(words.data(), count, int32(words[0] & 63) - 2, 5);
      vqc_hammingRepair(words.data(), count, 4, int32(words[0] >> 26) - 2);
    } catch (const ert_Error&) {
    }
  }
  return 0;
}
