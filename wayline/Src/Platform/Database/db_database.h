// dbdatabase: one record database in one stream: the header "ASDB1" with
// its table count at the base offset B, an optional header extension, and a
// chain of 36-byte table entries (16 UTF-16 name units, the next entry's
// offset relative to B), each followed by its table's data. New tables and
// all later growth go to the end of the stream.
//
// Writable opens and durability. A database writes its changes (nodes,
// free-list links, headers) into its file as they happen; a crash between
// two writes leaves that file torn. Every file that must survive is
// therefore opened writable through a working file (Create or OpenFile with
// workPath, callers use "<path>.tmp"): all changes go to the working file,
// and a committing flush (Flush with finalize, Close(true)) replaces the
// final file by a complete, synced copy renamed over it, so the final path
// always holds the old content or the whole new one. A failed commit keeps
// the working file. Writable opens without a working file ("in place") are
// for scratch files only: there Create truncates at once, and Close(false)
// is no rollback: open tables still write their nodes and headers, only the
// header and directory are not rewritten. Only working-file mode discards.
// Callers that keep user data (colour schemes, landmark stores, trips) open
// their files writable through a working file; temporary and cache databases
// may work in place.
#pragma once
#include "Platform/DString.h"
#include "Platform/Database/ChainCache.h"
#include "Platform/Database/db_file.h"
#include "Platform/Streams/Stream.h"
#include "Platform/stl/deque.h"

class dbtable_base;

template <typename offset_type_>
class dbdatabase {
 public:
  typedef offset_type_ offset_type;
  typedef ChainCache<int32> offset_cache_type;
  typedef offset_cache_type::Cell offset_cell;
  enum { DB_TABLE_NAME_LEN = 16, kEntrySize = 36, kHeaderSize = 9, kOffsetGrowStep = 128 };
  enum { kKindNone = 0, kKindFile = 1, kKindStream = 2 };
  enum { kErrorIO = 7 };

  struct Entry {
    dbtable_base* _table;
    wchar name[DB_TABLE_NAME_LEN + 1];
    int32 offset;  // absolute position of the entry
    // Bytes from the entry on that belong to the entry and its table's
    // header (as far as known: the whole header once the table is open).
    uint32 reserved;
  };

  dbdatabase();
  virtual ~dbdatabase();
  dbdatabase(const dbdatabase&) = delete;
  dbdatabase& operator=(const dbdatabase&) = delete;

  // The header extension after the table count (same length every time).
  virtual int ReadHeaderExt(tq7PStream& /*stream*/) { return 1; }
  virtual int WriteHeaderExt(tq7PStream& /*stream*/) { return 1; }

  int Create(const wchar* path, const wchar* workPath, int32 base);
  // Takes ownership of the stream (also on failure).
  int Open(tq7PStream* stream, bool readOnly, int32 base);
  int OpenFile(const wchar* path, const wchar* workPath, bool readOnly, int32 base, uint32 bufferSize);
  // The table's data offset, or -1.
  int32 OpenTable(const wchar* name, dbtable_base* table, bool create);
  void UnbindTable(dbtable_base* table);
  int Flush(bool closing, bool finalize);
  // The flush's result (1 when nothing was to be written).
  int Close(bool flush);

  bool is_open() const { return m_stream && m_stream->IsOpen(); }
  bool is_read_only() const { return m_readOnly; }

  tq7PStream* GetStream() const { return m_stream; }
  int GetKind() const { return m_kind; }
  int32 GetBase() const { return m_base; }
  const tq7PWString& GetPath() const { return m_path; }
  offset_cache_type& offs_cache() { return m_offsCache; }
  uint32 GetTableCount() const { return m_directory.size(); }
  const Entry& GetEntry(uint32 i) const { return m_directory[i]; }
  // The stream's size in bytes.
  uint64 StreamSize() const { return m_stream ? m_stream->GetSize() : 0; }
  // The bytes overlap the database header, a directory entry or a table
  // header: no node or record may lie there.
  bool Reserved(int64 offset, uint64 bytes) const;
  // The open table's header takes this many bytes after its entry.
  void ReserveHeader(const dbtable_base* table, uint32 bytes);

 protected:
  int LoadDirectory(bool readOnly, int32 base);
  void RaiseIO(int32 line);
  bool WorkingFileMode() const;
  void DropStream();

  tq7PStream* m_stream;
  int64 m_firstEntry;  // the end of the header and its extension
  offset_cache_type m_offsCache;
  tq7std::deque<Entry> m_directory;
  uint8 m_kind;
  bool m_dirty;
  bool m_readOnly;
  tq7PWString m_path;
  int32 m_base;
  // Working-file mode: the working file's path, the write count at the last
  // commit, and whether the working file was renamed into place.
  tq7PWString m_workPath;
  dbWriteCounter* m_counter;
  uint64 m_committedWrites;
  bool m_committedOnce;
  bool m_workGone;
  bool m_commitFailed;
};

typedef dbdatabase<int> dbDatabase;
