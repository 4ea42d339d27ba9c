// Interface texts by identifier: the scene serves them; the map data's
// readers, route instructions and guidance ask for them.
#pragma once
#include "Platform/TQ7Types.h"

struct TLanguageCode;

class IUIString {
 public:
  virtual ~IUIString() {}
  // The readers' lookup; a source that only knows the scene's numbering
  // answers it through GetUIString.
  virtual const wchar* GetStringUI(const int32& id) { return GetUIString(uint32(id)); }
  virtual void GetLanguage(TLanguageCode& out, bool insist) {
    (void)out;
    (void)insist;
  }
  virtual void GetResourceLanguage(TLanguageCode& out) { (void)out; }
  // The user interface's language (the language setting itself, whatever
  // the map texts are shown in).
  virtual void GetInterfaceLanguage(TLanguageCode& out) { GetLanguage(out, false); }
  virtual const wchar* GetUIString(uint32 id) {
    (void)id;
    return nullptr;
  }
};
