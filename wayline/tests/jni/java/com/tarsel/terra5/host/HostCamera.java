package com.tarsel.terra5.host;

/** The camera as the engine's augmented-reality view sees it. */
public final class HostCamera {
  private HostCamera() {}

  /** The view's frame request: the frame's bytes, or null. */
  public static native byte[] request();

  /** The last request's description: width, height, rotation, two angles. */
  public static native String info();

  public static native void release();

  /** The map menu's augmented-view switch. */
  public static native void toggleAugmentedView();

  public static native void enablePreview(boolean on);

  public static native boolean imageAvailable();

  /** The engine's screen starts the camera. */
  public static native void startFromScreen();

  public static native boolean viewHoldsJavasCamera();

  public static native boolean hasBuffer();
}
