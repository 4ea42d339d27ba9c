/*
 * Draws a signpost board, or a row of lane arrows when lanes are set, into a bitmap or a texture.
 * Render lays the board out when m_measuredWidth is zero: Layout groups the items into rows and
 * picks a text height, after which DrawBoard shares out the spare height and DrawRow paints the
 * rows. The measuring methods store their results in m_rows and m_textHeight, so heights must be
 * measured before widths, and both before drawing. MakeTexture renders twice, first to learn how
 * wide the board needs to be and then into a bitmap of texture size.
 */
#include "Engine/Navigation/SignpostIcon.h"

#include <cmath>
#include <cstring>

#include "Engine/Navigation/GuidancePieces.h"
#include "Engine/Navigation/MapServiceStyle.h"
#include "Icon/IconService.h"
#include "Platform/StrOps.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Text/BidiParser.h"
#include "Platform/Text/FontRenderer.h"

namespace {

const uint32 kPictograms[16] = {8073, 8074, 8111, 8076, 8058, 8109, 8057, 8022,
                                8027, 8098, 8063, 8050, 8078, 8085, 8048, 8110};

inline int32 Max(int32 a, int32 b) { return a > b ? a : b; }
inline int32 Min(int32 a, int32 b) { return a < b ? a : b; }

}  // namespace

// The service is taken once, at construction. While it is null, Render returns -11.
CSignpostIcon::CSignpostIcon() { m_pService = tq7Api::Icon::InstalledService(); }

// A texture id of -1 means that none is held. The texture goes back to the host that made it, so
// that host must outlive the icon.
CSignpostIcon::~CSignpostIcon() {
  if (m_pHost && m_texture != -1) {
    uint32 id = uint32(m_texture);
    m_pHost->DeleteTexture(id);
  }
}

// Takes over the other icon's signpost, service and lanes, while fonts, sizes and texture stay
// this icon's own. Nothing changes when ToSignpostIcon gives null or the source is this icon.
void CSignpostIcon::CopyFrom(const tq7Api::IIcon& other) {
  CSignpostIcon* source = tq7Api::IIconBase::ToSignpostIcon(&other);
  if (!source || source == this) return;
  m_pSignpost = source->m_pSignpost;
  m_pService = source->m_pService;
  SetLanes(source->m_pLanes, source->m_lanesSignature);
  m_cache[0] = source->m_cache[0];
  m_cache[1] = source->m_cache[1];
}

void CSignpostIcon::SetLanes(const CLaneDetailsRecord* lanes, uint64 signature) {
  // True only when the icon switches between signpost and lanes. A change from one lane record to
  // another is noticed later, by the signature test in MakeLanesTexture.
  if ((lanes != nullptr) != (m_pLanes != nullptr)) {
    // The texture of the other picture is not this one's.
    m_cache[0] = m_cache[1] = 0xFFFFFFFFu;
    // A drawn lane texture is at least one pixel wide, so a zero size can match no request and
    // forces a new drawing.
    m_lanesDrawnSize = tq7Api::TSize{0, 0};
  }
  m_pLanes = lanes;
  m_lanesSignature = signature;
  m_laneRow.SetLanes(lanes);
  m_laneRow.SetLanesSignature(signature);
}

// Copies the finished layout as well, including rows, text height and measured width, so the copy
// can draw without laying out again as long as the measured width is not zero.
tq7Api::IIcon* CSignpostIcon::Clone() const {
  CSignpostIcon* copy = new CSignpostIcon();
  copy->m_pSignpost = m_pSignpost;
  copy->m_pService = m_pService;
  copy->m_pFonts = m_pFonts;
  copy->m_cache[0] = m_cache[0];
  copy->m_cache[1] = m_cache[1];
  copy->m_iconSize = m_iconSize;
  copy->m_mainHeight = m_mainHeight;
  copy->m_smallHeight = m_smallHeight;
  copy->m_textHeight = m_textHeight;
  copy->m_dpi = m_dpi;
  copy->m_frame = m_frame;
  copy->m_setMain = m_setMain;
  copy->m_setSmall = m_setSmall;
  copy->m_setFrame = m_setFrame;
  copy->m_measuredWidth = m_measuredWidth;
  copy->m_rows = m_rows;
  copy->m_textForm = m_textForm;
  copy->m_rounded = m_rounded;
  copy->m_maxRows = m_maxRows;
  copy->m_frameColour = m_frameColour;
  copy->m_noFrame = m_noFrame;
  copy->SetLanes(m_pLanes, m_lanesSignature);
  return copy;  // the texture stays with this icon
}

// Forgets the texture without asking the host to delete it. The id of -1 makes both the signpost
// and the lanes path of MakeTexture draw again.
int32 CSignpostIcon::ResetGLResources() {
  m_texture = -1;
  m_cache[0] = m_cache[1] = 0xFFFFFFFFu;
  return 1;
}

// A height of zero lets Render choose one from the dots per inch. A maximum of 0 rows still gives
// one row, because Layout raises it. Clearing the measured width makes the next Render lay the
// board out with the new values.
void CSignpostIcon::SetTextHeights(uint32 mainHeight, uint32 smallHeight, uint8 maximumRows) {
  m_setMain = mainHeight;
  m_setSmall = smallHeight;
  m_maxRows = maximumRows;
  m_measuredWidth = 0;
}

// A size of zero with a frame wanted means the default of Render, which is doubled for rounded
// corners; a size given here is used as it is.
void CSignpostIcon::SetFrame(uint32 size, bool rounded, bool noFrame) {
  m_noFrame = noFrame;
  m_rounded = rounded;
  m_setFrame = noFrame ? 0 : size;
  m_measuredWidth = 0;
}

// Codes 1 to 16 index the table from zero, so 1 gives 8073 and 16 gives 8110. Other values, 0 and
// negative ones included, take the default picture.
uint32 CSignpostIcon::PictogramPicture(int32 valueB) {
  return valueB >= 1 && valueB <= 16 ? kPictograms[valueB - 1] : uint32(kDefaultPictogram);
}

// Rounds to pixels and then adds 2, so even tiny lengths stay visible as a step or gap. At 160
// dots per inch 2.5 mm is 15.7, rounded to 16, and the result is 18; 0.5 mm gives 5.
int32 CSignpostIcon::Mm(float millimetres) const {
  return int32(std::lround(double(m_dpi) * millimetres / 25.4)) + 2;
}
int32 CSignpostIcon::Pad() const { return Mm(0.5f); }

// Distance from the board's edge to its contents. A frame of 8 gives 16 with square corners and 8
// - 2 = 6 with rounded ones.
int32 CSignpostIcon::Inset() const {
  const int32 f = int32(m_frame);
  return m_rounded ? f - int32(std::lround(f / 4.0)) : 2 * f;
}

// Clears the three outputs first, so callers that ignore the result, such as TextWidth, work with
// zeros after a failure. The result covers the vertical extent only; a width of 0 does not make it
// false. The call leaves the given height selected in the font renderer.
bool CSignpostIcon::TextExtent(const tq7PWString& text, uint32 height, int32& width, int32& ascent,
                               int32& descent) const {
  width = ascent = descent = 0;
  tq7PFontRenderer::TFontMetrics* metrics = nullptr;
  if (!m_pFonts || height == 0) return false;
  m_pFonts->SelectFont(metrics, height, tq7PFontRenderer::fsRegular);
  if (!metrics) return false;
  int32 unused = 0;
  const bool complex = TQ7StrNeedsComplexLayout(text.GetString());
  const bool ok = complex ? m_pFonts->GetTextExtentBidi(text.GetString(), unused, ascent, descent)
                          : m_pFonts->GetTextExtent(text.GetString(), unused, ascent, descent);
  // The extent gives the box above (ascent) and below the baseline (a
  // negative bottom); the width comes from the advances.
  descent = descent < 0 ? -descent : 0;
  // Text that needs complex layout is put into visual order before its advances are added up. If
  // that conversion returns 0, or the text is empty, the width stays 0.
  if (complex) {
    tq7PWString visual;
    if (text.GetLength() && tq7PBidiParser::Logical2Visual(text, visual) != 0)
      width = m_pFonts->GetTextWidth(visual.GetString(), -1, false, 0, nullptr, nullptr);
  } else {
    width = m_pFonts->GetTextWidth(text.GetString(), -1, false, 0, nullptr, nullptr);
  }
  return ok;
}

int32 CSignpostIcon::TextWidth(const tq7PWString& text, uint32 height) const {
  int32 w, a, d;
  TextExtent(text, height, w, a, d);
  return w;
}

// Finds the largest tried height at which the exit text fits the row in both directions, or 0 when
// none does, which hides the sign. At 160 dots per inch and a row of 40 the room is 40 - 2 * 5 =
// 30, and the heights tried are 35, 31, 27 and so on, down to the small height.
uint32 CSignpostIcon::ExitTextHeight(const tq7PWString& text, int32 rowHeight) const {
  if (text.GetLength() == 0) return 0;
  const int32 room = rowHeight - 2 * Pad();
  const int32 step = Mm(0.25f);
  for (int32 h = rowHeight - 2 - int32(std::lround(m_dpi * 0.5 / 25.4)); h >= int32(m_smallHeight) && h > 0;
       h -= step) {
    int32 w, a, d;
    if (TextExtent(text, uint32(h), w, a, d) && w <= room && a + d <= room) return uint32(h);
  }
  return 0;
}

// A width of 0 means that the element is not shown; MeasureWidths and DrawRow both skip it.
// Pictograms and exit signs are squares derived from the row's height, so their widths are valid
// only for the height passed in and must be taken again after MeasureRows changes it.
int32 CSignpostIcon::ElementWidth(const CSignpostItem& item, int32 rowHeight) const {
  switch (item.kind) {
    case CSignpostItem::ePictogram:
      return Max(0, rowHeight - Pad());
    case CSignpostItem::eExitSign:
      return ExitTextHeight(item.text, rowHeight) ? Max(0, rowHeight - Pad() / 2) : 0;
    case CSignpostItem::eRouteNumber: {
      TShield shield;
      return MeasureShield(item, shield) ? shield.width : 0;
    }
    default:
      return TextWidth(item.text, m_textHeight);
  }
}

// Works out the number's lines, the shield's size and where the number's centre lies in it. The
// box is built around the origin, because the padding of the road shields then shifts the edges
// while the centre stays at zero. m_pSignpost and the text height must be set.
bool CSignpostIcon::MeasureShield(const CSignpostItem& item, TShield& shield) const {
  const int32 country = m_pSignpost->GetCountryIndex();
  tq7PWString number = item.text;
  bool twoLines = false;
  int32 split = 0;
  // The last argument keeps what follows the first digit, so a suffix letter stays on the shield.
  road_shields::NormalizeRoadNumber(number, country, item.valueC, &twoLines, &split, true);
  road_shields::SplitRoadNumber(number, twoLines, split, shield.first, shield.second);
  int32 w, ascent, descent;
  // A capital and a letter with a descender give one line height for all numbers, whatever
  // characters they hold.
  if (!TextExtent(tq7PWString(u"Aq"), m_textHeight, w, ascent, descent)) return false;
  shield.lineHeight = ascent + descent;
  shield.ascent = ascent;
  // The width of two digits is the minimum, so a one-digit number does not get a narrower shield.
  int32 textWidth = Max(TextWidth(shield.first, m_textHeight), TextWidth(tq7PWString(u"88"), m_textHeight));
  if (twoLines) textWidth = Max(textWidth, TextWidth(shield.second, m_textHeight));
  // the number's box with half a millimetre around it, padded or covered by
  // the country's shield as on the map
  const float margin = float(m_dpi) * 0.5f / 25.4f;
  const float halfW = float(textWidth) / 2 + margin;
  const float halfH = margin + float(shield.lineHeight * (twoLines ? 2 : 1)) / 2;
  const rectf box(-halfW, -halfH, halfW, halfH);
  rectf padded = box;
  // One unit of shield padding is one pixel at 160 dots per inch, two at 320, and never less than
  // one.
  const float unit = float(Max(1, int32(std::lround(m_dpi / 160.0))));
  shield.style = road_shields::SelectShieldStyle(country, item.valueC, padded, twoLines, unit, unit,
                                                 float(shield.lineHeight));
  const rectf& chosen = shield.style.fit ? box : padded;
  const int32 left = int32(std::lround(chosen.left)), top = int32(std::lround(chosen.top));
  shield.width = int32(std::lround(chosen.right)) - left;
  shield.height = int32(std::lround(chosen.bottom)) - top;
  // With the origin as the number's centre, a box from -20 to 20 is 40 wide and its centre lies 20
  // from the left edge. After uneven padding the centre is no longer the middle of the shield.
  shield.centreX = -left;
  shield.centreY = -top;
  // the shield colours have red in the low byte
  const uint32 c = shield.style.color;
  // Swaps the red and blue bytes and keeps alpha and green: 0xFF1CD4FF becomes 0xFFFFD41C.
  shield.textColour = (c & 0xFF00FF00u) | (c & 0xFFu) << 16 | (c >> 16 & 0xFFu);
  return shield.width > 0 && shield.height > 0;
}

// Picks the most frequent red among the fully opaque pixels, then the most frequent green among
// those with that red, then blue in the same way. Pixels (10,1,1), (10,2,2), (10,3,3) and two of
// (20,5,5) give red 10 by three to two, and then (10,1,1). Returns 0 when there are no bits or no
// opaque pixel.
uint32 CSignpostIcon::DominantColour(const tq7POffscreen& picture) {
  // bytes of a piece's pixel: red, green, blue, alpha; chosen in that order
  static const int32 kOrder[3] = {0, 1, 2};
  uint8 chosen[4] = {0, 0, 0, 0xFF};
  const uint8* bits = picture.GetBits();
  if (!bits) return 0;
  for (int32 k = 0; k < 3; ++k) {
    uint32 counts[256] = {0};
    uint32 any = 0;
    for (int32 y = 0; y < picture.GetHeight(); ++y) {
      const uint8* p = bits + int64(y) * picture.GetLineSize();
      for (int32 x = 0; x < picture.GetWidth(); ++x, p += 4) {
        if (p[3] != 0xFF) continue;
        bool match = true;
        for (int32 j = 0; j < k && match; ++j) match = p[kOrder[j]] == chosen[kOrder[j]];
        if (!match) continue;
        ++counts[p[kOrder[k]]];
        ++any;
      }
    }
    if (!any) return 0;
    uint32 best = 0;
    // The strict comparison lets the lowest value win a tie.
    for (uint32 v = 1; v < 256; ++v)
      if (counts[v] > counts[best]) best = v;
    chosen[kOrder[k]] = uint8(best);
  }
  return 0xFF000000u | uint32(chosen[0]) << 16 | uint32(chosen[1]) << 8 | chosen[2];
}

// Starts a row whenever the level differs from that of the previous shown item, so a level that
// returns later gets a row of its own. Hidden items are skipped before the level is noted and
// therefore do not split a row.
void CSignpostIcon::GroupRows() {
  m_rows.clear();
  const int8 country = m_pSignpost->GetCountryIndex();
  int32 level = -1;
  for (uint32 i = 0; i < m_pSignpost->GetItemCount(); ++i) {
    const CSignpostItem& item = *m_pSignpost->GetItem(i);
    if (item.kind == CSignpostItem::eHidden) continue;
    if (m_rows.empty() || item.level != level) m_rows.push_back(TRow());
    level = item.level;
    TRow& row = m_rows.back();
    row.items.push_back(i);
    switch (item.kind) {
      case CSignpostItem::eRouteNumber:
        ++row.shields;
        if (item.flagB == 0 && country == kGermany) row.markedShield = true;
        break;
      case CSignpostItem::ePictogram:
        ++row.pictograms;
        break;
      case CSignpostItem::eExitSign:
        ++row.exits;
        break;
      case CSignpostItem::eDirection:
      case CSignpostItem::eRouteName:
      case CSignpostItem::eOtherDirection:
        ++row.texts;
        // DrawRow repeats this condition to find the marked texts within a row, so the two must be
        // changed together.
        if ((item.kind == CSignpostItem::eRouteName && country == kItaly) ||
            (item.kind == CSignpostItem::eOtherDirection && country != kChina))
          row.markedTexts = true;
        break;
      default:
        break;
    }
  }
}

// Joins the given row and all rows after it, keeping the items' order, and drops the emptied ones.
// The rows are removed last, so the references into m_rows stay valid during the loop.
void CSignpostIcon::MergeRows(size_t first) {
  TRow& row = m_rows[first];
  for (size_t r = first + 1; r < m_rows.size(); ++r) {
    const TRow& next = m_rows[r];
    row.items.insert(row.items.end(), next.items.begin(), next.items.end());
    row.shields += next.shields;
    row.pictograms += next.pictograms;
    row.exits += next.exits;
    row.texts += next.texts;
    row.markedTexts = row.markedTexts || next.markedTexts;
    row.markedShield = row.markedShield || next.markedShield;
  }
  m_rows.resize(first + 1);
}

// Sets the height, text box, ascent, margin and gap of each row and returns their sum. With no
// spare height the rows get their plain heights, as Layout needs them; DrawBoard passes a share of
// the free height, which earlier rows may use up before later ones.
int32 CSignpostIcon::MeasureRows(int32 spare) {
  if (m_rows.empty()) return 0;
  int32 w, ascent, descent;
  TextExtent(tq7PWString(u"Aq"), m_textHeight, w, ascent, descent);
  const int32 baseBox = ascent + descent, baseAscent = ascent;
  // The height of the underscore's box serves as the gap between rows.
  TextExtent(tq7PWString(u"_"), m_textHeight, w, ascent, descent);
  const int32 gap = ascent + descent;
  // s is the least height of rows on a board with graphics: the small text with its surround, or
  // the tallest shield if that is higher. At 160 dots per inch with a small height of 8 it starts
  // at 8 + 2 * 3 + 4 = 18.
  int32 s = int32(m_smallHeight) + 2 * int32(std::lround(m_dpi * 0.5 / 25.4)) + 4;
  for (const TRow& row : m_rows)
    for (uint32 i : row.items) {
      TShield shield;
      const CSignpostItem& item = *m_pSignpost->GetItem(i);
      if (item.kind == CSignpostItem::eRouteNumber && MeasureShield(item, shield)) s = Max(s, shield.height);
    }
  // U is the height that rows may grow towards. A main height of 18 at 160 dots per inch gives 2 *
  // (18 + 3) + 4 = 46.
  const int32 U = 2 * (int32(m_mainHeight) + int32(std::lround(m_dpi * 0.5 / 25.4))) + 4;
  bool graphics = false, onlyTexts = true;
  // Et is the largest Graphics() among rows that have texts, En the largest among rows that have
  // none. Together they decide how far rows may grow.
  int32 Et = 0, En = 0, withElements = 0;
  for (const TRow& row : m_rows) {
    graphics = graphics || row.Graphics() > 0;
    onlyTexts = onlyTexts && row.Graphics() == 0;
    if (row.texts > 0) Et = Max(Et, row.Graphics());
    else En = Max(En, row.Graphics());
    withElements += row.items.empty() ? 0 : 1;
  }
  const int32 panelMinimum = 2 * int32(std::lround(m_dpi * 0.25 / 25.4)) + 4;
  int32 total = 0;
  for (size_t r = 0; r < m_rows.size(); ++r) {
    TRow& row = m_rows[r];
    int32 t = baseBox;
    row.ascent = baseAscent;
    for (uint32 i : row.items) {
      const CSignpostItem& item = *m_pSignpost->GetItem(i);
      // The first direction text alone sets the row's box and ascent; the break below ends the
      // search after it.
      if (!item.IsDirectionText()) continue;
      if (TextExtent(item.text, m_textHeight, w, ascent, descent) && ascent + descent > t) {
        t = ascent + descent;
        row.ascent = ascent;
      }
      break;
    }
    row.textBox = t;
    // graphics covers the whole board, so one row with a picture raises the text rows to s as
    // well.
    const int32 plain = graphics && s > t ? s : t;
    row.height = plain;
    row.margin = 0;
    if (spare > 0 && !onlyTexts) {
      const int32 s15 = Max(s, Min(int32(std::lround(1.5 * t)), U));
      // With t = 30, s = 18 and U = 46, the target is 46 if no text row has graphics and En is at
      // most 2, 45 if Et is 1, and otherwise 18, which asks for no growth. A spare height of 10
      // cannot pay the 16 needed for 46, so the row takes what is left and becomes 40.
      const int32 target = t < U ? (Et == 0 && En <= 2 ? U : (Et == 1 ? s15 : s)) : s;
      bool covered = false;
      if (t < target) {
        if (spare >= target - t) {
          row.height = target;
          spare -= target - t;
          covered = true;
        } else if (s < t + spare) {
          row.height = t + spare;
          spare = 0;
        } else {
          row.height = Max(t, s);
        }
      }
      row.margin = covered || withElements >= 2 ? Min(int32(m_textHeight) / 2, spare / 2) : 0;
    } else if (spare > 0 && withElements >= 2) {
      row.margin = Min(int32(m_textHeight) / 2, spare / 2);
    }
    const bool panel = row.markedTexts || (row.markedShield && row.texts > 0);
    // A panel needs a rim above and below the text, so its row may exceed the plain height even
    // when nothing is spare.
    if (panel) row.height = Max(row.height, t + panelMinimum);
    row.gap = 0;
    if (r + 1 < m_rows.size()) {
      const TRow& next = m_rows[r + 1];
      const bool nextPanel = next.markedTexts || (next.markedShield && next.texts > 0);
      // Neighbouring rows that both have a panel get no gap between them.
      row.gap = panel && nextPanel ? 0 : gap;
    }
    // The margin counts twice because it lies above and below the row's content.
    total += row.height + row.gap + 2 * row.margin;
  }
  return total;
}

// Adds up the shown elements of each row with a space between neighbours. An exit sign that would
// pass innerWidth goes to leftOut and adds nothing: with 50 used, a space of 5 and a sign of 40,
// the end would be 95, too much for 90, so the width stays 50. Other elements are counted even
// beyond the edge. Run it after MeasureRows, since squares follow the row height.
void CSignpostIcon::MeasureWidths(int32 innerWidth) {
  const int32 spacing = Pad();
  for (TRow& row : m_rows) {
    row.width = 0;
    row.leftOut.clear();
    int32 n = 0;
    for (uint32 i : row.items) {
      const CSignpostItem& item = *m_pSignpost->GetItem(i);
      const int32 w = ElementWidth(item, row.height);
      if (w <= 0) continue;
      const int32 end = row.width + (n ? spacing : 0) + w;
      if (item.kind == CSignpostItem::eExitSign && end > innerWidth) {
        row.leftOut.push_back(i);
        continue;
      }
      row.width = end;
      ++n;
    }
  }
}

int32 CSignpostIcon::TextFormWidth() const { return TextWidth(m_textForm, m_textHeight); }

// Expects Render to have set the main, small and frame sizes and m_textHeight to the main height.
// It chooses the rows, then the text height, then the width. Without rows it returns early and
// leaves m_measuredWidth at 0, so the next Render tries again.
void CSignpostIcon::Layout(int32 width, int32 height) {
  m_layoutChanged = true;
  m_textForm = u"";
  m_pSignpost->NumberItems();
  GroupRows();
  if (m_rows.empty()) return;
  // The text form: texts in order, pictures as dots at least as wide.
  const int32 dot = Max(1, TextWidth(tq7PWString(u"."), m_textHeight));
  for (const TRow& row : m_rows)
    for (uint32 i : row.items) {
      const CSignpostItem& item = *m_pSignpost->GetItem(i);
      if (m_textForm.GetLength()) m_textForm.Append(u" ");
      if (item.kind == CSignpostItem::ePictogram || item.kind == CSignpostItem::eExitSign) {
        const int32 side = Max(0, int32(m_textHeight));
        // dot is at least 1, so this loop ends even when the font renderer reports no width.
        for (int32 w = 0; w < side; w += dot) m_textForm.Append(u".");
      } else {
        m_textForm.Append(item.text.GetString());
      }
    }
  const int32 inset = Inset();
  const int32 innerW = width - 2 * inset, innerH = height - 2 * inset;
  MeasureRows(0);
  // Counts the leading rows that fit the inner height at the main text height, limited by
  // m_maxRows and never below one.
  size_t allowed = 0;
  int32 sum = 0;
  for (const TRow& row : m_rows) {
    sum += row.height + row.gap;
    if (sum > innerH) break;
    ++allowed;
  }
  allowed = Min(int32(allowed), int32(m_maxRows));
  if (allowed == 0) allowed = 1;
  // With too many rows, the first one without texts absorbs all that follow. For rows of text,
  // pictures, text and text with two allowed, the last three become one. If only the last row
  // could be chosen, nothing is left to merge and the rows beyond the limit are cut off below.
  while (m_rows.size() > allowed) {
    size_t r = 0;
    while (r + 1 < m_rows.size() && m_rows[r].texts > 0) ++r;
    if (r + 1 >= m_rows.size()) break;
    MergeRows(r);
  }
  if (m_rows.size() > allowed) m_rows.resize(allowed);
  // Grow while the rows fit the height, then shrink while the text form is
  // wider than the board (never below the main height).
  const int32 step = Mm(0.25f), largest = Mm(12.0f);
  while (int32(m_textHeight) + step <= largest) {
    m_textHeight += uint32(step);
    // The step that made the rows too high is taken back, but the rows still hold its
    // measurements, which is why they are measured again after the loop.
    if (MeasureRows(0) > innerH) {
      m_textHeight -= uint32(step);
      break;
    }
  }
  int32 total = MeasureRows(0);
  while (m_textHeight > m_mainHeight && (TextFormWidth() > innerW || total > innerH)) {
    // The last step lands exactly on the main height, and the test keeps the unsigned subtraction
    // from passing below it: with a main height of 18 and a step of 4, 21 becomes 18.
    m_textHeight = m_textHeight > m_mainHeight + uint32(step) ? m_textHeight - uint32(step) : m_mainHeight;
    total = MeasureRows(0);
  }
  // Exit signs whose text cannot fit, or that would pass the row's right
  // edge, take no room.
  MeasureWidths(innerW);
  int32 widest = 0;
  for (const TRow& row : m_rows) widest = Max(widest, row.width);
  // Adds the frame's inset and the rim of a panel on both sides. At least 1 is stored because 0
  // means that no layout has been made.
  m_measuredWidth = Max(1, widest + 2 * inset + 2 * (Mm(0.25f)));
}

// Overwrites the pixels without blending, over x0 to x1 - 1 and y0 to y1 - 1, with the colour's
// low byte first in memory. The radius is limited to half the shorter side, and a radius of 0
// gives square corners.
void CSignpostIcon::FillRect(tq7POffscreen& board, int32 x0, int32 y0, int32 x1, int32 y1, uint32 argb,
                             int32 radius) const {
  // a pixel of a corner square lies inside when its centre is within the
  // radius of the corner circle's centre
  const int32 r = Max(0, Min(radius, Min(x1 - x0, y1 - y0) / 2));
  const double left = x0 + r, right = x1 - r, top = y0 + r, bottom = y1 - r;
  // Distances count only beyond the circle centres, so straight edges pass at once. With a radius
  // of 4 the corner pixel is 3.5 away both ways, 24.5 against 16, and stays out; its diagonal
  // neighbour gives 12.5 and is filled.
  auto inside = [&](int32 x, int32 y) {
    const double cx = x + 0.5, cy = y + 0.5;
    const double dx = cx < left ? left - cx : (cx > right ? cx - right : 0);
    const double dy = cy < top ? top - cy : (cy > bottom ? cy - bottom : 0);
    return dx * dx + dy * dy <= double(r) * r;
  };
  // Clipping comes after the corner centres are set, so a rectangle that is partly off the board
  // keeps its shape.
  const int32 clipX0 = Max(0, x0), clipY0 = Max(0, y0), clipX1 = Min(board.GetWidth(), x1),
              clipY1 = Min(board.GetHeight(), y1);
  for (int32 y = clipY0; y < clipY1; ++y) {
    uint8* p = board.GetBits() + int64(y) * board.GetLineSize() + int64(clipX0) * 4;
    for (int32 x = clipX0; x < clipX1; ++x, p += 4) {
      if (r && !inside(x, y)) continue;
      p[0] = uint8(argb);
      p[1] = uint8(argb >> 8);
      p[2] = uint8(argb >> 16);
      p[3] = uint8(argb >> 24);
    }
  }
}

// Draws the piece at its final size into a bitmap of its own and then lays it over the board, so
// transparent parts keep what is below. The -36 for a failed piece travels up through DrawRow and
// DrawBoard to Render.
int32 CSignpostIcon::DrawPicture(tq7POffscreen& board, uint32 id, int32 x, int32 y, int32 w, int32 h) const {
  tq7POffscreen picture;
  if (guidance_pieces::DrawPiece(*m_pService, id, w, h, picture) != 0) return -36;
  guidance_pieces::TImageBitmap view(board, board.GetWidth(), board.GetHeight());
  guidance_pieces::TBitmap32(view).Over(picture, x, y);
  return 0;
}

int32 CSignpostIcon::DrawShield(tq7POffscreen& board, const TShield& shield, int32 x, int32 y) const {
  if (DrawPicture(board, uint32(shield.style.icon), x, y, shield.width, shield.height) != 0) return -36;
  const bool twoLines = shield.second.GetLength() > 0;
  // Centres the block of lines on the number's centre: y = 10, centreY = 20 and two lines of 12
  // put the tops at 18 and 30. The ascent then leads from a top to its baseline.
  const int32 firstTop = y + shield.centreY - shield.lineHeight * (twoLines ? 2 : 1) / 2;
  const tq7PWString* lines[2] = {&shield.first, &shield.second};
  for (int32 k = 0; k < (twoLines ? 2 : 1); ++k) {
    const int32 w = TextWidth(*lines[k], m_textHeight);
    DrawText(board, *lines[k], m_textHeight, x + shield.centreX - w / 2, firstTop + k * shield.lineHeight + shield.ascent,
             board.GetWidth(), shield.textColour);
  }
  return 0;
}

// Shortens text that is wider than room and returns the width drawn. The ellipsis is appended, or
// put in front for right-to-left text, and counts towards the width. At least one character stays,
// so the result can still exceed room. m_pFonts is used unchecked and must be set, as Render
// ensures.
int32 CSignpostIcon::DrawText(tq7POffscreen& board, tq7PWString text, uint32 height, int32 x, int32 baseline,
                              int32 room, uint32 colour) const {
  int32 w = TextWidth(text, height);
  if (w > room && text.GetLength() > 1) {
    const bool rtl = TQ7StrHasRightToLeft(text.GetString());
    // core holds the text without the ellipsis, so each pass cuts a real character and ellipses do
    // not pile up.
    tq7PWString core = text;
    while (w > room && core.GetLength() > 1) {
      core = core.Left(core.GetLength() - 1);
      text = rtl ? tq7PWString(u"\u2026") : core;
      if (rtl) text.Append(core.GetString());
      else text.Append(u"\u2026");
      w = TextWidth(text, height);
    }
  }
  tq7PFontRenderer::TFontMetrics* metrics = nullptr;
  m_pFonts->SelectFont(metrics, height, tq7PFontRenderer::fsRegular);
  const recti clip(0, 0, board.GetWidth(), board.GetHeight());
  if (TQ7StrNeedsComplexLayout(text.GetString()))
    m_pFonts->DrawTextBidi(text.GetString(), x, baseline, 1.0f, 0.0f, board, colour, 0, 0, clip, false);
  else
    m_pFonts->DrawText(text.GetString(), false, x, baseline, 1.0f, 0.0f, board, colour, 0, 0, clip, false);
  return w;
}

// With texts or more than three elements, places them from the left with the given spacing.
// Otherwise one element is centred, two go to the edges, and of three the middle one is centred
// between its neighbours: widths 20, 30 and 20 between 0 and 100 give 0, 35 and 80.
void CSignpostIcon::ElementX(const int32* widths, int32 count, int32 left, int32 right, bool withTexts,
                             int32 spacing, int32* xs) {
  if (withTexts || count > 3 || count <= 0) {
    int32 x = left;
    for (int32 i = 0; i < count; ++i) {
      xs[i] = x;
      x += widths[i] + spacing;
    }
    return;
  }
  if (count == 1) {
    xs[0] = left + (right - left - widths[0]) / 2;
  } else if (count == 2) {
    xs[0] = left;
    xs[1] = right - widths[1];
  } else {
    xs[0] = left;
    xs[2] = right - widths[2];
    const int32 a = left + widths[0], b = xs[2];
    xs[1] = a + (b - a - widths[1]) / 2;
  }
}

// Returns 0 when the row was drawn, -15 when none of its elements is shown and -36 when a picture
// failed. Needs the heights of MeasureRows, and the width and left-out signs of MeasureWidths for
// those same heights.
int32 CSignpostIcon::DrawRow(tq7POffscreen& board, const TRow& row, int32 top, int32 left, int32 right) {
  const uint32 textColour =
      m_pSignpost->IsColourSet(1) ? m_pSignpost->GetColour(1) : uint32(CSignpostDetails::kNoColour);
  // A white frame gets grey panels and other frames white ones, so that a panel differs from its
  // frame.
  uint32 panelColour = m_frameColour == kPanelWhite ? uint32(kPanelGrey) : uint32(kPanelWhite);
  uint32 panelTextColour = kBlack;
  bool panel = row.markedTexts, shieldPanel = false;
  if (row.markedShield && row.texts > 0) {
    // the marked route number's shield gives the panel its dominant colour
    // and the texts the shield's number colour
    for (uint32 i : row.items) {
      const CSignpostItem& item = *m_pSignpost->GetItem(i);
      TShield shield;
      if (item.kind != CSignpostItem::eRouteNumber || item.flagB != 0 || !MeasureShield(item, shield)) continue;
      tq7POffscreen picture;
      if (guidance_pieces::DrawPiece(*m_pService, uint32(shield.style.icon), shield.width, shield.height, picture) != 0)
        return -36;
      panelColour = DominantColour(picture);
      panelTextColour = shield.textColour;
      shieldPanel = true;
      // A shield colour equal to the frame's needs no panel, yet the texts still take the shield's
      // number colour through shieldPanel.
      panel = panelColour != m_frameColour;
      break;
    }
  }
  const int32 panelInset = Mm(0.25f);
  const int32 contentTop = top + row.margin;
  bool panelDrawn = false;
  // Paints the panel once, just before the first element that asks for it, so that it lies beneath
  // that element and those after it. left and right are captured by reference: the panel follows
  // the edges as narrowed further down, not as they are here.
  auto drawPanel = [&](int32 from) {
    if (panelDrawn || !panel) return;
    panelDrawn = true;
    const int32 x0 = from > left ? from - (2 + panelInset) : left - panelInset;
    FillRect(board, x0, top, right + panelInset, top + row.height + 2 * row.margin, panelColour);
  };
  if (panel) {
    left += panelInset;
    right -= panelInset;
  }
  // Widths of the shown elements, then their places.
  std::vector<uint32> shown;
  std::vector<int32> widths;
  for (uint32 i : row.items) {
    const int32 w = ElementWidth(*m_pSignpost->GetItem(i), row.height);
    if (w <= 0 || row.IsLeftOut(i)) continue;
    shown.push_back(i);
    widths.push_back(w);
  }
  if (shown.empty()) return -15;
  std::vector<int32> xs(shown.size());
  const int32 spacing = Pad();
  // A row narrower than its room is centred by moving both edges in to its width. ElementX then
  // works within exactly that width.
  if (row.width < right - left) {
    left += (right - left - row.width) / 2;
    right = left + row.width;
  }
  ElementX(widths.data(), int32(shown.size()), left, right, row.texts > 0, spacing, xs.data());
  for (size_t k = 0; k < shown.size(); ++k) {
    const CSignpostItem& item = *m_pSignpost->GetItem(shown[k]);
    const int32 x = xs[k];
    if (item.kind == CSignpostItem::eRouteNumber) {
      drawPanel(x);
      TShield shield;
      if (!MeasureShield(item, shield)) continue;
      if (DrawShield(board, shield, x, contentTop + (row.height - shield.height) / 2) != 0) return -36;
    } else if (item.kind == CSignpostItem::ePictogram) {
      drawPanel(x);
      const int32 side = widths[k];
      if (DrawPicture(board, PictogramPicture(item.valueB), x, contentTop + (row.height - side) / 2, side, side) != 0)
        return -36;
    } else if (item.kind == CSignpostItem::eExitSign) {
      drawPanel(x);
      const int32 side = widths[k];
      tq7POffscreen square;
      if (guidance_pieces::DrawPiece(*m_pService, kExitPicture, side, side, square) != 0) return -36;
      // Not 0 here, since an exit sign without a fitting height has no width and was skipped
      // above.
      const uint32 h = ExitTextHeight(item.text, row.height);
      int32 w, a, d;
      TextExtent(item.text, h, w, a, d);
      tq7PFontRenderer::TFontMetrics* metrics = nullptr;
      m_pFonts->SelectFont(metrics, h, tq7PFontRenderer::fsRegular);
      m_pFonts->DrawText(item.text.GetString(), false, (side - w) / 2, (side + int32(h)) / 2, 1.0f, 0.0f, square,
                         kBlack, 0, 0, recti(0, 0, side, side), false);
      guidance_pieces::TImageBitmap view(board, board.GetWidth(), board.GetHeight());
      // The square is smaller than the row by Pad() / 2, and half of that goes above it.
      guidance_pieces::TBitmap32(view).Over(square, x, contentTop + Pad() / 4);
    } else {
      const bool marked = row.markedTexts && ((item.kind == CSignpostItem::eRouteName &&
                                               m_pSignpost->GetCountryIndex() == kItaly) ||
                                              (item.kind == CSignpostItem::eOtherDirection &&
                                               m_pSignpost->GetCountryIndex() != kChina));
      if (marked || shieldPanel) drawPanel(x);
      // The text box is centred in the row: a height of 40 and a box of 30 put the baseline 5
      // below where the ascent alone would.
      const int32 baseline = contentTop + row.ascent + int32(std::lround((row.height - row.textBox) / 2.0));
      DrawText(board, item.text, m_textHeight, x, baseline, right - x,
               marked || shieldPanel ? panelTextColour : textColour);
    }
  }
  return 0;
}

int32 CSignpostIcon::DrawBoard(tq7POffscreen& board, int32 width, int32 height) {
  guidance_pieces::TImageBitmap view(board, width, height);
  guidance_pieces::TBitmap32(view).ClearTransparentWhite();
  // Must be set before the rows are drawn, because DrawRow compares its panel colour with it.
  m_frameColour = m_pSignpost->IsColourSet(2) ? m_pSignpost->GetColour(2) : uint32(kPanelWhite);
  if (!m_noFrame) {
    const uint32 fill =
        m_pSignpost->IsColourSet(0) ? m_pSignpost->GetColour(0) : uint32(CSignpostDetails::kNoColour);
    const int32 f = int32(m_frame);
    if (m_rounded) {
      // corners of the frame size's radius around a band of half of it (the
      // size is doubled for rounded frames)
      const int32 band = Max(1, f / 2);
      FillRect(board, 0, 0, width, height, m_frameColour, f);
      // Taking the band off the radius keeps both arcs around the same centre: a frame of 8 has a
      // band of 4, an outer radius of 8 and an inner one of 4.
      FillRect(board, band, band, width - band, height - band, fill, f - band);
    } else {
      FillRect(board, 0, 0, width, height, m_frameColour);
      FillRect(board, f, f, width - f, height - f, fill);
    }
  }
  const int32 inset = Inset();
  const int32 innerH = height - 2 * inset;
  // Spare room of the inner board shared out between the rows.
  int32 plain = MeasureRows(0);
  int32 spare = innerH - plain;
  // One row may use half of the free height. With more rows the share is smaller: three rows and
  // 40 free give 40 / 4 = 10. Render calls this method only with rows present, so the divisor is
  // not zero.
  spare = m_rows.size() == 1 ? spare / 2 : spare / int32(2 * (m_rows.size() - 1));
  const int32 total = MeasureRows(Max(0, spare));
  MeasureWidths(width - 2 * inset);  // pictures and exit signs follow the final row heights
  int32 y = total > innerH ? 0 : height / 2 - total / 2;
  int32 drawn = 0;
  for (const TRow& row : m_rows) {
    // Stops at the first row that would pass the lower edge, instead of drawing it cut off.
    if (y + row.height + row.gap > height) break;
    const int32 r = DrawRow(board, row, y, inset, width - inset);
    if (r == -36) return r;
    if (r == 0) ++drawn;
    y += row.height + row.gap + 2 * row.margin;
  }
  return drawn ? 0 : -15;
}

// Returns 0 when drawn, -5 when the held picture is still current, -11 when the signpost, service
// or fonts are not set, -15 for an unusable target or a board with nothing drawn, and -36 for a
// failed picture. Lanes take precedence over the signpost and return the lane row's own result.
int32 CSignpostIcon::Render(tq7Api::IBitmap& bitmap, bool force) {
  if (m_pLanes) {
    // The row of lane arrows over the whole bitmap.
    if (!m_pService) return -11;
    m_laneRow.SetIconService(m_pService);
    return m_laneRow.Render(bitmap, force);
  }
  if (!m_pSignpost || !m_pService || !m_pFonts) return -11;
  const int32 width = m_iconSize.width ? m_iconSize.width : bitmap.GetWidth();
  const int32 height = m_iconSize.height ? m_iconSize.height : bitmap.GetHeight();
  // m_iconSize is zero unless MakeTexture has set it. MakeTexture keeps a key in m_cache that
  // includes the size, so its renders must neither test nor overwrite the plain signature used
  // here.
  if (m_iconSize.width == 0) {
    const uint64 signature = m_pSignpost->GetSignature();
    const uint32 low = uint32(signature), high = uint32(signature >> 32);
    if (!force && m_texture != -1 && m_cache[0] == low && m_cache[1] == high) return -5;
    m_cache[0] = low;
    m_cache[1] = high;
  }
  guidance_pieces::TBitmap32 target(bitmap);
  if (!target.IsValid() || width > target.Width() || height > target.Height() || width <= 0 || height <= 0)
    return -15;
  if (m_measuredWidth == 0) {
    m_mainHeight = m_setMain ? m_setMain : uint32(Mm(2.5f));
    m_smallHeight = m_setSmall ? m_setSmall : uint32(Mm(1.0f));
    m_frame = m_noFrame ? 0 : (m_setFrame ? m_setFrame : uint32(Mm(0.25f)) * (m_rounded ? 2 : 1));
    m_textHeight = m_mainHeight;
    m_rows.clear();
    // Smaller boards get no layout, so m_rows stays empty and the empty board's picture is drawn
    // instead.
    if (height > 32 && width > 64) Layout(width, height);
  }
  if (!m_board.Create(width, height, 32, tq7POffscreen::clrTypeRGB, 4)) return -15;
  int32 result = 0;
  if (width <= 16 || height <= 16 || m_rows.empty()) {
    guidance_pieces::TImageBitmap view(m_board, width, height);
    guidance_pieces::TBitmap32(view).ClearTransparentWhite();
    result = DrawPicture(m_board, kEmptyBoard, 0, 0, width, height);
  } else {
    result = DrawBoard(m_board, width, height);
  }
  // Copied line by line because the line sizes of board and target can differ. This also happens
  // after a failed drawing, so the target then holds whatever the board had received.
  for (int32 y = 0; y < height; ++y)
    std::memcpy(target.Pixel(0, y), m_board.GetBits() + int64(y) * m_board.GetLineSize(), size_t(width) * 4);
  return result;
}

// m_pLanes must not be null, which MakeTexture has tested. Returns the held texture when
// signature, size and night style are unchanged, and -1 on failure, in which case the old texture
// stays in place.
int32 CSignpostIcon::MakeLanesTexture(ITextureAtlasHost& host, int32 w, int32 h) {
  if (!m_pService || m_pLanes->m_arrItems.size() == 0) return -1;
  m_laneRow.SetIconService(m_pService);
  // The lanes' aspect at the rectangle's height, cut to its width.
  const tq7Api::TSize aspect = m_laneRow.GetSize();
  if (aspect.width <= 0 || aspect.height <= 0) return -1;
  // A row measuring 200 by 50 drawn 40 high becomes 160 wide, or w if that is less.
  const int32 pw = Min(w, Max(1, int32(std::lround(double(h) * aspect.width / aspect.height))));
  const bool night = CurrentMapServiceStyle().night;
  if (m_texture != -1 && m_lanesDrawn == m_lanesSignature && m_lanesDrawnSize.width == pw &&
      m_lanesDrawnSize.height == h && m_lanesDrawnNight == night)
    return m_texture;
  tq7Api::TRect place;
  place.right = pw, place.bottom = h;
  const int32 id = m_laneRow.MakeTexture(host, place);
  if (id == -1) return -1;
  KeepTexture(host, uint32(id));
  m_lanesDrawn = m_lanesSignature;
  m_lanesDrawnSize = tq7Api::TSize{pw, h};
  m_lanesDrawnNight = night;
  m_textureSize = m_laneRow.GetTextureSize();
  m_textureScale[0] = m_laneRow.GetTextureScale()[0];
  m_textureScale[1] = m_laneRow.GetTextureScale()[1];
  m_laidOutSize = tq7Api::TSize{pw, h};
  return m_texture;
}

// Takes ownership of a new texture and deletes the old one through the host that made it, before
// that host is replaced. id must not be the texture already held, and the call belongs after the
// new one has been made, so that a failure does not cost the old one.
void CSignpostIcon::KeepTexture(ITextureAtlasHost& host, uint32 id) {
  if (m_pHost && m_texture != -1) {
    uint32 old = uint32(m_texture);
    m_pHost->DeleteTexture(old);
  }
  m_pHost = &host;
  m_texture = int32(id);
}

int32 CSignpostIcon::MakeTexture(ITextureAtlasHost& host, const tq7Api::TRect& rect) {
  const int32 w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (m_pLanes) return w > 0 && h > 0 ? MakeLanesTexture(host, w, h) : -1;
  if (!m_pSignpost) return -1;
  if (w <= 0 || h <= 0) return -1;
  const uint64 signature = m_pSignpost->GetSignature();
  // The size is mixed into the signature, so a change of size alone also leads to a new drawing.
  const uint32 cache[2] = {uint32(h) ^ uint32(signature), uint32(w) ^ uint32(signature >> 32)};
  if (m_texture != -1 && cache[0] == m_cache[0] && cache[1] == m_cache[1]) return m_texture;
  // Lay out for the rectangle, then take the board's width.
  m_measuredWidth = 0;
  m_rows.clear();
  m_iconSize = tq7Api::TSize{w, h};
  CApiBitmapImpl probe;
  if (!probe.Create(w, h)) return -1;
  // This pass is for the layout and its measured width; the probe's pixels are not used. A result
  // of -15 is accepted because the measured width may be known even if no row was drawn.
  const int32 first = Render(probe, true);
  if (first != 0 && first != -15) return -1;
  // The board takes its measured width, at most w but never narrower than its height: with w = 300
  // and h = 60, a measured 180 stays 180 and a measured 40 becomes 60.
  const int32 boardW = Max(Min(w, m_measuredWidth ? m_measuredWidth : w), h);
  const int32 tw = guidance_pieces::TextureSide(boardW), th = guidance_pieces::TextureSide(h);
  CApiBitmapImpl pixels;
  if (!pixels.Create(tw, th)) return -1;
  m_iconSize = tq7Api::TSize{boardW, h};
  // The measured width is no longer zero when rows were found, so this pass reuses their layout
  // and text height for the narrower board.
  const int32 r = Render(pixels, true);
  // Back to zero, so that a later Render on its own follows the bitmap's size.
  m_iconSize = tq7Api::TSize{0, 0};
  if (r != 0) return -1;
  ITextureAtlasHost::TTextureParam param;
  param.width = tw;
  param.height = th;
  const uint32 id = guidance_pieces::LoadPictureTexture(host, param, pixels.GetImage());
  if (id == 0xFFFFFFFFu) return -1;
  KeepTexture(host, id);
  m_cache[0] = cache[0];
  m_cache[1] = cache[1];
  m_textureSize = tq7Api::TSize{tw, th};
  // The part of the texture that the board covers: 180 pixels in a texture 256 wide give about
  // 0.70.
  m_textureScale[0] = float(boardW) / float(tw);
  m_textureScale[1] = float(h) / float(th);
  m_laidOutSize = tq7Api::TSize{boardW, h};
  return m_texture;
}
