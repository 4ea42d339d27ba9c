/*
 * Keeps the paths of the selectable colour schemes, with an empty item at index 0 standing for the
 * built-in one. Create puts that item in, and the searching, inserting and erasing code starts at
 * index 1 so that it stays there. Reload compares the stored paths with the folder, drops those
 * that are gone and inserts new ones in order. Names for display are not stored; they are worked
 * out from the path at each request.
 */
#include "Engine/ColorSchemeRes/ListInstalledColorSchemes.h"

#include "Engine/StringRes/StringResourceManager.h"
#include "Platform/Files/BuffBinFile.h"
#include "Platform/Files/FolderData.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"

namespace {

// Code-unit order of two wide texts.
int32 CompareUnits(const wchar* a, const wchar* b) {
  // Ends at the first difference or at the end of a, so a text sorts before its own extensions.
  // Case counts: "B" comes before "a".
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  return int32(uint16(*a)) - int32(uint16(*b));
}

const wchar* FileName(const wchar* path) {
  const wchar* name = path;
  for (const wchar* p = path; *p; ++p)
    if (*p == u'/' || *p == u'\\') name = p + 1;
  return name;
}

}  // namespace

CInstalledColorSchemesList* CInstalledColorSchemesList::Create(const tq7PWString& folder,
                                                               const tq7Api::ILocalizationManager* strings) {
  CInstalledColorSchemesList* list = new CInstalledColorSchemesList(folder, strings);
  if (!list) return nullptr;
  // Without this first item the indexes would be off by one, so a list that cannot hold it is not
  // handed out.
  if (!list->m_schemes.push_back(tq7ApiImpl::TStringImpl())) {
    delete list;
    return nullptr;
  }
  return list;
}

CInstalledColorSchemesList::CInstalledColorSchemesList(const tq7PWString& folder,
                                                       const tq7Api::ILocalizationManager* strings)
    : m_pStrings(strings) {
  m_folder.Assign(folder.GetString());
  uint32 n = m_folder.GetLength();
  // The closing slash lets DisplayName cut the folder off a path by its length alone.
  if (n && m_folder[n - 1] != u'/') m_folder.AppendChar(u'/');
}

CInstalledColorSchemesList::~CInstalledColorSchemesList() {}

const wchar* CInstalledColorSchemesList::GetPath(uint32 index) const {
  return index < m_schemes.size() ? m_schemes[index].GetBuffer() : nullptr;
}

void CInstalledColorSchemesList::DisplayName(uint32 index, tq7PWString& out) const {
  out.Empty();
  // A negative index from GetAt or CopyAt has become a huge unsigned one and ends here with an
  // empty name.
  if (index >= m_schemes.size()) return;
  if (index == 0 || m_schemes[index].GetLength() == 0) {
    const wchar* name = m_pStrings ? m_pStrings->GetLocalizedString(kBuiltInNameId) : nullptr;
    out.Assign(name ? name : u"");
    return;
  }
  const wchar* path = m_schemes[index].GetBuffer();
  const wchar* name = path;
  // Only the folder itself is cut off, ignoring case; a path from elsewhere is reduced to its file
  // name.
  if (!m_folder.IsEmpty() && TQ7StrNICmp(path, m_folder.GetString(), m_folder.GetLength()) == 0)
    name = path + m_folder.GetLength();
  else
    name = FileName(path);
  out.Assign(name);
  // the extension, then one more
  for (int i = 0; i < 2; ++i) {
    int32 dot = out.ReverseFind(u'.');
    // "Night.en.lgd" becomes "Night.en", then "Night"; "Blue.lgd" is done after the first pass.
    if (dot >= 0) out = out.Left(uint32(dot));
  }
}

const tq7ApiImpl::TStringImpl* CInstalledColorSchemesList::GetAt(int index) const {
  tq7PWString name;
  DisplayName(uint32(index), name);
  m_currentName.Assign(name.GetString());
  // The next call overwrites this text; CopyAt gives the caller a copy of its own.
  return &m_currentName;
}

int CInstalledColorSchemesList::CopyAt(tq7ApiImpl::TStringImpl& out, int index) {
  tq7PWString name;
  DisplayName(uint32(index), name);
  out.Assign(name.GetString());
  return 0;
}

bool CInstalledColorSchemesList::InsertSorted(const wchar* path) {
  uint32 at = 1;
  while (at < m_schemes.size() && CompareUnits(m_schemes[at].GetBuffer(), path) < 0) ++at;
  tq7ApiImpl::TStringImpl item;
  item.Assign(path);
  return m_schemes.insert(at, item);
}

bool CInstalledColorSchemesList::Reload() {
  // Cleared ahead of the checks: after a failed reload there is no default path, while the listed
  // schemes stay.
  m_defaultPath.Empty();
  tq7PFolderData* listing = tq7PFolderData::Create(m_folder.GetString());
  if (!listing) {
    TQ7_LOG(TQ7_LOG_ERROR, "Invalid path with installed color scheme='%s'!", tq7PAString(m_folder).GetString());
    return false;
  }
  listing->ReadFolder(u"*.lgd", false);
  listing->Sort(0, 1, 0, false);
  if (listing->GetEntryCount() == 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "No color schemes found in '%s'!", tq7PAString(m_folder).GetString());
    delete listing;
    return false;
  }
  // items still on disk stay (their files leave the listing); others go
  for (uint32 i = 1; i < m_schemes.size();) {
    int32 found = -1;
    for (uint32 f = 0; f < listing->GetEntryCount() && found < 0; ++f)
      if (TQ7StrICmp(listing->GetName(int32(f)), m_schemes[i].GetBuffer()) == 0) found = int32(f);
    if (found >= 0) {
      // Taken out of the listing so that the loop below sees only files not yet in the list.
      // Default.lgd is not stored in the list, so it is found there each time.
      listing->EraseEntry(found);
      ++i;
    } else {
      // The index stays, as the next item has moved into this place.
      m_schemes.erase(i);
    }
  }
  for (uint32 f = 0; f < listing->GetEntryCount(); ++f) {
    const wchar* path = listing->GetName(int32(f));
    tq7PBinFile file;
    // Opened only to see whether it can be read; a file that cannot be opened is passed over and
    // the reload goes on.
    if (!path || !file.Open(path, 2, 512, 0) || !file.IsOpen()) continue;
    file.Close();
    if (TQ7StrICmp(FileName(path), u"Default.lgd") == 0)
      m_defaultPath.Assign(path);
    else
      InsertSorted(path);
  }
  delete listing;
  return true;
}
