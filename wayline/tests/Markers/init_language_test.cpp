// The overlay init file's descriptions read over the product start: the
// translation chosen is the one of the language the engine's strings use.
#include <gtest/gtest.h>

#include <string>

#include "ApiImpl/product_root.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayStorage.h"
#include "Platform/Startup/StaticData.h"
#include "support/langz_writer.h"

namespace {

std::string Narrow(const tq7PWString& w) {
  // GetString() may return null, and building a std::string from null is undefined, so null
  // becomes an empty string.
  tq7PAString a(w);
  return a.GetString() ? a.GetString() : "";
}

class InitLanguageTest : public apiimpl_test::StartedProduct {};

TEST_F(InitLanguageTest, DescriptionsInTheEngineLanguage) {
  const std::string path = root + "/overlay.3.info";
  TSharedPath file(new tq7PWString(path.c_str()));
  {
    // The block destroys the writer before the store opens the same path. Finish must come first:
    // a writer destroyed without it leaves a file that Load refuses.
    OverlayInitFileWriter w(3, file);
    ASSERT_TRUE(w.Begin());
    ASSERT_TRUE(w.AddDescriptionText(1, tq7PAString("deu"), tq7PAString("Tankstelle")));
    ASSERT_TRUE(w.AddDescriptionText(1, tq7PAString("eng"), tq7PAString("Fuel station")));
    ASSERT_TRUE(w.AddDescriptionText(1, tq7PAString("fra"), tq7PAString("Station-service")));
    ASSERT_TRUE(w.Finish());
  }
  OverlayInitFileStorage store(file);
  ASSERT_TRUE(store.Load());
  // With no language argument, the store takes the language from the engine's strings. English is
  // also the fallback for other languages, so this check alone does not prove the link; the German
  // one below does.
  TSharedText text = store.GetDescription(1);
  ASSERT_TRUE(text);
  EXPECT_EQ("Fuel station", Narrow(*text));
  // Code 2 was never written, so the pointer is empty.
  EXPECT_FALSE(store.GetDescription(2));
  // The engine's strings switched to German: the German text.
  wayline_test::WriteFile(phone + "Data/StringRes/deu.langz",
                          wayline_test::Numbered("deu", u"Deutsch", 4, "text").Build());
  CSceneMgr* scene = CStaticData::GetSceneMgr();
  ASSERT_NE(nullptr, scene);
  // The language file was written after the engine started, so the list is refreshed before German
  // is selected.
  scene->GetUIStrings().RefreshAvailableLanguages();
  ASSERT_TRUE(scene->GetUIStrings().SelectLanguage(TLanguageCode("deu")));
  // The store is not reloaded: the language is looked up at each call, not fixed by Load.
  text = store.GetDescription(1);
  ASSERT_TRUE(text);
  EXPECT_EQ("Tankstelle", Narrow(*text));
}

}  // namespace
