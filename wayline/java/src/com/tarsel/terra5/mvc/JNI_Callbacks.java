package com.tarsel.terra5.mvc;

/** The list screens' change notices from the engine (recorded by this host). */
public final class JNI_Callbacks {
  private JNI_Callbacks() {}

  public static void JNICallback_didUpdateItem(long viewId, int chapter, int item) {
    ViewCalls.record("didUpdateItem", viewId, chapter, item);
  }

  public static void JNICallback_didUpdateAllItems(long viewId) {
    ViewCalls.record("didUpdateAllItems", viewId);
  }

  public static void JNICallback_didUpdateItemProgress(long viewId, int chapter, int item, float progress) {
    ViewCalls.record("didUpdateItemProgress", viewId, chapter, item, progress);
  }

  public static void JNICallback_didUpdateButton(long viewId, int bar, int button) {
    ViewCalls.record("didUpdateButton", viewId, bar, button);
  }

  public static void JNICallback_didUpdateAllButtons(long viewId, int bar) {
    ViewCalls.record("didUpdateAllButtons", viewId, bar);
  }

  public static void JNICallback_didChangeViewLayout(long viewId) {
    ViewCalls.record("didChangeViewLayout", viewId);
  }

  public static void JNICallback_releaseGenericView(long viewId) {
    ViewCalls.record("releaseGenericView", viewId);
  }

  public static void JNICallback_didUpdateStatusImage(long viewId) {
    ViewCalls.record("didUpdateStatusImage", viewId);
  }

  public static void JNICallback_didUpdateItemValue(long viewId, int chapter, int item) {
    ViewCalls.record("didUpdateItemValue", viewId, chapter, item);
  }

  public static void JNICallback_didChangeFieldValue(long viewId, int field) {
    ViewCalls.record("didChangeFieldValue", viewId, field);
  }

  public static void JNICallback_requestFocus(long viewId, int field) {
    ViewCalls.record("requestFocus", viewId, field);
  }

  public static void JNICallback_didUpdateSwitchButton(long viewId) {
    ViewCalls.record("didUpdateSwitchButton", viewId);
  }
}
