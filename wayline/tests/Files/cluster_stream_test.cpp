#include "Platform/Files/BuffBinFile.h"
#include "Platform/Files/ClusterStream.h"
#include "Platform/Streams/MemStream.h"
#include "files_fixture.h"

using namespace files_test;

namespace {

class ClusterStreamTest : public FilesTest {
 protected:
  // A host with a 100-byte header the chains follow.
  void SetUp() override {
    FilesTest::SetUp();
    std::vector<uint8> header(100, 0xEE);
    host.Write(header.data(), 100);
  }
  int64 Link32(uint64 at) {
    int32 v;
    std::memcpy(&v, host.GetData() + at, 4);
    return v;
  }
  int64 Link64(uint64 at) {
    int64 v;
    std::memcpy(&v, host.GetData() + at, 8);
    return v;
  }
  // Writes data as a new chain at the end of the host; its first cluster.
  int64 WriteChain(tq7PClusterStream& cs, const std::vector<uint8>& data, uint32 skip = 0) {
    host.SeekToEnd();
    int64 first = cs.BeginWrite(skip);
    EXPECT_EQ(data.size(), cs.Write(data.data(), uint32(data.size())));
    EXPECT_EQ(1u, cs.FinishWriting());
    return first;
  }
  std::vector<uint8> ReadChain(tq7PClusterStream& cs, int64 first, uint32 count, uint32 skip = 0) {
    host.Seek(first, 0);
    EXPECT_EQ(1u, cs.BeginRead(skip));
    std::vector<uint8> out(count);
    out.resize(cs.Read(out.data(), count));
    return out;
  }
  tq7PBinMem host;
};

TEST_F(ClusterStreamTest, NewChainsAppendLinkedClusters) {
  tq7PClusterStream cs;
  ASSERT_EQ(1u, cs.Open(&host, 16, -1, false));
  EXPECT_EQ(3, cs.GetStreamType());
  std::vector<uint8> ten = Pattern(10);
  EXPECT_EQ(100, WriteChain(cs, ten));
  ASSERT_EQ(120u, host.GetSize());
  EXPECT_EQ(-1, Link32(100));
  EXPECT_TRUE(std::equal(ten.begin(), ten.end(), host.GetData() + 104));

  std::vector<uint8> forty = Pattern(40, 2);
  EXPECT_EQ(120, WriteChain(cs, forty));
  ASSERT_EQ(180u, host.GetSize());
  EXPECT_EQ(140, Link32(120));
  EXPECT_EQ(160, Link32(140));
  EXPECT_EQ(-1, Link32(160));
  // The end of the chain ends the read; the last cluster is written in full.
  std::vector<uint8> back = ReadChain(cs, 120, 100);
  ASSERT_EQ(48u, back.size());
  EXPECT_TRUE(std::equal(forty.begin(), forty.end(), back.begin()));
  EXPECT_EQ(ten, ReadChain(cs, 100, 10));
  EXPECT_EQ(-1, cs.GetFreeListHead());
}

TEST_F(ClusterStreamTest, RewritingAShorterChainFreesTheRestAndLaterChainsReuseIt) {
  tq7PClusterStream cs;
  ASSERT_EQ(1u, cs.Open(&host, 16, -1, false));
  WriteChain(cs, Pattern(40));
  host.Seek(100, 0);
  EXPECT_EQ(100, cs.BeginWrite(0));
  std::vector<uint8> ten = Pattern(10, 3);
  cs.Write(ten.data(), 10);
  ASSERT_EQ(1u, cs.FinishWriting());
  EXPECT_EQ(-1, Link32(100));
  EXPECT_EQ(120, cs.GetFreeListHead());
  EXPECT_EQ(140, Link32(120));
  EXPECT_EQ(-1, Link32(140));
  EXPECT_EQ(160u, host.GetSize());
  EXPECT_EQ(ten, ReadChain(cs, 100, 10));
  EXPECT_EQ(16u, ReadChain(cs, 100, 100).size());

  // A new chain takes the two free clusters, then grows the host.
  std::vector<uint8> fifty = Pattern(50, 4);
  host.SeekToEnd();
  EXPECT_EQ(120, cs.BeginWrite(0));
  cs.Write(fifty.data(), 50);
  ASSERT_EQ(1u, cs.FinishWriting());
  EXPECT_EQ(-1, cs.GetFreeListHead());
  EXPECT_EQ(140, Link32(120));
  EXPECT_EQ(160, Link32(140));
  EXPECT_EQ(180, Link32(160));
  EXPECT_EQ(-1, Link32(180));
  EXPECT_EQ(200u, host.GetSize());
  EXPECT_EQ(fifty, ReadChain(cs, 120, 50));

  // Freeing a whole chain onto a non-empty free list links it in front.
  host.Seek(100, 0);
  ASSERT_EQ(1u, cs.FreeChainAtPosition());
  host.Seek(120, 0);
  ASSERT_EQ(1u, cs.FreeChain(120));
  EXPECT_EQ(120, cs.GetFreeListHead());
  EXPECT_EQ(100, Link32(180));
}

TEST_F(ClusterStreamTest, WideLinksTakeEightBytes) {
  tq7PClusterStream cs;
  ASSERT_EQ(1u, cs.Open(&host, 8, -1, true));
  std::vector<uint8> data = Pattern(20);
  EXPECT_EQ(100, WriteChain(cs, data));
  ASSERT_EQ(148u, host.GetSize());
  EXPECT_EQ(116, Link64(100));
  EXPECT_EQ(132, Link64(116));
  EXPECT_EQ(-1, Link64(132));
  EXPECT_EQ(data, ReadChain(cs, 100, 20));
}

TEST_F(ClusterStreamTest, TheFirstClustersHeaderIsLeftAlone) {
  tq7PClusterStream cs;
  ASSERT_EQ(1u, cs.Open(&host, 16, -1, false));
  int64 first = WriteChain(cs, std::vector<uint8>(30, 0x11));
  // The owner's 4-byte header inside the first cluster.
  std::memcpy(host.GetData() + first + 4, "HEAD", 4);
  host.Seek(first, 0);
  ASSERT_EQ(first, cs.BeginWrite(4));
  std::vector<uint8> body = Pattern(20);
  cs.Write(body.data(), 20);
  ASSERT_EQ(1u, cs.FinishWriting());
  EXPECT_EQ(0, std::memcmp(host.GetData() + first + 4, "HEAD", 4));
  EXPECT_EQ(body, ReadChain(cs, first, 20, 4));
  TQ7_ASSERT(true);
  host.Seek(first, 0);
  EXPECT_EQ(0u, cs.BeginRead(16));
  EXPECT_EQ(1, Asserts("nSkipSize < m_Cluster.GetSize()"));
}

TEST_F(ClusterStreamTest, SkipPassesWholeClustersAndTypedReadsCrossThem) {
  tq7PClusterStream cs;
  ASSERT_EQ(1u, cs.Open(&host, 16, -1, false));
  std::vector<uint8> data = Pattern(48);
  int64 first = WriteChain(cs, data);
  host.Seek(first, 0);
  ASSERT_EQ(1u, cs.BeginRead(0));
  uint8 four[4];
  ASSERT_EQ(4u, cs.Read(four, 4));
  ASSERT_EQ(1u, cs.Skip(30));  // to 34: the middle of the third cluster
  ASSERT_EQ(4u, cs.Read(four, 4));
  EXPECT_TRUE(std::equal(four, four + 4, data.begin() + 34));
  EXPECT_EQ(0u, cs.Skip(20));  // beyond the chain
  host.Seek(first, 0);
  cs.BeginRead(0);
  ASSERT_EQ(1u, cs.Skip(16));  // exactly to the end of the first cluster
  ASSERT_EQ(1u, cs.Read(four, 1));
  EXPECT_EQ(data[16], four[0]);

  tq7PClusterStream small;
  ASSERT_EQ(1u, small.Open(&host, 6, -1, false));
  host.SeekToEnd();
  int64 f2 = small.BeginWrite(0);
  for (uint32 i = 0; i < 10; ++i) ASSERT_EQ(1u, small.WriteUInt32(0x01010101u * i));
  ASSERT_EQ(1u, small.WriteString(tq7PAString("across clusters")));
  ASSERT_EQ(1u, small.WriteDouble(2.5));
  ASSERT_EQ(1u, small.FinishWriting());
  host.Seek(f2, 0);
  ASSERT_EQ(1u, small.BeginRead(0));
  for (uint32 i = 0; i < 10; ++i) {
    uint32 v = 0;
    ASSERT_EQ(1u, small.ReadUInt32(&v));
    EXPECT_EQ(0x01010101u * i, v);
  }
  tq7PAString text;
  ASSERT_EQ(1u, small.ReadString(text));
  EXPECT_EQ("across clusters", std::string(text.GetString()));
  double d = 0;
  ASSERT_EQ(1u, small.ReadDouble(&d));
  EXPECT_EQ(2.5, d);
}

TEST_F(ClusterStreamTest, PositioningAndSizesAreNotSupported) {
  tq7PClusterStream cs;
  ASSERT_EQ(1u, cs.Open(&host, 16, -1, false));
  EXPECT_EQ(0u, cs.Seek(0, 0));
  EXPECT_EQ(~uint64(0), cs.GetSize());
  EXPECT_EQ(0u, cs.SetSize(1));
  EXPECT_EQ(0u, cs.SeekToBegin());
  EXPECT_EQ(0u, cs.SeekToEnd());
  tq7PBinMem other;
  EXPECT_EQ(0u, cs.CopyTo(other, 0, 0, 0));
  EXPECT_EQ(0u, cs.CopyFrom(other, 0, 0, 0));
  EXPECT_EQ(7, Asserts("\"false\""));
  uint8 b;
  EXPECT_EQ(0u, cs.Read(&b, 1));   // idle
  EXPECT_EQ(0u, cs.Write(&b, 1));
  EXPECT_TRUE(cs.IsOpen());
  cs.Close();
  EXPECT_FALSE(cs.IsOpen());
  EXPECT_EQ(1u, cs.Open(&host, 0, -1, false));  // cluster size 0: stays closed
  EXPECT_FALSE(cs.IsOpen());
}

TEST_F(ClusterStreamTest, DamagedOrCyclicChainsEndTheWalk) {
  tq7PClusterStream cs;
  ASSERT_EQ(1u, cs.Open(&host, 16, -1, false));
  int64 a = WriteChain(cs, Pattern(40));  // 100 -> 120 -> 140
  int64 b = WriteChain(cs, Pattern(10));  // 160
  host.Seek(b, 0);
  ASSERT_EQ(1u, cs.FreeChainAtPosition());  // free list: 160
  int32 cycle = 100;
  std::memcpy(host.GetData() + 140, &cycle, 4);  // 140 -> 100: a cycle
  EXPECT_EQ(0u, cs.FreeChain(a));
  EXPECT_EQ(160, cs.GetFreeListHead());
  int32 outside = 100000;
  std::memcpy(host.GetData() + 140, &outside, 4);
  EXPECT_EQ(0u, cs.FreeChain(a));
  // A rewrite that frees a damaged rest reports it.
  int32 back = 120;
  std::memcpy(host.GetData() + 140, &back, 4);  // 120 -> 140 -> 120
  host.Seek(a, 0);
  ASSERT_EQ(a, cs.BeginWrite(0));
  uint8 one = 1;
  cs.Write(&one, 1);
  EXPECT_EQ(0u, cs.FinishWriting());
}

// A read of a chain that loops ends once it has followed as many links as
// the host has clusters, by reading, skipping or a typed read.
TEST_F(ClusterStreamTest, AReadOfALoopingChainEnds) {
  tq7PClusterStream cs;
  ASSERT_EQ(1u, cs.Open(&host, 16, -1, false));
  const std::vector<uint8> data = Pattern(40);
  int64 a = WriteChain(cs, data);  // 100 -> 120 -> 140
  int32 cycle = 120;
  std::memcpy(host.GetData() + 140, &cycle, 4);  // 140 -> 120
  std::vector<uint8> got = ReadChain(cs, a, 1u << 20);
  EXPECT_GT(got.size(), data.size());
  EXPECT_LE(got.size(), (host.GetSize() / 20 + 2) * 16) << "about as many clusters as the host holds";
  host.Seek(a, 0);
  ASSERT_EQ(1u, cs.BeginRead(0));
  EXPECT_EQ(0u, cs.Skip(1 << 20));
  host.Seek(a, 0);
  ASSERT_EQ(1u, cs.BeginRead(0));
  tq7PWString text;
  uint32 units = 0x7FFF;
  ASSERT_EQ(1u, cs.Skip(0));
  std::memcpy(host.GetData() + 104, &units, 4);
  host.Seek(a, 0);
  ASSERT_EQ(1u, cs.BeginRead(0));
  EXPECT_EQ(0u, cs.ReadString(text));
  // The same chain, ended again, reads whole.
  int32 end = 140;
  std::memcpy(host.GetData() + 120, &end, 4);
  int32 none = -1;
  std::memcpy(host.GetData() + 140, &none, 4);
  EXPECT_EQ(48u, ReadChain(cs, a, 100).size());
}

// Links that point outside the host (past its end, over the owner's header,
// a cluster cut by the end) fail the read, the rewrite or the allocation:
// the memory host is never grown to the link and nothing is overwritten.
TEST_F(ClusterStreamTest, LinksOutsideTheHostFailAndNeverGrowIt) {
  struct Case {
    const char* what;
    int32 link;
  } cases[] = {
      {"far past the end", 0x7FFF0000},
      {"just past the end", 160},
      {"cluster cut by the end", 150},
      {"in the header", 0},
      {"negative", -5},
  };
  for (auto& c : cases) {
    host.Close();
    std::vector<uint8> header(100, 0xEE);
    host.Write(header.data(), 100);
    tq7PClusterStream cs;
    ASSERT_EQ(1u, cs.Open(&host, 16, -1, false));
    cs.SetLowestCluster(100);
    int64 a = WriteChain(cs, Pattern(40));  // 100 -> 120 -> 140
    ASSERT_EQ(160u, host.GetSize());
    std::memcpy(host.GetData() + 120, &c.link, 4);  // 120 -> link
    std::vector<uint8> before(host.GetData(), host.GetData() + host.GetSize());
    // Reading stops at the damaged link.
    EXPECT_EQ(32u, ReadChain(cs, a, 40).size()) << c.what;
    // Skipping over it fails.
    host.Seek(a, 0);
    ASSERT_EQ(1u, cs.BeginRead(0));
    EXPECT_EQ(0u, cs.Skip(36)) << c.what;
    // A rewrite longer than the first two clusters fails at the link.
    host.Seek(a, 0);
    ASSERT_EQ(a, cs.BeginWrite(0));
    std::vector<uint8> more = Pattern(40, 9);
    cs.Write(more.data(), 40);
    EXPECT_EQ(0u, cs.FinishWriting()) << c.what;
    EXPECT_EQ(160u, host.GetSize()) << c.what;
    EXPECT_EQ(0, std::memcmp(before.data(), host.GetData(), 100)) << c.what;
    // A free list whose head, or whose next link, is outside allocates
    // nothing and keeps its head.
    for (bool atHead : {true, false}) {
      tq7PClusterStream fs;
      ASSERT_EQ(1u, fs.Open(&host, 16, atHead ? c.link : 120, false));
      fs.SetLowestCluster(100);
      uint64 size = host.GetSize();
      host.SeekToEnd();
      EXPECT_EQ(-1, fs.BeginWrite(0)) << c.what;
      EXPECT_EQ(0u, fs.AllocateCluster()) << c.what;
      EXPECT_EQ(atHead ? c.link : 120, fs.GetFreeListHead()) << c.what;
      EXPECT_EQ(size, host.GetSize()) << c.what;
    }
  }
}

TEST_F(ClusterStreamTest, ChainsInAFileHost) {
  std::string path = rootA + "db.bin";
  WriteAll(path, std::vector<uint8>(64, 0));
  std::vector<uint8> data = Pattern(1000);
  int64 first;
  int64 freeHead;
  {
    tq7PBinFile file;
    ASSERT_EQ(1u, file.Open(W(path).c_str(), 4, 0, 0));
    tq7PClusterStream cs;
    ASSERT_EQ(1u, cs.Open(&file, 100, -1, false));
    file.SeekToEnd();
    first = cs.BeginWrite(0);
    EXPECT_EQ(64, first);
    cs.Write(data.data(), 1000);
    ASSERT_EQ(1u, cs.FinishWriting());
    file.Seek(first, 0);
    first = cs.BeginWrite(0);
    cs.Write(data.data(), 250);
    ASSERT_EQ(1u, cs.FinishWriting());
    freeHead = cs.GetFreeListHead();
    EXPECT_EQ(64 + 3 * 104, freeHead);
  }
  EXPECT_EQ(64u + 10 * 104, ReadAll(path).size());
  tq7PBuffBinFile file;
  ASSERT_EQ(1u, file.Open(W(path).c_str(), 2, 0, 0));
  tq7PClusterStream cs;
  ASSERT_EQ(1u, cs.Open(&file, 100, freeHead, false));
  file.Seek(first, 0);
  ASSERT_EQ(1u, cs.BeginRead(0));
  std::vector<uint8> out(300);
  EXPECT_EQ(300u, cs.Read(out.data(), 300));  // the last cluster is written in full
  EXPECT_TRUE(std::equal(data.begin(), data.begin() + 250, out.begin()));
}

}  // namespace
