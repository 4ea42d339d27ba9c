/*
 * Turns the crossing of a watched area, reported by alert id, into that alert's notices. The
 * renderer's two entry points at the end forward to AlertController, and both directions meet in
 * AreaTransition, which finds the alert in the store and works through e-mail, social networks,
 * status bar and speech in turn. Social posts take two steps: the transition only requests one,
 * and PostAlertSocialMessage picks the text once it is called back. Everything outside goes
 * through the installed host; while none is set, crossings and posts are dropped silently.
 */
#include "Engine/TQ7CommonUi/mvc/alerts/AlertEvents.h"

#include <string>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiEngineStrings.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertController.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertFields.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertsHost.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Periphery/ApiString.h"

namespace mvc {

namespace {

// Borrowed, not owned: nothing here deletes it, so whoever installed it must set null before the
// host goes.
IAlertsHost* g_host = nullptr;

// The null test matters because building a std::u16string from a null pointer is undefined.
std::u16string Units(const tq7PWString& s) { return std::u16string(s.GetString() ? s.GetString() : u""); }
std::string Utf8(const tq7PWString& s) { return std::string(tq7PAString(s.GetString()).GetString()); }

tq7PWString ErrorText(int code) {
  CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get();
  return util ? ::GetLocalizedString(util->GetErrorStringId(code)) : tq7PWString(u"");
}

}  // namespace

void SetAlertsHost(IAlertsHost* host) { g_host = host; }

IAlertsHost* GetAlertsHost() { return g_host; }

// A function-local static outlives each send, so a completion that arrives after AreaTransition
// has returned still finds its listener.
CSendEmailProgressListener* CSendEmailProgressListener::Get() {
  static CSendEmailProgressListener listener;
  return &listener;
}

// Code 0 means success and is not logged; for other codes the logged text is looked up from the
// code, and the text argument is ignored.
void CSendEmailProgressListener::NotifyComplete(int code, const tq7Api::IString*) {
  if (code == 0) return;
  TQ7_LOG(TQ7_LOG_ERROR, "CSendEmailProgressListener::NotifyComplete(): error message = %s", Utf8(ErrorText(code)).c_str());
}

// Works in one pass and never rescans the inserted name, so a "%s" inside the name stays literal.
// For example "100%% near %s" with "Home" gives "100% near Home"; a second "%s" or a lone "%" at
// the end is copied unchanged.
tq7PWString FillAlertText(const tq7PWString& format, const tq7PWString& name) {
  const std::u16string f(format.GetString() ? format.GetString() : u"");
  std::u16string out;
  bool filled = false;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] == u'%' && i + 1 < f.size()) {
      if (f[i + 1] == u'%') {
        out += u'%';
        ++i;
        continue;
      }
      if ((f[i + 1] == u's' || f[i + 1] == u'S') && !filled) {
        out += name.GetString() ? name.GetString() : u"";
        filled = true;
        ++i;
        continue;
      }
    }
    out += f[i];
  }
  return tq7PWString(out.c_str());
}

void AlertController::onEnterAlertArea(const tq7PWString& id) { AreaTransition(id, true); }

void AlertController::onExitAlertArea(const tq7PWString& id) { AreaTransition(id, false); }

void AlertController::AreaTransition(const tq7PWString& id, bool arriving) {
  IAlertsHost* host = g_host;
  tq7CommonUi::CTQ7CommonUiLandmarkStore* store = host ? host->GetAlertsStore() : nullptr;
  if (!store || store->GetLandmarkCount() <= 0) return;
  // The matching entry is copied, so the steps below don't depend on the store's own pointer while
  // they call out to the host.
  CJSRLandmark alert;
  bool found = false;
  for (int32 i = 0; i < store->GetLandmarkCount() && !found; ++i) {
    const tq7Api::ILandmark* l = store->GetLandmarkAt(i);
    if (!l) continue;
    if (Units(GetAlertField(l, kAlertIdKey)) == Units(id)) {
      alert.CopyFrom(*l);
      found = true;
    }
  }
  if (!found) return;
  const tq7PWString name(tq7PWString(alert.GetName().GetBuffer(), alert.GetName().GetLength()));

  if (GetAlertFlag(&alert, kAlertEmailEnabledKey)) {
    const tq7PWString message = GetAlertField(&alert, arriving ? kAlertArrivingEmailKey : kAlertLeavingEmailKey);
    const tq7PWString addresses = GetAlertField(&alert, kAlertEmailKey);
    tq7Api::ILoginService* sender = host->GetAccountService();
    tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl> to;
    const tq7ApiImpl::TStringImpl addressText(addresses.GetString());
    // The split comes last because it fills the recipient list; it runs only with a sender, a
    // message and an address text. It passes false, so addresses are not validated at this point.
    if (sender && !message.IsEmpty() && !addresses.IsEmpty() && SplitEmailAddresses(addressText, to, false)) {
      if (arriving)
        TQ7_LOG(TQ7_LOG_DEBUG, "arrving_message = %s", Utf8(message).c_str());
      else
        TQ7_LOG(TQ7_LOG_DEBUG, "leaving_message = %s", Utf8(message).c_str());
      TQ7_LOG(TQ7_LOG_DEBUG, "notification_email = %s", Utf8(addresses).c_str());
      const tq7PWString subject = FillAlertText(::GetEngineString(arriving ? 769 : 770), name);
      const tq7ApiImpl::TStringImpl s(subject.GetString()), body(message.GetString());
      // The return value covers a send that could not be started, which the user sees in a dialog;
      // a later failure reaches only the listener's log.
      const int r = sender->AsyncSendEmail(s, body, to, CSendEmailProgressListener::Get(), nullptr);
      if (r != 0) host->ShowMessage(ErrorText(r));
    }
  }
  // The message text is not looked at yet, so an enabled channel with an empty text still asks for
  // confirmation and then posts nothing.
  if (GetAlertFlag(&alert, kAlertTwitterEnabledKey)) host->RequestSocialNetworkPost(alert, 1, arriving ? 1 : 2);
  if (GetAlertFlag(&alert, kAlertFacebookEnabledKey)) host->RequestSocialNetworkPost(alert, 0, arriving ? 1 : 2);

  // This notice does not depend on the channel flags: an alert with e-mail and both networks off
  // still shows or speaks it.
  const tq7PWString text = FillAlertText(::GetLocalizedString(arriving ? 769 : 770), name);
  if (host->IsStatusBarNotificationOn()) host->ShowStatusBarText(text, 3000, 0);
  if (host->GetAudioStatus() == 1) host->SpeakText(text);
}

void PostAlertSocialMessage(const tq7Api::ILandmark* landmark, int32 network, int32 kind) {
  IAlertsHost* host = g_host;
  if (!landmark || !host || !host->HasSocialNetwork()) return;
  // A network other than 0 or 1 leaves the key null, which gives an empty text and therefore no
  // post.
  const wchar* key = nullptr;
  if (network == 1) key = kind == 1 ? kAlertArrivingTwitterKey : kAlertLeavingTwitterKey;
  if (network == 0) key = kind == 1 ? kAlertArrivingFacebookKey : kAlertLeavingFacebookKey;
  const tq7PWString text = key ? GetAlertField(landmark, key) : tq7PWString(u"");
  if (!text.IsEmpty()) host->PostSocialMessage(network, text);
}

}  // namespace mvc

void CNavInstructionsRenderer::OnEnterAlertArea(const tq7PWString& id) { mvc::AlertController::onEnterAlertArea(id); }

void CNavInstructionsRenderer::OnExitAlertArea(const tq7PWString& id) { mvc::AlertController::onExitAlertArea(id); }
