// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/objectpagebase.h"

#include "card/bitmaplayer.h"
#include "card/carddocument.h"
#include "card/pagebc.h"
#include "editing/cardeditor.h"
#include "panels/kdspinedit.h"

#include <QEvent>
#include <QScopedValueRollback>
#include <QSlider>

namespace vellumo {

// Keeps a property page tied to one layer of the card without holding a pointer to it. ShowLayer
// stores the layer's page and tag, and Layer() looks it up again in the editor's document whenever
// it is needed. Edits go out through the editor's ChangeLayer, and its changed signal comes back
// to CardChanged, which calls the derived page's Load. UpdateSelection is set around both
// directions so that they do not set each other off.
TObjectPageBase::TObjectPageBase(QWidget *parent) : QWidget(parent) {}

void TObjectPageBase::setEditor(TCardEditor *editor)
{
    // Without this the page would go on refilling itself from the previous editor's changes.
    if (mEditor)
        disconnect(mEditor, nullptr, this, nullptr);
    mEditor = editor;
    if (mEditor)
        connect(mEditor, &TCardEditor::changed, this, &TObjectPageBase::CardChanged);
}

TBitmapLayer *TObjectPageBase::Layer() const
{
    // A page of -1 means that no object is shown. Otherwise page 1 asks for Side(true) and page 0
    // for Side(false).
    if (!mEditor || mPage < 0)
        return nullptr;
    TPageBC *side = mEditor->Document().Side(mPage == 1);
    return side ? side->Layers().FindByTag(mTag) : nullptr;
}

void TObjectPageBase::ShowLayer(TBitmapLayer *layer)
{
    if (!layer || !mEditor || !Accepts(*layer)) {
        // Forgetting the page and tag makes Layer() return null, which stops later writes from the
        // controls. The controls themselves keep their last values.
        mPage = -1;
        mTag = 0;
        return;
    }
    mPage = mEditor->PageOf(layer);
    mTag = layer->Tag();
    const QScopedValueRollback guard(UpdateSelection, true);
    Load(*layer);
}

void TObjectPageBase::CardChanged(const TCardChange &change)
{
    // A change made by this page arrives with the guard set and is skipped, so a slider being
    // dragged is not reset from the layer.
    if (UpdateSelection || change.tag != mTag || change.page != mPage)
        return;
    if (change.what != TCardChange::What::LayerProperties && change.what != TCardChange::What::LayerGeometry)
        return;
    if (TBitmapLayer *layer = Layer()) {
        const QScopedValueRollback guard(UpdateSelection, true);
        Load(*layer);
    }
}

QSlider *TObjectPageBase::MakeOpacityBar(const char *name)
{
    auto *bar = new QSlider(Qt::Horizontal, this);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(0, 255);
    // Set before valueChanged is connected, so the starting value reaches no layer.
    bar->setValue(255);
    bar->setPageStep(16);
    // Only a drag of the handle is bracketed; arrow keys move the bar without sliderPressed, so
    // those changes go to ChangeLayer outside this gesture.
    connect(bar, &QSlider::sliderPressed, this, [this] {
        if (mEditor)
            mEditor->BeginGesture();
    });
    connect(bar, &QSlider::sliderReleased, this, [this] {
        if (mEditor)
            mEditor->EndGesture();
    });
    connect(bar, &QSlider::valueChanged, this, [this](int value) {
        TBitmapLayer *layer = Layer();
        if (UpdateSelection || !layer || !mEditor)
            return;
        const QScopedValueRollback guard(UpdateSelection, true);
        mEditor->ChangeLayer(layer, [value](TBitmapLayer &l) { l.setMasterAlpha(value); });
    });
    return bar;
}

void TObjectPageBase::BracketSteps(TKdSpinEditBase *edit)
{
    // Stepping starts with the press on a button; the release ends the gesture and writes its record.
    class Filter : public QObject
    {
    public:
        Filter(TObjectPageBase *page, QObject *parent) : QObject(parent), mPage(page) {}
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (TCardEditor *editor = mPage->Editor()) {
                // mDown keeps begin and end paired: if a second mouse button goes down during the
                // hold, it begins nothing, and once the first release has ended the gesture the
                // other release is ignored.
                if (event->type() == QEvent::MouseButtonPress && !mDown) {
                    mDown = true;
                    editor->BeginGesture();
                } else if (event->type() == QEvent::MouseButtonRelease && mDown) {
                    mDown = false;
                    editor->EndGesture();
                }
            }
            // The base returns false, so the spin edit still receives the event and does its
            // stepping.
            return QObject::eventFilter(watched, event);
        }

    private:
        TObjectPageBase *mPage;
        bool mDown = false;
    };
    // The spin edit is the filter's parent and deletes it along with itself.
    edit->installEventFilter(new Filter(this, edit));
}

} // namespace vellumo
