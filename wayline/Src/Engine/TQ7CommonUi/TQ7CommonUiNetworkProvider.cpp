#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <string>

#include <CommonUiListener.h>
#include <ServicesManager.h>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Managers/Engine.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiTexts.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Platform/DString.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Timers.h"

namespace tq7CommonUi {
namespace {

// The 20 MiB blocks of mobile traffic reported in this process (never reset).
std::atomic<uint64> trafficBlocksReported{0};

const char* MethodName(int32 method) {
  switch (method) {
    case 0:
      return "None";
    case 1:
      return "Wi-Fi";
    case 2:
      return "3G";
    default:
      return "Unknown";
  }
}

tq7Api::ICommonSettings* CommonSettings() {
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(false);
  return manager ? manager->GetCommonSettings() : nullptr;
}

// A byte count as the traffic notice shows it ("20MB", "1.5GB").
std::u16string SizeText(uint64 bytes) {
  tq7PWString text;
  text.FormatSize(bytes, false);
  return std::u16string(text.GetString(), size_t(text.GetLength()));
}

// The wide format with its one text argument ("%s" or "%ls") filled in.
std::u16string FormatWithText(const wchar* format, const std::u16string& argument) {
  std::u16string f = format ? std::u16string(format) : std::u16string();
  for (const char16_t* marker : {u"%ls", u"%s"}) {
    const size_t at = f.find(marker);
    if (at != std::u16string::npos) return f.replace(at, std::char_traits<char16_t>::length(marker), argument);
  }
  return f.empty() ? argument : f;
}

}  // namespace

CTQ7CommonUiNetworkProvider::~CTQ7CommonUiNetworkProvider() {
  tq7PEmulTimer::CancelCalls(this);
  delete m_simOperator;
  delete m_networkOperator;
  delete m_networkImsi;
}

uint64 CTQ7CommonUiNetworkProvider::TrafficBlocksReported() { return trafficBlocksReported.load(); }

void CTQ7CommonUiNetworkProvider::Store(tq7ApiImpl::TStringImpl*& slot, const tq7Api::IString* text) {
  if (!text) {
    delete slot;
    slot = nullptr;
    return;
  }
  if (!slot) slot = new tq7ApiImpl::TStringImpl();
  slot->Assign(*text);
}

void CTQ7CommonUiNetworkProvider::SetPrimaryListener(tq7Api::INetworkListener* listener) {
  m_primary = listener;
  AddListener(listener);
}

int32_t CTQ7CommonUiNetworkProvider::Connect() {
  if (!IsConnected()) return -24;
  if (m_primary) {
    m_primary->OnConnectFinished(0, m_method == eWifi ? tq7Api::INetworkListener::eWifi : tq7Api::INetworkListener::eMobile,
                                 tq7Api::INetworkListener::eNoProxy, nullptr, 0);
  }
  return 0;
}

void CTQ7CommonUiNetworkProvider::AddListener(tq7Api::INetworkListener* listener) {
  if (!listener || std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end()) return;
  m_listeners.push_back(listener);
}

void CTQ7CommonUiNetworkProvider::RemoveListener(tq7Api::INetworkListener* listener) {
  auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
  if (it != m_listeners.end()) m_listeners.erase(it);
  if (listener == m_primary) m_primary = nullptr;
}

void CTQ7CommonUiNetworkProvider::BroadcastNetworkEvent(int32_t event) {
  // (A listener may leave while it is told.)
  const std::vector<tq7Api::INetworkListener*> listeners(m_listeners);
  for (tq7Api::INetworkListener* l : listeners) l->OnNetworkEvent(event);
}

void CTQ7CommonUiNetworkProvider::NotifyListeners(tq7Api::INetworkListener::TProxyType proxyType,
                                                  const tq7Api::IString* proxyHost, int32 port) {
  const std::vector<tq7Api::INetworkListener*> listeners(m_listeners);
  for (tq7Api::INetworkListener* l : listeners) {
    switch (m_method) {
      case eNone:
        l->OnNetworkFailed(-23);
        break;
      case eWifi:
        l->OnConnectFinished(0, tq7Api::INetworkListener::eWifi, proxyType, proxyHost, port);
        break;
      case eMobile:
        l->OnConnectFinished(0, tq7Api::INetworkListener::eMobile, proxyType, proxyHost, port);
        break;
      default:
        return;
    }
  }
}

bool CTQ7CommonUiNetworkProvider::Initialize() {
  TQ7_LOG(TQ7_LOG_DEBUG, "[NETWORK][CUI] CTQ7CommonUiNetworkProvider::Initialize");
  if (m_initialized) return true;
  tq7Api::ICommonSettings* settings = CommonSettings();
  if (!settings) return false;
  if (!m_simOperator) m_simOperator = new tq7ApiImpl::TStringImpl();
  if (!m_networkOperator) m_networkOperator = new tq7ApiImpl::TStringImpl();
  if (!m_networkImsi) m_networkImsi = new tq7ApiImpl::TStringImpl();
  m_initialized = true;
  settings->SetNetworkProvider(this);
  settings->SetAllowConnection(true);
  settings->SetAllowOffboardServices(true);
  if (m_pendingStatus) {
    const bool hasHost = m_pendingProxyHost.GetLength() > 0;
    // (A copy: the report may replace the pending host.)
    tq7ApiImpl::TStringImpl host(m_pendingProxyHost);
    OnConnectionStatusChanged(m_pendingMethod, m_pendingProxyType, hasHost ? &host : nullptr, m_pendingProxyPort);
    m_pendingStatus = false;
  } else if (IsConnected()) {
    NotifyListeners(tq7Api::INetworkListener::eNoProxy, nullptr, 0);
  }
  return true;
}

void CTQ7CommonUiNetworkProvider::OnConnectionStatusChanged(TConnectionMethod method,
                                                            tq7Api::INetworkListener::TProxyType proxyType,
                                                            const tq7Api::IString* proxyHost, int32_t port) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[NETWORK][CUI] OnConnectionStatusChanged: %s => %s", MethodName(m_method),
          MethodName(method));
  m_method = method;
  if (method == eNone && m_offlineWarningDue && CTQ7CommonUiUtil::Get()->GetConnectionLossNotice()) {
    m_offlineWarningDue = false;
    tq7PEmulTimer::CallLater(kOfflineWarningDelayMs,
                             tq7std::procedure<void>(this, &CTQ7CommonUiNetworkProvider::CheckStillOffline));
  }
  if (IsConnected()) m_offlineWarningDue = false;
  if (m_initialized) {
    m_pendingStatus = false;
    NotifyListeners(proxyType, proxyHost, port);
    if (tq7Api::ICommonSettings* settings = CommonSettings()) settings->SetAllowOffboardServices(IsConnected());
    return;
  }
  m_pendingStatus = true;
  m_pendingMethod = method;
  m_pendingProxyType = proxyType;
  if (proxyHost) m_pendingProxyHost.Assign(*proxyHost);
  else m_pendingProxyHost.Assign(static_cast<const wchar*>(nullptr), 0);
  m_pendingProxyPort = port;
}

void CTQ7CommonUiNetworkProvider::CheckStillOffline() {
  if (m_method != eNone) return;
  const wchar* text = GetUiString(kOfflineTextId);
  tq7ApiImpl::TStringImpl message(text ? text : u"");
  CTQ7CommonUiUtil::Get()->DisplayMessage(-1, &message);
}

void CTQ7CommonUiNetworkProvider::OnTrafficTotal(int64& last, int32 totalKiB) {
  if (m_method != eMobile) {
    last = int64(totalKiB);
    return;
  }
  // A total below the last one is a restarted counter: a new baseline that
  // adds nothing (taken as a huge growth it would show the notice).
  if (int64(totalKiB) >= last) m_mobileTrafficKiB += int64(totalKiB) - last;
  last = int64(totalKiB);
  if (m_mobileTrafficKiB < kTrafficBlockKiB) return;
  // The notice goes to the host through the screen controller; without a
  // controller the count waits for the next report.
  if (!CNavInstructionsRenderer::HasInstance()) return;
  const uint64 blocks = ++trafficBlocksReported;
  const std::u16string text = FormatWithText(GetUiString(kTrafficTextId), SizeText(blocks * uint64(kTrafficBlockKiB) * 1024u));
  if (tq7Api::ITQ7CommonUIListener* host = CNavInstructionsRenderer::GetInstance()->GetUiListener()) {
    tq7ApiImpl::TStringImpl message(text);
    host->DisplayMessage(-1, &message);
  }
  m_mobileTrafficKiB = 0;
}

bool CTQ7CommonUiNetworkProvider::IsOnline() const {
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  return engine && engine->IsOffboardConnected();
}

}  // namespace tq7CommonUi
