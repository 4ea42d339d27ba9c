/*
 * Formats the numbers of the navigation screens, fits texts into rectangles and keeps the element
 * rectangles of the current layout. The formatting functions draw their strings, units and
 * separators from a text source, and the short overloads use the one registered for the process.
 * Fitting and wrapping depend only on a width measure, so they work with the renderer's font or
 * another implementation. The layout class needs SetLayout before the rectangles are filled in,
 * because a change of layout empties them; an empty rectangle means that the element is absent
 * from drawing, hit testing and size queries.
 */
#include "Engine/TQ7CommonUi/UILayoutRenderer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <cstring>
#include <string>

#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/Graphics/NavInstructions/TopLevelScreenServices.h"
#include "Engine/Navigation/NavigationInstruction.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"
#include "Platform/TQ7Time.h"
#include "Platform/Text/BidiParser.h"

namespace {

tq7PWString Text(const char* s) { return tq7PWString(s); }

// printf of one number with the decimal point of the language.
template <class... A>
tq7PWString Number(const TLanguageCode& language, const char* format, A... v) {
  tq7PAString t;
  t.FormatForLanguage(language, format, v...);
  return Text(t.GetString());
}

template <class... A>
tq7PWString Printf(const char* format, A... v) {
  // snprintf cuts at the buffer's size, so formats used here must stay below 48 characters.
  char b[48];
  std::snprintf(b, sizeof b, format, v...);
  return Text(b);
}

// Rounds toward zero for the non-negative values used here: 237 with step 25 gives 225.
int32 RoundDown(int32 v, int32 step) { return v - v % step; }

std::u16string U16(const tq7PWString& t) { return std::u16string(t.GetString(), t.GetLength()); }

// Finds needle in text without regard to case (ASCII letters folded).
size_t FindNoCase(const std::u16string& text, const std::u16string& needle) {
  if (needle.empty() || needle.size() > text.size()) return std::u16string::npos;
  auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
  for (size_t i = 0; i + needle.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && fold(text[i + k]) == fold(needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::u16string::npos;
}

// The host's separators: the decimal point (or comma) becomes the decimal
// separator, and digits left of it are grouped in threes.
void ApplySeparators(IUITextSource* source, tq7PWString& value) {
  // The decimal separator is replaced before grouping. With "," as decimal and "." as grouping,
  // "1234.5" becomes "1234,5" and then "1.234,5"; the other way round the new grouping dots would
  // be turned into commas.
  const tq7PWString decimal = source->GetDecimalSeparator();
  if (!decimal.IsEmpty()) {
    // The number may already carry a comma, put there by the number language.
    if (value.Find(u',') >= 0)
      value.ReplaceAll(u",", decimal.GetString());
    else
      value.ReplaceAll(u".", decimal.GetString());
  }
  const tq7PWString grouping = source->GetGroupingSeparator();
  if (grouping.IsEmpty()) return;
  std::u16string v = U16(value);
  size_t p = decimal.IsEmpty() ? v.find(u'.') : FindNoCase(v, U16(decimal));
  if (p == std::u16string::npos) p = v.size();
  const std::u16string g = U16(grouping);
  // Working from the right keeps the positions still to come valid: seven digits get a separator
  // at 4, then at 1. The test i > 3 keeps one from landing in front of the first digit.
  for (size_t i = p; i > 3; i -= 3) v.insert(i - 3, g);
  value = tq7PWString(v.c_str());
}

// Not owned: whoever registers a source must set null before destroying it.
IUITextSource*& Source() {
  static IUITextSource* source = nullptr;
  return source;
}

const char16_t kEllipsis[] = u"...";

// Besides white space this takes the left-to-right and right-to-left marks, which are invisible
// but would otherwise stop the trimming.
bool IsTrimmed(char16_t c) {
  return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == 0x200E || c == 0x200F;
}

std::u16string TrimmedLeft(const std::u16string& t) {
  size_t i = 0;
  while (i < t.size() && IsTrimmed(t[i])) ++i;
  return t.substr(i);
}

std::u16string TrimmedRight(const std::u16string& t) {
  size_t n = t.size();
  while (n > 0 && IsTrimmed(t[n - 1])) --n;
  return t.substr(0, n);
}

int32 Width(ITextWidth& widths, const std::u16string& t) {
  return t.empty() ? 0 : widths.GetTextWidth(t.c_str(), int32(t.size()));
}

// The engine renderer's current font.
class CRendererWidths : public ITextWidth {
 public:
  explicit CRendererWidths(IEngineRenderer* r) : m_renderer(r) {}
  int32 GetTextWidth(const wchar* text, int32 length) override {
    // Without a renderer texts measure 0, so they count as fitting and are neither cut nor
    // wrapped.
    return m_renderer ? m_renderer->GetTextWidth(text, length, nullptr, 1) : 0;
  }

 private:
  IEngineRenderer* m_renderer;
};

IEngineRenderer* EngineRenderer() { return CStaticData::Exists() ? CStaticData::GetRenderer() : nullptr; }

}  // namespace

void SetUITextSource(IUITextSource* source) { Source() = source; }
IUITextSource* GetUITextSource() { return Source(); }

void FormatDistance(IUITextSource* source, tq7PWString& value, tq7PWString& unit, uint32 metres, bool longRange,
                    bool upperUnit) {
  value = tq7PWString();
  unit = tq7PWString();
  if (!source || !source->HasTexts()) return;
  const int32 system = source->GetUnitSystem();
  const TLanguageCode language = source->GetNumberLanguage();
  if (system == 0) {
    // 23450 m shows as "23", or as "23.4" with longRange.
    const uint32 limit = longRange ? 100000 : 20000;
    if (metres >= limit) {
      value = Printf("%d", int32(metres / 1000));
      unit = source->GetUIString(239);
    } else if (metres >= 1000) {
      // The integer division drops the rest below 100 m before printf can round it up: 1999 m
      // shows as "1.9", not "2.0".
      value = Number(language, "%.1f", double((metres / 100) * 100) / 1000.0);
      unit = source->GetUIString(239);
    } else {
      const int32 d = int32(metres);
      // Steps grow with the distance and round down: 83 gives 80, 237 gives 225, 780 gives 750.
      value = Printf("%d", RoundDown(d, d >= 500 ? 50 : d >= 200 ? 25 : d >= 100 ? 10 : 5));
      unit = source->GetUIString(238);
    }
  } else {
    const double mi = metres * 0.0006214;
    const bool yards = system == 1;
    // Yards come straight from miles, feet by way of metres. 100 m is 109 yards, shown as 100, or
    // 328 feet, shown as 325.
    const double small = yards ? mi * 1760.0 : mi * 1609.3 * 3.2808;
    // Below lower the small unit takes over: under a quarter mile for yards, under a tenth for
    // feet.
    const double lower = yards ? 0.25 : 0.1, upper = longRange ? 100.0 : 20.0;
    if (mi >= upper) {
      value = Printf("%d", int32(mi));
      unit = source->GetUIString(241);
    } else if (mi >= 1.0) {
      // The cast truncates to tenths, as in the metric branch; below one mile the step is 0.05.
      value = Number(language, "%.1f", double(int64(mi / 0.1)) * 0.1);
      unit = source->GetUIString(241);
    } else if (mi >= lower) {
      value = Number(language, "%.2f", double(int64(mi / 0.05)) * 0.05);
      unit = source->GetUIString(241);
    } else {
      const int32 s = int32(small);
      value = Printf("%d", RoundDown(s, s >= 250 ? 25 : s >= 100 ? 10 : 5));
      unit = source->GetUIString(yards ? 240 : 242);
    }
  }
  if (upperUnit) unit.MakeUpper();
  ApplySeparators(source, value);
}

void FormatDistance(tq7PWString& value, tq7PWString& unit, uint32 metres, bool longRange, bool upperUnit) {
  FormatDistance(GetUITextSource(), value, unit, metres, longRange, upperUnit);
}

void FormatDuration(IUITextSource* source, tq7PWString& value, tq7PWString& unit, uint32 seconds, bool hoursFormat,
                    bool minutesOnly, bool upper) {
  value = tq7PWString();
  unit = tq7PWString();
  if (!source || !source->HasTexts()) return;
  // Zero has its own unit string, put in upper case whatever upper says.
  if (seconds == 0) {
    value = Text("0");
    unit = source->GetUIString(290);
    unit.MakeUpper();
    return;
  }
  uint32 s = seconds;
  // Long durations lose their odd seconds, shorter ones from 56 s on go down to a multiple of 5.
  // The branches below test the reduced s, not seconds: 659 becomes 600 and shows "10:00", while
  // 660 shows "0:11". 56 to 59 become 55 and so use the plain seconds form unless hoursFormat is
  // set.
  if (s > 600)
    s -= s % 60;
  else if (s >= 56)
    s -= s % 5;
  if (s > 600 || hoursFormat) {
    const int32 hours = int32(s / 3600);
    // 3725 s was reduced to 3720: 1 hour, and 62 - 60 = 2 minutes, giving "1:02".
    value = Printf("%d:%02d", hours, int32(s / 60) - 60 * hours);
    unit = source->GetUIString(699);
  } else if (s >= 56) {
    value = minutesOnly ? Printf("%d", int32(s / 60)) : Printf("%02d:%02d", int32(s / 60), int32(s % 60));
    unit = source->GetUIString(679);
  } else {
    value = Printf("%d", int32(s));
    unit = source->GetUIString(680);
  }
  if (upper) {
    value.MakeUpper();
    unit.MakeUpper();
  }
}

void FormatDuration(tq7PWString& value, tq7PWString& unit, uint32 seconds, bool hoursFormat, bool minutesOnly,
                    bool upper) {
  FormatDuration(GetUITextSource(), value, unit, seconds, hoursFormat, minutesOnly, upper);
}

void FormatSpeed(IUITextSource* source, tq7PWString& value, tq7PWString& unit,
                 tq7Api::INavigationInstruction* instruction) {
  if (!instruction || !source) return;
  const double speed = instruction->GetPositionSpeed();
  int32 v;
  if (source->GetUnitSystem() == 0) {
    // lround takes halves away from zero, independent of the current rounding mode.
    v = int32(std::lround(float(speed) * 3.6f));
    unit = source->GetUIString(244);
  } else {
    v = int32(std::lround(float(speed) * 2.237f));
    unit = source->GetUIString(243);
  }
  value = Printf("%d", v);
  unit.MakeUpper();
}

void FormatSpeed(tq7PWString& value, tq7PWString& unit, tq7Api::INavigationInstruction* instruction) {
  FormatSpeed(GetUITextSource(), value, unit, instruction);
}

int32 GetRemainingTravelTime(tq7Api::INavigationInstruction* instruction) {
  // The traffic delay (blocking events counted) of the route the screen
  // controller's navigation control guides along, which also gives the
  // time when the instruction has none.
  ITopLevelScreenServices* top = ITopLevelScreenServices::Instance();
  tq7Api::ITQ7CommonUiNavigation* navigation = top ? top->GetNavigation() : nullptr;
  int32 length = 0, time = 0, delay = 0;
  const bool own = navigation && navigation->GetRouteTotals(&length, &time, &delay, nullptr) == 1;
  if (!own) delay = 0;
  // The route's total time includes the delay, so it is taken out here and added back once at the
  // end. With time 1200 and delay 300 the base is 900 and the result 1200; an instruction
  // reporting 840 gives 1140.
  int32 base = 0;
  if (instruction && instruction->GetRemainingTravelTime() >= 1)
    base = instruction->GetRemainingTravelTime();
  else if (own)
    base = time - delay;
  return base + delay;
}

bool FormatArrivalTime(tq7Api::INavigationInstruction* instruction, tq7PWString& text, tq7PTime& time) {
  text = tq7PWString();
  time.SetNowLocal();
  // Time values count microseconds. The cast comes before the multiplication because 32 bits would
  // overflow beyond 2147 seconds.
  time.SetValue(time.GetValue() + int64(GetRemainingTravelTime(instruction)) * 1000000);
  TQ7SystemTime st;
  time.ToSystemTime(st);
  text = Printf("%d:%02d", int32(st.hour), int32(st.minute));
  return true;
}

bool FitTextWithEllipsis(ITextWidth& widths, tq7PWString& text, const recti& rect) {
  const int32 w = std::abs(rect.right - rect.left);
  const std::u16string whole = U16(text);
  if (whole.empty() || Width(widths, whole) <= w) return false;
  // The longest prefix that fits.
  size_t lo = 0, hi = whole.size();
  // Binary search that keeps a prefix of lo characters fitting, which relies on widths not
  // shrinking as text grows. mid is rounded up so that lo = mid makes progress when hi is lo + 1.
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    if (Width(widths, whole.substr(0, mid)) <= w)
      lo = mid;
    else
      hi = mid - 1;
  }
  if (lo < 4) {
    text = tq7PWString(kEllipsis);
    return true;
  }
  std::u16string cut = whole.substr(0, lo) + kEllipsis;
  // Characters before the "..." go while the whole is too wide; when none
  // is left, "..." stays alone.
  while (cut.size() > 3 && Width(widths, cut) > w) cut.erase(cut.size() - 4, 1);
  text = tq7PWString(cut.c_str());
  // size - 4 is the index of the last kept character, just before the three dots.
  if (cut.size() > 3) tq7PBidiParser::AppendCutDirectionMark(text, int32(cut.size() - 4));
  return true;
}

bool FitTextWithEllipsis(IEngineRenderer* renderer, tq7PWString& text, const recti& rect) {
  CRendererWidths widths(renderer);
  return FitTextWithEllipsis(widths, text, rect);
}

bool WrapTextToLines(ITextWidth& widths, std::vector<tq7PWString>* lines, const wchar* text, const wchar* separators,
                     const recti& rect, int32 maxLines) {
  const int32 w = std::abs(rect.right - rect.left);
  // These refusals come before clear(), so the caller's lines stay as they were.
  if (!lines || w == 0 || rect.bottom == rect.top) return false;
  lines->clear();
  const std::u16string all = text ? std::u16string(text) : std::u16string();
  const std::u16string seps = separators ? std::u16string(separators) : std::u16string();
  try {
    // A fitting text ignores the separators and becomes one trimmed line; a blank one gives no
    // line but still true.
    if (Width(widths, all) <= w) {
      const std::u16string one = TrimmedRight(TrimmedLeft(all));
      if (!one.empty()) lines->push_back(tq7PWString(one.c_str()));
      return true;
    }
    // Where not even "..." fits, the result is a single empty line.
    if (Width(widths, kEllipsis) > w) {
      lines->push_back(tq7PWString());
      return true;
    }
    std::u16string line;
    size_t pos = 0;
    while (pos < all.size()) {
      size_t end = all.size();
      // Once a single line is left, the word is the whole rest of the text, which is then cut to
      // the width if needed. That is why end is worked out anew after a line is pushed, even
      // though pos has not moved.
      if (int32(lines->size()) < maxLines - 1) {
        const size_t sep = all.find_first_of(seps, pos);
        // The separator stays at the end of its word, so a hyphen or space is kept when words are
        // joined.
        if (sep != std::u16string::npos) end = sep + 1;
      }
      std::u16string word = all.substr(pos, end - pos);
      const bool starts = line.empty();
      if (starts) {
        word = TrimmedLeft(word);
        // A word too wide for a line of its own is cut, and pos still moves past the whole of it.
        if (Width(widths, word) > w) {
          tq7PWString cut(word.c_str());
          FitTextWithEllipsis(widths, cut, rect);
          word = U16(cut);
        }
      }
      const std::u16string candidate = line + word;
      if (!starts && Width(widths, candidate) > w) {
        // The line as it was goes; the same word starts the next one.
        lines->push_back(tq7PWString(TrimmedRight(line).c_str()));
        line.clear();
        // The loop cannot hang here: line is now empty, so the repeated word counts as a start and
        // is accepted.
        continue;
      }
      line = candidate;
      pos = end;
    }
    lines->push_back(tq7PWString(line.c_str()));
  } catch (const std::bad_alloc&) {
    // Lines pushed before memory ran out remain in the vector.
    return false;
  }
  return true;
}

bool WrapTextToLines(std::vector<tq7PWString>* lines, const wchar* text, const wchar* separators, const recti& rect,
                     int32 maxLines) {
  CRendererWidths widths(EngineRenderer());
  return WrapTextToLines(widths, lines, text, separators, rect, maxLines);
}

void CUILayoutRenderer::SetLayout(int32 layout, int32 variant) {
  if (layout < eLTNone || layout > eLTRouteDescription) layout = eLTNone;
  if (layout == eLTStepByStep) variant = 0;
  // Rectangles belong to one layout. A change of variant alone keeps them, so the caller must set
  // those that differ.
  if (layout != m_layout) ClearElements();
  m_layout = layout;
  m_variant = variant;
}

void CUILayoutRenderer::SetElementRect(int32 element, int32 left, int32 top, int32 right, int32 bottom) {
  if (element < 0 || element >= kElementCount) return;
  const int32 r[4] = {left, top, right, bottom};
  std::memcpy(m_rects[element], r, sizeof r);
}

// Zeroed rectangles fail the right > left test of IsSet, which takes the elements out.
void CUILayoutRenderer::ClearElements() { std::memset(m_rects, 0, sizeof m_rects); }

int32 CUILayoutRenderer::HitTest(int32 x, int32 y) {
  // The map-screen control rectangle lies under the others.
  const vec2i p(x, y);
  // Where elements overlap, the one with the lowest index wins.
  for (int32 e = 0; e < kElementCount; ++e)
    if (e != kMapControl && IsSet(e) && Rect(e).Contains(p)) return e;
  return IsSet(kMapControl) && Rect(kMapControl).Contains(p) ? kMapControl : -1;
}

int32 CUILayoutRenderer::GetTopPanelHeight() {
  if (m_layout == eLTNone || !IsSet(kPanelBackground)) return 0;
  // This is the bottom edge, so space above the panel counts too: a panel from 10 to 90 gives 90.
  return m_rects[kPanelBackground][3];
}

bool CUILayoutRenderer::Draw() {
  if (!m_context || m_layout == eLTNone || !m_host) return false;
  bool ok = true;
  // The host is called before ok is tested, so one failing element does not keep the later ones
  // from being drawn.
  for (int32 e = 0; e < kElementCount; ++e)
    if (IsSet(e) && e != kMapControl) ok = m_host->DrawLayoutElement(m_layout, e, m_rects[e]) && ok;
  return ok;
}

void CUILayoutRenderer::GetRouteDescriptionPanelSize(int32& width, int32& height) {
  width = height = 0;
  if (m_layout != eLTRouteDescription) return;
  recti box;
  // The size is taken from the box around the set elements, without the map control, which is no
  // part of the strip.
  for (int32 e = 0; e < kElementCount; ++e)
    if (e != kMapControl && IsSet(e)) box.Union(Rect(e));
  width = box.Width();
  height = box.Height();
}

void CUILayoutRenderer::MoveRouteDescriptionPanel(int32 dx, int32 dy) {
  TQ7_ASSERT_TEXT(m_layout == eLTRouteDescription, "m_nCurrentLayout == eLTRouteDescription");
  if (m_layout != eLTRouteDescription) return;
  for (int32 e = 0; e < kElementCount; ++e) {
    if (e == kMapControl || !IsSet(e)) continue;
    // Opposite edges move by the same amount, so sizes hold and the elements remain set.
    m_rects[e][0] += dx, m_rects[e][2] += dx;
    m_rects[e][1] += dy, m_rects[e][3] += dy;
  }
}
