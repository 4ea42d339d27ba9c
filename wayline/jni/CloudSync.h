// Cloud synchronisation through Java: the engine's requests go to static
// Java methods; Java answers through exported natives, matched to the
// waiting listener by file name.
#pragma once
#include <jni.h>

#include <map>
#include <string>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"

namespace TQ7 {

class CloudSync : public tq7Api::ICloudSync {
 public:
  enum : int32 { kUnacceptable = -15, kNoJava = -1, kReplaced = -10 };
  enum Kind { kAvailable = 0, kCreate = 1, kUpdate = 2 };

  // The one instance, or null.
  static CloudSync* Instance();
  // Made when none exists.
  static CloudSync* Create(JNIEnv* env, jclass nativeClass);
  static void Release();

  void requestCloudSyncAuthorization(tq7Api::ICloudAuthorizationListener* listener) override;
  void requestCloudSyncDisconnect() override;
  void isContentAvailable(const tq7PWString& fileName, tq7Api::ICloudContentListener* listener) override;
  void createContent(const tq7PWString& path, tq7Api::ICloudContentListener* listener) override;
  void updateContent(const tq7PWString& path, tq7Api::ICloudContentListener* listener) override;
  void addCloudSyncListener(tq7Api::ICloudSyncListener* listener) override;
  void removeCloudSyncListener(tq7Api::ICloudSyncListener* listener) override;

  // Java's answers.
  void OnAuthorization(int32 errorCode);
  void Answer(Kind kind, const std::u16string& fileName, int32 errorCode);
  void NotifyContentUpdated(const std::u16string& text);

  // The file name of a path: the text after its last "/", unless that
  // slash is the first or the last character (then empty).
  static std::u16string FileNameOf(const std::u16string& path);
  size_t Pending(Kind kind) const { return m_pending[kind].size(); }
  size_t ListenerCount() const { return m_listeners.size(); }

 private:
  CloudSync(JNIEnv* env, jclass nativeClass);
  ~CloudSync() override;
  void Request(Kind kind, const std::u16string& path, const std::u16string& name,
               tq7Api::ICloudContentListener* listener);
  void CallNative(jmethodID& cached, const char* name);

  JNIEnv* m_env;
  jclass m_native;
  tq7Api::ICloudAuthorizationListener* m_authorization = nullptr;
  std::vector<tq7Api::ICloudSyncListener*> m_listeners;
  std::map<std::u16string, tq7Api::ICloudContentListener*> m_pending[3];
  jmethodID m_authorize = nullptr, m_disconnect = nullptr;
};

}  // namespace TQ7
