// The English text normaliser: abbreviations as the base class, and numbers
// written out as words, cardinal and ordinal, with road numbers read in the
// digit groups they are spoken in.
#pragma once
#include <list>
#include <vector>

#include "TTS/StringProcessor.h"

class CTTSEnglishStringProcessor : public CTTSStringProcessor {
 public:

  // Appends the spoken form of a decimal number and a space. A number too
  // large to be spoken keeps its digits.
  static void NumberToWords(const tq7PAString& number, tq7PWString& out, bool ordinal, bool roadNumber);
  // The words of 0 to 16,777,215 (empty above).
  static void CardinalWords(int32 n, tq7PAString& out, bool ordinal, bool useAnd);
  static void BelowThousandWords(uint32 n, tq7PAString& out);
  static void DigitGroupWords(int32 n, std::vector<tq7PAString>& out, uint32 groupSize, bool ordinal);
  static void SplitDigits(int32 n, uint32 groupSize, std::list<int32>& groups);
  static void OrdinalSuffix(uint32 n, tq7PAString& out, bool withNumber);
  static bool IsOrdinal(const tq7PAString& word);
  static bool IsNumberWithDot(const tq7PAString& word);
  static void MakeOrdinal(tq7PAString& word);

  enum : uint32 { kLargestSpoken = 16777215u };

 protected:
  size_t ReadWord(const TTTSWords& words, size_t i, bool road, tq7PWString& result) override;
};
