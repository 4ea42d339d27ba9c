/*
 * Turns numeric words of a text into spoken English. ReadWord sorts a word into integer, ordinal,
 * number with a dot or other text, and sends the numeric ones to NumberToWords. That picks one of
 * three readings: digit groups for suitable road numbers, unchanged digits for values too large to
 * speak, or full words from CardinalWords. Ordinals are built as cardinals first, after which only
 * the last word is altered. The helpers mark word ends with trailing spaces, which later steps
 * test for and remove.
 */
#include "TTS/EnglishStringProcessor.h"

#include <cstring>

#include "Platform/StrOps.h"

namespace {

// Entries in the unit, teen and ten tables end in exactly one space; code that joins words with a
// hyphen or comma relies on dropping that single character.
const char* const kUnits[] = {"zero ", "one ", "two ",   "three ", "four ",
                              "five ", "six ", "seven ", "eight ", "nine "};
const char* const kTeens[] = {"ten ",     "eleven ",  "twelve ",    "thirteen ", "fourteen ",
                              "fifteen ", "sixteen ", "seventeen ", "eighteen ", "nineteen "};
const char* const kTens[] = {"twenty ", "thirty ", "forty ", "fifty ", "sixty ", "seventy ", "eighty ", "ninety "};
const char* const kSuffixes[] = {"th", "st", "nd", "rd"};
// Matched against the end of a word, so "ty" covers all the round tens ("forty" becomes
// "fortieth"). Words that match no entry simply take "th".
const struct {
  const char* from;
  const char* to;
} kOrdinalEndings[] = {{"ty", "tieth"},   {"one", "first"},  {"two", "second"}, {"three", "third"},
                       {"five", "fifth"}, {"eight", "eighth"}, {"nine", "ninth"}, {"twelve", "twelfth"}};

bool EndsWith(const tq7PAString& s, const char* t) {
  uint32 n = s.GetLength(), k = uint32(std::strlen(t));
  return n >= k && std::strcmp(s.GetString() + n - k, t) == 0;
}

// Clamped to an empty string, because the unsigned subtraction would otherwise wrap.
void DropLast(tq7PAString& s, uint32 k) { s.SetLength(s.GetLength() >= k ? s.GetLength() - k : 0); }

// Decimal digits only (non-empty); the value saturates at 2^63.
bool ParseDigits(const char* s, uint32 n, uint64& value) {
  if (n == 0) return false;
  value = 0;
  for (uint32 i = 0; i < n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    // From 2^59 on, further digits are still checked but no longer added. The largest possible
    // result, just under 10 * 2^59, fits in 64 bits and stays far above the limits that callers
    // compare it with.
    if (value < (uint64(1) << 59)) value = value * 10 + uint64(s[i] - '0');
  }
  return true;
}

tq7PAString WithoutLeadingZeros(const tq7PAString& word) {
  tq7PWString w(word), stripped;
  CTTSStringProcessor::StripLeadingZeros(w, stripped);
  return tq7PAString(stripped);
}

}  // namespace

// Appends to out without clearing it, and adds nothing for 0. The ending varies: 342 gives "three
// hundred forty-two " with a space, but 340 gives "three hundred forty" without one, so callers
// must not count on it.
void CTTSEnglishStringProcessor::BelowThousandWords(uint32 n, tq7PAString& out) {
  const uint32 h = (n / 100) % 10, t = (n / 10) % 10, u = n % 10;
  if (h) {
    out.Append(kUnits[h]);
    out.Append("hundred ");
  }
  if (t == 1) {
    out.Append(kTeens[u]);
    return;
  }
  if (t >= 2) {
    out.Append(kTens[t - 2]);
    DropLast(out, 1);
    out.AppendChar('-');
  }
  if (u == 0) {
    if (EndsWith(out, "-")) DropLast(out, 1);
    return;
  }
  out.Append(kUnits[u]);
}

void CTTSEnglishStringProcessor::MakeOrdinal(tq7PAString& word) {
  const bool spaced = EndsWith(word, " ");
  tq7PAString trimmed = word;
  trimmed.Trim();
  for (const auto& e : kOrdinalEndings) {
    uint32 n = trimmed.GetLength(), k = uint32(std::strlen(e.from));
    if (n >= k && TQ7StrICmpA(trimmed.GetString() + n - k, e.from) == 0) {
      DropLast(trimmed, k);
      trimmed.Append(e.to);
      if (spaced) trimmed.AppendChar(' ');
      word = trimmed;
      return;
    }
  }
  word = trimmed;
  word.Append("th");
}

// Clears out first, so a negative or too large n leaves it empty. For 1234 the groups are 1
// thousand, 2 hundred and 34, giving "one thousand, two hundred thirty-four ", or "two hundred and
// thirty-four " at the end with useAnd.
void CTTSEnglishStringProcessor::CardinalWords(int32 n, tq7PAString& out, bool ordinal, bool useAnd) {
  out.Empty();
  if (n < 0 || uint32(n) > kLargestSpoken) return;
  if (n == 0) {
    out.Assign("zero ");
  } else {
    const uint32 v = uint32(n);
    const uint32 millions = v / 1000000, thousands = (v / 1000) % 1000, hundreds = (v / 100) % 10, last = v % 100;
    auto separate = [&out](const char* sep) {
      if (EndsWith(out, " ")) DropLast(out, 1);
      out.Append(sep);
    };
    // A group ending in a round ten ("forty") has no space of its own.
    auto scale = [&out](const char* word) {
      if (!out.IsEmpty() && !EndsWith(out, " ")) out.AppendChar(' ');
      out.Append(word);
    };
    if (millions) {
      BelowThousandWords(millions, out);
      scale("million ");
      separate(", ");
    }
    if (thousands) {
      BelowThousandWords(thousands, out);
      scale("thousand ");
      separate(", ");
    }
    if (hundreds) {
      BelowThousandWords(hundreds, out);
      out.Append("hundred ");
      if (useAnd) {
        if (last != 0) {
          separate(" and ");
        } else if (EndsWith(out, " ")) {
          DropLast(out, 1);
        }
      }
    }
    if (last) BelowThousandWords(last, out);
  }
  if (!ordinal || out.IsEmpty()) return;
  // A number ending in thousands or millions: the ending goes on the scale
  // word, not after its separator.
  if (EndsWith(out, ", ")) DropLast(out, 2);
  // The last hyphen need not belong to the last word: 21005 yields the part "-one thousand, five".
  // That still works, since MakeOrdinal changes only the end of what it gets, here "five" to
  // "fifth".
  int32 dash = out.ReverseFind('-');
  uint32 at;
  tq7PAString part;
  if (dash >= 0) {
    at = uint32(dash);
    part = out.Mid(at);
    part.Trim();
  } else {
    tq7PAString trimmed = out;
    trimmed.Trim();
    int32 space = trimmed.ReverseFind(' ');
    part = trimmed.Mid(uint32(space + 1));
    // Searched from the end, as the same word may also occur earlier in the number.
    at = uint32(out.ReverseFindString(part.GetString()));
  }
  MakeOrdinal(part);
  out.SetLength(at);
  out.Append(part.GetString());
}

// Groups are cut from the left, so the last may be shorter: 12345 in threes gives 123 and 45.
void CTTSEnglishStringProcessor::SplitDigits(int32 n, uint32 groupSize, std::list<int32>& groups) {
  groups.clear();
  if (groupSize == 0 || n < 0) return;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", n);
  const uint32 len = uint32(std::strlen(digits));
  for (uint32 i = 0; i < len; i += groupSize) {
    int32 g = 0;
    for (uint32 j = i; j < len && j < i + groupSize; ++j) g = g * 10 + (digits[j] - '0');
    groups.push_back(g);
  }
}

void CTTSEnglishStringProcessor::DigitGroupWords(int32 n, std::vector<tq7PAString>& out, uint32 groupSize,
                                                 bool ordinal) {
  std::list<int32> groups;
  SplitDigits(n, groupSize, groups);
  size_t index = 0;
  for (int32 g : groups) {
    const bool lastGroup = ++index == groups.size();
    tq7PAString entry;
    // A group is an integer and has lost its leading zero, which is spoken again here: 120734 in
    // pairs gives "twelve ", "zero seven ", "thirty-four ".
    if (!lastGroup && g <= 9) {
      entry.Assign("zero ");
      if (g != 0) {
        tq7PAString words;
        CardinalWords(g, words, ordinal, true);
        entry.Append(words.GetString());
      }
    } else {
      if (!out.empty() && !EndsWith(out.back(), " ")) out.back().AppendChar(' ');
      CardinalWords(g, entry, ordinal, true);
    }
    out.push_back(entry);
  }
}

void CTTSEnglishStringProcessor::NumberToWords(const tq7PAString& number, tq7PWString& out, bool ordinal,
                                               bool roadNumber) {
  const char* s = number.GetString();
  uint32 len = number.GetLength();
  if (len && (s[0] == '+' || s[0] == '-')) ++s, --len;
  uint64 value = 0;
  if (!ParseDigits(s, len, value)) return;
  char digits[24];
  // Printed back from the value so that leading zeros don't count towards the zero limit below.
  std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
  uint32 zeros = 0;
  for (const char* p = digits; *p; ++p) zeros += *p == '0';
  // Four-digit road numbers are read in pairs, longer ones in threes: 1234 becomes "twelve
  // thirty-four". Two or more zeros rule this out, and the upper bound keeps the cast to int32
  // exact.
  if (roadNumber && zeros <= 1 && value >= 1000 && value <= 0x7FFFFFFF) {
    std::vector<tq7PAString> groups;
    DigitGroupWords(int32(value), groups, value < 10000 ? 2 : 3, ordinal);
    for (const auto& g : groups) {
      out.AppendUTF8(g.GetString());
      out.AppendChar(u' ');
    }
    return;
  }
  if (value > kLargestSpoken) {
    // Left as digits so that the number is still spoken.
    out.AppendUTF8(number.GetString());
    out.AppendChar(u' ');
    return;
  }
  tq7PAString words;
  CardinalWords(int32(value), words, ordinal, false);
  out.AppendUTF8(words.GetString());
  out.AppendChar(u' ');
}

void CTTSEnglishStringProcessor::OrdinalSuffix(uint32 n, tq7PAString& out, bool withNumber) {
  const uint32 lastTwo = n % 100, last = n % 10;
  // 112 takes "th" because its last two digits are in the teens, while 122 takes "nd". The test
  // for last > 3 also keeps the table index in range.
  const char* suffix = (lastTwo >= 10 && lastTwo <= 19) || last > 3 ? "th" : kSuffixes[last];
  if (withNumber) {
    out.Format("%u%s", n, suffix);
  } else {
    out.Assign(suffix);
  }
}

bool CTTSEnglishStringProcessor::IsOrdinal(const tq7PAString& word) {
  tq7PAString stripped = WithoutLeadingZeros(word);
  const uint32 n = stripped.GetLength();
  uint64 value = 0;
  // The last two characters are taken as the suffix, and the number is then written out again with
  // its correct one. The exact comparison accepts "21st" but rejects "21th" and "21ST".
  if (n < 3 || !ParseDigits(stripped.GetString(), n - 2, value) || value > 0xFFFFFFFFu) return false;
  tq7PAString text;
  OrdinalSuffix(uint32(value), text, true);
  return std::strcmp(text.GetString(), stripped.GetString()) == 0;
}

bool CTTSEnglishStringProcessor::IsNumberWithDot(const tq7PAString& word) {
  tq7PAString stripped = WithoutLeadingZeros(word);
  const uint32 n = stripped.GetLength();
  uint64 value = 0;
  return n >= 2 && stripped[n - 1] == '.' && ParseDigits(stripped.GetString(), n - 1, value);
}

// Appends the reading to result and returns how many words it used up. That is 2 only when an
// integer and the word after it form an ordinal, as "21" and "st" do; with "5" and "km" it is 1,
// and "km" remains to be read.
size_t CTTSEnglishStringProcessor::ReadWord(const TTTSWords& words, size_t i, bool road, tq7PWString& result) {
  const tq7PAString word(words[i]);
  if (words[i].IsInteger()) {
    tq7PWString stripped;
    StripLeadingZeros(words[i], stripped);
    const tq7PAString number(stripped);
    if (i + 1 < words.size()) {
      tq7PAString joined = number;
      joined.Append(tq7PAString(words[i + 1]).GetString());
      if (IsOrdinal(joined)) {
        tq7PWString reading;
        NumberToWords(number, reading, true, road);
        result.Append(reading.GetString());
        result.AppendChar(u' ');
        return 2;
      }
    }
    NumberToWords(number, result, false, road);
  } else if (IsOrdinal(word)) {
    NumberToWords(word.Left(word.GetLength() - 2), result, true, road);
    result.AppendChar(u' ');
  } else if (IsNumberWithDot(word)) {
    NumberToWords(word.Left(word.GetLength() - 1), result, true, road);
  } else {
    AppendWord(words[i], i == 0, road, result);
  }
  return 1;
}
