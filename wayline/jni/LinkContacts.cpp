// The contacts store read for a link's search text.
#include <string>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Platform/DString.h"

namespace TQ7 {

namespace {

// Letters A-Z as a-z (map links arrive lower-cased).
std::u16string Folded(const char16_t* s, size_t n) {
  std::u16string out(s, n);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return out;
}

}  // namespace

// Scans in index order and stops at the first match, so of two contacts with the same id the lower
// index wins. out is written only on a match.
bool FindContactByAddress(tq7CommonUi::CTQ7CommonUiLandmarkStore& store, const tq7PWString& text, CJSRLandmark& out) {
  if (!store.IsInitialized() || text.IsEmpty()) return false;
  const std::u16string wanted = Folded(text.GetString(), text.GetLength());
  const int32 count = store.GetLandmarkCount();
  for (int32 i = 0; i < count; ++i) {
    const tq7Api::ILandmark* l = store.GetLandmarkAt(i);
    if (!l) continue;
    tq7ApiImpl::TStringImpl* address =
        tq7CommonUi::CTQ7CommonUiLandmarkStore::GetExtraFieldValue(*l, u"Contact address id");
    // Both sides are folded, so a stored "AbC1" matches a link's "abc1"; letters outside A-Z must
    // match exactly.
    const bool same = address && address->GetLength() > 0 &&
                      Folded(address->GetBuffer(), size_t(address->GetLength())) == wanted;
    // The value belongs to the caller, so it is freed on each pass, match or not; deleting null
    // does nothing.
    delete address;
    if (!same) continue;
    out.CopyFrom(*l);
    return true;
  }
  return false;
}

}  // namespace TQ7
