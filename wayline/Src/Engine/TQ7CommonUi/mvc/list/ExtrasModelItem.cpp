/*
 * A row here keeps almost no state of its own: state() reads the content item's status number
 * afresh, and the tables turn it into a tap kind and an icon. Display name and sort key are built
 * once in the constructor. Progress, start, pause and cancel go to the download manager under the
 * pair of item type and content id. With a null item the row still answers: status -1, tap kind 5,
 * no status icon unless checked, and -15 from performAction.
 */
#include "Engine/TQ7CommonUi/mvc/list/ExtrasModelItem.h"

#include "Engine/Extras/ContentStoreItem.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/StringRes/StringResourceManager.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Icon/IconHandles.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Startup/StaticData.h"

namespace {

// Indexed by status; the values are the cases of GenericControllerImpl::didTapItem. Status 1 gives
// 0 (check the row), 0, 2 and 3 start a download (5 or 2), 5 and 7 pause it (1), 6 asks first (4),
// and 4 gives 3, which does nothing.
const int32 kTapKinds[8] = {5, 0, 2, 2, 3, 1, 4, 1};
// Same index as kTapKinds. One icon can cover different taps: 4 and 6 both look queued, yet only 6
// reacts.
const int32 kStatusIcons[8] = {ExtrasModelItem::kIconAbsent,      ExtrasModelItem::kIconInstalled,
                               ExtrasModelItem::kIconPartial,     ExtrasModelItem::kIconPartial,
                               ExtrasModelItem::kIconQueued,      ExtrasModelItem::kIconDownloading,
                               ExtrasModelItem::kIconQueued,      ExtrasModelItem::kIconDownloading};

// 0 "male", 1 "female", 2 any other value or none.
int32 VoiceGender(CContentStoreItem* item) {
  tq7ApiImpl::TStringImpl key("gender"), value;
  const tq7Api::IParameters::IValue* v = item->GetParameters().GetValue(&key);
  if (!v || v->GetString(&value) != 0) return 2;
  if (value.Compare("male") == 0) return 0;
  if (value.Compare("female") == 0) return 1;
  return 2;
}

}  // namespace

ExtrasModelItem::ExtrasModelItem(CContentStoreItem* item) : m_item(item) {
  if (!item) return;
  const tq7PWString name = item->GetName();
  m_simpleText.Assign(name.GetString(), int32(name.GetLength()));
  tq7PWString key;
  if (item->GetType() == ExtrasDownloadManager::kTtsVoice) {
    const std::vector<std::string> countries = item->GetCountries();
    int32 code = 0;
    if (!countries.empty()) {
      const std::string& c = countries.front();
      // Packs up to three characters into one number, the first in the lowest byte: "DEU" becomes
      // 0x554544. The uint8 cast keeps a character above 127 from spreading its sign into the
      // higher bytes.
      for (size_t i = 0; i < 3 && i < c.size(); ++i) code |= int32(uint8(c[i])) << (8 * i);
    }
    // The interface language's country names (the scene's strings).
    CStringResourceManager* strings = CStaticData::Exists() ? CStaticData::GetStringTable() : nullptr;
    // Without a string table or a known country the key is the name alone, so the voice sorts
    // among the countries by its own name.
    const wchar* country = strings ? strings->GetCountryName(code) : nullptr;
    if (country) key.Append(country);
    key.Append(name.GetString());
    m_sortText.Assign(key.GetString(), int32(key.GetLength()));
  } else if (item->GetType() == ExtrasDownloadManager::kVoice) {
    key.Append(name.GetString());
    tq7PAString gender;
    // The digit follows the name directly, so equal names order as male, female, unknown: "Anna0",
    // "Anna1", "Anna2".
    gender.Format("%d", VoiceGender(item));
    key.AppendUTF8(gender.GetString());
    m_sortText.Assign(key.GetString(), int32(key.GetLength()));
  }
}

int32 ExtrasModelItem::state() { return m_item ? m_item->GetStatus() : -1; }

uint32* ExtrasModelItem::getContentImage(tq7Api::IBitmap& bitmap) {
  const tq7Api::StreamIconImpl* preview = nullptr;
  if (!m_item || m_item->GetPreview(preview) != 0 || !preview) return ModelItem::getContentImage(bitmap);
  // Drawn from a copy: the item keeps its own image untouched.
  tq7Api::StreamIconImpl image(*preview);
  return drawIcon(&image, bitmap);
}

int32 ExtrasModelItem::getItemType() {
  const int32 s = state();
  // A status outside the table acts like an absent item.
  return s >= 0 && s < 8 ? kTapKinds[s] : 5;
}

int32 ExtrasModelItem::getStatusImageId() {
  // The check mark hides the state icon, which is why setChecked releases the status image when
  // the flag changes.
  if (m_checked) return kCheckedIconId;
  const int32 s = state();
  return s >= 0 && s < 8 ? kStatusIcons[s] : -1;
}

uint32* ExtrasModelItem::getStatusImage(tq7Api::IBitmap& bitmap) {
  const int32 id = getStatusImageId();
  return id == -1 ? nullptr : drawIconById(bitmap, id);
}

bool ExtrasModelItem::hasProgress() {
  const int32 s = state();
  // Status 2 shares the partial icon with 3 but has no progress.
  return s == 3 || s == 5 || s == 7;
}

float ExtrasModelItem::getProgress() {
  if (!m_item) return 0.0f;
  // The manager counts in percent, the view in fractions: 45 becomes 0.45.
  return float(ExtrasDownloadManager::Instance()->GetDownloadProgress(m_item->GetType(), getContentId())) / 100.0f;
}

bool ExtrasModelItem::canRemove() {
  if (!m_item || state() == 0) return false;
  const tq7PWString path = m_item->GetFilePath();
  // With no file on disk there is no read-only flag to respect, so an unfinished download can
  // still be dropped.
  if (path.GetLength() == 0 || !tq7PFiles::Exists(path.GetString())) return true;
  bool readOnly = false, second = false, hidden = false;
  tq7PFiles::GetFileAttributes(path.GetString(), readOnly, second, hidden);
  return !readOnly;
}

bool ExtrasModelItem::remove() {
  if (!canRemove()) return false;
  // Only an installed item is deleted through the item itself; the other states that pass
  // canRemove are downloads to cancel.
  if (state() == 1) return m_item->Delete() == 0;
  return ExtrasDownloadManager::Instance()->CancelDownload(m_item->GetType(), getContentId()) == 0;
}

int64 ExtrasModelItem::getContentId() { return m_item ? int64(m_item->GetId()) : -1; }

void ExtrasModelItem::cancel() {
  if (m_item) ExtrasDownloadManager::Instance()->PauseDownload(m_item->GetType(), getContentId());
}

int32 ExtrasModelItem::performAction(int32 option) {
  if (!m_item) return -15;
  const int32 result = ExtrasDownloadManager::Instance()->StartDownload(m_item->GetType(), getContentId(), option);
  if (result == 0) return 0;
  CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get();
  // Text 503 is used when there is no utility object to map the error code.
  const tq7PWString text = GetLocalizedString(util ? util->GetErrorStringId(result) : 503);
  // The message dialog gives no answer of its own: the start's failure is
  // the answer.
  MessageDialog::show(u"", text.GetString(), false);
  return result;
}

int32 ExtrasModelItem::performAction(ModelItem* item, int32 option) {
  // Rows of other types have no start result to give, so 0 here does not prove that a download
  // began.
  if (ExtrasModelItem* extras = dynamic_cast<ExtrasModelItem*>(item)) return extras->performAction(option);
  if (item) item->download(option);
  return 0;
}
