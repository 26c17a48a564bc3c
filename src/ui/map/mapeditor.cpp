// SPDX-License-Identifier: GPL-3.0-or-later
#include "map/mapeditor.h"

#include "common/windowcaptions.h"
#include "base/appsettings.h"
#include "card/picturelayer.h"
#include "pictures/cropla.h"
#include "i18n/captions.h"
#include "panels/colorswatch.h"
#include "pictures/pictureloader.h"

#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vellumo {

namespace {

// Turns a place on a tile map into a finished picture in three dialog steps. NextClick drives
// them: the map's snapshot goes to the crop view, the darkened cut-out goes to TMapStepView with a
// marker layer, and Finish flattens cut-out and layers into mFinalBitmap. TMapStepView owns the
// layers, keeps picture locations in picture pixels and converts to view pixels for painting and
// the mouse. The dialog numbers layers through TagVal and finds them again by tag. Map centre and
// zoom are read from the settings at opening and written back once, by done() or else by the
// destructor.
const QString kMapLat = QStringLiteral("MapLat");
const QString kMapLng = QStringLiteral("MapLng");
const QString kMapZoom = QStringLiteral("MapZoom");

// The grabbed edges of the selected picture's frame, as TCropView::DraggedFrame takes them.
constexpr int EdgeNone = TCropView::EdgeNone;
constexpr int EdgeLeft = TCropView::EdgeLeft;
constexpr int EdgeTop = TCropView::EdgeTop;
constexpr int EdgeRight = TCropView::EdgeRight;
constexpr int EdgeBottom = TCropView::EdgeBottom;
constexpr int EdgeMove = TCropView::EdgeMove;

// Under the default rounding mode halves go to the even neighbour, so 10.5 gives 10 and 11.5 gives
// 12. Both the cut-out and the final placing of pictures use it, so equal fractions land on equal
// pixels.
int RoundEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

// The tile source's attribution line in the bottom-right corner, as its licence asks of printed maps: the
// cut-out may have left the one of the snapshot outside.
void DrawAttribution(QImage &image, const QString &text)
{
    if (text.isEmpty() || image.isNull())
        return;
    QPainter painter(&image);
    QFont font = painter.font();
    // The text height follows the picture within 8 to 12 pixels: a height of 140 gives 10, a
    // height of 60 gives 4 and is raised to 8, and a height of 600 gives 42 and is lowered to 12.
    font.setPixelSize(std::clamp(image.height() / 14, 8, 12));
    painter.setFont(font);
    // The margin of 3 pixels at the sides and 1 above and below becomes part of the box, so the
    // half-opaque white ground reaches a little past the letters on whatever map lies beneath.
    QRect box = QFontMetrics(font).boundingRect(text).adjusted(-3, -1, 3, 1);
    box.moveBottomRight(image.rect().bottomRight());
    painter.fillRect(box, QColor(255, 255, 255, 200));
    painter.setPen(QColor(60, 60, 60));
    painter.drawText(box, Qt::AlignCenter, text);
}

} // namespace

// TMapStepView ------------------------------------------------------------------------------------------

TMapStepView::TMapStepView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ImageSteep2"));
    // Without tracking, Qt reports moves only while a button is held, and a marker layer would get
    // no MouseMove between clicks.
    setMouseTracking(true);
    setMinimumSize(200, 150);
}

TMapStepView::~TMapStepView() = default;

void TMapStepView::setPicture(const QImage &picture)
{
    mPicture = picture;
    UpdateMarkerGeometry();
    update();
}

// View pixels per picture pixel. A picture of 1000 x 500 in a view of 500 x 400 gives min(1, 0.5,
// 0.8) = 0.5. The result is above zero in all cases, and 1 without a picture or a view size, so
// ToPicture can divide by it.
double TMapStepView::Scale() const
{
    if (mPicture.isNull() || width() <= 0 || height() <= 0)
        return 1;
    // Shrunk to fit, never enlarged.
    return std::min({1.0, double(width()) / mPicture.width(), double(height()) / mPicture.height()});
}

// Where the scaled picture lies, centred in the view. With the scale 0.5 of a 1000 x 500 picture
// in a 500 x 400 view the size is 500 x 250 and the top left corner (0, 75).
QRectF TMapStepView::PictureRect() const
{
    const double scale = Scale();
    const QSizeF size = QSizeF(mPicture.size()) * scale;
    return {QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size};
}

QPointF TMapStepView::ToView(QPointF p) const
{
    return PictureRect().topLeft() + p * Scale();
}

// The inverse of ToView. Points beside the picture are not clamped and give coordinates below zero
// or beyond its size.
QPointF TMapStepView::ToPicture(QPointF p) const
{
    return (p - PictureRect().topLeft()) / Scale();
}

// The two corners are converted one by one, so a location with swapped edges stays swapped; the
// hit tests therefore normalize the result before asking whether it contains a point.
QRectF TMapStepView::ViewRect(const TPicturesLayer &picture) const
{
    const QRectF r = picture.Location();
    return {ToView(r.topLeft()), ToView(r.bottomRight())};
}

TMarkerLayer *TMapStepView::AddMarkerLayer(std::unique_ptr<TMarkerLayer> layer)
{
    TMarkerLayer *added = layer.get();
    // Marker layers change by themselves, so they get a callback that repaints the view. It
    // captures this view, which also owns the layer. Picture layers have no such callback; code
    // that moves one must call update() itself.
    added->Changed = [this] { update(); };
    mLayers.push_back(Layer{std::move(layer), nullptr});
    update();
    // The pointer stays valid when mLayers grows, because the vector moves the owning pointers and
    // not the layers themselves. The view keeps the ownership.
    return added;
}

TPicturesLayer *TMapStepView::AddPictureLayer(std::unique_ptr<TPicturesLayer> picture)
{
    TPicturesLayer *added = picture.get();
    mLayers.push_back(Layer{nullptr, std::move(picture)});
    update();
    return added;
}

void TMapStepView::DeleteLayer(const TPicturesLayer *picture)
{
    if (!picture)
        return;
    // mSelection is a bare pointer into mLayers. It has to be dropped before the layer is erased,
    // or the next repaint would read a deleted picture; clearing it also ends a running drag.
    if (mSelection == picture)
        setSelectionLayer(nullptr);
    std::erase_if(mLayers, [picture](const Layer &l) { return l.picture.get() == picture; });
    update();
}

// Lists the matching layers bottom first, and gives an empty list when there is no match. The
// pointers are borrowed from the view.
QList<TMarkerLayer *> TMapStepView::MarkerLayers(int tag) const
{
    QList<TMarkerLayer *> found;
    for (const Layer &l : mLayers) {
        if (l.marker && l.marker->Tag == tag)
            found.append(l.marker.get());
    }
    return found;
}

TMarkerLayer *TMapStepView::FirstMarkerLayer() const
{
    for (const Layer &l : mLayers) {
        if (l.marker)
            return l.marker.get();
    }
    return nullptr;
}

void TMapStepView::setSelectionLayer(TPicturesLayer *picture)
{
    if (mSelection == picture)
        return;
    mSelection = picture;
    // A drag belongs to the frame it began on, so a new selection ends it. mousePressEvent
    // therefore selects first and sets mDrag afterwards.
    mDrag = EdgeNone;
    update();
}

// Gives the marker layer the scale and place of the shown picture. An original 1000 pixels wide
// that is shown 500 wide gets ScaleX 0.5. It has to run again whenever the picture or the view
// size changes, which setPicture and resizeEvent see to; a layer without an original size is left
// alone, which avoids a division by zero.
void TMapStepView::UpdateMarkerGeometry()
{
    TMarkerLayer *marker = FirstMarkerLayer();
    if (!marker || marker->OriginalW <= 0 || marker->OriginalH <= 0)
        return;
    const QRectF r = PictureRect();
    marker->ScaleX = r.width() / marker->OriginalW;
    marker->ScaleY = r.height() / marker->OriginalH;
    marker->SetBGLocaion(r);
}

void TMapStepView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (mPicture.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(PictureRect(), mPicture);
    // Layers may reach past the map's edge; the clip keeps them inside it, as the edge of the
    // final picture will.
    painter.setClipRect(PictureRect());
    for (const Layer &l : mLayers) {
        if (l.marker) {
            l.marker->Paint(painter);
        } else if (l.picture && !l.picture->Bitmap().isNull()) {
            painter.save();
            painter.setOpacity(l.picture->MasterAlpha() / 255.0);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(ViewRect(*l.picture), l.picture->Bitmap());
            painter.restore();
        }
    }
    // The frame is drawn without the clip, since its handles stand 3 pixels out on either side of
    // a corner and would be cut in half at the map's edge.
    painter.setClipping(false);
    if (mSelection) {
        const QRectF frame = ViewRect(*mSelection);
        painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::white);
        for (QPointF p : {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()})
            painter.drawRect(QRectF(p - QPointF(3, 3), QSizeF(6, 6)));
    }
}

void TMapStepView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateMarkerGeometry();
}

// Works in view pixels, so the grab zone around the frame does not shrink with the picture.
// Without a selection nothing can be grabbed.
int TMapStepView::FrameEdgesAt(QPointF p) const
{
    if (!mSelection)
        return EdgeNone;
    return TCropView::GrabbedEdges(ViewRect(*mSelection), p);
}

// Decides who owns the mouse until the release: the selected frame, a picture, or a marker layer.
// Layers are searched from the top down, so a picture hides the markers beneath it. The right
// button passes the frame test and goes on to select the picture under it, which the delete
// command of the popup menu then acts on.
void TMapStepView::mousePressEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    mMouseLayer = nullptr;
    // The frame of the selected picture lies on top of everything.
    if (event->button() == Qt::LeftButton) {
        if (const int edges = FrameEdgesAt(pos); edges != EdgeNone) {
            mDrag = edges;
            // Start point and frame are kept in picture pixels. Moves are measured against this
            // start and not against the previous move, so rounding does not add up and the edge
            // stays under the cursor.
            mDragStart = ToPicture(pos);
            mDragFrame = mSelection->Location();
            return;
        }
    }
    for (auto it = mLayers.rbegin(); it != mLayers.rend(); ++it) {
        if (it->picture && ViewRect(*it->picture).normalized().contains(pos)) {
            // Any button selects the picture; the left one also drags it.
            setSelectionLayer(it->picture.get());
            if (event->button() == Qt::LeftButton) {
                mDrag = EdgeMove;
                mDragStart = ToPicture(pos);
                mDragFrame = mSelection->Location();
            }
            return;
        }
        if (it->marker && it->marker->MouseEvents) {
            mMouseLayer = it->marker.get();
            mMouseLayer->MouseDown(event->button(), false, pos.toPoint());
            return;
        }
    }
}

// Qt sends this in place of the second press. The frame and pictures swallow it, so no drag starts
// here; a marker layer gets it as MouseDown with the double flag set.
void TMapStepView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    if (FrameEdgesAt(pos) != EdgeNone)
        return;
    for (auto it = mLayers.rbegin(); it != mLayers.rend(); ++it) {
        if (it->picture && ViewRect(*it->picture).normalized().contains(pos))
            return;
        if (it->marker && it->marker->MouseEvents) {
            mMouseLayer = it->marker.get();
            mMouseLayer->MouseDown(event->button(), true, pos.toPoint());
            return;
        }
    }
}

void TMapStepView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    // The button is tested as well as mDrag, so a drag whose release never arrived does not go on
    // following the cursor.
    if (mDrag != EdgeNone && mSelection && (event->buttons() & Qt::LeftButton)) {
        const QPointF d = ToPicture(pos) - mDragStart;
        const QRectF r = TCropView::DraggedFrame(mDragFrame, mDrag, d);
        // `RBResizing2`: the picture stays on the map.
        mSelection->setLocation(TCropView::RBResizing(r, QSizeF(mPicture.size()), mDrag == EdgeMove));
        update();
        return;
    }
    if (mMouseLayer)
        mMouseLayer->MouseMove(event->buttons(), pos.toPoint());
}

void TMapStepView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (mDrag != EdgeNone && event->button() == Qt::LeftButton) {
        mDrag = EdgeNone;
        return;
    }
    if (mMouseLayer) {
        mMouseLayer->MouseUp(event->button(), pos);
        mMouseLayer = nullptr;
    }
    // Sent after the marker layer has had its MouseUp, because the slot opens a menu and blocks
    // until it closes. By then mMouseLayer is already cleared.
    if (event->button() == Qt::RightButton)
        Q_EMIT rightReleased(pos);
}

// TFormMapEditor ----------------------------------------------------------------------------------------

TFormMapEditor::TFormMapEditor(AppSettings *settings, QWidget *parent) : QDialog(parent), mSettings(settings)
{
    setObjectName(QStringLiteral("FormMapEditor"));
    setModal(true);
    // Without settings from the caller the dialog makes its own object and owns it; mSettings is
    // then just a pointer to it. Passed settings stay with the caller and must outlive the dialog,
    // which may still write to them in its destructor.
    if (!mSettings) {
        mOwnSettings = std::make_unique<AppSettings>();
        mSettings = mOwnSettings.get();
    }
    // File choice and popup are held as functions, so they can be replaced by ones that open no
    // window. An empty name means that nothing was chosen.
    mChooseFile = [this] {
        const QString filter =
            Tr(TCaption::MAP_PICTURE_FILES) + QStringLiteral(" (*.bmp *.jpeg *.jpg *.png)");
        return QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    };
    mRunPopup = [](QMenu *menu) { menu->exec(QCursor::pos()); };
    mMarkerImage = DefaultMarker();

    auto *layout = new QVBoxLayout(this);
    // The steps are pages without tabs.
    mPages = new QStackedWidget(this);
    mPages->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(mPages, 1);
    for (const char *name : {"TabSheet1", "TabSheet2", "TabSheet3"}) {
        auto *page = new QWidget(mPages);
        page->setObjectName(QString::fromLatin1(name));
        mPages->addWidget(page);
    }
    BuildStep1(mPages->widget(0));
    BuildStep2(mPages->widget(1));
    BuildStep3(mPages->widget(2));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    mBack = new QPushButton(this);
    mBack->setObjectName(QStringLiteral("btnBack"));
    // Push buttons in a QDialog are auto-default by default, and Enter in the search field would
    // then press one of them. It is turned off for the buttons of this dialog.
    mBack->setAutoDefault(false);
    connect(mBack, &QPushButton::clicked, this, &TFormMapEditor::BackClick);
    mNext = new QPushButton(this);
    mNext->setObjectName(QStringLiteral("btnNext"));
    mNext->setAutoDefault(false);
    connect(mNext, &QPushButton::clicked, this, &TFormMapEditor::NextClick);
    auto *cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(mBack);
    buttons->addWidget(mNext);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    ApplyWindowCaptions(this);
    resize(900, 680);
    // Comes after ApplyWindowCaptions, so that the text of the Next button, which depends on the
    // step, is the last one set.
    ShowStep(0);
    LoadMapParam();
}

// This body runs before QWidget deletes the child widgets, so mMap can still be read here. It
// covers a dialog that is destroyed without passing through done().
TFormMapEditor::~TFormMapEditor()
{
    // Whatever happened, the next opening starts where the map was left.
    if (!mClosed)
        SaveMapParam();
}

void TFormMapEditor::BuildStep1(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *title = new QLabel(page);
    title->setObjectName(QStringLiteral("lblStep1"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    auto *row = new QHBoxLayout;
    mSearch = new QLineEdit(page);
    mSearch->setObjectName(QStringLiteral("edtSearch"));
    row->addWidget(mSearch, 1);
    auto *reset = new QPushButton(page);
    reset->setObjectName(QStringLiteral("btnReset"));
    reset->setAutoDefault(false);
    row->addWidget(reset);
    auto *typeLabel = new QLabel(page);
    typeLabel->setObjectName(QStringLiteral("lblMapType"));
    row->addWidget(typeLabel);
    mMapType = new QComboBox(page);
    mMapType->setObjectName(QStringLiteral("cbMapType"));
    row->addWidget(mMapType);
    layout->addLayout(row);

    mMap = new TTileMapView(page);
    mMap->setObjectName(QStringLiteral("GMMap1"));
    layout->addWidget(mMap, 1);

    mStatus = new QStatusBar(page);
    mStatus->setObjectName(QStringLiteral("StatusBar1"));
    mStatus->setSizeGripEnabled(false);
    mPanelLat = new QLabel(mStatus);
    mPanelLat->setObjectName(QStringLiteral("StatusPanel0"));
    mPanelLng = new QLabel(mStatus);
    mPanelLng->setObjectName(QStringLiteral("StatusPanel1"));
    mStatus->addWidget(mPanelLat, 1);
    mStatus->addWidget(mPanelLng, 1);
    // Why the map shows no tiles, apart from the search's panels.
    mMapMessage = new QLabel(mStatus);
    mMapMessage->setObjectName(QStringLiteral("lblMapMessage"));
    mStatus->addWidget(mMapMessage, 2);
    layout->addWidget(mStatus);

    // The map types in the order of TTileMapView::TMapType; a type without a tile source is greyed out.
    auto *model = new QStandardItemModel(mMapType);
    // The row number is the map type: MapTypeChange casts the index straight to TMapType. Rows for
    // types that are not available have to stay in the list, or the ones after them would shift.
    for (int i = 0; i <= TTileMapView::mtOSM; ++i) {
        auto *item = new QStandardItem(QString::number(i));
        if (!TTileMapView::isMapTypeAvailable(TTileMapView::TMapType(i)))
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        model->appendRow(item);
    }
    mMapType->setModel(model);
    // The starting type is set on both list and map before the signal is connected, so
    // MapTypeChange does not run during construction.
    mMapType->setCurrentIndex(TTileMapView::mtROADMAP);
    mMap->setMapType(TTileMapView::mtROADMAP);
    connect(mMapType, &QComboBox::currentIndexChanged, this, &TFormMapEditor::MapTypeChange);

    mSearchTimer = new QTimer(this);
    mSearchTimer->setObjectName(QStringLiteral("Timer1"));
    mSearchTimer->setSingleShot(true);
    mSearchTimer->setInterval(kSearchDelayMs);
    connect(mSearchTimer, &QTimer::timeout, this, &TFormMapEditor::SearchTimerTimer);
    // Typing restarts the single-shot timer, so the search begins once the text has rested for
    // kSearchDelayMs and not at each letter. The reset button clears the field and so takes the
    // same path, which ends in SearchTimerTimer removing the markers.
    connect(mSearch, &QLineEdit::textChanged, mSearchTimer, qOverload<>(&QTimer::start));
    connect(reset, &QPushButton::clicked, mSearch, &QLineEdit::clear);
    connect(mMap, &TTileMapView::searchFinished, this, &TFormMapEditor::SearchFinished);
    connect(mMap, &TTileMapView::loadFailed, mMapMessage, &QLabel::setText);
}

void TFormMapEditor::BuildStep2(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *title = new QLabel(page);
    title->setObjectName(QStringLiteral("lblStep2"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    mCropos = new TCropView(page);
    layout->addWidget(mCropos, 1);
}

void TFormMapEditor::BuildStep3(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    auto *title = new QLabel(page);
    title->setObjectName(QStringLiteral("lblStep3"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    row->addWidget(title);
    row->addSpacing(16);
    mPen = new QToolButton(page);
    mPen->setObjectName(QStringLiteral("btnPen"));
    mPen->setCheckable(true);
    mPen->setToolButtonStyle(Qt::ToolButtonTextOnly);
    row->addWidget(mPen);
    auto *load = new QToolButton(page);
    load->setObjectName(QStringLiteral("btnLoadPicture"));
    load->setToolButtonStyle(Qt::ToolButtonTextOnly);
    row->addWidget(load);
    auto *colorLabel = new QLabel(page);
    colorLabel->setObjectName(QStringLiteral("lblLineColor"));
    row->addWidget(colorLabel);
    mLineColor = new TKDShape(page);
    mLineColor->setObjectName(QStringLiteral("LineColor"));
    mLineColor->setColor(QColor(0, 255, 0));
    row->addWidget(mLineColor);
    row->addStretch();
    layout->addLayout(row);
    mSteep2 = new TMapStepView(page);
    layout->addWidget(mSteep2, 1);

    connect(mPen, &QToolButton::toggled, this, [this](bool down) {
        // Tag 1 is the marker layer's: NextClick counts TagVal from 0 to 1 for it, and pictures
        // added later get 2 and up.
        for (TMarkerLayer *marker : mSteep2->MarkerLayers(1))
            marker->Mode = down ? mAdd : mChange;
    });
    connect(load, &QToolButton::clicked, this, &TFormMapEditor::LoadPictureClick);
    connect(mLineColor, &TKDShape::colorChosen, this, [this](const QColor &color) {
        // value(0) gives a null pointer for an empty list, so a colour chosen before a marker
        // layer exists changes nothing here. The alpha is set to 255 to keep the line opaque.
        if (TMarkerLayer *marker = mSteep2->MarkerLayers(1).value(0))
            marker->SetLineColor(SetAlpha(color.rgb(), 255));
    });
    connect(mSteep2, &TMapStepView::rightReleased, this, &TFormMapEditor::ViewRightReleased);

    mPicturePopup = new QMenu(this);
    mPicturePopup->setObjectName(QStringLiteral("PopupMenuLayer"));
    QAction *deleteLayer = mPicturePopup->addAction(QString());
    deleteLayer->setObjectName(QStringLiteral("miDeleteLayer"));
    connect(deleteLayer, &QAction::triggered, this,
            [this] { mSteep2->DeleteLayer(mSteep2->SelectionLayer()); });

    mMarkerPopup = new QMenu(this);
    mMarkerPopup->setObjectName(QStringLiteral("PopupMenuMarker"));
    QAction *deleteMarker = mMarkerPopup->addAction(QString());
    deleteMarker->setObjectName(QStringLiteral("miDeleteMarker"));
    QAction *hideMarker = mMarkerPopup->addAction(QString());
    hideMarker->setObjectName(QStringLiteral("miHideMarker"));
    QAction *otherMarker = mMarkerPopup->addAction(QString());
    otherMarker->setObjectName(QStringLiteral("miOtherMarker"));
    connect(deleteMarker, &QAction::triggered, this, [this] {
        for (TMarkerLayer *marker : mSteep2->MarkerLayers(1))
            marker->DelMarker(marker->CurrentMarker);
    });
    connect(hideMarker, &QAction::triggered, this, [this] {
        for (TMarkerLayer *marker : mSteep2->MarkerLayers(1))
            marker->HideMarker(marker->CurrentMarker);
    });
    connect(otherMarker, &QAction::triggered, this, [this] {
        // The file is asked for once, before the loop; a cancelled choice or a name that is no
        // file leaves the marker's picture as it was.
        const QString file = mChooseFile ? mChooseFile() : QString();
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return;
        for (TMarkerLayer *marker : mSteep2->MarkerLayers(1))
            marker->ChangeMarkerImage(marker->CurrentMarker, file);
    });
}

// A red disc with a white rim and a white dot, both centred on (10, 10). The rim's pen is 2 wide
// on a circle from 2 to 18, so it reaches from 1 to 19 and leaves one pixel for the smoothed edge.
QImage TFormMapEditor::DefaultMarker()
{
    QImage marker(20, 20, QImage::Format_ARGB32_Premultiplied);
    marker.fill(Qt::transparent);
    QPainter painter(&marker);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor(220, 30, 30));
    painter.drawEllipse(QRectF(2, 2, 16, 16));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(7.5, 7.5, 5, 5));
    return marker;
}

int TFormMapEditor::Step() const
{
    return mPages->currentIndex();
}

// Shows a page and sets the buttons to match: Back is off on the first page, and Next carries the
// text for finishing on the last. It prepares no data; NextClick must have done that before.
void TFormMapEditor::ShowStep(int step)
{
    mPages->setCurrentIndex(step);
    mBack->setEnabled(step > 0);
    mNext->setText(Tr(step == 2 ? TCaption::MAP_BTN_DONE : TCaption::MAP_BTN_NEXT));
}

void TFormMapEditor::OpenAt(double lat, double lng, int zoom)
{
    mMap->setCenter(MapBounds::Lat(lat), MapBounds::Lng(lng));
    mMap->setZoom(MapBounds::Zoom(zoom));
}

void TFormMapEditor::LoadMapParam()
{
    // A value no stored coordinate will have, so a missing key can be told from a stored 0.
    // Latitude and longitude are judged apart: if one is missing, the map keeps its current value
    // for it.
    constexpr double kMissing = 1e300;
    const double lat = mSettings->readFloat(kMapLat, kMissing);
    const double lng = mSettings->readFloat(kMapLng, kMissing);
    if (lat != kMissing || lng != kMissing) {
        mMap->setCenter(lat != kMissing ? MapBounds::Lat(lat, mMap->centerLat()) : mMap->centerLat(),
                        lng != kMissing ? MapBounds::Lng(lng, mMap->centerLng()) : mMap->centerLng());
    }
    // Serves the same purpose for the zoom, where 0 could be a stored level.
    constexpr int kNoZoom = -1000;
    const int zoom = mSettings->readInteger(kMapZoom, kNoZoom);
    if (zoom != kNoZoom)
        mMap->setZoom(MapBounds::Zoom(zoom));
}

void TFormMapEditor::SaveMapParam()
{
    mSettings->writeFloat(kMapLat, mMap->centerLat());
    mSettings->writeFloat(kMapLng, mMap->centerLng());
    mSettings->writeInteger(kMapZoom, mMap->zoom());
}

// Both accept() and reject() end here. The flag makes the clean-up run once and tells the
// destructor that the place is saved. The timer is stopped so that no search starts after closing.
// The layers of the last step are kept, so Params() still works on the closed dialog.
void TFormMapEditor::done(int result)
{
    if (!mClosed) {
        mClosed = true;
        SaveMapParam();
        mSearchTimer->stop();
        mCropos->setPicture(QImage());
        mSteep2->setSelectionLayer(nullptr);
    }
    QDialog::done(result);
}

void TFormMapEditor::MapTypeChange(int index)
{
    if (!mMap->setMapType(TTileMapView::TMapType(index))) {
        // Not available: the list shows the type the map still has.
        const QSignalBlocker blocker(mMapType);
        mMapType->setCurrentIndex(mMap->mapType());
    }
}

// The old markers go first, even when the field is empty, so clearing the text also clears the
// map. The answer to searchAddress arrives later in SearchFinished.
void TFormMapEditor::SearchTimerTimer()
{
    mSearchTimer->stop();
    mMap->clearMarkers();
    const QString text = mSearch->text().trimmed();
    if (text.isEmpty())
        return;
    mMap->searchAddress(text);
}

void TFormMapEditor::SearchFinished(bool ok, const QList<TMapSearchResult> &results)
{
    // The search service gave no answer: nothing to show.
    if (!ok)
        return;
    if (results.isEmpty()) {
        mPanelLat->setText(Tr(TCaption::MAP_NOT_FOUND));
        return;
    }
    // The last result decides the centre.
    for (const TMapSearchResult &result : results) {
        mMap->addMarker(result.Lat, result.Lng, result.Address);
        mPanelLat->setText(Tr(TCaption::MAP_LAT) + QLocale().toString(result.Lat, 'g', 15));
        mPanelLng->setText(Tr(TCaption::MAP_LNG) + QLocale().toString(result.Lng, 'g', 15));
        mMap->setCenter(result.Lat, result.Lng);
    }
}

void TFormMapEditor::ApplyCroposParams()
{
    if (mCropos->PictureSize().isEmpty())
        return;
    // The view fits the picture itself (scale divided by 1.1); the frame starts in the middle.
    const QSizeF picture(mCropos->PictureSize());
    const QPointF centre(picture.width() / 2, picture.height() / 2);
    // A frame of 64 x 64 in picture pixels: for 800 x 600 it runs from (368, 268) to (432, 332). A
    // smaller picture such as 50 x 40 would give a frame from (-7, -12) to (57, 52), which the
    // intersection cuts down to the whole picture.
    QRectF frame(centre - QPointF(32, 32), QSizeF(64, 64));
    frame = frame.intersected(QRectF(QPointF(0, 0), picture));
    mCropos->setFrame(TCropView::RBResizing(frame, picture, false));
}

// Does the work of the current step and then shows the next page. When a step yields no picture it
// returns early, and the user stays where he is with nothing said.
void TFormMapEditor::NextClick()
{
    switch (Step()) {
    case 0: {
        const QImage snapshot = mSnapshotSource ? mSnapshotSource() : mMap->snapshot();
        if (snapshot.isNull())
            return;
        mMyBitmap = QImage(snapshot.size(), QImage::Format_ARGB32);
        // Transparent parts of the snapshot become white. The inner block ends the painter before
        // the image is shared with mSnapshot.
        mMyBitmap.fill(Qt::white);
        {
            QPainter painter(&mMyBitmap);
            painter.drawImage(0, 0, snapshot);
        }
        // The whole snapshot is kept apart, because the next step overwrites mMyBitmap with the
        // cut-out. After Back the cut can thus be made again from the full picture.
        mSnapshot = mMyBitmap;
        // The view shows it darkened; the inside of the frame at its own brightness (125 becomes 250).
        mCropos->setPicture(mSnapshot, 255);
        ApplyCroposParams();
        ShowStep(1);
        break;
    }
    case 1: {
        // The step-2 picture as the view shows it, darkened.
        const QImage dark = Bridge(mSnapshot, -130);
        const QRectF f = mCropos->Frame().normalized();
        // QRect counts its last pixel as inside, hence the -1: a frame from 10.4 to 74.4 becomes
        // pixels 10 to 73, which is 64 wide.
        const QRect cut(QPoint(RoundEven(f.left()), RoundEven(f.top())),
                        QPoint(RoundEven(f.right()) - 1, RoundEven(f.bottom()) - 1));
        QImage cutOut = dark;
        CropBitmap32(&cutOut, cut);
        if (cutOut.isNull())
            return;
        mMyBitmap = cutOut.convertToFormat(QImage::Format_ARGB32);
        mSteep2->setPicture(Bridge(mMyBitmap, 255));
        mSteep2->setSelectionLayer(nullptr);
        TagVal = 0;
        auto marker = std::make_unique<TMarkerLayer>();
        ++TagVal;
        marker->Tag = TagVal;
        marker->MouseEvents = true;
        marker->MarkerImg = mMarkerImage;
        marker->OriginalW = mMyBitmap.width();
        marker->OriginalH = mMyBitmap.height();
        marker->Mode = mPen->isChecked() ? mAdd : mView;
        TMarkerLayer *added = mSteep2->AddMarkerLayer(std::move(marker));
        ShowStep(2);
        // setPicture ran before this marker layer was added, so its scale and place are set here.
        // The page is shown first because PictureRect depends on the view's size; a later resize
        // updates the geometry again.
        const QRectF r = mSteep2->PictureRect();
        added->ScaleX = r.width() / added->OriginalW;
        added->ScaleY = r.height() / added->OriginalH;
        added->SetBGLocaion(r);
        mSteep2->UpdateMarkerGeometry();
        break;
    }
    case 2:
        Finish();
        break;
    default:
        break;
    }
}

void TFormMapEditor::BackClick()
{
    if (Step() == 1) {
        // Going back to the map drops the frame, since the next snapshot starts with a new one.
        // Going back from the last step keeps it, so the user can adjust the same cut.
        mCropos->setFrame(QRectF());
        ShowStep(0);
    } else if (Step() == 2) {
        ShowStep(1);
    }
}

// Draws at the full size of the picture and not at the view's scale, so the result does not depend
// on the window size. Picture locations can be used as they are, being in picture pixels already.
void TFormMapEditor::Finish()
{
    const QImage &shown = mSteep2->Picture();
    mFinalBitmap = QImage(shown.size(), QImage::Format_ARGB32);
    mFinalBitmap.fill(Qt::white);
    {
        QPainter painter(&mFinalBitmap);
        painter.drawImage(0, 0, Bridge(mMyBitmap, 255));
    }
    // Layer by layer, bottom first, so the card shows the stacking the last step showed.
    for (const TMapStepView::Layer &l : mSteep2->Layers()) {
        if (l.marker) {
            l.marker->DrawToBitmap32(mFinalBitmap);
        } else if (l.picture && !l.picture->Bitmap().isNull()) {
            const QRectF r = l.picture->Location();
            // A location from 10.5 to 20.5 rounds to 10 and 20 and, less the inclusive last pixel,
            // covers pixels 10 to 19. The picture is stretched to this whole-pixel target.
            const QRect target(QPoint(RoundEven(r.left()), RoundEven(r.top())),
                               QPoint(RoundEven(r.right()) - 1, RoundEven(r.bottom()) - 1));
            QPainter painter(&mFinalBitmap);
            painter.setOpacity(l.picture->MasterAlpha() / 255.0);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(target, l.picture->Bitmap());
        }
    }
    // Drawn after the layers so that none of them can cover it, and before accept(), after which
    // the caller may take the picture.
    DrawAttribution(mFinalBitmap, mMap->attribution());
    accept();
}

// Collects the map's place and the contents of the layers. Markers of several layers are joined
// into one list, while the line colour is the one of the topmost marker layer. Pictures are given
// by file path and location, including those whose file could not be read.
TMapParams TFormMapEditor::Params() const
{
    TMapParams params;
    params.Lat = mMap->centerLat();
    params.Lng = mMap->centerLng();
    params.Zoom = mMap->zoom();
    for (const TMapStepView::Layer &l : mSteep2->Layers()) {
        if (l.marker) {
            params.LineColor = l.marker->FLineColor();
            params.Markers += l.marker->FMarkers();
        } else if (l.picture) {
            params.OtherImages.append(TMapOtherImage{l.picture->Image, l.picture->Location()});
        }
    }
    return params;
}

QRectF TFormMapEditor::PicturePlace(QSize picture, QSize map)
{
    const int W = map.width();
    const int H = map.height();
    const int w = picture.width();
    const int h = picture.height();
    // The height alone decides. On a map of 400 x 300 the limit is 210: a picture of 100 x 80
    // keeps its size and lands at (150, 110), while one 250 high is fitted into the box at (60,
    // 45) of 280 x 210.
    if (h <= 0.7 * H)
        return QRectF(W / 2 - w / 2, H / 2 - h / 2, w, h);
    return FitPictureRect(QRectF(0.15 * W, 0.15 * H, 0.7 * W, 0.7 * H), w, h, paCenter, paCenter);
}

// Returns false when there is no such file or the last step has no picture yet. True means that a
// layer was added and selected, even if its file could not be read.
bool TFormMapEditor::AddPictureFile(const QString &fileName)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile() || mSteep2->Picture().isNull())
        return false;
    mSteep2->setSelectionLayer(nullptr);
    auto picture = std::make_unique<TPicturesLayer>();
    // Must equal the value TagVal gets from the increment below, because SelectTag looks the new
    // layer up by that number.
    picture->setTag(TagVal + 1);
    const QPointF centre = mSteep2->ToPicture(QPointF(mSteep2->width() / 2.0, mSteep2->height() / 2.0));
    // A stand-by place of 400 x 400 picture pixels around the middle of the view. It remains for a
    // picture that cannot be read and gives way to PicturePlace once there is a bitmap to measure.
    picture->setLocation(QRectF(centre - QPointF(200, 200), centre + QPointF(200, 200)));
    picture->IsCrop = false;
    picture->IsGrayscale = false;
    picture->IsFlipH = false;
    picture->IsFlipV = false;
    picture->Image = QFileInfo(fileName).absoluteFilePath();
    picture->IsCat = false;
    picture->CatGroup.clear();
    picture->Fixa = 4;
    picture->AspectProp = true;
    // A picture that cannot be read stays empty; nothing is said.
    const TPictureLoadResult loaded = LoadPicture(fileName);
    if (!loaded.Bitmap.isNull())
        picture->setBitmap(loaded.Bitmap);
    if (!picture->Bitmap().isNull())
        picture->setLocation(PicturePlace(picture->Bitmap().size(), mSteep2->Picture().size()));
    picture->setMasterAlpha(255);
    ++TagVal;
    mSteep2->AddPictureLayer(std::move(picture));
    mSteep2->setSelectionLayer(nullptr);
    SelectTag(TagVal);
    return true;
}

void TFormMapEditor::LoadPictureClick()
{
    if (Step() != 2)
        return;
    AddPictureFile(mChooseFile ? mChooseFile() : QString());
}

// If several pictures carried the tag, the topmost would win, as the loop runs on to the end.
// Without a match the selection stays as it is.
void TFormMapEditor::SelectTag(int tag)
{
    for (const TMapStepView::Layer &l : mSteep2->Layers()) {
        if (l.picture && l.picture->Tag() == tag)
            mSteep2->setSelectionLayer(l.picture.get());
    }
}

// Pictures are tried before markers whatever their stacking, so a marker under or over a picture
// gets the picture's menu. The point is in view pixels, like ViewRect.
void TFormMapEditor::ViewRightReleased(QPoint viewPoint)
{
    for (const TMapStepView::Layer &l : mSteep2->Layers()) {
        if (l.picture) {
            const QRectF r = mSteep2->ViewRect(*l.picture).normalized();
            // Edges included.
            if (viewPoint.x() >= r.left() && viewPoint.x() <= r.right() && viewPoint.y() >= r.top() &&
                viewPoint.y() <= r.bottom()) {
                mRunPopup(mPicturePopup);
                // The loop must end here: the menu may have deleted a layer, and the iteration
                // over the list would no longer be valid.
                return;
            }
        }
    }
    for (const TMapStepView::Layer &l : mSteep2->Layers()) {
        if (l.marker && l.marker->GetMarkerByCoord(viewPoint) >= 0) {
            mRunPopup(mMarkerPopup);
            return;
        }
    }
}

} // namespace vellumo
