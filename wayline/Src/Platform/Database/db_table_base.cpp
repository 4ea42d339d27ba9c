/*
 * Reads and writes the header a record table starts with, in three layouts: untagged, ASBT1 and
 * ASBT2. Reading checks the tag and fills a local copy, writing follows the same field order, and
 * saving joins the header with the table's extension in one write at the data offset, except for
 * stream databases and very large headers. The bytes last written to the table's own stream are
 * kept, so an unchanged header costs no write; code that moves the data offset has to forget them
 * first.
 */
#include "Platform/Database/db_table_base.h"

#include <cstring>

#include "Platform/Streams/MemStream.h"

// Two end marks are in use: the cluster list ends at -1, the node and record free lists at 0.
void dbTableHeader::Reset() {
  version = 2;
  root = 0;
  unique = noBody = fixed = garbage = false;
  clusterSize = 0;
  firstFreeCluster = -1;
  preallocChunk = 0;
  nextPrealloc = 0;
  preallocLeft = 0;
  keyCount = recordCount = 0;
  freeNode = freeRecord = 0;
}

// Must match WriteHeader byte for byte: version 1 is 6 + 4 + 4 + 4 + 16 = 34, version 2 adds 12,
// clusters add 4.
uint32 dbTableHeader::Size() const {
  uint32 cluster = clusterSize ? 4 : 0;
  switch (version) {
    case 0: return 24;
    case 1: return 34 + cluster;
    default: return 46 + cluster;
  }
}

dbtable_base::dbtable_base() : m_db(nullptr), m_D(0), m_savedSize(0) { m_hdr.Reset(); }

dbtable_base::~dbtable_base() {}

int dbtable_base::RebindRecordStream() {
  // The cluster stream keeps its free-list head; only the host changes.
  if (m_hdr.clusterSize && m_db && m_db->GetStream())
  {
    // Carried across Open by hand, so the bound is the same after the rebind.
    int64 lowest = m_recStream.GetLowestCluster();
    m_recStream.Open(m_db->GetStream(), m_hdr.clusterSize, m_recStream.GetFreeListHead(), false);
    m_recStream.SetLowestCluster(lowest);
  }
  return 1;
}

int dbtable_base::ReadHeader(tq7PStream& s, int32 offset, bool untagged) {
  if (!s.Seek(offset, 0)) return 0;
  dbTableHeader h;
  h.Reset();
  if (untagged) {
    h.version = 0;
  } else {
    // Six bytes are read and the seventh stays zero, so strcmp ends inside the array.
    char tag[7] = {};
    if (s.Read(tag, 6) != 6) return 0;
    if (std::strcmp(tag, "ASBT1") == 0)
      h.version = 1;
    else if (std::strcmp(tag, "ASBT2") == 0)
      h.version = 2;
    else
      return 0;
  }
  uint32 flags = 0;
  if (!s.ReadInt32(&h.root) || !s.ReadUInt32(&flags)) return 0;
  h.unique = flags & kFlagUnique;
  h.noBody = flags & kFlagNoBody;
  h.fixed = flags & kFlagFixed;
  h.garbage = flags & kFlagGarbage;
  if (h.version >= 1) {
    if (!s.ReadUInt32(&h.clusterSize)) return 0;
    if (h.clusterSize && !s.ReadInt32(&h.firstFreeCluster)) return 0;
  }
  if (h.version == 2) {
    if (!s.ReadUInt32(&h.preallocChunk) || !s.ReadInt32(&h.nextPrealloc) || !s.ReadUInt32(&h.preallocLeft))
      return 0;
  }
  if (!s.ReadUInt32(&h.keyCount) || !s.ReadUInt32(&h.recordCount) || !s.ReadInt32(&h.freeNode) ||
      !s.ReadInt32(&h.freeRecord))
    return 0;
  // Assigned only after the last field was read: a short or foreign header leaves the old one in
  // place.
  m_hdr = h;
  return 1;
}

int dbtable_base::WriteHeader(tq7PStream& s) {
  const dbTableHeader& h = m_hdr;
  if (h.version > 2) return 0;
  uint32 flags = (h.unique ? kFlagUnique : 0) | (h.noBody ? kFlagNoBody : 0) | (h.fixed ? kFlagFixed : 0) |
                 (h.garbage ? kFlagGarbage : 0);
  if (h.version >= 1) {
    static const char kTags[2][6] = {{'A', 'S', 'B', 'T', '1', 0}, {'A', 'S', 'B', 'T', '2', 0}};
    if (s.Write(kTags[h.version - 1], 6) != 6) return 0;
  }
  if (!s.WriteInt32(h.root) || !s.WriteUInt32(flags)) return 0;
  if (h.version >= 1) {
    if (!s.WriteUInt32(h.clusterSize)) return 0;
    if (h.clusterSize && !s.WriteInt32(h.firstFreeCluster)) return 0;
  }
  if (h.version == 2) {
    if (!s.WriteUInt32(h.preallocChunk) || !s.WriteInt32(h.nextPrealloc) || !s.WriteUInt32(h.preallocLeft))
      return 0;
  }
  return s.WriteUInt32(h.keyCount) && s.WriteUInt32(h.recordCount) && s.WriteInt32(h.freeNode) &&
         s.WriteInt32(h.freeRecord);
}

int dbtable_base::SaveHeader(tq7PStream& s) {
  uint32 size = GetHeaderExtSize() + m_hdr.Size();
  bool direct = size > kMaxBufferedHeader || (m_db && m_db->GetKind() == dbDatabase::kKindStream &&
                                              &s == m_db->GetStream());
  if (direct) {
    m_savedSize = 0;
    return s.Seek(m_D, 0) && WriteHeader(s) && WriteHeaderExt(s);
  }
  tq7PBinMem mem;
  if (!mem.Create(size, true) || !WriteHeader(mem) || !WriteHeaderExt(mem)) return 0;
  uint32 n = uint32(mem.GetSize());
  // The same bytes at the same place are not written again.
  bool own = m_db && &s == m_db->GetStream();
  // The image holds 64 bytes: a version 2 header with clusters takes 50, so one with an extension
  // over 14 bytes is written each time.
  if (own && n <= sizeof m_saved && n == m_savedSize && std::memcmp(m_saved, mem.GetData(), n) == 0) return 1;
  // A failed write may have changed part of the header on disk, so the next save writes in full.
  if (!s.Seek(m_D, 0) || s.Write(mem.GetData(), n) != n) {
    m_savedSize = 0;
    return 0;
  }
  if (own && n <= sizeof m_saved) {
    std::memcpy(m_saved, mem.GetData(), n);
    m_savedSize = n;
  } else {
    m_savedSize = 0;
  }
  return 1;
}
