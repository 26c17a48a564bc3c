// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "card/bitmaplayer.h"

#include <QImage>

namespace vellumo {

// Whether a layer is drawn for the editor or for a saved image; kept with the layer, nothing drawn
// depends on it.
enum TRepaintMode
{
    rmDesign,
    rmSaveImage
};

// The program's own base of every card object: a positioned bitmap that can be turned by Angle and
// stretched by Sx, Sy, and that knows whether it is selected. A new layer is hit only where its
// pixels are not fully transparent.
class TKdBitmapLayer : public TBitmapLayer
{
public:
    // Loads the corner marker from the program folder (Resources/Images/Marker2.png); without that file
    // the marker stays empty.
    TKdBitmapLayer();
    ~TKdBitmapLayer() override;

    // Turns the bitmap by Angle degrees (counter-clockwise on screen) about its centre. The bitmap becomes
    // the bounding box of the turned image, transparent outside it; the location takes that box's size
    // times (Sx, Sy) and keeps its centre. Each call turns the current bitmap again, so callers put the
    // unturned image back first.
    virtual void RepaintBitmap();

    // Copies another layer's attributes; the base copies nothing.
    virtual void CopyFrom(TBitmapLayer *layer, bool flag);

    // A selected layer shows the move cursor; the view draws its frame and the corner markers.
    bool Selected() const { return mSelected; }
    void setSelected(bool selected);

    // Small picture the view centres on each corner of a selected layer; empty when the file is missing.
    const QImage &Marker() const { return mMarker; }

    // Degrees, applied by RepaintBitmap.
    int Angle() const { return mAngle; }
    void setAngle(int angle) { mAngle = angle; }

    TRepaintMode RepaintMode() const { return mRepaintMode; }
    void setRepaintMode(TRepaintMode mode) { mRepaintMode = mode; }

    // Horizontal and vertical scale applied by RepaintBitmap.
    double Sx() const { return mSx; }
    void setSx(double sx) { mSx = sx; }
    double Sy() const { return mSy; }
    void setSy(double sy) { mSy = sy; }

    // Earlier sizes, kept for callers that resize the layer.
    int OldOriginalW = 0;
    int OldOriginalH = 0;
    int OldW = 0;
    int OldH = 0;

private:
    bool mSelected = false;
    QImage mMarker;
    int mAngle = 0;
    TRepaintMode mRepaintMode = rmDesign;
    double mSx = 1;
    double mSy = 1;
};

} // namespace vellumo
