package com.tarsel.terra5.host;

/** The engine's icon service asked directly, for comparison with what Java reads. */
public final class HostIcons {
  private HostIcons() {}

  /** Icon id as the engine's icon service draws it (R, G, B, A a pixel), or null. */
  public static native byte[] drawInEngine(int id, int width, int height);

  /**
   * The download state and badge composed by the screen controller's icons
   * (R, G, B, A a pixel), or null when they draw nothing.
   */
  public static native byte[] decorations(int kind, int value, int badgeKind, int badgeValue, int width, int height);

  /** Whether a screen controller exists. */
  public static native boolean hasController();

  /** Whether the running engine's scene draws its layer with the screen controller. */
  public static native boolean controllerOnScene();
}
