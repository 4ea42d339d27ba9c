// Preview addresses of the online overlays expanded over the real engine (its
// settings give the language, units, densities and map language), and the
// encoding of the values checked against Python's urllib.parse.quote with
// the same safe set.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "ApiImpl/product_root.h"
#include "Engine/MapOverlay/Markers/PreviewUrl.h"
#include "support/run_command.h"
#include "support/service_host.h"

namespace {

std::string Narrow(const tq7PWString& w) {
  tq7PAString a(w);
  return a.GetString() ? a.GetString() : "";
}

PreviewUrlTemplate Template(const std::string& text) {
  PreviewUrlTemplate t;
  EXPECT_TRUE(t.SetText(tq7PAString(text.c_str())));
  return t;
}

std::string Marker(const std::string& text, int64 id, const std::string& label, int64 mask = 0, int32 favourite = 0,
                   TWindowSize window = {320, 240}) {
  tq7PWString out;
  EXPECT_TRUE(BuildMarkerPreviewUrl(Template(text), out, id, tq7PWString(label.c_str()), mask, favourite, window));
  return Narrow(out);
}

class PreviewUrlTest : public wayline_test::ServiceHost {};

// Without an engine every engine value is empty and its placeholder goes;
// the values of the call and the version stay.
TEST_F(PreviewUrlTest, ValuesOfTheCallWithoutAnEngine) {
  struct Case {
    std::string text;
    int64 id;
    int64 mask;
    int32 favourite;
    std::string expected;
  } cases[] = {
      {"http://p/?id=%%TQ7_ITEM_ID%%&again=%%TQ7_ITEM_ID%%", 42, 0, 0, "http://p/?id=42&again=%%TQ7_ITEM_ID%%"},
      {"%%TQ7_ITEM_ID%%/%%TQ7_LBS_COMMANDS_MASK%%/%%TQ7_IS_FAVORITE%%", -1, 0, 1, "-1/0/1"},
      {"%%TQ7_IS_FAVORITE%%", 1, 0, 2, "0"},
      {"%%TQ7_LBS_COMMANDS_MASK%%", 1, 0x100000000ll, 0, "4294967296"},
      {"w=%%TQ7_WINDOW_WIDTH%%&h=%%TQ7_WINDOW_HEIGHT%%", 1, 0, 0, "w=320&h=240"},
      {"http://plain/address?no=placeholders", 5, 0, 0, "http://plain/address?no=placeholders"},
      {"v=%%TQ7_SDK_VER%%&lang=%%TQ7_LANG_CODE%%&dpi=%%TQ7_DPI_X%%x%%TQ7_DPI_Y%%", 1, 0, 0, "v=6.66.97CA016&lang=&dpi=x"},
      {"%%TQ7_COLOR_SCHEME%%|%%TQ7_MAP_LANGUAGE%%|%%TQ7_UNIT_SYSTEM%%", 1, 0, 0, "D|automatic|metric"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.expected, Marker(c.text, c.id, "x", c.mask, c.favourite));
  }
}

TEST_F(PreviewUrlTest, LabelsArePercentEncodedAsQuoteDoes) {
  const char* labels[] = {"Caf\xc3\xa9 am Markt", "a+b=c&d", "100%", "a/b?c#d", "tab\there", "~!*'()", "\x7f\x01 "};
  for (const char* label : labels) {
    SCOPED_TRACE(label);
    const std::string encoded = Marker("%%TQ7_ITEM_LABEL%%", 1, label);
    // The label handed to Python as hex.
    std::string hex;
    for (const char* p = label; *p; ++p) {
      char b[3];
      snprintf(b, sizeof b, "%02x", static_cast<unsigned char>(*p));
      hex += b;
    }
    const std::string oracle = wayline_test::RunCommand(
        "python3 -c \"import sys, urllib.parse; safe = ''.join(chr(c) for c in range(33, 127) if chr(c) not in '%+'); "
        "sys.stdout.write(urllib.parse.quote(bytes.fromhex('" + hex + "'), safe=safe))\"");
    ASSERT_FALSE(oracle.empty());
    EXPECT_EQ(oracle, encoded);
  }
  EXPECT_EQ("Caf%C3%A9%20am%20Markt", Marker("%%TQ7_ITEM_LABEL%%", 1, "Caf\xc3\xa9 am Markt"));
  EXPECT_EQ("a%2Bb=c&d", Marker("%%TQ7_ITEM_LABEL%%", 1, "a+b=c&d"));
  EXPECT_EQ("100%25", Marker("%%TQ7_ITEM_LABEL%%", 1, "100%"));
}

TEST_F(PreviewUrlTest, PositionsWithSixDecimalsAndAPoint) {
  // A decimal-comma locale when the machine has one: the address keeps its
  // point.
  const char* before = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = before ? before : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  tq7PWString out;
  ASSERT_TRUE(BuildPositionPreviewUrl(Template("http://p/?lat=%%TQ7_LATITUDE%%&lon=%%TQ7_LONGITUDE%%&w=%%TQ7_WINDOW_WIDTH%%"),
                                      out, 52.5, 13.4, TWindowSize{100, 50}));
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ("http://p/?lat=52.500000&lon=13.400000&w=100", Narrow(out));
  ASSERT_TRUE(BuildPositionPreviewUrl(Template("%%TQ7_LATITUDE%%,%%TQ7_LONGITUDE%%"), out, -0.0000004, -179.9999996,
                                      TWindowSize{0, 0}));
  EXPECT_EQ("-0.000000,-180.000000", Narrow(out));
}

// Over the product start: the unit system, the densities, the map language
// and the application variant of the engine settings, and the language of
// its strings.
class PreviewUrlProductTest : public apiimpl_test::StartedProduct {};

TEST_F(PreviewUrlProductTest, EngineValues) {
  tq7Api::ICommonSettings* settings = m->GetCommonSettings();
  ASSERT_NE(nullptr, settings);
  const std::string text =
      "l=%%TQ7_LANG_CODE%%&r=%%TQ7_REGION_CODE%%&u=%%TQ7_UNIT_SYSTEM%%&x=%%TQ7_DPI_X%%&y=%%TQ7_DPI_Y%%&m=%%TQ7_MAP_"
      "LANGUAGE%%&a=%%TQ7_APP_VAR%%";
  std::string code, region;
  tq7Api::ILanguage* language = nullptr;
  if (settings->GetLanguage(language) == 0 && language) {
    code = language->GetLanguageCode().GetStringA();
    region = language->GetRegionCode().GetStringA();
    language->Release();
  }
  EXPECT_EQ("eng", code);
  settings->SetUnitSystem(2);
  EXPECT_EQ(0, settings->SetScreenDpi(160, 240));
  EXPECT_EQ(0, settings->SetNativeMapLanguage(true));
  EXPECT_EQ("l=" + code + "&r=" + region + "&u=imperial-us&x=160&y=240&m=native&a=48", Marker(text, 1, "x"));
  settings->SetUnitSystem(1);
  EXPECT_EQ(0, settings->SetNativeMapLanguage(false));
  EXPECT_EQ("l=" + code + "&r=" + region + "&u=imperial-uk&x=160&y=240&m=automatic&a=48", Marker(text, 1, "x"));
}

}  // namespace
