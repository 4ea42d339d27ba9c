// The word-prefix filter of list screens and its two small UTF-16 buffers.
#pragma once
#include <ApiServices.h>

#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

// A non-owning view: units and a length.
template <typename C>
class rptrdesc {
 public:
  virtual ~rptrdesc() {}
  const C* Ptr() const { return m_ptr; }
  uint32 Length() const { return m_length; }
  C operator[](uint32 i) const { return m_ptr[i]; }

 protected:
  C* m_ptr = nullptr;
  uint32 m_length = 0;
};

// An owning buffer from the global array allocator: a longer text takes a
// buffer of exactly its length, a shorter one reuses the buffer. When the
// buffer cannot be had the text is left empty and nothing is written.
template <typename C>
class rdesc : public rptrdesc<C> {
 public:
  rdesc() {}
  ~rdesc() override { delete[] this->m_ptr; }
  rdesc(const rdesc&) = delete;
  rdesc& operator=(const rdesc&) = delete;
  // False (empty) when the buffer could not be made.
  bool Assign(const C* text, uint32 length) {
    if (length > m_capacity) {
      delete[] this->m_ptr;
      this->m_ptr = nullptr;
      this->m_length = 0;
      m_capacity = 0;
      if (length > kMaxUnits) return false;
      this->m_ptr = new (std::nothrow) C[length];
      if (!this->m_ptr) return false;
      m_capacity = length;
    }
    for (uint32 i = 0; i < length; ++i) this->m_ptr[i] = text[i];
    this->m_length = length;
    return true;
  }
  uint32 Capacity() const { return m_capacity; }

 private:
  enum : uint32 { kMaxUnits = 0x7FFFFFFFu / sizeof(C) };
  uint32 m_capacity = 0;
};

namespace tq7ApiImpl {

// The character classes of the interface's texts: 1 blank (9, 10, 13, 32),
// 2 punctuation (33-47, 58-64, 91-95, 123-126: printable ASCII punctuation
// but the grave accent), else 0; units from 256 on are 0.
uint8 TextCharClass(wchar c);

class TTextFilterImpl : public tq7Api::ITextFilter, public tq7Alloc {
 public:
  enum { kMaxWords = 10, kSeparatorMask = 3 };
  // The words of a filter text and how a new text relates to the old.
  class TWordSet {
   public:
    // 2 same words, 1 the new words narrow the old, 0 otherwise; with 0 or
    // 1 the new words are kept.
    int32 SetWords(const wchar* text, uint32 length);
    uint32 Count() const { return m_count; }
    const rdesc<wchar>& Word(uint32 i) const { return m_words[i]; }

   private:
    rdesc<wchar> m_text;
    rdesc<wchar> m_words[kMaxWords];
    uint32 m_count = 0;
  };

  void Assign(const tq7Api::ITextFilter& other) override { SetText(other.GetText()); }
  void SetText(const tq7Api::IString& text) override;
  const tq7Api::IString& GetText() const override { return m_text; }
  bool Matches(const tq7Api::ITextFilterSource& item) const override;
  bool IsRefinementOf(const tq7Api::ITextFilter& other) const override;
  bool IsSameAs(const tq7Api::ITextFilter& other) const override;
  void Release() override { delete this; }
  uint32 WordCount() const { return m_words.Count(); }
  const rdesc<wchar>& Word(uint32 i) const { return m_words.Word(i); }
  // The relation of text a to text b (b set first, then a).
  static int32 Relation(const tq7Api::IString& a, const tq7Api::IString& b);

 private:
  TWordSet m_words;
  TStringImpl m_text;
};

}  // namespace tq7ApiImpl
