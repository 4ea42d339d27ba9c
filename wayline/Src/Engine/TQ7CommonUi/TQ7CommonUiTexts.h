// The UI strings of the screens by id (the scene's two string-resource
// managers) and the source of the screen texts in the running product: the
// unit system of the engine's common settings, the host's number
// separators kept by the common-UI utility and the UI strings.
#pragma once
#include "Engine/TQ7CommonUi/UILayoutRenderer.h"
#include "Platform/DString.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {
class IString;
}

// The text of an id from the scene's first string-resource manager ("" without
// a scene); the Peek forms read the manager's loaded table directly.
const wchar* GetUiString(int32 id);
const wchar* PeekUiString(int32 id);
// The same on the scene's second string-resource manager.
const wchar* GetUiString2(int32 id);
const wchar* PeekUiString2(int32 id);

class CTQ7CommonUiTextSource : public IUITextSource {
 public:
  CTQ7CommonUiTextSource(const tq7Api::IString& decimal, const tq7Api::IString& grouping)
      : m_decimal(decimal), m_grouping(grouping) {}
  tq7PWString GetUIString(int32 id) override;
  // The engine's common settings; metric while no engine runs.
  int32 GetUnitSystem() override;
  tq7PWString GetDecimalSeparator() override;
  tq7PWString GetGroupingSeparator() override;
  // The language of the loaded UI strings.
  TLanguageCode GetNumberLanguage() override;
  // A scene runs.
  bool HasTexts() override;

 private:
  const tq7Api::IString& m_decimal;
  const tq7Api::IString& m_grouping;
};
