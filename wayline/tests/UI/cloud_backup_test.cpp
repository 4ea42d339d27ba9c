// Recent cloud backups: the default entry, the list and the age limit on an
// injected clock.
#include "../Platform/platform_fixture.h"
#include "Engine/UI/CloudBackupInfo.h"
#include "support/fake_clock.h"

using wayline_test::FakeClock;

namespace {

// Checks the backup list against a fake clock, so that ages can be set to the millisecond. While
// an entry with the same name and sum is young enough, Check answers false for our own backup;
// otherwise it answers true, and it drops the entries that have aged. The clock goes in after the
// platform set-up and comes out before the platform tear-down.
class CloudBackupTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    testing_platform::PlatformTest::SetUp();
    FakeClock::InstallForStopwatches();
  }
  void TearDown() override {
    FakeClock::RemoveAll();
    testing_platform::PlatformTest::TearDown();
  }
};

TEST_F(CloudBackupTest, ANewEntryIsEmptyAndStampedByTheClock) {
  const int64 now = FakeClock::ReadSigned();
  TCloudBackupInfo e;
  EXPECT_TRUE(e.fileName.IsEmpty());
  EXPECT_EQ(0u, e.fileName.GetLength());
  EXPECT_TRUE(e.md5.IsEmpty());
  EXPECT_EQ(now, e.creationTime.GetValue());
  EXPECT_EQ(nullptr, e.next);
  EXPECT_EQ(nullptr, e.prev);
}

TEST_F(CloudBackupTest, OwnBackupsAreRecognisedUntilTheyAge) {
  CCloudBackupList list;
  ASSERT_FALSE(list.HasFailed());
  const tq7PWString trips(u"Trips.db"), marks(u"Landmarks.db");
  const tq7PAString sum("0123456789abcdef0123456789abcdef"), other("ffffffffffffffffffffffffffffffff");
  ASSERT_TRUE(list.Add(trips, sum));
  FakeClock::Advance(1000);
  ASSERT_TRUE(list.Add(marks, other));
  EXPECT_EQ(2u, list.GetCount());
  // The header links round both entries.
  const TCloudBackupInfo* h = list.GetHeader();
  EXPECT_EQ(h, h->next->next->next);
  EXPECT_EQ(h, h->prev->prev->prev);

  EXPECT_FALSE(list.Check(trips, sum)) << "our own backup";
  EXPECT_TRUE(list.Check(trips, other)) << "another content";
  EXPECT_TRUE(list.Check(tq7PWString(u"trips.db"), sum)) << "names compare exactly";
  // Trips.db is now 10,001,000 us - 1 ms old: still young.
  FakeClock::Advance(10001000 / 1000 - 1000 - 1);
  // 10001 - 1000 - 1 is 9000 ms; with the 1000 ms before the second Add the entry is 10,000 ms
  // old.
  EXPECT_FALSE(list.Check(trips, sum));
  EXPECT_EQ(2u, list.GetCount());
  // At 10,001,000 us it is dropped; the younger one stays.
  FakeClock::Advance(1);
  EXPECT_TRUE(list.Check(trips, sum));
  EXPECT_EQ(1u, list.GetCount());
  EXPECT_FALSE(list.Check(marks, other));
  // Landmarks.db was added 1000 ms later and is 9,001 ms old here; this step takes it to the same
  // 10,001 ms.
  FakeClock::Advance(1000);
  EXPECT_TRUE(list.Check(marks, other));
  EXPECT_EQ(0u, list.GetCount());
  // An emptied list is a header linked to itself.
  EXPECT_EQ(h, h->next);
}

TEST_F(CloudBackupTest, NoHeaderWithoutMemory) {
  testing_platform::FailingHeap::Install(1);
  CCloudBackupList list;
  // Memory is back before Add and Check run, so their answers come from the missing header.
  testing_platform::FailingHeap::Remove();
  EXPECT_TRUE(list.HasFailed());
  EXPECT_FALSE(list.Add(tq7PWString(u"a"), tq7PAString("")));
  EXPECT_TRUE(list.Check(tq7PWString(u"a"), tq7PAString("")));
}

}  // namespace
