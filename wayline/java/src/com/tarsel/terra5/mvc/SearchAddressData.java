package com.tarsel.terra5.mvc;

/**
 * The address search form: opened, told of changes and released by the
 * engine; its fields and results read and edited through the natives, which
 * take the view id first.
 */
public final class SearchAddressData {
  private SearchAddressData() {}

  public static void createView(long activityId, long viewId) {
    Views.host().createSearchAddressView(activityId, viewId);
  }

  public static void didUpdateAllItems(long viewId) {
    Views.host().addressDidUpdateAllItems(viewId);
  }

  public static void didUpdateCountryIcon(long viewId) {
    Views.host().didUpdateCountryIcon(viewId);
  }

  public static void didChangeSearchButtonState(long viewId) {
    Views.host().didChangeSearchButtonState(viewId);
  }

  public static void didChangeFieldState(long viewId, int field) {
    Views.host().didChangeFieldState(viewId, field);
  }

  public static void didChangeFieldValue(long viewId, int field) {
    Views.host().addressDidChangeFieldValue(viewId, field);
  }

  public static void requestFocus(long viewId, int field) {
    Views.host().addressRequestFocus(viewId, field);
  }

  public static void showBusyIndicator(long viewId) {
    Views.host().addressShowBusyIndicator(viewId);
  }

  public static void hideBusyIndicator(long viewId) {
    Views.host().addressHideBusyIndicator(viewId);
  }

  public static void releaseSearchAddressActivity(long viewId) {
    Views.host().releaseSearchAddressActivity(viewId);
  }

  public static native void jniNotifyCloseView(long id);
  public static native boolean jniOnHardwareButtonPressed(long id, int button);
  public static native String jniGetTitle(long id);
  public static native String jniGetValue(long id, int field);
  public static native String jniGetHint(long id, int field);
  public static native boolean jniIsVisible(long id, int field);
  public static native boolean jniIsEnabled(long id, int field);
  public static native boolean jniIsSearchButtonEnabled(long id);
  public static native byte[] jniGetCountryIcon(long id, int width, int height);
  public static native byte[] jniGetSearchButtonIcon(long id, int width, int height);
  public static native int jniGetItemsCount(long id);
  public static native String jniGetText(long id, int item);
  public static native boolean jniHasContentImage(long id, int item);
  public static native byte[] jniGetContentImage(long id, int item, int width, int height);
  public static native void jniDidTapField(long id, int field);
  public static native void jniDidChangeFieldValue(long id, int field, String text);
  public static native void jniDidTapItem(long id, int item);
  public static native void jniDidTapCountryButton(long id);
  public static native void jniDidTapSearchButton(long id);
}
