#include "Engine/Extras/ContentStoreItem.h"

#include <ctype.h>

#include <cstdio>
#include <cstring>
#include <iterator>

#include "Engine/Extras/ContentFile.h"
#include "Platform/DString.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Internet/DownloadManager.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"

using tq7Api::IParameters;

tq7Api::IParameters* tq7Api::IParameters::Produce() { return new CContentStoreItem::CParameters(); }

// ---------------------------------------------------------------------------
// Values

int CContentStoreItem::CValue::Check(const void* out, int32 wanted) const {
  if (!out) return -15;
  return m_type == wanted ? 0 : -11;
}

int CContentStoreItem::CValue::GetBool(bool* out) const {
  const int r = Check(out, eBool);
  if (r != 0) return r;
  tq7PWString lower(m_text.Wide());
  lower.MakeLower();
  *out = TQ7StrCmp(lower.GetString(), u"true") == 0 || tq7PAString(m_text.Wide()).ToInt() != 0;
  return 0;
}

int CContentStoreItem::CValue::GetInt(int32_t* out) const {
  const int r = Check(out, eInt32);
  if (r == 0) *out = tq7PAString(m_text.Wide()).ToInt();
  return r;
}

int CContentStoreItem::CValue::GetInt64(int64_t* out) const {
  const int r = Check(out, eInt64);
  if (r == 0) *out = tq7PAString(m_text.Wide()).ToInt64();
  return r;
}

int CContentStoreItem::CValue::GetDouble(double* out) const {
  const int r = Check(out, eDouble);
  if (r == 0) *out = tq7PAString(m_text.Wide()).ToDouble();
  return r;
}

int CContentStoreItem::CValue::GetString(tq7Api::IString* out) const {
  const int r = Check(out, eString);
  if (r == 0) out->Assign(m_text);
  return r;
}

// ---------------------------------------------------------------------------
// Parameters

int CContentStoreItem::CParameters::Set(const tq7Api::IString* key, const wchar* text, int32 type) {
  if (!key) return -15;
  const std::u16string name(key->GetBuffer(), size_t(key->GetLength()));
  Entry& e = m_values[name];
  e.key.Assign(name);
  e.value = CValue(text, type);
  return 0;
}

int CContentStoreItem::CParameters::SetBool(const tq7Api::IString* key, bool value) {
  return Set(key, value ? u"true" : u"false", CValue::eBool);
}

int CContentStoreItem::CParameters::SetInt(const tq7Api::IString* key, int32_t value) {
  tq7PWString text;
  text.AssignUTF8(std::to_string(value).c_str());
  return Set(key, text.GetString(), CValue::eInt32);
}

int CContentStoreItem::CParameters::SetInt64(const tq7Api::IString* key, const int64_t* value) {
  if (!value) return -15;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(*value));
  tq7PWString text;
  text.AssignUTF8(buffer);
  return Set(key, text.GetString(), CValue::eInt64);
}

int CContentStoreItem::CParameters::SetDouble(const tq7Api::IString* key, const double* value) {
  if (!value) return -15;
  tq7PAString narrow;
  narrow.Format("%.4f", *value);
  tq7PWString text;
  text.AssignUTF8(narrow.GetString());
  return Set(key, text.GetString(), CValue::eDouble);
}

int CContentStoreItem::CParameters::SetString(const tq7Api::IString* key, const tq7Api::IString* value) {
  if (!value) return -15;
  const tq7PWString text(value->GetBuffer(), uint32(value->GetLength()));
  return Set(key, text.GetString(), CValue::eString);
}

void CContentStoreItem::CParameters::SetTyped(const char* key, const char* text) {
  tq7PWString value;
  value.AssignUTF8(text ? text : "");
  const int32 type = TypeValueFromText(value);
  const tq7ApiImpl::TStringImpl name(key ? key : "");
  Set(&name, value.GetString(), type);
}

const tq7Api::IParameters::IValue* CContentStoreItem::CParameters::GetValue(const tq7Api::IString* key) {
  if (!key) return nullptr;
  TMap::const_iterator it = m_values.find(std::u16string(key->GetBuffer(), size_t(key->GetLength())));
  if (it == m_values.end()) return nullptr;
  m_lastLookedUp = it->second.value;
  return &m_lastLookedUp;
}

CContentStoreItem::CParameters::TMap::iterator CContentStoreItem::CParameters::At(int index) {
  if (index < 0 || index >= Count()) return m_values.end();
  TMap::iterator it = m_values.begin();
  std::advance(it, index);
  return it;
}

int CContentStoreItem::CParameters::RemoveAt(int index) {
  TMap::iterator it = At(index);
  if (it == m_values.end()) return -12;
  m_values.erase(it);
  return 0;
}

const tq7Api::IString* CContentStoreItem::CParameters::GetKeyAt(int index) {
  TMap::iterator it = At(index);
  return it == m_values.end() ? nullptr : &it->second.key;
}

const tq7Api::IParameters::IValue* CContentStoreItem::CParameters::GetValueAt(int index) {
  TMap::iterator it = At(index);
  return it == m_values.end() ? nullptr : &it->second.value;
}

// ---------------------------------------------------------------------------
// Prices

CContentStoreItem::CValidity::CValidity(uint32 seconds) { ValidityOfPeriod(seconds, m_count, m_unit); }

CContentStoreItem::CPrice::CPrice(const ItemStruct::PriceStruct& record)
    : m_text(record.text.GetString()),
      m_value(record.amount),
      m_secondValue(record.secondAmount),
      m_secondText(record.secondText.GetString()),
      m_validity(record.period) {}

int CContentStoreItem::CPrice::Assign(const tq7Api::IPrice* other) {
  if (!other) return -15;
  if (other == this) return 0;
  m_text.Assign(*other->GetText());
  m_value = other->GetValue();
  m_secondValue = other->GetSecondValue();
  m_secondText.Assign(*other->GetSecondText());
  const tq7Api::IValidity* validity = other->GetValidity();
  m_validity.SetCount(validity ? validity->GetCount() : 0);
  m_validity.SetUnit(validity ? validity->GetUnit() : 0);
  return 0;
}

// ---------------------------------------------------------------------------
// The item

namespace {

std::u16string Units(const tq7PWString& s) { return std::u16string(s.GetString()); }

tq7PWString Wide(const std::u16string& s) { return tq7PWString(s.c_str()); }

tq7PWString FromUtf8(const LengthDelimitedString& s) {
  tq7PWString out;
  out.AssignUTF8N(s.GetString(), s.GetDataLength());
  return out;
}

bool EndsWith(const std::u16string& s, const std::u16string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

const std::u16string kPartSuffix = u"_part";

}  // namespace

CContentStoreItem::CContentStoreItem() : m_currentLanguage("eng") {}

void CContentStoreItem::SetCurrentLanguage(const TLanguageCode& language) {
  tq7PAutoLock lock(m_lock);
  m_currentLanguage = language;
}

void CContentStoreItem::ClearFileMembers() {
  m_complete = false;
  m_paused = false;
  m_installedVersion = TVersion();
  m_localSize = 0;
  m_fileName.Assign(nullptr);
  m_filePath.Assign(nullptr);
}

int32 CContentStoreItem::UpdateItemFromFile(const wchar* path, bool flag) {
  (void)flag;
  tq7PAutoLock lock(m_lock);
  m_isFolder = false;
  if (!path || !path[0]) return -11;
  const std::u16string full(path);
  m_filePath.Assign(path);
  tq7PBinFile file;
  if (!file.Open(path, 2, 0, 0)) return -11;
  Products::TContentHeader header;
  if (!ReadContentHeader(file, header) || header.contentType == 0) return -1;

  m_localSize = int64(file.GetSize());
  const size_t slash = full.find_last_of(u"/\\");
  std::u16string name = slash == std::u16string::npos ? full : full.substr(slash + 1);
  if (EndsWith(name, kPartSuffix)) name.resize(name.size() - kPartSuffix.size());
  m_fileName = Wide(name);
  m_id = int32(header.contentId);
  m_type = int32(header.contentType);
  m_installedVersion.major = uint16(header.majorVersion);
  m_installedVersion.minor = uint16(header.minorVersion);
  m_expectedSize = header.contentSize;
  m_complete = (header.flags & kFlagComplete) != 0;
  m_paused = (header.flags & kFlagPaused) != 0;

  if (m_complete) {
    TContentInfo info;
    ReadContentInfo(file, m_currentLanguage, info);
    if (!info.name.IsEmpty()) m_name = info.name;
    if (!info.description.IsEmpty()) m_description = info.description;
    for (uint32 i = 0; i < info.properties.size(); ++i) {
      const TContentInfo::Property& p = info.properties[i];
      if (p.kind == 0) {
        const int64_t value = int64_t(p.value);
        tq7ApiImpl::TStringImpl key(p.key.GetString());
        m_parameters.SetInt64(&key, &value);
      } else if (p.kind == 1) {
        m_parameters.SetTyped(p.key.GetString(), p.text.GetString());
      }
    }
    if (info.complete) {
      if (TLanguageCode::Parse(info.language.GetString(), nullptr) == 1)
        m_language = TLanguageCode(info.language.GetString());
      m_countries.clear();
      for (uint32 i = 0; i < info.countries.size(); ++i) m_countries.push_back(info.countries[i].GetString());
    }
  }
  // The paused mark (after the info block, which is read through file).
  if (!m_paused && m_pauseRequested) {
    m_pauseRequested = false;
    file.Close();
    tq7PBinFile writable;
    if (!writable.Open(path, 4, 0, 0)) return -11;
    header.flags |= kFlagPaused;
    WriteContentHeader(writable, header);  // a failed write is not reported
    m_paused = true;
  }
  return 0;
}

int32 CContentStoreItem::ForgetVanishedFile() {
  tq7PAutoLock lock(m_lock);
  if (!m_filePath.IsEmpty() && tq7PFiles::Exists(m_filePath.GetString())) return 1;
  ClearFileMembers();
  return 0;
}

int32 CContentStoreItem::Delete() {
  tq7PAutoLock lock(m_lock);
  if (m_filePath.IsEmpty() || !tq7PFiles::Exists(m_filePath.GetString())) return -11;
  if (m_complete) {
    bool readOnly = false, second = false, hidden = false;
    tq7PFiles::GetFileAttributes(m_filePath.GetString(), readOnly, second, hidden);
    if (readOnly) return -8;
    if (!tq7PFiles::DeleteFile(m_filePath.GetString())) return -10;
  } else {
    tq7PFiles::DeleteFile(m_filePath.GetString());
  }
  ClearFileMembers();
  return 0;
}

void CContentStoreItem::RequestPause() {
  tq7PAutoLock lock(m_lock);
  m_pauseRequested = true;
}

bool CContentStoreItem::IsPlainFileName(const tq7PWString& name) {
  const std::u16string n = Units(name);
  if (n.find_first_of(u"/\\") != std::u16string::npos || n.find(u"..") != std::u16string::npos) return false;
  for (char16_t c : n)
    if (c < 0x20 || c == 0x7F) return false;
  const size_t dot = n.rfind(u'.');
  return dot != std::u16string::npos && dot > 0 && dot + 1 < n.size();
}

void CContentStoreItem::FillFromRecord(const ItemStruct& record) {
  tq7PAutoLock lock(m_lock);
  m_listed = true;
  m_isFolder = record.type == ItemStruct::kFolderType;
  m_catalogueId.AssignN(record.catalogueId.GetString(), record.catalogueId.GetDataLength());
  m_id = int32(record.id);
  m_type = int32(record.type);
  m_name = FromUtf8(record.name);
  m_description = FromUtf8(record.description);
  for (auto it = record.parameters.begin(); it != record.parameters.end(); ++it)
    m_parameters.SetTyped(it->first.GetString(), it->second.GetString());
  if (m_isFolder) return;

  m_countries.clear();
  for (uint32 i = 0; i < record.countries.size(); ++i) m_countries.push_back(record.countries[i].GetString());
  if (record.language.GetDataLength() > 0) {
    std::string code(record.language.GetString(), record.language.GetDataLength());
    for (char& c : code) c = char(tolower(static_cast<unsigned char>(c)));
    if (!m_countries.empty()) {
      std::string country = m_countries[0].substr(0, 3);
      for (char& c : country) c = char(toupper(static_cast<unsigned char>(c)));
      code += "-" + country;
    }
    m_language = TLanguageCode(code.c_str());
  }
  if (record.fileName.GetDataLength() > 0) {
    // NUL bytes inside the name make it no plain one.
    tq7PWString name = FromUtf8(record.fileName);
    const bool whole = std::strlen(record.fileName.GetString()) == record.fileName.GetDataLength();
    tq7PAString built;
    if (whole && IsPlainFileName(name)) {
      const std::u16string n = Units(name);
      const size_t dot = n.rfind(u'.');
      tq7PAString title(Wide(n.substr(0, dot))), extension(Wide(n.substr(dot + 1)));
      built.Format("%s_%d.%s", title.GetString(), int(m_id), extension.GetString());
    } else {
      built.Format("%d.dat", int(m_id));
    }
    m_catalogueFileName.AssignUTF8(built.GetString());
    m_catalogueFullSize = m_catalogueUpdateSize = int64(record.size);
  }
  m_sortNumber = int32(record.sortNumber);
  m_parentNumber = int32(record.parentNumber);
  m_catalogueVersion.major = record.versionMajor;
  m_catalogueVersion.minor = record.versionMinor;
  for (int i = 0; i < 2; ++i) {
    m_prices[i].reset();
    if (record.hasPrice[i]) m_prices[i].reset(new CPrice(record.prices[i]));
  }
  m_filled = true;
}

int32 CContentStoreItem::GetStatus() {
  tq7PAutoLock lock(m_lock);
  if (m_complete) return kStatusInstalled;
  if (m_localSize == 0) return kStatusNone;
  return m_paused ? kStatusPaused : kStatusPartial;
}

int64 CContentStoreItem::GetDownloadedSize() {
  tq7PAutoLock lock(m_lock);
  return m_localSize <= Products::TContentHeader::kSize ? 0 : m_localSize;
}

uint64 CContentStoreItem::GetId() {
  tq7PAutoLock lock(m_lock);
  return uint64(uint32(m_id)) | uint64(uint32(m_type)) << 32;
}

#define TQ7_ITEM_GETTER(type, name, member) \
  type CContentStoreItem::name() {          \
    tq7PAutoLock lock(m_lock);              \
    return member;                          \
  }
TQ7_ITEM_GETTER(int32, GetType, m_type)
TQ7_ITEM_GETTER(bool, IsFolder, m_isFolder)
TQ7_ITEM_GETTER(bool, IsInstalled, m_complete)
TQ7_ITEM_GETTER(bool, IsFilled, m_filled)
TQ7_ITEM_GETTER(int64, GetExpectedSize, m_expectedSize)
TQ7_ITEM_GETTER(int64, GetLocalSize, m_localSize)
TQ7_ITEM_GETTER(int32, GetSortNumber, m_sortNumber)
TQ7_ITEM_GETTER(CContentStoreItem::TVersion, GetInstalledVersion, m_installedVersion)
TQ7_ITEM_GETTER(CContentStoreItem::TVersion, GetCatalogueVersion, m_catalogueVersion)
TQ7_ITEM_GETTER(tq7PWString, GetName, m_name)
TQ7_ITEM_GETTER(tq7PWString, GetDescription, m_description)
TQ7_ITEM_GETTER(tq7PWString, GetFilePath, m_filePath)
TQ7_ITEM_GETTER(tq7PWString, GetFileName, m_fileName)
TQ7_ITEM_GETTER(tq7PWString, GetCatalogueFileName, m_catalogueFileName)
TQ7_ITEM_GETTER(tq7PAString, GetCatalogueId, m_catalogueId)
TQ7_ITEM_GETTER(std::vector<std::string>, GetCountries, m_countries)
TQ7_ITEM_GETTER(TLanguageCode, GetLanguage, m_language)
#undef TQ7_ITEM_GETTER

int64 CContentStoreItem::GetSize(int32 kind) {
  tq7PAutoLock lock(m_lock);
  return kind == 2 ? m_catalogueFullSize : m_catalogueUpdateSize;
}

tq7PWString CContentStoreItem::GetDownloadFileName() {
  tq7PAutoLock lock(m_lock);
  std::u16string n = Units(m_catalogueFileName);
  for (char16_t& c : n)
    if (c == u' ') c = u'-';
  return Wide(n);
}

const CContentStoreItem::CPrice* CContentStoreItem::GetPrice(int32 which) {
  tq7PAutoLock lock(m_lock);
  return which == 0 || which == 1 ? m_prices[which].get() : nullptr;
}

void CContentStoreItem::SetListed(bool listed) {
  tq7PAutoLock lock(m_lock);
  m_listed = listed;
}

bool CContentStoreItem::IsListed() {
  tq7PAutoLock lock(m_lock);
  return m_listed;
}

void CContentStoreItem::ClearCounts() {
  tq7PAutoLock lock(m_lock);
  m_counts[0] = m_counts[1] = m_counts[2] = 0;
}

void CContentStoreItem::AddCount(int32 amount, int32 kind) {
  tq7PAutoLock lock(m_lock);
  if (kind >= 0 && kind < 3) m_counts[kind] += amount;
}

int32 CContentStoreItem::GetCount(int32 kind) {
  tq7PAutoLock lock(m_lock);
  return kind >= 0 && kind < 3 ? m_counts[kind] : 0;
}

const wchar* CContentStoreItem::ContentFolderOfType(int32 type) {
  switch (type) {
    case 1: return u"Data\\CarModels\\";
    case 2: return u"Data\\ColorSchemes\\";
    case 3: return u"Data\\Maps\\";
    case 4: return u"Data\\AudioRes\\";
    case 5: return u"Data\\TTS\\";
    case -3: return u"Data\\Previews\\";
    case -2: return u"Data\\Temporary\\";
    default: return u"Data\\Res\\Extras\\";
  }
}

tq7PWString CContentStoreItem::GetContentFolder(int32 type, int32 policy, int64 size) {
  tq7PWString phone, card, root;
  if (tq7PSystem::GetAppResBasePath(phone, tq7PSystem::ertRootA, false) == tq7PSystem::ertNone) phone.Assign(nullptr);
  if (tq7PSystem::GetAppResBasePath(card, tq7PSystem::ertRootB, false) == tq7PSystem::ertNone) card.Assign(nullptr);
  tq7PDownloadManager* downloads = tq7Platform::GetDownloadManager();
  // The download manager's figure keeps the running downloads' reservations
  // apart; without one the volume's own.
  auto available = [&](int32 storage) -> int64 {
    if (downloads) return downloads->GetAvailableSpaceOnStorage(storage);
    tq7PSystem* system = tq7PSystem::Get();
    const uint64 free = system ? system->GetFreeSpaceOfResourceType(tq7PSystem::EResourceType(storage)) : 0;
    return free == ~uint64(0) ? 0 : int64(free);
  };
  if (TQ7StrCmp(phone.GetString(), card.GetString()) == 0) {
    root = phone;
  } else if (policy == 0) {
    root = phone;
  } else if (policy == 1) {
    root = card;
  } else if (policy == 2) {
    root = size > 0 && size > available(0) && size <= available(1) ? card : phone;
  } else if (policy == 3) {
    root = size > 0 && size > available(1) && size <= available(0) ? phone : card;
  }
  // No root, no folder: a relative path would land in the working folder.
  if (root.IsEmpty()) return root;
  tq7PFiles::AppendPath(root, ContentFolderOfType(type));
  return root;
}

int32 CContentStoreItem::GetStorage() {
  tq7PAutoLock lock(m_lock);
  const std::u16string card = Units(GetContentFolder(m_type, 1, 0));
  const std::u16string phone = Units(GetContentFolder(m_type, 0, 0));
  if (card == phone) return 0;
  const std::u16string path = Units(m_filePath);
  auto under = [&](const std::u16string& folder) { return !folder.empty() && path.compare(0, folder.size(), folder) == 0; };
  // The longer folder first: one root may lie inside the other.
  if (phone.size() >= card.size()) {
    if (under(phone)) return 1;
    if (under(card)) return 2;
  } else {
    if (under(card)) return 2;
    if (under(phone)) return 1;
  }
  return 0;
}
