package com.tarsel.terra5.mvc;

/**
 * What a dialog reads of its native model and reports to it: every native
 * takes the dialog's view id first.
 */
public final class GenericDialogData {
  private GenericDialogData() {}

  public static native String jniGetTitle(long id);
  public static native String jniGetMessage(long id);
  public static native int jniGetButtonsCount(long id);
  public static native String jniGetButtonLabel(long id, int index);
  public static native boolean jniHasBusyIndicator(long id);
  public static native boolean jniHasCheckBox(long id);
  public static native String jniGetCheckBoxText(long id);
  public static native void jniNotifyCheckBoxStateChanged(long id, boolean state);
  public static native void jniNotifyButtonPressed(long id, int index);
  public static native void jniNotifyClosedDialog(long id);
  public static native boolean jniOnHardwareButtonPressed(long id, int button);
}
