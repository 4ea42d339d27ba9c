/*
 * Serves byte ranges of files from a pool of equally sized blocks. Resize has to set up the pool
 * first, as Read returns 0 while the store has no entries. Read has the derived class turn a
 * request into a stream, an absolute offset and a location, then gathers the range from blocks
 * that GetBlock finds in m_store or loads. Longer runs of uncached blocks bypass GetBlock and are
 * filed in the store afterwards. Invalidating unbinds entries without freeing their memory, which
 * stays in the pool until Resize or the destructor.
 */
#include "Engine/MapRes/MultiFileReadCache.h"

#include <cstring>

#include "Platform/Streams/Stream.h"
#include "Platform/System.h"

tq7PMultiFileReadCache<unsigned int>::~tq7PMultiFileReadCache() { TQ7Free(m_pPool); }

bool tq7PMultiFileReadCache<unsigned int>::Resize(uint32 count, uint32 mode, uint32 blockSize, float loadFactor) {
  m_hits = m_reads = 0;
  if (count == 0 || blockSize == 0) {
    m_store.Resize(0, 1.0f);
    TQ7Free(m_pPool);
    m_pPool = nullptr;
    m_entrySize = 0;
    return true;
  }
  if (blockSize < 64) blockSize = 64;
  // Mode 1 counts blocks, other modes bytes: 100000 bytes in blocks of 4096 give 24 entries.
  uint32 entries = mode == 1 ? count : count / blockSize;
  if (entries < 3) entries = 3;
  if (!m_store.Resize(entries, loadFactor)) return false;
  // Rounds to a multiple of 4 and leaves 15 to 18 bytes behind each block: 64 becomes 80, 4096
  // becomes 4112.
  uint32 entrySize = (blockSize + 18) & ~3u;
  uint64 bytes = uint64(entrySize) * m_store.EntryCount();
  if (bytes > 0x7FFFFFFFu) {
    m_store.Resize(0, 1.0f);
    return false;
  }
  // On failure m_pPool still owns the old memory, and the emptied store keeps Read away from it.
  // On success the pool may have moved, so every entry's data pointer is set again below.
  uint8* pool = static_cast<uint8*>(tq7PMemMgr::Get()->Realloc(m_pPool, uint32(bytes)));
  if (!pool) {
    m_store.Resize(0, 1.0f);
    return false;
  }
  m_pPool = pool;
  m_blockSize = blockSize;
  m_entrySize = entrySize;
  uint32 i = 0;
  m_store.ForEachEntry([&](TBlock& b) {
    b.data = m_pPool + uint64(i++) * entrySize;
    b.length = 0;
    b.flags = 0;
  });
  return true;
}

bool tq7PMultiFileReadCache<unsigned int>::GetBlock(tq7PStream* stream, uint32 fileSize, const TReadDescriptor& d,
                                                    uint32 location, uint32 blockIndex, uint8** data, bool pin) {
  uint64 key = BlockKey(d, location, blockIndex);
  bool isNew = false;
  TBlock* b = m_store.Get(key, isNew);
  if (!b) return false;
  if (!isNew) {
    ++m_hits;
  } else {
    uint64 at = uint64(blockIndex) * m_blockSize;
    // The file's last block may be short: with 10000 bytes and blocks of 4096, block 2 has 1808. A
    // block starting at or past the end counts as a failure.
    uint32 n = at >= fileSize ? 0 : uint32(fileSize - at < m_blockSize ? fileSize - at : m_blockSize);
    if (n == 0 || !stream->Seek(int64(at), 0) || stream->Read(b->data, n) != n) {
      // Without the unbinding, the next request for this key would be a hit on data that was never
      // read.
      m_store.Unbind(b);
      return false;
    }
    b->length = n;
    b->flags = 0;
    ++m_reads;
  }
  if (pin) b->flags |= kPinned;
  *data = b->data;
  return true;
}

int32 tq7PMultiFileReadCache<unsigned int>::Read(const TReadDescriptor& d, unsigned int fileKey, uint32 offset,
                                                 uint8* buffer, uint32 size, bool directFile) {
  if (size == 0 || m_store.EntryCount() == 0) return 0;
  uint32 fileSize = 0, location = kWholeFile;
  tq7PStream* stream = ResolveStream(d, fileKey, &fileSize, offset, location, directFile);
  if (!stream) return 0;
  if (offset >= fileSize) return 0;
  if (uint64(offset) + size > fileSize) size = fileSize - offset;
  uint32 first = offset / m_blockSize, inner = offset % m_blockSize;
  // last is the block holding the byte just after the range. With blocks of 4096, offset 5000 and
  // size 8000: first is 1, inner 904, last 3 and tail 712, copied as 3192 + 4096 + 712. A range
  // ending on a block boundary has tail 0, and its last block is not fetched.
  uint32 last = uint32((uint64(offset) + size) / m_blockSize);
  uint32 tail = uint32(uint64(offset) + size - uint64(last) * m_blockSize);
  uint8* block = nullptr;
  auto fail = [&]() {
    TQ7_RAISE(7, 0, u"" __FILE__);
    // The buffer may already be partly filled when -1 is returned.
    return -1;
  };
  if (!GetBlock(stream, fileSize, d, location, first, &block, false)) return fail();
  if (first == last) {
    std::memcpy(buffer, block + inner, size);
    return int32(size);
  }
  uint32 copied = m_blockSize - inner;
  std::memcpy(buffer, block + inner, copied);
  for (uint32 i = first + 1; i < last;) {
    // A run of whole blocks not in the cache is read from the file at once,
    // straight into the buffer, and its blocks are cached from there: one
    // seek and one read instead of one of each per block.
    uint32 run = 0;
    while (i + run < last && !m_store.Find(BlockKey(d, location, i + run), false)) ++run;
    if (run >= 2) {
      uint8* to = buffer + copied;
      const uint32 bytes = run * m_blockSize;  // within the read's size
      if (!stream->Seek(int64(uint64(i) * m_blockSize), 0) || stream->Read(to, bytes) != bytes) return fail();
      for (uint32 k = 0; k < run; ++k) {
        bool isNew = false;
        TBlock* b = m_store.Get(BlockKey(d, location, i + k), isNew);
        if (!b) return fail();
        std::memcpy(b->data, to + uint64(k) * m_blockSize, m_blockSize);
        // Blocks before last lie wholly within the file, so they are full length.
        b->length = m_blockSize;
        b->flags = 0;
        // Counts blocks, as GetBlock does, although the run took one read.
        ++m_reads;
      }
      copied += bytes;
      i += run;
      continue;
    }
    if (!GetBlock(stream, fileSize, d, location, i, &block, false)) return fail();
    std::memcpy(buffer + copied, block, m_blockSize);
    copied += m_blockSize;
    ++i;
  }
  if (tail != 0) {
    if (!GetBlock(stream, fileSize, d, location, last, &block, false)) return fail();
    std::memcpy(buffer + copied, block, tail);
    copied += tail;
  }
  return int32(copied);
}

void tq7PMultiFileReadCache<unsigned int>::InvalidateRange(const TReadDescriptor& d, uint32 location, uint32 from,
                                                           uint32 to) {
  if (!m_blockSize || to <= from) return;
  // to is exclusive: 0 to 4096 with blocks of 4096 touches block 0 only.
  for (uint32 i = from / m_blockSize; i <= (to - 1) / m_blockSize; ++i) {
    TBlock* b = m_store.Find(BlockKey(d, location, i), false);
    if (b) m_store.Unbind(b);
  }
}

void tq7PMultiFileReadCache<unsigned int>::InvalidateFirst(const TReadDescriptor& d, uint32 size) {
  InvalidateRange(d, kWholeFile, 0, size);
}

void tq7PMultiFileReadCache<unsigned int>::Empty() { m_store.UnbindAll(); }
