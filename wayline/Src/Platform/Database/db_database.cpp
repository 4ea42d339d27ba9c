/*
 * Keeps the table directory of one record database in memory and moves it between m_directory and
 * the stream. LoadDirectory reads the entry chain, OpenTable binds a table to an entry or appends
 * a new one, and Flush writes the directory back when m_dirty is set. Create, Open and OpenFile
 * begin with Close(true), so a previous database is flushed under its own paths before its state
 * is replaced. In working-file mode, m_counter and the commit fields decide whether Flush replaces
 * the final file and whether Close deletes the working one.
 */
#include "Platform/Database/db_database.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "Platform/Database/db_table_base.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace {

const wchar kDatabaseFile[] = u"Platform/db_database";
// Has no terminating zero, so it is compared with memcmp and written with an explicit length of 5.
const char kMagic[5] = {'A', 'S', 'D', 'B', '1'};

uint32 NameLength(const wchar* name) { return name ? TQ7StrLen(name) : 0; }

// dst must hold 17 units. The second loop clears the rest up to index 16, so a full 16-unit name
// still ends in zero; "ab" fills indexes 0 and 1 and zeroes 2 to 16. A null src gives an empty
// name.
void CopyName(wchar* dst, const wchar* src) {
  uint32 i = 0;
  for (; src && src[i] && i < 16; ++i) dst[i] = src[i];
  for (; i <= 16; ++i) dst[i] = 0;
}

// The bytes of the table header at the offset as far as they tell
// themselves: a tagged header by its version and cluster size, else the
// untagged header's 24. The header extension is not known here.
uint32 TableHeaderBytes(tq7PStream& s, int64 at) {
  // Example: an "ASBT2" header with a non-zero cluster size gives 46 + 4 = 50 bytes. A failed read
  // or an unknown tag falls back to 24. The stream position is moved, so the caller has to seek
  // again afterwards.
  char tag[6] = {};
  int32 root = 0;
  uint32 flags = 0, cluster = 0;
  if (!s.Seek(at, 0) || s.Read(tag, 6) != 6 || tag[5] != 0) return 24;
  const bool v1 = std::memcmp(tag, "ASBT1", 5) == 0, v2 = std::memcmp(tag, "ASBT2", 5) == 0;
  if ((!v1 && !v2) || !s.ReadInt32(&root) || !s.ReadUInt32(&flags) || !s.ReadUInt32(&cluster)) return 24;
  return (v1 ? 34 : 46) + (cluster ? 4 : 0);
}

}  // namespace

template <typename O>
dbdatabase<O>::dbdatabase()
    : m_stream(nullptr),
      m_firstEntry(kHeaderSize),
      m_offsCache(kOffsetGrowStep, 0),
      m_kind(kKindNone),
      m_dirty(false),
      m_readOnly(false),
      m_base(0),
      m_counter(nullptr),
      m_committedWrites(0),
      m_committedOnce(false),
      m_workGone(false),
      m_commitFailed(false) {}

template <typename O>
dbdatabase<O>::~dbdatabase() {
  // Virtual calls made here reach this class's own WriteHeaderExt, so a derived class that
  // overrides it has to call Close in its own destructor; this call then finds nothing left to do.
  Close(true);
}

template <typename O>
void dbdatabase<O>::RaiseIO(int32 line) {
  tq7PException::Raise(tq7PSystem::Get(), kErrorIO, 0, line, kDatabaseFile, nullptr);
}

template <typename O>
bool dbdatabase<O>::WorkingFileMode() const {
  return m_kind == kKindFile && m_workPath.GetLength() > 0;
}

template <typename O>
void dbdatabase<O>::DropStream() {
  // m_counter points into the same object as m_stream, so it is cleared and not deleted
  // separately.
  delete m_stream;
  m_stream = nullptr;
  m_counter = nullptr;
  m_kind = kKindNone;
}

template <typename O>
int dbdatabase<O>::Create(const wchar* path, const wchar* workPath, int32 base) {
  // Must come before the paths are assigned: closing the previous database still commits to the
  // old m_path and deletes the old m_workPath.
  Close(true);
  m_path = path ? path : u"";
  bool work = workPath && workPath[0];
  m_workPath = work ? workPath : u"";
  m_committedOnce = false;
  m_committedWrites = 0;
  m_workGone = false;
  m_commitFailed = false;
  dbPlainFile* file = new dbPlainFile();
  m_stream = file;
  m_counter = file;
  if (base < 0 || !file->Open(work ? workPath : path, 5, 0, 0)) return 0;
  m_readOnly = false;
  // Set only after the open succeeded. Until then WorkingFileMode is false, so a later Close
  // leaves the file at workPath alone.
  m_kind = kKindFile;
  m_base = base;
  if (base != 0 && !file->Extend(uint64(base))) return 0;
  if (!file->Seek(base, 0) || file->Write(kMagic, 5) != 5 || !file->WriteUInt32(0)) return 0;
  if (!WriteHeaderExt(*file)) return 0;
  // The first table entry belongs exactly here, since LoadDirectory looks for it right behind the
  // header. With base 0 and no extension this is 9.
  m_firstEntry = int64(file->GetPosition());
  return 1;
}

template <typename O>
int dbdatabase<O>::Open(tq7PStream* stream, bool readOnly, int32 base) {
  TQ7_ASSERT_TEXT(stream && stream->IsOpen(), "Stream.IsOpen()");
  Close(true);
  // A caller's stream has no working file and no write counter, so Flush returns before the commit
  // part.
  m_workPath = u"";
  m_stream = stream;
  m_counter = nullptr;
  if (!stream) return 0;
  if (stream->GetStreamType() == TQ7_STREAM_FILE) {
    tq7PBinFile* file = static_cast<tq7PBinFile*>(stream);
    m_path = file->GetPath();
    m_kind = kKindFile;
  } else {
    m_path = u"";
    m_kind = kKindStream;
  }
  return LoadDirectory(readOnly, base);
}

template <typename O>
int dbdatabase<O>::OpenFile(const wchar* path, const wchar* workPath, bool readOnly, int32 base,
                            uint32 bufferSize) {
  Close(true);
  // A read-only open changes nothing, so it ignores workPath and reads the final file directly.
  bool work = workPath && workPath[0] && !readOnly;
  m_workPath = u"";
  if (!readOnly && !dbWritable(path)) return 0;
  m_committedOnce = false;
  m_committedWrites = 0;
  m_workGone = false;
  m_commitFailed = false;
  if (work && !tq7PFiles::CopyFile(path, workPath, true)) return 0;
  m_path = path ? path : u"";
  if (work) m_workPath = workPath;
  const wchar* file = work ? workPath : path;
  tq7PBinFile* stream;
  if (bufferSize) {
    dbBufferedFile* f = new dbBufferedFile();
    m_counter = f;
    stream = f;
  } else {
    dbPlainFile* f = new dbPlainFile();
    m_counter = f;
    stream = f;
  }
  m_stream = stream;
  if (!stream->Open(file, readOnly ? 2 : 4, bufferSize, 0)) {
    // Nothing was written: the working copy goes again.
    if (work) dbDeleteRegularFile(workPath);
    m_workPath = u"";
    return 0;
  }
  m_kind = kKindFile;
  // The working file starts as a copy of the final file.
  m_committedOnce = work;
  return LoadDirectory(readOnly, base);
}

template <typename O>
int dbdatabase<O>::LoadDirectory(bool readOnly, int32 base) {
  m_readOnly = readOnly;
  m_base = base;
  char magic[5];
  uint32 count = 0;
  tq7PStream& s = *m_stream;
  if (base < 0 || !s.Seek(base, 0) || s.Read(magic, 5) != 5 || std::memcmp(magic, kMagic, 5) != 0 ||
      !s.ReadUInt32(&count) || !ReadHeaderExt(s)) {
    DropStream();
    m_workPath = u"";
    return 0;
  }
  // A count or a link read from the file is checked before use: every entry
  // lies inside the file, and no entry or table header overlaps another.
  uint64 size = s.GetSize();
  uint64 first = s.GetPosition();
  // Dividing instead of multiplying the count keeps a huge value from overflowing. With size 100
  // and first 9, (100 - 9) / 36 allows at most 2 entries.
  if (first == ~uint64(0) || first > size || count > (size - first) / kEntrySize) return 0;
  m_firstEntry = int64(first);
  std::vector<std::pair<int64, int64>> extents;
  extents.reserve(count);
  for (uint32 i = 0; i < count; ++i) {
    int64 e;
    if (i == 0) {
      e = int64(first);
    } else {
      // The link sits in the last 4 bytes of the previous entry, where the seek at the end of the
      // loop left the stream. The last entry's link is never read; the count ends the chain.
      int32 next;
      if (!s.ReadInt32(&next)) return 0;
      e = int64(base) + next;
      if (e < int64(first) || uint64(e) + kEntrySize > size || !s.Seek(e, 0)) return 0;
    }
    uint8 raw[32];
    if (s.Read(raw, 32) != 32) return 0;
    Entry entry;
    entry._table = nullptr;
    // Units are stored low byte first, whatever the machine's byte order: 0x34 0x12 becomes
    // 0x1234.
    for (uint32 k = 0; k < 16; ++k) entry.name[k] = wchar(raw[2 * k] | (raw[2 * k + 1] << 8));
    entry.name[16] = 0;
    entry.offset = int32(e);
    entry.reserved = kEntrySize + TableHeaderBytes(s, e + kEntrySize);
    if (!m_directory.push_back(entry)) return 0;
    extents.emplace_back(e, e + entry.reserved);
    // TableHeaderBytes moved the position, so go back to this entry's link for the next round.
    if (!s.Seek(e + 32, 0)) return 0;
  }
  // Once sorted by start, comparing neighbours is enough to find any overlap. An entry at 9 with a
  // 24-byte table header ends at 9 + 60 = 69, so another at 45 is refused and one at 69 is
  // accepted. A chain that loops back repeats a start and is refused too.
  std::sort(extents.begin(), extents.end());
  for (size_t i = 1; i < extents.size(); ++i)
    if (extents[i].first < extents[i - 1].second) return 0;
  return 1;
}

template <typename O>
bool dbdatabase<O>::Reserved(int64 offset, uint64 bytes) const {
  // Ranges are half open, so touching is not overlapping: with base 0 and m_firstEntry 9, one byte
  // at 8 hits the header, while bytes from 9 on are left to the entry check.
  const int64 end = offset + int64(bytes);
  if (offset < m_firstEntry && end > int64(m_base)) return true;
  for (uint32 i = 0; i < m_directory.size(); ++i) {
    const Entry& e = m_directory[i];
    if (offset < int64(e.offset) + e.reserved && end > int64(e.offset)) return true;
  }
  return false;
}

template <typename O>
void dbdatabase<O>::ReserveHeader(const dbtable_base* table, uint32 bytes) {
  // Replaces the size estimated by LoadDirectory, or the bare entry size of a new table; bytes
  // leaves out the 36-byte entry itself.
  for (uint32 i = 0; i < m_directory.size(); ++i)
    if (m_directory[i]._table == table) m_directory[i].reserved = kEntrySize + bytes;
}

template <typename O>
int32 dbdatabase<O>::OpenTable(const wchar* name, dbtable_base* table, bool create) {
  TQ7_ASSERT_TEXT(!create || !m_readOnly, "!new_table || !_read_only");
  uint32 len = NameLength(name);
  TQ7_ASSERT_TEXT(len <= DB_TABLE_NAME_LEN, "tcslen( name ) <= DB_TABLE_NAME_LEN");
  // A longer name would be cut and could then equal another entry's.
  if (len > DB_TABLE_NAME_LEN || len == 0 || !is_open()) return -1;
  if (create && m_readOnly) return -1;
  for (uint32 i = 0; i < m_directory.size(); ++i) {
    Entry& e = m_directory[i];
    if (TQ7StrCmp(e.name, name) != 0) continue;
    // Creating never takes over an existing table: a duplicate name is refused.
    if (create) return -1;
    TQ7_ASSERT_TEXT(e._table == nullptr, "it->_table == NULL");
    e._table = table;
    return e.offset + kEntrySize;
  }
  if (!create) return -1;
  Entry entry;
  entry._table = table;
  entry.reserved = kEntrySize;
  CopyName(entry.name, name);
  if (!m_stream->SeekToEnd()) return -1;
  uint64 p = m_stream->GetPosition();
  // Offsets are int32, so p + 36, the returned data offset, must still fit in one.
  if (p == ~uint64(0) || p > 0x7FFFFFFFu - kEntrySize) return -1;
  // Only the space is claimed here, so that the table's data lands behind it. The name and the
  // link from the previous entry are written by the next Flush, which m_dirty requests.
  if (!m_stream->Extend(kEntrySize)) return -1;
  entry.offset = int32(p);
  if (!m_directory.push_back(entry)) return -1;
  m_dirty = true;
  return int32(p) + kEntrySize;
}

template <typename O>
void dbdatabase<O>::UnbindTable(dbtable_base* table) {
  for (uint32 i = 0; i < m_directory.size(); ++i)
    if (m_directory[i]._table == table) m_directory[i]._table = nullptr;
}

template <typename O>
int dbdatabase<O>::Flush(bool closing, bool finalize) {
  bool ok = true;
  // Later steps run only while ok holds, so this keeps the line of the first failure. Raising
  // waits until after the loop, so that a closing flush still reaches the remaining tables.
  int32 failLine = 0;
  if (!is_open()) {
    if (m_directory.empty()) {
      RaiseIO(__LINE__);
      return 0;
    }
    ok = false;
    failLine = __LINE__;
  }
  bool write = ok && !m_readOnly;
  if (write && m_dirty) {
    tq7PStream& s = *m_stream;
    if (!s.Seek(m_base, 0) || s.Write(kMagic, 5) != 5 || !s.WriteUInt32(m_directory.size()) ||
        !WriteHeaderExt(s)) {
      ok = false;
      failLine = __LINE__;
    }
  }
  for (uint32 i = 0; i < m_directory.size(); ++i) {
    Entry& e = m_directory[i];
    if (e._table) {
      dbtable_base* t = e._table;
      if (closing) {
        // The table is closed whatever happened before; a table that could
        // not write its changes makes the flush fail (nothing is committed).
        if (ok && !m_readOnly) {
          if (!t->Close()) {
            ok = false;
            failLine = __LINE__;
          }
        } else {
          // After a failure, or in a read-only database, the table is let go through Detach
          // instead of Close.
          t->Detach();
        }
      } else if (ok && !m_readOnly && !t->Flush()) {
        RaiseIO(__LINE__);
        return 0;
      }
    }
    if (ok && write && m_dirty) {
      // The table may have moved the stream, hence the seek for each entry. The link follows the
      // 32 name bytes directly and is relative to the base: with base 100, a next entry at 500 is
      // stored as 400, and LoadDirectory adds the base back.
      tq7PStream& s = *m_stream;
      uint8 raw[32] = {};
      for (uint32 k = 0; k < 16 && e.name[k]; ++k) {
        raw[2 * k] = uint8(e.name[k]);
        raw[2 * k + 1] = uint8(e.name[k] >> 8);
      }
      bool good = s.Seek(e.offset, 0) && s.Write(raw, 32) == 32;
      if (good && i + 1 < m_directory.size()) good = s.WriteInt32(m_directory[i + 1].offset - m_base) != 0;
      if (!good) {
        ok = false;
        failLine = __LINE__;
      }
    }
  }
  if (ok && m_kind == kKindFile && !m_readOnly) {
    if (!static_cast<tq7PBinFile*>(m_stream)->Flush()) {
      ok = false;
      failLine = __LINE__;
    }
  }
  if (!ok) {
    RaiseIO(failLine);
    // Tells Close to keep the working file.
    if (finalize) m_commitFailed = true;
    return 0;
  }
  m_dirty = false;
  if (!finalize || !WorkingFileMode() || m_readOnly) return 1;
  // A refused or short write may have torn the working file: it is never
  // committed.
  if (!m_counter || m_counter->WriteFailed()) {
    RaiseIO(__LINE__);
    m_commitFailed = true;
    return 0;
  }
  // Commit: nothing to do when the working file was not written since the
  // last commit (or since it was copied from the final file).
  uint64 writes = m_counter ? m_counter->WriteCount() : ~uint64(0);
  if (m_counter && m_committedOnce && writes == m_committedWrites) {
    m_commitFailed = false;
    return 1;
  }
  bool committed;
  // Renaming takes the working file away, so it is done only when no more writes will follow, and
  // only within one folder, because a rename cannot cross file systems. Otherwise a copy is
  // committed and the working file stays in use.
  if (closing && dbSameFolder(m_workPath.GetString(), m_path.GetString())) {
    committed = dbCommitRename(m_workPath.GetString(), m_path.GetString());
    if (committed) m_workGone = true;
  } else {
    committed = dbCommitCopy(m_workPath.GetString(), m_path.GetString());
  }
  if (!committed) {
    RaiseIO(__LINE__);
    m_commitFailed = true;
    return 0;
  }
  m_committedWrites = writes;
  m_committedOnce = true;
  m_commitFailed = false;
  return 1;
}

template <typename O>
int dbdatabase<O>::Close(bool flush) {
  int result = 1;
  if (is_open() || !m_directory.empty()) {
    bool finalize = is_open() && flush;
    // Without a commit the header and directory are not rewritten, even if Flush runs below for an
    // in-place file.
    if (!finalize) m_dirty = false;
    if (!finalize && WorkingFileMode()) {
      // Nothing of this session reaches the final file: the tables are
      // detached and the working file goes.
      for (uint32 i = 0; i < m_directory.size(); ++i)
        if (m_directory[i]._table) m_directory[i]._table->Detach();
    } else {
      result = Flush(true, finalize);
    }
    // Every cell must be back on the free list by now, because Reset frees the storage and would
    // leave dangling pointers in any list still held.
    TQ7_ASSERT_TEXT(m_offsCache.size() == m_offsCache.free_size(), "_offs_cache.size() == _offs_cache.free_size()");
    m_offsCache.Reset();
    if (m_stream) m_stream->Close();
    if (WorkingFileMode() && !m_workGone) {
      // A failed commit keeps the working file: it may be the only
      // complete copy of the changes.
      if (!(finalize && m_commitFailed)) dbDeleteRegularFile(m_workPath.GetString());
    }
  }
  // Has to follow the deletion above: DropStream resets m_kind, on which WorkingFileMode depends.
  if (m_stream) DropStream();
  m_directory.clear();
  m_kind = kKindNone;
  m_dirty = false;
  m_workPath = u"";
  m_workGone = false;
  return result;
}

// The member bodies are visible only here, so another offset type needs its own instantiation line
// to link.
template class dbdatabase<int>;
