/*
 * Turns the XML descriptions of the instruction layer's items into pixel rectangles for the
 * current screen. LoadFromXML fills up to five reference layouts per item, in millimetres;
 * GetItemRect picks the closest one, scales it, ties it to a screen corner and caches the result
 * in the entry. The producer keeps one parsed prototype per file name, and the style list owns the
 * styles made from them. Host and margins are shared by all styles, so a host must be set before
 * any rectangle can be had, and a margin change makes the styles lay out anew.
 */
#include "Engine/UI/NavInstructionsDisplayStyle.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/System.h"

namespace cui {
namespace {
// The position in this table is the TMapItem value, so the order must follow the enum. The null
// slot is an item without a tag; MapItemFromTag skips it.
const char* const kTags[kMapItemCount] = {
    "EMIBubble", "EMIPushPinBubble", "EMIBubbleDriveTo", "EMIBubbleGoTo", "EMICompass", "EMIGpsArrow",
    "EMIDirectionArrow", "EMIDistanceToDirectionArrow", "EMIAutoZoomOff", "EMIRouteInstructionBgr",
    "EMIRouteInstruction", "EMINextInstructionBgr", "EMIPrevInstructionBgr", "EMITrafficSign",
    "EMIDistanceToTrafficSign", "EMITrafficInstruction", "EMILaneInformationBgr", "EMILaneInformation",
    "EMINextStreetBgr", "EMINextStreetName", "EMIEmptySpace", "EMISignPostBgr", "EMISignPostBgrWhenTraffic",
    "EMINextTurn", "EMIDistanceToNextTurn", "EMINextTurnMute", "EMIStatusText", "EMIArrivalTimeBgr",
    "EMIArrivalTime", "EMIDistanceBgr", "EMIDistance", "EMIDistanceBgrMax", "EMIDistanceMax", "EMISpeedAlarmBgr",
    "EMIStatusTextBgr", "EMICurrentStreetName", "EMICurrentStreetBgr", "EMITrafficIncident",
    "EMINextStreetNameWhenTraffic", "EMIDistanceToTrafficIncident", "EMIUnitsToTrafficIncident",
    "EMITrafficDelay", "EMIMenu", nullptr, "EMIRouteInstructions", "EMILeftArrow", "EMIRightArrow",
    "EMIDemoModePanel"};
}  // namespace

const char* MapItemTag(int32 item) { return item >= 0 && item < kMapItemCount ? kTags[item] : nullptr; }

// The comparison is exact and case-sensitive. The tag must not be null, as it goes straight to
// strcmp.
TMapItem MapItemFromTag(const char* tag) {
  for (int32 i = 0; i < kMapItemCount; ++i)
    if (kTags[i] && std::strcmp(kTags[i], tag) == 0) return TMapItem(i);
  return EMINone;
}
}  // namespace cui

namespace {

INavInstructionsHost* g_host = nullptr;
int32 g_margins[4] = {0, 0, 0, 0};  // top, bottom, left, right
CDisplayStyleProducer* g_producer = nullptr;

// The two shares add up to 1. They are the parts of the reference screen's width that GetItemRect
// gives to the two map views while the AR view is on.
const double kMainShare = 0.6674539442607463;
const double kOtherShare = 0.3325460557392537;

double Dpi() { return g_host ? g_host->GetScreenDpi() : 0.0; }

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
double RoundAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

// Converting NaN or an out-of-range double to an integer is undefined in C++, so NaN becomes 0 and
// the rest is clamped before the cast.
int32 ToInt(double v) {
  if (!(v == v)) return 0;
  if (v <= double(INT_MIN)) return INT_MIN;
  if (v >= double(INT_MAX)) return INT_MAX;
  return int32(v);
}

// A name that stands as an attribute of its own: not the tail of a longer
// name ("y" is not found inside "yArrowPoint").
const char* FindAttribute(const char* text, const char* name) {
  const size_t n = std::strlen(name);
  for (const char* p = std::strstr(text, name); p; p = std::strstr(p + 1, name)) {
    // The cast to uint8 keeps bytes above 127 from reaching isalnum as negative values. At the end
    // of the text p[n] is the terminator, which is not alphanumeric, so a name standing last still
    // matches.
    const bool startOk = p == text || !std::isalnum(uint8(p[-1]));
    const bool endOk = !std::isalnum(uint8(p[n]));
    if (startOk && endOk) return p + n;
  }
  return nullptr;
}

}  // namespace

// Rounds to whole pixels: 5 mm at 160 dpi is 31.5 before rounding down from 31.496, so 31. Without
// a host, or below 1 dpi, every length is 10 pixels.
int32 MmToPixels(double mm) {
  const double dpi = Dpi();
  if (dpi < 1) return 10;
  return ToInt(RoundAway(mm * dpi / 25.4));
}

CNavInstructionsDisplayStyle::CNavInstructionsDisplayStyle(int32 id, const wchar* fileName,
                                                           CNavInstructionsDisplayStyle* alternate)
    : m_pAlternate(alternate), m_id(id), m_fileName(fileName ? fileName : u"") {}

// Messages collect in one string, parted by spaces, and each is cut to the buffer. ParseLine
// notices a new problem by the growth of this string, so a message must never be empty.
void CNavInstructionsDisplayStyle::AddProblem(const char* format, const char* arg) {
  char text[160];
  std::snprintf(text, sizeof text, format, arg);
  if (!m_problems.IsEmpty()) m_problems.Append(" ");
  m_problems.Append(text);
}

// Fails only when the name is empty or the file cannot be opened. Problems in the content are
// logged and the usable entries kept, so true does not mean that each item has a layout.
bool CNavInstructionsDisplayStyle::LoadFromXML() {
  if (m_fileName.IsEmpty()) return false;
  tq7PWString path;
  tq7PSystem::GetAppResBasePath(path, tq7PSystem::EResourceType(0), false);
  path.Append(u"Data/Res/");
  path.Append(m_fileName.GetString());
  tq7PBinFile file;
  if (file.Open(path, 2, 0, 0) != 1) {
    TQ7_LOG(TQ7_LOG_WARNING, "XML file cannot be loaded (path: %s)", tq7PAString(path).GetString());
    return false;
  }
  // The parser's state between lines: the open item (-1 for none) and its next free entry.
  int32 item = -1, entry = 0;
  bool failed = false;
  tq7PAString line;
  while (file.ReadLine(line)) ParseLine(line, item, entry, failed);
  if (failed)
    TQ7_LOG(TQ7_LOG_WARNING, "%s (problems found at %s)", tq7PAString(m_fileName).GetString(),
            m_problems.GetString());
  file.Close();
  return true;
}

// Works line by line: the opening tag, each resolution and the closing tag need lines of their
// own, since at most one of them is taken from a line. After an unknown tag item stays -1, so the
// resolutions under it are skipped.
void CNavInstructionsDisplayStyle::ParseLine(const tq7PAString& line, int32& item, int32& entry, bool& failed) {
  const char* text = line.GetString();
  if (item < 0) {
    const char* open = std::strstr(text, "<EMI");
    if (!open) return;
    const char* start = open + 1;
    const char* end = std::strchr(start, '>');
    tq7PAString tag;
    // "<EMIMenu>" yields "EMIMenu"; without a closing bracket the rest of the line is taken as the
    // tag.
    tag.AppendMid(start, 0, end ? int32(end - start) : int32(std::strlen(start)));
    const cui::TMapItem found = cui::MapItemFromTag(tag.GetString());
    if (found == cui::EMINone) {
      AddProblem("Instruction type cannot be recognized (%s)", tag.GetString());
      failed = true;
      return;
    }
    item = found;
    entry = 0;
    return;
  }
  const char* resolution = std::strstr(text, "resolution");
  if (resolution) {
    if (entry >= kEntries) {
      // The item holds five entries; a further line is not kept.
      AddProblem("Too many resolutions (%s)", cui::MapItemTag(item));
      failed = true;
      return;
    }
    TResolutionEntry e;
    // ParseResolution returns no status, so a longer problem text is the sign of a bad attribute.
    // Such an entry is still kept, with 0 in the bad field, as long as its reference size is
    // positive.
    const uint32 before = m_problems.GetLength();
    ParseResolution(resolution + std::strlen("resolution"), e);
    if (m_problems.GetLength() != before) failed = true;
    if (e.screenWidth <= 0 || e.screenHeight <= 0) {
      // No reference size to scale from or compare aspects with.
      AddProblem("Reference size missing (%s)", cui::MapItemTag(item));
      failed = true;
      return;
    }
    // A set item marks the entry as used. Entries are filled without gaps because the search for
    // the closest one stops at the first -1.
    e.item = item;
    m_entries[item][entry++] = e;
    return;
  }
  if (std::strstr(text, "</EMI")) item = -1;
}

// Reads the number between the next two double quotes after the name. strtol stops at the first
// character that is no digit, so "12mm" gives 12 and "abc" gives 0, both reported as read. An
// absent optional attribute is silent, but one without quotes is recorded as a problem.
bool CNavInstructionsDisplayStyle::ReadAttribute(const char* text, const char* name, bool required, int32& value) {
  value = 0;
  const char* p = FindAttribute(text, name);
  if (!p) {
    if (required) AddProblem("Tag not found (%s)", name);
    return false;
  }
  const char* q1 = std::strchr(p, '"');
  const char* q2 = q1 ? std::strchr(q1 + 1, '"') : nullptr;
  if (!q2) {
    AddProblem("Value cannot be recognized (%s)", name);
    return false;
  }
  value = int32(std::strtol(q1 + 1, nullptr, 10));
  return true;
}

void CNavInstructionsDisplayStyle::ParseResolution(const char* text, TResolutionEntry& e) {
  // Millimetres are written in tenths.
  struct {
    const char* name;
    double* mm;
    // Each row sets either mm or plain, never both: the loop writes through plain whenever mm is
    // null.
    int32* plain;
    bool required;
  } const fields[] = {
      {"screenWidth", &e.screenWidth, nullptr, true}, {"screenHeight", &e.screenHeight, nullptr, true},
      {"corner", nullptr, &e.corner, true},           {"x", &e.x, nullptr, true},
      {"y", &e.y, nullptr, true},                     {"width", &e.width, nullptr, true},
      {"height", &e.height, nullptr, true},           {"keepRatio", nullptr, &e.keepRatio, true},
      {"font", &e.font, nullptr, false},              {"yArrowPoint", nullptr, &e.yArrowPoint, false},
  };
  for (const auto& f : fields) {
    int32 v = 0;
    ReadAttribute(text, f.name, f.required, v);
    // A written 1520 becomes 152.0 mm. Attributes that could not be read arrive here as 0.
    if (f.mm) *f.mm = v / 10.0;
    else *f.plain = v;
  }
}

// Looks for the entry with the nearest aspect ratio, then the nearest size. For a 100 x 50 mm
// screen, a 60 x 30 entry is taken first (aspect difference 0, 20 mm and 40 mm off), then replaced
// by a 90 x 45 one (also 0, but 5 mm and 10 mm off). Returns 0 when nothing was chosen, so the
// caller must check that entry 0 is in use.
int32 CNavInstructionsDisplayStyle::GetClosestResolutionIndex(cui::TMapItem item, int32 width, int32 height) {
  if (item < 0 || item >= cui::kMapItemCount) return -1;
  const double d = Dpi();
  const double widthMm = width / d * 25.4, heightMm = height / d * 25.4;
  const double aspect = widthMm / heightMm;
  double bestDiff = 1000.0, bestW = 1000.0, bestH = 1000.0;
  int32 result = 0;
  for (int32 i = 0; i < kEntries; ++i) {
    const TResolutionEntry& e = m_entries[item][i];
    if (e.item == -1) break;
    const double diff = std::fabs(aspect - e.screenWidth / e.screenHeight);
    // Equality is let through so that entries of the same aspect can still compete on size.
    if (diff <= bestDiff) {
      // Differences count in whole millimetres: 5.9 and 5.1 are both 5, and on such a tie in both
      // directions the earlier entry stays.
      const double dh = std::trunc(std::fabs(e.screenHeight - heightMm));
      const double dw = std::trunc(std::fabs(e.screenWidth - widthMm));
      if (dh < bestH || dw < bestW) {
        result = i;
        bestDiff = diff;
        bestH = dh;
        bestW = dw;
      }
    }
  }
  const TResolutionEntry& c = m_entries[item][result];
  TQ7_LOG(TQ7_LOG_INFO, "Best fit for resolution %dx%d is %dx%d", ToInt(widthMm * 10), ToInt(heightMm * 10),
          ToInt(c.screenWidth * 10), ToInt(c.screenHeight * 10));
  return result;
}

// Only the pixel results are dropped; the parsed millimetres stay. The size of -1 matches no
// screen, so the next GetItemRect starts afresh.
void CNavInstructionsDisplayStyle::ClearCache() {
  for (int32 i = 0; i < cui::kMapItemCount; ++i)
    for (int32 k = 0; k < kEntries; ++k) m_entries[i][k].valid = false;
  m_chosen = -1;
  m_chosenSize[0] = m_chosenSize[1] = -1;
}

void CNavInstructionsDisplayStyle::ResetCachedLayout() {
  // The walk covers the alternates too and ends at a style that is linked to itself.
  for (CNavInstructionsDisplayStyle* s = this; s; s = s->m_pAlternate == s ? nullptr : s->m_pAlternate)
    s->ClearCache();
}

void CNavInstructionsDisplayStyle::ResetScreenSize() {
  // Negative sizes make GetItemRect ask the host again; otherwise it keeps the known size while
  // the margins are unchanged.
  for (CNavInstructionsDisplayStyle* s = this; s; s = s->m_pAlternate == s ? nullptr : s->m_pAlternate)
    for (int32& v : s->m_layoutSize) v = -1;
}

void CNavInstructionsDisplayStyle::CopyEntriesFrom(const CNavInstructionsDisplayStyle& other) {
  // Cached rectangles and their valid flags are copied along, which is why Produce resets the
  // layout of a copy.
  std::memcpy(static_cast<void*>(m_entries), other.m_entries, sizeof m_entries);
}

// Returns false without a host, for an invalid item or for a screen with no extent. An item that
// has no entry succeeds with an empty rectangle. The record is also an input: its left and top
// survive when the corner is not 1 to 4.
bool CNavInstructionsDisplayStyle::GetItemRect(cui::TMapItem item, CMapService* mapService, TItemLayout& record) {
  if (!g_host || item < 0 || item >= cui::kMapItemCount) return false;
  int32 margins[4];
  CNavInstructionsOrganizer::GetMargins(margins);
  const bool ar = g_host->IsARViewOn();
  CNavInstructionsDisplayStyle* s = this;
  // In AR view this steps on to the alternate style, which fetches its own sizes on the next pass;
  // a style without an alternate serves both views.
  for (;;) {
    const bool unset = s->m_layoutSize[0] < 0 || s->m_layoutSize[1] < 0 || s->m_layoutSize[2] < 0 ||
                       s->m_layoutSize[3] < 0;
    if (unset || std::memcmp(margins, s->m_margins, sizeof margins) != 0) {
      g_host->GetLayoutViewSize(s->m_layoutSize[0], s->m_layoutSize[1]);
      g_host->GetScreenSize(s->m_layoutSize[2], s->m_layoutSize[3]);
    }
    if (s->m_layoutSize[2] == 0 || s->m_layoutSize[3] == 0) return false;
    record.screenWidth = s->m_layoutSize[2];
    record.screenHeight = s->m_layoutSize[3];
    if (ar && s->m_pAlternate && s->m_pAlternate != s) {
      s = s->m_pAlternate;
      continue;
    }
    break;
  }
  const int32 sw = record.screenWidth, sh = record.screenHeight;
  if (s->m_entries[item][0].item == -1) {
    record.left = record.top = record.right = record.bottom = record.fontSize = 0;
    return true;
  }
  // Cached rectangles hold for one screen size and one set of margins. The margins are stored only
  // now, because the test in the loop above needs the old ones to notice a change.
  if (sw != s->m_chosenSize[0] || sh != s->m_chosenSize[1] || std::memcmp(margins, s->m_margins, sizeof margins)) {
    s->ClearCache();
    std::memcpy(s->m_margins, margins, sizeof margins);
  }
  // In AR view the index chosen last is reused, so the items share one reference screen. An item
  // with fewer entries falls back to entry 0, which was found in use above.
  int32 index = ar && s->m_chosen >= 0 ? s->m_chosen : s->GetClosestResolutionIndex(item, sw, sh);
  if (index < 0 || index >= kEntries || s->m_entries[item][index].item == -1) index = 0;
  TResolutionEntry& e = s->m_entries[item][index];
  record.fontSize = MmToPixels(e.font);
  record.yArrowPoint = e.yArrowPoint;
  if (e.valid) {
    record.left = e.left, record.top = e.top, record.right = e.right, record.bottom = e.bottom;
    record.fontSize = e.fontSize;
    return true;
  }
  // A 100 x 50 mm reference at 254 dpi is 1000 x 500 pixels; on a 1200 x 600 screen both factors
  // are 1.2, and a 20 mm wide item grows from 200 to 240 pixels.
  const int32 refW = MmToPixels(e.screenWidth), refH = MmToPixels(e.screenHeight);
  double sx = double(sw) / (refW > 0 ? refW : 1), sy = double(sh) / (refH > 0 ? refH : 1);
  double xMm = e.x;
  bool offScreen = false;
  if (ar) {
    // The factor becomes that of this map view alone. If the main view takes 400 of 1200 pixels,
    // sx is multiplied by 0.3333 and divided by 0.3325 below, so it hardly changes.
    sx *= double(g_host->GetMapServiceViewWidth(mapService)) / double(sw);
    const bool menuShown = g_host->IsMenuFlagSet();
    if (g_host->IsMainMapService(mapService)) {
      // Corners 2 and 4 measure x from the right edge. On a 100 mm wide reference, x = 70 becomes
      // about 3.3 mm within the view.
      if (e.corner == 2 || e.corner == 4) xMm -= kMainShare * e.screenWidth;
      sx /= kOtherShare;
      if (item == cui::EMIMenu && !menuShown) offScreen = true;
    } else {
      sx /= kMainShare;
      if ((e.corner == 1 || e.corner == 3) && (item != cui::EMIMenu || menuShown)) xMm -= kOtherShare * e.screenWidth;
    }
  }
  double w = MmToPixels(e.width), h = MmToPixels(e.height), x = MmToPixels(xMm), y = MmToPixels(e.y);
  // With keepRatio 0 to 2 this throws left far outside the screen, from whichever corner it is
  // measured, and the range check below then empties the rectangle.
  if (offScreen) x = -2147483648.0;
  // Mode 2 scales everything by the height factor, so the item keeps its shape. Modes 1 and 0
  // scale each axis by its own factor and differ in rounding: 25 pixels x 1.5 give 38 in mode 1
  // and 37 in mode 0. Any other value leaves the size unscaled and the offset 0.
  switch (e.keepRatio) {
    case 2: w *= sy, h *= sy, x *= sy, y *= sy; break;
    case 1: w = RoundAway(w * sx), x = RoundAway(x * sx), h = RoundAway(h * sy), y = RoundAway(y * sy); break;
    case 0: w = std::trunc(w * sx), x = std::trunc(x * sx), h = std::trunc(h * sy), y = std::trunc(y * sy); break;
    default: x = y = 0; break;
  }
  // Sizes come from the file: the sums are made wide and clamped to int32.
  const int64 W = ToInt(w), H = ToInt(h), X = ToInt(x), Y = ToInt(y);
  int64 left = record.left, top = record.top;
  // Corners 1 to 4 are top left, top right, bottom left and bottom right, with the offset counted
  // inwards from there. For corner 2 on a 1200 wide screen, X = 10, W = 240 and a right margin of
  // 20 give left = 930.
  switch (e.corner) {
    case 1: left = X + margins[2], top = Y + margins[0]; break;
    case 2: left = sw - (X + W) - margins[3], top = Y + margins[0]; break;
    case 3: left = X + margins[2], top = sh - (Y + H) - margins[1]; break;
    case 4: left = sw - (X + W) - margins[3], top = sh - (Y + H) - margins[1]; break;
    default: break;
  }
  int64 right = left + W, bottom = top + H;
  const double dpi = Dpi();
  if (dpi > 0 && e.font > 0 && e.height > 0) {
    const double heightMm = double(bottom - top) / dpi * 25.4;
    // The font follows the height the item really got: a 4 mm font in a 10 mm item that came out
    // 12 mm high becomes 4.8 mm.
    if (heightMm != e.height) record.fontSize = MmToPixels(e.font * heightMm / e.height);
  }
  // Only the left edge decides, and left == sw still passes. The bubble and the GPS arrow may lie
  // outside.
  if (item != cui::EMIBubble && item != cui::EMIGpsArrow && (left < 0 || left > sw)) {
    left = top = right = bottom = 0;
    record.fontSize = 0;
  }
  if (bottom > sh) bottom -= int64(margins[0]) + margins[1];
  if (item == cui::EMIAutoZoomOff && !ar) {
    const int64 zoomBottom = g_host->GetAutoZoomOffBottom(sh);
    // Moves the item as a whole to the bottom edge the host names. The top must be shifted first,
    // while bottom still holds the old value.
    top += zoomBottom - bottom;
    bottom = zoomBottom;
  }
  record.left = ToInt(double(left));
  record.top = ToInt(double(top));
  record.right = ToInt(double(right));
  record.bottom = ToInt(double(bottom));
  e.valid = true;
  e.left = record.left, e.top = record.top, e.right = record.right, e.bottom = record.bottom;
  e.fontSize = record.fontSize;
  // Storing the size keeps the next item's call from clearing the rectangle just cached.
  s->m_chosenSize[0] = sw;
  s->m_chosenSize[1] = sh;
  s->m_chosen = index;
  return true;
}

CDisplayStyleProducer* CDisplayStyleProducer::Instance() {
  if (!g_producer) g_producer = new CDisplayStyleProducer();
  return g_producer;
}

void CDisplayStyleProducer::Release() {
  delete g_producer;
  g_producer = nullptr;
}

CDisplayStyleProducer::~CDisplayStyleProducer() {
  for (uint32 i = 0; i < m_prototypes.size(); ++i) delete m_prototypes[i];
}

// The caller owns the returned style. Id and alternate belong to each copy, while the parsed
// entries come from the prototype if the file was loaded before. A null name counts as empty,
// which LoadFromXML rejects.
CNavInstructionsDisplayStyle* CDisplayStyleProducer::Produce(int32 id, const wchar* fileName,
                                                             CNavInstructionsDisplayStyle* alternate) {
  const tq7PWString name(fileName ? fileName : u"");
  for (uint32 i = 0; i < m_prototypes.size(); ++i) {
    if (TQ7StrCmp(m_prototypes[i]->GetFileName().GetString(), name.GetString()) != 0) continue;
    CNavInstructionsDisplayStyle* s = new CNavInstructionsDisplayStyle(id, name.GetString(), alternate);
    if (!s) return nullptr;
    s->CopyEntriesFrom(*m_prototypes[i]);
    s->ResetCachedLayout();
    s->ResetScreenSize();
    return s;
  }
  CNavInstructionsDisplayStyle* s = new CNavInstructionsDisplayStyle(id, name.GetString(), alternate);
  if (!s) return nullptr;
  if (!s->LoadFromXML()) {
    delete s;
    return nullptr;
  }
  // The prototype is a separate object because the style list deletes its styles while the
  // producer keeps prototypes until Release. If it cannot be made, the style is still returned and
  // the file is parsed again next time.
  CNavInstructionsDisplayStyle* proto = new CNavInstructionsDisplayStyle(id, name.GetString(), nullptr);
  if (proto) {
    proto->CopyEntriesFrom(*s);
    m_prototypes.push_back(proto);
  }
  return s;
}

CNavInstructionsStyleList* CNavInstructionsStyleList::Create() { return new CNavInstructionsStyleList(); }

// A null alternateFileName means no alternate; a named one that cannot be loaded makes the whole
// call fail. On success the list owns both styles.
bool CNavInstructionsStyleList::Add(int32 id, const wchar* fileName, const wchar* alternateFileName) {
  if (m_count >= kMaxStyles) return false;
  CDisplayStyleProducer* producer = CDisplayStyleProducer::Instance();
  if (!producer) return false;
  CNavInstructionsDisplayStyle* alternate = nullptr;
  if (alternateFileName) {
    alternate = producer->Produce(-1, alternateFileName, nullptr);
    if (!alternate) return false;
  }
  CNavInstructionsDisplayStyle* s = producer->Produce(id, fileName, alternate);
  if (!s) {
    // Produce does not take over the alternate when it fails, so it is freed here.
    delete alternate;
    return false;
  }
  m_styles[m_count++] = s;
  return true;
}

CNavInstructionsDisplayStyle* CNavInstructionsStyleList::FindById(int32 id) {
  for (int32 i = 0; i < m_count; ++i)
    if (m_styles[i]->GetId() == id) return m_styles[i];
  return nullptr;
}

// Ends the life of the list itself, so it must come from Create and not be used afterwards.
void CNavInstructionsStyleList::Destroy() {
  for (int32 i = 0; i < m_count; ++i) {
    CNavInstructionsDisplayStyle* a = m_styles[i]->GetAlternate();
    while (a && a != m_styles[i]) {
      // The next link is read before the delete; a self-link or a way back to the main style ends
      // the walk, so nothing is deleted twice.
      CNavInstructionsDisplayStyle* next = a->GetAlternate() == a ? nullptr : a->GetAlternate();
      delete a;
      a = next;
    }
    delete m_styles[i];
  }
  delete this;
}

void CNavInstructionsStyleList::ResetCachedLayout() {
  for (int32 i = 0; i < m_count; ++i) m_styles[i]->ResetCachedLayout();
}

void CNavInstructionsStyleList::ResetScreenSize() {
  for (int32 i = 0; i < m_count; ++i) m_styles[i]->ResetScreenSize();
}

// The host is borrowed and never deleted here.
void CNavInstructionsOrganizer::SetHost(INavInstructionsHost* host) { g_host = host; }
INavInstructionsHost* CNavInstructionsOrganizer::GetHost() { return g_host; }

namespace {
void MarginChanged(bool refit) {
  // Without a host the new margin is stored all the same and counts once one is set.
  if (!g_host) return;
  g_host->RelayoutInstructionLayer();
  if (g_host->MainMapShowsRoutes()) g_host->UpdateRoutesOnTheMap();
  if (refit) g_host->RefitMap();
}
void SetMargin(int32 index, int32 v) {
  if (g_margins[index] == v) return;
  g_margins[index] = v;
  MarginChanged(false);
}
}  // namespace

// Unlike the other margins, the top one has no check for an unchanged value and also refits the
// map.
void CNavInstructionsOrganizer::SetTopMargin(int32 v) {
  g_margins[0] = v;
  MarginChanged(true);
}
void CNavInstructionsOrganizer::SetBottomMargin(int32 v) { SetMargin(1, v); }
void CNavInstructionsOrganizer::SetLeftMargin(int32 v) { SetMargin(2, v); }
void CNavInstructionsOrganizer::SetRightMargin(int32 v) { SetMargin(3, v); }
int32 CNavInstructionsOrganizer::GetTopMargin() { return g_margins[0]; }
void CNavInstructionsOrganizer::GetMargins(int32 out[4]) { std::memcpy(out, g_margins, sizeof g_margins); }

void CNavInstructionsOrganizer::ZoomToRoutes() {
  // Routes that already fit are left alone, so the map is updated only when they are shown and do
  // not fit.
  if (!g_host || !g_host->MainMapShowsRoutes() || !g_host->RoutesFit()) return;
  TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsOrganizer::ZoomToRoutes(): commonUI->UpdateRoutesOnTheMap()");
  g_host->UpdateRoutesOnTheMap();
}
