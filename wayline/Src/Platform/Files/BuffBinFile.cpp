/*
 * Serves reads and writes of a file through one movable window in memory. Each transfer first
 * passes PrepareBuffer, which either places the window over the request or marks the transfer as
 * direct. m_position is the logical position and is independent of where the underlying file
 * stands, so accesses to the file seek first. A changed window is written back before it moves and
 * on Flush and Close, and m_fileSize already counts bytes that are still only in the window.
 */
#include "Platform/Files/BuffBinFile.h"

#include <algorithm>
#include <cstring>

#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace {

uint32 BlockSize() {
  tq7PSystem* system = tq7PSystem::Get();
  return system ? system->GetFileBlockSize() : 512;
}

}  // namespace

uint64 tq7PBinResFile::GetDiskSize() {
  // The file's own positioning, not a derived stream's logical one.
  uint64 pos = tq7PBinFile::GetPosition();
  if (!tq7PBinFile::Seek(0, 2)) return ~uint64(0);
  uint64 size = tq7PBinFile::GetPosition();
  tq7PBinFile::Seek(int64(pos), 0);
  return size;
}

tq7PBuffBinFile::tq7PBuffBinFile()
    : m_fileSize(0), m_windowStart(0), m_windowEnd(0), m_bufferSize(0), m_position(0),
      m_pBuffer(nullptr), m_dirty(false), m_wholeWindowLoaded(false), m_readAhead(0), m_lastLoadEnd(0) {}

tq7PBuffBinFile::~tq7PBuffBinFile() { Close(); }

void tq7PBuffBinFile::Reset() {
  m_fileSize = 0;
  m_windowStart = m_windowEnd = 0;
  m_position = 0;
  m_dirty = false;
  m_wholeWindowLoaded = false;
  m_readAhead = 0;
  m_lastLoadEnd = 0;
}

uint32 tq7PBuffBinFile::Open(const wchar* path, int mode, uint32 bufferSize, int offsetMode) {
  Close();
  if (!tq7PBinFile::Open(path, mode, 0, offsetMode)) {
    TQ7_STREAM_RAISE(TQ7_EXC_OPEN);
    Close();
    return 0;
  }
  // The window is the only buffer: transfers that bypass it reach the file.
  SetBufferSize(kUnbuffered);
  uint32 minimum = 2 * BlockSize();
  m_bufferSize = bufferSize > minimum ? bufferSize : minimum;
  uint64 size = tq7PFiles::GetFileSize(path);
  if (size == ~uint64(0)) {
    TQ7_STREAM_RAISE(TQ7_EXC_SIZE);
    Close();
    return 0;
  }
  m_pBuffer = new tq7PBinMem();
  if (!m_pBuffer || !m_pBuffer->Create(m_bufferSize, true)) {
    TQ7_STREAM_RAISE(TQ7_EXC_BUFFER);
    Close();
    return 0;
  }
  // One flag per piece, rounded up: a 10000-byte window has (10000 + 4095) / 4096 = 3 flags.
  m_pieceLoaded.assign((m_bufferSize + kWindowPiece - 1) / kWindowPiece, 0);
  // Reset zeroes m_fileSize too, so the measured size is stored after it.
  Reset();
  m_fileSize = size;
  return 1;
}

bool tq7PBuffBinFile::Resumed() {
  if (GetState() != kStateSuspended) return true;
  uint64 pos = m_position;
  bool ok = Resume(nullptr) != 0;
  m_position = pos;
  return ok;
}

// Writes all bytes the window holds, not just the changed ones, which is why a write needs the
// whole window loaded beforehand. After a failure m_dirty stays set, so a later call tries again.
uint32 tq7PBuffBinFile::WriteBack() {
  if (!m_dirty) return 1;
  if (!Resumed()) return 0;
  uint32 n = uint32(m_pBuffer->GetSize());
  if (!tq7PBinFile::Seek(int64(m_windowStart), 0)) return 0;
  if (n && tq7PBinFile::Write(m_pBuffer->GetData(), n) != n) return 0;
  m_dirty = false;
  return 1;
}

// The write-back needs the file open, so it comes before the base Close. A failed flush counts as
// a loss as well.
void tq7PBuffBinFile::Close() {
  if (m_pBuffer) {
    if (m_dirty && !(WriteBack() && tq7PBinFile::Flush())) {
      // The bytes of the window are lost: say so, as a full disk would.
      tq7PSystem* system = tq7PSystem::Get();
      if (system) system->SetLastFailure(1);
      tq7PAString path(GetPath());
      TQ7_LOG(TQ7_LOG_ERROR, "Lost %u unwritten bytes of %s", uint32(m_pBuffer->GetSize()),
              path.GetString());
    }
    delete m_pBuffer;
    m_pBuffer = nullptr;
  }
  tq7PBinFile::Close();
  Reset();
}

uint32 tq7PBuffBinFile::PrepareBuffer(uint32& count, bool forRead, bool& direct) {
  uint64 pos = m_position;
  uint64 end = pos + count;
  direct = count > m_bufferSize;
  if (!direct) {
    // A windowed read is clipped to the file: at position 990 of 1000 bytes, a request for 20
    // becomes 10. At the end it becomes 0, which is still a success here. Direct reads are not
    // clipped and rely on the count the file returns.
    if (forRead && end > m_fileSize) {
      count = pos >= m_fileSize ? 0 : uint32(m_fileSize - pos);
      if (count == 0) return 1;
      end = pos + count;
    }
    // Covered: inside the window and inside (or, writing, just after) the
    // bytes it holds.
    uint64 held = m_windowStart + m_pBuffer->GetSize();
    bool covered = m_windowEnd > m_windowStart && m_windowStart <= pos && end <= m_windowEnd &&
                   (forRead ? end <= held : pos <= held);
    if (!covered) {
      if (!WriteBack() || !Resumed()) return 0;
      uint64 half = m_bufferSize / 2;
      uint64 start;
      // A request longer than half the window is placed at the window's end; a shorter one gets
      // half a window of bytes before it.
      if (pos + half < end) {
        start = end <= m_bufferSize ? 0 : end - m_bufferSize;
      } else {
        start = pos <= half ? 0 : pos - half;
      }
      uint64 block = BlockSize();
      uint64 aligned = start / block * block;
      // The start is rounded down to a block only if the request still fits. With a 1024-byte
      // window and 512-byte blocks, 100 bytes at 5000 give start 4488, rounded to 4096, as 5120
      // reaches past 5100. For 200 bytes 5120 falls short of 5200, so 4488 stays.
      if (aligned + m_bufferSize >= end) start = aligned;
      uint64 n = m_bufferSize;
      if (start + n > m_fileSize) n = m_fileSize > start ? m_fileSize - start : 0;
      // An empty range marks the window as invalid, so if SetSize fails no later request takes the
      // old bytes for covered.
      m_windowStart = m_windowEnd = 0;
      if (!m_pBuffer->SetSize(n)) return 0;
      std::fill(m_pieceLoaded.begin(), m_pieceLoaded.end(), uint8(0));
      m_wholeWindowLoaded = false;
      m_windowStart = start;
      m_windowEnd = start + m_bufferSize;
    }
    if (!(forRead ? LoadWindowBytes(pos, end) : LoadWholeWindow())) return 0;
    // Callers transfer through m_pBuffer straight after this, so its position must match the
    // logical one.
    if (!m_pBuffer->Seek(int64(pos - m_windowStart), 0)) return 0;
    // Only a write can get here with end past the file, since reads were clipped above.
    if (end > m_fileSize) m_fileSize = end;
    return 1;
  }
  // A direct transfer that stays clear of the window leaves it alone. Otherwise changed bytes go
  // to the file first: a direct read must see them, and a later write-back must not overwrite what
  // a direct write put there. After such a write the window is stale and is dropped.
  if (end < m_windowStart || m_windowEnd < pos || m_windowEnd == m_windowStart) return 1;
  if (!WriteBack()) return 0;
  if (!forRead) m_windowStart = m_windowEnd = 0;
  return 1;
}

uint32 tq7PBuffBinFile::LoadWindowBytes(uint64 from, uint64 to) {
  // Once the whole window is loaded nothing is read into it again, which also keeps written bytes
  // from being replaced by the file's old ones.
  if (m_wholeWindowLoaded || from >= to) return 1;
  const uint64 held = m_pBuffer->GetSize();
  const uint32 pieces = uint32((held + kWindowPiece - 1) / kWindowPiece);
  uint32 piece = uint32((from - m_windowStart) / kWindowPiece);
  const uint32 last = uint32((to - 1 - m_windowStart) / kWindowPiece);
  while (piece <= last) {
    if (m_pieceLoaded[piece]) {
      ++piece;
      continue;
    }
    // A run of missing pieces over the request, and past it when the loads
    // follow one another through the file.
    const uint64 at = m_windowStart + uint64(piece) * kWindowPiece;
    // Consecutive loads grow the read-ahead from 0 to 1, 3, 7 pieces and so on, up to the window's
    // piece count; a jump resets it to 0. As m_lastLoadEnd starts at 0, a first load at the start
    // of the file already counts as consecutive.
    m_readAhead = at == m_lastLoadEnd ? (m_readAhead * 2 + 1 < pieces ? m_readAhead * 2 + 1 : pieces) : 0;
    uint32 runEnd = piece + 1;
    while (runEnd < pieces && !m_pieceLoaded[runEnd] && (runEnd <= last || runEnd - last <= m_readAhead)) ++runEnd;
    // The last piece may be short: with 10000 bytes held, piece 2 has 10000 - 8192 = 1808.
    const uint64 bytes = (uint64(runEnd) * kWindowPiece < held ? uint64(runEnd) * kWindowPiece : held) -
                         uint64(piece) * kWindowPiece;
    if (!Resumed() || !tq7PBinFile::Seek(int64(at), 0)) return 0;
    if (tq7PBinFile::Read(m_pBuffer->GetData() + uint64(piece) * kWindowPiece, uint32(bytes)) != bytes) return 0;
    // Pieces are flagged only after a complete read, so a failed load is repeated by the next
    // request.
    std::fill(m_pieceLoaded.begin() + piece, m_pieceLoaded.begin() + runEnd, uint8(1));
    m_lastLoadEnd = at + bytes;
    piece = runEnd;
  }
  return 1;
}

uint32 tq7PBuffBinFile::LoadWholeWindow() {
  if (m_wholeWindowLoaded) return 1;
  if (!LoadWindowBytes(m_windowStart, m_windowStart + m_pBuffer->GetSize())) return 0;
  m_wholeWindowLoaded = true;
  return 1;
}

uint32 tq7PBuffBinFile::Read(void* buffer, uint32 count) {
  if (count == 0 || !buffer || !m_pBuffer) return 0;
  bool direct;
  if (!PrepareBuffer(count, true, direct) || count == 0) return 0;
  if (!direct) {
    m_position += count;
    return m_pBuffer->Read(buffer, count);
  }
  if (!Resumed() || !tq7PBinFile::Seek(int64(m_position), 0)) return 0;
  uint32 got = tq7PBinFile::Read(buffer, count);
  m_position += got;
  return got;
}

uint32 tq7PBuffBinFile::Write(const void* buffer, uint32 count) {
  if (count == 0 || !buffer || !m_pBuffer) return 0;
  bool direct;
  if (!PrepareBuffer(count, false, direct)) return 0;
  if (!direct) {
    m_dirty = true;
    m_position += count;
    return m_pBuffer->Write(buffer, count);
  }
  if (!Resumed() || !tq7PBinFile::Seek(int64(m_position), 0)) return 0;
  uint32 put = tq7PBinFile::Write(buffer, count);
  m_position += put;
  // The window path raised m_fileSize in PrepareBuffer; a direct write counts only what really
  // reached the file.
  if (m_position > m_fileSize) m_fileSize = m_position;
  return put;
}

// Write returns 0 for an empty request, so empty text is answered here as a success. Null text
// arrives as 0 bytes.
uint32 tq7PBuffBinFile::PutChars(const void* chars, uint32 bytes) {
  if (bytes == 0) return 1;
  return Write(chars, bytes) == bytes ? 1 : 0;
}

uint32 tq7PBuffBinFile::WriteString(const char* text) {
  return PutChars(text, text ? uint32(std::strlen(text)) : 0);
}

uint32 tq7PBuffBinFile::WriteString(const wchar* text) {
  return PutChars(text, text ? TQ7StrLen(text) * 2 : 0);
}

uint32 tq7PBuffBinFile::WriteString(const tq7PAString& text) {
  uint32 n = text.GetLength();
  return WriteUInt32(n) && PutChars(text.GetString(), n);
}

// The prefix counts characters, not bytes: three characters give a length of 3 followed by 6
// bytes, with no terminator. The overloads taking plain pointers write no length at all.
uint32 tq7PBuffBinFile::WriteString(const tq7PWString& text) {
  uint32 n = text.GetLength();
  return WriteUInt32(n) && PutChars(text.GetString(), n * 2);
}

// Moves only the logical position and touches neither file nor window. A target before the start
// is refused and leaves the position unchanged.
uint32 tq7PBuffBinFile::Seek(int64 offset, int origin) {
  int64 pos;
  switch (origin) {
    case 0: pos = offset; break;
    case 1: pos = int64(m_position) + offset; break;
    case 2: pos = int64(m_fileSize) + offset; break;
    default: return 0;
  }
  if (pos < 0) return 0;
  // Positions are clamped to the file even inside the window; the window's
  // own position follows at the next transfer.
  m_position = uint64(pos) > m_fileSize ? m_fileSize : uint64(pos);
  return 1;
}

// Resizing is refused; the file grows through Write and Extend.
uint32 tq7PBuffBinFile::SetSize(uint64) { return 0; }

// Appends zeros and leaves the position at the new end; 600 bytes go out as 256, 256 and 88. A
// count that is negative as int64 adds nothing. On failure the zeros already written remain.
uint32 tq7PBuffBinFile::Extend(uint64 n) {
  SeekToEnd();
  if (int64(n) <= 0) return 1;
  static const uint8 zeros[256] = {};
  while (n > 0) {
    uint32 piece = n > sizeof zeros ? uint32(sizeof zeros) : uint32(n);
    if (Write(zeros, piece) != piece) return 0;
    n -= piece;
  }
  return 1;
}

uint32 tq7PBuffBinFile::Flush() {
  if (m_pBuffer && !WriteBack()) return 0;
  if (!Resumed()) return 0;
  return tq7PBinFile::Flush();
}
