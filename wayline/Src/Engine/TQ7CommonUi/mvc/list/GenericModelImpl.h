// The base of every list-screen model: chapters of rows, what the list view
// asks of them, filtering while the user types, sorting, the change notices
// to the controller, the content downloads the rows follow, one catalogue
// operation at a time, and reloading when the content shop changes.
// All indexes the view and the controller pass in are positions in the
// shown list (shown chapters, shown rows of a chapter).
#pragma once
#include <ProgressListener.h>

#include <vector>

#include "Engine/TQ7CommonUi/AsyncCallRunner.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/mvc/GenericButtons.h"
#include "Engine/TQ7CommonUi/mvc/ListIconsCache.h"
#include "Engine/TQ7CommonUi/mvc/ModelItem.h"
#include "Engine/TQ7CommonUi/mvc/list/ShopController.h"
#include "Platform/DString.h"
#include "Platform/Periphery/ApiString.h"

class CContentStoreBrowser;
class CContentStoreItem;
class CExtrasList;

namespace mvc {

// What the model tells its controller.
class GenericModelDelegate {
 public:
  virtual ~GenericModelDelegate() {}
  virtual void didUpdateItem(int32 chapter, int32 item) = 0;
  virtual void didUpdateItemProgress(int32 chapter, int32 item) = 0;
  virtual void didUpdateAllItems() = 0;
  virtual void didChangeViewLayout() = 0;
};

}  // namespace mvc


class GenericModelImpl : public ExtrasDownloadManager::DownloadListener,
                         public tq7Api::IProgressListener,
                         public ShopController::Observer,
                         public ModelItem::IModelItemObserver,
                         public tq7Alloc {
 public:
  class Chapter : public tq7Alloc {
   public:
    virtual ~Chapter() {}
    bool isFiltering() const { return m_filter && m_filter->GetLength() != 0; }
    int32 shownCount() const { return int32(isFiltering() ? m_filteredIndexes.size() : m_items.size()); }
    tq7ApiImpl::TStringImpl m_title;
    std::vector<ModelItem*> m_items;
    std::vector<int32> m_filteredIndexes;
    const tq7Api::IString* m_filter = nullptr;
  };

  enum { kButtonRows = 5 };

  GenericModelImpl();
  GenericModelImpl(const GenericModelImpl&) = delete;
  GenericModelImpl& operator=(const GenericModelImpl&) = delete;

  // ExtrasDownloadManager::DownloadListener
  void OnItemDownloadStarted(tq7Api::TExtrasType type, tq7Api::TLargeInteger id, bool value) override;
  void OnItemProgressUpdated(tq7Api::TExtrasType type, tq7Api::TLargeInteger id, int32 progress) override;
  void OnItemDownloadCompleted(tq7Api::TExtrasType type, tq7Api::TLargeInteger id, int32 result) override;
  void OnItemStatusChanged(tq7Api::TExtrasType type, tq7Api::TLargeInteger id) override;

  // Destroys the model, or once the running catalogue operation reported.
  virtual void release();
  virtual void reload() {}
  virtual void setDelegate(mvc::GenericModelDelegate* delegate) { m_delegate = delegate; }
  mvc::GenericModelDelegate* getDelegate() const { return m_delegate; }

  // What the view reads.
  virtual tq7Api::IString* getTitle() { return &m_title; }
  virtual bool isBackgroundView() { return false; }
  virtual bool isGrid() { return false; }
  virtual int32 getChaptersCount() { return int32(m_filteredChapters.size()); }
  virtual int32 getItemsCount(int32 chapter);
  virtual tq7Api::IString* getChapterTitle(int32 chapter);
  virtual bool isChapterExpanded(int32) { return true; }
  virtual bool hasSimpleText(int32) { return true; }
  virtual tq7Api::IString* getSimpleText(int32 chapter, int32 item);
  virtual bool allowSimpleTextWrapping(int32) { return false; }
  virtual bool hasDetailedText(int32) { return false; }
  virtual tq7Api::IString* getDetailedText(int32 chapter, int32 item);
  virtual bool allowDetailedTextWrapping(int32) { return false; }
  virtual bool hasSimpleStatusText(int32) { return false; }
  virtual tq7Api::IString* getSimpleStatusText(int32 chapter, int32 item);
  virtual bool hasDetailedStatusText(int32) { return false; }
  virtual tq7Api::IString* getDetailedStatusText(int32 chapter, int32 item);
  virtual bool hasRichText(int32 chapter, int32 item);
  virtual bool hasContentImage(int32) { return true; }
  virtual uint32* getContentImage(int32 chapter, int32 item, int32 width, int32 height);
  virtual float getContentImageAspectRatio(int32) { return 1.0f; }
  virtual int32 getItemTapKind(int32 chapter, int32 item);
  virtual bool hasStatusImage(int32) { return false; }
  virtual uint32* getStatusImage(int32 chapter, int32 item, int32 width, int32 height);
  virtual bool hasProgress(int32) { return false; }
  virtual bool itemHasProgress(int32 chapter, int32 item);
  virtual float getProgressValue(int32 chapter, int32 item);
  virtual bool isChecked(int32, int32) { return false; }
  virtual void setChecked(int32, int32) {}
  virtual bool isEnabled(int32, int32) { return true; }
  virtual int32 getItemActionsCount(int32, int32) { return 0; }
  virtual int32 getItemActionId(int32 chapter, int32 item, int32 action);
  virtual tq7Api::IString* getItemActionLabel(int32 chapter, int32 item, int32 action);
  // The row's action once the network is reachable: its result; without a
  // connection a message tells so and -24 is answered (-15 for no row).
  virtual int32 performOnlineItemAction(int32 chapter, int32 item, int32 arg);
  virtual void openItem(int32 chapter, int32 item);
  virtual bool deleteItem(int32 chapter, int32 item);
  virtual void moveItem(int32 fromChapter, int32 fromItem, int32 toChapter, int32 toItem);
  virtual bool supportFastScroll() { return false; }
  virtual bool isFastScrollEnabled() { return supportFastScroll() && m_fastScrollFlag && m_filter.GetLength() == 0; }
  virtual bool supportsFiltering() { return false; }
  virtual bool isFilteringEnabled() { return supportsFiltering() && m_filteringFlag; }
  virtual bool dimListWhenFiltering() { return false; }
  virtual tq7Api::IString* getFilter() { return &m_filter; }
  virtual tq7Api::IString* getFilterHint();
  virtual void setFilter(const tq7Api::IString& text);
  virtual int32 getFilterBarButtonsCount() { return 0; }
  virtual tq7Api::IString* getFilterBarButtonLabel(int32) { return &m_filter; }
  virtual int64 getFilterBarExtraValue() { return 0; }
  virtual bool hasButtons(int32 chapter);
  virtual mvc::IGenericButtonsArray* getButtons(int32 chapter);
  virtual bool getItemExtraFlag(int32 chapter, int32 item);
  virtual bool showSelectionWhenPressed(int32, int32) { return true; }
  virtual bool isRegularChapter(int32 chapter) { return chapter != m_placeholderChapter; }
  virtual int32 getKeyboardType() { return 0; }
  virtual int64 getItemExtrasId(int32 chapter, int32 item);
  virtual int32 getStyleType() { return 0; }
  virtual int32 getViewPosition() { return 0; }
  virtual int32 getItemStyle(int32, int32) { return 0; }

  // tq7Api::IProgressListener: the end of the catalogue operation.
  void NotifyStart(bool) override {}
  void NotifyProgress(int) override {}
  void NotifyStatusChanged() override {}
  void NotifyComplete(int result, const tq7Api::IString* message) override;

  // ShopController::Observer: each reloads the list.
  void onShopConnected() override;
  void onShopDisconnected() override;
  bool onShopContentChanged() override;
  // ModelItem::IModelItemObserver
  void onItemChanged(ModelItem*) override {}

  // Registers with the shop controller; screen models fill their list here
  // and answer false when they cannot.
  virtual bool initialize();
  virtual bool performNextStep() { return false; }
  virtual void onAsyncOperationFailed(int32) {}
  virtual bool acceptsExtrasType(tq7Api::TExtrasType) { return false; }
  virtual bool acceptsListElement(CContentStoreItem*) { return true; }

  void setTitle(const tq7Api::IString& title) { m_title.Assign(title); }
  void setTitle(const wchar* title) { m_title.Assign(title, tq7PWString(title).GetLength()); }
  void setFastScrollFlag(bool on) { m_fastScrollFlag = on; }
  void setFilteringFlag(bool on) { m_filteringFlag = on; }
  void applyFilter(const tq7Api::IString* filter);
  int32 addChapterNamed(const tq7Api::IString& title, int32 index);
  int32 addChapter(const wchar* title, int32 index);
  // Index in the full chapter list (title ignoring case), -1 when none.
  int32 findChapter(const tq7Api::IString& title);
  // chapter indexes the full list; position -1 (or past the end) appends.
  void addItem(int32 chapter, ModelItem* item, int32 position = -1);
  void sortChapters();
  void sortItems(int32 chapter, bool (*compare)(ModelItem*, ModelItem*));
  // One row per accepted element of the content list, into the chapter of
  // that title (made when absent); the chapter's index.
  int32 addItemsFromList(const tq7Api::IString& title, CExtrasList* list);
  // The same for the entries of the browser's open catalogue (rows made by
  // createCatalogItem).
  int32 addItemsFromCatalog(const tq7Api::IString& title, CContentStoreBrowser* browser);
  int32 addItemsFromList(const tq7Api::IString& title, CContentStoreBrowser* browser) {
    return addItemsFromCatalog(title, browser);
  }
  void removeChapter(const tq7Api::IString& title);
  void clearChapter(const tq7Api::IString& title);
  void clear();
  void setAsyncCall(AsyncCall* call) { m_asyncCall = call; }
  AsyncCall* getAsyncCall() const { return m_asyncCall; }
  virtual ModelItem* createExtrasItem(CContentStoreItem* element);
  // The row of a content-store entry: a ContentStoreModelItem (with the
  // entry's description).
  virtual ModelItem* createContentStoreItem(CContentStoreItem* element);
  // The row addItemsFromCatalog makes: the content-store row unless a
  // screen makes its own.
  virtual ModelItem* createCatalogItem(CContentStoreItem* element) { return createContentStoreItem(element); }
  // Opens a catalogue of the content store for this model: operation 0 the
  // root catalogue of kind id (with flag), 1 the sub-catalogue at index id,
  // 3 the overlay catalogue id; the call is the model's running operation
  // and reports to it (NotifyComplete).
  void openCatalogAsync(int32 operation, int32 id, int32 flag = 0);
  bool updateItemByExtrasId(tq7Api::TLargeInteger id, bool refresh);
  bool isAlmostEmpty();
  // The shown row, or null (reported to the assertion handler).
  ModelItem* getItem(int32 chapter, int32 item);
  void removeItem(int32 chapter, int32 item, bool deleteIt);
  // A row of buttons for shown chapters 0 to 4 (null for others).
  mvc::IGenericButtonsArray* ensureButtons(int32 chapter);
  void setContentIcons(ListIconsCache* cache);
  void setStatusIcons(ListIconsCache* cache);
  int32 getPlaceholderChapter() const { return m_placeholderChapter; }

  // The (chapter, row) pairs of the shown list in order, chapters without
  // rows skipped.
  class ItemIterator {
   public:
    ItemIterator(GenericModelImpl* model, int32 chapter, int32 item) : m_model(model), m_chapter(chapter), m_item(item) {
      skipEmpty();
    }
    bool atEnd() const { return m_chapter >= m_model->getChaptersCount(); }
    int32 chapter() const { return m_chapter; }
    int32 item() const { return m_item; }
    ModelItem* operator*() const { return atEnd() ? nullptr : m_model->getItem(m_chapter, m_item); }
    ItemIterator& operator++() {
      if (!atEnd() && ++m_item >= m_model->getItemsCount(m_chapter)) {
        ++m_chapter;
        m_item = 0;
        skipEmpty();
      }
      return *this;
    }

   private:
    void skipEmpty() {
      while (!atEnd() && m_model->getItemsCount(m_chapter) == 0) ++m_chapter;
    }
    GenericModelImpl* m_model;
    int32 m_chapter, m_item;
  };
  ItemIterator beginItems() { return ItemIterator(this, 0, 0); }

 protected:
  ~GenericModelImpl() override;
  void applyFilterToChapter(Chapter* chapter, const tq7Api::IString* filter);
  Chapter* shownChapter(int32 chapter);

  mvc::GenericModelDelegate* m_delegate = nullptr;
  tq7ApiImpl::TStringImpl m_title;
  std::vector<Chapter*> m_filteredChapters;
  std::vector<Chapter*> m_chapters;
  bool m_released = false;
  AsyncCall* m_asyncCall = nullptr;
  bool m_filteringFlag = false;
  bool m_fastScrollFlag = false;
  int32 m_placeholderChapter = -1;
  mvc::IGenericButtonsArray* m_buttons[kButtonRows] = {};
  ListIconsCache* m_contentIcons = nullptr;
  ListIconsCache* m_statusIcons = nullptr;
  tq7ApiImpl::TStringImpl m_filter;
  bool m_registeredWithShop = false;
};

// The first chapters of several list models shown as one list: each row
// stands for a row of its model.
class CollectionListModel : public GenericModelImpl {
 public:
  // Null for a null or empty collection.
  static CollectionListModel* create(const std::vector<GenericModelImpl*>* collection);

  void reload() override;
  bool allowSimpleTextWrapping(int32) override { return true; }
  bool hasDetailedText(int32) override { return true; }
  bool hasSimpleStatusText(int32) override { return true; }
  bool hasDetailedStatusText(int32) override { return true; }
  int32 getItemStyle(int32 chapter, int32 item) override;
  bool initialize() override { return false; }
  // Wraps the rows of chapter 0 of each collected model (or the selected
  // one) into chapter 0; attach makes this model the rows' observer.
  virtual bool fill(bool attach, bool reloadSources);
  // -1 shows every collected model.
  void selectCollection(int32 index);
  int32 getSelection() const { return m_selection; }

 protected:
  explicit CollectionListModel(const std::vector<GenericModelImpl*>* collection) : m_collection(collection) {}
  const std::vector<GenericModelImpl*>* getCollection() const { return m_collection; }

 private:
  const std::vector<GenericModelImpl*>* m_collection;
  int32 m_selection = -1;
};
