package com.tarsel.terra5.mvc;

/**
 * A row of buttons over the map: opened, updated and hidden by the engine;
 * its buttons read and pushed through the natives by view id.
 */
public final class ToolBarData {
  private ToolBarData() {}

  public static void createView(long viewId) {
    Views.host().createToolBar(viewId);
  }

  public static void didUpdateButton(long viewId, int index) {
    Views.host().toolBarDidUpdateButton(viewId, index);
  }

  public static void didUpdateAllButtons(long viewId) {
    Views.host().toolBarDidUpdateAllButtons(viewId);
  }

  public static void hideToolBar(long viewId) {
    Views.host().hideToolBar(viewId);
  }

  public static native void jniNotifyCloseView(long id);
  public static native void jniDidPushButton(long id, int index);
  public static native String jniGetButtonLabel(long id, int index);
  public static native boolean jniButtonIsHighlighted(long id, int index);
  public static native byte[] jniGetButtonIcon(long id, int index, int width, int height);
  public static native int jniGetButtonsCount(long id);
  public static native int jniGetButtonsStyle(long id);
  public static native int jniGetPlacement(long id);
  public static native int jniGetButtonsAlignment(long id);
}
