package com.tarsel.terra5.mvc;

/** Opens and closes the dialogs the engine asks for, handed to the host the application installs (Views). */
public final class GenericDialog {
  private GenericDialog() {}

  public static void createDialog(long viewId) {
    Views.host().createDialog(viewId);
  }

  public static void closeDialog(long viewId) {
    Views.host().closeDialog(viewId);
  }
}
