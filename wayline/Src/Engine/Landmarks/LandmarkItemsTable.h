// The landmark items table "Landmarks.table": landmark records by even id
// (unique keys, records in 512-byte clusters), its header extension (the
// format text "02.10", or "02.00" for older tables, read only), a cache of
// the 101 landmarks read last, the name index held in memory (id and sort
// key, in sort-key order), the foreign tables that follow every change with
// undo, and the sink of spatial queries.
#pragma once
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/Landmarks/ForeignTable.h"
#include "Engine/Landmarks/LandmarkSpatialIndex.h"
#include "Platform/DString.h"
#include "Platform/Database/db_table.h"

class CJSRLandmarkItemsTable : public dbTable7, public ISpatialResultSink {
 public:
  enum : uint32 { kCacheEntries = 101, kCacheSlots = 127, kMinFreeSpace = 102400, kClusterSize = 512 };
  static const wchar kTableName[];
  struct TNameEntry {
    uint32 id;
    tq7PWString key;
  };

  CJSRLandmarkItemsTable();
  ~CJSRLandmarkItemsTable() override;

  int CreateTable(dbDatabase& db);
  bool Open(dbDatabase& db);
  bool LoadNameIndex();
  int Close() override;
  // Bytes held by the name index, the landmark cache and the node cache.
  uint32 GetMemoryUsage(uint32* nodeCount) override;
  // The landmark with that id (the pointer stays valid until the next
  // operation on the table), or null (error type 9: not stored; 7: unreadable).
  CJSRLandmark* Get(uint32 id);
  bool Save(CJSRLandmark& landmark);
  bool Delete(const CJSRLandmark& landmark);
  int32 AddResult(const TLmkSpatialRecord& record, const recti& query, bool& stop) override;
  int32 AddResults(const TLmkSpatialRecord* first, ptrdiff_t stride, uint32 count, const recti& query,
                   bool& stop) override;
  // Description, name and address fields 5, 7, 9, 10, 11 and 13, the
  // non-empty ones joined by one space.
  static void GetSortName(tq7PWString& out, const CJSRLandmark& landmark);

  uint32 GetHeaderExtSize() override { return 5; }
  int WriteHeaderExt(tq7PStream& stream) override;
  int ReadHeaderExt(tq7PStream& stream) override;
  dbrecord* GetCopyRecord() override { return &m_prototype; }

  // Undo steps of the table's own changes.
  class CInsertTransactionOperation : public ITransactionOperation {
   public:
    CInsertTransactionOperation(CJSRLandmarkItemsTable& table, uint32 id) : m_table(table), m_id(id) {}
    // Deletes the record with the id.
    bool Undo() override;

   private:
    CJSRLandmarkItemsTable& m_table;
    uint32 m_id;
  };
  class CUpdateTransactionOperation : public ITransactionOperation {
   public:
    // The iterator keeps the record's B-tree node pinned while the step lives.
    CUpdateTransactionOperation(CJSRLandmarkItemsTable& table, const iterator& at, const CJSRLandmark& old)
        : m_table(table), m_at(at), m_old(old) {}
    // Writes the old landmark back at the iterator.
    bool Undo() override;

   private:
    CJSRLandmarkItemsTable& m_table;
    iterator m_at;
    CJSRLandmark m_old;
  };

  void AddForeignTable(IForeignTable* table) { m_foreign.push_back(table); }
  void ClearForeignTables() { m_foreign.clear(); }
  std::vector<uint32>& SpatialResults() { return m_spatial; }
  const std::vector<TNameEntry>* NameIndex() const { return m_hasNameIndex ? &m_names : nullptr; }
  // Every id in key order; false when the walk failed.
  bool AllIds(std::vector<uint32>& out);
  uint32 LastId() const { return m_lastId; }
  int FormatContext() const { return m_minor == 0 ? CJSRLandmark::kFormat20 : CJSRLandmark::kFormat21; }
  // Records read from the file (tests count cache misses with it).
  uint64 RecordReads() const { return m_reads; }
  uint32 CachedCount() const { return uint32(m_lru.size()); }

 private:
  bool Update(CJSRLandmark& landmark, const CJSRLandmark& stored);
  bool NameAdd(uint32 id, const CJSRLandmark& landmark);
  void NameRemove(uint32 id, const CJSRLandmark& landmark);
  void CacheDrop(uint32 id);

  std::vector<IForeignTable*> m_foreign;
  std::vector<TNameEntry> m_names;
  bool m_hasNameIndex = false;
  uint32 m_lastId = 0;
  std::vector<uint32> m_spatial;
  // Most recently used first.
  std::list<CJSRLandmark*> m_lru;
  // The last record read without its details (never in the cache).
  std::unique_ptr<CJSRLandmark> m_pShortEntry;
  std::unordered_map<uint32, std::list<CJSRLandmark*>::iterator> m_cache;
  CJSRLandmark m_prototype;
  uint32 m_major = 2, m_minor = 1;
  uint64 m_reads = 0;
};
