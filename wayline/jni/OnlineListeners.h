// The common UI's online notices to Java: the online mode's connection
// (OnlineListener) and the web pages the online helper wants shown or
// closed (WebLBSObserver).
#pragma once
#include <CommonUiOnline.h>
#include <jni.h>

#include "Engine/Utils/HTTPOffboard.h"

namespace TQ7 {

class JNIEngine;

class OnlineListener : public tq7Api::ITQ7CommonUiOnlineListener {
 public:
  explicit OnlineListener(JNIEngine* engine);
  // Logs the change and tells Java (JNICallback_OnlineModeConnectionStatusUpdate).
  void OnConnectionStatusUpdate(bool connected) override;

 private:
  JNIEngine* m_engine;
  jmethodID m_update = nullptr;
};

// The application's listener of the engine's online connection: each
// change of its state reaches the online mode's listener (and, through the
// engine, the common UI's top-level controller and its online-status
// listeners, the shop among them).
class OnlineConnectionListener : public IConnectionStatusListener {
 public:
  explicit OnlineConnectionListener(OnlineListener* online) : m_online(online) {}
  void OnConnectionStatusUpdate(int32 state) override {
    if (m_online) m_online->OnConnectionStatusUpdate(state != 0);
  }

 private:
  OnlineListener* m_online;
};

class WebLBSObserver : public tq7Api::ITQ7CommonUiOnlineHelperObserver {
 public:
  explicit WebLBSObserver(JNIEngine* engine);
  // onWebLBSCloseWebView.
  void CloseWebView(int reason) override;
  // onWebLBSLoadURL with the text; a string without text does nothing.
  void LoadURL(const tq7Api::IString& url) override;

 private:
  JNIEngine* m_engine;
  jmethodID m_load = nullptr;
  jmethodID m_close = nullptr;
};

}  // namespace TQ7
