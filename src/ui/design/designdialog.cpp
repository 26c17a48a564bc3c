// SPDX-License-Identifier: GPL-3.0-or-later
#include "design/designdialog.h"

#include "common/windowcaptions.h"
#include "base/colors.h"
#include "pictures/galleries.h"
#include "panels/colorswatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vellumo {

namespace {

// Lets the user choose two fonts, two text colours and a background for a card, with a small live
// preview. THsvBox turns mouse positions into hue, saturation and value and emits colorChanged,
// which the dialog connects to RefreshBackground; the picker itself holds the background colour.
// The two text colours are held in the dialog and mirrored in their swatches, while the fonts are
// read from their lists. Font and text colour changes end in RefreshPreviewTexts, which finds the
// preview labels by object name, so the constructor must create them before the first refresh.
// Choice gathers the result without changing a card.
template <class T> T *Named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Both the fixed size of the preview frame and the width from which RefreshPreviewTexts places the
// labels, so the two stay in agreement.
constexpr QSize kPreviewSize(320, 180);
// Inset of the right-aligned preview texts from the preview's right edge.
constexpr int kPreviewInset = 16;

// The preview's texts: object name, top, pixel size, bold, main font, placement.
enum class Place
{
    Centre,
    Left,
    Right,
};
struct PreviewText
{
    const char *name;
    // Distance from the preview's top edge in pixels; labels with the same value share a line, one
    // at the left and one at the right.
    int y;
    int pixels;
    bool bold;
    bool main;
    Place place;
};
// The constructor creates one label per row, and RefreshPreviewTexts looks it up again by the same
// name and uses the result without a null check. A row added here therefore gets its label by
// itself, but a renamed one must also be renamed wherever PreviewLabel is asked for it.
constexpr PreviewText kPreviewTexts[] = {
    {"lblPrevCompany", 14, 21, true, true, Place::Centre},
    {"lblPrevSlogan", 44, 12, false, false, Place::Centre},
    {"lblPrevPerson", 74, 16, true, true, Place::Centre},
    {"lblPrevJob", 98, 12, false, false, Place::Centre},
    {"lblPrevAddress", 132, 11, false, false, Place::Left},
    {"lblPrevPhone", 152, 11, false, false, Place::Left},
    {"lblPrevHours", 132, 11, false, false, Place::Right},
    {"lblPrevSite", 152, 11, false, false, Place::Right},
};

// Packs the colour as 0xAARRGGBB with full opacity: the default main colour (255, 66, 66) becomes
// 0xFFFF4242.
quint32 Color32Of(const QColor &color)
{
    return 0xFF000000u | (color.rgb() & 0xFFFFFFu);
}

// Sets the main (or the other) texts of the preview in the font and colour and places them on their lines.
void RefreshPreviewTexts(QWidget &preview, bool main, const QString &family, const QColor &color)
{
    for (const PreviewText &text : kPreviewTexts) {
        if (text.main != main)
            continue;
        QLabel *label = preview.findChild<QLabel *>(QString::fromLatin1(text.name));
        QFont font(family);
        // A size in pixels keeps the texts in proportion to the preview, whose size and line
        // positions are also fixed in pixels.
        font.setPixelSize(text.pixels);
        font.setBold(text.bold);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
        // The label must take its new size before x is worked out, because centring and right
        // alignment read its width. A label 100 pixels wide goes to x = (320 - 100) / 2 = 110 when
        // centred and to 320 - 16 - 100 = 204 at the right.
        label->adjustSize();
        const int x = text.place == Place::Centre  ? (kPreviewSize.width() - label->width()) / 2
                      : text.place == Place::Right ? kPreviewSize.width() - kPreviewInset - label->width()
                                                   : kPreviewInset;
        label->move(x, text.y);
    }
}

} // namespace

// The picker ----------------------------------------------------------------------------------------

THsvBox::THsvBox(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(120, 80);
    setCursor(Qt::CrossCursor);
}

QRect THsvBox::SquareRect() const
{
    // The 22 pixels left free are the 16 of the hue strip and a gap of 6. At a width of 150 the
    // square covers x 0 to 127 and the strip 134 to 149. The lower bound of 1 keeps the rectangle
    // from becoming empty in a very narrow widget.
    return QRect(0, 0, std::max(1, width() - 22), height());
}

QRect THsvBox::StripRect() const
{
    return QRect(width() - 16, 0, 16, height());
}

void THsvBox::setColor(const QColor &color)
{
    const QColor hsv = color.toHsv();
    // Qt gives greys, black and white a hue of -1. The former hue is kept then, so the square
    // keeps its colour and mHue stays within the 0 to 359 that painting needs.
    if (hsv.hsvHue() >= 0)
        mHue = hsv.hsvHue();
    mSaturation = hsv.hsvSaturation();
    mValue = hsv.value();
    // The given colour is stored rather than one rebuilt from the three integers, since that
    // conversion can round to a slightly different RGB value.
    mColor = color;
    update();
    Q_EMIT colorChanged(mColor);
}

void THsvBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect square = SquareRect();
    // Two layers make up the square: white to the pure hue from left to right gives the
    // saturation, then transparent to black from top to bottom gives the value.
    QLinearGradient across(square.topLeft(), square.topRight());
    across.setColorAt(0, Qt::white);
    across.setColorAt(1, QColor::fromHsv(mHue, 255, 255));
    p.fillRect(square, across);
    QLinearGradient down(square.topLeft(), square.bottomLeft());
    down.setColorAt(0, QColor(0, 0, 0, 0));
    down.setColorAt(1, QColor(0, 0, 0, 255));
    p.fillRect(square, down);

    const QRect strip = StripRect();
    QLinearGradient hues(strip.topLeft(), strip.bottomLeft());
    // Seven stops, 60 degrees apart, run through the colour circle. The last would be 360, which
    // QColor::fromHsv rejects, so it is limited to 359.
    for (int h = 0; h <= 6; ++h)
        hues.setColorAt(h / 6.0, QColor::fromHsv(std::min(h * 60, 359), 255, 255));
    p.fillRect(strip, hues);

    p.setRenderHint(QPainter::Antialiasing);
    // The inverse of the calculation in PickAt; both must use the same scale, or the mark would
    // not sit where the user clicked. In a square 110 pixels high, a value of 235 is drawn (255 -
    // 235) / 255 * 109, about 8.5 pixels, below the top.
    const QPointF mark(square.left() + mSaturation / 255.0 * (square.width() - 1),
                       square.top() + (255 - mValue) / 255.0 * (square.height() - 1));
    // A dark mark on bright colours and a light one on dark colours, so that it stays visible.
    p.setPen(QPen(mValue > 128 ? Qt::black : Qt::white, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(mark, 4, 4);
    const double hueY = strip.top() + mHue / 359.0 * (strip.height() - 1);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(QPointF(strip.left(), hueY), QPointF(strip.right(), hueY));
}

void THsvBox::PickAt(QPoint point, bool strip)
{
    if (strip) {
        const QRect r = StripRect();
        // Positions are clamped because a drag goes on outside the widget. Dividing by the height
        // less one lets the last pixel reach 359, and the lower bound of 1 avoids a division by
        // zero. With a height of 110, y = 55 gives 55 * 359 / 109, rounded to 181.
        mHue =
            std::clamp(int(std::lround((point.y() - r.top()) * 359.0 / std::max(1, r.height() - 1))), 0, 359);
    } else {
        const QRect r = SquareRect();
        mSaturation =
            std::clamp(int(std::lround((point.x() - r.left()) * 255.0 / std::max(1, r.width() - 1))), 0, 255);
        // Value grows upwards while y grows downwards, hence the subtraction from 255: the top row
        // gives 255 and the bottom row 0.
        mValue =
            255 -
            std::clamp(int(std::lround((point.y() - r.top()) * 255.0 / std::max(1, r.height() - 1))), 0, 255);
    }
    mColor = QColor::fromHsv(mHue, mSaturation, mValue);
    update();
    Q_EMIT colorChanged(mColor);
}

void THsvBox::mousePressEvent(QMouseEvent *event)
{
    // The part is decided at the press and kept for the whole drag, so sliding off the strip still
    // changes the hue only. A press in the gap counts as the square and is clamped to full
    // saturation.
    mDraggingStrip = event->position().x() >= StripRect().left();
    PickAt(event->position().toPoint(), mDraggingStrip);
}

void THsvBox::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        PickAt(event->position().toPoint(), mDraggingStrip);
}

// The dialog ----------------------------------------------------------------------------------------

QString TMasterForm::DefaultFont()
{
    const QStringList families = QFontDatabase::families();
    const QString tahoma = QStringLiteral("Tahoma");
    // With no fonts installed, value(0) returns an empty string instead of failing.
    return families.contains(tahoma) ? tahoma : families.value(0);
}

TMasterForm::TMasterForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MasterForm"));
    auto *layout = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    layout->addWidget(tabs);
    auto *page = Named(new QWidget(tabs), "tabColorsFonts");
    tabs->addTab(page, QString());
    auto *pageLayout = new QHBoxLayout(page);

    auto *choices = new QVBoxLayout;
    pageLayout->addLayout(choices);
    const QStringList families = QFontDatabase::families();
    // Builds one group of font list and colour swatch. The last two parameters are references to
    // the dialog's pointers, which are filled here and are not valid before the call.
    auto fontGroup = [&](const char *group, const char *fontLabel, const char *colorLabel, const char *list,
                         const char *swatch, QComboBox *&combo, TKDShape *&button) {
        auto *box = Named(new QGroupBox(page), group);
        auto *grid = new QGridLayout(box);
        grid->addWidget(Named(new QLabel(box), fontLabel), 0, 0);
        combo = Named(new QComboBox(box), list);
        combo->addItems(families);
        combo->setCurrentText(DefaultFont());
        grid->addWidget(combo, 0, 1);
        grid->addWidget(Named(new QLabel(box), colorLabel), 1, 0);
        button = Named(new TKDShape(box), swatch);
        button->setFixedSize(40, 20);
        button->setColorDialog(&TKDShape::SystemColorDialog);
        grid->addWidget(button, 1, 1, Qt::AlignLeft);
        choices->addWidget(box);
    };
    fontGroup("grpMain", "lblMainFont", "lblMainColor", "cbMainFont", "Shape2", mMainFont, mMainSwatch);
    fontGroup("grpOther", "lblOtherFont", "lblOtherColor", "cbOtherFont", "Shape3", mOtherFont, mOtherSwatch);

    auto *backRow = new QHBoxLayout;
    backRow->addWidget(Named(new QLabel(page), "lblBack"), 0, Qt::AlignTop);
    mHsv = Named(new THsvBox(page), "HSVBox1");
    backRow->addWidget(mHsv, 1);
    choices->addLayout(backRow);
    auto *scheme = Named(new QPushButton(page), "btnScheme");
    choices->addWidget(scheme);
    connect(scheme, &QPushButton::clicked, this, &TMasterForm::ShowSchemes);

    auto *right = new QVBoxLayout;
    pageLayout->addLayout(right);
    mPreview = Named(new QFrame(page), "Shape1");
    mPreview->setFixedSize(kPreviewSize);
    mPreview->setFrameShape(QFrame::Box);
    mPreview->setAutoFillBackground(true);
    for (const PreviewText &text : kPreviewTexts) {
        auto *label = Named(new QLabel(mPreview), text.name);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    right->addWidget(mPreview);
    right->addWidget(Named(new QLabel(page), "lblApply"));
    mAppFont = Named(new QCheckBox(page), "AppFont");
    mAppTxColor = Named(new QCheckBox(page), "AppTxColor");
    mAppBack = Named(new QCheckBox(page), "AppBack");
    mAppFont->setChecked(true);
    mAppTxColor->setChecked(true);
    // The background is left out unless the user ticks its box: Choice still returns the colour,
    // but with applyBackground false.
    mAppBack->setChecked(false);
    for (QCheckBox *box : {mAppFont, mAppTxColor, mAppBack})
        right->addWidget(box);
    right->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *apply = Named(new QPushButton(this), "btnApply");
    auto *cancel = Named(new QPushButton(this), "btnCancel");
    apply->setDefault(true);
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Accepting only closes the dialog; the caller then reads Choice.
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    connect(mMainSwatch, &TKDShape::colorChosen, this, &TMasterForm::setMainColor);
    connect(mOtherSwatch, &TKDShape::colorChosen, this, &TMasterForm::setOtherColor);
    // The preview is refreshed also when the colour dialog is cancelled.
    connect(mMainSwatch, &TKDShape::pressed, this,
            [this] { QMetaObject::invokeMethod(this, &TMasterForm::RefreshMain, Qt::QueuedConnection); });
    connect(mOtherSwatch, &TKDShape::pressed, this,
            [this] { QMetaObject::invokeMethod(this, &TMasterForm::RefreshOther, Qt::QueuedConnection); });
    // Connected only after the lists are filled and the preview exists, because filling a list
    // changes its current text and the refresh needs mPreview.
    connect(mMainFont, &QComboBox::currentTextChanged, this, &TMasterForm::RefreshMain);
    connect(mOtherFont, &QComboBox::currentTextChanged, this, &TMasterForm::RefreshOther);
    connect(mHsv, &THsvBox::colorChanged, this, &TMasterForm::RefreshBackground);

    ApplyWindowCaptions(this);
    mMainSwatch->setColor(mMainColor);
    mOtherSwatch->setColor(mOtherColor);
    // The refreshes size each label to the text it has at that moment, so they come after the
    // captions are applied. A label whose text changes later keeps its old place until the next
    // refresh.
    RefreshMain();
    RefreshOther();
    RefreshBackground();
}

QString TMasterForm::MainFont() const
{
    return mMainFont->currentText();
}

namespace {

// Chooses a family in a font list, adding it first when the list does not have it.
void ChooseFamily(QComboBox &list, const QString &family)
{
    if (family.isEmpty())
        return;
    // A list that is not editable ignores setCurrentText for a text it lacks, so an unknown family
    // has to be inserted first.
    if (list.findText(family) < 0)
        list.insertItem(0, family);
    list.setCurrentText(family);
}

QColor ColorOf32(quint32 color)
{
    return QColor::fromRgb(color & 0xFFFFFFu);
}

} // namespace

void TMasterForm::setMainFont(const QString &family)
{
    ChooseFamily(*mMainFont, family);
}

QString TMasterForm::OtherFont() const
{
    return mOtherFont->currentText();
}

void TMasterForm::setOtherFont(const QString &family)
{
    ChooseFamily(*mOtherFont, family);
}

void TMasterForm::StartFrom(const TCardEditor::TDesignStyle &style)
{
    setMainFont(style.mainFont);
    setOtherFont(style.otherFont);
    setMainColor(ColorOf32(style.mainColor));
    setOtherColor(ColorOf32(style.otherColor));
    // The background is held in a different colour form from the text colours: it passes through
    // Color32 here and through WinColor in Choice, and the two must stay paired.
    setBackgroundColor(ColorOf32(Color32(style.background)));
}

void TMasterForm::setMainColor(const QColor &color)
{
    // RefreshMain reads the member, so it is set before the refresh.
    mMainColor = color;
    mMainSwatch->setColor(color);
    RefreshMain();
}

void TMasterForm::setOtherColor(const QColor &color)
{
    mOtherColor = color;
    mOtherSwatch->setColor(color);
    RefreshOther();
}

QColor TMasterForm::BackgroundColor() const
{
    return mHsv->color();
}

void TMasterForm::setBackgroundColor(const QColor &color)
{
    // The preview follows through the picker's colorChanged signal, which setColor emits even when
    // the colour is the same.
    mHsv->setColor(color);
}

void TMasterForm::setColorDialog(const ColorDialog &dialog)
{
    mMainSwatch->setColorDialog(dialog);
    mOtherSwatch->setColorDialog(dialog);
}

void TMasterForm::ChooseColor(bool main)
{
    (main ? mMainSwatch : mOtherSwatch)->Choose();
    // The preview is refreshed whether or not a colour was taken.
    main ? RefreshMain() : RefreshOther();
}

QLabel *TMasterForm::PreviewLabel(const char *name) const
{
    // Gives null for a name that is not in kPreviewTexts.
    return mPreview->findChild<QLabel *>(QString::fromLatin1(name));
}

void TMasterForm::RefreshMain()
{
    RefreshPreviewTexts(*mPreview, true, MainFont(), mMainColor);
}

void TMasterForm::RefreshOther()
{
    RefreshPreviewTexts(*mPreview, false, OtherFont(), mOtherColor);
}

void TMasterForm::RefreshBackground()
{
    QPalette palette = mPreview->palette();
    palette.setColor(QPalette::Window, mHsv->color());
    mPreview->setPalette(palette);
}

void TMasterForm::TakeScheme(const TColorScheme &scheme)
{
    // Each setter updates the preview at once, so the scheme is visible behind the scheme window
    // while that is still open.
    setBackgroundColor(scheme.background);
    RefreshBackground();
    setMainColor(scheme.heading);
    setOtherColor(scheme.text);
}

void TMasterForm::ShowSchemes()
{
    // The window lives on the stack, so a replaced runner must be finished with it when it
    // returns. The connection ends with the window.
    TShemColor schemes(this);
    connect(&schemes, &TShemColor::schemeChosen, this, &TMasterForm::TakeScheme);
    mRunDialog ? mRunDialog(schemes) : schemes.exec();
}

TCardEditor::TDesignStyle TMasterForm::Choice() const
{
    TCardEditor::TDesignStyle style;
    style.mainFont = MainFont();
    style.otherFont = OtherFont();
    style.mainColor = Color32Of(mMainColor);
    style.otherColor = Color32Of(mOtherColor);
    style.background = WinColor(Color32Of(BackgroundColor()));
    style.applyFont = mAppFont->isChecked();
    style.applyTextColor = mAppTxColor->isChecked();
    style.applyBackground = mAppBack->isChecked();
    return style;
}

} // namespace vellumo
