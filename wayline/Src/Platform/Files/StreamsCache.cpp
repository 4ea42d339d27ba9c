/*
 * Stores byte streams as chains of fixed-size chunks in one file, with an in-memory table that
 * gives the successor of each chunk. A writer fills an entry held in a list of its own, and
 * committing moves it to the id map and, if it has bytes, to the least-recently-used list. Opening
 * a stream with bytes takes it out of that list until the reader closes, so eviction cannot touch
 * it. Entries are reference counted, and the release of the last reference returns the chunks to
 * the free list. Open must succeed before streams can be created or opened, and destruction saves
 * the index or deletes the file.
 */
#include "Platform/Files/StreamsCache.h"

#include <cstring>

#include "Platform/Files/FileUtils.h"
#include "Platform/System.h"

// --- references ---

CStreamsCache::TEntryRef::TEntryRef(TEntry* p) : m_p(p) {
  if (m_p) m_p->refs.fetch_add(1);
}

CStreamsCache::TEntryRef::TEntryRef(const TEntryRef& other) : m_p(other.m_p) {
  if (m_p) m_p->refs.fetch_add(1);
}

// The new entry is counted before the old one is released, so self-assignment cannot drop the
// count to zero. The other reference is not read after the release, since it may be a member of
// the entry being deleted.
CStreamsCache::TEntryRef& CStreamsCache::TEntryRef::operator=(const TEntryRef& other) {
  if (other.m_p) other.m_p->refs.fetch_add(1);
  TEntry* old = m_p;
  m_p = other.m_p;
  if (old && old->refs.fetch_sub(1) == 1) ReleaseEntry(old);
  return *this;
}

void CStreamsCache::TEntryRef::reset() {
  TEntry* old = m_p;
  m_p = nullptr;
  if (old && old->refs.fetch_sub(1) == 1) ReleaseEntry(old);
}

int32 CStreamsCache::TEntryRef::use_count() const { return m_p ? m_p->refs.load() : 0; }

// Runs when a count falls to zero. A null cache pointer means the chunks must not be returned,
// either because the cache is going away or because a loaded entry was rejected.
void CStreamsCache::ReleaseEntry(TEntry* entry) {
  // The last reference: the stream's chunks go back to the free list.
  if (entry->cache && entry->size > 0 && entry->firstChunkId != KInvalidChunkId) {
    entry->cache->FreeChain(entry->firstChunkId, entry->lastChunkId);
  }
  delete entry;
}

// --- cache ---

CStreamsCache::CStreamsCache()
    : m_pChunkTable(nullptr), m_pPresent(nullptr), m_freeListHead(KInvalidChunkId), m_chunkSize(0),
      m_chunkCount(0), m_opened(false), m_persistent(false) {}

// Splices a whole chain in front of the free list without walking it. With free chunks 5, 6 and a
// released chain 2, 3, the entry for 3 becomes 5 and the head becomes 2, giving 2, 3, 5, 6. The
// range test also turns away the chain terminator, because the chunk count is always below it.
void CStreamsCache::FreeChain(uint16 first, uint16 last) {
  if (!m_pChunkTable || first >= m_chunkCount || last >= m_chunkCount) return;
  m_pChunkTable[last] = m_freeListHead;
  m_freeListHead = first;
}

// Links all chunks into one ascending free list. The count must not be zero, as the last element
// is addressed by count minus one; Open ensures this.
void CStreamsCache::ResetChunks() {
  for (uint32 c = 0; c < m_chunkCount; ++c) m_pChunkTable[c] = uint16(c + 1);
  m_pChunkTable[m_chunkCount - 1] = KInvalidChunkId;
  m_freeListHead = 0;
}

void CStreamsCache::Unlink(TEntry* entry) {
  if (!InList(entry)) return;
  // The neighbours may hold the only references to the entry, so this one keeps it alive until its
  // own links are cleared. Cleared links are also what InList tests.
  TEntryRef keep(entry);
  TEntryRef prev = entry->prev;
  TEntryRef next = entry->next;
  prev->next = next;
  next->prev = prev;
  entry->prev.reset();
  entry->next.reset();
}

// Inserts just before the sentinel, the most recently used end. The entry must not be in a list
// already. In an empty list the last element is the sentinel itself, so both of its links end up
// at the new entry.
void CStreamsCache::PushMru(const TEntryRef& entry, TEntryRef& sentinel) {
  TEntryRef last = sentinel->prev;
  entry->prev = last;
  entry->next = sentinel;
  last->next = entry;
  sentinel->prev = entry;
}

bool CStreamsCache::Open(uint16 chunkCount, uint32 chunkSize, const wchar* path, bool persistent) {
  // The terminator value cannot be a chunk count, so that every valid chunk number stays distinct
  // from it.
  if (m_opened || chunkSize == 0 || chunkCount == 0 || chunkCount == KInvalidChunkId || !path) return false;
  // Each list is a ring around a sentinel that refers to itself. Those self references must be cut
  // before a sentinel from an earlier failed attempt is replaced, or its count would never reach
  // zero.
  for (TEntryRef* s : {&m_LruMru, &m_NewItems}) {
    if (*s) {
      (*s)->next.reset();
      (*s)->prev.reset();
    }
    TEntry* e = new TEntry();
    if (!e) return false;
    *s = TEntryRef(e);
    (*s)->next = *s;
    (*s)->prev = *s;
  }
  m_chunkCount = chunkCount;
  m_chunkSize = chunkSize;
  TQ7Free(m_pChunkTable);
  TQ7Free(m_pPresent);
  m_pChunkTable = static_cast<uint16*>(TQ7Alloc(uint32(chunkCount) * 2));
  m_pPresent = static_cast<uint8*>(TQ7Alloc(chunkCount));
  if (!m_pChunkTable || !m_pPresent) return false;
  std::memset(m_pPresent, 0, chunkCount);
  // Only a file opened by this first call is searched for existing chunks and an index; one opened
  // by the second call starts empty.
  bool opened = persistent && m_file.Open(path, 4, 0x4000, 0);
  if (!opened && !m_file.Open(path, 5, 0x4000, 0)) return false;
  if (opened) {
    uint64 size = m_file.GetSize();
    if (size > kHeaderSize) {
      uint64 d = size - kHeaderSize;
      // Counts only whole chunks. With 4096-byte chunks, a file of 12300 bytes has 12288 after the
      // header, so chunks 0 to 2 are present.
      for (uint32 c = 0; c < chunkCount && d >= chunkSize; ++c, d -= chunkSize) m_pPresent[c] = 1;
    }
  }
  ResetChunks();
  m_path.Assign(path);
  m_persistent = persistent;
  m_opened = true;
  if (opened) {
    uint32 magic = 0, version = 0, indexOffset = 0;
    m_file.SeekToBegin();
    bool valid = m_file.ReadUInt32(&magic) && m_file.ReadUInt32(&version) && m_file.ReadUInt32(&indexOffset) &&
                 magic == kFileMagic && version == kVersion && indexOffset != 0 && m_file.GetSize() > indexOffset;
    if (valid && !LoadIndex(indexOffset)) {
      // A damaged or foreign index: an empty cache over the file.
      DropAll();
      // Must follow DropAll, because entries released there push their chunks onto the free list,
      // and the table may be partly overwritten by the rejected index.
      ResetChunks();
    }
  }
  // The index is in memory now, and chunks may be written over its bytes in the file, so the
  // header must stop pointing to it.
  return WriteHeader(0);
}

bool CStreamsCache::WriteHeader(uint32 indexOffset) {
  // Flushed at once: a cache that is not closed properly is found without
  // an index next time.
  return m_file.Seek(0, 0) && m_file.WriteUInt32(kFileMagic) && m_file.WriteUInt32(kVersion) &&
         m_file.WriteUInt32(indexOffset) && m_file.Flush();
}

// Clearing the map is not enough to free listed entries, since neighbours hold references to each
// other; each has to be unlinked too.
void CStreamsCache::DropAll() {
  m_idMap.clear();
  for (TEntryRef* s : {&m_LruMru, &m_NewItems}) {
    if (!*s) continue;
    while ((*s)->next.get() != s->get()) Unlink((*s)->next.get());
  }
}

// Checks everything before use, but fills the table and lists as it goes. After a false result the
// caller must drop the entries and rebuild the chunks, as Open does.
bool CStreamsCache::LoadIndex(uint32 offset) {
  uint32 magic = 0, chunkSize = 0, count = 0;
  uint16 chunkCount = 0, head = 0;
  if (!m_file.Seek(offset, 0) || !m_file.ReadUInt32(&magic) || !m_file.ReadUInt32(&chunkSize) ||
      !m_file.ReadUInt16(&chunkCount) || magic != kIndexMagic || chunkSize != m_chunkSize ||
      chunkCount != m_chunkCount) {
    return false;
  }
  for (uint32 c = 0; c < m_chunkCount; ++c) {
    if (!m_file.ReadUInt16(&m_pChunkTable[c])) return false;
    if (m_pChunkTable[c] >= m_chunkCount && m_pChunkTable[c] != KInvalidChunkId) return false;
  }
  if (!m_file.ReadUInt16(&head) || !m_file.ReadUInt32(&count)) return false;
  if (head >= m_chunkCount && head != KInvalidChunkId) return false;
  if (count > m_chunkCount) return false;  // every stream holds a chunk at least
  // Every chunk belongs to at most one chain: a stream or the free list.
  uint8* used = static_cast<uint8*>(TQ7Alloc(m_chunkCount));
  if (!used) return false;
  std::memset(used, 0, m_chunkCount);
  bool ok = true;
  uint32 steps = 0;
  // The used marks stop a list that loops back on itself, and chunks marked here cannot be claimed
  // by a stream below.
  for (uint16 c = head; ok && c != KInvalidChunkId; c = m_pChunkTable[c]) {
    ok = !used[c] && ++steps <= m_chunkCount;
    used[c] = 1;
  }
  uint32 lastId = 0;
  for (uint32 i = 0; ok && i < count; ++i) {
    uint8 raw[kEntrySize];
    if (m_file.Read(raw, kEntrySize) != kEntrySize) {
      ok = false;
      break;
    }
    TEntry* e = new TEntry();
    if (!e) {
      ok = false;
      break;
    }
    TEntryRef ref(e);
    e->cache = this;
    e->id = tq7PMemDetail::LoadLE<uint32>(raw);
    e->size = tq7PMemDetail::LoadLE<uint32>(raw + 4);
    uint16 first = tq7PMemDetail::LoadLE<uint16>(raw + 8);
    uint16 last = tq7PMemDetail::LoadLE<uint16>(raw + 10);
    e->timeStamp = tq7PTime(tq7PMemDetail::LoadLE<int64>(raw + 12));
    e->creationTime = tq7PTime(tq7PMemDetail::LoadLE<int64>(raw + 20));
    // Strictly ascending ids also exclude duplicates. The first entry is exempt from the
    // comparison, so id 0 is accepted.
    if ((i > 0 && e->id <= lastId) || e->size == 0 || first >= m_chunkCount || last >= m_chunkCount) {
      // Not adopted: its chunks are not this entry's to give back.
      e->cache = nullptr;
      ok = false;
      break;
    }
    lastId = e->id;
    // The chain holds exactly the chunks the size needs, ends at the last
    // chunk, and lies before the index. The count is taken in 64 bits: a
    // size near 4 GiB would otherwise wrap it to nothing.
    uint64 need = (uint64(e->size) + m_chunkSize - 1) / m_chunkSize;
    if (need > m_chunkCount) {
      e->cache = nullptr;
      ok = false;
      break;
    }
    uint16 c = first;
    for (uint64 k = 0; ok && k < need; ++k) {
      ok = c != KInvalidChunkId && !used[c] && ChunkPos(c, m_chunkSize) <= offset &&
           (k + 1 < need || (c == last && m_pChunkTable[c] == KInvalidChunkId));
      if (ok) {
        used[c] = 1;
        c = m_pChunkTable[c];
      }
    }
    if (!ok) {
      e->cache = nullptr;
      break;
    }
    e->firstChunkId = first;
    e->lastChunkId = last;
    if (!m_idMap.insert(e->id, ref).second) {
      e->cache = nullptr;
      ok = false;
      break;
    }
    // Entries arrive by ascending id, so after a load the lowest id is the first to be evicted,
    // whatever the order of use was before.
    PushMru(ref, m_LruMru);
  }
  TQ7Free(used);
  if (!ok) return false;
  m_freeListHead = head;
  // The owner's data follows the last entry directly, so the callback reads from the current
  // position. If it returns false, the loaded streams are discarded as well.
  if (!m_loadCallback.empty()) return m_loadCallback(m_file);
  return true;
}

bool CStreamsCache::MakePresent(uint16 chunk) {
  if (m_pPresent[chunk]) return true;
  // The file reaches up to the end of the chunk (chunks are taken in
  // ascending order, so this is usually one chunk).
  uint64 end = ChunkPos(chunk, m_chunkSize);
  uint64 size = m_file.GetSize();
  if (size < end && !m_file.Extend(end - size)) return false;
  // A file long enough for this chunk also covers all lower ones, so they are marked together.
  for (uint32 c = 0; c <= chunk; ++c) {
    if (ChunkPos(uint16(c), m_chunkSize) <= m_file.GetSize()) m_pPresent[c] = 1;
  }
  return true;
}

// The first round takes a free chunk or evicts one stream; the second takes a chunk that the
// eviction released. Returns the terminator when nothing is free and no stream can be evicted, for
// example because all the others are being read or written.
uint16 CStreamsCache::AllocateChunk() {
  for (int round = 0; round < 2; ++round) {
    if (m_freeListHead != KInvalidChunkId) {
      uint16 head = m_freeListHead;
      // Done before the chunk leaves the free list, so a failed extension leaves the list
      // unchanged.
      if (!MakePresent(head)) return KInvalidChunkId;
      m_freeListHead = m_pChunkTable[head];
      m_pChunkTable[head] = KInvalidChunkId;
      return head;
    }
    if (round == 1) break;
    // Nothing free: the least recently used stream makes room.
    TEntryRef lru = m_LruMru->next;
    if (lru.get() == m_LruMru.get()) break;
    TQ7_ASSERT_TEXT(lru->size != 0, "lru->entry.size != 0");
    Unlink(lru.get());
    uint32 removedCount = m_idMap.erase(lru->id);
    TQ7_ASSERT_TEXT(removedCount == 1, "removedCount == 1");
    lru->removed = true;
  }
  return KInvalidChunkId;
}

// The new stream is not in the id map until it is committed, so an older stream under the same id
// remains readable meanwhile.
CStreamsCache::CWriter* CStreamsCache::CreateStream(uint32 id, const tq7PTime& timeStamp) {
  if (!m_opened) return nullptr;
  TEntry* e = new TEntry();
  if (!e) return nullptr;
  TEntryRef ref(e);
  e->cache = this;
  e->id = id;
  e->timeStamp = timeStamp;
  e->creationTime.SetNowLocal();
  CWriter* w = new CWriter(ref);
  if (!w) return nullptr;
  PushMru(ref, m_NewItems);
  return w;
}

// Appends to the stream and returns the bytes stored, which are fewer than asked when no chunk can
// be had or the file fails.
uint32 CStreamsCache::CWriter::Write(const uint8* data, uint32 size) {
  TEntry* e = m_entry.get();
  if (!e || !e->cache || !data) return 0;
  CStreamsCache& c = *e->cache;
  uint32 written = 0;
  while (written < size) {
    // Zero means that the stream is empty or its last chunk is full, so a new chunk is linked.
    // With 4096-byte chunks and 5000 bytes stored, the offset is 904; writing 4000 more puts 3192
    // here and 808 in a new chunk.
    uint32 o = e->size % c.m_chunkSize;
    if (o == 0) {
      uint16 chunk = c.AllocateChunk();
      if (chunk == KInvalidChunkId) break;
      if (e->firstChunkId == KInvalidChunkId) {
        e->firstChunkId = chunk;
      } else {
        c.m_pChunkTable[e->lastChunkId] = chunk;
      }
      e->lastChunkId = chunk;
      TQ7_ASSERT_TEXT(c.m_pChunkTable[e->lastChunkId] == KInvalidChunkId,
                      "m_ChunkTable[entry->entry.lastChunkId] == CStreamsCache::KInvalidChunkId");
    }
    uint32 n = c.m_chunkSize - o;
    if (n > size - written) n = size - written;
    if (!c.m_file.Seek(int64(c.ChunkPos(e->lastChunkId, o)), 0)) break;
    uint32 put = c.m_file.Write(data + written, n);
    e->size += put;
    written += put;
    if (put != n) break;
  }
  TQ7_ASSERT_TEXT(written == size, "writtenSize == size");
  return written;
}

void CStreamsCache::CWriter::Close(bool commit) {
  if (!m_entry) return;
  TEntryRef entry = m_entry;
  m_entry.reset();
  CStreamsCache* c = entry->cache;
  if (!c) return;
  c->Unlink(entry.get());
  if (!commit) return;  // the last reference gives the chunks back
  TEntryRef* old = c->m_idMap.lookup(entry->id);
  if (old) {
    // Keeps the replaced entry alive while its map slot is overwritten. If a reader still has it
    // open, its chunks stay until that reader closes, and the removed mark keeps it from going
    // back into the list.
    TEntryRef previous = *old;
    c->Unlink(previous.get());
    previous->removed = true;
    *old = entry;
  } else if (!c->m_idMap.insert(entry->id, entry).second) {
    return;
  }
  // Empty streams own no chunks, so they live in the map alone and eviction passes them by.
  if (entry->size > 0) c->PushMru(entry, c->m_LruMru);
}

CStreamsCache::CWriter::~CWriter() { Close(false); }

CStreamsCache::CReader* CStreamsCache::OpenStream(uint32 id) {
  if (!m_opened) return nullptr;
  TEntryRef* found = m_idMap.lookup(id);
  if (!found) return nullptr;
  TEntryRef entry = *found;
  // A stream with bytes outside the list is being read.
  if (entry->size > 0 && !InList(entry.get())) return nullptr;
  // Created before the unlink, so that a failed allocation leaves the stream in the list and still
  // evictable.
  CReader* r = new CReader(entry);
  if (!r) return nullptr;
  Unlink(entry.get());
  return r;
}

void CStreamsCache::CReader::Close() {
  if (!m_entry) return;
  TEntryRef entry = m_entry;
  m_entry.reset();
  CStreamsCache* c = entry->cache;
  // Going back in at the recent end makes reading count as use. A stream replaced in the meantime
  // is left out, and its chunks are freed with the last reference.
  if (c && !entry->removed && entry->size > 0 && !c->InList(entry.get())) c->PushMru(entry, c->m_LruMru);
}

CStreamsCache::CReader::~CReader() { Close(); }

// Shared by Read and Skip; a null buffer advances the offset without touching the file. The count
// is cut to what remains of the stream.
uint32 CStreamsCache::CReader::Transfer(uint8* buffer, uint32 size) {
  TEntry* e = m_entry.get();
  if (!e || !e->cache || m_offset >= e->size) return 0;
  CStreamsCache& c = *e->cache;
  uint32 cs = c.m_chunkSize;
  uint16 chunk = e->firstChunkId;
  uint32 current = 0;
  // Walks the chain from its start on each call, so the cost grows with the offset. For offset
  // 10000 and 4096-byte chunks it stops at 8192, in the third chunk, 1808 bytes in.
  while (chunk != KInvalidChunkId && current + cs <= m_offset) {
    current += cs;
    chunk = c.m_pChunkTable[chunk];
  }
  bool reached = chunk != KInvalidChunkId;
  TQ7_ASSERT_TEXT(reached, "currentOffset == offset && currentChunkId != CStreamsCache::KInvalidChunkId");
  if (!reached) return 0;
  uint32 want = e->size - m_offset < size ? e->size - m_offset : size;
  uint32 done = 0;
  while (done < want) {
    if (chunk == KInvalidChunkId) {
      TQ7_ASSERT_TEXT(false, "currentOffset < entry->entry.size && currentChunkId != CStreamsCache::KInvalidChunkId");
      break;
    }
    uint32 within = m_offset % cs;
    uint32 n = cs - within;
    if (n > want - done) n = want - done;
    bool ok;
    if (buffer) {
      ok = c.m_file.Seek(int64(c.ChunkPos(chunk, within)), 0) && c.m_file.Read(buffer + done, n) == n;
    } else {
      ok = true;
    }
    if (!ok) break;
    done += n;
    m_offset += n;
    // At the very end of a stream this may yield the terminator, which is harmless because the
    // loop is finished by then.
    if (m_offset % cs == 0) chunk = c.m_pChunkTable[chunk];
  }
  return done;
}

uint32 CStreamsCache::CReader::Read(uint8* buffer, uint32 size) { return buffer ? Transfer(buffer, size) : 0; }

uint32 CStreamsCache::CReader::Skip(uint32 size) { return Transfer(nullptr, size); }

bool CStreamsCache::Touch(uint32 id, const tq7PTime& timeStamp) {
  TEntryRef* found = m_idMap.lookup(id);
  if (!found) return false;
  TEntryRef entry = *found;
  entry->timeStamp = timeStamp;
  // A stream that is being read stays out of the list and is put back when its reader closes.
  if (InList(entry.get())) {
    Unlink(entry.get());
    PushMru(entry, m_LruMru);
  }
  return true;
}

// An unknown id gives time zero, the same as a stream stored with that time.
tq7PTime CStreamsCache::GetTimeStamp(uint32 id) {
  TEntryRef* found = m_idMap.lookup(id);
  return found ? (*found)->timeStamp : tq7PTime(0);
}

bool CStreamsCache::Contains(uint32 id) { return m_idMap.lookup(id) != nullptr; }

bool CStreamsCache::SaveIndex(uint32& offset) {
  uint64 area = ChunkPos(m_chunkCount, 0);
  // The index goes behind the chunks the file has reached, but no further than the end of the
  // chunk area, so a full file does not grow with each save.
  uint64 at = m_file.GetSize() < area ? m_file.GetSize() : area;
  // The header holds the index offset in 32 bits. When it does not fit, the save fails and the
  // destructor deletes the file.
  if (at > 0xFFFFFFFFull) return false;
  offset = uint32(at);
  if (!m_file.Seek(int64(at), 0) || !m_file.WriteUInt32(kIndexMagic) || !m_file.WriteUInt32(m_chunkSize) ||
      !m_file.WriteUInt16(m_chunkCount)) {
    return false;
  }
  for (uint32 c = 0; c < m_chunkCount; ++c) {
    if (!m_file.WriteUInt16(m_pChunkTable[c])) return false;
  }
  if (!m_file.WriteUInt16(m_freeListHead)) return false;
  uint64 countAt = m_file.GetPosition();
  // A placeholder: empty streams are skipped below, so the real count is known only after the loop
  // and is written here last.
  if (!m_file.WriteUInt32(0)) return false;
  uint32 count = 0;
  for (TIdMap::iterator it = m_idMap.begin(); it != m_idMap.end(); ++it) {
    TEntry* e = it->second.get();
    if (e->size == 0) continue;
    uint8 raw[kEntrySize];
    tq7PMemDetail::StoreLE(raw, e->id);
    tq7PMemDetail::StoreLE(raw + 4, e->size);
    tq7PMemDetail::StoreLE(raw + 8, e->firstChunkId);
    tq7PMemDetail::StoreLE(raw + 10, e->lastChunkId);
    tq7PMemDetail::StoreLE(raw + 12, e->timeStamp.GetValue());
    tq7PMemDetail::StoreLE(raw + 20, e->creationTime.GetValue());
    if (m_file.Write(raw, kEntrySize) != kEntrySize) return false;
    ++count;
  }
  if (!m_saveCallback.empty() && !m_saveCallback(m_file)) return false;
  return m_file.Seek(int64(countAt), 0) && m_file.WriteUInt32(count);
}

CStreamsCache::~CStreamsCache() {
  if (m_opened) {
    bool kept = false;
    if (m_persistent) {
      uint32 offset = 0;
      // The header is written only after the index is complete, so it never points to a partial
      // one.
      kept = SaveIndex(offset) && WriteHeader(offset);
    }
    m_file.Close();
    if (!kept) tq7PFiles::DeleteFile(m_path.GetString());
    TQ7_ASSERT_TEXT(m_NewItems->next.get() == m_NewItems.get(), "m_NewItems->next.get() == NULL");
    for (TIdMap::iterator it = m_idMap.begin(); it != m_idMap.end(); ++it) {
      if (it->second->size > 0) {
        // One reference from the map and one from each list neighbour. An open reader would have
        // taken the stream out of the list and changed the count.
        TQ7_ASSERT_TEXT(it->second.use_count() == 3, "itStreamId2Entry->second.use_count() == 3");
      } else {
        TQ7_ASSERT_TEXT(it->second.use_count() == 1, "itStreamId2Entry->second.use_count() == 1");
      }
    }
  }
  // Handles still open keep their entries, which must not reach back.
  for (TIdMap::iterator it = m_idMap.begin(); it != m_idMap.end(); ++it) it->second->cache = nullptr;
  if (m_NewItems) {
    for (TEntry* e = m_NewItems->next.get(); e && e != m_NewItems.get(); e = e->next.get()) e->cache = nullptr;
  }
  // Must come after the cache pointers are cleared, so that released entries do not touch the
  // chunk table.
  DropAll();
  for (TEntryRef* s : {&m_LruMru, &m_NewItems}) {
    if (!*s) continue;
    (*s)->next.reset();
    (*s)->prev.reset();
    s->reset();
  }
  m_loadCallback.reset();
  m_saveCallback.reset();
  TQ7Free(m_pChunkTable);
  TQ7Free(m_pPresent);
}
