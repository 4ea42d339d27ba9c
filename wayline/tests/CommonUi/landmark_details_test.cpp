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

std::u16string Units(const tq7Api::IString& s) {
  return s.GetBuffer() ? std::u16string(s.GetBuffer(), size_t(s.GetLength())) : std::u16string();
}

class LandmarkDetailsTest : public wayline_test::ProductHost {
 protected:
  void SetUp() override {
    ProductHost::SetUp();
    wayline_test::LangWriter w;
    w.uiCount = 1000;
    for (int32 i = 0; i < w.engineCount + w.uiCount; ++i) w.strings.push_back(u"S");
    w.strings[203] = u"[details]";
    for (const std::string& base : {phone, card}) {
      ASSERT_TRUE(apiimpl_test::FillProductRoot(base));
      wayline_test::WriteFile(base + "Data/StringRes/eng.langz", w.Build());
    }
    ASSERT_EQ(0, StartProduct());
    landmark.SetName(TStringImpl(" Casa "));
    landmark.GetAddressInfo().SetField(5, TStringImpl("Av. Meritxell"));
    landmark.GetAddressInfo().SetField(9, TStringImpl("Andorra la Vella"));
  }
  void TearDown() override {
    if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->Release(true);
    tq7Api::ITQ7CommonUiUtil::Release();
    ProductHost::TearDown();
  }
  std::vector<std::u16string> Details(std::u16string* title = nullptr) {
    tq7ApiImpl::CListImpl<tq7Api::IString, TStringImpl> lines;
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
  for (const Row& r : rows) {
    landmark.SetDescription(TStringImpl(r.description));
    std::u16string title;
    EXPECT_EQ(r.lines, Details(&title)) << r.description;
    EXPECT_EQ(u"Casa", title) << r.description;
  }
}

}  // namespace
