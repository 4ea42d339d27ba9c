package com.tarsel.terra5.host;

/** The engine's shop as the host's shop tests reach it (shop_natives.cpp). */
final class HostShop {
  private HostShop() {}

  /** The engine's log lines kept from now on, or no longer (before the engine goes); false without a logger. */
  static native boolean captureLog(boolean on);

  /** The engine's log lines kept since the last call. */
  static native String engineLog();

  /** The authorities the engine's HTTPS trusts: the certificate file (null: the system's). */
  static native void trust(String certificate);

  /** Makes the shop (false when it cannot be) with two counting observers, the first registered twice. */
  static native boolean start();

  /** "connected connected disconnected disconnected" of the two observers. */
  static native String observers();

  /** Unregisters the observers. */
  static native void stop();

  /** "network signedIn usable account name"; null without a shop. */
  static native String state();

  /** The launcher opens the screen of the id; its answer. */
  static native int openScreen(int screen);

  /** The step of the maps screen's catalogue walk (6: done); -1 without the screen. */
  static native int mapsStep();

  /** Whether the scene's installed maps list has the map on the device (listed by the server or not). */
  static native boolean installed(int mapId);

  static native boolean showAccountProviders();

  /** Whether the account providers' screen is open. */
  static native boolean providersOpen();
}
