// Country names from the built-in country table: one label per country,
// built once and kept, shown in capitals while the style level is below 71.
#include "Engine/Managers/LabelMgr.h"
#include "Platform/LanguageCode.h"
#include "Platform/StrOps.h"
#include "Platform/Text/BidiParser.h"

// This default yields an empty name, and CollectCountryLabels skips a row whose name is empty.
void ILabelSource::GetLocalizedString(uint32 id, tq7PWString& out) {
  (void)id;
  out.Empty();
}

const TCountryTableEntry* ILabelSource::GetCountryRow(int32 index) { return CountryRow(index); }

// m_labels holds the same pointers as m_countryLabels, which owns them. They are taken out of
// m_labels first, so that no deleted label stays in it.
void CLabelMgr::DestroyCountryLabels() {
  for (uint32 i = 0; i < m_labels.size();) {
    if (m_labels[i]->m_nLayer == kLayerWLND) {
      m_labels.erase(m_labels.begin() + i);
      continue;
    }
    ++i;
  }
  for (TCountryLabel* l : m_countryLabels) delete l;
  m_countryLabels.clear();
}

void CLabelMgr::CollectCountryLabels() {
  ILabelSource* src = Source();
  if (!src) return;
  if (src->GetStyleLevel() >= 71) {
    if (src->GetMapServiceCount() <= 1) DestroyCountryLabels();
    return;
  }
  // The table is read only while the list is empty. If reserve fails, the list stays empty and the
  // next call tries again.
  if (m_countryLabels.empty()) {
    const bool native = src->IsMapLanguageUnknown();
    const tq7PWString placeholder(src->GetPlaceholderText());
    if (!m_countryLabels.reserve(254)) return;
    wchar buffer[256];
    for (int32 i = 0; i < 254; ++i) {
      const TCountryTableEntry* row = src->GetCountryRow(i);
      // A zero in either centre coordinate marks a row without a usable position.
      if (!row || row->nameStringId == 0 || row->centre[0] == 0 || row->centre[1] == 0) continue;
      tq7PWString name;
      if (native) {
        if (!row->nativeName) continue;
        TQ7UTF8ToWideSized(row->nativeName, -1, buffer, 256);
        TQ7StrDropMarkedPrefix(buffer);
        name.Assign(buffer);
      } else {
        tq7PWString localized;
        src->GetLocalizedString(row->nameStringId, localized);
        if (localized.IsEmpty() || !tq7PBidiParser::Logical2Visual(localized, name)) name.Assign(localized);
      }
      if (name.IsEmpty() || TQ7StrCmp(name.GetString(), placeholder.GetString()) == 0) continue;
      TCountryLabel* label = new TCountryLabel;
      if (!label) break;
      label->m_WorldPos = vec2i(row->centre[0], row->centre[1]);
      label->m_name.Assign(name.GetString());
      label->m_name.MakeUpper();
      // m_pText points into the label's own m_name, so it is set after MakeUpper, and m_name must
      // not change afterwards.
      label->m_pText = label->m_name.GetString();
      m_countryLabels.push_back(label);
    }
  }
  for (TCountryLabel* l : m_countryLabels) {
    if (l->m_bCollected || !src->IsCountryAnchorVisible(l->m_WorldPos)) continue;
    // The mark is set only after the label has been added, so one that found no room is tried
    // again in a later call.
    if (!m_labels.push_back(l)) return;
    l->SetCollectedMark();
  }
}
