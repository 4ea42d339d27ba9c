package com.tarsel.terra5.host;

import java.util.ArrayList;
import java.util.List;

import com.tarsel.terra5.mvc.Views;

/**
 * The screen host of the Java tests: records the calls the engine made into
 * the screen classes, in order, as "method(arguments)". Installed with the
 * tests' application host (ScriptedHost).
 */
public final class ViewCalls implements Views.Host {
  private ViewCalls() {}

  private static final ViewCalls INSTANCE = new ViewCalls();
  private static final List<String> calls = new ArrayList<>();

  /** Makes this host the one the screen classes' calls go to. */
  public static void install() {
    Views.setHost(INSTANCE);
  }

  public static synchronized List<String> calls() {
    return new ArrayList<>(calls);
  }

  public static synchronized void clear() {
    calls.clear();
  }

  private static synchronized void record(String method, Object... args) {
    StringBuilder b = new StringBuilder(method).append('(');
    for (int i = 0; i < args.length; ++i) b.append(i == 0 ? "" : ", ").append(args[i]);
    calls.add(b.append(')').toString());
  }

  @Override
  public void startGenericActivity(long activityId, long viewId) {
    record("startGenericActivity", activityId, viewId);
  }

  @Override
  public void startGenericActivity(long activityId, long viewId, int kind) {
    record("startGenericActivity", activityId, viewId, kind);
  }

  @Override
  public void startGenericBackgroundActivity(long viewId) {
    record("startGenericBackgroundActivity", viewId);
  }

  @Override
  public void startGenericActivityWithHeader(long activityId, long viewId) {
    record("startGenericActivityWithHeader", activityId, viewId);
  }

  @Override
  public void didUpdateItem(long viewId, int chapter, int item) {
    record("didUpdateItem", viewId, chapter, item);
  }

  @Override
  public void didUpdateAllItems(long viewId) {
    record("didUpdateAllItems", viewId);
  }

  @Override
  public void didUpdateItemProgress(long viewId, int chapter, int item, float progress) {
    record("didUpdateItemProgress", viewId, chapter, item, progress);
  }

  @Override
  public void didUpdateButton(long viewId, int bar, int button) {
    record("didUpdateButton", viewId, bar, button);
  }

  @Override
  public void didUpdateAllButtons(long viewId, int bar) {
    record("didUpdateAllButtons", viewId, bar);
  }

  @Override
  public void didChangeViewLayout(long viewId) {
    record("didChangeViewLayout", viewId);
  }

  @Override
  public void releaseGenericView(long viewId) {
    record("releaseGenericView", viewId);
  }

  @Override
  public void didUpdateStatusImage(long viewId) {
    record("didUpdateStatusImage", viewId);
  }

  @Override
  public void didUpdateItemValue(long viewId, int chapter, int item) {
    record("didUpdateItemValue", viewId, chapter, item);
  }

  @Override
  public void didChangeFieldValue(long viewId, int field) {
    record("didChangeFieldValue", viewId, field);
  }

  @Override
  public void requestFocus(long viewId, int field) {
    record("requestFocus", viewId, field);
  }

  @Override
  public void didUpdateSwitchButton(long viewId) {
    record("didUpdateSwitchButton", viewId);
  }

  @Override
  public void createDialog(long viewId) {
    record("createDialog", viewId);
  }

  @Override
  public void closeDialog(long viewId) {
    record("closeDialog", viewId);
  }

  @Override
  public void createForm(long activityId, long viewId) {
    record("createView", activityId, viewId);
  }

  @Override
  public void formDidUpdateValue(long viewId, int group, int row) {
    record("didUpdateValue", viewId, group, row);
  }

  @Override
  public void formDidUpdateAllValues(long viewId) {
    record("didUpdateAllValues", viewId);
  }

  @Override
  public void releaseGenericForm() {
    record("releaseGenericForm");
  }

  @Override
  public void createWebView(long activityId, long viewId, String url, String title) {
    record("createWebView", viewId, url, title);
  }

  @Override
  public void releaseGenericWebView(long viewId) {
    record("releaseGenericWebView", viewId);
  }

  @Override
  public void createSearchAddressView(long activityId, long viewId) {
    record("createSearchAddressView", viewId);
  }

  @Override
  public void addressDidUpdateAllItems(long viewId) {
    record("addressDidUpdateAllItems", viewId);
  }

  @Override
  public void didUpdateCountryIcon(long viewId) {
    record("didUpdateCountryIcon", viewId);
  }

  @Override
  public void didChangeSearchButtonState(long viewId) {
    record("didChangeSearchButtonState", viewId);
  }

  @Override
  public void didChangeFieldState(long viewId, int field) {
    record("didChangeFieldState", viewId, field);
  }

  @Override
  public void addressDidChangeFieldValue(long viewId, int field) {
    record("addressDidChangeFieldValue", viewId, field);
  }

  @Override
  public void addressRequestFocus(long viewId, int field) {
    record("addressRequestFocus", viewId, field);
  }

  @Override
  public void addressShowBusyIndicator(long viewId) {
    record("addressShowBusyIndicator", viewId);
  }

  @Override
  public void addressHideBusyIndicator(long viewId) {
    record("addressHideBusyIndicator", viewId);
  }

  @Override
  public void releaseSearchAddressActivity(long viewId) {
    record("releaseSearchAddressActivity", viewId);
  }

  @Override
  public void createSearchBar(long viewId) {
    record("createSearchBar", viewId);
  }

  @Override
  public void searchBarDidChangeFilterValue(long viewId) {
    record("searchBarDidChangeFilterValue", viewId);
  }

  @Override
  public void hideSearchBar() {
    record("hideSearchBar");
  }

  @Override
  public void createToolBar(long viewId) {
    record("createToolBar", viewId);
  }

  @Override
  public void toolBarDidUpdateButton(long viewId, int index) {
    record("toolBarDidUpdateButton", viewId, index);
  }

  @Override
  public void toolBarDidUpdateAllButtons(long viewId) {
    record("toolBarDidUpdateAllButtons", viewId);
  }

  @Override
  public void hideToolBar(long viewId) {
    record("hideToolBar", viewId);
  }

  @Override
  public void createAboutView(long activityId, long viewId) {
    record("createAboutView", viewId);
  }

  @Override
  public void releaseAboutView(long viewId) {
    record("releaseAboutView", viewId);
  }

  @Override
  public void createAlertsView(long activityId, long viewId) {
    record("createAlertsView", activityId, viewId);
  }

  @Override
  public void alertsDidUpdateAllValues(long viewId, int count) {
    record("alertsDidUpdateAllValues", viewId, count);
  }

  @Override
  public void alertsDidUpdateValue(long viewId, int a, int b, int c) {
    record("alertsDidUpdateValue", viewId, a, b, c);
  }

  @Override
  public void releaseAlertsView(long viewId) {
    record("releaseAlertsView", viewId);
  }
}
