// CStreamsCache: many small byte streams, each under a 32-bit id, in one
// file of fixed-size chunks with a bounded chunk count and least-recently-
// used eviction. A persistent cache keeps its index in the file.
//
// File (little-endian):
//   0   "CRTS" (uint32 0x53545243)
//   4   version 0x00010000
//   8   uint32 index offset: 0 while open or when no valid index was saved
//   12  chunks: chunk c at [12 + c x size, 12 + (c + 1) x size)
// Index, at the index offset:
//   "IRTS" (uint32 0x53545249), uint32 chunk size, uint16 chunk count n,
//   n x uint16 chunk table (next chunk of the chain, 65535 ends it),
//   uint16 free-list head, uint32 entry count m, m entries, the owner's data.
// An entry is the packed 28-byte record {uint32 id, uint32 size, uint16
// first chunk, uint16 last chunk, int64 time stamp, int64 creation time},
// ascending by id: 28 bytes, the sum of its fields (not 24).
#pragma once
#include <atomic>

#include "Platform/DString.h"
#include "Platform/Files/BuffBinFile.h"
#include "Platform/TQ7Time.h"
#include "Platform/stl/tree.h"
#include "Platform/stl_bind.h"

class CStreamsCache : public tq7Alloc {
 public:
  enum : uint16 { KInvalidChunkId = 65535 };
  enum : uint32 {
    kFileMagic = 0x53545243,
    kVersion = 0x00010000,
    kIndexMagic = 0x53545249,
    kHeaderSize = 12,
    kEntrySize = 28,
  };

  struct TEntry;

  // An intrusive reference to an entry (atomic counts: handles may be
  // released on any thread).
  class TEntryRef {
   public:
    TEntryRef() : m_p(nullptr) {}
    explicit TEntryRef(TEntry* p);
    TEntryRef(const TEntryRef& other);
    TEntryRef& operator=(const TEntryRef& other);
    ~TEntryRef() { reset(); }
    void reset();
    TEntry* get() const { return m_p; }
    TEntry* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    int32 use_count() const;

   private:
    TEntry* m_p;
  };

  struct TEntry : public tq7Alloc {
    std::atomic<int32> refs{0};
    CStreamsCache* cache = nullptr;
    uint32 id = 0;
    uint32 size = 0;
    uint16 firstChunkId = KInvalidChunkId;
    uint16 lastChunkId = KInvalidChunkId;
    tq7PTime timeStamp;
    tq7PTime creationTime;
    TEntryRef prev;
    TEntryRef next;
    bool removed = false;
  };

  class CWriter : public tq7Alloc {
   public:
    ~CWriter();
    uint32 Write(const uint8* data, uint32 size);
    // With commit the stream replaces the id's older one; without, it is
    // dropped. The writer stays usable for nothing after.
    void Close(bool commit);

   private:
    friend class CStreamsCache;
    explicit CWriter(const TEntryRef& entry) : m_entry(entry) {}
    TEntryRef m_entry;
  };

  class CReader : public tq7Alloc {
   public:
    ~CReader();
    uint32 Read(uint8* buffer, uint32 size);
    uint32 Skip(uint32 size);
    uint32 GetSize() const { return m_entry ? m_entry->size : 0; }
    const tq7PTime& GetTimeStamp() const { return m_entry->timeStamp; }
    uint32 GetOffset() const { return m_offset; }
    void Close();

   private:
    friend class CStreamsCache;
    explicit CReader(const TEntryRef& entry) : m_entry(entry), m_offset(0) {}
    uint32 Transfer(uint8* buffer, uint32 size);
    TEntryRef m_entry;
    uint32 m_offset;
  };

  typedef tq7std::function<bool, tq7PStream&> TCallback;

  CStreamsCache();
  // Saves the index (persistent) or deletes the file.
  virtual ~CStreamsCache();
  CStreamsCache(const CStreamsCache&) = delete;
  CStreamsCache& operator=(const CStreamsCache&) = delete;

  bool Open(uint16 chunkCount, uint32 chunkSize, const wchar* path, bool persistent);
  // The caller owns the handles; they must be gone before the cache.
  CWriter* CreateStream(uint32 id, const tq7PTime& timeStamp);
  CReader* OpenStream(uint32 id);
  bool Touch(uint32 id, const tq7PTime& timeStamp);
  tq7PTime GetTimeStamp(uint32 id);
  bool Contains(uint32 id);
  void SetLoadCallback(const TCallback& callback) { m_loadCallback = callback; }
  void SetSaveCallback(const TCallback& callback) { m_saveCallback = callback; }

  uint16 GetFreeListHead() const { return m_freeListHead; }
  uint16 GetChunkCount() const { return m_chunkCount; }
  const tq7PWString& GetPath() const { return m_path; }

 private:
  typedef tq7std::map<uint32, TEntryRef> TIdMap;

  static void ReleaseEntry(TEntry* entry);
  void FreeChain(uint16 first, uint16 last);
  void ResetChunks();
  void Unlink(TEntry* entry);
  void PushMru(const TEntryRef& entry, TEntryRef& sentinel);
  bool InList(TEntry* entry) const { return entry->next.get() != nullptr; }
  uint16 AllocateChunk();
  bool MakePresent(uint16 chunk);
  bool LoadIndex(uint32 offset);
  bool SaveIndex(uint32& offset);
  bool WriteHeader(uint32 indexOffset);
  void DropAll();
  uint64 ChunkPos(uint16 chunk, uint32 within) const {
    return kHeaderSize + uint64(chunk) * m_chunkSize + within;
  }

  uint16* m_pChunkTable;
  uint8* m_pPresent;
  uint16 m_freeListHead;
  uint32 m_chunkSize;
  uint16 m_chunkCount;
  tq7PBuffBinFile m_file;
  tq7PWString m_path;
  bool m_opened;
  bool m_persistent;
  TIdMap m_idMap;
  TEntryRef m_LruMru;    // sentinel: next is the least, prev the most recently used
  TEntryRef m_NewItems;  // sentinel of the open writers
  TCallback m_loadCallback;
  TCallback m_saveCallback;
};
