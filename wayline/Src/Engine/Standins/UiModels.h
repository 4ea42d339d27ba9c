// Stand-in of the UI models: the SPA tables and the colour-scheme list.
#pragma once
#include "Engine/Standins/Standins.h"
#include "Platform/DString.h"

inline bool LoadSpaData() { return standin::Call("LoadSpaData"); }
inline void UnloadSpaData() { standin::Record("UnloadSpaData"); }

class CColorSchemeList : public tq7Alloc {
 public:
  STANDIN_NEW(CColorSchemeList)
  explicit CColorSchemeList(const tq7PWString& folder) : m_folder(folder) {}
  const tq7PWString& GetFolder() const { return m_folder; }

 private:
  tq7PWString m_folder;
};
