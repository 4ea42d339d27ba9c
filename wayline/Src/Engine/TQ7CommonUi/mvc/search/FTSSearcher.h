// The full-text searcher of the search screens: typed text becomes one
// search at a time of a search object of its own, always ending with the
// latest text (a newer text cancels the running search, which starts again
// 1 ms after it ended).
#pragma once
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Timers.h"

namespace mvc {

class FTSSearcherListener {
 public:
  virtual ~FTSSearcherListener() {}
  virtual void searchFinished(int reason) = 0;
  virtual void setBusy(bool busy) = 0;
  virtual void restartBusyDelay() = 0;
  virtual const tq7Api::IString* getSearchFilter() = 0;
  virtual tq7Api::ILandmark* getReferenceLandmark() = 0;
};

// A listener of the searches around a place: the address searches' reports
// are not theirs.
class AroundSearchListener : public tq7Api::ITQ7CommonUISearchListener {
 public:
  void OnCountrySearchFinished(int, const tq7Api::IString*) override {}
  void OnStateSearchFinished(int, const tq7Api::IString*) override {}
  void OnCitySearchFinished(int, const tq7Api::IString*) override {}
  void OnStreetSearchFinished(int, const tq7Api::IString*) override {}
  void OnHouseNumberSearchFinished(int, const tq7Api::IString*) override {}
  void OnCrossingSearchFinished(int, const tq7Api::IString*) override {}
  void OnAddressSearchFinished(int, const tq7Api::IString*) override {}
  void OnPostalCodesSearchFinished(int, const tq7Api::IString*) override {}
  void OnReverseGeocodeSearchFinished(int, const tq7Api::IString*) override {}
};

class FTSSearcher : public AroundSearchListener, public tq7PEmulTimer {
 public:
  // main: the screen controller's search object, which makes this
  // searcher's own.
  explicit FTSSearcher(tq7CommonUi::CTQ7CommonUiSearch* main) : m_main(main) { AddObserver(&m_tick, 0); }
  ~FTSSearcher() override;

  bool setListener(FTSSearcherListener* listener);
  void search();
  void cancel();
  bool isSearching() const { return m_searching; }
  // Stops, detaches and deletes the searcher.
  void release();
  void setFreeTextSearchMode(bool on) {
    if (m_search) m_search->SetFreeTextSearchMode(on);
  }
  tq7CommonUi::CTQ7CommonUiSearch* getSearch() const { return m_search; }

  void OnSearchStarted(bool) override {}
  void OnSearchProgress(int) override {}
  void OnFreeTextSearchFinished(int reason, const tq7Api::IString*) override { ended(reason); }
  void OnSearchError(int reason, const tq7Api::IString*) override { ended(reason); }

  void onTimer();

 private:
  struct Tick : tq7PTimer::PTimerObserver {
    explicit Tick(FTSSearcher* s) : owner(s) {}
    void OnTimer() override { owner->onTimer(); }
    FTSSearcher* owner;
  };
  void ended(int reason);

  tq7CommonUi::CTQ7CommonUiSearch* m_main;
  tq7CommonUi::CTQ7CommonUiSearch* m_search = nullptr;
  FTSSearcherListener* m_listener = nullptr;
  tq7ApiImpl::TStringImpl m_lastText;
  bool m_searching = false;
  bool m_restartPending = false;
  int32 m_timerState = 0;
  Tick m_tick{this};
};

}  // namespace mvc
