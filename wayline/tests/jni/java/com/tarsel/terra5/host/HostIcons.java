package com.tarsel.terra5.host;

/** The engine's icon service asked directly, for comparison with what Java reads. */
public final class HostIcons {
  private HostIcons() {}

  /** Icon id as the engine's icon service draws it (R, G, B, A a pixel), or null. */
  public static native byte[] drawInEngine(int id, int width, int height);
}
