// An augmented-reality controller listener that writes each report, with the
// name of the journaled map service it concerns, into a journal.
#pragma once
#include <string>

#include "Engine/TQ7CommonUi/AugRealListener.h"
#include "support/journaled_map_services.h"

namespace wayline_test {

class AugRealListenerJournal : public ITQ7AugRealListener {
 public:
  explicit AugRealListenerJournal(Journal* j) : m_journal(j) {}
  bool OnMapServiceCreated(tq7Api::IMapService* s) override { return Log("created", s); }
  bool OnMapServiceDestroyed(tq7Api::IMapService* s) override { return Log("destroyed", s); }
  bool OnStartARMode(tq7Api::IMapService* s) override { return Log("AR started", s); }
  bool OnStopARMode(tq7Api::IMapService* s) override { return Log("AR stopped", s); }
  bool OnStartRendering(tq7Api::IMapService* s) override { return Log("rendering", s); }
  bool OnStopRendering(tq7Api::IMapService* s) override { return Log("not rendering", s); }

 private:
  bool Log(const char* what, tq7Api::IMapService* s) {
    m_journal->push_back(std::string("listener ") + what + " " + static_cast<JournaledMapService*>(s)->name);
    return true;
  }
  Journal* m_journal;
};

}  // namespace wayline_test
