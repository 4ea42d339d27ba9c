/*
 * Manages what a map layer owns and paints its legend icon. A layer owns its property array, the
 * properties in it and one icon; Adopt takes these over, and Assign builds separate copies. The
 * icon points back to its layer and reads its colours through CLayer::At, so the pointer must be
 * set anew whenever an icon changes hands. Draw checks the bitmap, opens a software canvas on it
 * and lets the icon class paint through DrawOn. What is painted on the canvas reaches the bitmap
 * only at a Flush, at the latest when the canvas is destroyed.
 */
#include "Engine/Managers/Layer.h"

#include <cstring>
#include <vector>

#include "Engine/Managers/LayerHost.h"
#include "Icon/IconService.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Imaging/SoftDrawContext24.h"
#include "Platform/System.h"
#include "Platform/Text/FontRenderer.h"

namespace {

struct TFixedName {
  uint32 id;
  const char* text;
};
// Ids found here get their text without a host; GetName searches this table before it asks the
// host's strings.
const TFixedName kFixedNames[] = {
    {73, "Motorway names"},     {74, "Main road names"},      {75, "Link road names"},
    {76, "Imp local road names"}, {77, "Local road names"},   {78, "Small street names"},
    {79, "Unpaved road names"}, {80, "Path names"},           {81, "Pedestrian area names"},
    {82, "Ferry service names"}, {83, "Tunnel names"},        {84, "Gps directed segment"},
    {85, "Restricted route"},   {86, "Lane suggestions"},     {87, "3DOutlines"},
    {88, "Road block"},         {124, "Transport by train"},  {154, "3DBuildings"},
    {155, "Airport"},           {182, "Gps accuracy circle"},
};

}  // namespace

// ---------------------------------------------------------------------------
// CLayer

CLayer::~CLayer() {
  // The properties go first, because the loop reads them from the array. The array is returned to
  // the memory manager it was allocated from, not deleted.
  DeleteProperties();
  tq7PMemMgr::Get()->Free(m_ppProps);
  m_ppProps = nullptr;
  delete m_pIcon;
}

// Leaves the array and m_nPropCount as they are; the slots become null, so a second pass deletes
// nothing twice. The caller frees or refills the array and sets the count.
void CLayer::DeleteProperties() {
  for (uint32 i = 0; i < m_nPropCount; ++i) {
    delete m_ppProps[i];
    m_ppProps[i] = nullptr;
  }
}

// The old properties, array and icon are released before they are replaced, so the arguments must
// not be the ones the layer already holds. The array has to come from tq7PMemMgr, since it is
// freed there. The count is kept in 8 bits, which allows up to 255 properties.
void CLayer::Adopt(CLayerProperty** props, uint32 count, CLayerIcon* icon) {
  DeleteProperties();
  tq7PMemMgr::Get()->Free(m_ppProps);
  m_ppProps = props;
  m_nPropCount = uint8(count);
  delete m_pIcon;
  m_pIcon = icon;
  if (icon) icon->m_pLayer = this;
}

CLayer& CLayer::operator=(const CLayer& source) {
  Assign(source);
  return *this;
}

bool CLayer::Assign(const CLayer& source) {
  // Without this test a self-assignment would delete the properties it is about to copy.
  if (&source == this) return true;
  bool ok = true;
  m_group = source.m_group;
  m_index = source.m_index;
  uint32 had = m_nPropCount;
  DeleteProperties();
  // The array is reused when it is long enough: going from 5 properties to 3 keeps it, going from
  // 5 to 7 allocates a new one.
  if (source.m_nPropCount > had) {
    tq7PMemMgr::Get()->Free(m_ppProps);
    m_ppProps = static_cast<CLayerProperty**>(tq7PMemMgr::Get()->Alloc(source.m_nPropCount * sizeof(CLayerProperty*)));
  }
  uint32 copied = 0;
  if (m_ppProps || source.m_nPropCount == 0) {
    for (; copied < source.m_nPropCount; ++copied) {
      const CLayerProperty* from = source.m_ppProps[copied];
      // The cast picks the constructor that takes the base part, so the name has to be copied
      // separately.
      CLayerProperty* p = new CLayerProperty(*static_cast<const CLayerPropertyBase*>(from));
      if (!p) break;
      p->m_name = from->m_name;
      m_ppProps[copied] = p;
    }
  }
  if (copied != source.m_nPropCount) ok = false;
  // Counting just the properties really copied keeps later loops away from unfilled slots of the
  // array.
  m_nPropCount = uint8(copied);
  m_bEnabled = source.m_bEnabled;
  m_bVisible = source.m_bVisible;
  for (int k = 0; k < 3; ++k) {
    m_zoomLimits[k] = source.m_zoomLimits[k];
    m_defaultZoomLimits[k] = source.m_defaultZoomLimits[k];
  }
  m_nameId = source.m_nameId;
  if (source.m_pIcon) {
    // The old icon is deleted only once the clone exists, so a failed clone leaves it in place.
    // The clone still points to the source layer and would paint with that layer's colours if
    // m_pLayer were not set here.
    CLayerIcon* clone = source.m_pIcon->CloneIcon();
    if (clone) {
      delete m_pIcon;
      m_pIcon = clone;
      clone->m_pLayer = this;
    } else {
      ok = false;
    }
  }
  std::memcpy(m_code, source.m_code, sizeof m_code);
  return ok;
}

// The result refers to the layer's own m_name, which the next call writes again. Without a host,
// an id outside the fixed table gives an empty name.
tq7Api::IString& CLayer::GetName() {
  for (const TFixedName& n : kFixedNames)
    if (n.id == m_nameId) {
      m_name.Assign(n.text);
      return m_name;
    }
  TLayerHost* host = TLayerHost::Current();
  m_name.Assign(host ? host->GetString(m_nameId) : std::u16string());
  return m_name;
}

// Day and night share one icon object: asking for the night icon also switches the icon returned
// earlier for the day. Clone it to keep both.
tq7Api::IIcon* CLayer::GetIcon(bool day) {
  TQ7_ASSERT_TEXT(m_pIcon, "m_pIcon");
  if (!m_pIcon) return nullptr;
  m_pIcon->m_bDay = day ? 1 : 0;
  return m_pIcon;
}

CLayerProperty* CLayer::At(uint32 kind, uint32 sub) const {
  if (m_group >= kLayerGroupCount || m_index >= kMaxLayersInGroup || kind >= kPropertyKindCount) return nullptr;
  // The table holds the position of the kind's first property, negative when the layer has none.
  // With a first position of 3, sub 1 gives property 4; only the layer's property count limits
  // sub, not the number belonging to that kind.
  int32 p = kLayerPropertyIndex[m_group][m_index][kind];
  if (p < 0) return nullptr;
  return Property(uint32(p) + sub);
}

// ---------------------------------------------------------------------------
// Painting

bool CLayerIcon::Colour(uint32 kind, uint32& colour) const {
  TQ7_ASSERT_TEXT(m_pLayer, "m_pLayer");
  if (!m_pLayer) return false;
  // Sub 0 is the day colour and sub 1 the night colour. The type is checked on the day property,
  // so both must exist for a night colour.
  CLayerProperty* p = m_pLayer->At(kind, m_bDay ? 0 : 1);
  CLayerProperty* day = m_pLayer->At(kind, 0);
  if (!p || !day || day->currentValue.type != CValue::eUnsigned) return false;
  return p->currentValue.GetUnsigned(colour) == 0;
}

namespace {

// Accepts bitmaps with 3 bytes per pixel and rows at least that long: a width of 10 needs 30 bytes
// or more. The copy loops rely on this.
bool Usable(tq7Api::IBitmap& b) {
  return b.GetBits() && b.GetWidth() > 0 && b.GetHeight() > 0 && b.GetFormat() == 0 &&
         b.GetRowLength() >= b.GetWidth() * 3;
}

// Draws through a 24-bit software draw context on a memory surface of the
// bitmap's size: the bitmap's pixels (bytes R, G, B) are copied in first and
// the result is copied back by Flush.
class CSoftIconCanvas : public CIconCanvas {
 public:
  explicit CSoftIconCanvas(tq7Api::IBitmap& bitmap) : m_bitmap(bitmap) {}
  ~CSoftIconCanvas() override { Flush(); }
  bool Open() {
    if (!m_context.Create(m_bitmap.GetWidth(), m_bitmap.GetHeight(), 1)) return false;
    Copy(true);
    return true;
  }
  void SaveState() override { m_context.SaveState(); }
  void SetPen(int32 style, int32 width, uint32 colour) override { m_context.SetPen(style, width, colour); }
  void SetBrush(int32 style, uint32 colour) override { m_context.SetBrush(style, colour); }
  void Rectangle(int32 x0, int32 y0, int32 x1, int32 y1) override {
    m_context.Rectangle(x0, y0, x1, y1);
    m_dirty = true;
  }
  void Flush() override {
    if (m_dirty) Copy(false);
    m_dirty = false;
  }

 private:
  // Copies between the bitmap and the surface, whose colour words map R to
  // the third byte of a pixel.
  void Copy(bool in) {
    // Exchanging the first and third byte undoes itself, so one loop serves both directions. Each
    // side advances by its own row length, as the two may be padded differently.
    m_context.Lock();
    uint8* surface = m_context.GetBits();
    uint8* bits = static_cast<uint8*>(m_bitmap.GetBits());
    const int32 w = m_bitmap.GetWidth(), h = m_bitmap.GetHeight();
    for (int32 y = 0; y < h; ++y) {
      uint8* s = surface + size_t(y) * m_context.GetLineSize();
      uint8* b = bits + size_t(y) * m_bitmap.GetRowLength();
      for (int32 x = 0; x < w; ++x, s += 3, b += 3) {
        uint8* to = in ? s : b;
        const uint8* from = in ? b : s;
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
      }
    }
    m_context.Unlock();
  }

  tq7Api::IBitmap& m_bitmap;
  tq7PSoftDrawContext24 m_context;
  // Set by Rectangle alone. While it is false, Flush leaves the bitmap untouched, so pixels
  // written directly into it are not overwritten by the older copy on the surface.
  bool m_dirty = false;
};

void Frame(CIconCanvas& c, int32 w, int32 h) {
  c.SaveState();
  c.SetPen(1, 1, 0);
  c.Rectangle(0, 0, w - 1, h - 1);
  c.SetPen(0, 1, 0);
}

}  // namespace

int32 CLayerIcon::Draw(tq7Api::IBitmap& bitmap) {
  if (!Usable(bitmap)) return -1;
  CSoftIconCanvas canvas(bitmap);
  if (!canvas.Open()) return -1;
  // The result is computed before the canvas is destroyed; its destructor then copies outstanding
  // drawing into the bitmap.
  return DrawOn(canvas, bitmap);
}

CLayerIcon* CLayerIcon::CloneIcon() const {
  CLayerIcon* c = new CLayerIcon(m_id);
  if (c) CopyTo(*c);
  return c;
}

// The plain icon: the icon database draws the icon, its 0 pixels take the
// layer's colour.
int32 CLayerIcon::DrawOn(CIconCanvas&, tq7Api::IBitmap& bitmap) {
  uint32 colour = 0;
  if (!Colour(CLayer::eColor1, colour)) return -1;
  int32 w = bitmap.GetWidth(), h = bitmap.GetHeight();
  std::vector<uint8> temp(size_t(w) * h * 3, 0);
  TLayerHost* host = TLayerHost::Current();
  // Without an icon database the buffer stays all zero, and the whole bitmap takes the layer's
  // colour.
  if (host && host->iconDatabase) host->iconDatabase->DrawIcon(m_id, temp.data(), w, h, 24, w * 3);
  uint8* dst = static_cast<uint8*>(bitmap.GetBits());
  for (int32 y = 0; y < h; ++y)
    for (int32 x = 0; x < w; ++x) {
      const uint8* s = &temp[(size_t(y) * w + x) * 3];
      uint8* d = dst + size_t(y) * bitmap.GetRowLength() + size_t(x) * 3;
      // Only a pixel with all three bytes 0 is replaced. The lowest byte of the colour goes first:
      // 0x332211 is written as 0x11, 0x22, 0x33.
      bool zero = s[0] == 0 && s[1] == 0 && s[2] == 0;
      d[0] = zero ? uint8(colour) : s[0];
      d[1] = zero ? uint8(colour >> 8) : s[1];
      d[2] = zero ? uint8(colour >> 16) : s[2];
    }
  return 0;
}

CLayerIcon* CLayerIconOneColor::CloneIcon() const {
  CLayerIconOneColor* c = new CLayerIconOneColor(m_id, m_kind);
  if (c) CopyTo(*c);
  return c;
}

int32 CLayerIconOneColor::DrawOn(CIconCanvas& canvas, tq7Api::IBitmap& bitmap) {
  uint32 colour = 0;
  if (!Colour(m_kind, colour)) return -1;
  int32 w = bitmap.GetWidth(), h = bitmap.GetHeight();
  Frame(canvas, w, h);
  canvas.SetBrush(1, colour);
  canvas.Rectangle(1, 1, w - 1, h - 1);
  return 0;
}

CLayerIconLetters::CLayerIconLetters(uint32 id, uint8 kind, const char* letters, bool lettersOnly)
    : CLayerIconOneColor(id, kind), m_bLettersOnly(lettersOnly ? 1 : 0) {
  // At most four characters are kept; strncpy adds no terminator to a text of four or more, so the
  // fifth byte is set explicitly.
  std::strncpy(m_letters, letters ? letters : "", 4);
  m_letters[4] = 0;
}

CLayerIcon* CLayerIconLetters::CloneIcon() const {
  CLayerIconLetters* c = new CLayerIconLetters(m_id, m_kind, m_letters, m_bLettersOnly != 0);
  if (c) CopyTo(*c);
  return c;
}

int32 CLayerIconLetters::DrawOn(CIconCanvas& canvas, tq7Api::IBitmap& bitmap) {
  if (!m_bLettersOnly && CLayerIconOneColor::DrawOn(canvas, bitmap) != 0) return 1;
  // This also clears the dirty flag; otherwise the canvas destructor would copy the box again and
  // wipe out the letters.
  canvas.Flush();  // the letters go straight into the bitmap, over the box
  uint32 text = 0;
  if (!Colour(CLayer::eColor2, text)) return -1;
  TLayerHost* host = TLayerHost::Current();
  tq7PFontRenderer* fonts = host ? host->fontRenderer : nullptr;
  if (!fonts) return -1;  // no renderer to draw the letters with
  int32 w = bitmap.GetWidth(), h = bitmap.GetHeight();
  int32 width = fonts->GetTextWidth(m_letters, -1, true, 0x7FFFFFFF, nullptr, nullptr);
  tq7PFontRenderer::TFontMetrics* m = fonts->GetCurrentMetrics();
  int32 f = m ? m->ascent : -1;
  TOffscreenInfo info{};
  info.nWidth = w;
  info.nHeight = h;
  info.ColorDepth = 24;
  info.nData = 1;
  tq7POffscreen target;
  target.Attach(bitmap.GetBits(), info);
  recti clip(0, 0, w, h);
  // Centres the text by its width and ascent: in a 40 x 20 bitmap, a width of 20 and an ascent of
  // 12 give x = 10 and y = 12 + 4 = 16. Text wider than the bitmap starts at a negative x and is
  // clipped.
  fonts->DrawText(m_letters, true, (w - width) / 2, f + (h - f) / 2, 1.0f, 0.0f, target, text, 0, 0, clip, false);
  return 0;
}

CLayerIcon* CLayerIconTwoColors::CloneIcon() const {
  CLayerIconTwoColors* c = new CLayerIconTwoColors(m_id, m_first, m_second);
  if (c) CopyTo(*c);
  return c;
}

int32 CLayerIconTwoColors::DrawOn(CIconCanvas& canvas, tq7Api::IBitmap& bitmap) {
  uint32 a = 0, b = 0;
  // Both colours are read before anything is drawn, so a missing one leaves the bitmap unchanged.
  if (!Colour(m_first, a) || !Colour(m_second, b)) return -1;
  int32 w = bitmap.GetWidth(), h = bitmap.GetHeight();
  Frame(canvas, w, h);
  canvas.SetBrush(1, a);
  // The halves share the edge w / 2: for a width of 21 they run from 1 to 10 and from 10 to 20.
  canvas.Rectangle(1, 1, w / 2, h - 1);
  canvas.SetBrush(1, b);
  canvas.Rectangle(w / 2, 1, w - 1, h - 1);
  return 0;
}
