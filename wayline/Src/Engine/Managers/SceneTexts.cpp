/*
 * Turns distances, durations and the map scale into display text. The functions in the namespace
 * take what they need as arguments and hold no state; the CSceneMgr methods at the end supply the
 * scene itself as the source of unit words, its navigation renderer, map scale and density.
 * Distances and durations are formatted into the output as a whole, while the scale bar appends to
 * what is already there.
 */
#include "Engine/Managers/SceneTexts.h"

#include <cmath>
#include <cstdio>

#include "Engine/Managers/SceneMgr.h"
#include "Engine/Graphics/EngineRenderer.h"

namespace scene_texts {
namespace {

const wchar* Word(IUIString& ui, uint32 id) {
  const wchar* s = ui.GetUIString(id);
  // A missing string becomes empty text, so that the %s conversions below get a valid pointer.
  return s ? s : u"";
}

// Round half away from zero of a non-negative value.
int32 RoundPositive(double v) { return int32(std::floor(v + 0.5)); }

void AppendInt(tq7PAString& out, int32 v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", v);
  out.Append(buf);
}

}  // namespace

void FormatDistance(IUIString& ui, tq7Api::ITQ7UICustomization* nav, tq7PWString& out, uint32 metres,
                    int32 unitSystem) {
  if (nav) {
    tq7PWString value, unit;
    // A false result falls through to the built-in formats below.
    if (nav->FormatDistance(metres, 1, value, unit)) {
      out.Format(u"%s %s", value.GetString(), unit.GetString());
      return;
    }
  }
  const double m = double(metres);
  if (unitSystem == kMilesFeet) {
    const int32 feet = RoundPositive(m * 3.2808);
    // The switch to miles is made on the rounded feet: 297 m gives 974 feet, 298 m gives 978 and
    // is shown as 0.19 miles.
    if (feet > 974)
      out.Format(u"%.2f %s", m * 0.0006214, Word(ui, kMiles));
    else
      out.Format(u"%d %s", feet, Word(ui, kFeet));
    return;
  }
  if (unitSystem == kMilesYards) {
    int32 yards = RoundPositive(m * 1.0936);
    if (yards > 974) {
      const double miles = m * 0.0006214;
      const int32 whole = RoundPositive(miles);
      if (whole < 1000)
        out.Format(u"%.1f %s", miles, Word(ui, kMiles));
      else
        out.Format(u"%d %s", whole, Word(ui, kMiles));
      return;
    }
    // The step grows with the distance in metres: 120 m is 131 yards, shown as 150; 3 m is 3
    // yards, shown as 5; 2 m rounds to 0 and gives the empty text.
    const int32 step = metres >= 100 ? 50 : metres >= 10 ? 10 : 5;
    yards = RoundPositive(double(yards) / step) * step;
    if (yards == 0)
      out.Assign(u"");
    else
      out.Format(u"%d %s", yards, Word(ui, kYards));
    return;
  }
  if (metres >= 1000)
    out.Format(u"%.2f %s", m / 1000.0, Word(ui, kKilometres));
  else
    out.Format(u"%d %s", int32(metres), Word(ui, kMetres));
}

void FormatDuration(IUIString& ui, tq7PWString& out, uint32 seconds) {
  if (seconds == 0) {
    out.Assign(u"");
    return;
  }
  // The smaller remainder is cut, not rounded: 3725 seconds give 1 hour 2 minutes, and the last 5
  // seconds are dropped.
  if (seconds >= 3600)
    out.Format(u"%d %s %d %s", int32(seconds / 3600), Word(ui, kHours), int32(seconds % 3600 / 60),
               Word(ui, kMinutes));
  else
    out.Format(u"%d %s %d %s", int32(seconds / 60), Word(ui, kMinutes), int32(seconds % 60), Word(ui, kSeconds));
}

void AppendRatioNumber(tq7PAString& out, int32 r) {
  if (r <= 9999) {
    // An exact half goes down: 2450 gives 2400, 2451 gives 2500.
    AppendInt(out, (r / 100 + (r % 100 >= 51 ? 1 : 0)) * 100);
  } else if (r <= 99999) {
    AppendInt(out, r / 1000 + (r % 1000 >= 501 ? 1 : 0));
    out.Append(",000");
  } else if (r <= 999999) {
    AppendInt(out, r / 10000 + (r % 10000 >= 5001 ? 1 : 0));
    out.Append("0,000");
  } else if (r <= 9999999) {
    // Millions are cut to one decimal place: 2,560,000 becomes "2,500,000".
    AppendInt(out, r / 1000000);
    out.Append(",");
    AppendInt(out, r % 1000000 / 100000);
    out.Append("00,000");
  } else if (r <= 99999999) {
    AppendInt(out, r / 1000000);
    out.Append(",000,000");
  } else {
    AppendInt(out, r / 10000000);
    out.Append("0,000,000");
  }
}

bool GetScaleBarText(double mapScale, double density, int32 dpi, int32 unitSystem, bool noRatio, tq7PAString& out,
                     uint8& barPixels, int32 maxBarPixels) {
  // The negated comparison also catches NaN, which a plain mapScale <= 0 would let through.
  if (!(mapScale > 0) || !std::isfinite(mapScale)) {
    TQ7_ASSERT_TEXT(false, "false");
    return false;
  }
  // Without a density the ground length of the bar is unbounded.
  if (dpi <= 0) {
    TQ7_ASSERT_TEXT(false, "dpi > 0");
    return false;
  }
  const double u = 1.0 / mapScale;
  // Display pixels per metre, from 0.0254 m to the inch; L below is then the ground length in
  // metres that the longest allowed bar covers.
  const double p = dpi / 0.0254;
  const double maxPixels = maxBarPixels > 0 ? double(maxBarPixels) : 0.0;
  const double L = maxPixels * u / p;
  if (!std::isfinite(L)) {
    TQ7_ASSERT_TEXT(false, "false");
    return false;
  }
  double f = 1;
  const char* suffix = "m";
  if (unitSystem == kMetric) {
    if (L < 1)
      f = 0.01, suffix = "cm";
    else if (L < 1000)
      f = 1, suffix = "m";
    else
      f = 1000, suffix = "km";
  } else if (unitSystem == kMilesYards || unitSystem == kMilesFeet) {
    if (L < 1609.344)
      f = unitSystem == kMilesYards ? 0.9144 : 0.3048, suffix = unitSystem == kMilesYards ? "yd" : "ft";
    else
      f = 1609.344, suffix = "mi";
  }
  double n = L / f;
  int32 d = 0;
  // Brings n down to at most 10 and counts the powers of ten, so that the bar shows one leading
  // digit and zeros. With L = 250 m, n ends at 2.5 and d at 2, v is 200, and a 100 pixel limit
  // gives a bar of 80 pixels.
  while (n > 10) {
    n /= 10;
    ++d;
  }
  const double v = std::fmax(1.0, std::trunc(n)) * std::pow(10.0, d);
  const double bar = std::floor(p * f * v / u + 0.5);
  // The result is a uint8, so the length is clamped to 255 before the cast.
  const double limit = std::fmin(maxPixels, 255.0);
  barPixels = uint8(std::fmax(0.0, std::fmin(bar, limit)));
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.0f %s", std::floor(v + 0.5), suffix);
  out.Append(buf);
  if (!noRatio) {
    const double factor = density < 1.5 ? 1.0 : density < 2.0 ? 1.5 : 2.0;
    const double ratio = std::trunc(factor / mapScale);
    // Clamped first, because converting a double beyond the int32 range is undefined.
    const int32 r = ratio >= 2147483647.0 ? 2147483647 : int32(ratio);
    out.Append("  (1 : ");
    AppendRatioNumber(out, r);
    out.Append(")");
  }
  return true;
}

}  // namespace scene_texts

void CSceneMgr::FormatDistance(tq7PWString& out, uint32 metres, int32 unitSystem) {
  scene_texts::FormatDistance(*this, m_pNavInstructions, out, metres, unitSystem);
}

void CSceneMgr::FormatDuration(tq7PWString& out, uint32 seconds) { scene_texts::FormatDuration(*this, out, seconds); }

bool CSceneMgr::GetScaleBarText(int32 dpi, int32 unitSystem, bool noRatio, tq7PAString& out, uint8& barPixels,
                                int32 maxBarPixels) {
  const double density = GetRenderer() ? GetRenderer()->GetDensityFactor() : 1.0;
  return scene_texts::GetScaleBarText(m_dMapScale, density, dpi, unitSystem, noRatio, out, barPixels, maxBarPixels);
}
