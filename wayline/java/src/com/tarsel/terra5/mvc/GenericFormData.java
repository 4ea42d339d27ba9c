package com.tarsel.terra5.mvc;

/**
 * The form screens: what a form reads of its native model and reports to it
 * (every native takes the form's view id first), and the engine's calls that
 * open a form and tell it of changes (handed to the host the application
 * installs, Views).
 */
public final class GenericFormData {
  private GenericFormData() {}

  public static void createView(long activityId, long viewId) {
    Views.host().createForm(activityId, viewId);
  }

  public static void JNICallback_didUpdateValue(long viewId, int group, int row) {
    Views.host().formDidUpdateValue(viewId, group, row);
  }

  public static void JNICallback_didUpdateAllValues(long viewId) {
    Views.host().formDidUpdateAllValues(viewId);
  }

  public static void JNICallback_releaseGenericForm() {
    Views.host().releaseGenericForm();
  }

  public static native String jniGetTitle(long id);
  public static native int jniGetButtonsCount(long id);
  public static native String jniGetButtonLabel(long id, int index);
  public static native String jniGetGroupHeader(long id, int g);
  public static native String jniGetGroupFooter(long id, int g);
  public static native int jniGetFormStyleType(long id);
  public static native boolean jniIsGenericFormScrollListWithMoveAction(long id);
  public static native int jniGetGroupsCount(long id);
  public static native int jniGetRowsCount(long id, int g);
  public static native String jniGetLabel(long id, int g, int r);
  public static native String jniGetDetailedText(long id, int g, int r);
  public static native int jniGetKeyboardType(long id, int g, int r);
  public static native boolean jniHasHint(long id, int g, int r);
  public static native int jniGetHintType(long id, int g, int r);
  public static native String jniGetHintAsString(long id, int g, int r);
  public static native boolean jniIsRowEnabled(long id, int g, int r);
  public static native int jniGetValueType(long id, int g, int r);
  public static native boolean jniIsValueBounded(long id, int g, int r);
  public static native String jniGetValueAsString(long id, int g, int r);
  public static native int jniGetValueAsInt(long id, int g, int r);
  public static native double jniGetValueAsReal(long id, int g, int r, boolean snap);
  public static native boolean jniGetViewStatusValueAsBoolean(long id, int g, int r);
  public static native String jniGetFormattedValue(long id, int g, int r);
  public static native String jniGetFormattedLowerBoundValue(long id, int g, int r);
  public static native String jniGetFormattedUpperBoundValue(long id, int g, int r);
  public static native String jniGetLowerBoundValueAsString(long id, int g, int r);
  public static native String jniGetUpperBoundValueAsString(long id, int g, int r);
  public static native String jniGetIterationStepAsString(long id, int g, int r);
  public static native boolean jniHasContentImage(long id, int g, int r);
  public static native byte[] jniGetContentImage(long id, int g, int r, int width, int height);
  public static native boolean jniHasStatusImage(long id, int g, int r);
  public static native byte[] jniGetStatusImage(long id, int g, int r, int width, int height);
  public static native int jniGetItemActionsCount(long id, int g, int r);
  public static native int jniGetItemAction(long id, int g, int r, int index);
  public static native String jniGetItemActionLabel(long id, int g, int r, int index);
  public static native void jniDidChangeValue(long id, int g, int r, String text);
  public static native void jniDidChangeValueAsReal(long id, int g, int r, double value);
  public static native void jniDidChangeValueAsInt(long id, int g, int r, int value);
  public static native void jniOnViewStatusValueChanged(long id, int g, int r, boolean value);
  public static native boolean jniCheckIsValueAllowed(long id, int g, int r, String text);
  public static native void jniNotifyCloseView(long id);
  public static native boolean jniOnHardwareButtonPressed(long id, int button);
  public static native void jniNotifyButtonPressed(long id, int index);
  public static native void jniNotifySubmitButtonPressed(long id);
  public static native void jniDidChooseAction(long id, int a, int b, int c, int d, int e);
}
