/*
 * Splits a byte sequence into linked clusters in a host stream and keeps the data of one cluster
 * in memory. BeginRead or BeginWrite starts at the host's position; Read, Skip and Write then work
 * on the memory cluster, and LoadCluster or FlushCluster moves along the chain when its end is
 * reached. The host's position is part of the state: just past the cluster's data while reading,
 * just past its link while writing, so the owner must not move the host in between. FinishWriting
 * must end a write, since the last cluster reaches the host there.
 */
#include "Platform/Files/ClusterStream.h"

#include <cstring>

#include "Platform/System.h"

tq7PClusterStream::tq7PClusterStream()
    : m_pHost(nullptr),
      m_next(-1),
      m_linksLeft(0),
      m_skip(0),
      m_freeListHead(-1),
      m_lowest(0),
      m_linkSize(4),
      m_mode(kIdle) {}

tq7PClusterStream::~tq7PClusterStream() {}

// The lowest cluster offset survives, but the free list head is replaced by the argument. A
// cluster size of 0 returns 1 with no host set, and BeginRead and BeginWrite then refuse.
uint32 tq7PClusterStream::Open(tq7PStream* host, uint32 clusterSize, int64 freeListHead, bool wideLinks) {
  Close();
  if (clusterSize == 0) return 1;
  m_pHost = host;
  m_next = -1;
  m_skip = 0;
  m_freeListHead = freeListHead;
  m_linkSize = wideLinks ? 8 : 4;
  if (!m_cluster.Create(clusterSize, false)) return 0;
  // What a chain's last cluster does not fill is written as zeros.
  std::memset(m_cluster.GetData(), 0, clusterSize);
  return 1;
}

// Writes nothing, so FinishWriting comes first. The free list head stays readable for the owner to
// store.
void tq7PClusterStream::Close() {
  m_pHost = nullptr;
  m_mode = kIdle;
}

bool tq7PClusterStream::ReadLink(int64& link) {
  if (m_linkSize == 8) return m_pHost->ReadInt64(&link) != 0;
  int32 v;
  if (!m_pHost->ReadInt32(&v)) return false;
  // The 32-bit value is sign-extended, so a stored -1 still compares equal to the end mark.
  link = v;
  return true;
}

bool tq7PClusterStream::WriteLink(int64 link) {
  return m_linkSize == 8 ? m_pHost->WriteInt64(link) != 0 : m_pHost->WriteInt32(int32(link)) != 0;
}

// The signed test comes first, so with a lowest offset of 0 or more a negative link never reaches
// the unsigned sum. With 4-byte links and 20-byte clusters, offset 100 needs a host of at least
// 124 bytes.
bool tq7PClusterStream::ClusterInHost(int64 at) {
  if (!m_pHost || at < m_lowest) return false;
  return uint64(at) + uint64(m_linkSize) + m_cluster.GetSize() <= m_pHost->GetSize();
}

// Rounded up by one: 1000 bytes with 60-byte clusters and 4-byte links give 15 + 1 = 16.
uint64 tq7PClusterStream::MaxLinks() {
  uint64 size = m_pHost->GetSize();
  return size / (m_cluster.GetSize() + uint64(m_linkSize)) + 1;
}

// With first set, the host already stands at the link to read; otherwise m_next is followed.
// Without load the data is only passed over, and the memory cluster keeps its former bytes.
uint32 tq7PClusterStream::LoadCluster(bool first, bool load) {
  if (!first) {
    // A chain has no more links than the host has clusters: one that goes
    // on loops.
    if (m_next == -1 || m_linksLeft == 0 || !ClusterInHost(m_next)) return 0;
    --m_linksLeft;
    if (!m_pHost->Seek(m_next, 0)) return 0;
  }
  // From here m_next names the cluster after the one being entered.
  if (!ReadLink(m_next)) return 0;
  m_cluster.SeekToBegin();
  uint32 size = uint32(m_cluster.GetSize());
  if (load) return m_pHost->Read(m_cluster.GetData(), size) == size ? 1 : 0;
  return m_pHost->Skip(size);
}

// skipSize passes over data bytes of the first cluster only, and must leave at least one byte of
// it.
uint32 tq7PClusterStream::BeginRead(uint32 skipSize) {
  if (!m_pHost) return 0;
  m_next = -1;
  if (skipSize >= m_cluster.GetSize()) {
    TQ7_ASSERT_TEXT(false, "nSkipSize < m_Cluster.GetSize()");
    return 0;
  }
  m_linksLeft = MaxLinks();
  if (!LoadCluster(true, true)) return 0;
  m_cluster.Seek(skipSize, 0);
  m_mode = kReading;
  return 1;
}

uint32 tq7PClusterStream::Read(void* buffer, uint32 count) {
  if (m_mode != kReading || count == 0 || !buffer) return 0;
  uint8* out = static_cast<uint8*>(buffer);
  uint32 done = 0;
  while (done < count) {
    uint32 pos = uint32(m_cluster.GetPosition());
    uint32 left = uint32(m_cluster.GetSize()) - pos;
    // The next cluster is loaded only when more bytes are wanted, so a read that stops exactly at
    // a cluster's end does not need a successor. At the end of the chain the count so far is
    // returned.
    if (left == 0) {
      if (!LoadCluster(false, true)) break;
      continue;
    }
    uint32 n = count - done < left ? count - done : left;
    std::memcpy(out + done, m_cluster.GetData() + pos, n);
    m_cluster.Seek(pos + n, 0);
    done += n;
  }
  return done;
}

uint32 tq7PClusterStream::Skip(int64 offset) {
  if (m_mode != kReading || offset < 0) {
    TQ7_ASSERT(false);
    return 0;
  }
  if (offset == 0) return 1;
  uint64 size = m_cluster.GetSize();
  uint64 pos = m_cluster.GetPosition();
  uint64 left = uint64(offset);
  if (left <= size - pos) {
    m_cluster.Seek(int64(pos + left), 0);
    return 1;
  }
  left -= size - pos;
  // Whole clusters are passed by their links alone. With 16-byte clusters at position 10, an
  // offset of 40 leaves 34, then 18, then 2, and the third cluster is loaded at position 2. An
  // exact multiple stops at the end of a loaded cluster, as Read expects.
  while (left > size) {
    if (!LoadCluster(false, false)) return 0;
    left -= size;
  }
  if (!LoadCluster(false, true)) return 0;
  m_cluster.Seek(int64(left), 0);
  return 1;
}

// A readable link means an old chain is overwritten, and m_next keeps its continuation for reuse.
// Otherwise the first cluster may come from the free list, so the returned offset can differ from
// the host's position at the call.
int64 tq7PClusterStream::BeginWrite(uint32 skipSize) {
  if (!m_pHost) return -1;
  uint64 at = m_pHost->GetPosition();
  int64 link;
  if (ReadLink(link)) {
    m_next = link;
    m_pHost->Seek(0, 1);
  } else {
    // The host ends here: a part of a link read before the end is given back.
    m_pHost->Seek(int64(at), 0);
    if (!AllocateCluster()) return -1;
    // Tells FlushCluster to allocate the next cluster instead of following a link.
    m_next = -1;
  }
  if (skipSize >= m_cluster.GetSize()) {
    TQ7_ASSERT_TEXT(false, "nSkipSize < m_Cluster.GetSize()");
    return -1;
  }
  m_skip = skipSize;
  m_cluster.Seek(skipSize, 0);
  m_mode = kWriting;
  return int64(m_pHost->GetPosition()) - m_linkSize;
}

uint32 tq7PClusterStream::Write(const void* buffer, uint32 count) {
  if (m_mode != kWriting || count == 0 || !buffer) return 0;
  const uint8* in = static_cast<const uint8*>(buffer);
  uint32 done = 0;
  while (done < count) {
    uint32 pos = uint32(m_cluster.GetPosition());
    uint32 room = uint32(m_cluster.GetSize()) - pos;
    // A full cluster is flushed only when more bytes follow, so the last one, even if exactly
    // full, is left for FinishWriting to end the chain.
    if (room == 0) {
      if (!FlushCluster(false)) {
        // The chain cannot go on (a damaged link, a failed write): writing
        // ends here, and FinishWriting reports it without writing more.
        m_mode = kIdle;
        break;
      }
      continue;
    }
    uint32 n = count - done < room ? count - done : room;
    std::memcpy(m_cluster.GetData() + pos, in + done, n);
    m_cluster.Seek(pos + n, 0);
    done += n;
  }
  return done;
}

uint32 tq7PClusterStream::FlushCluster(bool last) {
  // The host stands just past this cluster's link; the start is kept because the link is written
  // after the data.
  int64 clusterStart = int64(m_pHost->GetPosition()) - m_linkSize;
  uint32 size = uint32(m_cluster.GetSize());
  if (last) {
    uint32 used = uint32(m_cluster.GetPosition());
    // Clears what an earlier cluster left behind the last written byte.
    std::memset(m_cluster.GetData() + used, 0, size - used);
  }
  // The skipped bytes are passed over in the host, not rewritten. They exist in the first cluster
  // only, hence the reset below.
  if (m_skip && !m_pHost->Skip(m_skip)) return 0;
  uint32 n = size - m_skip;
  if (m_pHost->Write(m_cluster.GetData() + m_skip, n) != n) return 0;
  m_cluster.SeekToBegin();
  m_skip = 0;
  if (last) {
    if (!m_pHost->Seek(clusterStart, 0) || !WriteLink(-1)) return 0;
    // The new content was shorter than the old chain, so the unused clusters go to the free list.
    if (m_next != -1) {
      int64 rest = m_next;
      m_next = -1;
      return FreeChain(rest);
    }
    return 1;
  }
  if (m_next == -1) {
    // The new cluster must exist before its offset can be linked. With the current link at 100 and
    // 20-byte data, a cluster added at 124 has its data at 128: 124 is written at 100, then the
    // host returns to 128.
    if (!AllocateCluster()) return 0;
    int64 newData = int64(m_pHost->GetPosition());
    if (!m_pHost->Seek(clusterStart, 0) || !WriteLink(newData - m_linkSize)) return 0;
    return m_pHost->Seek(newData, 0);
  }
  // An old chain's link is already right and stays; m_next moves on to the link of the cluster
  // entered.
  if (!ClusterInHost(m_next) || !m_pHost->Seek(m_next, 0) || !ReadLink(m_next)) return 0;
  return m_pHost->Seek(0, 1);
}

// The mode becomes idle even on failure, so a second call returns 0 without writing.
uint32 tq7PClusterStream::FinishWriting() {
  if (m_mode != kWriting) return 0;
  uint32 ok = FlushCluster(true);
  m_mode = kIdle;
  return ok;
}

uint32 tq7PClusterStream::AllocateCluster() {
  if (!m_pHost) return 0;
  if (m_freeListHead != -1) {
    // A damaged list allocates nothing: a link outside the host would put
    // the cluster over the owner's header or grow the host to the link.
    int64 head;
    if (!ClusterInHost(m_freeListHead) || !m_pHost->Seek(m_freeListHead, 0) || !ReadLink(head)) return 0;
    if (head != -1 && !ClusterInHost(head)) return 0;
    // The head moves only after both links were checked, so a refusal leaves the list intact.
    m_freeListHead = head;
    return m_pHost->Seek(0, 1);
  }
  // A new cluster at the end: its (zero) link now, its data when written.
  return m_pHost->Extend(uint64(m_linkSize));
}

uint32 tq7PClusterStream::FreeChain(int64 first) {
  if (!m_pHost) return 0;
  // The position must be taken before the walk below moves the host.
  if (first == -1) first = int64(m_pHost->GetPosition());
  if (m_freeListHead != -1) {
    // Every link must lie in the host, and a chain has at most as many links
    // as the host has clusters: a damaged or cyclic chain ends the walk.
    uint64 limit = MaxLinks();
    uint64 hostSize = m_pHost->GetSize();
    int64 at = first;
    for (uint64 steps = 0;; ++steps) {
      if (steps > limit || at < m_lowest || uint64(at) + uint64(m_linkSize) > hostSize) return 0;
      int64 link;
      if (!m_pHost->Seek(at, 0) || !ReadLink(link)) return 0;
      if (link == -1) break;
      at = link;
    }
    // Joins the old list behind the chain: with head 500 and a chain 100, 200, the link at 200
    // becomes 500 and the head 100. With an empty list the chain's own -1 already ends it.
    if (!m_pHost->Seek(at, 0) || !WriteLink(m_freeListHead)) return 0;
  }
  m_freeListHead = first;
  return 1;
}

// Gives a host offset. For a link at 100, 20-byte data from 104 and cluster position 5, reading
// gives 124 - 20 + 5 and writing 104 + 5, both 109.
uint64 tq7PClusterStream::GetPosition() {
  if (!m_pHost) return 0;
  uint64 host = m_pHost->GetPosition();
  if (m_mode == kReading) return host - m_cluster.GetSize() + m_cluster.GetPosition();
  if (m_mode == kWriting) return host + m_cluster.GetPosition();
  return host;
}

namespace {

template <typename C>
uint32 ReadChars(tq7PClusterStream& s, C* buffer, uint32 capacity) {
  if (!buffer || capacity == 0) return 0;
  uint32 n;
  if (!s.ReadUInt32(&n)) return 0;
  // One unit is kept for the terminator. A text that does not fit leaves an empty string, with its
  // characters still unread.
  if (n >= capacity) {
    buffer[0] = 0;
    return 0;
  }
  uint32 got = n ? s.Read(buffer, n * sizeof(C)) : 0;
  buffer[got / sizeof(C)] = 0;
  return got == n * sizeof(C) ? 1 : 0;
}

template <typename S>
uint32 ReadText(tq7PClusterStream& s, S& text, uint32 unit) {
  uint32 n;
  // The limit is tested before SetLength, so a damaged length cannot ask for a huge buffer.
  if (!s.ReadUInt32(&n) || n > tq7PStream::kMaxStringUnits) return 0;
  if (!text.SetLength(n)) return 0;
  if (n == 0) return 1;
  return s.Read(text.GetBuffer(), n * unit) == n * unit ? 1 : 0;
}

}  // namespace

uint32 tq7PClusterStream::ReadString(char* buffer, uint32 capacity) { return ReadChars(*this, buffer, capacity); }
uint32 tq7PClusterStream::ReadString(wchar* buffer, uint32 capacity) { return ReadChars(*this, buffer, capacity); }
uint32 tq7PClusterStream::ReadString(tq7PAString& text) { return ReadText(*this, text, 1); }
uint32 tq7PClusterStream::ReadString(tq7PWString& text) { return ReadText(*this, text, 2); }

// A chain's length is not recorded, so no size can be given; the random-access calls below are
// refused likewise.
uint64 tq7PClusterStream::GetSize() {
  TQ7_ASSERT(false);
  return ~uint64(0);
}

uint32 tq7PClusterStream::SetSize(uint64) {
  TQ7_ASSERT(false);
  return 0;
}

uint32 tq7PClusterStream::Seek(int64, int) {
  TQ7_ASSERT(false);
  return 0;
}

uint32 tq7PClusterStream::SeekToBegin() {
  TQ7_ASSERT(false);
  return 0;
}

uint32 tq7PClusterStream::SeekToEnd() {
  TQ7_ASSERT(false);
  return 0;
}

uint32 tq7PClusterStream::CopyTo(tq7PStream&, uint64, uint64, uint32) {
  TQ7_ASSERT(false);
  return 0;
}

uint32 tq7PClusterStream::CopyFrom(tq7PStream&, uint64, uint64, uint32) {
  TQ7_ASSERT(false);
  return 0;
}
