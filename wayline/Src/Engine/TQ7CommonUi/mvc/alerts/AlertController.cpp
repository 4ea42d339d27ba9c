/*
 * Holds an edited copy of a place's alert settings and writes it back on save. open() picks the
 * stored alert or the given landmark, and the constructor spreads its fields over members and
 * channel records. The form and tab bar change those members through the change methods and
 * tapTab(), while the host answers social-network requests through disableChannel() and
 * setChannelAccountText(). save() checks the address, writes the fields into the landmark, stores
 * it and brings the watched area into line with the new state.
 */
#include "Engine/TQ7CommonUi/mvc/alerts/AlertController.h"

#include <math.h>
#include <stdio.h>

#include <string>

#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertFields.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertScreens.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertsModel.h"
#include "Platform/Logger.h"

namespace mvc {

namespace {

AlertController* g_current = nullptr;

tq7PWString Text(const tq7Api::IString& s) { return tq7PWString(s.GetBuffer(), s.GetLength()); }
tq7PWString Number(const char* format, double a) {
  char b[64];
  snprintf(b, sizeof b, format, a);
  return tq7PWString(b);
}
const wchar* Flag(bool on) { return on ? u"1" : u"0"; }
// The channels in the order their settings are written, with their keys.
const struct {
  int32 key;
  const wchar *enabled, *arriving, *leaving;
} kChannels[] = {{AlertController::kEmail, kAlertEmailEnabledKey, kAlertArrivingEmailKey, kAlertLeavingEmailKey},
                 {AlertController::kTwitter, kAlertTwitterEnabledKey, kAlertArrivingTwitterKey, kAlertLeavingTwitterKey},
                 {AlertController::kFacebook, kAlertFacebookEnabledKey, kAlertArrivingFacebookKey, kAlertLeavingFacebookKey}};

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
int32 RoundHalfAway(double v) { return int32(v < 0 ? ceil(v - 0.5) : floor(v + 0.5)); }

}  // namespace

// Returns the first stored alert whose latitude and longitude each lie within 0.0001 degrees and
// whose name matches without regard to case. The result is -1 without a host, a store or a match.
// It is a position in the store, so adding or removing entries can make it stale.
int32 FindAlertIndex(const tq7Api::ILandmark& landmark) {
  IAlertsHost* host = GetAlertsHost();
  tq7CommonUi::CTQ7CommonUiLandmarkStore* store = host ? host->GetAlertsStore() : nullptr;
  if (!store || !store->ContainsLandmark(landmark, false)) return -1;
  const tq7Api::ICoordinates& c = landmark.GetQualifiedCoordinates().GetCoordinates();
  for (int32 i = 0; i < store->GetLandmarkCount(); ++i) {
    const tq7Api::ILandmark* l = store->GetLandmarkAt(i);
    if (!l) continue;
    const tq7Api::ICoordinates& s = l->GetQualifiedCoordinates().GetCoordinates();
    if (fabs(s.GetLatitude() - c.GetLatitude()) > 0.0001 || fabs(s.GetLongitude() - c.GetLongitude()) > 0.0001) continue;
    if (l->GetName().CompareNoCase(landmark.GetName()) == 0) return i;
  }
  return -1;
}

bool IsAlertLandmark(const tq7Api::ILandmark* landmark) { return landmark && FindAlertIndex(*landmark) >= 0; }

AlertController* AlertController::open(const tq7Api::ILandmark* landmark, int32 mode) {
  if (!landmark) return nullptr;
  AlertController* editor = nullptr;
  if (mode == 1) {
    const int32 i = FindAlertIndex(*landmark);
    if (i >= 0) {
      const tq7Api::ILandmark* stored = GetAlertsHost()->GetAlertsStore()->GetLandmarkAt(i);
      if (!stored) return nullptr;
      // The cast relies on the store's entries being CJSRLandmark objects.
      const CJSRLandmark copy(*static_cast<const CJSRLandmark*>(stored));
      editor = new AlertController(copy, mode);
    }
  }
  // Reached in mode 1 too when the place has no stored alert yet; the given landmark is edited
  // then.
  if (!editor) editor = new AlertController(*landmark, mode);
  ControllerLauncher::Instance().Launch(editor);
  return editor;
}

int32 AlertController::display() {
  auto* factory = dynamic_cast<ScreenViewFactory*>(GetViewFactory());
  if (m_view) return 1;
  if (!factory) return 0;
  m_view = factory->createAlertView(m_top, m_bottom);
  if (!m_view) return 0;
  m_view->setDelegate(m_top, m_bottom);
  return 1;
}

void AlertController::closeView(bool) {
  if (m_view) m_view->close();
}

void AlertController::destroy() { delete this; }

AlertController* AlertController::GetCurrent() { return g_current; }

AlertController::AlertController(const tq7Api::ILandmark& landmark, int32 mode)
    : m_name(Text(landmark.GetName())),
      m_address(GetAlertField(&landmark, kAlertEmailKey)),
      m_enabled(GetAlertFlag(&landmark, kAlertEnabledKey)),
      m_mode(mode) {
  m_landmark.CopyFrom(landmark);
  // A place without a defined alert keeps the default radius of 300 instead of reading a missing
  // number.
  if (GetAlertFlag(&landmark, kAlertDefinedKey)) m_radius = GetAlertNumber(&landmark, kAlertRadiusKey);
  for (const auto& c : kChannels) {
    TAlertChannel& ch = m_channels[c.key];
    ch.kind = c.key;
    ch.enabled = GetAlertFlag(&landmark, c.enabled);
    ch.arriving = GetAlertField(&landmark, c.arriving);
    ch.leaving = GetAlertField(&landmark, c.leaving);
  }
  m_top = new AlertTopViewController(this);
  m_bottom = new AlertBottomViewController(this);
  // The parts must exist by now, since ShowChannel() tells the top one. m_tab is still -1, so this
  // first call is not taken for a repeat.
  ShowChannel(kEmail);
  g_current = this;
}

AlertController::~AlertController() {
  if (m_view) {
    // The view was made from both parts and has them as delegates, so it goes before they are
    // deleted.
    AlertView* view = m_view;
    m_view = nullptr;
    view->release();
  }
  delete m_top;
  m_top = nullptr;
  delete m_bottom;
  m_bottom = nullptr;
  // A newer editor may already have taken the place of this one, and its pointer must stay.
  if (g_current == this) g_current = nullptr;
}

// An unknown key gets a new record, which starts enabled with empty texts. References into the map
// stay valid when other channels are added.
TAlertChannel& AlertController::Channel(int32 key) {
  auto it = m_channels.find(key);
  if (it == m_channels.end()) it = m_channels.emplace(key, TAlertChannel()).first;
  return it->second;
}

// Rounds to a whole number, then to the nearest 50, with ties going up: 218.72 becomes 219, then
// 244 - 44 = 200, while 225 becomes 250. This holds for values that are not negative.
int32 AlertController::RoundTo50(double v) {
  const int32 n = RoundHalfAway(v);
  return (n + 25) - ((n + 25) % 50);
}

TAlertRadiusRow AlertController::BuildRadiusRow() {
  IAlertsHost* host = GetAlertsHost();
  const int32 unit = host ? host->GetDistanceUnit() : 0;
  TAlertRadiusRow row;
  // changeRadius() divides by this factor, so the row has to be built before a displayed value
  // comes back. With unit 1 a radius of 300 becomes 328.08 and shows as 350; choosing 350 then
  // stores about 320.04.
  m_unitFactor = unit == 1 ? 1.0936 : unit == 2 ? 3.2808 : 1.0;
  row.unitTextId = unit == 1 ? 240 : unit == 2 ? 242 : 238;
  row.low = RoundTo50(200 * m_unitFactor);
  row.high = RoundTo50(1000 * m_unitFactor);
  row.value = RoundTo50(m_radius * m_unitFactor);
  return row;
}

void AlertController::ShowChannel(int32 key) {
  if (key == m_tab) return;
  m_tab = key;
  const TAlertChannel& c = Channel(key);
  // The account name shows only for a social channel that is switched on; e-mail has no detail
  // text.
  m_switchDetail = (key != kEmail && c.enabled && !c.account.IsEmpty()) ? c.account : tq7PWString(u"");
  if (m_top) {
    m_top->showChannel(key);
    if (m_view) m_view->didUpdateAllValues(kFormPart);
  }
}

void AlertController::changeSwitch(int32 chapter, int32 row, bool value) {
  if (chapter == 0 && row == 0) {
    m_enabled = value;
    if (m_top) m_top->syncState();
    return;
  }
  if (chapter != 1 || row != 0) return;
  TAlertChannel& c = Channel(m_tab);
  c.enabled = value;
  if (m_tab != kEmail) {
    // The connecting text is set before the host is asked, so that an answer, even one given
    // within the call, replaces it and is not overwritten.
    m_switchDetail = value ? GetLocalizedString(kConnectingText) : tq7PWString(u"");
    if (m_top) m_top->syncState();
    if (value)
      if (IAlertsHost* host = GetAlertsHost()) host->ConnectSocialNetwork(this, m_landmark, m_tab == kTwitter ? 1 : 0);
  }
}

void AlertController::changeText(int32 chapter, int32 row, const tq7PWString& value) {
  if (chapter == 0 && row == 1) {
    m_name = value;
    return;
  }
  if (chapter != 1) return;
  TAlertChannel& c = Channel(m_tab);
  const bool email = m_tab == kEmail;
  // The e-mail tab has an address row ahead of its two texts, which moves them down by one: row 2
  // is the arriving text there, but the leaving text on the other tabs.
  if (row == 1) (email ? m_address : c.arriving) = value;
  if (row == 2) (email ? c.arriving : c.leaving) = value;
  if (row == 3 && email) c.leaving = value;
}

void AlertController::changeRadius(int32 displayed) { m_radius = double(displayed) / m_unitFactor; }

bool AlertController::tapTab(int32 index) {
  // A repeated tap or an index outside 0 to 2 changes nothing and still counts as accepted.
  if (index == m_selected || index < 0 || index > 2) return true;
  if (m_selected == 0 && !isEmailValid()) {
    if (IAlertsHost* host = GetAlertsHost()) host->ShowMessage(GetLocalizedString(kInvalidAddressText));
    return false;
  }
  m_selected = index;
  // m_selected holds the tab's position and m_tab the channel key; the two differ, as tab 0 is key
  // 3 and tab 2 is key 0.
  ShowChannel(index == 0 ? kEmail : index == 1 ? kTwitter : kFacebook);
  return true;
}

bool AlertController::isEmailValid() const {
  // An empty address is accepted, so an alert can do without e-mail. Otherwise the split is made
  // just for its verdict and the list is dropped.
  if (m_address.IsEmpty()) return true;
  tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl> list;
  return SplitEmailAddresses(tq7ApiImpl::TStringImpl(m_address.GetString()), list, true);
}

void AlertController::disableChannel(int32 channelKey, int32) {
  if (channelKey != kTwitter && channelKey != kFacebook) return;
  Channel(channelKey).enabled = false;
  // A hidden channel needs no refresh, because ShowChannel() works out the detail text anew when
  // its tab is opened.
  if (m_tab != channelKey) return;
  m_switchDetail = tq7PWString(u"");
  if (m_top) m_top->syncState();
}

void AlertController::setChannelAccountText(int32 channelKey, const tq7PWString& text) {
  // The text is kept even when another tab is shown; ShowChannel() picks it up later.
  Channel(channelKey).account = text;
  if ((channelKey != kTwitter && channelKey != kFacebook) || m_tab != channelKey) return;
  m_switchDetail = text;
  if (m_top) m_top->syncState();
}

bool AlertController::save() {
  IAlertsHost* host = GetAlertsHost();
  // The limits apply to the unconverted radius, since rounding in the display unit can pass them:
  // 1100 at factor 1.0936 is about 1005.9 and becomes 1000.
  m_radius = m_radius < 200 ? 200 : m_radius > 1000 ? 1000 : m_radius;
  if (!isEmailValid()) {
    if (host) host->ShowMessage(GetLocalizedString(kInvalidAddressText));
    return false;
  }
  tq7CommonUi::CTQ7CommonUiLandmarkStore* store = host ? host->GetAlertsStore() : nullptr;
  if (store) {
    // The old id, radius and enabled flag are read before the writes below replace them in the
    // same landmark; the area update needs them for comparison.
    const tq7PWString oldId = GetAlertField(&m_landmark, kAlertIdKey);
    const double oldRadius = GetAlertNumber(&m_landmark, kAlertRadiusKey);
    const bool wasEnabled = GetAlertFlag(&m_landmark, kAlertEnabledKey);
    const tq7Api::ICoordinates& c = m_landmark.GetQualifiedCoordinates().GetCoordinates();
    tq7PWString id = oldId;
    // A new alert takes its id from its coordinates, such as "52.500000,13.400000". An existing id
    // is kept, as the watched area is registered under it.
    if (id.IsEmpty()) {
      char b[96];
      snprintf(b, sizeof b, "%.6f,%.6f", c.GetLatitude(), c.GetLongitude());
      id = tq7PWString(b);
    }
    // Only the alert keys are written: the place's other extra texts (its
    // address flag, original icon, update stamp, ...) keep their entries.
    SetAlertField(m_landmark, kAlertDefinedKey, u"1");
    SetAlertField(m_landmark, kAlertEnabledKey, Flag(m_enabled));
    SetAlertField(m_landmark, kAlertIdKey, id);
    SetAlertField(m_landmark, kAlertRadiusKey, Number("%f", m_radius));
    SetAlertField(m_landmark, kAlertEmailKey, m_address);
    for (const auto& k : kChannels) {
      auto it = m_channels.find(k.key);
      const bool present = it != m_channels.end();
      SetAlertField(m_landmark, k.enabled, Flag(present && it->second.enabled));
      SetAlertField(m_landmark, k.arriving, present ? it->second.arriving : tq7PWString(u""));
      SetAlertField(m_landmark, k.leaving, present ? it->second.leaving : tq7PWString(u""));
    }
    m_landmark.SetName(tq7ApiImpl::TStringImpl(m_name.GetString()));
    // Updating needs an entry id that belongs to this very store. A landmark from elsewhere, or a
    // failed update, is added as a new entry.
    const bool stored = m_landmark.GetId() >= 0 && m_landmark.GetStoreId() == store->GetStoreId() &&
                        store->UpdateLandmark(m_landmark, m_landmark.GetId()) == 0;
    if (!stored) store->AddLandmark(m_landmark, -1);

    const tq7PWString savedId = GetAlertField(&m_landmark, kAlertIdKey);
    const int32 whole = RoundHalfAway(m_radius);
    // Switching on adds the area and switching off removes it. If it stays on, only a changed
    // radius registers it again, under the same id. The stored radius has six decimals, so its
    // rounding stays well below the 1e-5 tolerance.
    if (m_enabled && !wasEnabled) {
      host->AddAlertArea(c.GetLatitude(), c.GetLongitude(), whole, savedId);
    } else if (!m_enabled && wasEnabled) {
      host->RemoveAlertArea(savedId);
    } else if (m_enabled && wasEnabled && fabs(oldRadius - m_radius) > 1e-5) {
      host->RemoveAlertArea(savedId);
      host->AddAlertArea(c.GetLatitude(), c.GetLongitude(), whole, savedId);
    }
  }
  if (m_mode != 1) RefreshAlertsList();
  if (host) {
    if (m_mode == 1) {
      host->PopToMap();
    } else {
      closeView(true);
      host->CloseAlertEditor();
    }
    // The landmark is still read after the screen was asked to close, so closing must not destroy
    // the editor within the call.
    host->UpdateHistoryEntry(m_landmark);
  }
  return true;
}

}  // namespace mvc
