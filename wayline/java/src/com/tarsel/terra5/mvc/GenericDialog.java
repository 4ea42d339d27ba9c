package com.tarsel.terra5.mvc;

/** Opens and closes the dialogs the engine asks for (recorded by this host). */
public final class GenericDialog {
  private GenericDialog() {}

  public static void createDialog(long viewId) {
    ViewCalls.record("createDialog", viewId);
  }

  public static void closeDialog(long viewId) {
    ViewCalls.record("closeDialog", viewId);
  }
}
