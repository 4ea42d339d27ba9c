// The detail lines of a landmark for its details screen and the records
// handed to the host.
#include <LandmarkApi.h>

#include <string>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/ApiString.h"

namespace {

std::u16string Units(const tq7Api::IString& s) {
  return s.GetBuffer() ? std::u16string(s.GetBuffer(), size_t(s.GetLength())) : std::u16string();
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string Trim(const std::u16string& s) {
  size_t begin = 0, end = s.size();
  while (begin < end && IsSpace(s[begin])) ++begin;
  while (end > begin && IsSpace(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

std::string Narrow(const std::u16string& s) { return std::string(tq7PAString(tq7PWString(s.c_str())).GetString()); }

void Put(tq7Api::IString& out, const std::u16string& text) { out.Assign(text.c_str(), int(text.size())); }

}  // namespace

void CTQ7CommonUiUtil::FormatLandmarkDetails(tq7Api::IString& title, tq7Api::IList<tq7Api::IString>& lines,
                                             const tq7Api::ILandmark& landmark) {
  const std::u16string name = Units(landmark.GetName());
  std::u16string description = Units(landmark.GetDescription());
  TQ7_LOG(TQ7_LOG_INFO, "~~~ FormatLandmarkDetails name [%s] descr [%s]", Narrow(name).c_str(),
          Narrow(description).c_str());
  if (!CNavInstructionsRenderer::HasInstance()) return;
  // Only a description that carries the details marker is shown, without
  // the marker.
  const tq7PWString marker = GetLocalizedString(203);
  const std::u16string m = marker.GetString() ? std::u16string(marker.GetString()) : std::u16string();
  bool hasDescription = false;
  const size_t at = m.empty() ? std::u16string::npos : description.find(m);
  if (at != std::u16string::npos) {
    description = Trim(description.erase(at, m.size()));
    hasDescription = !description.empty();
  }
  // The title is the name, the address line the one-line address.
  Put(title, Trim(name));
  tq7ApiImpl::TStringImpl address;
  FormatLandmarkAddress(address, landmark);
  tq7Api::IString* first = lines.AddNew();
  if (!first) return;
  if (hasDescription) {
    tq7Api::IString* second = lines.AddNew();
    Put(*first, description);
    if (second) second->Assign(address);
  } else {
    first->Assign(address);
  }
}
