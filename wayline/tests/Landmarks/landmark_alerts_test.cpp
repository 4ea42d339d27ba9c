// The alert settings of landmarks in the "Alerts" store: which extra text
// counts, the enabled flag and the radius, hostile radii from imports, the
// radius a view is widened by, and the circle's half-sizes.
#include <gtest/gtest.h>

#include "Engine/Landmarks/LandmarkAlerts.h"
#include "landmark_fixture.h"

namespace landmarks_test {
namespace {

CJSRLandmark WithTexts(std::initializer_list<const char16_t*> texts) {
  CJSRLandmark l;
  for (const char16_t* t : texts) l.GetExtraTextList().Add(tq7ApiImpl::TStringImpl(t));
  return l;
}

TEST(LandmarkAlerts, SettingsAreReadFromTheFirstTextBeginningWithTheKey) {
  struct Case {
    std::initializer_list<const char16_t*> texts;
    bool enabled;
    int32 radius;
    int32 viewRadius;
  } cases[] = {
      {{u"alert_enabled = 1", u"alert_radius = 250"}, true, 250, 250},
      {{u"alert_radius = 250", u"alert_enabled = 0"}, false, 250, 1},
      {{u"alert_enabled = 7", u"alert_radius = 0.5"}, true, 0, 1},
      {{u"alert_enabled = 1", u"alert_radius = 99.9"}, true, 99, 99},
      {{}, false, 0, 1},
      // another case, or other text before the key: no setting
      {{u"Alert_enabled = 1", u"ALERT_RADIUS = 250"}, false, 0, 1},
      {{u"note alert_enabled = 1", u" alert_radius = 250"}, false, 0, 1},
      {{u"alert_enabled=1", u"alert_radius =250"}, false, 0, 1},
      // of two, the first counts; empty texts are passed over
      {{u"", u"alert_enabled = 1", u"alert_enabled = 0", u"alert_radius = 40", u"alert_radius = 400"}, true, 40, 40},
      // imported texts: no giant or broken circles
      {{u"alert_enabled = 1", u"alert_radius = 1e30"}, true, 100000, 100000},
      {{u"alert_enabled = 1", u"alert_radius = inf"}, true, 0, 1},
      {{u"alert_enabled = 1", u"alert_radius = nan"}, true, 0, 1},
      {{u"alert_enabled = 1", u"alert_radius = -250"}, true, 0, 1},
      {{u"alert_enabled = 1", u"alert_radius = lots"}, true, 0, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    const CJSRLandmark l = WithTexts(c.texts);
    EXPECT_EQ(c.enabled, CLandmarkAlerts::IsEnabled(l)) << n;
    EXPECT_EQ(c.radius, CLandmarkAlerts::GetRadius(l)) << n;
    EXPECT_EQ(c.viewRadius, CLandmarkAlerts::GetViewRadius(l)) << n;
    ++n;
  }
  EXPECT_EQ("250", std::string(tq7PAString(CLandmarkAlerts::GetSettingText(WithTexts({u"alert_radius = 250"}),
                                                                             CLandmarkAlerts::kRadiusKey)
                                                 .GetString())
                                   .GetString()));
}

TEST(LandmarkAlerts, OnlyTheStoreNamedExactlyAlertsCarriesThem) {
  for (const char16_t* other : {u"alerts", u"ALERTS", u"Alerts ", u" Alerts", u"Alert", u"Alerts2", u""})
    EXPECT_FALSE(CLandmarkAlerts::IsAlertStore(tq7ApiImpl::TStringImpl(other)));
  EXPECT_TRUE(CLandmarkAlerts::IsAlertStore(tq7ApiImpl::TStringImpl(u"Alerts")));
}

TEST(LandmarkAlerts, HalfSizesOfACircle) {
  int32 ew = 0, ns = 0;
  CLandmarkAlerts::HalfSizes(250, 1.0f, ew, ns);
  EXPECT_EQ(7198, ns);  // 250 x 28.7943... = 7198.59, truncated
  EXPECT_EQ(7199, ew);  // rounded
  CLandmarkAlerts::HalfSizes(250, 1.3826f, ew, ns);
  EXPECT_EQ(7198, ns);
  EXPECT_EQ(9953, ew);
  CLandmarkAlerts::HalfSizes(CLandmarkAlerts::kMaxRadius, 2.0f, ew, ns);
  EXPECT_GT(ew, ns) << "the largest radius stays within 32 bits";
}

}  // namespace
}  // namespace landmarks_test
