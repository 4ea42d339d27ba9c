package com.tarsel.terra5.host;

/** The host's dialogs and test form (form_dialog_natives.cpp). */
final class HostDialogs {
  private HostDialogs() {}

  static native String events();
  static native String text(int id);
  static native long yesNo(boolean noFirst, boolean listener);
  static native long message();
  static native long busy();
  static native void closeBusy();
  static native long locationServices(boolean mode);
  static native long resume(boolean pending);
  static native long travelMode();
  static native boolean hasNavigation();
  static native boolean dialogRegistered(long id);
  static native long form();
  static native int formsLive();
  static native boolean formRegistered(long id);
  static native void formNotices();
  static native void closeForm();
}
