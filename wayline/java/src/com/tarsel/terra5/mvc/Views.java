package com.tarsel.terra5.mvc;

/**
 * Where the engine's calls into the screen classes of this package go: the
 * application installs the host that opens, updates and closes its screens.
 * Until it installs one, every call does nothing.
 */
public final class Views {
  private Views() {}

  /**
   * What the application does when the engine opens, updates or closes a
   * screen: one method per call of the screen classes, taking the screen's
   * view id first (after the activity id where the engine passes one). A
   * method the application does not implement does nothing.
   */
  public interface Host {
    // The list screens (GenericActivity, GenericActivityWithHeader).
    default void startGenericActivity(long activityId, long viewId) {}
    /** A list screen of a kind of its own: 1 directions, 2 settings. */
    default void startGenericActivity(long activityId, long viewId, int kind) {}
    default void startGenericBackgroundActivity(long viewId) {}
    default void startGenericActivityWithHeader(long activityId, long viewId) {}
    // The list screens' change notices (JNI_Callbacks).
    default void didUpdateItem(long viewId, int chapter, int item) {}
    default void didUpdateAllItems(long viewId) {}
    default void didUpdateItemProgress(long viewId, int chapter, int item, float progress) {}
    default void didUpdateButton(long viewId, int bar, int button) {}
    default void didUpdateAllButtons(long viewId, int bar) {}
    default void didChangeViewLayout(long viewId) {}
    default void releaseGenericView(long viewId) {}
    default void didUpdateStatusImage(long viewId) {}
    default void didUpdateItemValue(long viewId, int chapter, int item) {}
    default void didChangeFieldValue(long viewId, int field) {}
    default void requestFocus(long viewId, int field) {}
    default void didUpdateSwitchButton(long viewId) {}
    // The dialogs (GenericDialog).
    default void createDialog(long viewId) {}
    default void closeDialog(long viewId) {}
    // The forms (GenericFormData).
    default void createForm(long activityId, long viewId) {}
    default void formDidUpdateValue(long viewId, int group, int row) {}
    default void formDidUpdateAllValues(long viewId) {}
    default void releaseGenericForm() {}
    // The web pages (GenericWebViewData): an address or an HTML text.
    default void createWebView(long activityId, long viewId, String url, String title) {}
    default void releaseGenericWebView(long viewId) {}
    // The address search (SearchAddressData).
    default void createSearchAddressView(long activityId, long viewId) {}
    default void addressDidUpdateAllItems(long viewId) {}
    default void didUpdateCountryIcon(long viewId) {}
    default void didChangeSearchButtonState(long viewId) {}
    default void didChangeFieldState(long viewId, int field) {}
    default void addressDidChangeFieldValue(long viewId, int field) {}
    default void addressRequestFocus(long viewId, int field) {}
    default void addressShowBusyIndicator(long viewId) {}
    default void addressHideBusyIndicator(long viewId) {}
    default void releaseSearchAddressActivity(long viewId) {}
    // The search bar over the map (SearchBarData).
    default void createSearchBar(long viewId) {}
    default void searchBarDidChangeFilterValue(long viewId) {}
    default void hideSearchBar() {}
    // The tool bars over the map (ToolBarData).
    default void createToolBar(long viewId) {}
    default void toolBarDidUpdateButton(long viewId, int index) {}
    default void toolBarDidUpdateAllButtons(long viewId) {}
    default void hideToolBar(long viewId) {}
    // The About screen (AboutViewData).
    default void createAboutView(long activityId, long viewId) {}
    default void releaseAboutView(long viewId) {}
    // The alert screens (AlertsActivity, AlertsViewData).
    default void createAlertsView(long activityId, long viewId) {}
    default void alertsDidUpdateAllValues(long viewId, int count) {}
    default void alertsDidUpdateValue(long viewId, int a, int b, int c) {}
    default void releaseAlertsView(long viewId) {}
  }

  private static final Host NONE = new Host() {};
  private static volatile Host host = NONE;

  /** Installs the application's host (null: none, every call does nothing). */
  public static void setHost(Host h) {
    host = h == null ? NONE : h;
  }

  static Host host() {
    return host;
  }
}
