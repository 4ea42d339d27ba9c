// The native side of the Java list screens: a view proxy per screen that
// registers under a view id, opens the Java activity with it, forwards the
// controller's change notices to Java's callbacks and answers the Java
// screen's questions through the exported natives of UIGenericViewData.
#pragma once
#include <jni.h>

#include <map>

#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Platform/TQ7Types.h"

namespace TQ7 {

// Calls a static void method of a Java class with the cached environment,
// logging "<owner>::<operation>(): CLASS was NOT found!" or "... METHOD was
// NOT found!" and calling nothing when one is missing; the local references
// it made are deleted. A method id in cache (may be null) is kept after the
// first successful look-up. True when the method was called.
bool CallJavaStatic(const char* owner, const char* operation, const char* className, const char* method,
                    const char* signature, jmethodID* cache, ...);

}  // namespace TQ7

class UIGenericViewData : public virtual mvc::GenericView {
 public:
  typedef std::map<int64, UIGenericViewData*> Registry;

  explicit UIGenericViewData(mvc::GenericViewData* data);
  // Takes the id from the caller (the alerts proxy's own counter).
  UIGenericViewData(mvc::GenericViewData* data, int64 viewId);
  ~UIGenericViewData() override;
  UIGenericViewData(const UIGenericViewData&) = delete;
  UIGenericViewData& operator=(const UIGenericViewData&) = delete;

  // mvc::IView
  void release() override;
  void close() override;
  void showBusyIndicator() override;
  void hideBusyIndicator() override;
  // mvc::GenericView
  void setDelegate(mvc::GenericViewDelegate* delegate) override { m_delegate = delegate; }
  void didChangeViewLayout() override;
  void didUpdateItem(int32 chapter, int32 item) override;
  void didUpdateItemProgress(int32 chapter, int32 item) override;
  void didUpdateAllItems() override;
  void didUpdateButton(int32 bar, int32 button) override;
  void didUpdateAllButtons(int32 bar) override;

  virtual void openView(int64 activityId);
  virtual void openBackgroundView();

  int64 getViewId() const { return m_viewId; }
  mvc::GenericViewData* getData() const { return m_data; }
  mvc::GenericViewDelegate* getDelegate() const { return m_delegate; }

  // The proxy registered under the id (compared as a 32-bit value), or null.
  static UIGenericViewData* find(jlong viewId);
  static Registry& registry();
  // The id the next proxy takes.
  static int64 nextViewId();

 private:
  void registerSelf();

  mvc::GenericViewData* m_data;
  mvc::GenericViewDelegate* m_delegate = nullptr;
  int64 m_viewId;
};
