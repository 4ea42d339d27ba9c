package com.zembra.android.apps.vellumcraft.host;

/**
 * An OpenGL ES 2.0 context with an off-screen framebuffer, current on the
 * calling thread: that thread then plays the application's GL thread.
 */
public final class HostGL {
  static {
    System.loadLibrary("pictorn_testhost");
  }

  private HostGL() {}

  /** Makes a context with a width x height RGBA framebuffer current; false when none can be had. */
  public static native boolean makeCurrent(int width, int height);

  /** Clears the framebuffer to a colour. */
  public static native void clear(float r, float g, float b, float a);

  /** RGBA bytes of the framebuffer, bottom row first. */
  public static native byte[] readPixels();

  /** GL_RENDERER of the current context, or null without one. */
  public static native String renderer();

  /** Releases the context. */
  public static native void release();
}
