/*
 * Builds the rows of a route's instruction list, fixing texts, distance and style when a row is
 * made. reload() refreshes the provider from the current navigation control and then creates one
 * row per instruction. A row keeps a reference to the model's provider and looks up its icon there
 * by index when drawn, so the provider must outlive the rows.
 */
#include "Engine/TQ7CommonUi/mvc/routedescription/RouteDescriptionModel.h"

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/UILayoutRenderer.h"

namespace {
enum { kKilometresText = 239 };
}

// Without unit texts, 1234 metres gives "1.23" and 4 metres gives "0.00", shown as "0". Negative
// distances count as 0.
void FormatRouteListDistance(int32 metres, tq7ApiImpl::TStringImpl& value, tq7ApiImpl::TStringImpl& unit) {
  if (metres < 0) metres = 0;
  tq7PWString v, u;
  IUITextSource* source = GetUITextSource();
  if (source && source->HasTexts()) {
    FormatDistance(source, v, u, uint32(metres), false, false);
  } else {
    tq7PAString a;
    a.Format("%0.2f", double(metres) / 1000.0);
    v.AssignUTF8(a.GetString());
    u = GetLocalizedString(kKilometresText);
  }
  const std::u16string text(v.GetString() ? v.GetString() : u"");
  value.Assign(text == u"0.00" ? std::u16string(u"0") : text);
  unit.Assign(u.GetString());
}

void TrimTrailingDots(tq7ApiImpl::TStringImpl& text) {
  std::u16string t = text.Text();
  while (!t.empty() && t.back() == u'.') t.pop_back();
  text.Assign(t);
}

// Also null when the renderer's navigation object is of another type, so callers must check the
// result.
tq7Api::CTQ7CommonUiNavigation* CurrentNavigationControl() {
  if (!CNavInstructionsRenderer::HasInstance()) return nullptr;
  return dynamic_cast<tq7Api::CTQ7CommonUiNavigation*>(CNavInstructionsRenderer::GetInstance()->GetNavigation());
}

RouteDescriptionItem::RouteDescriptionItem(const RouteInstructionsProvider& provider, int32 index)
    : m_provider(provider), m_index(index) {
  bool ferry = false, flagged = false;
  m_provider.FillTexts(index, m_simpleText, m_detailedText);
  m_provider.FillStreet(index, m_detailedText, ferry, flagged);
  TrimTrailingDots(m_simpleText);
  TrimTrailingDots(m_detailedText);
  const tq7Api::IRouteInstruction* in = m_provider.GetInstruction(index);
  const double distance = in ? in->GetDistanceFromStart() : 0.0;
  setTagData(kAction);
  setTag(ferry || flagged ? kWarningStyle : kStyle);
  // The sort key rounds while the shown distance truncates: 99.6 metres sorts as 100 but is
  // formatted from 99.
  setSortKey(int32(distance + 0.5), index);
  FormatRouteListDistance(int32(distance), m_simpleStatusText, m_detailedStatusText);
}

uint32* RouteDescriptionItem::getContentImage(tq7Api::IBitmap& bitmap) {
  const tq7Api::IRouteInstruction* in = m_provider.GetInstruction(m_index);
  if (!in) return nullptr;
  tq7Api::IIconBase& icon = const_cast<tq7Api::IIconBase&>(in->GetTurnIcon());
  return drawIcon(&icon, bitmap);
}

namespace mvc {

bool RouteDescriptionModel::initialize() {
  setContentIcons(ListIconsCache::create());
  setTitle(GetLocalizedString(kTitleText).GetString());
  reload();
  return true;
}

void RouteDescriptionModel::reload() {
  // Old rows go before the refresh, since their indexes refer to the provider's previous
  // instructions.
  clear();
  addChapter(u"", -1);
  m_provider.Refresh(CurrentNavigationControl());
  for (int32 i = 0; i < m_provider.GetCount(); ++i) addItem(0, new RouteDescriptionItem(m_provider, i));
}

}  // namespace mvc
