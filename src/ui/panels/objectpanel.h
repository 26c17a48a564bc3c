// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "card/fixedposition.h"

#include <QWidget>

class QCheckBox;
class QRadioButton;
class QTabWidget;

namespace vellumo {

class TBitmapLayer;
class TCardEditor;
class TTextPage;

// The "Объект" tab: one page per kind of object (picture, text, line, shape, map), of which only the
// selected object's is shown, and the fixed-position box under them. Filled from the selection without
// reporting anything; the user's choices are reported as requests.
class TObjectPanel : public QWidget
{
    Q_OBJECT

public:
    // The pages in their order.
    enum Page
    {
        PagePicture,
        PageText,
        PageLine,
        PageShape,
        PageMap,
    };
    // Height of the page control while it shows a page (picture, text, line, shape, map).
    static constexpr int kPageHeights[] = {345, 374, 310, 300, 345};

    explicit TObjectPanel(QWidget *parent = nullptr);

    // The editor the pages write through.
    void setEditor(TCardEditor *editor);
    TTextPage *TextPage() const { return mTextPage; }

    // The page that shows an object of this id.
    static Page PageOfTag(int tag);

    // Shows the object's page and its fixed position; none hides every page.
    void ShowLayer(const TBitmapLayer *layer);
    Page CurrentPage() const;
    TFixedPosition ShownFixedPosition() const;

Q_SIGNALS:
    // The user pinned the object at a position or freed it.
    void fixedPositionRequested(TFixedPosition position);

private:
    void ShowFixedPosition(TFixedPosition position);
    void FixChanged();

    QTabWidget *mPages;
    TTextPage *mTextPage = nullptr;
    QCheckBox *mFixCheck;
    QRadioButton *mFixLeft;
    QRadioButton *mFixCenter;
    QRadioButton *mFixRight;
};

} // namespace vellumo
