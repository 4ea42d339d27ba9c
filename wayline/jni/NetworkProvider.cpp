/*
 * Passes the network reports of Java to one provider, chosen afresh for each call. Texts are
 * converted first, and a text that cannot be read stops the report instead of passing as absent. A
 * connection report goes one step further and tells the links controller whether there is a
 * connection.
 */
#include "NetworkProvider.h"

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Engine/TQ7CommonUi/mvc/IntentsUriController.h"

#include "JNIEngineWrapper.h"
#include "Log.h"
#include "TString.h"

namespace TQ7 {
namespace {

// Lets the three text setters share PassText, which differs for them only in the member function
// called.
typedef void (tq7Api::ITQ7CommonUiNetworkProvider::*TextSetter)(const tq7Api::IString*);

// A Java text or none; false when the text could not be read (nothing is
// passed on then).
bool ReadText(JNIEnv* env, jstring text, tq7Api::TString& out, bool& given) {
  // Keeps null apart from empty: a null text returns true with given false, an empty one that was
  // copied returns true with given true. Only a failed copy returns false.
  given = text != nullptr;
  return !given || CopyJavaString(env, out, text);
}

void PassText(tq7Api::ITQ7CommonUiNetworkProvider* provider, TextSetter setter, JNIEnv* env, jstring text) {
  if (!provider) return;
  tq7Api::TString value;
  bool given = false;
  if (!ReadText(env, text, value, given)) return;
  (provider->*setter)(given ? &value : nullptr);
}

}  // namespace

// Asked on each call and not stored, because the screen controller and its provider may come or go
// after construction. The fallback may be null, so callers test the result.
tq7Api::ITQ7CommonUiNetworkProvider* NetworkProvider::Target() const {
  if (CNavInstructionsRenderer::HasInstance())
    if (tq7CommonUi::CTQ7CommonUiNetworkProvider* p = CNavInstructionsRenderer::GetInstance()->GetNetworkProvider())
      return p;
  return m_provider;
}

void NetworkProvider::ConnectionStatusChanged(JNIEnv* env, jint method, jint proxyType, jstring proxyHost,
                                              jint port) {
  tq7Api::ITQ7CommonUiNetworkProvider* provider = Target();
  if (!provider) return;
  tq7Api::TString host;
  bool given = false;
  // Leaving here also skips the links controller below, so an unreadable host changes nothing
  // anywhere.
  if (!ReadText(env, proxyHost, host, given)) return;
  provider->OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::TConnectionMethod(method),
                                      tq7Api::INetworkListener::TProxyType(proxyType), given ? &host : nullptr,
                                      port);
  // The links waiting for a connection.
  const bool connected = method == tq7Api::ITQ7CommonUiNetworkProvider::eWifi ||
                         method == tq7Api::ITQ7CommonUiNetworkProvider::eMobile;
  // Told after the provider, so that links that now go on find the new state already reported. Any
  // method other than Wi-Fi or mobile counts as not connected.
  mvc::IntentsUriControllerImpl::getInstance()->OnConnectionStatusUpdate(connected);
}

void NetworkProvider::SetSimMobileCountryCode(jint code) {
  // Without a provider the code is dropped, not kept for a later one.
  if (tq7Api::ITQ7CommonUiNetworkProvider* provider = Target()) provider->SetSimMobileCountryCode(code);
}

void NetworkProvider::SetMobileCountryCode(jint code) {
  if (tq7Api::ITQ7CommonUiNetworkProvider* provider = Target()) provider->SetMobileCountryCode(code);
}

void NetworkProvider::SetSimOperator(JNIEnv* env, jstring text) {
  PassText(Target(), &tq7Api::ITQ7CommonUiNetworkProvider::SetSimOperator, env, text);
}

void NetworkProvider::SetNetworkOperator(JNIEnv* env, jstring text) {
  PassText(Target(), &tq7Api::ITQ7CommonUiNetworkProvider::SetNetworkOperator, env, text);
}

void NetworkProvider::SetNetworkImsi(JNIEnv* env, jstring text) {
  PassText(Target(), &tq7Api::ITQ7CommonUiNetworkProvider::SetNetworkImsi, env, text);
}

}  // namespace TQ7
