package com.tarsel.terra5.host;

/** The test list screen of the host (list_model_natives.cpp). */
final class HostList {
  private HostList() {}

  static native long open(boolean background);
  static native String events();
  static native int live();
  static native boolean registered(long viewId);
  static native void closeFromEngine(long viewId);
  static native void notify(long viewId, int rows);
  static native String sharedId();
  static native void factoryRequests(long viewId);
  static native long backgroundViewId();
  static native void launchScreen(int screen);
  static native long shortcutsViewId();
  static native boolean refreshMenu();
  static native long activityIdOf(long viewId);
  static native String missingJava();
  static native int readInEngine(long viewId);
}
