/*
 * Runs full-text searches on a search object obtained from the main one, with at most one search
 * under way. Each call of search() reads the current filter from the listener; if a search is
 * still running it is cancelled, and ended() starts the timer that calls search() again.
 * setListener() has to succeed before anything is searched.
 */
#include "Engine/TQ7CommonUi/mvc/search/FTSSearcher.h"

#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"

namespace mvc {

FTSSearcher::~FTSSearcher() {
  Stop();
  RemoveObserver(&m_tick);
  if (m_search) {
    m_search->SetSearchListener(nullptr);
    if (m_main)
      m_main->ReleaseSearch(m_search);
    else
      delete m_search;
  }
}

bool FTSSearcher::setListener(FTSSearcherListener* listener) {
  if (!listener || !m_main) return false;
  tq7CommonUi::CTQ7CommonUiSearch* s = m_main->CreateSearch();
  if (!s) return false;
  // The new search object is checked before the old one is released, so a failure leaves the
  // current search and listener in place.
  if (!s->IsInitialized()) {
    m_main->ReleaseSearch(s);
    return false;
  }
  if (m_search) m_main->ReleaseSearch(m_search);
  m_search = s;
  m_listener = listener;
  m_search->SetSearchListener(this);
  return true;
}

void FTSSearcher::search() {
  if (m_listener) m_listener->restartBusyDelay();
  if (!m_search || !m_search->IsSearchAvailable()) return;
  if (!m_listener) return;
  if (IsActive()) Stop();
  m_timerState = 0;
  const tq7Api::IString* filter = m_listener->getSearchFilter();
  tq7ApiImpl::TStringImpl text;
  if (filter) text.Assign(*filter);
  if (TextsEqual(text, m_lastText)) return;
  if (text.GetLength() == 0) {
    m_listener->setBusy(false);
    m_search->CancelSearch(true);
    m_lastText.Assign(text);
    return;
  }
  if (!m_searching) {
    m_lastText.Assign(text);
    m_searching = m_search->SearchAround(&m_lastText, m_listener->getReferenceLandmark()) == 0;
    m_listener->setBusy(m_searching);
    return;
  }
  // m_lastText keeps the running search's text here, so the restarted search() sees the newer text
  // as different and starts it. Further calls while the cancel is pending do nothing more.
  if (!m_restartPending) {
    m_restartPending = true;
    m_search->CancelSearch(true);
  }
}

void FTSSearcher::ended(int reason) {
  m_searching = false;
  if (!m_restartPending) {
    if (m_listener) {
      m_listener->searchFinished(reason);
      m_listener->setBusy(false);
    }
    return;
  }
  m_restartPending = false;
  Stop();
  m_timerState = 3;
  Start(1, 0, 1);
}

void FTSSearcher::onTimer() {
  Stop();
  if (m_timerState == 3) search();
}

void FTSSearcher::cancel() {
  if (IsActive()) Stop();
  if (m_search) m_search->CancelSearch(true);
}

void FTSSearcher::release() {
  if (IsActive()) Stop();
  if (m_search) {
    m_search->SetSearchListener(nullptr);
    m_search->CancelSearch(false);
  }
  delete this;
}

}  // namespace mvc
