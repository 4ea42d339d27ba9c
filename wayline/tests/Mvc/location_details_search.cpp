// The search screen's free-text search around Andorra la Vella, on its own
// (the search's list templates and the landmark stores' do not meet in one
// file).
#include "location_details_search.h"

#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearchHost.h"
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "Engine/TQ7CommonUi/mvc/search/FTSSearcher.h"
#include "Engine/TQ7CommonUi/mvc/contactsutil/ContactsManager.h"
#include "Engine/TQ7CommonUi/mvc/directions/DirectionsModels.h"
#include "Platform/DString.h"
#include "support/search_screen_listeners.h"

namespace details_test {

// Returns true only if a result has exactly this name, case included, and was copied to out.
// tickUntil must keep the engine ticking, as the search ends during later ticks.
bool FindSearchResult(tq7Api::IServicesManager* manager, const char* text, const char* name,
                      const std::function<bool(const std::function<bool()>&)>& tickUntil, CJSRLandmark& out) {
  // The search screen's searcher over the controller's search object, typed
  // into around the shown place.
  tq7CommonUi::CControllerSearchHost host;
  // main points to host and the searcher points to main, so they are made in this order and the
  // searcher is released before the other two go.
  tq7CommonUi::CTQ7CommonUiSearch main(manager, &host);
  if (!main.Initialize()) return false;
  wayline_test::FixedFilterSearchScreen screen;
  screen.filter.SetUTF8(text);
  screen.around.SetPosition(42.5063, 1.5218);
  mvc::FTSSearcher* searcher = new mvc::FTSSearcher(&main);
  bool found = false;
  if (searcher->setListener(&screen)) {
    // 1 marks the search as still running. It is set before search() so that an end reported
    // during that call is not overwritten.
    screen.reason = 1;
    searcher->search();
    // Waits for any end, then goes on only if the reason is 0. A timeout or another reason leaves
    // found false.
    if (tickUntil([&] { return screen.reason != 1; }) && screen.reason == 0) {
      tq7CommonUi::CTQ7CommonUiSearch* search = searcher->getSearch();
      for (int32 i = 0; i < search->GetAroundResultCount(0) && !found; ++i) {
        const tq7Api::IString& n = search->GetAroundResultEntry(0, i)->GetName();
        if (std::string(tq7PAString(n.GetBuffer(), n.GetLength()).GetString()) == name)
          found = search->GetAroundResult(out, 0, i);
      }
    }
  }
  // Reached on every path once the searcher exists, with or without a result.
  searcher->release();
  return found;
}

}  // namespace details_test

namespace details_test {
void ReleaseSearchState() { tq7CommonUi::CTQ7CommonUiSearch::ReleaseSharedSearchState(); }

// places and icons run in parallel: entry i of each is result i. False is returned for a null
// search or an unreadable result; in the second case the lists hold the results before it.
bool ResultsOverlay(tq7CommonUi::CTQ7CommonUiSearch* search, int32& store,
                    std::vector<tq7ApiImpl::TCoordinates>& places, std::vector<uint32>& icons) {
  if (!search) return false;
  store = search->GetResultsOverlayId();
  places.clear();
  icons.clear();
  for (int32 i = 0; i < search->GetAroundResultCount(0); ++i) {
    CJSRLandmark result;
    if (!search->GetAroundResult(result, 0, i)) return false;
    const tq7Api::ICoordinates& at = result.GetQualifiedCoordinates().GetCoordinates();
    places.emplace_back(at.GetLatitude(), at.GetLongitude(), 0);
    icons.push_back(result.GetIconId());
  }
  return true;
}
}  // namespace details_test

namespace details_test {

// Gives empty lists if the model cannot be initialized. Otherwise the rows are taken twice from
// one model, before and after walking mode.
ShortcutLists DirectionsShortcuts(tq7Api::ITQ7CommonUiLandmarkStore* home, tq7Api::ITQ7CommonUiLandmarkStore* work,
                                  tq7Api::ITQ7CommonUiLandmarkStore* car, bool alerts) {
  ShortcutLists out;
  mvc::DirectionsSearchModel* m = new mvc::DirectionsSearchModel(home, work, car, alerts);
  if (!m->initialize()) {
    m->release();
    return out;
  }
  // Each row becomes "text|detail|icon|action", so one string comparison covers all four values.
  auto rows = [m] {
    std::vector<std::string> r;
    for (int32 i = 0; i < m->getItemsCount(0); ++i) {
      auto* row = static_cast<SimpleModelItem*>(m->getItem(0, i));
      const tq7Api::IString* t = m->getSimpleText(0, i);
      const tq7Api::IString* d = row->getDetailedText();
      r.push_back(std::string(tq7PAString(t->GetBuffer(), t->GetLength()).GetString()) + "|" +
                  tq7PAString(d->GetBuffer(), d->GetLength()).GetString() + "|" + std::to_string(row->getIconId()) +
                  "|" + std::to_string(m->getActionId(0, i)));
    }
    return r;
  };
  out.car = rows();
  m->setWalkingMode(true, out.changed);
  // The rows are read again only after this update, which follows the change of mode.
  m->update();
  out.walking = rows();
  m->release();
  return out;
}

}  // namespace details_test

namespace details_test {

// Builds one group of three fields and hands it to the contact manager. -1 means the group could
// not be started or there is no manager; otherwise the manager's own answer is returned.
int32_t PickLocatedContact(const char* street, const char* town, const char* coordinates) {
  mvc::CContactInfo c;
  if (c.startGroupOfFields() != 0) return -1;
  c.addField(16, tq7ApiImpl::TStringImpl(street));
  c.addField(0, tq7ApiImpl::TStringImpl(town));
  c.addField(7, tq7ApiImpl::TStringImpl(coordinates));
  c.endGroupOfFields();
  mvc::IContactManager* manager = mvc::IContactManager::getInstance();
  return manager ? manager->setContactInfo(&c) : -1;
}

// Looks only at a manager that already exists, so null can mean either no manager or no listener.
mvc::ITQ7ContactSearchListener* ContactsListener() {
  mvc::ContactsManagerImpl* manager = mvc::ContactsManagerImpl::Existing();
  return manager ? manager->getListener() : nullptr;
}

void ReleaseContacts() { mvc::IContactManager::releaseInstance(); }

}  // namespace details_test
