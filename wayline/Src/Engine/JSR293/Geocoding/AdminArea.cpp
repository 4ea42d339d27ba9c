#include "Engine/JSR293/Geocoding/AdminArea.h"

#include <string>

namespace tq7ApiImpl {

void TAdminAreaImpl::Assign(const tq7Api::IAdminArea& other) {
  if (&other == this) return;
  m_id = other.GetIdentifier();
  m_locationId = other.GetLocationId();
  m_area = other.GetAreaValue();
  m_country = other.GetCountryValue();
  m_level = other.GetLevel();
  m_code.Assign(other.GetCountryCode());
  m_centre.Assign(other.GetCentre());
  m_name.Assign(other.GetName());
  for (int32 i = 0; i < kTexts; ++i) {
    m_parentNames[i].Assign(*other.GetParentName(i));
    m_texts[i].Assign(*other.GetParentText(i));
  }
  m_firstFlag = other.GetFirstFlag() ? 1 : 0;
  m_secondFlag = other.GetSecondFlag() ? 1 : 0;
  m_second.Assign(other.GetSecondText());
  m_flags = other.GetFlags();
}

const tq7Api::IString& TAdminAreaImpl::GetText(int32 index) const {
  return index >= 0 && index < kTexts ? m_texts[index] : m_empty;
}

void TAdminAreaImpl::SetText(int32 index, const tq7Api::IString& text) {
  if (index >= 0 && index < kTexts) m_texts[index].Assign(text);
}

void TAdminAreaImpl::SetParentTexts(const tq7Api::IString& text) {
  const int32 n = text.GetLength();
  if (n <= 0) return;
  const wchar* p = text.GetBuffer();
  int32 from = 0;
  for (int32 i = 0; i < kTexts; ++i) {
    if (from > n) {
      m_texts[i].Assign(u"", 0);
      continue;
    }
    int32 end = from;
    while (end < n && p[end] != 7) ++end;
    m_texts[i].Assign(p + from, end - from);
    from = end + 1;
  }
}

namespace {
std::u16string Trim(const std::u16string& s) {
  const size_t a = s.find_first_not_of(u" \t\r\n");
  if (a == std::u16string::npos) return std::u16string();
  return s.substr(a, s.find_last_not_of(u" \t\r\n") - a + 1);
}
}  // namespace

void FillAdminArea(const TAdminAreaResult& item, TAdminAreaImpl& area) {
  area.SetCentre(TCoordinates(item.y / 100000.0, item.x / 100000.0, 0));
  area.SetIdentifier(item.values[0]);
  area.SetLocationId(item.values[1]);
  std::u16string name(item.name ? item.name : u"");
  if (!name.empty() && name[0] == u'[') {
    const size_t close = name.find(u']', 1);
    if (close != std::u16string::npos) {
      const std::u16string code = name.substr(1, close - 1);
      CISOCodeImpl iso;
      if (iso.Set(TStringImpl(code)) == 0) area.SetCountryCode(iso);
      name = Trim(name.substr(close + 1));
    }
  }
  for (int32 i = 0; i < tq7Api::IAdminArea::kTexts; ++i) area.SetText(i, TStringImpl(u""));
  const size_t bel = name.find(u'\a');
  if (bel != std::u16string::npos) {
    size_t from = bel + 1;
    for (int32 i = 0; i < tq7Api::IAdminArea::kTexts; ++i) {
      const size_t next = name.find(u'\a', from);
      if (next == std::u16string::npos) break;
      area.SetText(i, TStringImpl(name.substr(from, next - from)));
      from = next + 1;
    }
    name.resize(bel);
  }
  area.SetName(TStringImpl(name));
  area.SetLevel(item.level);
  area.SetAreaValue(item.area);
  area.SetCountryValue(item.country);
  area.SetFlags(item.flags);
  area.SetSecondText(TStringImpl(item.second ? item.second : u""));
}

}  // namespace tq7ApiImpl
