// Country names from the built-in country table: built once in capitals,
// in the map language or natively, appended while visible, dropped from
// the list without being destroyed, and destroyed at far style levels.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "../../Platform/platform_fixture.h"
#include "Engine/Managers/LabelMgr.h"
#include "support/recording_renderer.h"
#include "support/label_scene.h"
#include "Platform/LanguageCode.h"
#include "Platform/StrOps.h"
#include "support/plain_source.h"
#include "support/built_in_country_source.h"

namespace {

using testing_platform::PlatformTest;

using CountrySource = wayline_test::BuiltInCountrySource;

class CountryLabelTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    mgr.reset(new CLabelMgr(&pRenderer));
    france = source.GetCountryRow(CountryIndexFromIso3("FRA"));
    germany = source.GetCountryRow(CountryIndexFromIso3("DEU"));
    ASSERT_NE(nullptr, france);
    ASSERT_NE(nullptr, germany);
    source.strings[france->nameStringId] = u"France";
    source.strings[germany->nameStringId] = u"Allemagne";
  }
  void TearDown() override {
    mgr->ClearLabels(false);
    mgr.reset();
    PlatformTest::TearDown();
  }
  const TCountryLabel* Find(const TCountryTableEntry* row) {
    for (const TCountryLabel* l : mgr->GetCountryLabels())
      if (l->m_WorldPos.x == row->centre[0] && l->m_WorldPos.y == row->centre[1]) return l;
    return nullptr;
  }
  uint32 InList() {
    uint32 n = 0;
    for (const TLabelItemBase* l : mgr->GetLabels()) n += l->m_nLayer == kLayerWLND ? 1 : 0;
    return n;
  }

  CountrySource source;
  wayline_test::LabelScene scene{nullptr, &source};
  CRecordingRenderer renderer{&scene};
  IEngineRenderer* pRenderer = &renderer;
  std::unique_ptr<CLabelMgr> mgr;
  const TCountryTableEntry* france = nullptr;
  const TCountryTableEntry* germany = nullptr;
};

TEST_F(CountryLabelTest, LocalizedNamesInCapitals) {
  mgr->CollectCountryLabels();
  // every other country gives the placeholder: no label
  ASSERT_EQ(2u, mgr->GetCountryLabels().size());
  const TCountryLabel* fr = Find(france);
  ASSERT_NE(nullptr, fr);
  EXPECT_EQ(u"FRANCE", std::u16string(fr->m_pText));
  EXPECT_EQ(kLayerWLND, fr->m_nLayer);
  EXPECT_EQ(TLabelItemBase::kNoMap, fr->m_nMapId);
  EXPECT_EQ(0xFFFF, fr->m_nIndex);
  EXPECT_EQ(1, fr->m_bCollected);
  EXPECT_EQ(2u, InList());
  // collected labels are not appended again
  mgr->CollectCountryLabels();
  EXPECT_EQ(2u, InList());
}

TEST_F(CountryLabelTest, NativeNamesWithTheUnknownLanguage) {
  source.unknownLanguage = true;
  mgr->CollectCountryLabels();
  const TCountryLabel* de = Find(germany);
  ASSERT_NE(nullptr, de);
  // the native name of the table, in capitals
  wchar native[64];
  TQ7UTF8ToWideSized(germany->nativeName, -1, native, 64);
  TQ7StrDropMarkedPrefix(native);
  tq7PWString upper(native);
  upper.MakeUpper();
  EXPECT_EQ(std::u16string(upper.GetString()), std::u16string(de->m_pText));
  EXPECT_GT(mgr->GetCountryLabels().size(), 100u);
  // rows without string id or with a zero position coordinate give none;
  // the world-wide row 254 is never used
  for (const TCountryLabel* l : mgr->GetCountryLabels()) {
    EXPECT_NE(0, l->m_WorldPos.x);
    const int32 row = l->m_WorldPos.x - 1000;
    EXPECT_NE(0u, source.rows[row].nameStringId) << row;
    EXPECT_LT(row, 254);
  }
}

TEST_F(CountryLabelTest, FarLevelsDestroyTheLabels) {
  source.hidden = vec2i(germany->centre[0], germany->centre[1]);
  mgr->CollectCountryLabels();
  EXPECT_EQ(2u, mgr->GetCountryLabels().size());
  EXPECT_EQ(1u, InList());  // Germany is off screen
  // with several map services the labels are kept at level 71
  source.level = 71;
  source.services = 2;
  mgr->CollectCountryLabels();
  EXPECT_EQ(2u, mgr->GetCountryLabels().size());
  source.services = 1;
  mgr->CollectCountryLabels();
  EXPECT_TRUE(mgr->GetCountryLabels().empty());
  EXPECT_EQ(0u, InList());
  // rebuilt below 71, with the names of now
  source.level = 70;
  source.strings[france->nameStringId] = u"Frankreich";
  mgr->CollectCountryLabels();
  ASSERT_NE(nullptr, Find(france));
  EXPECT_EQ(u"FRANKREICH", std::u16string(Find(france)->m_pText));
}

TEST_F(CountryLabelTest, ClearingTheListKeepsTheLabels) {
  mgr->CollectCountryLabels();
  mgr->ClearLabels(false);
  EXPECT_EQ(0u, InList());
  ASSERT_EQ(2u, mgr->GetCountryLabels().size());
  EXPECT_EQ(0, Find(france)->m_bCollected);
  mgr->CollectCountryLabels();
  EXPECT_EQ(2u, InList());
}

}  // namespace
