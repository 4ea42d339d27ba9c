/*
 * Opens a bundle, a single file holding named sections, and gives out readers confined to one
 * section each. CFileBundle::Open loads the table of hashes and offsets; OpenSection and
 * FindSection turn an entry into a CFileReader. Bundle and readers hold counted TSharedFile
 * references to one file object, which goes with the last of them. They also share its file
 * position and an unlocked count, so they must not run on several threads at once. Readers should
 * be gone before the bundle closes, as Close asserts.
 */
#include "Platform/Files/FileBundle.h"

#include <cstring>

#include "Platform/System.h"

// --- TSharedFile ---

bool TSharedFile::Make(TSharedFile& out, tq7PBuffBinFile* file) {
  // Make owns file from the call on: when the count cannot be allocated it deletes the file, so
  // the caller must not.
  out.Release();
  int32* count = static_cast<int32*>(TQ7Alloc(sizeof(int32)));
  if (!count) {
    delete file;
    return false;
  }
  *count = 1;
  out.m_pRefCount = count;
  out.m_pFile = file;
  return true;
}

TSharedFile::TSharedFile(const TSharedFile& other) : m_pRefCount(other.m_pRefCount), m_pFile(other.m_pFile) {
  if (m_pRefCount) {
    TQ7_ASSERT_TEXT(*m_pRefCount > 0, "*m_pRefCount > 0");
    TQ7_ASSERT_TEXT(m_pFile, "pFile");
    ++*m_pRefCount;
  }
}

TSharedFile& TSharedFile::operator=(const TSharedFile& other) {
  if (this != &other) {
    // The other count is raised before Release, so two handles on the same file cannot drop it to
    // zero in between.
    if (other.m_pRefCount) ++*other.m_pRefCount;
    Release();
    m_pRefCount = other.m_pRefCount;
    m_pFile = other.m_pFile;
  }
  return *this;
}

// Both pointers are set or both are null. They are cleared at the end, so releasing again does
// nothing.
void TSharedFile::Release() {
  TQ7_ASSERT_TEXT((m_pRefCount && *m_pRefCount > 0 && m_pFile) || (!m_pRefCount && !m_pFile),
                  "(m_pRefCount && *m_pRefCount > 0 && m_pFile) || (!m_pRefCount && !m_pFile)");
  if (m_pRefCount && --*m_pRefCount <= 0) {
    delete m_pFile;
    TQ7Free(m_pRefCount);
  }
  m_pRefCount = nullptr;
  m_pFile = nullptr;
}

// --- CFileReader ---

CFileReader::CFileReader(const TSharedFile& file, int64 start, int64 size)
    : m_sharedFile(file), m_start(start), m_size(size), m_current(start) {}

CFileReader::~CFileReader() { m_sharedFile.Release(); }

bool CFileReader::HasFile() {
  bool ok = m_sharedFile.GetFile() != nullptr;
  TQ7_ASSERT_TEXT(ok, "m_SharedFile.GetFile() != __null");
  return ok;
}

void CFileReader::Close() { m_sharedFile.Release(); }

uint64 CFileReader::GetSize() {
  HasFile();
  return uint64(m_size);
}

uint64 CFileReader::GetPosition() {
  HasFile();
  return uint64(m_current - m_start);
}

uint32 CFileReader::SetSize(uint64) {
  TQ7_ASSERT_TEXT(false, "SetSize_NOT_SUPORTED");
  return 0;
}

// Origin 2 counts backwards: offset 10 stands 10 bytes before the section's end. A position
// outside the section is still stored, with result 0, and Read returns 0 until a later Seek brings
// it back.
uint32 CFileReader::Seek(int64 offset, int origin) {
  HasFile();
  switch (origin) {
    case 0: m_current = m_start + offset; break;
    case 1: m_current = m_current + offset; break;
    case 2: m_current = m_start + m_size - offset; break;
    default: break;
  }
  return m_start <= m_current && m_current <= m_start + m_size ? 1 : 0;
}

uint32 CFileReader::Read(void* buffer, uint32 count) {
  tq7PBuffBinFile* file = m_sharedFile.GetFile();
  TQ7_ASSERT_TEXT(file != nullptr, "pFile != __null");
  TQ7_ASSERT_TEXT(m_start <= m_current && m_current <= m_start + m_size,
                  "m_nStart <= m_nCurrentPos && m_nCurrentPos <= m_nStart + m_nSize");
  if (!file || !buffer || count == 0 || m_current < m_start || m_current >= m_start + m_size) return 0;
  // Every read positions the shared file: readers may take turns.
  if (!file->Seek(m_current, 0)) {
    TQ7_ASSERT_TEXT(false, "FILE_SEEK_FAILED");
    return 0;
  }
  int64 left = m_start + m_size - m_current;
  // Stops at the section's end: with start 100, size 50 and position 140, a request for 20 bytes
  // reads 10.
  uint32 n = left < int64(count) ? uint32(left) : count;
  uint32 got = file->Read(buffer, n);
  // Advances by the bytes really read, so a short read can be continued.
  m_current += got;
  return got;
}

uint32 CFileReader::Write(const void*, uint32) {
  TQ7_ASSERT_TEXT(false, "Write_NOT_SUPORTED");
  return 0;
}

// The string writes end in Write's refusal, since sections are read-only.
uint32 CFileReader::WriteString(const char*) { return Write(nullptr, 0); }
uint32 CFileReader::WriteString(const wchar*) { return Write(nullptr, 0); }
uint32 CFileReader::WriteString(const tq7PAString&) { return Write(nullptr, 0); }
uint32 CFileReader::WriteString(const tq7PWString&) { return Write(nullptr, 0); }

uint32 CFileReader::ReadString(char*, uint32) {
  TQ7_ASSERT_TEXT(false, "DO_NOT_ALLOW_UNSAFE_STRING_READ");
  return 0;
}

uint32 CFileReader::ReadString(wchar*, uint32) {
  TQ7_ASSERT_TEXT(false, "DO_NOT_ALLOW_UNSAFE_STRING_READ");
  return 0;
}

uint32 CFileReader::CopyFrom(tq7PStream&, uint64, uint64, uint32) {
  TQ7_ASSERT_TEXT(false, "CopyFrom_NOT_SUPORTED");
  return 0;
}

uint32 CFileReader::CopyTo(tq7PStream& destination, uint64 sourcePos, uint64 destinationPos,
                           uint32 count) {
  if (!Seek(int64(sourcePos), 0) || !destination.Seek(int64(destinationPos), 0)) return 0;
  uint64 left = count;
  // A count of 0 means everything from sourcePos to the section's end.
  if (count == 0) left = GetSize() > sourcePos ? GetSize() - sourcePos : 0;
  if (left == 0) return 1;
  tq7PTempBuffer work(65536);
  if (!work.Get() || work.GetSize() == 0) return 0;
  while (left > 0) {
    uint32 piece = left < work.GetSize() ? uint32(left) : work.GetSize();
    // A short piece fails the whole copy, but the pieces already written stay in the destination.
    if (Read(work.Get(), piece) != piece || destination.Write(work.Get(), piece) != piece) return 0;
    left -= piece;
  }
  return 1;
}

bool CFileReader::IsOpen() {
  tq7PBuffBinFile* file = m_sharedFile.GetFile();
  return file && file->IsOpen();
}

// --- CFileBundle ---

CFileBundle::CFileBundle()
    : m_toc(nullptr), m_count(0), m_reserved(0), m_pSharedFile(nullptr), m_endOffset(0) {}

CFileBundle::~CFileBundle() { Close(); }

// Must give the hashes stored in the table, so bytes from 0x80 up count as negative whatever the
// platform's char is. "Aa" gives 65 * 31 + 97 = 2112.
uint32 CFileBundle::HashName(const char* name) {
  uint32 h = 0;
  for (const char* p = name; p && *p; ++p) h = h * 31 + uint32(int32(static_cast<signed char>(*p)));
  return h;
}

bool CFileBundle::IsOpen() {
  TQ7_ASSERT_TEXT((!m_pSharedFile && !m_toc) || (m_pSharedFile && m_toc),
                  "(!m_pSharedFile && !m_toc) || (m_pSharedFile && m_toc)");
  return m_pSharedFile && m_toc;
}

void CFileBundle::ReleaseFile() {
  if (!m_pSharedFile) return;
  m_pSharedFile->Release();
  delete m_pSharedFile;
  m_pSharedFile = nullptr;
}

// Expects "BD", the entry count, a reserved value, the end offset and the entries, in this order
// from kHeaderOffset. On failure the file is released and the bundle can be opened again.
uint32 CFileBundle::Open(const wchar* path) {
  if (m_pSharedFile) {
    TQ7_ASSERT_TEXT(false, "DO_NOT_OPEN_BUNDLE_TWICE");
    return 0;
  }
  tq7PBuffBinFile* file = new tq7PBuffBinFile();
  if (!file) return 0;
  if (!file->Open(path, 2, kBufferSize, 0)) {
    delete file;
    return 0;
  }
  m_pSharedFile = new TSharedFile();
  if (!m_pSharedFile) {
    delete file;
    return 0;
  }
  if (!TSharedFile::Make(*m_pSharedFile, file)) {
    // Make has already deleted the file; this drops the empty handle. After Make succeeds,
    // failures must also go through ReleaseFile, never a direct delete.
    ReleaseFile();
    return 0;
  }
  TQ7_ASSERT_TEXT(m_pSharedFile->GetFile() != nullptr, "pSharedFile->GetFile() != __null");
  m_path.Assign(path);
  uint8 magic[2] = {};
  uint16 count = 0, reserved = 0;
  if (!file->Seek(kHeaderOffset, 0) || file->Read(magic, 2) != 2 || magic[0] != 'B' || magic[1] != 'D' ||
      !file->ReadUInt16(&count) || !file->ReadUInt16(&reserved)) {
    TQ7_ASSERT_TEXT(false, "NOT_FILE_BUNDLE");
    ReleaseFile();
    return 0;
  }
  uint64 endOffset = 0;
  TQ7Free(m_toc);
  m_toc = nullptr;
  uint32 bytes = uint32(count) * kEntrySize;
  uint8* raw = static_cast<uint8*>(TQ7Alloc(bytes ? bytes : 1));
  bool ok = raw && file->ReadUInt64(&endOffset) && (bytes == 0 || file->Read(raw, bytes) == bytes);
  // At least one entry is allocated, so an empty bundle still has a table and keeps IsOpen's rule
  // that file and table exist together.
  TEntry* toc = ok ? static_cast<TEntry*>(TQ7Alloc(uint32(sizeof(TEntry)) * (count ? count : 1))) : nullptr;
  if (!toc) {
    TQ7Free(raw);
    TQ7_ASSERT_TEXT(false, "INVALID_FILE_BUNDLE_VERSION");
    ReleaseFile();
    return 0;
  }
  for (uint32 i = 0; i < count; ++i) {
    // Entries are packed in the file, the 8-byte offset straight after the 4-byte hash, so they
    // are decoded field by field, not copied as structs.
    toc[i].hash = tq7PMemDetail::LoadLE<uint32>(raw + i * kEntrySize);
    toc[i].offset = tq7PMemDetail::LoadLE<uint64>(raw + i * kEntrySize + 4);
  }
  TQ7Free(raw);
  m_toc = toc;
  m_count = count;
  m_reserved = reserved;
  m_endOffset = endOffset;
  return 1;
}

void CFileBundle::Close() {
  if (m_pSharedFile) {
    TQ7_ASSERT_TEXT(m_pSharedFile->GetCount() == 1 && m_pSharedFile->GetFile(),
                    "!m_pSharedFile || (m_pSharedFile->GetCount() == 1 && m_pSharedFile->GetFile())");
    ReleaseFile();
  }
  TQ7Free(m_toc);
  m_toc = nullptr;
  m_count = 0;
  m_endOffset = 0;
}

// Stricter than IsOpen: a bundle without entries is open but not usable.
bool CFileBundle::IsUsable() {
  bool ok = m_toc && m_count > 0 && m_pSharedFile && m_pSharedFile->GetFile() && m_pSharedFile->GetCount() > 0;
  if (!ok) TQ7_ASSERT_TEXT(false, "BUNDLE_NOT_OPEN");
  return ok;
}

// A section is a 4-byte name length, the name, then the data. The table holds no sizes, so the
// next entry's offset ends a section and m_endOffset ends the last; the offsets must therefore
// ascend.
bool CFileBundle::GetSectionRange(uint32 index, uint64& offset, uint64& end, uint32& nameLength) {
  tq7PBuffBinFile* file = m_pSharedFile->GetFile();
  offset = m_toc[index].offset;
  end = index + 1 < m_count ? m_toc[index + 1].offset : m_endOffset;
  // The name and the data must lie between this entry's offset and the next
  // one's, inside the file.
  if (end < offset || end - offset < 4 || end > file->GetSize()) return false;
  // Leaves the file at the name's first byte, where GetSectionName goes on reading.
  if (!file->Seek(int64(offset), 0) || !file->ReadUInt32(&nameLength)) return false;
  // The check above ensures at least 4 bytes, so this subtraction cannot wrap.
  return nameLength <= end - offset - 4;
}

CFileReader* CFileBundle::OpenSection(uint32 index) {
  if (!IsUsable()) return nullptr;
  if (index >= m_count) {
    TQ7_ASSERT_TEXT(false, "BUNDLE_NOT_OPEN");
    return nullptr;
  }
  uint64 offset, end;
  uint32 nameLength;
  if (!GetSectionRange(index, offset, end, nameLength)) {
    TQ7_ASSERT_TEXT(false, "m_SharedFile.GetFile() != __null && m_nStart >= 0 && m_nSize >= 0");
    return nullptr;
  }
  // An entry at 100 with a 6-byte name and the next entry at 150 has its data from 110, 40 bytes
  // long.
  int64 start = int64(offset + 4 + nameLength);
  // The reader takes its own reference to the file. The bundle keeps no pointer to the reader, so
  // the caller must delete it.
  return new CFileReader(*m_pSharedFile, start, int64(end) - start);
}

// An empty result stands for a failure as well as for an empty name.
tq7PAString CFileBundle::GetSectionName(uint32 index) {
  tq7PAString name;
  if (!m_toc || !m_pSharedFile || index >= m_count) return name;
  uint64 offset, end;
  uint32 nameLength;
  if (!GetSectionRange(index, offset, end, nameLength) || !name.SetLength(nameLength)) return tq7PAString();
  if (nameLength && m_pSharedFile->GetFile()->Read(name.GetBuffer(), nameLength) != nameLength) {
    return tq7PAString();
  }
  return name;
}

CFileReader* CFileBundle::FindSection(const char* name) {
  if (!IsUsable() || !name) return nullptr;
  uint32 hash = HashName(name);
  uint32 lo = 0, hi = m_count;
  // Finds the first entry whose hash is not below the wanted one, so the table must be sorted by
  // ascending hash. Starting at the first of equal hashes lets the loop below visit them all.
  while (lo < hi) {
    uint32 mid = lo + (hi - lo) / 2;
    if (m_toc[mid].hash < hash) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // Names that share a hash ("Aa" and "BB") are told apart by the stored
  // name.
  for (uint32 i = lo; i < m_count && m_toc[i].hash == hash; ++i) {
    // The name is read from the file for each candidate, which moves the shared position; readers
    // seek before reading, so they are not disturbed.
    if (std::strcmp(GetSectionName(i).GetString(), name) == 0) return OpenSection(i);
  }
  return nullptr;
}
