// The colour schemes the user can choose: the built-in scheme, then every
// "*.lgd" file of the colour-schemes folder in the code-unit order of their
// paths. "Default.lgd" is kept apart as the default path. The files are only
// found here; the layer manager reads them.
#pragma once
#include "Platform/DString.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/deque.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {
class ILocalizationManager;
}

class CInstalledColorSchemesList : public tq7Api::IList<tq7ApiImpl::TStringImpl>, public tq7Alloc {
 public:
  // The built-in scheme's name: engine string 3.
  static const uint32 kBuiltInNameId = 1000003;

  // Null when the list cannot be made. strings gives the built-in scheme's
  // name (none: an empty name).
  static CInstalledColorSchemesList* Create(const tq7PWString& folder,
                                            const tq7Api::ILocalizationManager* strings = nullptr);
  ~CInstalledColorSchemesList() override;
  CInstalledColorSchemesList(const CInstalledColorSchemesList&) = delete;
  CInstalledColorSchemesList& operator=(const CInstalledColorSchemesList&) = delete;

  // Brings the list in line with the folder; false (logged) when the folder
  // cannot be listed or holds no scheme file.
  bool Reload();

  // The list, the built-in scheme included. The const GetAt names item
  // index (the last name asked for is kept by the list); the caller keeps
  // index below the count.
  int Count() const override { return int(m_schemes.size()); }
  const tq7ApiImpl::TStringImpl* GetAt(int index) const override;
  tq7ApiImpl::TStringImpl* GetAt(int) override { return nullptr; }
  int CopyAt(tq7ApiImpl::TStringImpl& out, int index) override;
  // The list changes only through Reload: these refuse (-4) or do nothing.
  int Assign(const tq7Api::IList<tq7ApiImpl::TStringImpl>&) override { return -4; }
  void Clear() override {}
  int Remove(int) override { return -4; }
  int Add(const tq7ApiImpl::TStringImpl&) override { return -4; }
  tq7ApiImpl::TStringImpl* AddNew() override { return nullptr; }
  int Insert(const tq7ApiImpl::TStringImpl&, int) override { return -4; }
  void Release() override { delete this; }
  void Destroy() { delete this; }

  // Full path of a scheme file; empty for the built-in scheme.
  const wchar* GetPath(uint32 index) const;
  const tq7PWString& GetDefaultPath() const { return m_defaultPath; }
  const tq7PWString& GetFolder() const { return m_folder; }

 private:
  CInstalledColorSchemesList(const tq7PWString& folder, const tq7Api::ILocalizationManager* strings);
  void DisplayName(uint32 index, tq7PWString& out) const;
  bool InsertSorted(const wchar* path);

  tq7PWString m_folder;  // ends in '/' unless empty
  const tq7Api::ILocalizationManager* m_pStrings;
  tq7std::deque<tq7ApiImpl::TStringImpl> m_schemes;
  tq7PWString m_defaultPath;
  mutable tq7ApiImpl::TStringImpl m_currentName;
};
