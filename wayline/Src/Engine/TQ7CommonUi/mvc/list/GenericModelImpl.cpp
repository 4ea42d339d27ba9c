/*
 * Holds the rows of a list in two layers: m_chapters owns the chapters and their rows, while
 * m_filteredChapters points to those currently shown. The view's calls go through getItem and
 * count in shown chapters and rows; addItem, sortItems and findChapter count in m_chapters, and
 * the two numberings can differ while a filter is set. Download notices look up a row by content
 * id and tell the delegate, shop notices reload everything. The model is ended through release,
 * which waits for a running async call. CollectionListModel flattens the first chapters of several
 * other models into one sorted list.
 */
#include "Engine/TQ7CommonUi/mvc/list/GenericModelImpl.h"

#include <algorithm>

#include "Engine/Extras/ContentManager.h"
#include "Engine/TQ7CommonUi/AsyncCallRunner.h"
#include "Engine/TQ7CommonUi/mvc/maps/model/ContentStoreModelItem.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/list/ExtrasModelItem.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace {

// The result code of an action that needs the network while there is none.
const int32 kNoConnection = -24;

// Keeps only the low 32 bits, which is enough for the log lines that use it.
uint32 Addr(const void* p) { return uint32(reinterpret_cast<uintptr_t>(p)); }

// Whether a word of text (split at blanks and hyphens) starts with filter,
// ignoring case.
bool WordStartsWith(const tq7Api::IString& text, const tq7Api::IString& filter) {
  const char16_t* s = text.GetBuffer();
  const int32 n = text.GetLength();
  const int32 f = filter.GetLength();
  tq7ApiImpl::TStringImpl want, word;
  want.Assign(filter);
  int32 i = 0;
  while (i < n) {
    while (i < n && (s[i] == u' ' || s[i] == u'-')) ++i;
    int32 j = i;
    while (j < n && s[j] != u' ' && s[j] != u'-') ++j;
    // The filter must fit inside a single word: "no" finds "San Jose-Norte", but a filter that
    // itself contains a blank or hyphen matches nothing. An empty filter matches nothing here
    // either.
    if (j - i >= f && f > 0) {
      word.Assign(s + i, f);
      if (word.CompareNoCase(want) == 0) return true;
    }
    i = j;
  }
  return false;
}

// Sorts ascending by less, which must be a strict order. Heap sort is not stable, so rows that
// compare equal may change places.
template <typename T, typename Less>
void HeapSort(std::vector<T>& v, Less less) {
  std::make_heap(v.begin(), v.end(), less);
  std::sort_heap(v.begin(), v.end(), less);
}

}  // namespace

GenericModelImpl::GenericModelImpl() {}

// Leaves the shop and the download manager first, so neither can send a notice to a model whose
// rows are being deleted.
GenericModelImpl::~GenericModelImpl() {
  ShopController* shop = ShopController::existing();
  if (shop && m_registeredWithShop) shop->removeObserver(this);
  if (ExtrasDownloadManager::Existing()) ExtrasDownloadManager::Existing()->RemoveDownlodListener(this);
  // Finds nothing to do after release, which has already cleared the rows.
  clear();
  ListIconsCache::destroy(m_contentIcons);
  ListIconsCache::destroy(m_statusIcons);
  for (auto& b : m_buttons) {
    mvc::IGenericButtonsArray::release(b);
    b = nullptr;
  }
}

// ---- downloads ----

void GenericModelImpl::OnItemDownloadStarted(tq7Api::TExtrasType type, tq7Api::TLargeInteger id, bool) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] GenericModelImpl::OnItemDownloadStarted(0x%08X)", Addr(this));
  // The row is redrawn but keeps its status image; completion and status changes pass true to drop
  // it.
  if (acceptsExtrasType(type)) updateItemByExtrasId(id, false);
}

// Reports progress for each shown row with this id, without stopping at the first, and uses the
// lighter progress notice in place of a full row update.
void GenericModelImpl::OnItemProgressUpdated(tq7Api::TExtrasType type, tq7Api::TLargeInteger id, int32) {
  if (!acceptsExtrasType(type)) return;
  for (int32 c = 0; c < getChaptersCount(); ++c) {
    for (int32 i = 0; i < getItemsCount(c); ++i) {
      ModelItem* item = getItem(c, i);
      if (item && item->hasContentId() && item->getContentId() == id && m_delegate)
        m_delegate->didUpdateItemProgress(c, i);
    }
  }
}

void GenericModelImpl::OnItemDownloadCompleted(tq7Api::TExtrasType type, tq7Api::TLargeInteger id, int32) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] GenericModelImpl::OnItemDownloadCompleted(0x%08X)", Addr(this));
  if (acceptsExtrasType(type)) updateItemByExtrasId(id, true);
}

void GenericModelImpl::OnItemStatusChanged(tq7Api::TExtrasType type, tq7Api::TLargeInteger id) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] GenericModelImpl::OnItemStatusChanged(0x%08X)", Addr(this));
  if (acceptsExtrasType(type)) updateItemByExtrasId(id, true);
}

// Searches only the rows now shown and stops at the first match; false means that none of them has
// the id.
bool GenericModelImpl::updateItemByExtrasId(tq7Api::TLargeInteger id, bool refresh) {
  for (int32 c = 0; c < getChaptersCount(); ++c) {
    for (int32 i = 0; i < getItemsCount(c); ++i) {
      ModelItem* item = getItem(c, i);
      if (item && item->hasContentId() && item->getContentId() == id) {
        // Dropped before the delegate hears of the change, so that the redraw builds the image for
        // the new state.
        if (refresh) item->releaseStatusImage();
        if (m_delegate) m_delegate->didUpdateItem(c, i);
        return true;
      }
    }
  }
  return false;
}

// ---- lifecycle ----

void GenericModelImpl::release() {
  tq7PAString title(tq7PWString(m_title.GetBuffer(), uint32(m_title.GetLength())));
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~GenericModelImpl release %s", title.GetString());
  clear();
  // With no async call running nothing else will report back, so the model can go at once.
  if (!m_asyncCall) {
    delete this;
    return;
  }
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~GenericModelImpl release - waiting async operation to complete");
  // Both members are set before Abort because its completion may arrive within that call and
  // delete the model. For the same reason nothing may touch the model after Abort.
  m_released = true;
  AsyncCall* call = m_asyncCall;
  m_asyncCall = nullptr;
  // A cancelled operation still reports its end, which deletes the model.
  call->Abort();
}

void GenericModelImpl::NotifyComplete(int result, const tq7Api::IString*) {
  // The owner let go while the call was running, so this is the last use of the model; neither
  // next step nor error handling may run.
  if (m_released) {
    delete this;
    return;
  }
  // Cleared first, so that performNextStep can register a new call of its own.
  m_asyncCall = nullptr;
  TQ7_LOG(TQ7_LOG_DEBUG, "GenericModelImpl::NotifyComplete %d", result);
  if (result == 0)
    performNextStep();
  else
    onAsyncOperationFailed(result);
}

bool GenericModelImpl::initialize() {
  ShopController* shop = ShopController::getInstance();
  if (shop) {
    shop->addObserver(this);
    // Remembered so that the destructor removes the observer only where one was added. A missing
    // shop is no failure.
    m_registeredWithShop = true;
  }
  return true;
}

void GenericModelImpl::onShopConnected() { reload(); }
void GenericModelImpl::onShopDisconnected() { reload(); }
bool GenericModelImpl::onShopContentChanged() {
  reload();
  return true;
}

// ---- what the view reads ----

GenericModelImpl::Chapter* GenericModelImpl::shownChapter(int32 chapter) {
  // A bad index is asserted and then answered with null, so callers still need their own fallback.
  const bool valid = chapter >= 0 && chapter < int32(m_filteredChapters.size());
  TQ7_ASSERT_TEXT(valid, "chapterIndex >=0 && chapterIndex < m_filteredChapters.size()");
  return valid ? m_filteredChapters[size_t(chapter)] : nullptr;
}

ModelItem* GenericModelImpl::getItem(int32 chapter, int32 item) {
  const bool chapterIsValid = chapter >= 0 && chapter < int32(m_filteredChapters.size());
  TQ7_ASSERT_TEXT(chapterIsValid, "chapterIsValid");
  if (!chapterIsValid) return nullptr;
  Chapter* c = m_filteredChapters[size_t(chapter)];
  const bool itemIsValid = item >= 0 && item < c->shownCount();
  TQ7_ASSERT_TEXT(itemIsValid, "itemIsValid");
  if (!itemIsValid) return nullptr;
  // While filtering, the shown position is translated into the position in m_items: with
  // m_filteredIndexes {1, 4}, shown row 1 is m_items[4].
  const int32 index = c->isFiltering() ? c->m_filteredIndexes[size_t(item)] : item;
  return c->m_items[size_t(index)];
}

int32 GenericModelImpl::getItemsCount(int32 chapter) {
  Chapter* c = shownChapter(chapter);
  return c ? c->shownCount() : 0;
}

tq7Api::IString* GenericModelImpl::getChapterTitle(int32 chapter) {
  Chapter* c = shownChapter(chapter);
  return c ? &c->m_title : &GetSharedEmptyString();
}

tq7Api::IString* GenericModelImpl::getSimpleText(int32 chapter, int32 item) {
  ModelItem* i = getItem(chapter, item);
  return i ? i->getSimpleText() : &GetSharedEmptyString();
}
tq7Api::IString* GenericModelImpl::getDetailedText(int32 chapter, int32 item) {
  ModelItem* i = getItem(chapter, item);
  return i ? i->getDetailedText() : &GetSharedEmptyString();
}
tq7Api::IString* GenericModelImpl::getSimpleStatusText(int32 chapter, int32 item) {
  ModelItem* i = getItem(chapter, item);
  return i ? i->getSimpleStatusText() : &GetSharedEmptyString();
}
tq7Api::IString* GenericModelImpl::getDetailedStatusText(int32 chapter, int32 item) {
  ModelItem* i = getItem(chapter, item);
  return i ? i->getDetailedStatusText() : &GetSharedEmptyString();
}

bool GenericModelImpl::hasRichText(int32 chapter, int32 item) {
  // Checks the ranges itself, so an outdated position gives a quiet false and not the assertion in
  // getItem.
  if (chapter < 0 || chapter >= int32(m_filteredChapters.size())) return false;
  if (item < 0 || item >= m_filteredChapters[size_t(chapter)]->shownCount()) return false;
  ModelItem* i = getItem(chapter, item);
  return i && i->hasRichText();
}

uint32* GenericModelImpl::getContentImage(int32 chapter, int32 item, int32 width, int32 height) {
  if (!hasContentImage(chapter)) return nullptr;
  ModelItem* i = getItem(chapter, item);
  if (!i) return nullptr;
  // Rows that name an icon id share one picture from the cache; -1 marks a row that draws its own
  // pixels.
  if (m_contentIcons && i->getContentImageId() != -1)
    return m_contentIcons->getIconById(uint32(i->getContentImageId()), width, height, 0);
  return i->getContentImagePixels(width, height);
}

uint32* GenericModelImpl::getStatusImage(int32 chapter, int32 item, int32 width, int32 height) {
  if (!hasStatusImage(chapter)) return nullptr;
  ModelItem* i = getItem(chapter, item);
  if (!i) return nullptr;
  // The id is asked for at each draw, so a row whose state has changed picks another cached icon.
  if (m_statusIcons && i->getStatusImageId() != -1)
    return m_statusIcons->getIconById(uint32(i->getStatusImageId()), width, height, 0);
  return i->getStatusImagePixels(width, height);
}

int32 GenericModelImpl::getItemTapKind(int32 chapter, int32 item) {
  ModelItem* i = getItem(chapter, item);
  // -1 matches no case in the controller's tap handling, so a tap on a missing row does nothing.
  return i ? i->getItemType() : -1;
}

bool GenericModelImpl::itemHasProgress(int32 chapter, int32 item) {
  ModelItem* i = getItem(chapter, item);
  return i && i->hasProgress();
}

float GenericModelImpl::getProgressValue(int32 chapter, int32 item) {
  ModelItem* i = getItem(chapter, item);
  return i ? i->getProgress() : 0.0f;
}

int32 GenericModelImpl::getItemActionId(int32 chapter, int32 item, int32 action) {
  ModelItem* i = getItem(chapter, item);
  return i ? i->getAction(action) : 0;
}

tq7Api::IString* GenericModelImpl::getItemActionLabel(int32 chapter, int32 item, int32 action) {
  ModelItem* i = getItem(chapter, item);
  return i ? i->getActionLabel(action) : &GetSharedEmptyString();
}

bool GenericModelImpl::getItemExtraFlag(int32 chapter, int32 item) {
  ModelItem* i = getItem(chapter, item);
  return i && i->getItemFlag();
}

int64 GenericModelImpl::getItemExtrasId(int32 chapter, int32 item) {
  ModelItem* i = getItem(chapter, item);
  return i ? i->getContentId() : -1;
}

tq7Api::IString* GenericModelImpl::getFilterHint() { return &GetSharedEmptyString(); }

bool GenericModelImpl::hasButtons(int32 chapter) {
  // Only the first kButtonRows chapters can have buttons; a higher chapter number simply has none.
  return chapter >= 0 && chapter < kButtonRows && m_buttons[chapter] != nullptr;
}

mvc::IGenericButtonsArray* GenericModelImpl::getButtons(int32 chapter) {
  return chapter >= 0 && chapter < kButtonRows ? m_buttons[chapter] : nullptr;
}

// Makes the array on first use. The model owns it until the destructor, and clear leaves it in
// place.
mvc::IGenericButtonsArray* GenericModelImpl::ensureButtons(int32 chapter) {
  if (chapter < 0 || chapter >= kButtonRows) return nullptr;
  if (!m_buttons[chapter]) m_buttons[chapter] = new mvc::GenericButtonsArrayImpl();
  return m_buttons[chapter];
}

// Takes ownership and destroys the previous cache, so the cache already set must not be passed in
// again.
void GenericModelImpl::setContentIcons(ListIconsCache* cache) {
  ListIconsCache::destroy(m_contentIcons);
  m_contentIcons = cache;
}

void GenericModelImpl::setStatusIcons(ListIconsCache* cache) {
  ListIconsCache::destroy(m_statusIcons);
  m_statusIcons = cache;
}

// ---- actions ----

int32 GenericModelImpl::performOnlineItemAction(int32 chapter, int32 item, int32 arg) {
  ModelItem* i = getItem(chapter, item);
  if (!i) return -15;
  // The screen controller's network provider tells the connection; without
  // one nothing is known and the action is not held back.
  tq7CommonUi::CTQ7CommonUiNetworkProvider* network =
      CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance()->GetNetworkProvider() : nullptr;
  // Checked before the row acts, so an offline tap shows this one message and no start is
  // attempted. When the connection is there, the row reports its own start error.
  if (network && !network->IsConnected()) {
    CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get();
    const tq7PWString text = GetLocalizedString(util ? util->GetErrorStringId(kNoConnection) : 503);
    MessageDialog::show(nullptr, text.GetString(), false);
    return kNoConnection;
  }
  return ExtrasModelItem::performAction(i, arg);
}

// Ends in the row's cancel; for an extras row that pauses the download.
void GenericModelImpl::openItem(int32 chapter, int32 item) {
  ModelItem* i = getItem(chapter, item);
  if (i) i->cancel();
}

bool GenericModelImpl::deleteItem(int32 chapter, int32 item) {
  ModelItem* i = getItem(chapter, item);
  if (!i) return false;
  bool hasDelete = false;
  // The row itself must offer action 1; otherwise nothing is deleted, whatever the caller asked
  // for.
  for (int32 a = 0; a < getItemActionsCount(chapter, item) && !hasDelete; ++a)
    hasDelete = getItemActionId(chapter, item, a) == 1;
  if (!hasDelete) return false;
  // Comes before remove, since both outcomes can change the state: a failed removal redraws the
  // row below and must not show the old image.
  i->releaseStatusImage();
  if (!i->remove()) {
    if (m_delegate) m_delegate->didUpdateItem(chapter, item);
    return false;
  }
  // Taken before the row goes, as the chapter is still needed for the check that follows;
  // removeItem never deletes a chapter.
  Chapter* c = m_filteredChapters[size_t(chapter)];
  removeItem(chapter, item, true);
  if (c->shownCount() == 0) {
    tq7ApiImpl::TStringImpl title;
    // Copied because removeChapter deletes the chapter that holds the original title.
    title.Assign(c->m_title);
    removeChapter(title);
  }
  // Index -1 appends, so the returned last position is the placeholder's own. Adding it also
  // clears the filter.
  if (isAlmostEmpty()) m_placeholderChapter = addChapterNamed(GetSharedEmptyString(), -1);
  if (m_delegate) m_delegate->didUpdateAllItems();
  return true;
}

void GenericModelImpl::removeItem(int32 chapter, int32 item, bool deleteIt) {
  if (chapter < 0 || chapter >= int32(m_filteredChapters.size())) return;
  Chapter* c = m_filteredChapters[size_t(chapter)];
  if (item < 0 || item >= c->shownCount()) return;
  const int32 index = c->isFiltering() ? c->m_filteredIndexes[size_t(item)] : item;
  ModelItem* removed = c->m_items[size_t(index)];
  c->m_items.erase(c->m_items.begin() + index);
  // With deleteIt false the row leaves the list but stays alive, and someone else has to free it.
  if (deleteIt) delete removed;
  // Removal shifts the later rows, so the stored indexes must be rebuilt: with {1, 4}, removing
  // shown row 0 moves the other match from 4 to 3.
  applyFilterToChapter(c, c->m_filter);
}

void GenericModelImpl::moveItem(int32 fromChapter, int32 fromItem, int32 toChapter, int32 toItem) {
  const int32 shown = int32(m_filteredChapters.size());
  if (fromChapter < 0 || fromChapter >= shown || toChapter < 0 || toChapter >= shown) return;
  Chapter* from = m_filteredChapters[size_t(fromChapter)];
  Chapter* to = m_filteredChapters[size_t(toChapter)];
  if (fromItem < 0 || fromItem >= from->shownCount() || toItem < 0 || toItem >= to->shownCount()) return;
  // Only positions of shown rows are accepted, so the source is translated back into m_items as in
  // getItem.
  const int32 index = from->isFiltering() ? from->m_filteredIndexes[size_t(fromItem)] : fromItem;
  ModelItem* moved = from->m_items[size_t(index)];
  from->m_items.erase(from->m_items.begin() + index);
  // The target counts in the list after the row was taken out. Moving row 0 to 2 in a chapter of
  // three puts it last.
  const size_t at = std::min(size_t(toItem), to->m_items.size());
  to->m_items.insert(to->m_items.begin() + long(at), moved);
  applyFilterToChapter(from, from->m_filter);
  // Skipped for a move within one chapter, which the line above has already rebuilt.
  if (to != from) applyFilterToChapter(to, to->m_filter);
  if (m_delegate) m_delegate->didUpdateAllItems();
}

// ---- filtering ----

void GenericModelImpl::applyFilterToChapter(Chapter* chapter, const tq7Api::IString* filter) {
  // Keeps the pointer, not a copy, so the filter string must live as long as the chapter uses it.
  // The model passes its own m_filter for that reason.
  chapter->m_filter = filter;
  chapter->m_filteredIndexes.clear();
  if (!filter || filter->GetLength() == 0) return;
  for (size_t i = 0; i < chapter->m_items.size(); ++i) {
    // Only the simple text is searched. Indexes are added in rising order, so the matches keep the
    // order of the rows.
    tq7Api::IString* text = chapter->m_items[i]->getSimpleText();
    if (text && WordStartsWith(*text, *filter)) chapter->m_filteredIndexes.push_back(int32(i));
  }
}

void GenericModelImpl::applyFilter(const tq7Api::IString* filter) {
  // Tests m_filter, which is also what the callers in this class pass as the argument.
  if (isFilteringEnabled() && m_filter.GetLength() != 0) {
    m_filteredChapters.clear();
    for (Chapter* c : m_chapters) {
      applyFilterToChapter(c, filter);
      // Chapters without a match disappear from the view while the filter lasts, but stay in
      // m_chapters.
      if (c->shownCount() > 0) m_filteredChapters.push_back(c);
    }
    if (m_delegate) m_delegate->didUpdateAllItems();
  } else {
    for (Chapter* c : m_chapters) applyFilterToChapter(c, nullptr);
    // Without a filter empty chapters are shown as well.
    m_filteredChapters = m_chapters;
  }
}

void GenericModelImpl::setFilter(const tq7Api::IString& text) {
  const bool wasEmpty = m_filter.GetLength() == 0;
  m_filter.Assign(text);
  applyFilter(&m_filter);
  if (!m_delegate) return;
  // Only a change from one filter text to another keeps the layout. Going from "" to "b" or from
  // "b" to "" reports a layout change, "b" to "be" only new rows.
  if (!wasEmpty && m_filter.GetLength() != 0)
    m_delegate->didUpdateAllItems();
  else
    m_delegate->didChangeViewLayout();
}

// ---- chapters and rows ----

int32 GenericModelImpl::addChapterNamed(const tq7Api::IString& title, int32 index) {
  tq7PWString text(title.GetBuffer(), uint32(title.GetLength()));
  return addChapter(text.GetString(), index);
}

int32 GenericModelImpl::addChapter(const wchar* title, int32 index) {
  Chapter* c = new Chapter();
  const tq7PWString text(title ? title : u"");
  c->m_title.Assign(text.GetString(), int32(text.GetLength()));
  // An index outside the list, such as -1, appends.
  if (index < 0 || index >= int32(m_chapters.size()))
    m_chapters.push_back(c);
  else
    m_chapters.insert(m_chapters.begin() + index, c);
  // Adding a chapter ends filtering: the text is dropped and all chapters are shown again, so the
  // new one is visible although it has no rows yet.
  m_filter.Assign(u"", 0);
  for (Chapter* ch : m_chapters) applyFilterToChapter(ch, nullptr);
  m_filteredChapters = m_chapters;
  return int32(m_filteredChapters.size()) - 1;
}

// The result is a position in m_chapters, not among the shown chapters. Titles are compared
// without case and the first match wins, so a title acts as the chapter's key.
int32 GenericModelImpl::findChapter(const tq7Api::IString& title) {
  for (size_t i = 0; i < m_chapters.size(); ++i)
    if (m_chapters[i]->m_title.CompareNoCase(title) == 0) return int32(i);
  return -1;
}

// Takes ownership of the row in every case. The filter is not applied here, so a caller adding
// rows under a filter must call applyFilter afterwards.
void GenericModelImpl::addItem(int32 chapter, ModelItem* item, int32 position) {
  const bool valid = chapter >= 0 && chapter < int32(m_chapters.size());
  TQ7_ASSERT_TEXT(valid, "chapterIndex >= 0 && chapterIndex < m_chapters.size()");
  if (!valid || !item) {
    // The row already belongs to the model, so it is freed when there is no chapter to hold it.
    delete item;
    return;
  }
  std::vector<ModelItem*>& items = m_chapters[size_t(chapter)]->m_items;
  if (position < 0 || position >= int32(items.size()))
    items.push_back(item);
  else
    items.insert(items.begin() + position, item);
}

void GenericModelImpl::sortChapters() {
  HeapSort(m_chapters, [](Chapter* a, Chapter* b) {
    const tq7PWString ta(a->m_title.GetBuffer(), uint32(a->m_title.GetLength()));
    const tq7PWString tb(b->m_title.GetBuffer(), uint32(b->m_title.GetLength()));
    // Ignores case and accents, so an accented title sorts beside its plain spelling.
    return TQ7StrICmpNoAccent(ta.GetString(), tb.GetString()) < 0;
  });
  // Takes over the new order and shows all chapters, including those a filter had hidden.
  m_filteredChapters = m_chapters;
}

void GenericModelImpl::sortItems(int32 chapter, bool (*compare)(ModelItem*, ModelItem*)) {
  const bool valid = chapter >= 0 && chapter < int32(m_chapters.size());
  TQ7_ASSERT_TEXT(valid, "chapterIndex >= 0 && chapterIndex < m_chapters.size()");
  if (!valid) return;
  std::vector<ModelItem*>& items = m_chapters[size_t(chapter)]->m_items;
  // Without a comparison the rows go by sort text, which for voices starts with the country name.
  if (compare)
    HeapSort(items, compare);
  else
    HeapSort(items, [](ModelItem* a, ModelItem* b) { return a->getSortText()->CompareNoCase(*b->getSortText()) < 0; });
}

// Adds to the chapter of this title or makes one, so several lists can feed the same chapter. The
// chapter exists even when the list is null or no element is accepted.
int32 GenericModelImpl::addItemsFromList(const tq7Api::IString& title, CExtrasList* list) {
  TQ7_ASSERT_TEXT(list != nullptr, "list");
  int32 chapter = findChapter(title);
  if (chapter < 0) {
    addChapterNamed(title, -1);
    // The chapter was just appended, so it is the last one in m_chapters.
    chapter = int32(m_chapters.size()) - 1;
  }
  if (!list) return chapter;
  for (int32 i = 0; i < list->Count(); ++i) {
    CContentStoreItem* element = list->GetAt(i);
    if (element && acceptsListElement(element)) addItem(chapter, createExtrasItem(element), -1);
  }
  return chapter;
}

// Works like addItemsFromList, but reads from a store browser and makes catalog rows. A null
// browser is allowed and leaves the chapter as it is.
int32 GenericModelImpl::addItemsFromCatalog(const tq7Api::IString& title, CContentStoreBrowser* browser) {
  int32 chapter = findChapter(title);
  if (chapter < 0) {
    addChapterNamed(title, -1);
    chapter = int32(m_chapters.size()) - 1;
  }
  if (!browser) return chapter;
  const int32 count = browser->GetItemCount();
  for (int32 i = 0; i < count; ++i) {
    CContentStoreItem* element = browser->GetItem(i);
    if (element && acceptsListElement(element)) addItem(chapter, createCatalogItem(element), -1);
  }
  return chapter;
}

ModelItem* GenericModelImpl::createExtrasItem(CContentStoreItem* element) { return new ExtrasModelItem(element); }

ModelItem* GenericModelImpl::createContentStoreItem(CContentStoreItem* element) {
  return new ContentStoreModelItem(element, true);
}

void GenericModelImpl::openCatalogAsync(int32 operation, int32 id, int32 flag) {
  AsyncOpenCatalogCall* call = new AsyncOpenCatalogCall(this, operation);
  // The number has two meanings: operation 1 takes it as an index, the others as an id.
  if (operation == 1)
    call->index = id;
  else
    call->id = id;
  call->flag = flag;
  // Registered before the call is queued. NotifyComplete clears m_asyncCall, so registering later
  // could bring back a call that has already finished.
  setAsyncCall(call);
  AsyncCallRunner::Instance()->AddCall(call);
}

void GenericModelImpl::removeChapter(const tq7Api::IString& title) {
  const int32 index = findChapter(title);
  if (index >= 0) {
    Chapter* c = m_chapters[size_t(index)];
    for (auto it = c->m_items.rbegin(); it != c->m_items.rend(); ++it) delete *it;
    m_chapters.erase(m_chapters.begin() + index);
    // The chapter must leave both lists before it is deleted, since m_filteredChapters holds the
    // same pointer.
    m_filteredChapters.erase(std::remove(m_filteredChapters.begin(), m_filteredChapters.end(), c),
                             m_filteredChapters.end());
    delete c;
  }
  // Runs even when no title matched, so the shown chapters are brought up to date either way.
  applyFilter(&m_filter);
}

void GenericModelImpl::clearChapter(const tq7Api::IString& title) {
  const int32 index = findChapter(title);
  if (index >= 0) {
    Chapter* c = m_chapters[size_t(index)];
    for (auto it = c->m_items.rbegin(); it != c->m_items.rend(); ++it) delete *it;
    c->m_items.clear();
    // The indexes point into the rows just deleted, so they must go too. The chapter itself stays;
    // under a filter the call below hides it until it has a matching row again.
    c->m_filteredIndexes.clear();
  }
  applyFilter(&m_filter);
}

// Deletes all chapters and rows but keeps the filter text and does not tell the delegate; the
// caller has to report the change.
void GenericModelImpl::clear() {
  for (auto it = m_chapters.rbegin(); it != m_chapters.rend(); ++it) {
    Chapter* c = *it;
    for (auto i = c->m_items.rbegin(); i != c->m_items.rend(); ++i) delete *i;
    delete c;
  }
  m_chapters.clear();
  m_filteredChapters.clear();
  m_placeholderChapter = -1;
}

bool GenericModelImpl::isAlmostEmpty() {
  // (While the shop is connected its rows can still come.)
  ShopController* shop = ShopController::existing();
  if (shop && shop->isConnected()) return false;
  if (m_filteredChapters.empty()) return true;
  int32 total = 0;
  for (Chapter* c : m_filteredChapters) total += c->shownCount();
  // A single shown row still counts as almost empty: 1 + 0 gives true, 1 + 1 gives false.
  return total < 2;
}

// ---- the collection of lists ----

CollectionListModel* CollectionListModel::create(const std::vector<GenericModelImpl*>* collection) {
  if (!collection || collection->empty()) return nullptr;
  CollectionListModel* model = new CollectionListModel(collection);
  model->setContentIcons(ListIconsCache::create());
  model->clear();
  model->addChapter(u"", -1);
  // The sources are read as they stand when the list is made; only a later reload refreshes them
  // too.
  model->fill(false, false);
  model->sortItems(0, nullptr);
  return model;
}

void CollectionListModel::reload() {
  clear();
  // fill adds to chapter 0, so the chapter must exist before it runs. Making it also empties the
  // filter, which means that sorting after fill upsets no filter indexes.
  addChapter(u"", -1);
  fill(false, true);
  sortItems(0, nullptr);
}

int32 CollectionListModel::getItemStyle(int32 chapter, int32 item) {
  ModelItem* row = getItem(chapter, item);
  return row ? row->getTag() : 0;
}

bool CollectionListModel::fill(bool attach, bool reloadSources) {
  if (m_chapters.empty() || !m_collection) return false;
  for (size_t m = 0; m < m_collection->size(); ++m) {
    // A negative selection takes all sources; 1 takes only the second.
    if (m_selection >= 0 && int32(m) != m_selection) continue;
    GenericModelImpl* source = (*m_collection)[m];
    if (!source) continue;
    if (reloadSources) source->reload();
    // Asking for the rows of chapter 0 would trip the range assertion in a source without
    // chapters.
    if (source->getChaptersCount() == 0) continue;
    // Reads only the first chapter of each source, and only the rows shown there, so a filter set
    // in the source narrows this list as well.
    for (int32 i = 0; i < source->getItemsCount(0); ++i) {
      ModelItem* item = source->getItem(0, i);
      if (!item) continue;
      CollectionModelItem* row = CollectionModelItem::fromItem(item, 0, i);
      if (!row) continue;
      // The observer is attached to the source's row, not to the new one made from it.
      if (attach) item->setObserver(this);
      addItem(0, row, -1);
    }
  }
  // addItem leaves the filter alone, so it is applied once after all rows are in.
  applyFilter(&m_filter);
  return true;
}

void CollectionListModel::selectCollection(int32 index) {
  // Choosing the current selection again costs no reload. An index past the last source is not
  // refused and gives an empty list.
  if (index == m_selection) return;
  m_selection = index;
  reload();
  if (m_delegate) m_delegate->didUpdateAllItems();
}
