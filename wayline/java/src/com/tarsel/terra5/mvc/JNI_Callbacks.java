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
}
