// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "card/bcbackground.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QSlider;
class QTimer;

namespace vellumo {

class AppSettings;
class TCardEditor;
struct RenderContext;

// "Яркость и контраст": brightness, contrast, saturation and transparency of the picture kind a side's
// background shows, with that kind's two flips. With the preview on, the side shows the values while
// the slider still moves, without recording them: the changes of one turn of the event loop (a drag's
// mouse moves, a key held down) give one repaint, in the next turn. The caller ends the dialog with Apply (one record) or
// Cancel (the side as it was, nothing recorded).
class TFormContrast : public QDialog
{
    Q_OBJECT

public:
    // For the picture kind of the page's background (texture, ready picture, own picture). The kind's
    // values and flips are kept for a cancel. "PreviewBCS" is read from and stored into `settings`, the
    // user's own settings when none are given.
    TFormContrast(TCardEditor &editor, int page, AppSettings *settings = nullptr, QWidget *parent = nullptr);
    ~TFormContrast() override;

    // The picture kind being adjusted; the dialog changes nothing when the side shows no picture.
    TFillMode Kind() const { return mKind; }
    // The values being edited and those the dialog started with.
    TBCS BCS() const { return mBCS; }
    TBCS OldBCS() const { return mOldBCS; }
    bool PreviewOn() const;

    // "Применить": the values and both flips go into the background, the side is repainted, and one
    // history record (asSideChange 0) follows.
    void Apply();
    // "Отмена": the kept values and flips go back into the background and the side is repainted;
    // nothing is recorded.
    void Cancel();

    // Runs a pending preview now instead of when its timer fires.
    void FlushPreview();
    QTimer *PreviewTimer() const { return mTimer; }

    // The preview timer only gathers the changes of one turn of the event loop: a repaint of the side
    // takes a few milliseconds, so waiting for the slider to rest would only keep the user waiting.
    static constexpr int kPreviewDelayMs = 0;

private:
    void SliderMoved();
    void FlipClicked();
    void PreviewToggled(bool on);
    void ResetClicked();
    void TimerFired();
    // Writes the values and flips into the page's background without a record.
    void WritePreview(const TBCS &bcs, bool flipH, bool flipV);
    void StorePreviewSetting();
    void ShowValues();

    TCardEditor &mEditor;
    int mPage = 0;
    TFillMode mKind = bgSolid;
    TBCS mBCS;
    TBCS mOldBCS;
    bool mOldFlipH = false;
    bool mOldFlipV = false;
    // Set once Apply or Cancel ran: the dialog has said its last word.
    bool mFinished = false;

    AppSettings *mSettings = nullptr;
    std::unique_ptr<AppSettings> mOwnSettings;
    // Keeps the decoded background picture between the repaints of the preview.
    std::unique_ptr<RenderContext> mContext;

    QSlider *mSliders[4] = {};
    QLabel *mValues[4] = {};
    QCheckBox *mFlipH = nullptr;
    QCheckBox *mFlipV = nullptr;
    QCheckBox *mPreview = nullptr;
    QTimer *mTimer = nullptr;
};

} // namespace vellumo
