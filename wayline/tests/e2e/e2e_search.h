// The place the end-to-end host's search found, shared with the natives
// that route to it.
#pragma once
#include "Engine/JSR293/Landmarks/JSRLandmark.h"

namespace e2e {

// The first result of the last finished search, null before one.
const CJSRLandmark* FoundPlace();
// Releases the search and forgets its place.
void ReleaseSearch();

}  // namespace e2e
