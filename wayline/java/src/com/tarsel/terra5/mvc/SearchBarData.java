package com.tarsel.terra5.mvc;

/**
 * The search bar over the map: opened and hidden by the engine; its filter,
 * buttons and pop-up actions read and used through the natives by view id.
 */
public final class SearchBarData {
  private SearchBarData() {}

  public static void createView(long viewId) {
    Views.host().createSearchBar(viewId);
  }

  public static void didChangeFilterValue(long viewId) {
    Views.host().searchBarDidChangeFilterValue(viewId);
  }

  public static void hideSearchBar() {
    Views.host().hideSearchBar();
  }

  public static native void jniNotifyCloseView(long id);
  public static native String jniGetFilterValue(long id);
  public static native String jniGetFilterHint(long id);
  public static native String jniGetLeftButtonLabel(long id);
  public static native byte[] jniGetLeftButtonIcon(long id, int width, int height);
  public static native String jniGetRightButtonLabel(long id);
  public static native byte[] jniGetRightButtonIcon(long id, int width, int height);
  public static native boolean jniHasActionsPopup(long id);
  public static native int jniGetPopupActionsCount(long id);
  public static native String jniGetPopupActionLabel(long id, int index);
  public static native byte[] jniGetPopupActionIcon(long id, int index, int width, int height);
  public static native void jniDidPushPopupAction(long id, int index);
  public static native void jniDidPushLeftButton(long id);
  public static native void jniDidPushRightButton(long id);
  public static native void jniDidChangeFilterValue(long id, String text);
  public static native void jniDidTapFilter(long id);
}
