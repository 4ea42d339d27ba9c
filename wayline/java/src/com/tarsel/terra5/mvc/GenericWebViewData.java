package com.tarsel.terra5.mvc;

/**
 * A web page the engine shows: opened with its address (or HTML text) and
 * title, released when the engine closes it; the page's switches are read
 * through the natives, which take the view id first.
 */
public final class GenericWebViewData {
  private GenericWebViewData() {}

  public static void createView(long activityId, long viewId, String url, String title) {
    Views.host().createWebView(activityId, viewId, url, title);
  }

  public static void JNICallback_releaseGenericWebView(long viewId) {
    Views.host().releaseGenericWebView(viewId);
  }

  public static native void jniNotifyCloseView(long id);
  public static native int jniGetScreenOrientation(long id);
  public static native String jniGetBasePath(long id);
  public static native boolean jniShouldLoadHtml(long id);
  public static native boolean jniShouldSetWebViewClient(long id);
  public static native boolean jniShouldPreloadViewBeforeDisplay(long id);
}
