package com.tarsel.terra5.mvc;

/** The list screens' change notices from the engine, handed to the host the application installs (Views). */
public final class JNI_Callbacks {
  private JNI_Callbacks() {}

  public static void JNICallback_didUpdateItem(long viewId, int chapter, int item) {
    Views.host().didUpdateItem(viewId, chapter, item);
  }

  public static void JNICallback_didUpdateAllItems(long viewId) {
    Views.host().didUpdateAllItems(viewId);
  }

  public static void JNICallback_didUpdateItemProgress(long viewId, int chapter, int item, float progress) {
    Views.host().didUpdateItemProgress(viewId, chapter, item, progress);
  }

  public static void JNICallback_didUpdateButton(long viewId, int bar, int button) {
    Views.host().didUpdateButton(viewId, bar, button);
  }

  public static void JNICallback_didUpdateAllButtons(long viewId, int bar) {
    Views.host().didUpdateAllButtons(viewId, bar);
  }

  public static void JNICallback_didChangeViewLayout(long viewId) {
    Views.host().didChangeViewLayout(viewId);
  }

  public static void JNICallback_releaseGenericView(long viewId) {
    Views.host().releaseGenericView(viewId);
  }

  public static void JNICallback_didUpdateStatusImage(long viewId) {
    Views.host().didUpdateStatusImage(viewId);
  }

  public static void JNICallback_didUpdateItemValue(long viewId, int chapter, int item) {
    Views.host().didUpdateItemValue(viewId, chapter, item);
  }

  public static void JNICallback_didChangeFieldValue(long viewId, int field) {
    Views.host().didChangeFieldValue(viewId, field);
  }

  public static void JNICallback_requestFocus(long viewId, int field) {
    Views.host().requestFocus(viewId, field);
  }

  public static void JNICallback_didUpdateSwitchButton(long viewId) {
    Views.host().didUpdateSwitchButton(viewId);
  }
}
