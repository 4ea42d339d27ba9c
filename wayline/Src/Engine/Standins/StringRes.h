// Stand-in of the string resources: a load succeeds when the folder holds
// at least one file.
#pragma once
#include "Platform/DString.h"
#include "Platform/TQ7Types.h"

class CStringResourceManager {
 public:
  explicit CStringResourceManager(int32 argument) : m_argument(argument) {}
  bool Load(const tq7PWString& folder);
  bool IsLoaded() const { return m_loaded; }
  const wchar* GetString(uint32 id) const;

 private:
  int32 m_argument;
  bool m_loaded = false;
};
