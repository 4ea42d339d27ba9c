// The engine's string types: tq7PAString (8-bit, UTF-8 by convention) and
// tq7PWString (UTF-16). One layout, three storage forms: a growable heap
// block (dynamic), characters held by the owning object (inline, fixed
// capacity) and a view over a caller's buffer (external, fixed capacity).
#pragma once
#include <cstdarg>

#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/deque.h"

struct TLanguageCode;

template <typename C>
class tq7PStringBaseT : public tq7Alloc {
 public:
  enum : uint32 {
    kCapacityMask = 0x00FFFFFFu,
    kMaxCapacity = 0x00FFFFFFu,
    kKeptBits = 0x1F000000u,
    kInline = 1u << 29,
    kExternal = 1u << 30,
    kDynamic = 1u << 31,
  };

  uint32 GetCapacity() const { return m_header & kCapacityMask; }
  uint32 GetHeader() const { return m_header; }
  bool IsDynamic() const { return (m_header & kDynamic) != 0; }

  const C* GetString() const { return m_pString ? m_pString : EmptyText(); }
  operator const C*() const { return GetString(); }
  C* GetBuffer() { return m_pString; }
  uint32 GetLength() const;
  bool IsEmpty() const { return !m_pString || m_pString[0] == 0; }
  C operator[](uint32 i) const { return GetString()[i]; }

  // Room for n characters plus the terminator (dynamic strings only).
  int32 Reserve(uint32 n);
  int32 SetLength(uint32 n);
  int32 Resize(uint32 n, C c);
  void Delete(uint32 index, uint32 count);
  int32 Insert(uint32 index, const C* s);
  int32 Overwrite(const C* s, uint32 index, uint32 n);

  int32 Assign(const C* s);
  int32 AssignN(const C* s, uint32 n);
  int32 Append(const C* s);
  // n from 0xFFFFFFFE up means all of s.
  int32 AppendN(const C* s, uint32 n);
  int32 AppendChar(C c);
  void Empty() { SetLength(0); }
  // Two dynamic strings exchange their blocks (nothing is copied or
  // allocated); false, with both left as they were, when either is fixed.
  bool SwapBlocks(tq7PStringBaseT& other) {
    if (!IsDynamic() || !other.IsDynamic()) return false;
    const uint32 header = m_header;
    C* text = m_pString;
    m_header = other.m_header;
    m_pString = other.m_pString;
    other.m_header = header;
    other.m_pString = text;
    return true;
  }

  // Searches: an index, or -1 (start is where the search begins).
  int32 Find(C c, uint32 start = 0) const;
  int32 ReverseFind(C c, uint32 start = 0) const;
  int32 FindString(const C* s, uint32 start = 0) const;
  int32 ReverseFindString(const C* s, uint32 start = 0) const;
  int32 FindStringNoCase(const C* s, uint32 start = 0) const;
  int32 FindOneOf(const C* set, uint32 start = 0) const;

  // In place. (start, count): count 0 reaches to the end.
  void MakeUpper(uint32 start = 0, uint32 count = 0);
  void MakeLower(uint32 start = 0, uint32 count = 0);
  void TrimLeft();
  void TrimRight();
  void ReplaceChars(const C* set, C c);
  // The index of the replaced occurrence, or -1.
  int32 Replace(const C* oldText, const C* newText, uint32 start = 0);
  // The number of replacements.
  int32 ReplaceAll(const C* oldText, const C* newText, uint32 start = 0);

  // Numbers of the characters (start, count); count 0 reaches to the end.
  int32 ToInt(uint32 start = 0, uint32 count = 0) const;
  uint32 ToUInt(uint32 start = 0, uint32 count = 0) const;
  uint32 HexToInt(uint32 start = 0, uint32 count = 0) const;
  // An optional '-' and decimal digits only; anything else gives 0.
  int64 ToInt64(uint32 start = 0, uint32 count = 0) const;
  // h = h x 31 + c from 0 (narrow bytes taken as signed).
  uint32 Hash() const;

  // The shared empty text (wide) or a static empty text (narrow).
  static C* EmptyText();

 protected:
  tq7PStringBaseT() : m_header(kDynamic), m_pString(nullptr) {}
  ~tq7PStringBaseT() {}
  // Storage for a fixed string: inline (owned by the object) or external.
  void InitFixed(C* buffer, uint32 capacity, bool inlineForm);
  // Makes room for length n: Reserve for dynamic strings, a capacity check
  // (Assert "false") for fixed ones.
  bool Grow(uint32 n);
  // Room for a conversion of n source characters taking up to perSource
  // characters each (dynamic) or the fixed capacity; false with an empty
  // text when there is none.
  bool ConversionRoom(uint32 n, uint32 perSource, uint32& room);
  void FreeBlock();
  bool Overlaps(const C* s) const;
  uint32 Granularity(uint32 c) const;

  uint32 m_header;
  C* m_pString;
};

class tq7PAStringBase : public tq7PStringBaseT<char> {
 public:
  int32 AssignW(const wchar* s);
  int32 AssignWN(const wchar* s, uint32 n);
  int32 AppendW(const wchar* s);
  // count < 0: to the end of s; both clamped to s's length.
  int32 AppendMid(const char* s, int32 from, int32 count);
  // Locale-independent.
  double ToDouble(uint32 start = 0, uint32 count = 0) const;

  // vsnprintf formats; 1 when something was produced.
  int32 Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int32 FormatV(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
  // Numbers of "f" conversions take the decimal separator of language.
  int32 FormatForLanguage(const TLanguageCode& language, const char* format, ...)
      __attribute__((format(printf, 3, 4)));
  // TQ7VSScanfA over the characters: the number of fields stored.
  int32 Scan(const char* format, ...);

 protected:
  tq7PAStringBase() {}
};

class tq7PWStringBase : public tq7PStringBaseT<wchar> {
 public:
  int32 AssignUTF8(const char* s);
  int32 AssignUTF8N(const char* s, uint32 n);
  int32 AssignUTF32(const uint32* s, uint32 n);
  int32 AppendUTF8(const char* s);
  int32 AppendUTF8N(const char* s, uint32 n);
  void Truncate(uint32 n);
  uint32 GetCapacityBytes() const { return GetCapacity() * 2; }

  int32 ReverseFindNoCase(wchar c, uint32 start = 0) const;
  int32 ReverseFindStringNoCase(const wchar* s, uint32 start = 0) const;
  void Reverse();
  using tq7PStringBaseT<wchar>::TrimLeft;
  using tq7PStringBaseT<wchar>::TrimRight;
  void TrimLeft(const wchar* set);
  void TrimRight(const wchar* set);
  void TrimRightChar(wchar c);
  void TruncateAtOneOf(const wchar* set);
  void KeepAfterLastOf(const wchar* set);
  // C library strtod of the UTF-8 form.
  double ToDouble(uint32 start = 0, uint32 count = 0) const;
  bool IsInteger() const;

  // The engine's wide formatter (TQ7VSNPrintfW); 1 when something was
  // produced. A dynamic string is reserved once from an estimate.
  int32 Format(const wchar* format, ...);
  int32 FormatV(const wchar* format, va_list args);
  int32 AppendFormat(const wchar* format, ...);
  int32 FormatForLanguage(const TLanguageCode& language, const wchar* format, ...);
  // "500B", "1.50KB", "50.0MB", "123GB"; style 1 writes "KiB" and so on.
  int32 FormatByteSize(uint64 bytes, int32 style);
  // "500B", "20MB", "1.5KB", "2.25GB": at most two fraction digits, no
  // trailing zeros; binaryUnits writes "MiB" and so on.
  int32 FormatSize(uint64 bytes, bool binaryUnits);
  // TQ7VSScanfW over the characters: the number of fields stored.
  int32 Scan(const wchar* format, ...);

 protected:
  tq7PWStringBase() {}
};

class tq7PWString;

class tq7PAString : public tq7PAStringBase {
 public:
  tq7PAString() { Assign(nullptr); }
  // A string without a buffer until something is written (GetString gives
  // the empty text): for strings made by the thousand that may stay empty.
  struct TNoBuffer {};
  explicit tq7PAString(TNoBuffer) {}
  tq7PAString(const char* s) { Assign(s); }
  tq7PAString(const char* s, uint32 n) { AssignN(s, n); }
  tq7PAString(const wchar* s) { AssignW(s); }
  tq7PAString(const wchar* s, uint32 n) { AssignWN(s, n); }
  tq7PAString(uint32 n, char c);
  tq7PAString(const tq7PAString& other) { Assign(other.GetString()); }
  tq7PAString(const tq7PWString& other);
  ~tq7PAString() { FreeBlock(); }
  tq7PAString& operator=(const tq7PAString& other) {
    if (this != &other) Assign(other.GetString());
    return *this;
  }
  tq7PAString& operator=(const char* s) {
    Assign(s);
    return *this;
  }

  void Trim() {
    TrimRight();
    TrimLeft();
  }
  tq7PAString Left(uint32 n) const;
  tq7PAString Right(uint32 n) const;
  tq7PAString Mid(uint32 start) const;
  // Empty when start >= length or count < 0.
  tq7PAString Mid(uint32 start, int32 count) const;
  // Appends each non-empty token; 0 when list or separators is null.
  int32 Tokenize(tq7std::deque<tq7PAString>* list, const char* separators, bool skipRepeated) const;
  // "0x" and two lower-case hexadecimal digits per byte.
  tq7PAString HexEncode() const;
  tq7PAString HexDecode() const;
  // Percent-encodes everything but A-Z a-z 0-9 - . _ ~; 1 on success.
  int32 UrlEncode(tq7PAString& out) const;
};

class tq7PWString : public tq7PWStringBase {
 public:
  tq7PWString() { Assign(nullptr); }
  tq7PWString(const wchar* s) { Assign(s); }
  tq7PWString(const wchar* s, uint32 n) { AssignN(s, n); }
  tq7PWString(const char* s) { AssignUTF8(s); }
  tq7PWString(const char* s, uint32 n) { AssignUTF8N(s, n); }
  tq7PWString(uint32 n, wchar c);
  tq7PWString(const tq7PWString& other) { Assign(other.GetString()); }
  tq7PWString(const tq7PAString& other) { AssignUTF8(other.GetString()); }
  ~tq7PWString() { FreeBlock(); }
  tq7PWString& operator=(const tq7PWString& other) {
    if (this != &other) Assign(other.GetString());
    return *this;
  }
  tq7PWString& operator=(const wchar* s) {
    Assign(s);
    return *this;
  }

  void Trim() {
    TrimRight();
    TrimLeft();
  }
  tq7PWString Left(uint32 n) const;
  tq7PWString Right(uint32 n) const;
  tq7PWString Mid(uint32 start) const;
  // A negative count is reported and taken as reaching to the end.
  tq7PWString Mid(uint32 start, int32 count) const;
  int32 Tokenize(tq7std::deque<tq7PWString>* list, const wchar* separators, bool skipRepeated) const;
};

// Case mapping of one code point through the ICU library when start-up
// bound it (null hooks: the C library's towupper / towlower).
typedef int32 (*TQ7CaseMapFn)(int32);
void TQ7SetCaseMapping(TQ7CaseMapFn upper, TQ7CaseMapFn lower);

inline tq7PAString::tq7PAString(const tq7PWString& other) { AssignW(other.GetString()); }

// Fixed-capacity strings whose characters live inside the object.
template <uint32 N>
class tq7PInlineAString : public tq7PAStringBase {
 public:
  tq7PInlineAString() { InitFixed(m_chars, N, true); }
  tq7PInlineAString(const char* s) : tq7PInlineAString() { Assign(s); }
  tq7PInlineAString(const tq7PInlineAString& other) : tq7PInlineAString() { Assign(other.GetString()); }
  tq7PInlineAString& operator=(const tq7PInlineAString& other) {
    if (this != &other) Assign(other.GetString());
    return *this;
  }

 private:
  char m_chars[N];
};

template <uint32 N>
class tq7PInlineWString : public tq7PWStringBase {
 public:
  tq7PInlineWString() { InitFixed(m_chars, N, true); }
  tq7PInlineWString(const wchar* s) : tq7PInlineWString() { Assign(s); }
  tq7PInlineWString(const tq7PInlineWString& other) : tq7PInlineWString() { Assign(other.GetString()); }
  tq7PInlineWString& operator=(const tq7PInlineWString& other) {
    if (this != &other) Assign(other.GetString());
    return *this;
  }

 private:
  wchar m_chars[N];
};

// Views over a caller's buffer of capacity characters (terminator included;
// 0xFFFFFF for a buffer of unknown size). The view never frees the buffer.
class tq7PExternalAString : public tq7PAStringBase {
 public:
  tq7PExternalAString(char* buffer, uint32 capacity) { InitFixed(buffer, capacity, false); }
};

class tq7PExternalWString : public tq7PWStringBase {
 public:
  tq7PExternalWString(wchar* buffer, uint32 capacity) { InitFixed(buffer, capacity, false); }
};
