// The country selector the address form opens from its country button: the
// countries of the guided address search with their flags, narrowed by what
// is typed into the filter box; a tap makes the tapped country the search's
// selected country and closes the list. While its own country search runs
// the model is the search service's listener and gives the listener back
// when that search ends or when the model goes.
#pragma once
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/mvc/ListIconsCache.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"

namespace mvc {

class CountrySelectorModel : public GenericModelImpl, public tq7Api::ITQ7CommonUISearchListener {
 public:
  enum { kTitle = 53, kFilterHint = 21 };
  CountrySelectorModel();
  ~CountrySelectorModel() override;

  // The flag icon of a country entry of the guided search (its three-letter
  // code, address field 14); 0 when none.
  static uint32 FlagIconOf(const tq7Api::ILandmark* country);

  // GenericModelImpl
  void release() override;
  void reload() override;
  void setDelegate(mvc::GenericModelDelegate* delegate) override { m_ownDelegate = delegate; }
  tq7Api::IString* getTitle() override;
  int32 getChaptersCount() override { return 1; }
  int32 getItemsCount(int32 chapter) override;
  tq7Api::IString* getChapterTitle(int32) override { return &GetEmpty(); }
  bool hasSimpleText(int32) override { return false; }
  tq7Api::IString* getSimpleText(int32 chapter, int32 item) override;
  tq7Api::IString* getDetailedText(int32, int32) override { return &GetEmpty(); }
  tq7Api::IString* getSimpleStatusText(int32, int32) override { return &m_text; }
  tq7Api::IString* getDetailedStatusText(int32, int32) override { return &m_text; }
  bool hasRichText(int32, int32) override { return false; }
  bool hasContentImage(int32) override { return true; }
  uint32* getContentImage(int32 chapter, int32 item, int32 width, int32 height) override;
  float getContentImageAspectRatio(int32) override { return 1.0f; }
  int32 getItemTapKind(int32, int32) override { return 0; }
  bool itemHasProgress(int32, int32) override { return false; }
  float getProgressValue(int32, int32) override { return 0; }
  uint32* getStatusImage(int32, int32, int32, int32) override { return nullptr; }
  void openItem(int32, int32) override {}
  tq7Api::IString* getItemActionLabel(int32, int32, int32) override { return &GetEmpty(); }
  int32 getItemActionId(int32, int32, int32) override { return 5; }
  bool deleteItem(int32, int32) override { return false; }
  bool supportsFiltering() override { return true; }
  bool isFilteringEnabled() override { return true; }
  tq7Api::IString* getFilter() override { return &m_filter; }
  tq7Api::IString* getFilterHint() override;
  void setFilter(const tq7Api::IString& text) override;
  tq7Api::IString* getFilterBarButtonLabel(int32) override { return &m_text; }
  bool getItemExtraFlag(int32, int32) override { return false; }
  bool isRegularChapter(int32) override { return false; }
  bool initialize() override { return true; }

  // tq7Api::ITQ7CommonUISearchListener
  void OnSearchStarted(bool) override {}
  void OnSearchProgress(int) override {}
  void OnFreeTextSearchFinished(int, const tq7Api::IString*) override {}
  void OnCountrySearchFinished(int code, const tq7Api::IString* text) override;
  void OnStateSearchFinished(int, const tq7Api::IString*) override {}
  void OnCitySearchFinished(int, const tq7Api::IString*) override {}
  void OnStreetSearchFinished(int, const tq7Api::IString*) override {}
  void OnHouseNumberSearchFinished(int, const tq7Api::IString*) override {}
  void OnCrossingSearchFinished(int, const tq7Api::IString*) override {}
  void OnAddressSearchFinished(int, const tq7Api::IString*) override {}
  void OnPostalCodesSearchFinished(int, const tq7Api::IString*) override {}
  void OnReverseGeocodeSearchFinished(int, const tq7Api::IString*) override {}
  void OnSearchError(int code, const tq7Api::IString* text) override;

  tq7Api::ITQ7CommonUISearchListener* previousListener() const { return m_previous; }
  // A listener that goes before this model: the one to give back becomes
  // the one it had replaced.
  void replacePreviousListener(tq7Api::ITQ7CommonUISearchListener* gone,
                               tq7Api::ITQ7CommonUISearchListener* replacement) {
    if (m_previous == gone) m_previous = replacement;
  }

 private:
  static tq7Api::IString& GetEmpty();

  tq7Api::ITQ7CommonUISearchListener* m_previous = nullptr;
  tq7ApiImpl::TStringImpl m_filter, m_text;
  tq7CommonUi::CTQ7CommonUiSearch* m_search = nullptr;
  mvc::GenericModelDelegate* m_ownDelegate = nullptr;
  ListIconsCache* m_icons = nullptr;
};

class CountrySelectorController : public GenericControllerImpl {
 public:
  explicit CountrySelectorController(mvc::Displayable* parent) : GenericControllerImpl(parent) {}
  // Selects the tapped country in the search service and closes.
  void didTapItem(int32 chapter, int32 item) override;
};

}  // namespace mvc
