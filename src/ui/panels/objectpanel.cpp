// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/objectpanel.h"

#include "card/bitmaplayer.h"
#include "card/cardids.h"
#include "panels/mappage.h"
#include "panels/linepage.h"
#include "panels/picturepage.h"
#include "panels/shapepage.h"
#include "panels/textpage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vellumo {

// Shows the tab that fits the selected object and, below it, the controls that pin the object's
// position. ShowLayer derives the page from the layer's tag, hides the other tabs and fills the
// pin controls from the layer. Clicks on the pin controls go the other way through FixChanged,
// which changes no object itself and only emits fixedPositionRequested. Tab order, the Page values
// and kPageHeights share one index, so they have to change together.
TObjectPanel::TObjectPanel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    mPages = new QTabWidget(this);
    mPages->setObjectName(QStringLiteral("objectPages"));
    // One page per kind, in the order of Page.
    mPages->addTab(new TPicturePage, QString());
    mTextPage = new TTextPage;
    mTextPage->setObjectName(QStringLiteral("pageText"));
    mPages->addTab(mTextPage, QString());
    mPages->addTab(new TLinePage, QString());
    mPages->addTab(new TShapePage, QString());
    mPages->addTab(new TMapPage, QString());
    layout->addWidget(mPages);

    auto *fixBox = new QGroupBox(this);
    auto *fixLayout = new QGridLayout(fixBox);
    mFixCheck = new QCheckBox(fixBox);
    mFixCheck->setObjectName(QStringLiteral("chkFixPosition"));
    mFixLeft = new QRadioButton(fixBox);
    mFixLeft->setObjectName(QStringLiteral("rbFixLeft"));
    mFixCenter = new QRadioButton(fixBox);
    mFixCenter->setObjectName(QStringLiteral("rbFixCenter"));
    mFixRight = new QRadioButton(fixBox);
    mFixRight->setObjectName(QStringLiteral("rbFixRight"));
    // With this preset, ticking the box before any object has been shown pinned asks for the
    // centre.
    mFixCenter->setChecked(true);
    fixLayout->addWidget(mFixCheck, 0, 0, 1, 3);
    int column = 0;
    for (QRadioButton *r : {mFixLeft, mFixCenter, mFixRight}) {
        r->setEnabled(false);
        fixLayout->addWidget(r, 1, column++);
        // The radios pin at once; they are enabled only while the box is checked.
        connect(r, &QRadioButton::clicked, this, &TObjectPanel::FixChanged);
    }
    // Reacts to clicked, which setChecked does not emit, so showing an object does not send out a
    // request to pin it.
    connect(mFixCheck, &QCheckBox::clicked, this, &TObjectPanel::FixChanged);
    layout->addWidget(fixBox);
    layout->addStretch(1);
}

void TObjectPanel::setEditor(TCardEditor *editor)
{
    mTextPage->setEditor(editor);
}

// Only the tag decides the page; the layer itself is not looked at. Rectangle and oval share the
// shape page, and a kind not listed here falls to the text page.
TObjectPanel::Page TObjectPanel::PageOfTag(int tag)
{
    switch (LayerKindOfId(tag)) {
    case TLayerKind::Picture:
        return PagePicture;
    case TLayerKind::Rectangle:
    case TLayerKind::Oval:
        return PageShape;
    case TLayerKind::Line:
        return PageLine;
    case TLayerKind::Map:
        return PageMap;
    default:
        return PageText;
    }
}

void TObjectPanel::ShowLayer(const TBitmapLayer *layer)
{
    // Without a layer the page is -1, which matches no tab index, so the loop below hides them
    // all.
    const int page = layer ? PageOfTag(layer->Tag()) : -1;
    for (int i = 0; i < mPages->count(); ++i)
        mPages->setTabVisible(i, i == page);
    if (page >= 0) {
        mPages->setCurrentIndex(page);
        // The height follows the shown page, so a short page does not keep the room of a tall one.
        mPages->setFixedHeight(kPageHeights[page]);
    }
    // The text page is given null for an object of another kind, so it is also told when its text
    // is no longer the selected object.
    mTextPage->ShowLayer(page == PageText ? layer : nullptr);
    ShowFixedPosition(layer ? FixedPositionOf(*layer) : TFixedPosition::None);
}

TObjectPanel::Page TObjectPanel::CurrentPage() const
{
    return static_cast<Page>(mPages->currentIndex());
}

TFixedPosition TObjectPanel::ShownFixedPosition() const
{
    // The box is asked first because a radio button stays checked while the object is free. With
    // the box ticked, anything other than left or right reads as centre.
    if (!mFixCheck->isChecked())
        return TFixedPosition::None;
    return mFixLeft->isChecked()    ? TFixedPosition::Left
           : mFixRight->isChecked() ? TFixedPosition::Right
                                    : TFixedPosition::Centre;
}

void TObjectPanel::ShowFixedPosition(TFixedPosition position)
{
    // Blocks the signals of all four controls until the method returns, so filling them reports
    // nothing.
    const QSignalBlocker b1(mFixCheck), b2(mFixLeft), b3(mFixCenter), b4(mFixRight);
    const bool fixed = position != TFixedPosition::None;
    mFixCheck->setChecked(fixed);
    // A free object keeps the last radio choice for the moment it is pinned again.
    if (fixed) {
        // Qt ignores unchecking the checked button of an exclusive group; checking another one
        // clears it. Going from centre to right, the first two calls change nothing and the third
        // moves the mark.
        mFixLeft->setChecked(position == TFixedPosition::Left);
        mFixCenter->setChecked(position == TFixedPosition::Centre);
        mFixRight->setChecked(position == TFixedPosition::Right);
    }
    for (QRadioButton *r : {mFixLeft, mFixCenter, mFixRight})
        r->setEnabled(fixed);
}

// Runs for the box and the radio buttons alike. Clearing the box gives None, which disables the
// radio buttons and is emitted as the request to free the object.
void TObjectPanel::FixChanged()
{
    const TFixedPosition position = ShownFixedPosition();
    for (QRadioButton *r : {mFixLeft, mFixCenter, mFixRight})
        r->setEnabled(position != TFixedPosition::None);
    Q_EMIT fixedPositionRequested(position);
}

} // namespace vellumo
