// The native side of a Java form screen: a proxy per form controller that
// registers under its own view id, opens the Java form, forwards the
// controller's change notices and answers the exported natives of
// GenericFormData.
#pragma once
#include <jni.h>

#include <map>

#include "Engine/TQ7CommonUi/mvc/form/controller/GenericFormController.h"
#include "Platform/TQ7Types.h"

class UIGenericFormView : public mvc::GenericFormView {
 public:
  typedef std::map<int64, UIGenericFormView*> Registry;

  explicit UIGenericFormView(mvc::GenericFormViewData* data);
  // Takes the id from the caller (the alerts screen's own counter).
  UIGenericFormView(mvc::GenericFormViewData* data, int64 viewId);
  ~UIGenericFormView() override;
  UIGenericFormView(const UIGenericFormView&) = delete;
  UIGenericFormView& operator=(const UIGenericFormView&) = delete;

  // mvc::IView; forms show no busy indicator.
  void release() override;
  void close() override;
  void showBusyIndicator() override {}
  void hideBusyIndicator() override {}
  // mvc::GenericFormView
  void setDelegate(mvc::GenericFormViewDelegate* delegate) override { m_delegate = delegate; }
  void didUpdateValue(int32 g, int32 r) override;
  void didUpdateAllValues() override;

  void openView(int64 activityId);

  int64 getViewId() const { return m_viewId; }
  mvc::GenericFormViewData* getData() const { return m_data; }
  mvc::GenericFormViewDelegate* getDelegate() const { return m_delegate; }

  static UIGenericFormView* find(jlong viewId);
  static Registry& registry();

 private:
  void registerSelf();

  mvc::GenericFormViewData* m_data;
  mvc::GenericFormViewDelegate* m_delegate = nullptr;
  int64 m_viewId;
};
