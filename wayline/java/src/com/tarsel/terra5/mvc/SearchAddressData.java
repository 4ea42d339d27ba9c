package com.tarsel.terra5.mvc;

/**
 * The address search form: opened, told of changes and released by the
 * engine; its fields and results read and edited through the natives, which
 * take the view id first.
 */
public final class SearchAddressData {
  private SearchAddressData() {}

  public static void createView(long activityId, long viewId) {
    ViewCalls.record("createSearchAddressView", viewId);
  }

  public static void didUpdateAllItems(long viewId) {
    ViewCalls.record("addressDidUpdateAllItems", viewId);
  }

  public static void didUpdateCountryIcon(long viewId) {
    ViewCalls.record("didUpdateCountryIcon", viewId);
  }

  public static void didChangeSearchButtonState(long viewId) {
    ViewCalls.record("didChangeSearchButtonState", viewId);
  }

  public static void didChangeFieldState(long viewId, int field) {
    ViewCalls.record("didChangeFieldState", viewId, field);
  }

  public static void didChangeFieldValue(long viewId, int field) {
    ViewCalls.record("addressDidChangeFieldValue", viewId, field);
  }

  public static void requestFocus(long viewId, int field) {
    ViewCalls.record("addressRequestFocus", viewId, field);
  }

  public static void showBusyIndicator(long viewId) {
    ViewCalls.record("addressShowBusyIndicator", viewId);
  }

  public static void hideBusyIndicator(long viewId) {
    ViewCalls.record("addressHideBusyIndicator", viewId);
  }

  public static void releaseSearchAddressActivity(long viewId) {
    ViewCalls.record("releaseSearchAddressActivity", viewId);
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
