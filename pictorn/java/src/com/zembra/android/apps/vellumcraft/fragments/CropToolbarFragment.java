package com.zembra.android.apps.vellumcraft.fragments;

/** The crop tool bar; the engine reads only its aspect-ratio switch. */
public class CropToolbarFragment {
  public static boolean IS_ASPECT_RATIO_SUPPORT_ENABLED = true;
}
