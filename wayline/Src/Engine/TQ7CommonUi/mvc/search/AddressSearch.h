// The address form (screen 5): the address entered field by field, each
// field one level of the guided address search of the screen controller's
// search service: the country (chosen in the country selector), the state
// where the country has them, the city, the street, and a house number or a
// crossing street. Typing into a field searches its level, the list under
// the fields shows the selected field's results, a tapped result is chosen
// and the next field searched; the search button, a house number or a
// crossing shows the found place on the map.
#pragma once
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/mvc/Displayable.h"
#include "Engine/TQ7CommonUi/mvc/GenericButtons.h"
#include "Engine/TQ7CommonUi/mvc/SearchViews.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7MemMgr.h"

namespace mvc {

class CountrySelectorController;

// One field of the form; the plain field is the "no field" answer of every
// look-up outside the ids 0 to 5.
class SearchField : public tq7Alloc {
 public:
  SearchField() {}
  virtual ~SearchField();
  SearchField(const SearchField&) = delete;
  SearchField& operator=(const SearchField&) = delete;

  virtual bool hasValue() { return m_landmark != nullptr || m_index != -1; }
  virtual bool hasPendingText() { return m_text.GetLength() > 0 && !m_landmark; }
  virtual bool isSelected() { return m_selected; }
  virtual bool isVisible() { return m_visible; }
  virtual bool isEnabled() { return m_enabled; }
  virtual tq7Api::IString& getText() { return m_text; }
  virtual tq7Api::ILandmark* getLandmark() { return m_landmark; }
  virtual int32 getLandmarkIndex() { return m_index; }
  virtual int32 getId() { return m_id; }
  virtual tq7Api::IString& getQuery() { return m_query; }
  virtual tq7Api::IString& getSelectedName() { return m_selectedName; }
  virtual void setEmpty();
  virtual void setSelected(bool on);
  virtual void setVisible(bool on);
  virtual void setEnabled(bool on);
  virtual void setText(const tq7Api::IString& text, bool clearValue);
  virtual void setLandmark(const tq7Api::ILandmark& landmark, int32 index, bool showName);
  virtual bool setLandmarkIndex(int32 index, bool showName);
  virtual void updateText();
  virtual void unsetLandmark();
  void setId(int32 id) { m_id = id; }
  void setQuery(const tq7Api::IString* text);
  void setSearch(tq7CommonUi::CTQ7CommonUiSearch* search) { m_search = search; }
  // The entry text of index i of this level's results (false: none).
  virtual bool entryText(int32, tq7Api::IString&) { return false; }
  virtual void fetchSelectedName();
  virtual void updateModel() {}
  virtual int32 getResultCount() { return 0; }
  // The level's search with text (null: all); the service's answer.
  virtual int32 search(const tq7Api::IString*) { return 0; }
  bool hasSelection() const { return m_hasSelection; }

 protected:
  tq7CommonUi::CTQ7CommonUiSearch* m_search = nullptr;
  int32 m_id = 0;
  int32 m_index = -1;

 private:
  tq7ApiImpl::TStringImpl m_text, m_selectedName, m_query;
  tq7Api::ILandmark* m_landmark = nullptr;
  bool m_selected = false, m_enabled = true, m_visible = true, m_hasSelection = false;
};

class CountryField : public SearchField {
 public:
  bool hasValue() override { return true; }
};

class StateField : public SearchField {
 public:
  bool isVisible() override { return m_search && m_search->HasStates(); }
  bool entryText(int32 i, tq7Api::IString& out) override { return m_search && m_search->GetStateName(out, i); }
  void updateModel() override;
  int32 getResultCount() override { return m_search ? m_search->GetStateCount() : 0; }
  int32 search(const tq7Api::IString* text) override { return m_search ? m_search->SearchState(text) : 0; }
};

class CityField : public SearchField {
 public:
  bool entryText(int32 i, tq7Api::IString& out) override { return m_search && m_search->GetCityName(out, i); }
  void updateModel() override;
  int32 getResultCount() override { return m_search ? m_search->GetCityCount() : 0; }
  int32 search(const tq7Api::IString* text) override { return m_search ? m_search->SearchCity(text) : 0; }
};

class StreetField : public SearchField {
 public:
  bool entryText(int32 i, tq7Api::IString& out) override { return m_search && m_search->GetStreetName(out, i); }
  void updateModel() override;
  int32 getResultCount() override { return m_search ? m_search->GetStreetCount() : 0; }
  int32 search(const tq7Api::IString* text) override { return m_search ? m_search->SearchStreet(text) : 0; }
};

class NumberField : public SearchField {
 public:
  bool entryText(int32 i, tq7Api::IString& out) override { return m_search && m_search->GetHouseNumberName(out, i) != 0; }
  void updateModel() override;
  int32 getResultCount() override { return m_search ? m_search->GetHouseNumberCount() : 0; }
  int32 search(const tq7Api::IString* text) override { return m_search ? m_search->SearchHouseNumber(text) : 0; }
};

class IntersectionField : public SearchField {
 public:
  bool entryText(int32 i, tq7Api::IString& out) override { return m_search && m_search->GetCrossingName(out, i); }
  void updateModel() override;
  int32 getResultCount() override { return m_search ? m_search->GetCrossingCount() : 0; }
  int32 search(const tq7Api::IString* text) override { return m_search ? m_search->SearchCrossing(text) : 0; }
};

// The form's fields (ids 0 to 5 and the plain field) and the view they tell.
class SearchCollection : public tq7Alloc {
 public:
  enum { kCountry = 0, kState = 1, kCity = 2, kStreet = 3, kNumber = 4, kIntersection = 5 };
  SearchCollection();
  virtual ~SearchCollection() {}
  SearchCollection(const SearchCollection&) = delete;
  SearchCollection& operator=(const SearchCollection&) = delete;

  // The field of the id; the plain field outside 0 to 5.
  SearchField& field(int32 id);
  // The first selected of State, City, Street, House number, Intersection;
  // else the plain field.
  SearchField& getSelectedField();
  void setSearch(tq7CommonUi::CTQ7CommonUiSearch* search);
  void setView(AddressSearchView* view) { m_view = view; }
  AddressSearchView* getView() const { return m_view; }

  void selectField(int32 id, bool focus);
  void updateEnabledStates();
  void setFieldIndex(int32 id, int32 index, bool notify);
  void clearDependentFields(int32 from);

 private:
  CountryField m_country;
  StateField m_state;
  CityField m_city;
  StreetField m_street;
  NumberField m_number;
  IntersectionField m_intersection;
  SearchField m_none;
  AddressSearchView* m_view = nullptr;
};

class AddressSearchController : public AddressSearchViewData,
                                public AddressSearchViewDelegate,
                                public Displayable,
                                public tq7Api::ITQ7CommonUISearchListener {
 public:
  enum { kScreen = 5, kTitle = 37, kNoMapTitle = 520, kNoMapText = 813, kSearchButtonIcon = 22059 };
  enum { kOrigin = 0 };

  // The form made and shown; null when there is nothing to search in (the
  // message 520/813 is shown) or no view could be made.
  static AddressSearchController* open();

  AddressSearchController();
  ~AddressSearchController() override;

  // AddressSearchViewData
  tq7Api::IString* getTitle() override { return &m_title; }
  tq7Api::IString* getValue(int32 field) override { return &m_fields.field(field).getText(); }
  tq7Api::IString* getHint(int32 field) override;
  bool isVisible(int32 field) override { return m_fields.field(field).isVisible(); }
  bool isEnabled(int32 field) override { return m_fields.field(field).isEnabled(); }
  bool isSearchButtonEnabled() override { return m_searchButtonEnabled; }
  uint32* getCountryIcon(int32 width, int32 height) override;
  uint32* getSearchButtonIcon(int32 width, int32 height) override;
  int32 getItemsCount() override { return m_fields.getSelectedField().getResultCount(); }
  tq7Api::IString* getText(int32 item) override;
  bool hasContentImage(int32) override { return m_fields.getSelectedField().getId() == SearchCollection::kCity; }
  uint32* getContentImage(int32 item, TImageSize size) override;
  int32 getSelectedField() override { return m_fields.getSelectedField().getId(); }

  // AddressSearchViewDelegate
  void notifyCloseView() override;
  void didTapField(int32 field) override;
  void didChangeFieldValue(int32 field, const tq7Api::IString& text) override;
  void didTapItem(int32 item) override;
  void didTapCountryButton() override;
  void didTapSearchButton() override;

  // Displayable
  int32 display() override {
    show();
    return m_view ? 1 : 0;
  }
  void closeView(bool animated) override;
  void destroy() override;
  void childDestroyed(Displayable* child) override;
  IView* getView() override { return m_view; }

  // tq7Api::ITQ7CommonUISearchListener
  void OnSearchStarted(bool) override {}
  void OnSearchProgress(int) override {}
  void OnFreeTextSearchFinished(int, const tq7Api::IString*) override {}
  void OnCountrySearchFinished(int, const tq7Api::IString*) override {}
  void OnStateSearchFinished(int, const tq7Api::IString*) override { resultsStep(SearchCollection::kState); }
  void OnCitySearchFinished(int, const tq7Api::IString*) override { resultsStep(SearchCollection::kCity); }
  void OnStreetSearchFinished(int, const tq7Api::IString*) override { resultsStep(SearchCollection::kStreet); }
  void OnHouseNumberSearchFinished(int, const tq7Api::IString*) override { resultsStep(SearchCollection::kNumber); }
  void OnCrossingSearchFinished(int, const tq7Api::IString*) override { resultsStep(SearchCollection::kIntersection); }
  void OnAddressSearchFinished(int, const tq7Api::IString*) override {}
  void OnPostalCodesSearchFinished(int, const tq7Api::IString*) override {}
  void OnReverseGeocodeSearchFinished(int, const tq7Api::IString*) override {}
  void OnSearchError(int code, const tq7Api::IString* text) override;

  SearchCollection& fields() { return m_fields; }
  CountrySelectorController* countrySelector() const { return m_countrySelector; }
  BusyIndicatorControllerImpl* busyIndicator() const { return m_busy; }
  tq7Api::ITQ7CommonUISearchListener* previousListener() const { return m_previous; }
  // The open form (null when none).
  static AddressSearchController* getInstance();

 private:
  void show();
  void startFieldSearch(int32 field, const tq7Api::IString* text);
  void resultsStep(int32 field);
  void showResult();
  // The selected country's flag icon id (-1 when none).
  int32 selectedCountryIcon();
  void setSearchButton(bool enabled);

  SearchCollection m_fields;
  tq7ApiImpl::TStringImpl m_title, m_text;
  tq7CommonUi::CTQ7CommonUiSearch* m_search = nullptr;
  tq7Api::ITQ7CommonUISearchListener* m_previous = nullptr;
  AddressSearchView* m_view = nullptr;
  CountrySelectorController* m_countrySelector = nullptr;
  bool m_searchButtonEnabled = false;
  BusyIndicatorControllerImpl* m_busy = nullptr;
  tq7Api::ILandmark* m_result = nullptr;
  int32 m_countryIcon = -1;
};

// Registers screen 5 with the controller launcher.
void RegisterAddressSearchScreen();

}  // namespace mvc
