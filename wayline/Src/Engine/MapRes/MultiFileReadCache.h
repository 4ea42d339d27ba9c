// tq7PMultiFileReadCache: the block cache through which every map data read
// goes. Files are split into blocks of a fixed size; recently used blocks are
// kept, missing ones read whole from their file.
#pragma once
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/data_cache.h"

class tq7PStream;

// What a read names: a zone and the tile's index in it, or (direct reads) a
// region file by index.
struct TReadDescriptor {
  uint32 zone = 0;
  uint32 tileIndex = 0;
};

template <typename FileKey>
class tq7PMultiFileReadCache;

template <>
class tq7PMultiFileReadCache<unsigned int> : public tq7Alloc {
 public:
  struct TBlock {
    uint8* data = nullptr;
    uint32 length = 0;
    uint8 flags = 0;  // bit 1: pinned
  };
  enum { kPinned = 0x02, kWholeFile = 255 };

  tq7PMultiFileReadCache() : m_store(this) {}
  virtual ~tq7PMultiFileReadCache();

  // The open stream and size of the file holding the data; offset comes in
  // relative to the data and goes out absolute in the file; location names
  // the file kind (255 = the zone's own file). Null when there is none.
  virtual tq7PStream* ResolveStream(const TReadDescriptor& d, unsigned int fileKey, uint32* fileSize,
                                    uint32& offset, uint32& location, bool directFile) = 0;
  // The 64-bit key of one block.
  virtual uint64 BlockKey(const TReadDescriptor& d, uint32 location, uint32 blockIndex) = 0;

  // count blocks (mode 1) or count bytes (other modes) of blockSize bytes.
  bool Resize(uint32 count, uint32 mode, uint32 blockSize, float loadFactor);
  // Bytes copied, 0 when there is nothing to read, -1 when a block could not
  // be read (error record of type 7).
  int32 Read(const TReadDescriptor& d, unsigned int fileKey, uint32 offset, uint8* buffer, uint32 size,
             bool directFile);
  bool GetBlock(tq7PStream* stream, uint32 fileSize, const TReadDescriptor& d, uint32 location,
                uint32 blockIndex, uint8** data, bool pin);
  // Drops the cached blocks of (zone, location) that overlap [from, to).
  void InvalidateRange(const TReadDescriptor& d, uint32 location, uint32 from, uint32 to);
  void InvalidateFirst(const TReadDescriptor& d, uint32 size);
  // Drops every cached block.
  void Empty();

  uint32 GetBlockSize() const { return m_blockSize; }
  uint32 GetHits() const { return m_hits; }
  uint32 GetReads() const { return m_reads; }
  uint32 GetEntryCount() const { return m_store.EntryCount(); }
  uint32 GetUsedCount() const { return m_store.UsedCount(); }
  uint32 GetBucketCount() const { return m_store.BucketCount(); }
  uint32 GetEntrySize() const { return m_entrySize; }
  // Pool bytes plus 16 per bucket.
  uint32 GetMemorySize() const { return m_entrySize * m_store.EntryCount() + 16 * m_store.BucketCount(); }

 private:
  class TStore : public tq7std::data_cache<TBlock> {
   public:
    explicit TStore(tq7PMultiFileReadCache*) {}

   protected:
    bool CanReuse(const TBlock& b) override { return !(b.flags & kPinned); }
  };
  TStore m_store;
  uint8* m_pPool = nullptr;
  uint32 m_blockSize = 0, m_entrySize = 0;
  uint32 m_hits = 0, m_reads = 0;
};
