// Icon handles: packed ids, file icons named by their path hash, the
// container, checked casts of foreign icons, kind icons and the stream form.
#include <gtest/gtest.h>

#include <memory>

#include "Icon/IconHandles.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Streams/MemStream.h"
#include "platform_fixture.h"
#include "support/client_bitmap.h"
#include "support/host_icon.h"

using namespace tq7Api;

namespace {

using IconHandles = testing_platform::PlatformTest;


// An id packs three fields into 32 bits: the loader type in the top 2, the resource in the next 12
// and the index in the low 18. Parts 2, 5 and 7 give 0x80000000 + 0x00140000 + 7 = 0x80140007.
TEST_F(IconHandles, PackedIdParts) {
  IconImpl a(2, 5, 7);
  EXPECT_EQ(0x80140007u, a.GetId());
  EXPECT_EQ(2u, a.GetLoaderType());
  EXPECT_EQ(5u, a.GetResource());
  EXPECT_EQ(7u, a.GetIndex());
  IconImpl b(0x00140000u);
  // The index is cut to its 18 bits, so it can't spill into the resource: 0x40001 loses bit 18 and
  // becomes 1, while resource 5 stays.
  b.SetIndex(0x40001);
  EXPECT_EQ(0x00140001u, b.GetId());
  b.SetParts(0, 0xFFF, 0x3FFFF);
  EXPECT_EQ(0x3FFFFFFFu, b.GetId());
  EXPECT_EQ(262144u, IconImpl::GetMaxIndexCount());
  EXPECT_EQ(kIconKindDb, a.GetKind());
  b.CopyFrom(a);
  EXPECT_EQ(a.GetId(), b.GetId());
  // A cleared icon has every bit set, the id that stands for no icon; its loader type field then
  // reads 3.
  b.Clear();
  EXPECT_EQ(0xFFFFFFFFu, b.GetId());
  std::unique_ptr<IIcon> c(a.Clone());
  EXPECT_EQ(a.GetId(), c->GetId());
  EXPECT_EQ(kIconKindDb, c->GetKind());
}

TEST_F(IconHandles, FileIconIdFromThePathHash) {
  IconFileImpl empty(u"", 0);
  EXPECT_EQ(0xFFFFFFFFu, empty.GetId());
  // A null path counts as empty whatever length comes with it, so the 5 units must not be read.
  IconFileImpl none(nullptr, 5);
  EXPECT_EQ(0xFFFFFFFFu, none.GetId());
  const wchar path[] = u"Data\\Res\\logo.png";
  IconFileImpl f(path, 17);
  // The hash is taken modulo 2^32 over the UTF-16 units. Its low 30 bits become the id and the top
  // two bits are set to loader type 2, which keeps file icons apart from database icons of loader
  // type 0.
  uint32 h = 0;
  for (int i = 0; i < 17; ++i) h = h * 31 + path[i];
  EXPECT_EQ(0x80000000u | (h & 0x3FFFFFFFu), f.GetId());
  EXPECT_EQ(0x80000000u, f.GetId() & 0xC0000000u);
  // Only the first length units count.
  IconFileImpl cut(path, 4);
  EXPECT_EQ(4u, cut.GetPath().GetLength());
  EXPECT_NE(f.GetId(), cut.GetId());
  // CopyFrom leaves a file icon as it is; Clone copies the path.
  IconImpl db(1234u);
  f.CopyFrom(db);
  EXPECT_EQ(0x80000000u | (h & 0x3FFFFFFFu), f.GetId());
  std::unique_ptr<IIcon> c(f.Clone());
  ASSERT_NE(nullptr, IIconBase::ToIconFileImpl(c.get()));
  EXPECT_EQ(f.GetId(), c->GetId());
  EXPECT_EQ(17u, IIconBase::ToIconFileImpl(c.get())->GetPath().GetLength());
  f.Clear();
  EXPECT_EQ(0xFFFFFFFFu, f.GetId());
  EXPECT_TRUE(f.GetPath().IsEmpty());
}

TEST_F(IconHandles, StreamFormRoundTrips) {
  IconFileImpl f(u"0123456789", 10);
  EXPECT_EQ(24u, f.GetSerialSize());
  EXPECT_EQ(1, f.GetSerialKind());
  tq7PBinMem out;
  ASSERT_EQ(1, f.WriteTo(out));
  EXPECT_EQ(24u, out.GetSize());  // the count, then 10 units of 2 bytes
  // Writing leaves the stream's position at its end, so it must be rewound before the same stream
  // is read.
  out.SeekToBegin();
  IconFileImpl back;
  ASSERT_EQ(1, back.ReadFrom(out));
  // The 24 bytes hold only the count and the path, so the reader has to work the id out from the
  // path again.
  EXPECT_EQ(f.GetId(), back.GetId());
  IconImpl db(0x80140007u);
  // A database icon is stored as its packed id alone.
  EXPECT_EQ(4u, db.GetSerialSize());
  tq7PBinMem dbOut;
  ASSERT_EQ(1, db.WriteTo(dbOut));
  dbOut.SeekToBegin();
  IconImpl dbBack;
  ASSERT_EQ(1, dbBack.ReadFrom(dbOut));
  EXPECT_EQ(0x80140007u, dbBack.GetId());
}

// The count is a little-endian 32-bit number of units, not bytes: 0x10 asks for 32 bytes where 2
// follow. For 0x7FFFFFFF, the byte size 2 * count + 4 would wrap to 2 in 32 bits, so a check in
// that width would let it through.
TEST_F(IconHandles, DamagedPathCountsAreRefused) {
  struct Case {
    const char* name;
    std::vector<uint8> bytes;
  } cases[] = {
      {"count beyond the bytes", {0x10, 0, 0, 0, 'a', 0}},
      {"huge count", {0xFF, 0xFF, 0xFF, 0x7F, 'a', 0, 'b', 0}},
      {"short count", {0x01, 0}},
  };
  for (const Case& c : cases) {
    std::vector<uint8> b = c.bytes;
    tq7PBinMem in(b.data(), uint32(b.size()));
    // The icon starts with a path so that a refused read can be seen to leave both path and id as
    // they were.
    IconFileImpl f(u"keep", 4);
    const uint32 id = f.GetId();
    EXPECT_EQ(0, f.ReadFrom(in)) << c.name;
    EXPECT_EQ(id, f.GetId()) << c.name;
    EXPECT_EQ(4u, f.GetPath().GetLength()) << c.name;
  }
  // A path longer than the limit, though the bytes are there.
  const uint32 n = IconFileImpl::kMaxPathUnits + 1;
  // The buffer holds all n units, so only the length limit can refuse it. The count is written
  // into the two low bytes, which holds while n is below 65536.
  std::vector<uint8> big(4 + 2 * n, 'x');
  big[0] = uint8(n), big[1] = uint8(n >> 8), big[2] = big[3] = 0;
  tq7PBinMem in(big.data(), uint32(big.size()));
  IconFileImpl f;
  EXPECT_EQ(0, f.ReadFrom(in));
}

TEST_F(IconHandles, ContainerOwnsClonesAndForwards) {
  CIconContainer empty;
  EXPECT_EQ(0xFFFFFFFFu, empty.GetId());
  EXPECT_EQ(0, empty.GetSize().width);
  wayline_test::ClientBitmap bmp(0, 0, 2, 0);  // no pixels, no memory
  // An empty container answers -11 itself, unlike an empty database icon, which gives -15.
  EXPECT_EQ(-11, empty.Render(bmp, false));
  EXPECT_EQ(-11, empty.RenderWithMask(bmp, bmp, 0));
  std::unique_ptr<IIcon> emptyClone(empty.Clone());
  EXPECT_EQ(0xFFFFFFFFu, emptyClone->GetId());
  EXPECT_EQ(kIconKindContainer, emptyClone->GetKind());
  EXPECT_EQ(nullptr, empty.GetIconDbImpl());
  CIconContainer c;
  IconImpl db(0x00000005u);
  // CopyFrom makes the container hold its own clone, so the icon on the stack stays the caller's
  // and the two addresses differ.
  c.CopyFrom(db);
  ASSERT_NE(nullptr, c.Held());
  EXPECT_NE(static_cast<IIcon*>(&db), c.Held());
  EXPECT_EQ(5u, c.GetId());
  EXPECT_EQ(50, c.GetSize().width);
  EXPECT_EQ(static_cast<IconImpl*>(c.Held()), c.GetIconDbImpl());
  EXPECT_EQ(nullptr, c.GetIconFileImpl());
  EXPECT_EQ(1, log->Count("<<ERROR>>IIconBase::GetIconFileImpl() returns NULL"));
  // Attach takes over the very object passed, without cloning it, and puts it in place of the held
  // clone; the caller must not release it.
  c.Attach(new IconFileImpl(u"a.png", 5));
  EXPECT_NE(nullptr, c.GetIconFileImpl());
  EXPECT_EQ(0x80000000u, c.GetId() & 0xC0000000u);
  // An empty database icon does not draw.
  IconImpl none;
  EXPECT_EQ(-15, none.Render(bmp, false));
  EXPECT_EQ(-15, none.RenderWithMask(bmp, bmp, 0));
}

TEST_F(IconHandles, CheckedCastsRefuseForeignAndWrongKinds) {
  wayline_test::HostIcon foreign(99);  // another implementation: its kind tag has a zero top byte
  EXPECT_EQ(nullptr, IIconBase::ToBaseIconImpl(&foreign));
  EXPECT_EQ(1, log->Count("<<ERROR>>IIconBase::GetIIconBase() - not a TARSEL implementation"));
  // Null is refused without a log record: the count, which adds up over the whole test, stays at
  // 1.
  EXPECT_EQ(nullptr, IIconBase::ToBaseIconImpl(nullptr));
  EXPECT_EQ(1, log->Count("not a TARSEL implementation"));
  IconImpl db(3u);
  EXPECT_EQ(&db, IIconBase::ToBaseIconImpl(&db));
  EXPECT_EQ(&db, IIconBase::ToIconDbImpl(&db));
  EXPECT_EQ(nullptr, IIconBase::ToIconFileImpl(&db));
  EXPECT_EQ(1, log->Count("<<ERROR>>IIconBase::GetIconFileImpl() returns NULL"));
  EXPECT_EQ(nullptr, IIconBase::ToLaneIcon(&db));
  EXPECT_EQ(1, log->Count("<<ERROR>>IIconBase::GetLaneIcon() returns NULL"));
  EXPECT_EQ(nullptr, IIconBase::ToOverlayIcon(&db));
  CIconContainer box;
  EXPECT_EQ(nullptr, IIconBase::ToBaseIconImpl(&box));  // empty: null without a record
  EXPECT_EQ(0, log->Count("<<ERROR>>IIconBase::GetBaseIconImpl() returns NULL"));
  // A container holding a foreign icon refuses it through the same check.
  box.Attach(new wayline_test::HostIcon(99));
  // The container is asked for its held icon, whose foreign kind adds the second record of this
  // refusal.
  EXPECT_EQ(nullptr, box.GetIconDbImpl());
  EXPECT_EQ(2, log->Count("not a TARSEL implementation"));
  // Reading the id needs no cast to a known class, so it is forwarded even to a foreign icon.
  EXPECT_EQ(99u, box.GetId());
}

// Most kinds listed map to a fixed icon id, several of them to the same one (14 and 255 to 6008);
// kinds without an icon, such as 9 and 300, give -1.
TEST_F(IconHandles, IconsOfSearchResultKinds) {
  struct Case {
    uint32 kind;
    int32 id;
  } cases[] = {{0, 6033}, {3, 6032}, {7, 6027},    {8, 22051},  {13, 6017},  {14, 6008},
               {255, 6008}, {15, 6029}, {21, 8032}, {22, 8036}, {23, 6005},  {24, 22177},
               {25, 22181}, {115, 6035}, {116, 6034}, {9, -1},  {300, -1}};
  for (const Case& c : cases) EXPECT_EQ(c.id, IconImpl::GetIconIdForKind(c.kind, 0)) << c.kind;
  // For kinds 11 and 65535 the second argument chooses the icon, as a category looked up in the
  // static data.
  EXPECT_EQ(CStaticData::GetPoiCategoryResId(5), IconImpl::GetIconIdForKind(11, 5));
  EXPECT_EQ(CStaticData::GetPoiCategoryResId(5), IconImpl::GetIconIdForKind(65535, 5));
  IconImpl icon;
  // SetFromKind both returns the id and stores it. As 6008 is below 2^18, it fills only the index
  // field, leaving loader type and resource 0.
  EXPECT_EQ(6008, icon.SetFromKind(17, 0));
  EXPECT_EQ(6008u, icon.GetId());
  EXPECT_EQ(0u, icon.GetLoaderType());
  EXPECT_EQ(0u, icon.GetResource());
}

}  // namespace
