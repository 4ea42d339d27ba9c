// The search screen's free-text searcher of the end-to-end host, apart from
// the landmark stores' headers (their list templates and the search's do not
// meet in one file).
#include "e2e_search.h"

#include <jni.h>

#include <memory>
#include <string>

#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationCoordinates.h"
#include "Engine/TQ7CommonUi/mvc/search/FTSSearcher.h"
#include "Platform/DString.h"

namespace {

// The search screen's free-text searcher over the controller's search
// object, typed into around a place.
struct TypedSearch : mvc::FTSSearcherListener {
  void searchFinished(int r) override { reason = r; }
  void setBusy(bool) override {}
  void restartBusyDelay() override {}
  const tq7Api::IString* getSearchFilter() override { return &filter; }
  tq7Api::ILandmark* getReferenceLandmark() override { return &around; }
  tq7ApiImpl::TStringImpl filter;
  CJSRLandmark around;
  int reason = -1;
  mvc::FTSSearcher* searcher = nullptr;
};
std::unique_ptr<TypedSearch> g_search;
CJSRLandmark g_place;
bool g_hasPlace = false;

}  // namespace

namespace e2e {

const CJSRLandmark* FoundPlace() { return g_hasPlace ? &g_place : nullptr; }

void ReleaseSearch() {
  if (g_search && g_search->searcher) g_search->searcher->release();
  g_search.reset();
  g_hasPlace = false;
}

}  // namespace e2e

extern "C" {

// Types the text into the search screen's searcher around the position;
// false when no search started.
JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostDrive_search(JNIEnv* env, jclass, jstring text, jdouble lat,
                                                                        jdouble lon) {
  e2e::ReleaseSearch();
  tq7CommonUi::CTQ7CommonUiSearch* main = mvc::ControllerMainSearch();
  if (!main) return false;
  g_search.reset(new TypedSearch());
  const char* t = env->GetStringUTFChars(text, nullptr);
  g_search->filter.SetUTF8(t);
  env->ReleaseStringUTFChars(text, t);
  g_search->around.SetPosition(lat, lon);
  g_search->searcher = new mvc::FTSSearcher(main);
  if (!g_search->searcher->setListener(g_search.get())) return false;
  g_search->searcher->search();
  return true;
}

// The search's end reason (-1 while it runs, -2 without a search).
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostDrive_searchState(JNIEnv*, jclass) {
  return g_search ? g_search->reason : -2;
}

// The results as "name<TAB>lat<TAB>lon" lines; the first becomes the drive's place.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostDrive_searchResults(JNIEnv* env, jclass) {
  if (!g_search || !g_search->searcher || g_search->reason != 0) return nullptr;
  tq7CommonUi::CTQ7CommonUiSearch* s = g_search->searcher->getSearch();
  if (!s) return nullptr;
  std::string out;
  for (int32 i = 0; i < s->GetAroundResultCount(0); ++i) {
    CJSRLandmark l;
    if (!s->GetAroundResult(l, 0, i)) continue;
    if (i == 0) {
      g_place = l;
      g_hasPlace = true;
    }
    char line[64];
    const tq7Api::ICoordinates& c = l.GetQualifiedCoordinates().GetCoordinates();
    snprintf(line, sizeof line, "\t%.6f\t%.6f\n", c.GetLatitude(), c.GetLongitude());
    const tq7Api::IString& n = l.GetName();
    out += std::string(tq7PAString(n.GetBuffer(), n.GetLength()).GetString()) + line;
  }
  return env->NewStringUTF(out.c_str());
}

}  // extern "C"
