// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/sideselector.h"

#include "card/carddocument.h"
#include "card/pagebc.h"
#include "card/siderenderer.h"
#include "i18n/captions.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vellumo {

// Shows the card's front and reverse as two clickable thumbnails, or an offer to create the
// reverse while there is none. Refresh is the full path: it follows the document's sides, works
// out the thumbnail size, paints both sides and lays the parts out. Smaller edits take a delayed
// path, where a change on a followed side starts a timer and its timeout repaints the shown side
// only. Clicks never switch or delete a side here; they leave as signals, and the highlight moves
// when setShownPage is called.
QSize FitThumbnail(int widthMm, int heightMm, QSize landscapeBox)
{
    // At least 1, so that an empty size cannot cause a division by zero below.
    const int w = std::max(widthMm, 1);
    const int h = std::max(heightMm, 1);
    // A square card counts as portrait: 50 x 50 gets the 40 x 60 box and comes out as 40 x 40.
    const QSize box = h < w ? landscapeBox : QSize(40, 60);
    // Whichever side of the box the card meets first decides the scale.
    if (qint64(w) * box.height() >= qint64(h) * box.width())
        return {box.width(), std::max(1, int(std::lround(double(box.width()) * h / w)))};
    // The height fills the box here: for a 50 x 90 card, 50 * 60 = 3000 is less than 90 * 40 =
    // 3600, so the result is 33 x 60, from 60 * 50 / 90 = 33.3.
    return {std::max(1, int(std::lround(double(box.height()) * w / h))), box.height()};
}

// The side keeps drawing in its own canvas coordinates and the painter shrinks them. With an empty
// canvas the result is a plain white image, which also avoids dividing by zero in the scale.
QImage PaintThumbnail(const TPageBC &side, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const QSize canvas = side.CanvasSize();
    if (canvas.isEmpty() || size.isEmpty())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Each axis has its own factor, because the thumbnail's sides were rounded to whole pixels and
    // may not match the canvas ratio exactly.
    painter.scale(double(size.width()) / canvas.width(), double(size.height()) / canvas.height());
    SidePaintOptions options;
    options.includeGrid = false;
    DrawSide(painter, side, options);
    return image;
}

QString CardSizeStatus(int widthMm, int heightMm, bool inches)
{
    if (!inches)
        return QStringLiteral("%1 x %2 %3").arg(widthMm).arg(heightMm).arg(Tr(TCaption::CAPTION_MM));
    // Rounds to hundredths and drops trailing zeros: 90 mm gives 3.54, 50 mm gives 1.97 and 89 mm
    // gives 3.5.
    const auto inch = [](int mm) { return QString::number(std::round(mm / 25.4 * 100) / 100); };
    return QStringLiteral("%1 x %2 %3").arg(inch(widthMm), inch(heightMm), Tr(TCaption::CAPTION_INCH));
}

namespace {

// A small red cross on a white disc: the delete button of the shown side.
QIcon CrossIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.setBrush(Qt::white);
    // The half-pixel offset centres the 1-pixel outline on pixels, so the disc fills the 16 x 16
    // icon without being cut off.
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    p.setPen(QPen(QColor(200, 30, 30), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 5), QPointF(11, 11));
    p.drawLine(QPointF(11, 5), QPointF(5, 11));
    return QIcon(pixmap);
}

} // namespace

TSideSelector::TSideSelector(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sideSelector"));
    mTimer = new QTimer(this);
    mTimer->setObjectName(QStringLiteral("tmBCSwitchButton"));
    // Fires once per start; starting it again while it runs begins the wait anew.
    mTimer->setSingleShot(true);
    mTimer->setInterval(kSwitchDelayMs);
    connect(mTimer, &QTimer::timeout, this, &TSideSelector::tmBCSwitchButtonTimer);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 1, 0, 1);
    layout->setSpacing(0);

    mCreatePanel = new QFrame(this);
    mCreatePanel->setObjectName(QStringLiteral("spnlCreateBC"));
    auto *createLayout = new QVBoxLayout(mCreatePanel);
    createLayout->setContentsMargins(6, 6, 6, 6);
    mOneSided = new QLabel(mCreatePanel);
    mOneSided->setObjectName(QStringLiteral("lblOneSided"));
    mOneSided->setAlignment(Qt::AlignCenter);
    mCreateButton = new QPushButton(mCreatePanel);
    mCreateButton->setObjectName(QStringLiteral("sSpeedButton9"));
    connect(mCreateButton, &QPushButton::clicked, this, &TSideSelector::createReverseRequested);
    createLayout->addWidget(mOneSided);
    createLayout->addWidget(mCreateButton);
    layout->addWidget(mCreatePanel);

    mSidesPanel = new QWidget(this);
    mSidesPanel->setObjectName(QStringLiteral("spnlBCSides"));
    layout->addWidget(mSidesPanel);

    // The names follow the order of parts[] in the loop below; the two lists must be changed
    // together.
    static const char *const kNames[2][6] = {
        {"rtBCFace", "rtBCFaceFrame", "BCFace", "imgBCFaceDark", "lblBCFront", "BCFaceCancel"},
        {"rtBCReverse", "rtBCReverseFrame", "BCReverse", "imgBCReverseDark", "lblBCReverse",
         "BCReverseCancel"},
    };
    for (int page = 0; page < 2; ++page) {
        Parts &p = mParts[page];
        // Siblings stack in order of creation, so the dark cover made after the thumbnail lies
        // over it.
        p.highlight = new QFrame(mSidesPanel);
        p.highlight->setAutoFillBackground(true);
        QPalette palette = p.highlight->palette();
        palette.setColor(QPalette::Window, QColor(120, 170, 230));
        p.highlight->setPalette(palette);
        p.frame = new QFrame(mSidesPanel);
        p.frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        p.frame->setLineWidth(1);
        p.thumb = new QLabel(mSidesPanel);
        p.dark = new QLabel(mSidesPanel);
        p.caption = new QLabel(mSidesPanel);
        p.caption->setAlignment(Qt::AlignCenter);
        p.cancel = new QToolButton(mSidesPanel);
        p.cancel->setIcon(CrossIcon());
        p.cancel->setIconSize(QSize(16, 16));
        p.cancel->setAutoRaise(true);
        p.cancel->resize(18, 18);
        QWidget *const parts[] = {p.highlight, p.frame, p.thumb, p.dark, p.caption, p.cancel};
        for (int i = 0; i < 6; ++i)
            parts[i]->setObjectName(QString::fromLatin1(kNames[page][i]));
        // Frames and labels have no click signal, so their mouse presses are caught in
        // eventFilter.
        for (QWidget *w : {static_cast<QWidget *>(p.highlight), static_cast<QWidget *>(p.dark),
                           static_cast<QWidget *>(p.caption)})
            w->installEventFilter(this);
        connect(p.cancel, &QToolButton::clicked, this, [this, page] { Q_EMIT deleteRequested(page); });
        // The button sinks one pixel while it is held.
        connect(p.cancel, &QToolButton::pressed, p.cancel,
                [b = p.cancel] { b->move(b->pos() + QPoint(1, 1)); });
        connect(p.cancel, &QToolButton::released, p.cancel,
                [b = p.cancel] { b->move(b->pos() - QPoint(1, 1)); });
    }
    mSidesPanel->hide();
    // Gives Relayout a usable size before a document is set.
    mThumbSize = FitThumbnail(90, 50, kLandscapeBox);
    Relayout();
}

TSideSelector::~TSideSelector() = default;

void TSideSelector::setDocument(TCardDocument *document)
{
    // Drops all connections from the old document to this widget, so its later changes no longer
    // cause a refresh.
    if (mDoc)
        disconnect(mDoc, nullptr, this, nullptr);
    mDoc = document;
    if (mDoc)
        connect(mDoc, &TCardDocument::sidesChanged, this, &TSideSelector::Refresh);
    Refresh();
}

void TSideSelector::setShownPage(int page)
{
    // Any number but 1 means the front. Only the marking changes; no thumbnail is painted and no
    // signal is sent.
    mShownPage = page == 1 ? 1 : 0;
    UpdateHighlight();
}

// Moves one pair of connections to the given side and stores the new handles in the caller's
// fields. The old pair goes first, otherwise each Refresh would add another and one edit would be
// reported several times. A null side just ends the following.
void TSideSelector::Follow(TPageBC *side, QMetaObject::Connection &canvas, QMetaObject::Connection &layers)
{
    disconnect(canvas);
    disconnect(layers);
    if (!side)
        return;
    canvas = connect(side, &TPageBC::canvasChanged, this, &TSideSelector::ChangeBCSwitchButton);
    layers = connect(&side->Layers(), &TLayerCollection::changed, this, &TSideSelector::ChangeBCSwitchButton);
}

void TSideSelector::Refresh()
{
    // A pending repaint is pointless here, since both sides are painted below when they are shown.
    mTimer->stop();
    const bool twoSided = mDoc && mDoc->Imagb();
    if (mDoc) {
        Follow(&mDoc->Imaga(), mFaceCanvas, mFaceLayers);
        Follow(mDoc->Imagb(), mBackCanvas, mBackLayers);
        mLandscape = mDoc->CardA().CardH < mDoc->CardA().CardW;
        // Must come before SetBCSideButton, which paints at this size.
        mThumbSize = FitThumbnail(mDoc->CardA().CardW, mDoc->CardA().CardH, kLandscapeBox);
    }
    if (!twoSided) {
        // Without a reverse the front is the only side that can be shown, and the old reverse
        // image must not reappear later.
        mShownPage = 0;
        mReverseThumb = QImage();
        mParts[1].thumb->clear();
    }
    mCreatePanel->setVisible(!twoSided);
    mSidesPanel->setVisible(twoSided);
    if (twoSided) {
        SetBCSideButton(0);
        SetBCSideButton(1);
    }
    Relayout();
}

void TSideSelector::SetBCSideButton(int page)
{
    // A negative page stands for the side shown at present.
    if (page < 0)
        page = mShownPage;
    const TPageBC *side = mDoc ? mDoc->Side(page == 1) : nullptr;
    if (!side)
        return;
    (page == 1 ? mReverseThumb : mFaceThumb) = PaintThumbnail(*side, mThumbSize);
    ShowThumbnail(page);
}

void TSideSelector::ShowThumbnail(int page)
{
    mParts[page].thumb->setPixmap(QPixmap::fromImage(Thumbnail(page)));
}

// Start restarts a running timer, so a burst of edits leads to one repaint, kSwitchDelayMs after
// the last. Nothing is scheduled while mGridLoad is set or the thumbnails are hidden.
void TSideSelector::ChangeBCSwitchButton()
{
    if (mGridLoad || !mSidesPanel->isVisibleTo(this))
        return;
    mTimer->start();
}

bool TSideSelector::RefreshPending() const
{
    return mTimer->isActive();
}

void TSideSelector::tmBCSwitchButtonTimer()
{
    mTimer->stop();
    // The reverse may have gone by now, so both are tested again.
    if (mDoc && mDoc->Imagb())
        SetBCSideButton(mShownPage);
}

void TSideSelector::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

void TSideSelector::Relayout()
{
    const bool landscape = mLandscape;
    const int height = mThumbSize.height() + 40;
    mSidesPanel->setFixedHeight(height);
    // Falls back to the selector's own width while the panel has none yet.
    const int width = mSidesPanel->width() > 0 ? mSidesPanel->width() : this->width();
    const QSize ts = mThumbSize;
    // A translucent cover the size of a thumbnail.
    QPixmap dark(ts);
    dark.fill(QColor(0, 0, 0, 110));
    for (int page = 0; page < 2; ++page) {
        Parts &p = mParts[page];
        // The thumbnails are centred at one quarter and three quarters of the width: 60 and 180
        // for a width of 240.
        const int centreX = width * (page == 0 ? 1 : 3) / 4;
        const QRect thumb(QPoint(centreX - ts.width() / 2, (height - ts.height()) / 2 - 4), ts);
        // The highlight reaches 5 pixels past a landscape thumbnail on each side and 20 past a
        // portrait one. Of the extra 22 in height, 7 lie above and 15 below, which is the
        // caption's height. A 33 x 60 thumbnail at (44, 16) gets a highlight at (24, 9), 73 x 82.
        const QRect highlight(thumb.left() - 20 + (landscape ? 15 : 0), thumb.top() - 7,
                              ts.width() + (landscape ? 10 : 40), ts.height() + 22);
        p.highlight->setGeometry(highlight);
        p.frame->setGeometry(thumb.adjusted(-1, -1, 1, 1));
        p.thumb->setGeometry(thumb);
        p.dark->setGeometry(thumb);
        p.dark->setPixmap(dark);
        const int captionHeight = 15;
        // QRect::bottom() is the last row inside, hence the + 1. In the example the caption starts
        // at 76, right under the thumbnail's last row, 75.
        p.caption->setGeometry(highlight.left() - 10, highlight.bottom() + 1 - captionHeight,
                               highlight.width() + 20, captionHeight);
        // Centres the button on the highlight's top right corner.
        p.cancel->move(highlight.right() + 1 - p.cancel->width() / 2,
                       highlight.top() - p.cancel->height() / 2);
    }
    UpdateHighlight();
}

void TSideSelector::UpdateHighlight()
{
    for (int page = 0; page < 2; ++page) {
        Parts &p = mParts[page];
        const bool shown = page == mShownPage;
        p.highlight->setVisible(shown);
        p.dark->setVisible(!shown);
        p.cancel->setVisible(shown);
        const Qt::CursorShape cursor = shown ? Qt::ArrowCursor : Qt::PointingHandCursor;
        for (QWidget *w : {static_cast<QWidget *>(p.dark), static_cast<QWidget *>(p.caption),
                           static_cast<QWidget *>(p.thumb)})
            w->setCursor(cursor);
        // The highlight is larger than the thumbnail and would cover it if it were not at the
        // bottom; the button overlaps the corner and has to stay on top to be clickable.
        p.highlight->lower();
        p.cancel->raise();
    }
}

bool TSideSelector::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested first, because the cast is valid only for a mouse event.
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        for (int page = 0; page < 2; ++page) {
            const Parts &p = mParts[page];
            if (watched == p.dark || watched == p.caption) {
                // The cover and the caption send true, the highlight sends false. Returning true
                // consumes the press, so the widget itself does not see it.
                Q_EMIT showRequested(page, true);
                return true;
            }
            if (watched == p.highlight) {
                Q_EMIT showRequested(page, false);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vellumo
