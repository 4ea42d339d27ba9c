package com.tarsel.terra5.mvc;

/**
 * What a list screen reads of its native model and reports to it: every
 * native takes the view id the screen was opened with first.
 */
public final class UIGenericViewData {
  private UIGenericViewData() {}

  public static native String JNIGetTitle(long id);
  public static native int JNIGetStyleType(long id);
  public static native int JNIGetViewPosition(long id);
  public static native boolean JNIIsExpandable(long id);
  public static native boolean JNIIsGrid(long id);
  public static native int JNIGetChaptersCount(long id);
  public static native int JNIGetKeyboardType(long id);
  public static native boolean JNISupportFastScroll(long id);
  public static native boolean JNIIsFastScrollEnabled(long id);
  public static native boolean JNISupportsFiltering(long id);
  public static native boolean JNIDimListWhenFiltering(long id);
  public static native String JNIGetFilterHint(long id);
  public static native String JNIGetFilter(long id);
  public static native int JNIGetFilterBarButtonsCount(long id);
  public static native String JNIGetFilterBarButtonLabel(long id, int index);
  public static native String JNIGetNoDataSimpleText(long id);
  public static native String JNIGetNoDataDetailedText(long id);
  public static native byte[] JNIGetNoDataSectionImage(long id, int width, int height);

  public static native int JNIGetItemsCount(long id, int ch);
  public static native String JNIGetChapterTitle(long id, int ch);
  public static native int JNIGetChapterType(long id, int ch);
  public static native boolean JNIIsChapterExpanded(long id, int ch);
  public static native int JNIGetChapterItemSize(long id, int ch);
  public static native boolean JNIHasSimpleText(long id, int ch);
  public static native boolean JNIHasDetailedText(long id, int ch);
  public static native boolean JNIHasSimpleStatusText(long id, int ch);
  public static native boolean JNIHasDetailedStatusText(long id, int ch);
  public static native boolean JNIHasContentImage(long id, int ch);
  public static native boolean JNIHasStatusImage(long id, int ch);
  public static native boolean JNIHasProgress(long id, int ch);
  public static native float JNIGetContentImageAspectRatio(long id, int ch);

  public static native String JNIGetSimpleText(long id, int ch, int it);
  public static native String JNIGetDetailedText(long id, int ch, int it);
  public static native String JNIGetSimpleStatusText(long id, int ch, int it);
  public static native String JNIGetDetailedStatusText(long id, int ch, int it);
  public static native boolean JNIAllowSimpleTextWrapping(long id, int ch, int it);
  public static native boolean JNIAllowDetailedTextWrapping(long id, int ch, int it);
  public static native boolean JNIHasRichText(long id, int ch, int it);
  public static native int JNIGetItemStyle(long id, int ch, int it);
  public static native boolean JNIIsChecked(long id, int ch, int it);
  public static native boolean JNIIsEnabled(long id, int ch, int it);
  public static native boolean JNIShowSelectionWhenPressed(long id, int ch, int it);
  public static native boolean JNIItemHasProgress(long id, int ch, int it);
  public static native float JNIGetProgressValue(long id, int ch, int it);
  public static native int JNIGetItemActionsCount(long id, int ch, int it);
  public static native int JNIGetItemActionId(long id, int ch, int it, int action);
  public static native String JNIGetItemActionLabel(long id, int ch, int it, int action);
  public static native byte[] JNIGetContentImage(long id, int ch, int it, int width, int height);
  public static native byte[] JNIGetStatusImage(long id, int ch, int it, int width, int height);

  public static native boolean JNIHasButtons(long id, int bar);
  public static native int JNIGetButtonsCount(long id, int bar);
  public static native boolean JNIHasUniqueButtonSelection(long id, int bar);
  public static native int JNIGetUniqueButtonSelectionIndex(long id, int bar);
  public static native String JNIGetButtonLabel(long id, int bar, int button);
  public static native byte[] JNIGetButtonIcon(long id, int bar, int button, int width, int height);
  public static native boolean JNIIsButtonEnabled(long id, int bar, int button);
  public static native boolean JNIIsButtonSelected(long id, int bar, int button);

  public static native void JNIOnTap(long id, int ch, int it);
  public static native void JNIDidChooseAction(long id, int ch, int it, int action);
  public static native void JNIOnPushButton(long id, int bar, int button);
  public static native void JNIOnPushFilterBarButton(long id, int index);
  public static native void JNIOnPushKeyboardSubmitButton(long id);
  public static native void JNIDidChangeFilterValue(long id, String text);
  public static native int JNIOnChangeFastScrollValue(long id, String text);
  public static native void jniNotifyCloseView(long id);
  public static native boolean jniOnHardwareButtonPressed(long id, int button);
  public static native void JNIReleaseMVC(long id);

  // The location details' header.
  public static native String JNIGetHeaderSimpleText(long id);
  public static native int JNIGetHeaderDetailedTextLinesCount(long id);
  public static native String JNIGetHeaderDetailedTextLine(long id, int index);
  public static native byte[] JNIGetHeaderContentImage(long id, int width, int height);
  public static native byte[] JNIGetHeaderStatusImage(long id, int width, int height);
  public static native void JNIDidTapHeaderStatusImage(long id);

  // The settings rows' values.
  public static native int JNIGetStatusValueType(long id, int ch, int it);
  public static native int JNIGetViewStatusValueAsInt(long id, int ch, int it);
  public static native boolean JNIGetViewStatusValueAsBoolean(long id, int ch, int it);
  public static native String JNIGetViewStatusValueAsString(long id, int ch, int it);
  public static native boolean JNIIsBounded(long id, int ch, int it);
  public static native int JNIGetLowerBoundValueAsInt(long id, int ch, int it);
  public static native int JNIGetUpperBoundValueAsInt(long id, int ch, int it);
  public static native void JNIOnViewStatusIntegerValueChanged(long id, int ch, int it, int value);
  public static native void JNIOnViewStatusBooleanValueChanged(long id, int ch, int it, boolean value);
  public static native void JNIOnViewStatusStringValueChanged(long id, int ch, int it, String value);

  // The directions screen.
  public static native String JNIGetFieldHint(long id, int field);
  public static native String JNIGetFieldText(long id, int field);
  public static native int JNIGetFieldForCurrentLocation(long id);
  public static native int JNIGetFocusedField(long id);
  public static native String JNIGetCurrentLocationText(long id);
  public static native boolean JNIHasSwitchButton(long id);
  public static native int JNIGetSwitchButtonState(long id);
  public static native byte[] JNIGetSwitchButtonIconForState(long id, boolean state, int width, int height);
  public static native byte[] JNIGetSwitchFieldsButtonIcon(long id, int width, int height);
  public static native void JNIOnPushSwitchFieldsButton(long id);
  public static native void JNIOnPushSwitchButton(long id);
  public static native void JNIOnFocusField(long id, int field);
  public static native void JNIOnChangeFieldValue(long id, int field, String text);
}
