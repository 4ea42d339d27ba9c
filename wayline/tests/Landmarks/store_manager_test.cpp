// Landmark store names (they become file names under the landmarks folder)
// and which store a landmark belongs to.
#include <gtest/gtest.h>

#include "Engine/Standins/LandmarkStore.h"
#include "engine_fixture.h"

namespace engine_test {
namespace {

using LandmarkStoreTest = EngineTest;

TEST_F(LandmarkStoreTest, StoreNames) {
  struct Case {
    const wchar* name;
    bool valid;
  } cases[] = {
      {u"Holiday spots 2024", true}, {u"", true},        {nullptr, true},      {u"caf\u00e9\u00a0bar", true},
      {u"a.b", true},                {u"...", true},     {u".hidden", true},   {u"x\u0100\u4e2d", true},
      {u"a:b", false},               {u"a\\b", false},   {u"a|b", false},      {u"a\tb", false},
      {u"a*b", false},               {u"a?b", false},    {u"a\"b", false},     {u"<a>", false},
      {u"a\u0080", false},           {u"a\u009f", false}, {u"\u007f", false},  {u"\u0001", false},
      // names that would leave the landmarks folder
      {u"a/b", false},               {u"../x", false},   {u".", false},        {u"..", false},
  };
  for (const Case& c : cases) {
    std::u16string shown = c.name ? std::u16string(c.name) : u"(null)";
    EXPECT_EQ(c.valid, IsValidStoreName(c.name)) << std::string(shown.begin(), shown.end());
  }
}

class Store : public ILandmarkStore {
 public:
  explicit Store(int32 id) : m_id(id) {}
  int32 GetStoreId() const override { return m_id; }

 private:
  int32 m_id;
};

TEST_F(LandmarkStoreTest, ALandmarkBelongsOnlyToTheStoreThatRecordedIt) {
  Store home(3), work(4), unnumbered(ILandmarkStore::kNoStore);
  CJSRLandmark mine, theirs, fresh;
  mine.storeId = 3;
  theirs.storeId = 4;
  EXPECT_TRUE(IsLandmarkOfStore(home, mine));
  EXPECT_FALSE(IsLandmarkOfStore(home, theirs));
  EXPECT_TRUE(IsLandmarkOfStore(work, theirs));
  // a new landmark no store has recorded is in none, even in a store
  // without an identifier of its own
  EXPECT_FALSE(IsLandmarkOfStore(home, fresh));
  EXPECT_FALSE(IsLandmarkOfStore(unnumbered, fresh));
}

}  // namespace
}  // namespace engine_test
