// tq7PClusterStream: variable-length byte sequences stored inside a host
// stream as chains of fixed-size clusters, each preceded by the host offset
// of the next cluster's link (-1 ends a chain; 4-byte links, or 8 with wide
// links). Free clusters form one more chain whose head the owner keeps.
// Access is sequential only. Every link followed (of a chain read or
// rewritten, of the free list) must point at a whole cluster inside the
// host, at or past the lowest cluster offset: a link elsewhere fails the
// read, the write or the allocation, and the host is neither read nor
// grown there. A read follows no more links than the host has clusters,
// so a chain that loops ends the read.
#pragma once
#include "Platform/Streams/MemStream.h"

class tq7PClusterStream : public tq7PStream {
 public:
  enum { kIdle = 0, kReading = 1, kWriting = 2 };

  tq7PClusterStream();
  ~tq7PClusterStream() override;

  uint32 Open(tq7PStream* host, uint32 clusterSize, int64 freeListHead, bool wideLinks);
  // Clusters start at or after low (the owner's header ends there); 0 by
  // default, kept by Open.
  void SetLowestCluster(int64 low) { m_lowest = low; }
  int64 GetLowestCluster() const { return m_lowest; }
  // True when a cluster (its link and data) at the host offset at lies
  // wholly inside the host, at or past the lowest cluster offset.
  bool ClusterInHost(int64 at);
  // Reads the chain whose first cluster is at the host's position.
  uint32 BeginRead(uint32 skipSize);
  // Writes a chain at the host's position (over an existing chain, or a new
  // one at the end of the host): the host offset of its first cluster, or
  // -1. The first skipSize data bytes of the first cluster are left alone.
  int64 BeginWrite(uint32 skipSize);
  // Ends the chain after the last written cluster; the rest of an old chain
  // goes to the free list.
  uint32 FinishWriting();
  // Puts the chain starting at first (-1: at the host's position) on the
  // free list. 0 for a damaged chain (a link outside the host, or more
  // links than the host has clusters), and the free list is left as it was.
  uint32 FreeChain(int64 first);
  uint32 FreeChainAtPosition() { return FreeChain(-1); }
  // Positions the host at the data of a free or new cluster. 0 when the
  // free list's head or its next link lies outside the host (the list is
  // left as it was).
  uint32 AllocateCluster();

  int64 GetFreeListHead() const { return m_freeListHead; }
  int32 GetMode() const { return m_mode; }

  void Close() override;
  uint64 GetSize() override;
  uint32 SetSize(uint64 size) override;
  uint32 Seek(int64 offset, int origin) override;
  uint32 SeekToBegin() override;
  uint32 SeekToEnd() override;
  uint64 GetPosition() override;
  uint32 Skip(int64 offset) override;
  uint32 Read(void* buffer, uint32 count) override;
  uint32 Write(const void* buffer, uint32 count) override;
  TQ7_STREAM_GET_FORWARDERS
  // Length-prefixed text; the chain has no size to check lengths against,
  // so the caller's capacity (or the string limit) bounds them.
  uint32 ReadString(char* buffer, uint32 capacity) override;
  uint32 ReadString(wchar* buffer, uint32 capacity) override;
  uint32 ReadString(tq7PAString& text) override;
  uint32 ReadString(tq7PWString& text) override;
  uint32 CopyTo(tq7PStream& destination, uint64 sourcePos, uint64 destinationPos,
                uint32 count) override;
  uint32 CopyFrom(tq7PStream& source, uint64 sourcePos, uint64 destinationPos,
                  uint32 count) override;
  bool IsOpen() override { return m_pHost && m_pHost->IsOpen(); }
  int GetStreamType() override { return TQ7_STREAM_CLUSTER; }

 private:
  uint32 LoadCluster(bool first, bool load);
  uint32 FlushCluster(bool last);
  bool ReadLink(int64& link);
  bool WriteLink(int64 link);
  // The most links a chain of the host can have.
  uint64 MaxLinks();
  template <typename T>
  uint32 Get(T* v);

  tq7PStream* m_pHost;
  tq7PBinMem m_cluster;
  int64 m_next;
  uint64 m_linksLeft;  // links a read may still follow
  uint32 m_skip;
  int64 m_freeListHead;
  int64 m_lowest;
  int32 m_linkSize;
  int32 m_mode;
};

template <typename T>
inline uint32 tq7PClusterStream::Get(T* v) {
  if (m_mode != kReading) return 0;
  uint64 pos = m_cluster.GetPosition();
  if (m_cluster.GetSize() - pos >= sizeof(T)) {
    *v = tq7PMemDetail::LoadLE<T>(m_cluster.GetData() + pos);
    m_cluster.Seek(int64(pos + sizeof(T)), 0);
    return 1;
  }
  uint8 bytes[sizeof(T)];
  if (Read(bytes, sizeof(T)) != sizeof(T)) return 0;
  *v = tq7PMemDetail::LoadLE<T>(bytes);
  return 1;
}
