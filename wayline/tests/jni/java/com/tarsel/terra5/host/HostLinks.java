package com.tarsel.terra5.host;

/** The host's web pages, About screen, tool bars and links (screen_links_natives.cpp). */
final class HostLinks {
  private HostLinks() {}

  static native void install();
  static native void uninstall();
  /** What the tool bars and links asked of the application since the last call. */
  static native String events();
  /** The new web view's id; -1 without a view, -2 when no model was made. */
  static native long webView(String title, String url, boolean html, int orientation);
  static native void closeWebView(long id);
  static native int webViews();
  static native long about();
  static native boolean aboutOpen();
  static native boolean setTopToolbar(int type);
  /** The view id of the tool bar of that type (3, 4, 5), or -1. */
  static native long toolBar(int type);
  static native void setViewMode(boolean on);
  static native void setSimulation(boolean on);
  static native void trafficAnswer(int value);
  static native int toolBars();
  /** The host's address form and search bar, opened through the bridge's factory. */
  static native long openAddressSearch();
  static native void addressNotices();
  static native void releaseAddressSearch();
  static native long openSearchBar(int popupChapters);
  static native void searchBarNotices();
  static native void releaseSearchBar();
}
