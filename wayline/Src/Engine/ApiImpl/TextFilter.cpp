/*
 * Breaks a filter text into words at blanks and punctuation and accepts an item when each filter
 * word begins some word of the item's texts. Split and Agree carry both uses: a TWordSet keeps the
 * filter's words for Matches, and a temporary one, filled twice in a row, tells how one filter
 * text relates to another. Until SetText has supplied words, Matches accepts every item.
 */
#include "Engine/ApiImpl/TextFilter.h"

#include <new>

#include "Platform/StrOps.h"

namespace tq7ApiImpl {

namespace {

// Digits and letters lie in none of these ranges, so they keep 0 and form words.
struct ClassTable {
  uint8 classes[256] = {};
  ClassTable() {
    classes[9] = classes[10] = classes[13] = classes[32] = 1;
    for (int c = 33; c <= 47; ++c) classes[c] = 2;
    for (int c = 58; c <= 64; ++c) classes[c] = 2;
    for (int c = 91; c <= 95; ++c) classes[c] = 2;
    for (int c = 123; c <= 126; ++c) classes[c] = 2;
  }
};

// The mask 3 covers the bits of both classes, so a blank (1) and punctuation (2) separate alike.
bool Separates(wchar c) { return (TextCharClass(c) & TTextFilterImpl::kSeparatorMask) != 0; }

bool SameUnit(wchar a, wchar b) { return TQ7FoldSearchChar(a) == TQ7FoldSearchChar(b); }

// Whether the first n units of a and b agree.
bool Agree(const wchar* a, const wchar* b, uint32 n) {
  for (uint32 i = 0; i < n; ++i)
    if (!SameUnit(a[i], b[i])) return false;
  return true;
}

struct TSpan {
  const wchar* text;
  uint32 length;
};

// The words of text (at most kMaxWords); a word agreeing with a kept one
// over the shorter length is merged into it (the longer is kept).
uint32 Split(const wchar* text, uint32 length, TSpan* words) {
  uint32 n = 0;
  uint32 i = 0;
  while (i < length && n < TTextFilterImpl::kMaxWords) {
    while (i < length && Separates(text[i])) ++i;
    if (i >= length) break;
    const uint32 start = i;
    while (i < length && !Separates(text[i])) ++i;
    TSpan word{text + start, i - start};
    bool merged = false;
    // With "ber berlin b" the second word replaces the first and the third is dropped, leaving
    // "berlin". No kept word is thus a prefix of another, which Matches relies on.
    for (uint32 k = 0; k < n && !merged; ++k) {
      const uint32 shorter = word.length < words[k].length ? word.length : words[k].length;
      if (Agree(word.text, words[k].text, shorter)) {
        if (word.length > words[k].length) words[k] = word;
        merged = true;
      }
    }
    if (!merged) words[n++] = word;
  }
  return n;
}

}  // namespace

uint8 TextCharClass(wchar c) {
  static const ClassTable table;
  return c < 256 ? table.classes[c] : 0;
}

int32 TTextFilterImpl::TWordSet::SetWords(const wchar* text, uint32 length) {
  // The spans point into m_text, so it must hold the new text before the split; if the copy fails,
  // length 0 makes the split find no words.
  if (!m_text.Assign(text, length)) length = 0;
  TSpan spans[kMaxWords];
  const uint32 n = Split(m_text.Ptr(), length, spans);
  const uint32 o = m_count;
  int32 result;
  if (o == 0 || n < o) {
    // The counts are equal here only when both are 0; going from no words to some gives 0, not a
    // narrowing.
    result = n == o ? 2 : 0;
  } else {
    result = n > o ? 1 : 2;
    // Words are compared by position: after "ber", both "berl" and "ber mitte" give 1, while "be"
    // gives 0. The same words in another order also give 0.
    for (uint32 i = 0; i < o; ++i) {
      const rdesc<wchar>& old = m_words[i];
      if (spans[i].length < old.Length() || !Agree(spans[i].text, old.Ptr(), old.Length())) {
        result = 0;
        break;
      }
      if (spans[i].length > old.Length()) result = 1;
    }
  }
  if (result == 2) return result;
  uint32 kept = 0;
  // A word whose copy fails is skipped and its slot goes to the next one, so the first m_count
  // entries are the filled ones.
  for (uint32 i = 0; i < n; ++i)
    if (m_words[kept].Assign(spans[i].text, spans[i].length)) ++kept;
  m_count = kept;
  return result;
}

void TTextFilterImpl::SetText(const tq7Api::IString& text) {
  m_text.Assign(text);
  m_words.SetWords(m_text.GetBuffer(), uint32(m_text.GetLength()));
}

int32 TTextFilterImpl::Relation(const tq7Api::IString& a, const tq7Api::IString& b) {
  TWordSet set;
  // The set is local, so neither filter's own words change.
  set.SetWords(b.GetBuffer(), uint32(b.GetLength()));
  return set.SetWords(a.GetBuffer(), uint32(a.GetLength()));
}

bool TTextFilterImpl::IsRefinementOf(const tq7Api::ITextFilter& other) const {
  return Relation(m_text, other.GetText()) == 1;
}

bool TTextFilterImpl::IsSameAs(const tq7Api::ITextFilter& other) const {
  return Relation(m_text, other.GetText()) == 2;
}

bool TTextFilterImpl::Matches(const tq7Api::ITextFilterSource& item) const {
  const uint32 words = m_words.Count();
  if (words == 0) return true;
  bool pending[kMaxWords];
  uint32 left = words;
  for (uint32 i = 0; i < words; ++i) pending[i] = true;
  for (int index = 0; index < item.GetTextCount(); ++index) {
    const tq7Api::IString* text = item.GetText(index);
    if (!text) continue;
    const wchar* t = text->GetBuffer();
    const uint32 length = uint32(text->GetLength());
    uint32 i = 0;
    while (i < length) {
      while (i < length && Separates(t[i])) ++i;
      if (i >= length) break;
      const uint32 start = i;
      while (i < length && !Separates(t[i])) ++i;
      const uint32 wordLength = i - start;
      for (uint32 w = 0; w < words; ++w) {
        const rdesc<wchar>& f = m_words.Word(w);
        // An item word serves one filter word at most. The break loses nothing: two filter words
        // that began the same item word would be prefixes of one another. The matches may be
        // spread over several texts, so "mai str" accepts an item with the texts "main" and
        // "street".
        if (!pending[w] || f.Length() > wordLength || !Agree(t + start, f.Ptr(), f.Length())) continue;
        pending[w] = false;
        if (--left == 0) return true;
        break;
      }
    }
  }
  return false;
}

}  // namespace tq7ApiImpl
