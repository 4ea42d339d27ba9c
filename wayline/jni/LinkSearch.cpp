// The free-text search of the links over the screen controller's search.
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiOwnedServices.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/mvc/search/FTSSearcher.h"
#include "LinkActions.h"

#include <string>

namespace TQ7 {

namespace {

// Adapts the common UI's search callbacks to the one listener of a link. m_listener is set only
// while an answer is owed, so callbacks that come without a pending search are ignored.
class ControllerLinkSearch : public LinkSearch, public mvc::AroundSearchListener {
 public:
  ControllerLinkSearch(tq7CommonUi::CTQ7CommonUiSearch* parent, tq7CommonUi::CTQ7CommonUiSearch* own)
      : m_parent(parent), m_search(own) {
    m_search->SetSearchListener(this);
  }
  ~ControllerLinkSearch() override {
    // The listener is detached before the cancel, so that cancelling cannot call back into an
    // object being destroyed. The search then goes back to the parent that made it.
    m_search->SetSearchListener(nullptr);
    m_search->CancelSearch(false);
    m_parent->ReleaseSearch(m_search);
  }

  int32 Start(const tq7PWString& text, const CJSRLandmark* centre, mvc::UriSearchListener* listener) override {
    const tq7ApiImpl::TStringImpl filter(text.GetString());
    // Set before the search starts, so that an answer given during SearchAround already finds it;
    // a failed start takes it back.
    m_listener = listener;
    const int32 code = m_search->SearchAround(&filter, centre);
    if (code != 0) m_listener = nullptr;
    return code;
  }

  void OnSearchStarted(bool) override {}
  void OnSearchProgress(int) override {}
  void OnFreeTextSearchFinished(int reason, const tq7Api::IString*) override {
    // The listener is taken out before it is called, so it may start the next search from its
    // callback without that registration being cleared afterwards.
    mvc::UriSearchListener* listener = m_listener;
    m_listener = nullptr;
    if (!listener) return;
    mvc::UriPlace first;
    bool found = false;
    // Only reason 0 with at least one result is read. Otherwise the listener still hears the
    // reason, with found false and an untouched place.
    if (reason == 0 && m_search->GetAroundResultCount(0) > 0) {
      CJSRLandmark result;
      found = m_search->GetAroundResult(result, 0, 0);
      if (found) first = LinkActions::FromLandmark(result);
    }
    listener->onFreeTextSearchFinished(reason, found, first);
  }
  // An error also ends the search, so one start gives the listener either a finish or an error,
  // not both.
  void OnSearchError(int reason, const tq7Api::IString* text) override {
    mvc::UriSearchListener* listener = m_listener;
    m_listener = nullptr;
    if (!listener) return;
    const std::u16string units(text && text->GetBuffer() ? text->GetBuffer() : u"",
                               size_t(text && text->GetLength() > 0 ? text->GetLength() : 0));
    listener->onSearchError(reason, tq7PWString(units.c_str()));
  }

 private:
  tq7CommonUi::CTQ7CommonUiSearch* m_parent;
  tq7CommonUi::CTQ7CommonUiSearch* m_search;
  mvc::UriSearchListener* m_listener = nullptr;
};

}  // namespace

LinkSearch* LinkSearch::Create() {
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
  tq7CommonUi::CTQ7CommonUiOwnedServices* owned = c ? tq7CommonUi::CTQ7CommonUiOwnedServices::Of(c) : nullptr;
  tq7CommonUi::CTQ7CommonUiSearch* parent = owned ? owned->GetSearch() : nullptr;
  tq7CommonUi::CTQ7CommonUiSearch* own = parent ? parent->CreateSearch() : nullptr;
  return own ? new ControllerLinkSearch(parent, own) : nullptr;
}

}  // namespace TQ7
