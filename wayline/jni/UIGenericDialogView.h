// The native side of a Java dialog: a proxy per dialog model that registers
// under its own view id, opens the Java dialog as it is made, closes it on
// request and answers the exported natives of GenericDialogData.
#pragma once
#include <jni.h>

#include <map>

#include "Engine/TQ7CommonUi/mvc/dialog/GenericDialog.h"
#include "Platform/TQ7Types.h"

class UIGenericDialogView : public mvc::GenericDialogView {
 public:
  typedef std::map<int64, UIGenericDialogView*> Registry;

  // Registers and opens the Java dialog.
  explicit UIGenericDialogView(mvc::GenericDialogViewData* data);
  ~UIGenericDialogView() override;
  UIGenericDialogView(const UIGenericDialogView&) = delete;
  UIGenericDialogView& operator=(const UIGenericDialogView&) = delete;

  void setDelegate(mvc::GenericDialogViewDelegate* delegate) override { m_delegate = delegate; }
  void release() override;
  void close() override;

  int64 getViewId() const { return m_viewId; }
  mvc::GenericDialogViewData* getData() const { return m_data; }
  mvc::GenericDialogViewDelegate* getDelegate() const { return m_delegate; }

  static UIGenericDialogView* find(jlong viewId);
  static Registry& registry();

 private:
  mvc::GenericDialogViewData* m_data;
  mvc::GenericDialogViewDelegate* m_delegate = nullptr;
  int64 m_viewId;
};
