// SPDX-License-Identifier: GPL-3.0-or-later
#include "templates/newvis.h"

#include "common/windowcaptions.h"
#include "templates/cardsizebox.h"
#include "i18n/captions.h"

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vellumo {

namespace {

// Runs a modal wizard whose five pages are the tabs of one tab widget, with the tab index doubling
// as the Page value. Restart hides the later tabs, ShowPage reveals them one at a time, and Next
// checks the current page and picks the one to follow. The design page leaves by its own two
// buttons: one accepts at once, the other fills the composition list and opens the last page. The
// result is left in mLoadCard and mTemplatesChosen, while type, contact values, bleed and
// composition are read live from the widgets.
constexpr int kContactFields = 11;
// Bounds a scaled preview and is also the icon size of the composition list; the two should stay
// equal.
constexpr QSize kThumb(120, 90);

// The previews ("*.jpg") of a folder that have a template beside them, in natural name order.
QStringList Previews(const QString &folder)
{
    QDir dir(folder);
    // A folder that does not exist gives an empty list, so the caller simply gets no previews.
    QStringList names = dir.entryList({QStringLiteral("*.jpg")}, QDir::Files);
    QCollator collator;
    // Digits compare as numbers: "2.jpg" comes before "10.jpg", where a plain text sort would put
    // it after.
    collator.setNumericMode(true);
    std::sort(names.begin(), names.end(), collator);
    QStringList paths;
    for (const QString &name : std::as_const(names)) {
        const QString path = dir.filePath(name);
        // completeBaseName drops only the last suffix, so "a.b.jpg" is paired with "a.b.prgi".
        // CompositionFile later derives the template's path by the same rule, so the two must
        // change together.
        if (QFileInfo(QFileInfo(path).path() + u'/' + QFileInfo(path).completeBaseName() + u".prgi").isFile())
            paths << path;
    }
    return paths;
}

// Gives an empty icon for an SVG or a picture that cannot be decoded. FillCompositions still lists
// such an item, and its path can still be chosen.
QIcon Thumbnail(const QString &path)
{
    QImageReader reader(path);
    // Previews are raster pictures; an SVG one could make its reader open the files it names.
    if (reader.format().startsWith("svg"))
        return {};
    const QSize size = reader.size();
    // Set before the read, so that the reader delivers the picture already small: 400 x 200
    // becomes 120 x 60. A picture whose size is not known in advance is read at full size.
    if (size.isValid())
        reader.setScaledSize(size.scaled(kThumb, Qt::KeepAspectRatio));
    return QIcon(QPixmap::fromImage(reader.read()));
}

} // namespace

// The pages must be added in the order of Page, since CurrentPage, ShowPage and Restart use tab
// indexes as Page values. Widgets get their object names here, and ApplyWindowCaptions is called
// once they exist.
TNewVis::TNewVis(const QString &programFolder, QWidget *parent)
    : QDialog(parent), mProgramFolder(programFolder)
{
    setObjectName(QStringLiteral("NewVis"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    mTabs = new QTabWidget(this);
    mTabs->setObjectName(QStringLiteral("VisTabs"));
    layout->addWidget(mTabs);

    // Page 0: card type.
    auto *typePage = new QWidget;
    typePage->setObjectName(QStringLiteral("tabType"));
    auto *typeLayout = new QVBoxLayout(typePage);
    static const char *const kTypes[4] = {"rbVisit", "rbContact", "rbAdvert", "rbBadge"};
    static const char *const kDescriptions[4] = {"lblVisit", "lblContact", "lblAdvert", "lblBadge"};
    // The index is the CardType value that Type and setType rely on. Radio buttons with one parent
    // exclude each other, so checking one clears the other three.
    for (int i = 0; i < 4; ++i) {
        mTypes[i] = new QRadioButton(typePage);
        mTypes[i]->setObjectName(QString::fromLatin1(kTypes[i]));
        auto *description = new QLabel(typePage);
        description->setObjectName(QString::fromLatin1(kDescriptions[i]));
        description->setIndent(24);
        typeLayout->addWidget(mTypes[i]);
        typeLayout->addWidget(description);
    }
    typeLayout->addStretch();
    mTypes[0]->setChecked(true);
    mTabs->addTab(typePage, QString());

    // Page 1: format.
    auto *formatPage = new QWidget;
    formatPage->setObjectName(QStringLiteral("tabFormat"));
    auto *formatLayout = new QVBoxLayout(formatPage);
    mBox = new TCardSizeBox(formatPage);
    formatLayout->addWidget(mBox);
    formatLayout->addStretch();
    mTabs->addTab(formatPage, QString());
    connect(mBox, &TCardSizeBox::moreAboutBleed, this, [this] { Tell(Tr(TCaption::MSG_OBREZ)); });

    // Page 2: contact data.
    auto *dataPage = new QWidget;
    dataPage->setObjectName(QStringLiteral("tabData"));
    auto *dataLayout = new QVBoxLayout(dataPage);
    auto *dataLabel = new QLabel(dataPage);
    dataLabel->setObjectName(QStringLiteral("lblData"));
    mDataLater = new QRadioButton(dataPage);
    mDataLater->setObjectName(QStringLiteral("rbDataLater"));
    mDataNow = new QRadioButton(dataPage);
    mDataNow->setObjectName(QStringLiteral("rbDataNow"));
    // These two have dataPage as parent, so they form a group of their own and do not disturb the
    // card type. The unchecked mDataNow agrees with the field box being hidden below.
    mDataLater->setChecked(true);
    dataLayout->addWidget(dataLabel);
    dataLayout->addWidget(mDataLater);
    dataLayout->addWidget(mDataNow);
    mFieldsBox = new QWidget(dataPage);
    auto *form = new QFormLayout(mFieldsBox);
    // Field i takes sample value i in Next and supplies entry i of ContactValues, so the order of
    // mFields matters to both.
    for (int i = 0; i < kContactFields; ++i) {
        auto *label = new QLabel(mFieldsBox);
        label->setObjectName(QStringLiteral("lblField%1").arg(i));
        auto *field = new QLineEdit(mFieldsBox);
        field->setObjectName(QStringLiteral("edField%1").arg(i));
        form->addRow(label, field);
        mFields << field;
    }
    auto *pictureLabel = new QLabel(mFieldsBox);
    pictureLabel->setObjectName(QStringLiteral("lblPicture"));
    auto *picture = new QLineEdit(mFieldsBox);
    picture->setObjectName(QStringLiteral("edPicture"));
    // This row only shows a fixed text: it is disabled and not added to mFields, so ContactValues
    // does not return it.
    picture->setEnabled(false);
    picture->setText(Tr(TCaption::TEXT_NEWVIS_EDIT));
    form->addRow(pictureLabel, picture);
    mFieldsBox->setVisible(false);
    dataLayout->addWidget(mFieldsBox);
    dataLayout->addStretch();
    connect(mDataNow, &QRadioButton::toggled, mFieldsBox, &QWidget::setVisible);
    mTabs->addTab(dataPage, QString());

    // Page 3: design.
    auto *designPage = new QWidget;
    designPage->setObjectName(QStringLiteral("tabDesign"));
    auto *designLayout = new QVBoxLayout(designPage);
    auto *designLabel = new QLabel(designPage);
    designLabel->setObjectName(QStringLiteral("lblDesign"));
    designLayout->addWidget(designLabel);
    auto *designButtons = new QHBoxLayout;
    auto *templates = new QPushButton(designPage);
    templates->setObjectName(QStringLiteral("btnTemplates"));
    auto *scratch = new QPushButton(designPage);
    scratch->setObjectName(QStringLiteral("btnFromScratch"));
    for (QPushButton *b : {templates, scratch}) {
        b->setMinimumSize(200, 120);
        designButtons->addWidget(b);
    }
    designLayout->addLayout(designButtons);
    designLayout->addStretch();
    mTabs->addTab(designPage, QString());
    connect(templates, &QPushButton::clicked, this, [this] {
        // The card is built from a template chosen in the browser.
        mTemplatesChosen = true;
        // Both flags are set before accept, because the caller reads them once the dialog has
        // ended.
        mLoadCard = true;
        accept();
    });
    connect(scratch, &QPushButton::clicked, this, [this] {
        mTemplatesChosen = false;
        // Filled here rather than in the constructor, because the folder depends on the card type
        // chosen on the first page.
        FillCompositions(0);
        ShowPage(PageComposition);
    });

    // Page 4: compositions.
    auto *compositionPage = new QWidget;
    compositionPage->setObjectName(QStringLiteral("tabComposition"));
    auto *compositionLayout = new QVBoxLayout(compositionPage);
    auto *orientations = new QHBoxLayout;
    // The position in this array is the orientation code passed to FillCompositions, so the order
    // any, landscape, portrait must stay.
    static const char *const kOrientations[3] = {"btnAny", "btnHorizontal", "btnVertical"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(compositionPage);
        b->setObjectName(QString::fromLatin1(kOrientations[i]));
        orientations->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] { FillCompositions(i); });
    }
    orientations->addStretch();
    compositionLayout->addLayout(orientations);
    mCompositions = new QListWidget(compositionPage);
    mCompositions->setObjectName(QStringLiteral("lvCompositions"));
    mCompositions->setViewMode(QListView::IconMode);
    mCompositions->setIconSize(kThumb);
    mCompositions->setResizeMode(QListView::Adjust);
    mCompositions->setMovement(QListView::Static);
    compositionLayout->addWidget(mCompositions);
    connect(mCompositions, &QListWidget::itemDoubleClicked, this, [this] { Next(); });
    mTabs->addTab(compositionPage, QString());

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    mNext = new QPushButton(this);
    mNext->setObjectName(QStringLiteral("btnNext"));
    mNext->setDefault(true);
    auto *cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(mNext);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(mNext, &QPushButton::clicked, this, &TNewVis::Next);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Tabs already revealed can be clicked directly, so the button has to follow page changes that
    // do not come from ShowPage.
    connect(mTabs, &QTabWidget::currentChanged, this, &TNewVis::UpdBtnNext);

    ApplyWindowCaptions(this);
    // A width of 2 mm is preset but not ticked, so CardBleed gives 0 until the user ticks the
    // bleed.
    mBox->setBleed(2, false);
    mBox->ApplyPreset(TSizePreset::USA);
    resize(560, 480);
    // Comes last because it works on the tabs, the size box and the next button made above.
    Restart(true);
}

// The card type and the contact fields keep what they hold; the result flags, visible tabs, unit
// and preset size are set anew.
void TNewVis::Restart(bool inches)
{
    mLoadCard = false;
    mTemplatesChosen = false;
    for (int i = PageFormat; i <= PageComposition; ++i)
        mTabs->setTabVisible(i, false);
    mTabs->setCurrentIndex(PageType);
    mBox->setInches(inches);
    // The preset is applied again after the unit was set. Pro stands for a size typed by the user,
    // which must not be replaced.
    if (mBox->Preset() != TSizePreset::Pro)
        mBox->ApplyPreset(mBox->Preset());
    // setCurrentIndex emits nothing when the first page was already current, so the button is
    // updated explicitly.
    UpdBtnNext();
}

void TNewVis::Tell(const QString &text)
{
    if (mTell)
        mTell(text);
    else
        QMessageBox::information(this, QApplication::applicationDisplayName(), text);
}

int TNewVis::CurrentPage() const
{
    return mTabs->currentIndex();
}

TNewVis::CardType TNewVis::Type() const
{
    for (int i = 0; i < 4; ++i) {
        if (mTypes[i]->isChecked())
            return CardType(i);
    }
    return TypeVisit;
}

void TNewVis::setType(CardType type)
{
    mTypes[type]->setChecked(true);
}

QString TNewVis::HorPath() const
{
    // The parts are joined without a separator, so mProgramFolder must end in "/": "C:/P/" gives
    // "C:/P/Data/BlankBedg/" for a badge.
    return mProgramFolder +
           (Type() == TypeBadge ? QStringLiteral("Data/BlankBedg/") : QStringLiteral("Data/Blank/"));
}

// Reads the folders afresh for the type checked at the time of the call. Code 2 skips the
// landscape folder, 1 skips the portrait subfolder, and other values read both.
void TNewVis::FillCompositions(int orientation)
{
    mCompositions->clear();
    const QStringList landscape = orientation == 2 ? QStringList() : Previews(HorPath());
    const QStringList portrait = orientation == 1 ? QStringList() : Previews(HorPath() + u"Vertical/");
    // Blocks of four landscape and four portrait previews.
    QStringList order;
    // Six landscape and five portrait previews come out as four landscape, four portrait, two
    // landscape, one portrait. When one list runs out, the other goes on alone.
    for (qsizetype l = 0, p = 0; l < landscape.size() || p < portrait.size();) {
        for (int i = 0; i < 4 && l < landscape.size(); ++i)
            order << landscape.at(l++);
        for (int i = 0; i < 4 && p < portrait.size(); ++i)
            order << portrait.at(p++);
    }
    for (const QString &path : std::as_const(order)) {
        auto *item = new QListWidgetItem(Thumbnail(path), QString(), mCompositions);
        item->setData(Qt::UserRole, path);
    }
    // The first composition is made current so that Next works without a click. An empty list has
    // no current item, and CompositionFile is then empty.
    if (mCompositions->count() > 0)
        mCompositions->setCurrentRow(0);
}

QString TNewVis::CompositionFile() const
{
    const QListWidgetItem *item = mCompositions->currentItem();
    if (!item)
        return {};
    const QFileInfo preview(item->data(Qt::UserRole).toString());
    return preview.path() + u'/' + preview.completeBaseName() + QStringLiteral(".prgi");
}

QStringList TNewVis::ContactValues() const
{
    // An empty list means the data comes later. Otherwise there is one entry per field, with an
    // empty string for a field left blank.
    if (!mDataNow->isChecked())
        return {};
    QStringList values;
    for (const QLineEdit *field : mFields)
        values << field->text();
    return values;
}

int TNewVis::CardBleed() const
{
    return mBox->UseBleed() ? mBox->BleedMm() : 0;
}

void TNewVis::ShowPage(int page)
{
    // The tab has been hidden since Restart, so it is revealed before it is made current. It stays
    // visible, which lets the user go back to it.
    mTabs->setTabVisible(page, true);
    mTabs->setCurrentIndex(page);
    UpdBtnNext();
}

void TNewVis::UpdBtnNext()
{
    switch (CurrentPage()) {
    case PageComposition:
        mNext->setText(Tr(TCaption::CAPTION_CREATE_CARD));
        mNext->setEnabled(true);
        break;
    case PageDesign:
        mNext->setText(Tr(TCaption::CAPTION_NEXT));
        // This page is left by its two large buttons, so the next button is blocked.
        mNext->setEnabled(false);
        break;
    default:
        mNext->setText(Tr(TCaption::CAPTION_NEXT));
        mNext->setEnabled(true);
        break;
    }
}

void TNewVis::Next()
{
    switch (CurrentPage()) {
    case PageType:
        ShowPage(PageFormat);
        break;
    case PageFormat:
        // A refused size keeps the wizard on this page, and the data page is not opened.
        if (!CardSize::SizeAcceptable(mBox->WidthMm(), mBox->HeightMm(), mBox->Inches())) {
            Tell(Tr(TCaption::MSG_ZEROSIZE));
            return;
        }
        // Stops at the shorter of the two: three sample values fill fields 0 to 2 and leave the
        // rest alone, while surplus values are ignored.
        for (int i = 0; i < kContactFields && i < mSampleValues.size(); ++i)
            mFields.at(i)->setText(mSampleValues.at(i));
        ShowPage(PageData);
        break;
    case PageData:
        ShowPage(PageDesign);
        break;
    case PageComposition:
        // Without a current composition, as when the folder is empty, the wizard stays open.
        if (CompositionFile().isEmpty())
            return;
        mLoadCard = true;
        accept();
        break;
    // PageDesign ends up here, so a direct call on that page does nothing.
    default:
        break;
    }
}

} // namespace vellumo
