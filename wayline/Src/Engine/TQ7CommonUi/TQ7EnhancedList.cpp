/*
 * Picks the text by which a landmark is filtered or sorted. The returned reference may point to a
 * scratch buffer that the next lookup rewrites, so it has to be used before then.
 */
#include "Engine/TQ7CommonUi/TQ7EnhancedList.h"

namespace tq7CommonUi {

const tq7Api::IString& CLandmarkFilter::GetText(const tq7Api::ILandmark& item) {
  const tq7Api::IAddressInfo& a = item.GetAddressInfo();
  switch (m_field) {
    case 6:
    case 16:
      return a.GetField(uint32(m_field));
    case 11:
      // Regions of the offline map carry their name only.
      return a.GetField(12).GetLength() > 0 ? a.GetField(12) : item.GetName();
    case 9: {
      // Empty parts add no extra space: name "Mill", field 8 "A", field 9 empty and field 10 "B"
      // give "Mill A B".
      std::u16string text(item.GetName().GetBuffer(), size_t(item.GetName().GetLength()));
      for (uint32 f = 8; f <= 11; ++f) {
        const tq7Api::IString& v = a.GetField(f);
        if (v.GetLength() == 0) continue;
        if (!text.empty()) text += u' ';
        text.append(v.GetBuffer(), size_t(v.GetLength()));
      }
      m_match.Assign(text);
      return m_match;
    }
    default:
      return item.GetName();
  }
}

const tq7Api::IString& CountryNames::NameOf(const tq7Api::ILandmark& item, tq7ApiImpl::TStringImpl& scratch) const {
  // A failed lookup and an empty result are treated alike, and a null table is skipped before it
  // is called.
  if (m_details && m_details->GetCountryName(scratch, item.GetAddressInfo().GetField(14)) == 0 &&
      scratch.GetLength() > 0)
    return scratch;
  return item.GetName();
}

int CountrySortMethod::Compare(const tq7Api::ILandmark& a, const tq7Api::ILandmark& b) {
  return m_names.NameOf(a, m_first).CompareNoCase(m_names.NameOf(b, m_second));
}

}  // namespace tq7CommonUi
