/*
 * Builds text, string and array operations on the basic Read, Write, Seek and size calls that a
 * concrete stream supplies. Text scanning reads one unit at a time and seeks back over the unit
 * that stops it, so it needs a stream that can seek. Strings stored with a length are checked
 * against the bytes remaining before their content is read. The file also holds the temporary
 * buffer, which prefers the platform's scratch buffers to the heap.
 */
#include "Platform/Streams/Stream.h"

#include <cstring>

#include "Platform/Services/Numeric.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace {

// The delimiter sets are searched like C strings: the terminator is found
// too, so a 0 unit ends every token.
template <typename C>
bool InSet(const C* set, C c) {
  if (c == 0) return true;
  if (!set) return false;
  for (; *set; ++set) {
    if (*set == c) return true;
  }
  return false;
}

// Appends to text without clearing it and leaves the delimiter unread. Reading "ab,c" up to a
// comma adds "ab", returns 2 and leaves the position on the comma. found is false if the data
// ended or the text could not grow.
template <typename C>
uint32 ReadUntilT(tq7PStream& s, tq7PStringBaseT<C>& text, const C* delimiters, bool* found) {
  uint32 n = 0;
  C c;
  while (s.Read(&c, sizeof(C)) == sizeof(C)) {
    if (InSet(delimiters, c)) {
      s.Seek(-int64(sizeof(C)), 1);
      if (found) *found = true;
      return n;
    }
    if (!text.AppendChar(c)) break;
    ++n;
  }
  if (found) *found = false;
  return n;
}

// Units of value 0 are skipped too, since InSet counts the terminator as a member.
template <typename C>
uint32 SkipCharsT(tq7PStream& s, const C* set) {
  uint32 n = 0;
  C c;
  while (s.Read(&c, sizeof(C)) == sizeof(C)) {
    bool member = InSet(set, c);
    if (!member) {
      s.Seek(-int64(sizeof(C)), 1);
      return n;
    }
    ++n;
  }
  return n;
}

// On success the position is on the member found; on failure the stream has been read to its end.
template <typename C>
uint32 SkipUntilT(tq7PStream& s, const C* set) {
  C c;
  while (s.Read(&c, sizeof(C)) == sizeof(C)) {
    if (InSet(set, c)) {
      s.Seek(-int64(sizeof(C)), 1);
      return 1;
    }
  }
  return 0;
}

template <typename C>
const C* LineEnds() {
  static const C ends[3] = {C('\r'), C('\n'), 0};
  return ends;
}

// Leading line ends are skipped, so blank lines are never returned and a CR LF pair acts as one
// break. "ab\r\n\r\ncd" yields "ab", then "cd", then 0; the last line needs no line end.
template <typename C>
uint32 ReadLineT(tq7PStream& s, tq7PStringBaseT<C>& line) {
  line.Empty();
  SkipCharsT(s, LineEnds<C>());
  return ReadUntilT(s, line, LineEnds<C>(), nullptr) > 0 ? 1 : 0;
}

// Accepts a line only if its end is present. Otherwise the position returns to the start of the
// line, so the call can be repeated when more data has arrived; line still holds the partial text.
template <typename C>
uint32 ReadCompleteLineT(tq7PStream& s, tq7PStringBaseT<C>& line) {
  line.Empty();
  SkipCharsT(s, LineEnds<C>());
  uint64 start = s.GetPosition();
  bool found = false;
  uint32 n = ReadUntilT(s, line, LineEnds<C>(), &found);
  if (n == 0) return 0;
  if (found) return 1;
  s.Seek(int64(start), 0);
  return 0;
}

}  // namespace

int tq7PStream::PlatformByteOrder() {
  tq7PSystem* system = tq7PSystem::Get();
  return system ? int(system->GetByteOrder()) : 0;
}

// Adds n bytes by seeking to n - 1 past the end and writing a single zero. With size 10 and n = 5
// the zero lands at offset 14, which makes the size 15.
uint32 tq7PStream::Extend(uint64 n) {
  if (int64(n) <= 0) return SeekToEnd();
  uint32 r = Seek(int64(n) - 1, 2);
  if (!r) return r;
  return WriteUInt8(0);
}

bool tq7PStream::IsEof() { return int64(GetPosition()) >= int64(GetSize()); }

uint32 tq7PStream::ReadUntil(tq7PAString& text, const char* delimiters, bool* found) {
  return ReadUntilT(*this, text, delimiters, found);
}
uint32 tq7PStream::ReadUntil(tq7PWString& text, const wchar* delimiters, bool* found) {
  return ReadUntilT(*this, text, delimiters, found);
}
uint32 tq7PStream::SkipChars(const char* set) { return SkipCharsT(*this, set); }
uint32 tq7PStream::SkipChars(const wchar* set) { return SkipCharsT(*this, set); }
uint32 tq7PStream::SkipUntil(const char* set) { return SkipUntilT(*this, set); }
uint32 tq7PStream::SkipUntil(const wchar* set) { return SkipUntilT(*this, set); }
uint32 tq7PStream::ReadLine(tq7PAString& line) { return ReadLineT(*this, line); }
uint32 tq7PStream::ReadLine(tq7PWString& line) { return ReadLineT(*this, line); }
uint32 tq7PStream::ReadCompleteLine(tq7PAString& line) { return ReadCompleteLineT(*this, line); }
uint32 tq7PStream::ReadCompleteLine(tq7PWString& line) { return ReadCompleteLineT(*this, line); }

// The stream holds 32 bits whatever the width of long on the host; the sign is preserved.
uint32 tq7PStream::ReadLong(long* v) {
  int32 x;
  if (!ReadInt32(&x)) return 0;
  *v = x;
  return 1;
}

// units comes from the stream itself, so it is compared with the bytes that remain before a string
// is sized by it. The product is formed in 64 bits and cannot wrap.
bool tq7PStream::StringFits(uint32 units, uint32 unitSize) {
  if (units > kMaxStringUnits) return false;
  uint64 size = GetSize();
  uint64 pos = GetPosition();
  if (pos > size) return false;
  return uint64(units) * unitSize <= size - pos;
}

bool tq7PStream::ReadStringLength(uint32& units, uint32 unitSize, uint32 capacity) {
  if (!ReadUInt32(&units)) return false;
  // capacity counts the terminator.
  if (units >= capacity || !StringFits(units, unitSize)) {
    // Steps back over the four length bytes, so a refused string is still unread and can be tried
    // with a larger buffer. A capacity of 8 accepts at most 7 units.
    Seek(-4, 1);
    return false;
  }
  return true;
}

uint32 tq7PStream::ReadString(char* buffer, uint32 capacity) {
  if (!buffer || capacity == 0) return 0;
  uint32 n;
  if (!ReadStringLength(n, 1, capacity)) return 0;
  uint32 got = n ? Read(buffer, n) : 0;
  // A short read also ends in a terminator, so the buffer holds valid text even when 0 is
  // returned.
  buffer[got] = 0;
  return got == n ? 1 : 0;
}

uint32 tq7PStream::ReadString(wchar* buffer, uint32 capacity) {
  if (!buffer || capacity == 0) return 0;
  uint32 n;
  if (!ReadStringLength(n, 2, capacity)) return 0;
  uint32 got = n ? Read(buffer, n * 2) : 0;
  // Half a unit at the end is dropped: 5 bytes read put the terminator at index 2.
  buffer[got / 2] = 0;
  return got == n * 2 ? 1 : 0;
}

uint32 tq7PStream::ReadString(tq7PAString& text) {
  uint32 n;
  // The added 1 stands for the terminator, so a string of exactly kMaxStringUnits is still
  // accepted.
  if (!ReadStringLength(n, 1, kMaxStringUnits + 1)) return 0;
  if (!text.SetLength(n)) return 0;
  if (n == 0) return 1;
  return Read(text.GetBuffer(), n) == n ? 1 : 0;
}

uint32 tq7PStream::ReadString(tq7PWString& text) {
  uint32 n;
  if (!ReadStringLength(n, 2, kMaxStringUnits + 1)) return 0;
  if (!text.SetLength(n)) return 0;
  if (n == 0) return 1;
  return Read(text.GetBuffer(), n * 2) == n * 2 ? 1 : 0;
}

// The pointer overloads write bare units with neither length nor terminator. ReadString can only
// read back what the string-object overloads write, which put a 32-bit length in front.
uint32 tq7PStream::WriteString(const char* text) {
  uint32 n = text ? uint32(std::strlen(text)) : 0;
  if (n == 0) return 1;
  return Write(text, n) == n ? 1 : 0;
}

uint32 tq7PStream::WriteString(const wchar* text) {
  uint32 n = text ? TQ7StrLen(text) : 0;
  if (n == 0) return 1;
  return Write(text, n * 2) == n * 2 ? 1 : 0;
}

uint32 tq7PStream::WriteString(const tq7PAString& text) {
  uint32 n = text.GetLength();
  if (!WriteUInt32(n)) return 0;
  if (n == 0) return 1;
  return Write(text.GetString(), n) == n ? 1 : 0;
}

uint32 tq7PStream::WriteString(const tq7PWString& text) {
  uint32 n = text.GetLength();
  if (!WriteUInt32(n)) return 0;
  if (n == 0) return 1;
  return Write(text.GetString(), n * 2) == n * 2 ? 1 : 0;
}

uint32 tq7PStream::ReadArray(void* buffer, uint32 byteCount, uint32 elementSize, int byteOrder) {
  uint32 got = Read(buffer, byteCount);
  // Bytes are swapped only after a complete read; a short read leaves them in stream order.
  if (got == byteCount && byteOrder != PlatformByteOrder()) {
    TQ7SwapElementBytes(static_cast<uint8*>(buffer), int32(byteCount), elementSize);
  }
  return got;
}

// The swap is done in place, so the caller's buffer stays in the stream's byte order after the
// call.
uint32 tq7PStream::WriteArray(void* buffer, uint32 byteCount, uint32 elementSize, int byteOrder) {
  if (byteOrder != PlatformByteOrder()) {
    TQ7SwapElementBytes(static_cast<uint8*>(buffer), int32(byteCount), elementSize);
  }
  return Write(buffer, byteCount);
}

// Tries scratch buffer 1, then 0, and allocates only when neither is large enough or available. If
// that fails too, the pointer remains null, which callers have to check.
tq7PTempBuffer::tq7PTempBuffer(uint32 size) : m_ptr(nullptr), m_handle(TQ7_SCRATCH_NONE), m_size(0) {
  void* p = nullptr;
  if (size <= tq7Platform::GetScratchBufferSize(1)) {
    tq7Platform::AcquireScratchBuffer(m_handle, p, 1);
  }
  if (!p && size <= tq7Platform::GetScratchBufferSize(0)) {
    tq7Platform::AcquireScratchBuffer(m_handle, p, 0);
  }
  if (!p) {
    m_handle = TQ7_SCRATCH_NONE;
    p = size ? TQ7Alloc(size) : nullptr;
  }
  if (p) {
    m_ptr = p;
    m_size = size;
  }
}

tq7PTempBuffer::~tq7PTempBuffer() {
  // The handle tells where the memory came from, so a scratch buffer is handed back and never
  // passed to TQ7Free.
  if (m_handle != TQ7_SCRATCH_NONE) {
    tq7Platform::ReleaseScratchBuffer(m_handle);
  } else if (m_ptr) {
    TQ7Free(m_ptr);
  }
}
