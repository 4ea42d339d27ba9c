/*
 * Manages the storage and the editing of the narrow and wide strings and converts between UTF-8,
 * UTF-16 and UTF-32. Writers first obtain room through Reserve, Grow or ConversionRoom, then copy
 * the characters and set the terminator. The header word keeps the storage form in its top bits
 * and the capacity, terminator included, in the low 24. Dynamic strings reallocate as needed,
 * while fixed ones refuse or cut what does not fit. No length is stored, so the text must stay
 * terminated for the next call to measure it.
 */
#include "Platform/DString.h"

#include <cstring>
#include <type_traits>

#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace {

wchar g_sharedEmptyWide[2] = {0, 0};
char g_emptyNarrow[1] = {0};

template <typename C>
inline uint32 Length(const C* s) {
  if constexpr (std::is_same_v<C, wchar>) {
    return TQ7StrLen(s);
  } else {
    return static_cast<uint32>(std::strlen(s));
  }
}

}  // namespace

// Callers compare m_pString with this address to recognise the shared text, which must be neither
// freed nor reallocated.
template <typename C>
C* tq7PStringBaseT<C>::EmptyText() {
  if constexpr (std::is_same_v<C, wchar>) {
    return g_sharedEmptyWide;
  } else {
    return g_emptyNarrow;
  }
}

namespace {

// Ends a string's text at n. The shared empty text is never written: it is
// empty already, and strings on every thread point at it.
template <typename C>
inline void TerminateAt(C* text, uint32 n) {
  if (text != tq7PStringBaseT<C>::EmptyText()) text[n] = 0;
}

}  // namespace

// Counts units up to the terminator on each call, so the cost grows with the text.
template <typename C>
uint32 tq7PStringBaseT<C>::GetLength() const {
  return m_pString ? Length(m_pString) : 0;
}

template <typename C>
void tq7PStringBaseT<C>::InitFixed(C* buffer, uint32 capacity, bool inlineForm) {
  // A larger capacity would spill into the bits that hold the storage form.
  if (capacity > kMaxCapacity) capacity = kMaxCapacity;
  m_header = (inlineForm ? kInline : kExternal) | capacity;
  m_pString = buffer;
  // An external buffer keeps the text it already holds; only inline storage starts out empty.
  if (inlineForm && capacity > 0) buffer[0] = 0;
}

// Leaves the form bits alone, so a dynamic string can be filled again afterwards. Inline and
// external buffers are only detached.
template <typename C>
void tq7PStringBaseT<C>::FreeBlock() {
  if (IsDynamic() && m_pString && m_pString != EmptyText()) TQ7Free(m_pString);
  m_pString = nullptr;
  m_header &= ~kCapacityMask;
}

// Tests against the whole capacity, not just the text. A null s never overlaps.
template <typename C>
bool tq7PStringBaseT<C>::Overlaps(const C* s) const {
  return m_pString && s >= m_pString && s < m_pString + GetCapacity();
}

// Rounds up to a multiple of 2^g: with g = 4, 21 becomes 32 and 32 stays 32. c must be at least 1,
// since c - 1 would wrap at 0.
template <typename C>
uint32 tq7PStringBaseT<C>::Granularity(uint32 c) const {
  tq7PSystem* system = tq7PSystem::Get();
  if (!system) return c;
  uint32 g = system->GetGranularityShift();
  return (((c - 1) >> g) + 1) << g;
}

// Returns 1 when n characters and a terminator fit. On failure the pointer and the recorded
// capacity stay as they were.
template <typename C>
int32 tq7PStringBaseT<C>::Reserve(uint32 n) {
  if (!IsDynamic()) {
    TQ7_ASSERT_TEXT(false, "IS_STRING_DYNAMIC()");
    return 0;
  }
  uint32 cap = GetCapacity();
  // The capacity field has 24 bits: larger requests are refused.
  if (n >= kMaxCapacity) return 0;
  if (n + 1 <= cap) return 1;
  uint32 more = n + 1 - cap;
  // Growing by at least 10 spares a reallocation for each appended character: capacity 20 and n =
  // 20 ask for 30, which a granularity of 16 makes 32.
  uint32 c = cap + (more > 10 ? more : 10);
  c = Granularity(c);
  if (c > kMaxCapacity) c = kMaxCapacity;
  if constexpr (std::is_same_v<C, wchar>) {
    // Only a string with capacity 0 gets here with n = 0. It borrows the shared text with capacity
    // 1 and allocates nothing.
    if (n == 0) {
      if (m_pString != nullptr) TQ7_ASSERT_TEXT(false, "pStr->m_pString == NULL");
      m_pString = EmptyText();
      m_header = (m_header & ~kCapacityMask) | 1u;
      return 1;
    }
    // The shared text is static memory and must not reach TQ7Realloc. Being empty, it has nothing
    // to carry over.
    if (m_pString == nullptr || m_pString == EmptyText()) {
      C* block = static_cast<C*>(TQ7Alloc(c * sizeof(C)));
      if (!block) return 0;
      block[0] = 0;
      m_pString = block;
    } else {
      C* block = static_cast<C*>(TQ7Realloc(m_pString, c * sizeof(C)));
      if (!block) return 0;
      m_pString = block;
    }
  } else {
    bool fresh = m_pString == nullptr;
    C* block = static_cast<C*>(TQ7Realloc(m_pString, c * sizeof(C)));
    if (!block) return 0;
    // New memory holds arbitrary characters, so it is terminated before anything measures it.
    if (fresh) block[0] = 0;
    m_pString = block;
  }
  m_header = (m_header & ~kCapacityMask) | c;
  return 1;
}

// room leaves out the terminator: 10 source characters at 3 each give 30, a fixed capacity of 16
// gives 15.
template <typename C>
bool tq7PStringBaseT<C>::ConversionRoom(uint32 n, uint32 perSource, uint32& room) {
  if (IsDynamic()) {
    // Dividing the limit instead of multiplying n keeps the product from wrapping around.
    if (n > (kMaxCapacity - 1) / perSource || !Reserve(n * perSource)) return false;
    room = n * perSource;
  } else {
    if (GetCapacity() == 0) return false;
    room = GetCapacity() - 1;
  }
  if (room == 0) {
    TerminateAt(m_pString, 0);
    return false;
  }
  return true;
}

template <typename C>
bool tq7PStringBaseT<C>::Grow(uint32 n) {
  if (IsDynamic()) return Reserve(n) == 1;
  // A length equal to the capacity is refused, as the terminator needs a place too.
  if (GetCapacity() <= n) {
    TQ7_ASSERT_TEXT(false, "false");
    return false;
  }
  return true;
}

// Raising the length writes only the terminator at n. Until the caller fills the gap, GetLength
// still stops at the old terminator.
template <typename C>
int32 tq7PStringBaseT<C>::SetLength(uint32 n) {
  if (!Grow(n)) return 0;
  TerminateAt(m_pString, n);
  return 1;
}

template <typename C>
int32 tq7PStringBaseT<C>::Resize(uint32 n, C c) {
  uint32 len = GetLength();
  if (!Grow(n)) return 0;
  for (uint32 i = len; i < n; ++i) m_pString[i] = c;
  TerminateAt(m_pString, n);
  return 1;
}

template <typename C>
void tq7PStringBaseT<C>::Delete(uint32 index, uint32 count) {
  uint32 len = GetLength();
  if (index >= len) return;
  // Written as a subtraction because index + count could wrap for a large count.
  if (count >= len - index) {
    TerminateAt(m_pString, index);
    return;
  }
  // The extra unit is the terminator: removing 2 characters at 1 from "abcdef" moves "def" and its
  // terminator, giving "adef".
  std::memmove(m_pString + index, m_pString + index + count, (len - index - count + 1) * sizeof(C));
}

template <typename C>
int32 tq7PStringBaseT<C>::Insert(uint32 index, const C* s) {
  if (!s) {
    TQ7_ASSERT_TEXT(false, "pszStr != NULL");
    return 0;
  }
  // Grow may move the block and the shift below overwrites it, so a source inside this string is
  // copied first.
  if (Overlaps(s)) {
    tq7PStringBaseT<C> copy;
    int32 ok = copy.Assign(s) && Insert(index, copy.GetString());
    // The base class destructor frees nothing, so the temporary must give up its block here.
    copy.FreeBlock();
    return ok;
  }
  uint32 len = GetLength();
  uint32 add = Length(s);
  // An index past the end appends.
  if (index > len) index = len;
  if (add > kMaxCapacity - len || !Grow(len + add)) return 0;
  std::memmove(m_pString + index + add, m_pString + index, (len - index + 1) * sizeof(C));
  std::memcpy(m_pString + index, s, add * sizeof(C));
  return 1;
}

// n = 0, or n beyond the end of s, takes all of s. The string grows only when the new text passes
// its end: "XY" at 5 in "abcdef" gives "abcdeXY".
template <typename C>
int32 tq7PStringBaseT<C>::Overwrite(const C* s, uint32 index, uint32 n) {
  if (!s) {
    TQ7_ASSERT_TEXT(false, "pszStr != NULL");
    return 0;
  }
  if (Overlaps(s)) {
    tq7PStringBaseT<C> copy;
    int32 ok = copy.Assign(s) && Overwrite(copy.GetString(), index, n);
    copy.FreeBlock();
    return ok;
  }
  uint32 slen = Length(s);
  uint32 count = (n == 0 || n > slen) ? slen : n;
  uint32 len = GetLength();
  if (index > len) index = len;
  uint32 end = index + count;
  if (end > len) {
    if (!Grow(end)) return 0;
    std::memcpy(m_pString + index, s, count * sizeof(C));
    TerminateAt(m_pString, end);
  } else {
    std::memcpy(m_pString + index, s, count * sizeof(C));
  }
  return 1;
}

// Copies exactly n units without looking for a terminator. A null s empties the string.
template <typename C>
int32 tq7PStringBaseT<C>::AssignN(const C* s, uint32 n) {
  if (!s) n = 0;
  if (IsDynamic()) {
    if (n == 0 && m_pString == nullptr) return Reserve(0);
    // The source lies in this string's own block, so it is moved in place; reallocating could
    // leave s dangling.
    if (Overlaps(s)) {
      if (n) std::memmove(m_pString, s, n * sizeof(C));
      TerminateAt(m_pString, n);
      return 1;
    }
    if (!Reserve(n)) return 0;
    if (n) std::memcpy(m_pString, s, n * sizeof(C));
    TerminateAt(m_pString, n);
    return 1;
  }
  uint32 cap = GetCapacity();
  if (cap == 0) return 0;
  // A fixed string keeps what fits and reports the cut with 0: capacity 8 and n = 10 store 7
  // characters.
  uint32 take = n < cap ? n : cap - 1;
  if (take) std::memmove(m_pString, s, take * sizeof(C));
  TerminateAt(m_pString, take);
  return take == n ? 1 : 0;
}

template <typename C>
int32 tq7PStringBaseT<C>::Assign(const C* s) {
  return AssignN(s, s ? Length(s) : 0);
}

template <typename C>
int32 tq7PStringBaseT<C>::AppendN(const C* s, uint32 n) {
  if (!s) {
    TQ7_ASSERT_TEXT(false, "pszStr != NULL");
    return 0;
  }
  // Stop at the terminator or after n units, whichever comes first: the
  // source need not be terminated within n.
  uint32 slen = 0;
  while (slen < n && s[slen] != 0) ++slen;
  // Appending nothing succeeds without allocating.
  if (slen == 0) return 1;
  if (Overlaps(s)) {
    tq7PStringBaseT<C> copy;
    int32 ok = copy.AssignN(s, slen) && AppendN(copy.GetString(), slen);
    copy.FreeBlock();
    return ok;
  }
  uint32 len = GetLength();
  // The subtraction keeps len + slen from wrapping around.
  if (slen > kMaxCapacity - len || !Grow(len + slen)) return 0;
  std::memcpy(m_pString + len, s, slen * sizeof(C));
  TerminateAt(m_pString, len + slen);
  return 1;
}

template <typename C>
int32 tq7PStringBaseT<C>::Append(const C* s) {
  return AppendN(s, 0xFFFFFFFFu);
}

// Measures the text on each call. Appending a zero leaves the length unchanged.
template <typename C>
int32 tq7PStringBaseT<C>::AppendChar(C c) {
  uint32 len = GetLength();
  if (!Grow(len + 1)) return 0;
  m_pString[len] = c;
  TerminateAt(m_pString, len + 1);
  return 1;
}

// The template bodies are in this source file, so these two lines provide them to the rest of the
// program.
template class tq7PStringBaseT<char>;
template class tq7PStringBaseT<wchar>;

// ---- narrow ----

int32 tq7PAStringBase::AssignWN(const wchar* s, uint32 n) {
  if (!s || n == 0) return Assign(nullptr);
  uint32 room;
  // A UTF-16 unit takes at most 3 bytes in UTF-8; a surrogate pair takes 4 for its two units.
  if (!ConversionRoom(n, 3, room)) return 0;
  int32 bytes = TQ7WideToUTF8(s, static_cast<int32>(n), m_pString, static_cast<int32>(room));
  return bytes >= static_cast<int32>(n) ? 1 : 0;
}

int32 tq7PAStringBase::AssignW(const wchar* s) {
  return AssignWN(s, s ? TQ7StrLen(s) : 0);
}

int32 tq7PAStringBase::AppendW(const wchar* s) {
  if (!s) {
    TQ7_ASSERT_TEXT(false, "pszStr != NULL");
    return 0;
  }
  tq7PAString narrow(s);
  return Append(narrow.GetString());
}

// A start at or past the end succeeds and appends nothing. With "hello", from 3 and count 5 append
// "lo".
int32 tq7PAStringBase::AppendMid(const char* s, int32 from, int32 count) {
  if (!s) {
    TQ7_ASSERT_TEXT(false, "pszStr != NULL");
    return 0;
  }
  int32 len = static_cast<int32>(std::strlen(s));
  if (from < 0) from = 0;
  if (from >= len) return 1;
  int32 avail = len - from;
  if (count < 0 || count > avail) count = avail;
  return AppendN(s + from, static_cast<uint32>(count));
}

// ---- wide ----

int32 tq7PWStringBase::AssignUTF8N(const char* s, uint32 n) {
  if (!s || n == 0) return Assign(nullptr);
  uint32 room;
  // One unit per byte is enough: even a four-byte sequence yields only two units.
  if (!ConversionRoom(n, 1, room)) return 0;
  int32 units = TQ7UTF8ToWide(s, static_cast<int32>(n), m_pString, static_cast<int32>(room));
  return units > 0 ? 1 : 0;
}

int32 tq7PWStringBase::AssignUTF8(const char* s) {
  return AssignUTF8N(s, s ? static_cast<uint32>(std::strlen(s)) : 0);
}

int32 tq7PWStringBase::AssignUTF32(const uint32* s, uint32 n) {
  if (!s || n == 0) return Assign(nullptr);
  uint32 room;
  if (!ConversionRoom(n, 2, room)) return 0;
  int32 units = TQ7UTF32ToUTF16(s, static_cast<int32>(n), m_pString, static_cast<int32>(room));
  TerminateAt(m_pString, units);
  // Success when every code point found room.
  uint32 needed = 0;
  // Code points above 0xFFFF take a surrogate pair: 0x41 and 0x1F600 need 3 units together.
  for (uint32 i = 0; i < n; ++i) needed += (s[i] >= 0x10000 && s[i] <= 0x10FFFF) ? 2 : 1;
  return uint32(units) == needed ? 1 : 0;
}

int32 tq7PWStringBase::AppendUTF8(const char* s) {
  if (!s) {
    TQ7_ASSERT_TEXT(false, "pszStr != NULL");
    return 0;
  }
  tq7PWString wide(s);
  return Append(wide.GetString());
}

int32 tq7PWStringBase::AppendUTF8N(const char* s, uint32 n) {
  if (!s) {
    TQ7_ASSERT_TEXT(false, "pszStr != NULL");
    return 0;
  }
  if (n >= 0xFFFFFFFEu) n = static_cast<uint32>(std::strlen(s));
  if (n == 0) return 1;
  uint32 len = GetLength();
  if (n > kMaxCapacity - len - 1) return 0;
  // A dynamic string reserves one unit per byte; a fixed one must hold the
  // units the bytes decode to, which may be fewer than the bytes.
  uint32 need = n;
  if (!IsDynamic()) need = static_cast<uint32>(TQ7UTF8ToWide(s, static_cast<int32>(n), nullptr, 0));
  if (!Grow(len + need)) return 0;
  // Leaves out the terminator: a fixed capacity of 8 holding 3 characters has room for 4.
  uint32 room = GetCapacity() - 1 - len;
  if (room > n) room = n;
  if (room == 0) return 0;
  int32 units = TQ7UTF8ToWide(s, static_cast<int32>(n), m_pString + len, static_cast<int32>(room));
  return units > 0 ? 1 : 0;
}

// Cuts the text and also refits a heap block to the new length plus 10, rounded up. Fixed strings
// keep their capacity.
void tq7PWStringBase::Truncate(uint32 n) {
  uint32 len = GetLength();
  uint32 m = n < len ? n : len;
  if (IsDynamic() && m_pString && m_pString != EmptyText()) {
    uint32 r = Granularity(m + 10);
    wchar* block = static_cast<wchar*>(TQ7Realloc(m_pString, r * sizeof(wchar)));
    // When the reallocation fails, the old block and capacity remain and the text is still cut.
    if (block) {
      m_pString = block;
      m_header = (m_header & ~kCapacityMask) | r;
    }
  }
  // Has to follow the reallocation, which may have dropped the old terminator with the tail.
  if (m_pString) TerminateAt(m_pString, m);
}

// If the room cannot be had, the string stays without a buffer and reads as empty.
tq7PAString::tq7PAString(uint32 n, char c) {
  if (Reserve(n)) {
    std::memset(m_pString, c, n);
    TerminateAt(m_pString, n);
  }
}

tq7PWString::tq7PWString(uint32 n, wchar c) {
  // With n = 0 the buffer is the shared empty text, which neither the loop nor TerminateAt writes
  // to.
  if (Reserve(n) && m_pString) {
    for (uint32 i = 0; i < n; ++i) m_pString[i] = c;
    TerminateAt(m_pString, n);
  }
}
