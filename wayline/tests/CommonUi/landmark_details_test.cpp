// The detail lines of a landmark: the address line, after the description
// only when the description carries the details marker; nothing without the
// controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "support/langz_writer.h"
#include "support/service_host.h"

namespace {

using tq7ApiImpl::TStringImpl;

// A null buffer gives an empty string, since the std::u16string constructor must not be handed a
// null pointer. The length comes from GetLength, not from a search for a terminator.
std::u16string Units(const tq7Api::IString& s) {
  return s.GetBuffer() ? std::u16string(s.GetBuffer(), size_t(s.GetLength())) : std::u16string();
}

class LandmarkDetailsTest : public wayline_test::ProductHost {
 protected:
  void SetUp() override {
    ProductHost::SetUp();
    wayline_test::LangWriter w;
    w.uiCount = 1000;
    // Every string starts as "S" so that each index of the table has a text; entry 203 is then
    // replaced by the marker which the descriptions below carry.
    for (int32 i = 0; i < w.engineCount + w.uiCount; ++i) w.strings.push_back(u"S");
    w.strings[203] = u"[details]";
    // Both roots get the product files and the same language file before StartProduct runs.
    for (const std::string& base : {phone, card}) {
      ASSERT_TRUE(apiimpl_test::FillProductRoot(base));
      wayline_test::WriteFile(base + "Data/StringRes/eng.langz", w.Build());
    }
    ASSERT_EQ(0, StartProduct());
    // The spaces around the name let the tests tell a trimmed title ("Casa") from one taken as it
    // stands (" Casa ").
    landmark.SetName(TStringImpl(" Casa "));
    landmark.GetAddressInfo().SetField(5, TStringImpl("Av. Meritxell"));
    landmark.GetAddressInfo().SetField(9, TStringImpl("Andorra la Vella"));
  }
  void TearDown() override {
    // GetInstance would create the renderer, so HasInstance is asked first: one of the tests runs
    // without it.
    if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->Release(true);
    tq7Api::ITQ7CommonUiUtil::Release();
    ProductHost::TearDown();
  }
  std::vector<std::u16string> Details(std::u16string* title = nullptr) {
    tq7ApiImpl::CListImpl<tq7Api::IString, TStringImpl> lines;
    // The title starts with a known text, so a call that writes no title can be told from one that
    // writes an empty title.
    TStringImpl t("untouched");
    CTQ7CommonUiUtil::Get()->FormatLandmarkDetails(t, lines, landmark);
    if (title) *title = Units(t);
    std::vector<std::u16string> out;
    for (int i = 0; i < lines.Count(); ++i) out.push_back(Units(*lines.GetAt(i)));
    return out;
  }
  CJSRLandmark landmark;
};

TEST_F(LandmarkDetailsTest, NothingWithoutTheController) {
  std::u16string title;
  EXPECT_TRUE(Details(&title).empty());
  EXPECT_EQ(u"untouched", title);
}

TEST_F(LandmarkDetailsTest, OnlyAMarkedDescriptionIsShown) {
  // Called for its effect: it makes the instance whose absence the test above relies on.
  CNavInstructionsRenderer::GetInstance();
  ASSERT_TRUE(CNavInstructionsRenderer::HasInstance());
  struct Row {
    const char* description;
    std::vector<std::u16string> lines;
  } rows[] = {
      {"", {u"Av. Meritxell, Andorra la Vella"}},
      {"open till late", {u"Av. Meritxell, Andorra la Vella"}},
      {"[details] open till late ", {u"open till late", u"Av. Meritxell, Andorra la Vella"}},
      {"  [details]  ", {u"Av. Meritxell, Andorra la Vella"}},  // nothing left
  };
  // In the third row the marker is cut off and the rest trimmed, so "open till late" stands before
  // the address. The fourth row has nothing but spaces after the cut, so no empty line is added.
  for (const Row& r : rows) {
    landmark.SetDescription(TStringImpl(r.description));
    std::u16string title;
    EXPECT_EQ(r.lines, Details(&title)) << r.description;
    EXPECT_EQ(u"Casa", title) << r.description;
  }
}

// The places of traffic events (categories 14000 to 14081) are titled by
// their name alone and get no lines, with or without the controller; other
// categories, and the engine's own landmark copied from such a place, as
// any landmark.
TEST_F(LandmarkDetailsTest, ATrafficEventsPlaceIsTitledByItsNameAlone) {
  CNavInstructionsRenderer::GetInstance();
  landmark.SetDescription(TStringImpl("[details] closed"));
  struct Row {
    int32 category;
    bool nameOnly;
  } rows[] = {{-1, false}, {13999, false}, {14000, true}, {14040, true}, {14081, true}, {14082, false}};
  // 13999 and 14082 lie just outside the range and pin both of its ends. The marked description
  // gives the ordinary categories two lines, "closed" and the address, so an empty list can't come
  // from a landmark with nothing to show.
  for (const Row& r : rows) {
    landmark.category = r.category;
    std::u16string title;
    const std::vector<std::u16string> lines = Details(&title);
    if (r.nameOnly) {
      EXPECT_EQ(u" Casa ", title) << r.category << ": the name as it stands";
      EXPECT_TRUE(lines.empty()) << r.category;
    } else {
      EXPECT_EQ(u"Casa", title) << r.category;
      EXPECT_EQ(2u, lines.size()) << r.category;
    }
  }
  // A copy keeps the category; a cleared landmark has none.
  landmark.category = 14010;
  CJSRLandmark copy;
  copy.CopyFrom(landmark);
  EXPECT_EQ(14010, copy.category);
  copy.Clear();
  EXPECT_EQ(-1, copy.category);
}

}  // namespace
