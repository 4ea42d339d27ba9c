package com.tarsel.terra5.mvc;

/** The About screen: its texts and icon read through the natives by view id. */
public final class AboutViewData {
  private AboutViewData() {}

  public static void createView(long activityId, long viewId) {
    Views.host().createAboutView(activityId, viewId);
  }

  public static void releaseAboutView(long viewId) {
    Views.host().releaseAboutView(viewId);
  }

  public static native String jniGetTitle(long id);
  public static native String jniGetAppName(long id);
  public static native String jniGetAppVersion(long id);
  public static native String jniGetCopyrightNotice(long id);
  public static native String jniGetDeviceIDName(long id);
  public static native String jniGetDeviceIDValue(long id);
  public static native byte[] jniGetAppIcon(long id, int width, int height);
  public static native void jniNotifyCloseView(long id);
}
