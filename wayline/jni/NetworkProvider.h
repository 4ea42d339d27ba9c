// The device's network facts from Java, passed to the common UI's network
// provider (connection method and proxy, SIM and network identity).
#pragma once
#include <CommonUiNetwork.h>
#include <jni.h>

namespace TQ7 {

class JNIEngine;

class NetworkProvider {
 public:
  // provider: the network provider made for the engine (not owned; may be
  // null); the screen controller's, while it has one, takes the reports.
  NetworkProvider(JNIEngine* engine, tq7Api::ITQ7CommonUiNetworkProvider* provider)
      : m_engine(engine), m_provider(provider) {}
  virtual ~NetworkProvider() {}
  NetworkProvider(const NetworkProvider&) = delete;
  NetworkProvider& operator=(const NetworkProvider&) = delete;

  // The method and proxy type as Java gives them; a null host is none.
  void ConnectionStatusChanged(JNIEnv* env, jint method, jint proxyType, jstring proxyHost, jint port);
  void SetSimMobileCountryCode(jint code);
  void SetMobileCountryCode(jint code);
  // A null text forgets the stored one.
  void SetSimOperator(JNIEnv* env, jstring text);
  void SetNetworkOperator(JNIEnv* env, jstring text);
  void SetNetworkImsi(JNIEnv* env, jstring text);

 private:
  tq7Api::ITQ7CommonUiNetworkProvider* Target() const;
  JNIEngine* m_engine;
  tq7Api::ITQ7CommonUiNetworkProvider* m_provider;
};

}  // namespace TQ7
