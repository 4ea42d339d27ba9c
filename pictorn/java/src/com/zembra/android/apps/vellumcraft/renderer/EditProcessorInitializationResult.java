package com.zembra.android.apps.vellumcraft.renderer;

/** What initializeImage reports: the image was taken, and the edit list was applied. */
public class EditProcessorInitializationResult {
  public boolean jniInitializationSuccess;
  public boolean setEditListSuccess;

  public EditProcessorInitializationResult() {}
}
