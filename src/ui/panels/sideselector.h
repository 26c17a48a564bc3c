// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QMetaObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace vellumo {

class TCardDocument;
class TPageBC;

// The size of a thumbnail of a card widthMm x heightMm: the card's proportions fitted into
// `landscapeBox` for a landscape card (height less than width), else into 40 x 60.
QSize FitThumbnail(int widthMm, int heightMm, QSize landscapeBox);
// The side with its objects (the grid left out), drawn into an image of `size`.
QImage PaintThumbnail(const TPageBC &side, QSize size);
// The status bar's card size: "90 x 50 мм", or in inches rounded to two decimals ("3.54 x 1.97 дюйма").
QString CardSizeStatus(int widthMm, int heightMm, bool inches);

// The side area at the top of the right-hand panel. A one-sided card offers to create a reverse
// ("spnlCreateBC"); a two-sided card shows both sides as thumbnails ("spnlBCSides") with the shown side
// highlighted, a dark cover over the other and a delete button on the shown one. Thumbnails follow the
// card: every change of a side restarts a 100 ms timer, and when it fires the shown side's thumbnail is
// drawn again.
//
// The selector changes nothing itself: it asks, through its signals, for a side to be created, shown or
// deleted.
class TSideSelector : public QWidget
{
    Q_OBJECT

public:
    explicit TSideSelector(QWidget *parent = nullptr);
    ~TSideSelector() override;

    // The card whose sides are shown; its sides' changes are followed.
    void setDocument(TCardDocument *document);
    // The page the editor shows (0 face, 1 reverse).
    void setShownPage(int page);
    int ShownPage() const { return mShownPage; }

    // After sides were created, deleted or rebuilt: shows the part for one or two sides, follows the
    // side objects and draws both thumbnails again.
    void Refresh();
    // Draws the thumbnail of a page again (the shown page for -1).
    void SetBCSideButton(int page = -1);
    // A side changed: (re)starts the timer, unless the grid is being laid.
    void ChangeBCSwitchButton();
    // The timer's work: the shown side's thumbnail is drawn again.
    void tmBCSwitchButtonTimer();
    bool RefreshPending() const;
    // While set, side changes leave the thumbnails alone (the grid being laid is no change of the card).
    void setGridLoad(bool on) { mGridLoad = on; }

    QSize ThumbnailSize() const { return mThumbSize; }
    QImage Thumbnail(int page) const { return page == 1 ? mReverseThumb : mFaceThumb; }

    static constexpr int kSwitchDelayMs = 100;
    static constexpr QSize kLandscapeBox{100, 60};

Q_SIGNALS:
    void createReverseRequested();
    // record: a click on a side's caption or cover (true), or a press on its highlight frame (false).
    void showRequested(int page, bool record);
    void deleteRequested(int page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Follow(TPageBC *side, QMetaObject::Connection &canvas, QMetaObject::Connection &layers);
    void Relayout();
    void ShowThumbnail(int page);
    void UpdateHighlight();

    QPointer<TCardDocument> mDoc;
    QPointer<TPageBC> mFollowedBack;
    QMetaObject::Connection mFaceCanvas, mFaceLayers, mBackCanvas, mBackLayers;
    int mShownPage = 0;
    bool mGridLoad = false;
    bool mLandscape = true;
    QSize mThumbSize;
    QImage mFaceThumb;
    QImage mReverseThumb;
    QTimer *mTimer = nullptr;

    QWidget *mCreatePanel = nullptr; // spnlCreateBC
    QLabel *mOneSided = nullptr;
    QPushButton *mCreateButton = nullptr;
    QWidget *mSidesPanel = nullptr; // spnlBCSides
    struct Parts
    {
        QFrame *highlight = nullptr; // rtBCFace
        QFrame *frame = nullptr;     // rtBCFaceFrame
        QLabel *thumb = nullptr;     // BCFace
        QLabel *dark = nullptr;      // imgBCFaceDark
        QLabel *caption = nullptr;   // lblBCFront
        QToolButton *cancel = nullptr;
    };
    Parts mParts[2];
};

} // namespace vellumo
