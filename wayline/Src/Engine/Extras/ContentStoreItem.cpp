#include "Engine/Extras/ContentStoreItem.h"

#include <ctype.h>

#include <cstdio>
#include <cstring>
#include <iterator>

#include "Engine/Extras/ContentFile.h"
#include "Engine/Extras/ContentItemRegistry.h"
#include "Icon/IconHandles.h"
#include "Platform/Files/AsyncCopyFile.h"
#include "Platform/DString.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Internet/DownloadManager.h"
#include "Platform/Internet/NotificationsManager.h"
#include "Platform/Logger.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/Streams/PlatformRegistries.h"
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

bool HasSuffix(const tq7PWString& s, const std::u16string& end) { return EndsWith(Units(s), end); }

}  // namespace

CContentStoreItem::CContentStoreItem() : m_currentLanguage("eng") {}

CContentStoreItem::IAttachment* CContentStoreItem::GetAttachment(IAttachment* (*make)(CContentStoreItem* item)) {
  tq7PAutoLock lock(m_lock);
  if (!m_attachment && make) m_attachment.reset(make(this));
  return m_attachment.get();
}

// The running move of an item: the copy's thread reports through the
// platform timer, so its notices arrive on the engine thread.
class CContentStoreItem::MoveContentHelper : public tq7Alloc, public tq7Api::IProgressListener {
 public:
  explicit MoveContentHelper(CContentStoreItem* item) : m_pItem(item) {}
  void NotifyStart(bool value) override {
    if (m_pListener) m_pListener->NotifyStart(value);
  }
  void NotifyProgress(int value) override {
    if (m_pListener) m_pListener->NotifyProgress(value);
  }
  void NotifyStatusChanged() override {}
  void NotifyComplete(int code, const tq7Api::IString*) override { m_pItem->FinishMove(code); }

  CContentStoreItem* m_pItem;
  tq7Api::IProgressListener* m_pListener = nullptr;
  tq7PWString m_destination;
  tq7PWString m_temporary;
  tq7PAsyncCopyFile m_copy;
};

void CContentStoreItem::SetPreview(int32 kind, const uint8* data, uint32 size) {
  // Per kind (BMP, PNG, GIF, JPEG, CVG): the icon's format code and the
  // item's image type.
  static const struct {
    uint32 iconFormat;
    int32 type;
  } kKinds[5] = {{0, kPreviewBmp}, {2, kPreviewPng}, {3, kPreviewGif}, {1, kPreviewJpeg}, {5, kPreviewCvg}};
  tq7PAutoLock lock(m_lock);
  m_preview.reset();
  m_previewType = kPreviewNone;
  if (kind < 0 || kind > 4 || !data || size == 0) return;
  m_preview.reset(new tq7Api::StreamIconImpl(kKinds[kind].iconFormat, data, size));
  if (m_preview) m_previewType = kKinds[kind].type;
}

uint64 CContentStoreItem::GetParentId() {
  tq7PAutoLock lock(m_lock);
  return m_parentNumber ? uint64(uint32(m_parentNumber)) << 32 | uint32(m_type) : 0;
}

bool CContentStoreItem::HasPreviewType() {
  tq7PAutoLock lock(m_lock);
  return m_previewType != kPreviewNone;
}

bool CContentStoreItem::HasPreview() {
  tq7PAutoLock lock(m_lock);
  return m_previewType >= kPreviewPng && m_previewType <= kPreviewGif && m_preview;
}

int32 CContentStoreItem::GetPreview(const tq7Api::StreamIconImpl*& out) {
  tq7PAutoLock lock(m_lock);
  if (!(m_previewType >= kPreviewPng && m_previewType <= kPreviewGif && m_preview)) return -11;
  out = m_preview.get();
  return 0;
}

CContentStoreItem::~CContentStoreItem() {
  // A running copy is cancelled and waited for; its copy is left to the
  // next scan, which deletes unfinished moves.
  m_move.reset();
  // The downloader waits for its transfer and drops its queued notices;
  // without the item lock, which its callbacks take.
  m_downloader.reset();
  // Notices the downloader queued for this item are not delivered.
  if (tq7PNotificationsManager* notifications = tq7PNotificationsManager::GetInstance())
    notifications->RemoveProgress(this);
}

void CContentStoreItem::SetHost(IContentItemHost* host) {
  tq7PAutoLock lock(m_lock);
  m_pHost = host;
}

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
  // A partial update beside its installed file is not kept paused.
  const bool clearPause = m_paused && m_updateItem;

  if (m_complete) {
    TContentInfo info;
    ReadContentInfo(file, m_currentLanguage, info);
    if (!info.name.IsEmpty()) m_name = info.name;
    if (!info.description.IsEmpty()) m_description = info.description;
    if (info.imageFormat != TContentInfo::kNoImage)
      SetPreview(info.imageFormat, reinterpret_cast<const uint8*>(info.image.GetString()), info.imageLength);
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
    // The update is whole: the installed file's item is no longer needed.
    m_updateItem.reset();
  }
  // The paused mark (after the info block, which is read through file).
  if (clearPause) {
    file.Close();
    if (!ClearPausedMark()) return -11;
  } else if (!m_paused && m_pauseRequested) {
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

bool CContentStoreItem::KeepInstalledFile(const tq7PWString& path) {
  tq7PAutoLock lock(m_lock);
  if (!m_updateItem) {
    m_updateItem.reset(new CContentStoreItem());
    m_updateItem->SetCurrentLanguage(m_currentLanguage);
  }
  if (m_updateItem->UpdateItemFromFile(path.GetString(), true) != 0 || !m_updateItem->IsInstalled()) {
    m_updateItem.reset();
    return false;
  }
  return true;
}

CContentStoreItem* CContentStoreItem::GetUpdateItem() {
  tq7PAutoLock lock(m_lock);
  return m_updateItem.get();
}

int32 CContentStoreItem::AdoptSecondFile(const wchar* path) {
  tq7PAutoLock lock(m_lock);
  if (!path || !path[0]) return -11;
  const tq7PWString second(path);
  const bool both = !m_filePath.IsEmpty() && TQ7StrCmp(second.GetString(), m_filePath.GetString()) != 0 &&
                    tq7PFiles::Exists(m_filePath.GetString()) && tq7PFiles::Exists(second.GetString());
  if (both && !m_complete && HasSuffix(m_filePath, kPartSuffix) && !HasSuffix(second, kPartSuffix)) {
    // This item's partial update and the installed file: the update item
    // keeps the installed one.
    if (KeepInstalledFile(second)) {
      if (m_updateItem->GetId() != GetId()) {
        TQ7_LOG(TQ7_LOG_WARNING, "'%s' and '%s' dont have the same ID !", tq7PAString(m_filePath).GetString(),
                tq7PAString(second).GetString());
      }
      m_replacedPath = second;
      // Paired with its installed file, the update is not kept paused.
      if (m_paused) ClearPausedMark();
      return 0;
    }
  } else if (both && m_complete && HasSuffix(second, kPartSuffix)) {
    // A partial update of this item's installed file: the item follows the
    // update, the update item keeps the installed file.
    const tq7PWString installed = m_filePath;
    if (KeepInstalledFile(installed)) {
      const int32 read = UpdateItemFromFile(second.GetString(), true);
      if (read == 0 && !m_complete) {
        m_replacedPath = installed;
        return 0;
      }
      // Not a partial update after all: the installed file stays this
      // item's.
      m_updateItem.reset();
      UpdateItemFromFile(installed.GetString(), true);
      return read;
    }
  }
  if (both) RemoveSecondCopy(m_filePath);
  return UpdateItemFromFile(second.GetString(), true);
}

void CContentStoreItem::RemoveSecondCopy(const tq7PWString& path) {
  // Only this file goes: the installed maps list keeps the copy that stays.
  tq7Platform::CloseActiveFile(path.GetString());
  if (!tq7PFiles::DeleteFile(path.GetString()) && tq7PFiles::Exists(path.GetString())) {
    TQ7_LOG(TQ7_LOG_WARNING, "CContentStoreItem: a second copy could not be deleted");
    return;
  }
  TQ7_LOG(TQ7_LOG_INFO, "CContentStoreItem: a second copy of the content deleted");
  if (m_type == 3 && m_pHost) m_pHost->ReloadInstalledMaps();
}

int32 CContentStoreItem::ForgetVanishedFile() {
  tq7PAutoLock lock(m_lock);
  if (!m_filePath.IsEmpty() && tq7PFiles::Exists(m_filePath.GetString())) return 1;
  ClearFileMembers();
  return 0;
}

int32 CContentStoreItem::Delete() {
  tq7PAutoLock lock(m_lock);
  if (m_filePath.IsEmpty() || !tq7PFiles::Exists(m_filePath.GetString())) {
    if (m_pHost) m_pHost->RemoveItem(this);
    return -11;
  }
  if (m_complete) {
    bool readOnly = false, second = false, hidden = false;
    tq7PFiles::GetFileAttributes(m_filePath.GetString(), readOnly, second, hidden);
    if (readOnly) return -8;
    if (!RemoveContentFile(m_filePath)) return -10;
  } else {
    tq7PFiles::DeleteFile(m_filePath.GetString());
    if (m_updateItem) {
      // A partial update goes: the item is the installed file's again.
      const tq7PWString installed = m_updateItem->GetFilePath();
      ClearFileMembers();
      m_replacedPath.Empty();
      m_updateItem.reset();
      UpdateItemFromFile(installed.GetString(), true);
      return 0;
    }
  }
  if (m_pHost) m_pHost->RemoveItem(this);
  ClearFileMembers();
  return 0;
}

bool CContentStoreItem::RemoveContentFile(const tq7PWString& path) {
  if (path.IsEmpty()) return true;
  if (m_type == 3 && m_pHost && m_pHost->RemoveInstalledMap(m_id) && !tq7PFiles::Exists(path.GetString()))
    return true;
  return tq7PFiles::DeleteFile(path.GetString()) || !tq7PFiles::Exists(path.GetString());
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
  m_parentNumber = int32(record.parentNumber);
  if (record.imageFormat.GetDataLength() > 0 && record.image.GetDataLength() > 0) {
    // The record's formats (BMP, PNG, GIF, JPEG, CVG from 1) in the info
    // block's order; another text leaves no preview.
    const int32 format = int32(record.GetImageFormat());
    SetPreview(format >= ItemStruct::kImageBmp && format <= ItemStruct::kImageCvg ? format - 1 : -1,
               reinterpret_cast<const uint8*>(record.image.GetString()), record.image.GetDataLength());
  }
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
  // The downloader's state is an atomic read: no lock of the downloader.
  const int32 state = m_downloader ? m_downloader->GetState() : 0;
  if (state >= tq7Extras::TQ7Downloader::kQueued && state <= tq7Extras::TQ7Downloader::kReceiving) return state + 3;
  if (m_complete) return kStatusInstalled;
  if (m_localSize == 0) return kStatusNone;
  return m_paused ? kStatusPaused : kStatusPartial;
}

int64 CContentStoreItem::GetDownloadedSize() {
  tq7PAutoLock lock(m_lock);
  const int32 state = m_downloader ? m_downloader->GetState() : 0;
  if (state != tq7Extras::TQ7Downloader::kIdle) return m_downloader->GetOffset();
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

int32 CContentStoreItem::MoveContent(int32 storage, tq7Api::IProgressListener* listener) {
  if (!listener || storage <= 0 || storage > 2 || IsDownloading()) return -15;
  if (storage == GetStorage()) return -5;
  tq7PWString source, destination;
  int64 size = 0;
  {
    tq7PAutoLock lock(m_lock);
    if (m_filePath.IsEmpty()) return -15;
    source = m_filePath;
    size = m_localSize;
    destination = GetContentFolder(m_type, storage == 1 ? 0 : 1, 0);
  }
  if (destination.IsEmpty()) return -15;
  const tq7PWString folder = destination;
  tq7PWString name = source;
  tq7PFiles::StripFolder(name);
  destination.Append(name.GetString());
  tq7PFiles::CreateFolder(folder.GetString());
  tq7PSystem* system = tq7PSystem::Get();
  if (!system || system->GetFreeDiskSpace(folder.GetString()) <= uint64(size < 0 ? 0 : size)) return -9;
  if (!m_move) m_move.reset(new MoveContentHelper(this));
  if (!m_move || m_move->m_copy.IsBusy()) return -38;
  m_move->m_pListener = listener;
  m_move->m_destination = destination;
  m_move->m_temporary = destination;
  m_move->m_temporary.Append(CContentItemRegistry::kMoveSuffix);
  if (!m_move->m_copy.Start(m_move.get(), source.GetString(), m_move->m_temporary.GetString(), true)) return -38;
  return 0;
}

int32 CContentStoreItem::CancelMove(tq7Api::IProgressListener* listener) {
  if (!m_move || !listener || m_move->m_pListener != listener || !m_move->m_copy.IsBusy()) return -15;
  return m_move->m_copy.Cancel() ? 0 : -15;
}

void CContentStoreItem::FinishMove(int32 code) {
  if (!m_move) return;
  tq7Api::IProgressListener* listener = m_move->m_pListener;
  m_move->m_pListener = nullptr;
  const tq7PWString temporary = m_move->m_temporary, destination = m_move->m_destination;
  if (code == 0) {
    bool moved = false;
    {
      // The item first, then the map readers: no map file is read while
      // its streams are closed and re-opened at the new place.
      tq7PAutoLock lock(m_lock);
      tq7PCriticalSection* readers = m_pHost ? m_pHost->GetMapDataLock() : nullptr;
      if (readers) readers->Lock(1);
      const tq7PWString source = m_filePath;
      // The whole copy takes its name; then the old file goes and its open
      // streams (a shown map's) re-open at the new place.
      if (tq7Platform::MoveActiveFile(temporary.GetString(), destination.GetString(), true) == 1 &&
          tq7PFiles::Exists(destination.GetString())) {
        tq7Platform::MoveActiveFile(source.GetString(), destination.GetString(), false);
        m_filePath = destination;
        moved = true;
      }
      if (readers) readers->Unlock();
    }
    if (!moved)
      code = -6;
    else if (m_type == 3 && m_pHost)
      m_pHost->ReloadInstalledMaps();
  }
  if (code != 0 && tq7PFiles::Exists(temporary.GetString())) tq7PFiles::DeleteFile(temporary.GetString());
  if (listener) listener->NotifyComplete(code, nullptr);
}

// ---------------------------------------------------------------------------
// Downloads

tq7PAString CContentStoreItem::ContentServiceAddress() {
  if (!m_pHost) return tq7PAString();
  const char* country = m_type == 3 && !m_countries.empty() ? m_countries[0].c_str() : nullptr;
  return m_pHost->GetContentServiceAddress(country);
}

CContentStoreItem::TVersion CContentStoreItem::GetReferenceVersion() {
  tq7PAutoLock lock(m_lock);
  if (m_type != 3 || !m_pHost) return m_catalogueVersion;
  int32 word = 0;
  if (!m_pHost->GetInstalledMapVersion(word)) return m_catalogueVersion;
  TVersion v;
  v.major = uint16(uint32(word) & 0xFFFF);
  v.minor = uint16(uint32(word) >> 16);
  return v;
}

int32 CContentStoreItem::GetDownloadUrl(tq7PAString& url, tq7PWString& fileName, int32 versionKind) {
  tq7PAutoLock lock(m_lock);
  const tq7PAString address = ContentServiceAddress();
  if (address.IsEmpty()) return -24;
  const TVersion reference = GetReferenceVersion();
  if (m_type == 3 && m_catalogueVersion.Word() < reference.Word()) return -35;
  int32 minor = reference.minor;
  if (versionKind == 2 || (versionKind == 0 && m_complete)) minor = m_catalogueVersion.minor;
  url.Format("%s/tq7_content?type=%d&id=%d&major=%d&minor=%d", address.GetString(), int(m_type), int(m_id),
             int(int16(m_catalogueVersion.major)), int(minor));
  fileName = GetDownloadFileName();
  return 0;
}

void CContentStoreItem::CreatePartialFile(const tq7PWString& path) {
  tq7PBinFile existing;
  if (existing.Open(path.GetString(), 2, 0, 0) && existing.GetSize() > Products::TContentHeader::kSize) {
    m_localSize = int64(existing.GetSize());
    m_filePath = path;
    return;
  }
  existing.Close();
  tq7PFiles::CreateFolder(path.GetString());
  tq7PBinFile file;
  if (file.Open(path.GetString(), 5, 0, 0)) {
    Products::TContentHeader header;
    header.contentType = uint32(m_type);
    header.contentId = uint32(m_id);
    header.flags = 0;
    header.minorVersion = int16(m_catalogueVersion.minor);
    header.majorVersion = int16(m_catalogueVersion.major);
    header.contentSize = m_sizeToDownload.load();
    WriteContentHeader(file, header);  // a failed write is not reported
  }
  m_localSize = Products::TContentHeader::kSize;
  m_filePath = path;
}

bool CContentStoreItem::ClearPausedMark() {
  tq7PBinFile file;
  if (!file.Open(m_filePath.GetString(), 4, 0, 0)) return false;
  Products::TContentHeader header;
  if (ReadContentHeader(file, header) && (header.flags & kFlagPaused)) {
    header.flags &= ~kFlagPaused;
    header.flags &= ~kFlagComplete;
    WriteContentHeader(file, header);
  }
  m_paused = false;
  return true;
}

int32 CContentStoreItem::DownloadContent(tq7Api::IProgressListener* listener, int32 versionKind,
                                         int32 storagePolicy, bool allowHeld) {
  // What the downloader is given, copied under the item lock: the downloader
  // is called without it, since its own callbacks come with its lock held.
  tq7Extras::TQ7Downloader* downloader = nullptr;
  tq7PAString url;
  tq7PWString folder, fileName, nameText;
  int64 resume = 0;
  {
    tq7PAutoLock lock(m_lock);
    if (m_downloaderStatus != EDownloaderIdle) {
      if (!m_downloader) return -10;
      downloader = m_downloader.get();
    }
  }
  if (downloader) {
    if (allowHeld && downloader->GetState() == tq7Extras::TQ7Downloader::kHeld) {
      downloader->SetAllowHeld(true);
      downloader->Resume();
      return 0;
    }
    return -10;
  }
  if (!listener) return -15;
  {
    tq7PAutoLock lock(m_lock);
    if (m_downloaderStatus != EDownloaderIdle) return -10;
    const TVersion reference = GetReferenceVersion();
    if (m_complete && m_catalogueVersion.Word() <= m_installedVersion.Word()) return -35;
    if (m_type == 3 && m_catalogueVersion.Word() < reference.Word()) return -35;
    const tq7PAString address = ContentServiceAddress();
    if (address.IsEmpty()) return -24;

    // Where the download starts. A complete file stays in place until the
    // finished download replaces it.
    m_replacedPath.Empty();
    m_pauseRequested = false;
    const bool update = m_complete;
    if (update) {
      m_replacedPath = m_filePath;
      KeepInstalledFile(m_replacedPath);
    } else if (m_localSize > Products::TContentHeader::kSize) {
      resume = m_localSize;
    } else if (!m_filePath.IsEmpty()) {
      tq7PFiles::DeleteFile(m_filePath.GetString());
      ClearFileMembers();
    }
    // Resuming a partial update: the installed file is replaced at its end.
    if (!update && m_updateItem) m_replacedPath = m_updateItem->GetFilePath();
    const uint16 localMinor = m_installedVersion.minor;
    int64 size = m_catalogueFullSize;
    uint16 minor = reference.minor;
    switch (versionKind) {
      case 0:
        if (update) minor = m_catalogueVersion.minor;
        else if (resume == 0) size = m_catalogueUpdateSize;
        else minor = localMinor;
        break;
      case 1:
        if (resume == 0 || reference.minor == localMinor) size = m_catalogueUpdateSize;
        else resume = 0;
        break;
      case 2:
        minor = m_catalogueVersion.minor;
        if (resume != 0 && m_catalogueVersion.minor != localMinor) resume = 0;
        break;
      default:
        break;
    }
    url.Format("%s/tq7_content?type=%d&id=%d&major=%d&minor=%d", address.GetString(), int(m_type), int(m_id),
               int(int16(m_catalogueVersion.major)), int(minor));
    m_sizeToDownload = size;
    m_handlerType = m_type;
    m_handlerId = m_id;
    nameText.Format(u"%d", int(m_id));
    if (!update && !m_fileName.IsEmpty() && !HasSuffix(m_fileName, kPartSuffix) &&
        Units(m_fileName).find(Units(nameText)) == std::u16string::npos) {
      m_fileName.Empty();
      resume = 0;
    }
    const int32 policy = storagePolicy == 4 ? (m_pHost ? m_pHost->GetDataSavePolicy() : 3) : storagePolicy;
    const std::u16string path = Units(m_filePath), name = Units(m_fileName);
    const size_t at = name.empty() ? std::u16string::npos : path.rfind(name);
    if (resume != 0 && at != std::u16string::npos) folder = Wide(path.substr(0, at));
    else folder = GetContentFolder(m_type, policy, resume == 0 ? size : size - resume);
    // No storage: nothing changes.
    if (folder.IsEmpty()) return -6;
    m_installedVersion = reference;
    m_complete = false;
    m_expectedSize = size;

    m_newDownload = update || m_fileName.IsEmpty() || resume == 0;
    if (m_newDownload) {
      if (!update && resume == 0 && !m_filePath.IsEmpty() && HasSuffix(m_filePath, kPartSuffix))
        tq7PFiles::DeleteFile(m_filePath.GetString());
      m_fileName = m_catalogueFileName;
      if (m_fileName.IsEmpty()) m_fileName.Format(u"%d.dat", int(m_id));
      tq7PWString partial(folder);
      partial.Append(m_fileName.GetString());
      partial.Append(kPartSuffix.c_str());
      CreatePartialFile(partial);
      if (m_pHost) m_pHost->AddItem(this);
    } else if (m_paused) {
      if (!ClearPausedMark()) {
        m_installedVersion = reference;
        return -11;
      }
    }
    fileName = m_fileName;
    if (!m_downloader) m_downloader.reset(new tq7Extras::TQ7Downloader());
    downloader = m_downloader.get();
    m_downloaderStatus = EDownloaderDownloading;
    m_downloadListener = listener;
  }

  downloader->SetHandler(this);
  downloader->SetName(nameText);
  downloader->SetAllowHeld(allowHeld);
  const int32 code = downloader->Start(this, url, folder, fileName, resume, tq7PWString(kPartSuffix.c_str()));
  if (code == 0) return 0;

  tq7PAutoLock lock(m_lock);
  m_downloaderStatus = EDownloaderIdle;
  m_downloadListener = nullptr;
  if (m_newDownload) {
    if (!m_filePath.IsEmpty() && HasSuffix(m_filePath, kPartSuffix)) tq7PFiles::DeleteFile(m_filePath.GetString());
    ClearFileMembers();
  }
  // An update that did not start leaves the installed file as it was (a
  // resumed one stays paired with it).
  if (m_newDownload && !m_replacedPath.IsEmpty() && tq7PFiles::Exists(m_replacedPath.GetString()))
    UpdateItemFromFile(m_replacedPath.GetString(), true);
  m_replacedPath.Empty();
  return code;
}

int32 CContentStoreItem::Pause(bool reportAsPaused) {
  tq7Extras::TQ7Downloader* downloader = nullptr;
  {
    tq7PAutoLock lock(m_lock);
    if (m_downloaderStatus != EDownloaderDownloading || !m_downloader) return -15;
    m_downloaderStatus = reportAsPaused ? EDownloaderPausing : EDownloaderCancelling;
    m_pauseRequested = true;
    downloader = m_downloader.get();
  }
  return downloader->Stop(false, false);
}

int32 CContentStoreItem::Cancel() {
  tq7Extras::TQ7Downloader* downloader = nullptr;
  {
    tq7PAutoLock lock(m_lock);
    if (m_downloaderStatus != EDownloaderDownloading || !m_downloader) return -15;
    m_downloaderStatus = EDownloaderCancelling;
    downloader = m_downloader.get();
  }
  return downloader->Stop(true, false);
}

bool CContentStoreItem::ReleaseDownloadListener(const tq7Api::IProgressListener* listener) {
  tq7PAutoLock lock(m_lock);
  if (!listener || m_downloadListener != listener) return false;
  m_downloadListener = nullptr;
  return true;
}

bool CContentStoreItem::IsDownloading() {
  tq7PAutoLock lock(m_lock);
  return m_downloader && m_downloader->GetState() != tq7Extras::TQ7Downloader::kIdle;
}

int32 CContentStoreItem::GetProgress() {
  tq7PAutoLock lock(m_lock);
  return m_downloader ? m_downloader->GetProgress() : 0;
}

int32 CContentStoreItem::GetDownloadResult() {
  tq7PAutoLock lock(m_lock);
  return m_downloader ? m_downloader->GetResult() : 0;
}

void CContentStoreItem::NotifyStart(bool value) {
  tq7Api::IProgressListener* listener;
  {
    tq7PAutoLock lock(m_lock);
    listener = m_downloadListener;
  }
  if (listener) listener->NotifyStart(value);
}

int CContentStoreItem::GetProgressStep() {
  tq7PAutoLock lock(m_lock);
  return m_downloadListener ? m_downloadListener->GetProgressStep() : 100;
}

int CContentStoreItem::GetProgressInterval() {
  tq7PAutoLock lock(m_lock);
  return m_downloadListener ? m_downloadListener->GetProgressInterval() : 200;
}

void CContentStoreItem::NotifyProgress(int value) {
  tq7Api::IProgressListener* listener;
  {
    tq7PAutoLock lock(m_lock);
    listener = m_downloadListener;
  }
  if (listener) listener->NotifyProgress(value);
}

void CContentStoreItem::NotifyStatusChanged() {
  tq7Api::IProgressListener* listener;
  {
    tq7PAutoLock lock(m_lock);
    listener = m_downloadListener;
  }
  if (listener) listener->NotifyStatusChanged();
}

void CContentStoreItem::NotifyComplete(int code, const tq7Api::IString* message) {
  tq7Extras::TQ7Downloader* downloader = nullptr;
  {
    tq7PAutoLock lock(m_lock);
    // (A listener released while the download ran: the item still ends it.)
    TQ7_ASSERT(m_downloaderStatus != EDownloaderIdle);
    if (m_downloaderStatus == EDownloaderIdle) return;
    downloader = m_downloader.get();
  }
  // The finished file's path, asked without the item lock.
  const tq7PWString finalPath = downloader ? downloader->GetFilePath() : tq7PWString();

  tq7Api::IProgressListener* listener = nullptr;
  {
    tq7PAutoLock lock(m_lock);
    const int32 status = m_downloaderStatus;
    m_downloaderStatus = EDownloaderIdle;
    listener = m_downloadListener;
    m_downloadListener = nullptr;
    if (status == EDownloaderPausing && code != 0) code = -34;
    const tq7PWString replaced = m_replacedPath;
    m_replacedPath.Empty();
    if (code == -3) {
      if (!m_filePath.IsEmpty() && HasSuffix(m_filePath, kPartSuffix)) tq7PFiles::DeleteFile(m_filePath.GetString());
      m_localSize = 0;
      m_expectedSize = 0;
      ClearFileMembers();
      // A cancelled update leaves the installed file in use.
      if (!replaced.IsEmpty() && tq7PFiles::Exists(replaced.GetString()))
        UpdateItemFromFile(replaced.GetString(), true);
      else if (m_pHost)
        m_pHost->RemoveItem(this);
    } else {
      const tq7PWString path = !finalPath.IsEmpty() ? finalPath : m_filePath;
      // A pause that came too late marks nothing.
      if (code == 0) m_pauseRequested = false;
      if (!path.IsEmpty()) {
        const int32 read = UpdateItemFromFile(path.GetString(), true);
        // A download that ends without a whole content file is no success.
        if (code == 0 && read != 0) code = -1;
        else if (code == 0 && !m_complete) code = -27;
      } else if (code == 0) {
        code = -1;
      }
      if (code == 0) {
        // The update's file replaced the installed one; one elsewhere goes.
        if (!replaced.IsEmpty() && TQ7StrCmp(replaced.GetString(), m_filePath.GetString()) != 0 &&
            tq7PFiles::Exists(replaced.GetString()))
          tq7PFiles::DeleteFile(replaced.GetString());
        if (m_type == 3 && m_pHost) m_pHost->ReloadInstalledMaps();
      } else if (!replaced.IsEmpty() && !m_complete && code != -34 && tq7PFiles::Exists(replaced.GetString()) &&
                 !(HasSuffix(m_filePath, kPartSuffix) && m_localSize > Products::TContentHeader::kSize)) {
        UpdateItemFromFile(replaced.GetString(), true);
      }
    }
    // A partial update kept beside the installed file (paused, or stopped
    // with its bytes) stays paired with it.
    if (m_updateItem) {
      const tq7PWString installed = m_updateItem->GetFilePath();
      if (m_complete || !tq7PFiles::Exists(installed.GetString()))
        m_updateItem.reset();
      else
        m_replacedPath = installed;
    }
  }
  if (listener) listener->NotifyComplete(code, message);
}

void CContentStoreItem::DeleteContentFile(const tq7PWString& path) {
  if (path.IsEmpty()) return;
  // Under the downloader's lock: no item lock, only what was copied before.
  if (m_handlerType.load() == 3) {
    IContentItemHost* host = m_pHost;
    if (host && host->RemoveInstalledMap(m_handlerId.load()) && !tq7PFiles::Exists(path.GetString())) return;
  }
  tq7PFiles::DeleteFile(path.GetString());
}
