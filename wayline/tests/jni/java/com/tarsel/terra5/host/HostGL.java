package com.tarsel.terra5.host;

/** An off-screen GL context of the host, current on the calling thread. */
public final class HostGL {
  private HostGL() {}

  public static native boolean create(int width, int height);

  public static native void destroy();

  public static native boolean makeCurrent();

  /** A fresh surface of another size in the same context. */
  public static native boolean resize(int width, int height);

  public static native void clear(float r, float g, float b);

  /** RGBA of a pixel, y from the top. */
  public static native int pixel(int x, int y);

  public static native boolean writePng(String path);
}
