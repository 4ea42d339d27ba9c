// The common UI's online notices to Java: the online mode's connection
// (OnlineListener) and the web pages the online helper wants shown or
// closed (WebLBSObserver).
#pragma once
#include <CommonUiOnline.h>
#include <jni.h>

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
