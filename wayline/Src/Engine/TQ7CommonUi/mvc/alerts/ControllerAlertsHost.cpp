/*
 * Answers the alert screens' requests, mostly by passing them to the CNavInstructionsRenderer
 * singleton, which is looked up again at each call. Without it those requests return null, 0 or
 * false, or do nothing, except that a connection request switches the channel off. Connecting a
 * social network takes two steps: ConnectSocialNetwork notes the asking editor in one shared
 * listener and sends the request, and the answer later reaches that editor through the listener.
 * Account service, message dialogs and the return to the map do not go through the renderer.
 */
#include "Engine/TQ7CommonUi/mvc/alerts/ControllerAlertsHost.h"

#include <CommonUiListener.h>
#include <ServicesManager.h>

#include <string>

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/Extras/ContentManager.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertController.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Platform/Periphery/ApiString.h"

namespace mvc {

namespace {

CNavInstructionsRenderer* Controller() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

CControllerAlertsHost& Host() {
  static CControllerAlertsHost host;
  return host;
}

// The answer to the connection an alert editor's channel switch asked for:
// a refusal switches the channel off, an acceptance ends its "connecting"
// state. Only the editor that asked hears it, while it is open.
class CEditorSocialAnswers : public tq7Api::ITQ7SocialNetworkConfirmationListener {
 public:
  void OnSocialNetworkRefused(int32 network, bool flag) override {
    if (IAlertController* e = Asking()) e->disableChannel(network, flag ? 1 : 0);
  }
  void OnSocialNetworkAccepted(int32 network) override {
    if (IAlertController* e = Asking()) e->setChannelAccountText(network, tq7PWString(u""));
  }
  // The remembered pointer can outlive its editor, so it is only compared here and is handed out
  // only when it equals the editor now open. The cast makes both sides the same interface pointer.
  IAlertController* Asking() const {
    AlertController* open = AlertController::GetCurrent();
    return open && static_cast<IAlertController*>(open) == editor ? editor : nullptr;
  }
  IAlertController* editor = nullptr;
};

CEditorSocialAnswers& EditorAnswers() {
  static CEditorSocialAnswers answers;
  return answers;
}

// Handed to the renderer as a function, so whether the asking editor is open is decided at each
// call, not when the host is installed.
tq7Api::ITQ7SocialNetworkConfirmationListener* OpenEditorAnswers() {
  return EditorAnswers().Asking() ? &EditorAnswers() : nullptr;
}

// Copies the text so that the names in UpdateHistoryEntry are compared by content, not by pointer;
// a null buffer is replaced by an empty literal.
std::u16string Units(const tq7Api::IString& s) {
  return std::u16string(s.GetBuffer() ? s.GetBuffer() : u"", size_t(s.GetLength()));
}

}  // namespace

bool UseControllerAlertsHost() {
  // Later calls end here: once this host is installed the answer stays true, even if the
  // controller has gone since.
  if (GetAlertsHost() == &Host()) return true;
  if (GetAlertsHost() || !Controller()) return false;
  // (It may outlive the controller: without one it answers nothing.)
  SetAlertsHost(&Host());
  CNavInstructionsRenderer::SetAlertsScreenListenerSource(&OpenEditorAnswers);
  return true;
}

tq7CommonUi::CTQ7CommonUiLandmarkStore* CControllerAlertsHost::GetAlertsStore() {
  CNavInstructionsRenderer* c = Controller();
  if (!c || !c->AreAlertsSupported()) return nullptr;
  CTQ7CommonUiLandmarkStore& store = c->GetStore(CNavInstructionsRenderer::kStoreAlerts);
  // A store that is not initialized counts as missing, so callers get either an initialized store
  // or null.
  return store.IsInitialized() ? &store : nullptr;
}

void CControllerAlertsHost::AddAlertArea(double latitude, double longitude, int32 radius, const tq7PWString& id) {
  if (CNavInstructionsRenderer* c = Controller()) c->AddAlertZone(latitude, longitude, radius, id);
}

void CControllerAlertsHost::RemoveAlertArea(const tq7PWString& id) {
  if (CNavInstructionsRenderer* c = Controller()) c->RemoveAlertZone(id);
}

tq7Api::ILoginService* CControllerAlertsHost::GetAccountService() {
  tq7Api::IServicesManager* services = tq7Api::IServicesManager::ServicesManager(false);
  // Relies on the services manager being a CServicesManager; a missing manager at either step
  // gives null.
  CContentManager* content =
      services ? static_cast<tq7Api::CServicesManager*>(services)->GetContentManager(false) : nullptr;
  return content ? content->GetLoginService() : nullptr;
}

void CControllerAlertsHost::ShowStatusBarText(const tq7PWString& text, int32 duration, int32 kind) {
  // The local-notifications listeners take the duration in the place of
  // the notification's number.
  if (CNavInstructionsRenderer* c = Controller()) c->OnNotification(duration, kind, text);
}

int32 CControllerAlertsHost::GetAudioStatus() {
  CNavInstructionsRenderer* c = Controller();
  return c ? c->GetAudioStatus() : 0;
}

void CControllerAlertsHost::SpeakText(const tq7PWString& text) {
  if (CNavInstructionsRenderer* c = Controller()) c->PlayText(text, false);
}

void CControllerAlertsHost::RequestSocialNetworkPost(const tq7Api::ILandmark& alert, int32 network, int32 kind) {
  CNavInstructionsRenderer* c = Controller();
  if (!c) return;
  const TStoredLandmark place = CNavInstructionsRenderer::FromLandmark(alert);
  c->RequestSocialNetworkConfirmation(nullptr, network, &place, kind, false);
}

void CControllerAlertsHost::ConnectSocialNetwork(IAlertController* editor, const tq7Api::ILandmark& alert,
                                                 int32 network) {
  CNavInstructionsRenderer* c = Controller();
  // Without the host application nobody can connect the account: the
  // channel goes off at once.
  if (!c || !c->GetHostListener()) {
    if (editor) editor->disableChannel(network, 0);
    return;
  }
  // Set before the request, because the answer may arrive while the call is still running. There
  // is one slot: a request from another editor replaces the first.
  EditorAnswers().editor = editor;
  const TStoredLandmark place = CNavInstructionsRenderer::FromLandmark(alert);
  c->RequestSocialNetworkConfirmation(&EditorAnswers(), network, &place, 0, true);
}

// The controller's UI listener (the host application) makes the posts.
bool CControllerAlertsHost::HasSocialNetwork() {
  CNavInstructionsRenderer* c = Controller();
  return c && c->GetUiListener();
}

void CControllerAlertsHost::PostSocialMessage(int32 network, const tq7PWString& text) {
  CNavInstructionsRenderer* c = Controller();
  // Without a UI listener the message is dropped; HasSocialNetwork tells beforehand.
  if (tq7Api::ITQ7CommonUIListener* ui = c ? c->GetUiListener() : nullptr)
    ui->PostSocialNetworkMessage(network, tq7ApiImpl::TStringImpl(text.GetString()));
}

void CControllerAlertsHost::ShowMessage(const tq7PWString& text) { MessageDialog::show(u"", text.GetString(), false); }

void CControllerAlertsHost::UpdateHistoryEntry(const tq7Api::ILandmark& landmark) {
  CNavInstructionsRenderer* c = Controller();
  if (!c) return;
  CTQ7CommonUiLandmarkStore& history = c->GetHistory();
  if (!history.IsInitialized()) return;
  const tq7Api::ICoordinates& at = landmark.GetQualifiedCoordinates().GetCoordinates();
  for (int32 i = 0; i < history.GetLandmarkCount(); ++i) {
    const tq7Api::ILandmark* entry = history.GetLandmarkAt(i);
    if (!entry) continue;
    const tq7Api::ICoordinates& e = entry->GetQualifiedCoordinates().GetCoordinates();
    // The entry is matched by name and by exactly equal coordinates, without tolerance: latitude
    // 48.1 does not match 48.10001.
    if (Units(entry->GetName()) != Units(landmark.GetName()) || e.GetLatitude() != at.GetLatitude() ||
        e.GetLongitude() != at.GetLongitude())
      continue;
    // The update goes to the entry's own id, and only when both icons agree. The search ends at
    // the first match even if the icons differ and nothing was written.
    if (entry->GetIcon().GetId() == landmark.GetIcon().GetId()) history.UpdateLandmark(landmark, entry->GetId());
    return;
  }
}

void CControllerAlertsHost::PopToMap() {
  if (GenericViewFactory* factory = GetViewFactory()) factory->popToMap();
}

}  // namespace mvc
