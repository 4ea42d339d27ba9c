// The controller's owned common-UI services as a journal: each call the
// controller makes on them, and their end (the controller deletes them).
// Given the controller, switching the account's notifications on asks it
// to register its push token again, as the real services' online helper
// does once the host's observer is set.
#pragma once
#include <string>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"

namespace wayline_test {

class OwnedServicesRecorder : public IOwnedCommonUiServices {
 public:
  explicit OwnedServicesRecorder(std::vector<std::string>* journal, CNavInstructionsRenderer* controller = nullptr)
      : m_journal(journal), m_controller(controller) {}
  ~OwnedServicesRecorder() override { Note("deleted"); }
  bool Initialize() override {
    Note("initialize");
    return true;
  }
  void OnEnterBackground() override { Note("background"); }
  void OnAvailableMapsChanged() override { Note("maps"); }
  void Shutdown() override { Note("shutdown"); }
  void SetAccountActive(bool active) override {
    Note(active ? "account on" : "account off");
    if (active && m_controller) m_controller->RegisterPushTokenAgain();
  }
  void CancelRetrieveNotifications() override { Note("cancel notifications"); }
  void RefreshMaps() override { Note("refresh"); }

 private:
  void Note(const char* what) {
    if (m_journal) m_journal->push_back(what);
  }
  std::vector<std::string>* m_journal;
  CNavInstructionsRenderer* m_controller;
};

}  // namespace wayline_test
