// A place found by the common UI's free-text search around Andorra la Vella.
#pragma once
#include <ServicesManager.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"

namespace details_test {

// The result named name of the search for text; false when none came.
bool FindSearchResult(tq7Api::IServicesManager* manager, const char* text, const char* name,
                      const std::function<bool(const std::function<bool()>&)>& tickUntil, CJSRLandmark& out);

}  // namespace details_test

namespace details_test {
// The search's shared state given back (at the end of a test).
void ReleaseSearchState();
}  // namespace details_test

namespace tq7CommonUi {
class CTQ7CommonUiSearch;
}
namespace tq7ApiImpl {
class TCoordinates;
}

namespace details_test {
// The store of a search's results overlay, the places of its results
// around a place (list 0) and their icon ids; false without a search.
bool ResultsOverlay(tq7CommonUi::CTQ7CommonUiSearch* search, int32& store,
                    std::vector<tq7ApiImpl::TCoordinates>& places, std::vector<uint32>& icons);
}  // namespace details_test

namespace tq7Api {
class ITQ7CommonUiLandmarkStore;
}

namespace details_test {
// One row of the directions screen's shortcuts: "text|detail|icon|action".
// The rows in car mode, then after switching to walking mode (whether that
// reported a change).
struct ShortcutLists {
  std::vector<std::string> car, walking;
  bool changed = false;
};
ShortcutLists DirectionsShortcuts(tq7Api::ITQ7CommonUiLandmarkStore* home, tq7Api::ITQ7CommonUiLandmarkStore* work,
                                  tq7Api::ITQ7CommonUiLandmarkStore* car, bool alerts);
}  // namespace details_test

namespace mvc {
class ITQ7ContactSearchListener;
}

namespace details_test {
// A person of the address book with one located address handed to the
// contacts manager, as the host's picker does; the manager's answer.
int32_t PickLocatedContact(const char* street, const char* town, const char* coordinates);
// The listener the contacts manager reports to (null without a manager).
mvc::ITQ7ContactSearchListener* ContactsListener();
// The contacts manager gone (a later pick makes a new one).
void ReleaseContacts();
}  // namespace details_test
