package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;
import com.tarsel.terra5.mvc.AboutViewData;
import com.tarsel.terra5.mvc.GenericDialogData;
import com.tarsel.terra5.mvc.GenericWebViewData;
import com.tarsel.terra5.mvc.SearchAddressData;
import com.tarsel.terra5.mvc.SearchBarData;
import com.tarsel.terra5.mvc.ToolBarData;
import java.awt.image.BufferedImage;
import java.io.File;
import java.util.List;

/**
 * Links, web pages, the About screen and the tool bars through the Java
 * bridge on the started engine: links handed over with JNIHandleIntentURI
 * before and after the UI is ready, pages and screens opened by their models
 * and read through their natives, tool bars switched by the controller,
 * pushed and closed by Java. Run under -Xcheck:jni.
 */
public final class ScreenLinkTests extends HostTestBase {
  private static String out;
  static final long UNKNOWN = 1L << 40;
  static final boolean demo = System.getProperty("wayline.demo") != null;

  /** In the demonstration: what a link did. */
  static void said(String uri, String did) {
    if (demo) System.out.println("java link " + uri + " -> " + did);
  }

  static void test(String name, Body body) {
    run(name, body, () -> {
      ViewCalls.clear();
      HostLinks.events();
    }, null);
  }

  /** The pixel at (x, y) of Java's copy, as the icon file's colour of an id. */
  static int rgbAt(byte[] p, int side, int x, int y) {
    int i = (y * side + x) * 4;
    return (p[i] & 0xFF) << 16 | (p[i + 1] & 0xFF) << 8 | (p[i + 2] & 0xFF);
  }

  /** The colour the host's icon file gives an id (outside its black corner). */
  static int iconColour(int id) {
    int r = (id * 40) & 0xFF, g = (255 - id * 20) & 0xFF, b = (id * 90 + 30) & 0xFF;
    return r << 16 | g << 8 | b;
  }

  static long lastId(String call) {
    List<String> calls = ViewCalls.calls();
    for (int i = calls.size() - 1; i >= 0; --i)
      if (calls.get(i).startsWith(call + "(")) return Long.parseLong(calls.get(i).replaceAll("^[^(]*\\(([0-9]+).*$", "$1"));
    return -1;
  }

  static void answerDialog(long id, int button) {
    GenericDialogData.jniNotifyButtonPressed(id, button);
    GenericDialogData.jniNotifyClosedDialog(id);
  }

  static void aLinkBeforeTheUiIsReadyWaitsThenPlansTheRoute() throws Exception {
    equal(true, Native.JNIIsTarselUriScheme("tarsel://x"), "own scheme");
    equal(true, Native.JNIIsTarselUriScheme("tq7://x"), "short own scheme");
    equal(false, Native.JNIIsTarselUriScheme("Tarsel://x"), "capital letter");
    equal(false, Native.JNIIsTarselUriScheme(""), "empty");
    equal(false, Native.JNIIsTarselUriScheme(null), "null");
    Native.JNIHandleIntentURI("geo:0,0?q=nothing-yet");
    Native.JNIHandleIntentURI("geo:0,0?daddr=Encamp");
    equal("", HostLinks.events(), "waiting for the UI");
    StringBuilder seen = new StringBuilder();
    check(tickUntil(() -> seen.append(HostLinks.events()).indexOf("route") >= 0), "the request ran: " + seen);
    equal("search encamp;route here -> Encamp@42.5343,1.5805 driving;", seen.toString(), "only the newest link, once");
    said("geo:0,0?daddr=Encamp (before the UI was ready)", seen.toString());
    Native.JNIHandleIntentURI("geo:42.5343,1.5805");
    String shown = HostLinks.events();
    equal("show @42.5343,1.5805;", shown, "coordinates need no search; ready: at once");
    said("geo:42.5343,1.5805", shown);
    Native.JNIHandleIntentURI("tarsel://?show_on_map&name=Caf%C3%A9+au+lait&lat=42.5063&lon=1.5218");
    String action = HostLinks.events();
    equal("action tarsel://?show_on_map&name=Caf%C3%A9+au+lait&lat=42.5063&lon=1.5218 Café au lait@42.5063,1.5218;",
        action, "the place with its decoded name");
    said("tarsel://?show_on_map&name=Caf%C3%A9+au+lait&lat=42.5063&lon=1.5218", action);
    Native.JNIHandleIntentURI("tarsel://?add_to_favorites&name=Casa+de+la+Vall&lat=42.5067&lon=1.5213");
    equal("", HostLinks.events(), "a link that stores asks first");
    long question = lastId("createDialog");
    check(question >= 0, "a question: " + ViewCalls.calls());
    answerDialog(question, 0);
    equal("action tarsel://?add_to_favorites&name=Casa+de+la+Vall&lat=42.5067&lon=1.5213 Casa de la Vall@42.5067,1.5213;",
        HostLinks.events(), "done after yes");
    Native.JNIHandleIntentURI("tarsel://?exit_application");
    answerDialog(lastId("createDialog"), 1);
    equal("", HostLinks.events(), "no exit after no");
  }

  static void webPagesOpenOnlyForWebAddressesAndOnline() throws Exception {
    Native.JNIConnectionStatusChanged(1, 0, null, 0);
    long id = HostLinks.webView("Weather", "https://weather.example/ad", false, 1);
    check(id >= 0, "a web view: " + id);
    equal("[createWebView(" + id + ", https://weather.example/ad, Weather)]", ViewCalls.calls().toString(), "opened");
    equal(1, GenericWebViewData.jniGetScreenOrientation(id), "orientation");
    equal(true, GenericWebViewData.jniShouldSetWebViewClient(id), "client switch");
    equal(false, GenericWebViewData.jniShouldLoadHtml(id), "an address");
    equal(false, GenericWebViewData.jniShouldPreloadViewBeforeDisplay(id), "preload");
    equal("", GenericWebViewData.jniGetBasePath(id), "no base path");
    equal(2, GenericWebViewData.jniGetScreenOrientation(UNKNOWN + id), "unknown id (same low half)");
    equal(false, GenericWebViewData.jniShouldSetWebViewClient(UNKNOWN + id), "unknown id");
    equal(null, GenericWebViewData.jniGetBasePath(UNKNOWN), "unknown id");
    ViewCalls.clear();
    for (String refused : new String[] {"", "javascript:alert(1)", "file:///etc/passwd", "http://", "ftp://a.ad/"})
      equal(-2L, HostLinks.webView("x", refused, false, 2), "refused: " + refused);
    equal(0, ViewCalls.calls().size(), "nothing opened: " + ViewCalls.calls());
    long page = HostLinks.webView(null, "<p>Hola</p>", true, 2);
    equal("[createWebView(" + page + ", <p>Hola</p>, )]", ViewCalls.calls().toString(), "HTML text as the address");
    equal(true, GenericWebViewData.jniShouldLoadHtml(page), "HTML");
    Native.JNIConnectionStatusChanged(0, 0, null, 0);
    ViewCalls.clear();
    equal(-2L, HostLinks.webView("x", "http://a.ad/", false, 2), "offline: no page");
    long message = lastId("createDialog");
    check(message >= 0, "offline: a message instead: " + ViewCalls.calls());
    answerDialog(message, 0);
    long offlineHtml = HostLinks.webView(null, "<b>local</b>", true, 2);
    check(offlineHtml >= 0, "local HTML offline");
    Native.JNIConnectionStatusChanged(1, 0, null, 0);
    // The engine closes one; Java closes the others.
    ViewCalls.clear();
    HostLinks.closeWebView(id);
    equal("[releaseGenericWebView(" + id + ")]", ViewCalls.calls().toString(), "the engine asks Java to close");
    int open = HostLinks.webViews();
    for (long v : new long[] {id, page, offlineHtml}) GenericWebViewData.jniNotifyCloseView(v);
    check(tickUntil(() -> HostLinks.webViews() == open - 3), "released on a later tick");
    equal(2, GenericWebViewData.jniGetScreenOrientation(id), "released");
    ViewCalls.clear();
    HostLinks.closeWebView(id);
    equal(0, ViewCalls.calls().size(), "a released page asks nothing");
  }

  static void theAboutScreenShowsVersionDeviceAndIcon() throws Exception {
    long id = HostLinks.about();
    check(id >= 0, "an About view");
    equal("[createAboutView(" + id + ")]", ViewCalls.calls().toString(), "opened");
    String version = AboutViewData.jniGetAppVersion(id);
    check(version.matches("[0-9]+\\.[0-9]+\\.15\\.48\\.%s\\.[0-9A-F]{7}"), "version text kept with %s: " + version);
    check(AboutViewData.jniGetDeviceIDValue(id) != null && !AboutViewData.jniGetDeviceIDValue(id).isEmpty(),
        "device id");
    for (String s : new String[] {AboutViewData.jniGetTitle(id), AboutViewData.jniGetAppName(id),
             AboutViewData.jniGetCopyrightNotice(id), AboutViewData.jniGetDeviceIDName(id)})
      check(s != null, "texts");
    byte[] icon = AboutViewData.jniGetAppIcon(id, 48, 48);
    check(icon != null, "the icon");
    equal(9216, icon.length, "48 x 48 pixels");
    equal(iconColour(22055), rgbAt(icon, 48, 30, 30), "icon 22055");
    equal(null, AboutViewData.jniGetAppIcon(id, 0, 48), "a refused size");
    equal(null, AboutViewData.jniGetAppIcon(UNKNOWN + id, 48, 48), "unknown id");
    equal(null, AboutViewData.jniGetTitle(UNKNOWN + id), "unknown id");
    equal(id, HostLinks.about(), "a second show makes nothing");
    equal(1, ViewCalls.calls().size(), "no second screen");
    AboutViewData.jniNotifyCloseView(id);
    check(tickUntil(() -> !HostLinks.aboutOpen()), "closed and deleted");
    equal(null, AboutViewData.jniGetAppVersion(id), "released");
  }

  static BufferedImage sheet = new BufferedImage(5 * 52, 52, BufferedImage.TYPE_INT_RGB);
  static int sheetAt = 0;

  static void draw(byte[] icon) {
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) sheet.setRGB(sheetAt * 52 + 2 + x, 2 + y, rgbAt(icon, 48, x, y));
    ++sheetAt;
  }

  static void toolBarsFollowTheTopBar() throws Exception {
    HostLinks.install();
    equal(true, HostLinks.setTopToolbar(2), "navigation search bar");
    equal("search bar navigation;", HostLinks.events(), "the search bar");
    long shortcuts = HostLinks.toolBar(5);
    check(shortcuts >= 0, "the shortcuts bar under it");
    equal("[createToolBar(" + shortcuts + ")]", ViewCalls.calls().toString(), "opened in Java");
    equal(3, ToolBarData.jniGetButtonsCount(shortcuts), "no view mode: 3 buttons");
    equal("1 1 2", ToolBarData.jniGetPlacement(shortcuts) + " " + ToolBarData.jniGetButtonsStyle(shortcuts) + " "
            + ToolBarData.jniGetButtonsAlignment(shortcuts), "placement, style, alignment");
    byte[] menu = ToolBarData.jniGetButtonIcon(shortcuts, 2, 48, 48);
    check(menu != null, "index 2 is the menu");
    equal(iconColour(22058), rgbAt(menu, 48, 30, 30), "icon 22058");
    draw(menu);
    byte[] sound = ToolBarData.jniGetButtonIcon(shortcuts, 1, 48, 48);
    check(sound != null, "the sound button");
    equal(iconColour(22072), rgbAt(sound, 48, 30, 30), "sound on");
    draw(sound);
    equal("", ToolBarData.jniGetButtonLabel(shortcuts, 0), "no labels");
    equal(null, ToolBarData.jniGetButtonLabel(shortcuts, 3), "index = count");
    equal(null, ToolBarData.jniGetButtonIcon(shortcuts, 1, 0, 48), "a refused size");
    equal(0, ToolBarData.jniGetButtonsCount(UNKNOWN + shortcuts), "unknown id");
    ToolBarData.jniDidPushButton(UNKNOWN + shortcuts, 2);
    ToolBarData.jniDidPushButton(shortcuts, 7);
    equal("", HostLinks.events(), "nothing pushed");
    ToolBarData.jniDidPushButton(shortcuts, 2);
    equal("screen 11;", HostLinks.events(), "the menu screen");
    ViewCalls.clear();
    HostLinks.setViewMode(true);
    equal("[toolBarDidUpdateAllButtons(" + shortcuts + ")]", ViewCalls.calls().toString(), "the bar redrawn");
    equal(4, ToolBarData.jniGetButtonsCount(shortcuts), "with the view mode: 4");
    byte[] mode = ToolBarData.jniGetButtonIcon(shortcuts, 2, 48, 48);
    equal(iconColour(22067), rgbAt(mode, 48, 30, 30), "index 2 is the view mode");
    draw(mode);
    ToolBarData.jniDidPushButton(shortcuts, 2);
    equal("view mode;", HostLinks.events(), "the view mode cycled");
    equal("toolBarDidUpdateButton(" + shortcuts + ", 2)", ViewCalls.calls().get(1), "that button redrawn");
    equal(iconColour(22058), rgbAt(ToolBarData.jniGetButtonIcon(shortcuts, 3, 48, 48), 48, 30, 30), "menu last");
    ViewCalls.clear();
    equal(true, HostLinks.setTopToolbar(2), "the current bar");
    equal(false, HostLinks.setTopToolbar(5), "shortcuts never on top");
    equal("0", HostLinks.events() + ViewCalls.calls().size(), "the current bar and a refused one change nothing");
    equal(true, HostLinks.setTopToolbar(3), "route overview");
    equal("search bar hidden;bar came;", HostLinks.events(), "search bar hidden, overview came");
    check(ViewCalls.calls().contains("hideToolBar(" + shortcuts + ")"), "shortcuts hidden: " + ViewCalls.calls());
    long overview = HostLinks.toolBar(3);
    check(overview >= 0, "the overview bar");
    equal(3, ToolBarData.jniGetButtonsCount(overview), "three buttons");
    byte[] start = ToolBarData.jniGetButtonIcon(overview, 0, 48, 48);
    byte[] details = ToolBarData.jniGetButtonIcon(overview, 1, 48, 48);
    equal(iconColour(22118), rgbAt(start, 48, 30, 30), "start icon");
    equal(iconColour(22117), rgbAt(details, 48, 30, 30), "details icon");
    draw(start);
    draw(details);
    equal(null, ToolBarData.jniGetButtonIcon(overview, 2, 48, 48), "the stop button has a label only");
    check(ToolBarData.jniGetButtonLabel(overview, 2) != null, "stop label");
    equal("false false true", ToolBarData.jniButtonIsHighlighted(overview, 0) + " "
            + ToolBarData.jniButtonIsHighlighted(overview, 1) + " " + ToolBarData.jniButtonIsHighlighted(overview, 2),
        "the last button highlighted");
    HostLinks.setSimulation(true);
    equal(2, ToolBarData.jniGetButtonsCount(overview), "no stop button in a simulation");
    equal(true, ToolBarData.jniButtonIsHighlighted(overview, 1), "the last of two");
    HostLinks.setSimulation(false);
    ToolBarData.jniDidPushButton(overview, 0);
    ToolBarData.jniDidPushButton(overview, 1);
    ToolBarData.jniDidPushButton(overview, 2);
    equal("start guidance;screen 10;stop route;", HostLinks.events(), "the overview's actions");
    ToolBarData.jniNotifyCloseView(shortcuts);
    check(tickUntil(() -> HostLinks.toolBar(5) < 0), "the shortcuts bar gone");
    equal(true, HostLinks.setTopToolbar(4), "traffic");
    equal("bar went;bar came;", HostLinks.events(), "overview went, traffic came");
    long traffic = HostLinks.toolBar(4);
    check(traffic >= 0, "the traffic bar");
    check(ToolBarData.jniGetButtonLabel(traffic, 0).endsWith(" 20"), "counts from 20");
    check(tickUntil(() -> ToolBarData.jniGetButtonLabel(traffic, 0).endsWith(" 18")), "counting down");
    equal("", HostLinks.events(), "no answer yet");
    ToolBarData.jniDidPushButton(traffic, 0);
    equal("take better route;", HostLinks.events(), "a push answers by the default");
    HostLinks.trafficAnswer(0);
    check(ViewCalls.calls().contains("hideToolBar(" + traffic + ")"), "answer 0 closes the bar");
    equal(true, HostLinks.setTopToolbar(0), "no top bar");
    equal("bar went;", HostLinks.events(), "the traffic bar went without an answer");
    for (long v : new long[] {overview, traffic}) ToolBarData.jniNotifyCloseView(v);
    check(tickUntil(() -> HostLinks.toolBars() == 0), "every bar released");
    equal("", HostLinks.events(), "no answer after the close");
    javax.imageio.ImageIO.write(sheet, "png", new File(out, "toolbar-icons.png"));
    HostLinks.uninstall();
  }

  /** Without services of the platform the bars use the application's own: the map screen's search bar and the controller's settings. */
  static void toolBarsUseTheApplicationsOwnSearchBarAndSettings() throws Exception {
    HostLinks.uninstall();
    try {
      ViewCalls.clear();
      equal(true, HostLinks.setTopToolbar(1), "map browsing search bar");
      check(ViewCalls.calls().toString().matches("\\[createSearchBar\\([0-9]+\\)\\]"),
          "the search bar opened in Java: " + ViewCalls.calls());
      long mapBar = Long.parseLong(ViewCalls.calls().get(0).replaceAll("[^0-9]", ""));
      check(SearchBarData.jniGetFilterHint(mapBar) != null, "the map bar served");
      ViewCalls.clear();
      equal(true, HostLinks.setTopToolbar(2), "navigation search bar");
      List<String> calls = ViewCalls.calls();
      check(calls.size() == 3 && calls.get(0).equals("hideSearchBar()") && calls.get(1).startsWith("createSearchBar(")
              && calls.get(2).startsWith("createToolBar("),
          "the map bar closed, the navigation bar and the shortcuts opened: " + calls);
      long navigationBar = Long.parseLong(calls.get(1).replaceAll("[^0-9]", ""));
      long shortcuts = HostLinks.toolBar(5);
      check(shortcuts >= 0, "the shortcuts bar");
      // The map display button over the controller's setting 49, which the
      // main map applies.
      Native.JNISetDeviceScreenProperties(320, 240, 0, 2);
      Native.JNISetEglSurface(320, 240, 0, 2);
      check(tickUntil(() -> HostController.setInt(49, 1)), "display state 1");
      byte[] on = ToolBarData.jniGetButtonIcon(shortcuts, 0, 48, 48);
      check(on != null, "a display icon");
      equal(iconColour(22070), rgbAt(on, 48, 30, 30), "icon 22070 for state 1");
      ToolBarData.jniDidPushButton(shortcuts, 0);
      equal(0, HostController.intSetting(49), "the push stored state 0");
      equal(iconColour(22071), rgbAt(ToolBarData.jniGetButtonIcon(shortcuts, 0, 48, 48), 48, 30, 30), "icon 22071");
      check(ViewCalls.calls().contains("toolBarDidUpdateButton(" + shortcuts + ", 0)"), "redrawn: " + ViewCalls.calls());
      check(HostController.setInt(49, 2), "display state 2");
      equal(null, ToolBarData.jniGetButtonIcon(shortcuts, 0, 48, 48), "no icon for another state");
      ViewCalls.clear();
      equal(true, HostLinks.setTopToolbar(0), "no top bar");
      check(ViewCalls.calls().contains("hideSearchBar()") && ViewCalls.calls().contains("hideToolBar(" + shortcuts + ")"),
          "search bar and shortcuts closed: " + ViewCalls.calls());
      ToolBarData.jniNotifyCloseView(shortcuts);
      for (long bar : new long[] {mapBar, navigationBar}) SearchBarData.jniNotifyCloseView(bar);
      check(tickUntil(() -> HostLinks.toolBars() == 0), "every bar released");
      check(tickUntil(() -> SearchBarData.jniGetFilterHint(mapBar) == null
              && SearchBarData.jniGetFilterHint(navigationBar) == null), "both search bars released");
    } finally {
      HostLinks.install();
    }
  }

  static void theAddressFormIsReadAndTypedInByItsFullId() throws Exception {
    long id = HostLinks.openAddressSearch();
    check(id >= 0, "an address form view");
    equal("[createSearchAddressView(" + id + ")]", ViewCalls.calls().toString(), "opened");
    equal("Address", SearchAddressData.jniGetTitle(id), "title");
    equal("City", SearchAddressData.jniGetHint(id, 1), "hint");
    equal(null, SearchAddressData.jniGetHint(id, -1), "a negative field");
    equal(null, SearchAddressData.jniGetValue(id, 9), "a field the form does not have");
    equal(false, SearchAddressData.jniIsEnabled(id, 1), "city waits for the country");
    SearchAddressData.jniDidChangeFieldValue(id, 0, "Andorra");
    SearchAddressData.jniDidChangeFieldValue(id, 1, "Encamp");
    SearchAddressData.jniDidChangeFieldValue(id, 2, "Carrer Major");
    equal("field 0 Andorra;field 1 Encamp;field 2 Carrer Major;", HostLinks.events(), "typed through the natives");
    equal("Encamp", SearchAddressData.jniGetValue(id, 1), "kept by the form");
    equal(true, SearchAddressData.jniIsSearchButtonEnabled(id), "search possible");
    equal(1, SearchAddressData.jniGetItemsCount(id), "one result");
    equal("Carrer Major", SearchAddressData.jniGetText(id, 0), "the result");
    equal(null, SearchAddressData.jniGetText(id, 1), "item = count");
    equal(null, SearchAddressData.jniGetContentImage(id, 0, 8, 8), "no picture");
    SearchAddressData.jniDidTapItem(id, 5);
    SearchAddressData.jniDidTapItem(id, 0);
    SearchAddressData.jniDidTapField(id, 3);
    SearchAddressData.jniDidTapCountryButton(id);
    SearchAddressData.jniDidTapSearchButton(id);
    equal("item 0;tap field 3;country;search;", HostLinks.events(), "taps; a missing item reaches nobody");
    long otherHalf = (1L << 32) | id;
    equal(null, SearchAddressData.jniGetTitle(otherHalf), "same low half, other high half");
    SearchAddressData.jniDidTapSearchButton(otherHalf);
    equal("", HostLinks.events(), "nothing for another id");
    ViewCalls.clear();
    HostLinks.addressNotices();
    equal("[addressRequestFocus(" + id + ", 2), didChangeFieldState(" + id + ", 1), didChangeSearchButtonState(" + id
            + "), addressDidChangeFieldValue(" + id + ", 3), didUpdateCountryIcon(" + id + "), addressDidUpdateAllItems("
            + id + "), addressShowBusyIndicator(" + id + "), addressHideBusyIndicator(" + id
            + "), releaseSearchAddressActivity(" + id + ")]",
        ViewCalls.calls().toString(), "the form's notices");
    SearchAddressData.jniNotifyCloseView(id);
    equal("address closed;", HostLinks.events(), "Java closed it");
    HostLinks.releaseAddressSearch();
    equal(null, SearchAddressData.jniGetTitle(id), "released");
  }

  static void theSearchBarOpensAtOnceAndServesItsPopup() throws Exception {
    ScriptedHost.clearCalls();
    long id = HostLinks.openSearchBar(1);
    check(id >= 0, "a search bar view");
    equal("[createSearchBar(" + id + ")]", ViewCalls.calls().toString(), "opened by the proxy itself");
    equal("Search", SearchBarData.jniGetFilterHint(id), "hint");
    equal("Menu Map", SearchBarData.jniGetLeftButtonLabel(id) + " " + SearchBarData.jniGetRightButtonLabel(id),
        "buttons");
    equal(2, SearchBarData.jniGetPopupActionsCount(id), "two actions");
    equal("Along the route", SearchBarData.jniGetPopupActionLabel(id, 1), "an action");
    equal(null, SearchBarData.jniGetPopupActionLabel(id, 2), "index = count");
    SearchBarData.jniDidPushPopupAction(id, 2);
    SearchBarData.jniDidPushPopupAction(id, 0);
    SearchBarData.jniDidChangeFilterValue(id, "encamp");
    SearchBarData.jniDidTapFilter(id);
    SearchBarData.jniDidPushLeftButton(id);
    SearchBarData.jniDidPushRightButton(id);
    equal("popup 0 0;filter encamp;tap filter;left;right;", HostLinks.events(), "typed and pushed");
    equal("encamp", SearchBarData.jniGetFilterValue(id), "the filter kept");
    ViewCalls.clear();
    HostLinks.searchBarNotices();
    equal("[searchBarDidChangeFilterValue(" + id + "), hideSearchBar()]", ViewCalls.calls().toString(),
        "no busy indicator; hidden without an id");
    check(ScriptedHost.calls().toString().contains("onChangeSearchBarHintValue(" + id + ")"), "the hint through Native");
    HostLinks.releaseSearchBar();
    equal(null, SearchBarData.jniGetFilterHint(id), "released");
    long empty = HostLinks.openSearchBar(0);
    equal(0, SearchBarData.jniGetPopupActionsCount(empty), "a pop-up of no chapters");
    equal(null, SearchBarData.jniGetPopupActionLabel(empty, 0), "no action");
    HostLinks.releaseSearchBar();
  }

  public static void main(String[] argv) throws Exception {
    String root = System.getProperty("wayline.root");
    out = System.getProperty("wayline.out");
    new File(out).mkdirs();
    System.load(System.getProperty("wayline.library"));
    System.loadLibrary("wayline_testhost");
    check(HostGL.create(320, 240), "an off-screen GL context");
    Native.JNIHandleIntentURI("geo:0,0?q=before-the-engine");
    startEngine(root);
    HostLinks.install();
    test("a link before the UI is ready waits, then plans the route",
        ScreenLinkTests::aLinkBeforeTheUiIsReadyWaitsThenPlansTheRoute);
    test("web pages open only for web addresses and online",
        ScreenLinkTests::webPagesOpenOnlyForWebAddressesAndOnline);
    test("the About screen shows version, device and icon", ScreenLinkTests::theAboutScreenShowsVersionDeviceAndIcon);
    test("tool bars follow the top bar", ScreenLinkTests::toolBarsFollowTheTopBar);
    test("the address form is read and typed in by its full id",
        ScreenLinkTests::theAddressFormIsReadAndTypedInByItsFullId);
    test("the search bar opens at once and serves its pop-up",
        ScreenLinkTests::theSearchBarOpensAtOnceAndServesItsPopup);
    // (Last: it gives the engine its surface, and so a main map.)
    test("tool bars use the application's own search bar and settings",
        ScreenLinkTests::toolBarsUseTheApplicationsOwnSearchBarAndSettings);
    Native.JNIUninitializePlatform();
    finish();
  }
}
