// The Java host's side of the link and search screens: the application's
// links side (the host knows one town, "encamp"; what it is asked is kept as
// events, "search encamp;", "show Encamp@42.5343,1.5805;"), the address
// form as its controller answers (four fields, the results of the last typed
// text), and the search bar with its pop-up actions.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/IntentsUriController.h"
#include "Engine/TQ7CommonUi/mvc/ScreenViews.h"
#include "Platform/Periphery/ApiString.h"

namespace wayline_test {
namespace bridge_links {

// What the application side heard, in order (a native hands it out).
inline std::string g_events;

// The narrow copy is local, so its characters are copied into the result before it is destroyed.
inline std::string Utf8(const tq7PWString& w) {
  tq7PAString a;
  a.AssignW(w.GetString());
  return a.GetString();
}

inline std::string Place(const mvc::UriPlace& p) {
  char where[64] = "";
  if (p.hasCoordinates) snprintf(where, sizeof where, "@%.4f,%.4f", p.latitude, p.longitude);
  return Utf8(p.name) + where;
}


// The object is also a search listener, but its two listener methods do nothing: a search that
// names it as listener logs the request and no result.
struct Links : mvc::IntentActions, mvc::UriSearchListener {
  void carHolderState(bool increase) override { g_events += increase ? "holder+;" : "holder-;"; }
  void runCommand(int32 command) override { g_events += "command " + std::to_string(command) + ";"; }
  void locationAction(const tq7PAString& uri, const mvc::UriPlace& p) override {
    g_events += std::string("action ") + uri.GetString() + " " + Place(p) + ";";
  }
  // The search ends inside this call: the listener hears the result before 0 is returned, so a
  // caller must have its state ready beforehand. The listener must not be null, and the place to
  // search near is ignored.
  int32 startFreeTextSearch(const tq7PWString& text, const mvc::UriPlace*, mvc::UriSearchListener* l) override {
    g_events += "search " + Utf8(text) + ";";
    // The host knows one town.
    mvc::UriPlace p;
    // The match is exact and case-sensitive: "encamp" finds the town, "Encamp" does not.
    const bool found = Utf8(text) == "encamp";
    if (found) {
      p.name.AssignUTF8("Encamp");
      p.hasCoordinates = true;
      p.latitude = 42.5343;
      p.longitude = 1.5805;
    }
    // The code is 0 whether or not the town was found, so only the flag tells the two apart. The
    // place is a local of this call; a listener that needs it later has to copy it.
    l->onFreeTextSearchFinished(0, found, p);
    return 0;
  }
  void onFreeTextSearchFinished(int32, bool, const mvc::UriPlace&) override {}
  void onSearchError(int32, const tq7PWString&) override {}
  void showOnMap(const mvc::UriPlace& p) override { g_events += "show " + Place(p) + ";"; }
  void planRoute(const mvc::UriPlace* from, const mvc::UriPlace& to, bool walking) override {
    g_events += "route " + (from ? Place(*from) : std::string("here")) + " -> " + Place(to) +
                (walking ? " walking;" : " driving;");
  }
  void setZoomLevel(int32 level) override { g_events += "zoom " + std::to_string(level) + ";"; }
  void setSatelliteView(bool on) override { g_events += on ? "satellite;" : "standard;"; }
  int32 networkState() override { return kOnline; }
};

// The address form as its controller answers: four fields (country, city,
// street, number), the results of the last typed text.
struct AddressForm : mvc::AddressSearchViewData, mvc::AddressSearchViewDelegate {
  // Sizes both values and hints and bounds the field getters, which answer null or false from
  // index 4 on. A further field needs this count raised and a hint added at the same position.
  enum { kFields = 4 };
  tq7Api::IString* getTitle() override { return &title; }
  tq7Api::IString* getValue(int32 f) override { return f < kFields ? &values[f] : nullptr; }
  tq7Api::IString* getHint(int32 f) override { return f < kFields ? &hints[f] : nullptr; }
  bool isVisible(int32 f) override { return f < kFields; }
  // The first field is always open, each later one only while the field just before it has text.
  // With a country typed, field 1 opens and field 2 stays closed until the city is filled too.
  bool isEnabled(int32 f) override { return f == 0 || (f < kFields && values[f - 1].GetLength() > 0); }
  // Only the city counts here; country, street and number are not consulted.
  bool isSearchButtonEnabled() override { return values[1].GetLength() > 0; }
  uint32* getCountryIcon(int32, int32) override { return nullptr; }
  uint32* getSearchButtonIcon(int32, int32) override { return nullptr; }
  int32 getItemsCount() override { return int32(items.size()); }
  // The index must be below getItemsCount. The pointer leads into the list itself, so it is good
  // only until the next typed text rebuilds that list.
  tq7Api::IString* getText(int32 i) override { return &items[size_t(i)]; }
  bool hasContentImage(int32) override { return false; }
  uint32* getContentImage(int32, mvc::TImageSize) override { return nullptr; }
  void notifyCloseView() override { g_events += "address closed;"; }
  void didTapField(int32 f) override { g_events += "tap field " + std::to_string(f) + ";"; }
  void didChangeFieldValue(int32 f, const tq7Api::IString& v) override {
    // The value is stored first, so the enabled states the view reads after this call already
    // follow the new text. An index past the last field stores nothing, yet the event and the new
    // results still come.
    if (f < kFields) values[f].Assign(v);
    g_events += "field " + std::to_string(f) + " " + Utf8(tq7PWString(v.GetBuffer() ? v.GetBuffer() : u"")) + ";";
    // The old results are replaced by one row repeating the typed text, so the count is 0 before
    // any typing and 1 after each change.
    items.clear();
    items.emplace_back(v.GetBuffer() ? v.GetBuffer() : u"");
  }
  void didTapItem(int32 i) override { g_events += "item " + std::to_string(i) + ";"; }
  void didTapCountryButton() override { g_events += "country;"; }
  void didTapSearchButton() override { g_events += "search;"; }
  tq7ApiImpl::TStringImpl title{"Address"};
  tq7ApiImpl::TStringImpl values[kFields];
  tq7ApiImpl::TStringImpl hints[kFields] = {tq7ApiImpl::TStringImpl("Country"), tq7ApiImpl::TStringImpl("City"),
                                            tq7ApiImpl::TStringImpl("Street"), tq7ApiImpl::TStringImpl("Number")};
  std::vector<tq7ApiImpl::TStringImpl> items;
  mvc::AddressSearchView* view = nullptr;
};

// The pop-up actions of the search bar: a list of one chapter, or none.
struct PopupList : mvc::GenericViewData, mvc::GenericViewDelegate {
  tq7Api::IString* getTitle() override { return &label; }
  // Setting chapters to 0 plays the empty list. The item count stays 2 regardless, so a reader has
  // to go by the chapters first.
  int32 getChaptersCount() override { return chapters; }
  int32 getItemsCount(int32) override { return 2; }
  tq7Api::IString* getChapterTitle(int32) override { return &label; }
  tq7Api::IString* getSimpleText(int32, int32 it) override {
    // All rows and both titles share this one string: a returned pointer shows the new text after
    // the next row is asked for, and a title reads as the last row fetched. The lengths 11 and 15
    // are those of the two literals and must change with them.
    label.Assign(it == 0 ? u"Around here" : u"Along the route", it == 0 ? 11 : 15);
    return &label;
  }
  void onTap(int32 ch, int32 it) override { g_events += "popup " + std::to_string(ch) + " " + std::to_string(it) + ";"; }
  void notifyCloseView() override {}
  tq7ApiImpl::TStringImpl label;
  int32 chapters = 1;
};

// The bar owns its pop-up list and hands out the same member as data and as delegate, so both
// pointers last as long as the bar. It reports a pop-up even when that list has no chapters.
struct SearchBar : mvc::SearchBarViewData, mvc::SearchBarViewDelegate {
  tq7Api::IString* getFilterValue() override { return &filter; }
  tq7Api::IString* getFilterHint() override { return &hint; }
  tq7Api::IString* getLeftButtonLabel() override { return &left; }
  uint32* getLeftButtonIcon(int32, int32) override { return nullptr; }
  tq7Api::IString* getRightButtonLabel() override { return &right; }
  uint32* getRightButtonIcon(int32, int32) override { return nullptr; }
  bool hasActionsPopup() override { return true; }
  mvc::GenericViewData* getPopupActionsData() override { return &popup; }
  mvc::GenericViewDelegate* getPopupActionsDelegate() override { return &popup; }
  void notifyCloseView() override { g_events += "bar closed;"; }
  void didPushLeftButton() override { g_events += "left;"; }
  void didPushRightButton() override { g_events += "right;"; }
  void didChangeFilterValue(const tq7Api::IString& v) override {
    // Stored before the event is written, so getFilterValue gives the new text once this returns.
    filter.Assign(v);
    g_events += "filter " + Utf8(tq7PWString(v.GetBuffer() ? v.GetBuffer() : u"")) + ";";
  }
  void didTapFilter() override { g_events += "tap filter;"; }
  tq7ApiImpl::TStringImpl filter, hint{"Search"}, left{"Menu"}, right{"Map"};
  PopupList popup;
  mvc::SearchBarView* view = nullptr;
};

}  // namespace bridge_links
}  // namespace wayline_test
