package com.tarsel.terra5.host;

/** The host's settings, directions, header and alert screens (screen_views_natives.cpp). */
final class HostScreens {
  private HostScreens() {}

  static native String events();
  static native long openSettings();
  static native void releaseSettings();
  static native void settingsBusy();
  static native long openDirections();
  static native void releaseDirections();
  static native long openHeader();
  static native void releaseHeader();
  static native long openAlerts();
  static native void closeAlerts(long id);
  static native void releaseAlerts(long id);
}
