package com.zembra.android.apps.vellumcraft.renderer;

import android.graphics.Bitmap;

/** One look with its thumbnail, as getLooks returns it. */
public class Look {
  public final Bitmap thumbnail;
  public final String name;
  public final int color;
  public final int firstId;
  public final int secondId;

  public Look(Bitmap thumbnail, String name, int color, int firstId, int secondId) {
    this.thumbnail = thumbnail;
    this.name = name;
    this.color = color;
    this.firstId = firstId;
    this.secondId = secondId;
  }
}
