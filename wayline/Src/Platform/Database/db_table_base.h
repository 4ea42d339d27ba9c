// dbtable_base: what every record table of a database shares: the table
// header with its three versions, the data offset, the record cluster
// stream, and the operations through which its database flushes and closes
// it.
//
// Table header at the data offset D (little-endian): tag "ASBT2\0" or
// "ASBT1\0" (absent in untagged version-0 tables), root node offset, flags
// (bit 0 unique keys, 1 no record bodies, 2 fixed-size records with a free
// list, 3 garbage present), cluster size, first free cluster (only with
// clusters), preallocation chunk, next preallocated node, preallocated
// nodes left (version 2 only), key count, record count, free node head,
// free record head, then the table's own extension.
#pragma once
#include "Platform/Database/db_database.h"
#include "Platform/Database/db_record.h"
#include "Platform/Files/ClusterStream.h"

struct dbTableHeader {
  uint32 version;
  int32 root;
  bool unique;
  bool noBody;
  bool fixed;
  bool garbage;
  uint32 clusterSize;
  int32 firstFreeCluster;
  uint32 preallocChunk;
  int32 nextPrealloc;
  uint32 preallocLeft;
  uint32 keyCount;
  uint32 recordCount;
  int32 freeNode;
  int32 freeRecord;

  void Reset();
  // Bytes of the header in its version (without the extension).
  uint32 Size() const;
};

class dbtable_base {
 public:
  enum { kFlagUnique = 1, kFlagNoBody = 2, kFlagFixed = 4, kFlagGarbage = 8 };
  enum { kErrorHeader = 27, kMaxBufferedHeader = 0x80000 };

  dbtable_base();
  virtual ~dbtable_base();
  dbtable_base(const dbtable_base&) = delete;
  dbtable_base& operator=(const dbtable_base&) = delete;

  virtual uint32 GetHeaderExtSize() { return 0; }
  virtual int WriteHeaderExt(tq7PStream& /*stream*/) { return 1; }
  virtual int ReadHeaderExt(tq7PStream& /*stream*/) { return 1; }
  virtual int AcceptHeader() { return 1; }
  // The record object CopyTo reads and writes records with.
  virtual dbrecord* GetCopyRecord() = 0;
  virtual int Flush() = 0;
  // Closes without writing: unwritten changes are dropped.
  virtual int Detach() = 0;
  // Flushes (writable databases) and closes; the flush's result.
  virtual int Close() = 0;
  virtual int CopyTo(tq7PStream& dest) = 0;
  virtual int HasGarbage() { return m_hdr.garbage ? 1 : 0; }
  virtual int RebindRecordStream();
  virtual uint32 GetMemoryUsage(uint32* nodeCount) = 0;

  bool IsOpen() const { return m_db != nullptr; }
  const dbTableHeader& Header() const { return m_hdr; }
  // The header says the table is of the kind its owner creates (unique
  // keys, fixed records, no record body, records in clusters): a header of
  // another kind would have its records read and written in another form.
  bool IsOfKind(bool unique, bool fixed, bool noBody, bool clustered) const {
    return m_hdr.unique == unique && m_hdr.fixed == fixed && m_hdr.noBody == noBody &&
           (m_hdr.clusterSize != 0) == clustered;
  }
  int32 DataOffset() const { return m_D; }
  dbDatabase* Database() const { return m_db; }

  // Reads the header at offset (untagged: version 0).
  int ReadHeader(tq7PStream& stream, int32 offset, bool untagged);
  // Writes the header fields of the table's version at the position.
  int WriteHeader(tq7PStream& stream);
  // The header and its extension at D, in one write to files.
  int SaveHeader(tq7PStream& stream);

 protected:
  // Forgets the header image of the last write (the next SaveHeader writes).
  void ForgetSavedHeader() { m_savedSize = 0; }

  dbDatabase* m_db;
  dbTableHeader m_hdr;
  int32 m_D;
  tq7PClusterStream m_recStream;
  // The bytes of the last header write: an unchanged header is not
  // written again.
  uint8 m_saved[64];
  uint32 m_savedSize;
};
