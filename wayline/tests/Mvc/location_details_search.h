// A place found by the common UI's free-text search around Andorra la Vella.
#pragma once
#include <ServicesManager.h>

#include <functional>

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
