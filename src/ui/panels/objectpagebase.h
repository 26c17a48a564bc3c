// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QAbstractSlider;
class QSlider;

namespace vellumo {

class TBitmapLayer;
class TCardEditor;
class TKdSpinEditBase;
struct TCardChange;

// What the picture, line and shape pages share: the editor they write through, the object they show
// (kept by page and id, so that an object rebuilt by undo is found again), the refill from the editor's
// typed changes, and the gestures of the opacity bar and the up-down buttons (one record each).
class TObjectPageBase : public QWidget
{
    Q_OBJECT

public:
    explicit TObjectPageBase(QWidget *parent = nullptr);

    void setEditor(TCardEditor *editor);
    TCardEditor *Editor() const { return mEditor; }

    // Shows the object when it is of the page's kind; anything else (or none) leaves the page empty.
    void ShowLayer(TBitmapLayer *layer);
    // The object the page shows, or null.
    TBitmapLayer *Layer() const;

protected:
    // Whether the page shows this kind of object.
    virtual bool Accepts(const TBitmapLayer &layer) const = 0;
    // Fills the controls from the object, without reporting anything.
    virtual void Load(TBitmapLayer &layer) = 0;

    // An opacity bar: 0 to 255, the object's master alpha follows it while it moves; pressing and
    // releasing it is one record.
    QSlider *MakeOpacityBar(const char *name);
    // Pressing and releasing the up-down buttons of a spin edit is one gesture, so a held button gives
    // one record.
    void BracketSteps(TKdSpinEditBase *edit);

    // The re-entrancy guard: true while the page fills itself from the object and while it writes into it,
    // so that neither starts the other.
    bool UpdateSelection = false;

private:
    void CardChanged(const TCardChange &change);

    TCardEditor *mEditor = nullptr;
    int mPage = -1;
    int mTag = 0;
};

} // namespace vellumo
