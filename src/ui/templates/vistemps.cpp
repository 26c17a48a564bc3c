// SPDX-License-Identifier: GPL-3.0-or-later
#include "templates/vistemps.h"

#include "common/windowcaptions.h"
#include "i18n/captions.h"
#include "templates/cardkeywords.h"
#include "templates/previewreader.h"
#include "templates/templatelibrary.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vellumo {

namespace {

// Lets the user browse card templates by kind, category and orientation, or find them by keyword,
// and hands the chosen one over. StartParamApply fills the category list for a kind and goes on to
// ShowCategory. ShowCategory and Search are the two sources of preview paths, and both pass them
// to Fill, which rebuilds the view with placeholders and starts the thumbnail reader. Items carry
// their preview path, from which the template file is found. mUpdating keeps changes made by the
// code itself from being taken for the user's.
constexpr int kThumb = TVisTemps::kThumb;
constexpr int kShownMost = TVisTemps::kShownMost;

// What a thumbnail shows until its preview is decoded, in the proportions of a 90 x 50 card turned the
// preview's way (portrait previews live in the "Vertical" folders).
QIcon PlaceholderIcon(bool portrait)
{
    // Multiplying before dividing matters with whole numbers, as 5 / 9 alone would be 0.
    const QSize size(kThumb, kThumb * 5 / 9);
    QPixmap pixmap(portrait ? size.transposed() : size);
    pixmap.fill(QColor(240, 240, 240));
    return QIcon(pixmap);
}

} // namespace

TVisTemps::TVisTemps(const QString &programFolder, const QString &userDataFolder,
                     const TCardKeywords *keywords, QWidget *parent)
    : QDialog(parent), mProgramFolder(programFolder), mUserDataFolder(userDataFolder), mKeywords(keywords)
{
    setObjectName(QStringLiteral("VisTemps"));
    setModal(true);
    // The previews are decoded away from the window's thread and take their places as they arrive; one
    // that keeps its reader waiting is given up and never holds the window.
    mThumbs = new TPreviewReader(kThumb, this);
    connect(mThumbs, &TPreviewReader::previewRead, this, &TVisTemps::ThumbnailArrived);
    connect(mThumbs, &TPreviewReader::finished, this, &TVisTemps::thumbnailsLoaded);
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    mKinds = new QComboBox(this);
    mKinds->setObjectName(QStringLiteral("CardTyps"));
    // Items are added in kind order, so the combo box index is the kind index that Kind returns.
    for (int i = 0; i < TemplateLibrary::kKindCount; ++i)
        mKinds->addItem(TemplateLibrary::RootName(i));
    mCategories = new QListWidget(this);
    mCategories->setObjectName(QStringLiteral("PuBox"));
    mCategories->setMaximumWidth(220);
    mCount = new QLabel(this);
    mCount->setObjectName(QStringLiteral("LabelCardVal2"));
    auto *countCaption = new QLabel(this);
    countCaption->setObjectName(QStringLiteral("LabelCardCount"));
    countCaption->setText(Tr(TCaption::CAPTION_TEMPLATES_COUNT1));
    left->addWidget(mKinds);
    left->addWidget(mCategories);
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(countCaption);
    countRow->addWidget(mCount);
    countRow->addStretch();
    left->addLayout(countRow);
    layout->addLayout(left);

    auto *right = new QVBoxLayout;
    auto *searchRow = new QHBoxLayout;
    mSearch = new QLineEdit(this);
    mSearch->setObjectName(QStringLiteral("EditFindKeywords"));
    mSearch->setMaxLength(250);
    mClear = new QPushButton(this);
    mClear->setObjectName(QStringLiteral("BtnClearKeywords"));
    mClear->setVisible(false);
    searchRow->addWidget(mSearch);
    searchRow->addWidget(mClear);
    right->addLayout(searchRow);
    auto *orientRow = new QHBoxLayout;
    static const char *const kOrient[3] = {"RadioButtonOrientAll", "RadioButtonOrientHorizontal",
                                           "RadioButtonOrientVertical"};
    for (int i = 0; i < 3; ++i) {
        mOrient[i] = new QRadioButton(this);
        mOrient[i]->setObjectName(QString::fromLatin1(kOrient[i]));
        orientRow->addWidget(mOrient[i]);
        // With text in the search field the keyword search is run again after the delay, otherwise
        // the category is reloaded. The signal is clicked, not toggled, so a change of choice
        // triggers one reload and not two.
        connect(mOrient[i], &QRadioButton::clicked, this, [this] {
            if (!mSearch->text().isEmpty())
                mTimer->start();
            else
                ShowCategory(mCategories->currentRow());
        });
    }
    // setChecked does not emit clicked, so the handler above does not run here, where mTimer has
    // not been created yet.
    mOrient[0]->setChecked(true);
    orientRow->addStretch();
    right->addLayout(orientRow);
    mNotFound = new QWidget(this);
    mNotFound->setObjectName(QStringLiteral("PanelNotFound"));
    auto *notFound = new QVBoxLayout(mNotFound);
    mNotFoundHeading = new QLabel(mNotFound);
    mNotFoundHeading->setObjectName(QStringLiteral("lblNotFoundHeading"));
    notFound->addWidget(mNotFoundHeading);
    for (const char *name : {"lblNotFound1", "lblNotFound2", "lblNotFound3"}) {
        auto *line = new QLabel(mNotFound);
        line->setObjectName(QString::fromLatin1(name));
        notFound->addWidget(line);
    }
    mNotFound->setVisible(false);
    right->addWidget(mNotFound);
    mView = new QListWidget(this);
    mView->setObjectName(QStringLiteral("TempView"));
    mView->setViewMode(QListView::IconMode);
    mView->setIconSize(QSize(kThumb, kThumb));
    // One cell per thumbnail whatever its shape: a portrait preview decoded after the view laid out its
    // placeholders can neither reach into the next row nor leave a gap.
    mView->setGridSize(CellSize());
    mView->setUniformItemSizes(true);
    mView->setResizeMode(QListView::Adjust);
    mView->setMovement(QListView::Static);
    mView->setMinimumSize(560, 420);
    mView->setStyleSheet(QStringLiteral("QListWidget#TempView::item:selected { border: 3px solid red; }"));
    right->addWidget(mView);
    mNotShown = new QLabel(this);
    mNotShown->setObjectName(QStringLiteral("lblNotShown"));
    mNotShown->setWordWrap(true);
    mNotShown->setVisible(false);
    right->addWidget(mNotShown);
    mDelete = new QAction(mView);
    mDelete->setObjectName(QStringLiteral("PItemDel"));
    mDelete->setShortcut(QKeySequence::Delete);
    // The Delete key acts only while the view itself has the focus; in the search field it goes on
    // deleting text.
    mDelete->setShortcutContext(Qt::WidgetShortcut);
    mDelete->setVisible(false);
    mView->addAction(mDelete);
    mView->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(mDelete, &QAction::triggered, this, &TVisTemps::PItemDelClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    mApply = new QPushButton(this);
    mApply->setObjectName(QStringLiteral("Button1"));
    mApply->setDefault(true);
    auto *cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(mApply);
    buttons->addWidget(cancel);
    right->addLayout(buttons);
    layout->addLayout(right);

    mTimer = new QTimer(this);
    // Single shot, and started anew by each edit that is long enough, so the search runs once the
    // typing pauses.
    mTimer->setSingleShot(true);
    mTimer->setInterval(kSearchDelayMs);
    connect(mTimer, &QTimer::timeout, this, &TVisTemps::Search);
    connect(mSearch, &QLineEdit::textChanged, this, &TVisTemps::SearchEdited);
    connect(mClear, &QPushButton::clicked, this, [this] {
        mSearch->clear();
        ShowCategory(mCategories->currentRow());
    });
    // itemClicked comes only from the user. The setCurrentRow call in ShowCategory does not emit
    // it, so the two do not call each other in a circle.
    connect(mCategories, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { ShowCategory(mCategories->row(item)); });
    // activated is likewise emitted only for a choice by the user, so setCurrentIndex inside
    // setKind does not lead back here.
    connect(mKinds, &QComboBox::activated, this, [this] { setKind(mKinds->currentIndex()); });
    connect(mView, &QListWidget::itemDoubleClicked, this, &TVisTemps::ApplyChosen);
    connect(mApply, &QPushButton::clicked, this, &TVisTemps::ApplyChosen);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Questions and messages go through these two functions instead of straight to QMessageBox, so
    // the code that asks does not depend on a box being shown.
    mAsk = [this](const QString &text) {
        return QMessageBox::question(this, QApplication::applicationDisplayName(), text,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    mTell = [this](const QString &text) {
        QMessageBox::information(this, QApplication::applicationDisplayName(), text);
    };
    ApplyWindowCaptions(this);
    // Counts the templates of the program folder as a whole, independent of the category,
    // orientation or search shown.
    mCount->setText(TemplateLibrary::CountText(TemplateLibrary::CountTemplates(mProgramFolder)));
    // Comes last, because it runs through ShowCategory and Fill, which use the view, the labels,
    // the apply button and the thumbnail reader.
    StartParamApply();
}

TVisTemps::~TVisTemps() = default;

int TVisTemps::CategoryRow() const
{
    return mCategories->currentRow();
}

int TVisTemps::Kind() const
{
    return mKinds->currentIndex();
}

void TVisTemps::setKind(int kindIndex)
{
    mKinds->setCurrentIndex(kindIndex);
    // The flag stops SearchEdited from loading a category here, while mFolders still belongs to
    // the previous kind. StartParamApply does the loading once the folders are replaced.
    mUpdating = true;
    mSearch->clear();
    mUpdating = false;
    StartParamApply();
}

void TVisTemps::StartParamApply()
{
    // The keyword search is offered for the first kind only; the field is hidden for the others.
    const bool business = Kind() == 0;
    mSearch->setEnabled(business);
    mSearch->setVisible(business);
    mCategories->clear();
    // mFolders and the category list are filled in the same order, so a list row is also an index
    // into mFolders.
    mFolders = TemplateLibrary::CategoryFolders(mProgramFolder, Kind());
    for (const QString &folder : std::as_const(mFolders))
        mCategories->addItem(TemplateLibrary::CategoryCaption(folder));
    ShowCategory(0);
}

int TVisTemps::Orientation() const
{
    for (int i = 0; i < 3; ++i) {
        if (mOrient[i]->isChecked())
            return i;
    }
    return 0;
}

void TVisTemps::setOrientation(int orientation)
{
    // click is used instead of setChecked because the reload hangs on the clicked signal. Values
    // out of range are clamped: -1 becomes 0 and 5 becomes 2.
    mOrient[std::clamp(orientation, 0, 2)]->click();
}

// Shows the previews of one category and ends any search. A row outside mFolders, such as -1 or
// row 0 when there are no categories, empties the view instead.
void TVisTemps::ShowCategory(int row)
{
    if (mUpdating)
        return;
    // Clearing the field emits textChanged, and SearchEdited would call this method again without
    // the flag.
    mUpdating = true;
    mSearch->clear();
    mUpdating = false;
    mClear->setVisible(false);
    mNotFound->setVisible(false);
    if (row < 0 || row >= mFolders.size()) {
        mHorPath.clear();
        Fill({});
        return;
    }
    mCategories->setCurrentRow(row);
    const QString folder = mFolders.at(row);
    // The user's own templates lie under the user data folder, the rest under the program folder.
    // Both paths must end in "/", since "Data/" is appended directly.
    const QString base = folder == TemplateLibrary::kCustomFolder ? mUserDataFolder : mProgramFolder;
    mHorPath = base + QStringLiteral("Data/") + TemplateLibrary::RootName(Kind()) + u'/' + folder + u'/';
    QStringList previews;
    int notShown = 0;
    for (const TTemplateInfo &info :
         TemplateLibrary::FillTemplates(mHorPath, Orientation(), kShownMost, &notShown))
        previews << info.TemplateName;
    Fill(previews, notShown);
}

// Replaces the whole view. Item n must stand for previews[n], because the reader reports each
// thumbnail by its row alone.
void TVisTemps::Fill(const QStringList &previews, int notShown)
{
    mUpdating = true;
    // The reader is stopped before the items go, as a thumbnail of the old list would otherwise
    // land on a new item with the same row.
    mThumbs->stop();
    mView->clear();
    const QIcon landscape = PlaceholderIcon(false);
    const QIcon portrait = PlaceholderIcon(true);
    for (const QString &path : previews) {
        const bool vertical = path.contains(QStringLiteral("/Vertical/"), Qt::CaseInsensitive);
        auto *item = new QListWidgetItem(vertical ? portrait : landscape, QString(), mView);
        item->setData(Qt::UserRole, path);
        // The cell size is fixed in advance, so replacing the placeholder later does not move the
        // layout.
        item->setSizeHint(CellSize());
        item->setTextAlignment(Qt::AlignCenter);
    }
    mNotShown->setVisible(notShown > 0);
    // The first arg fills the lowest numbered place marker with the count shown, the second fills
    // the next one with the count left out.
    if (notShown > 0)
        mNotShown->setText(Tr(TCaption::CAPTION_TEMPLATES_NOT_SHOWN).arg(previews.size()).arg(notShown));
    if (mView->count() > 0)
        mView->setCurrentRow(0);
    mApply->setEnabled(mView->count() > 0);
    // Called after the items are in place, since the delete action also depends on the view not
    // being empty.
    UpdateDeleteAction();
    mUpdating = false;

    // Started only when the rows exist, because ThumbnailArrived drops a picture for which it
    // finds no item.
    mThumbs->start(previews);
}

void TVisTemps::ThumbnailArrived(int row, const QImage &thumbnail)
{
    // A null image means there is nothing to show, and the item keeps its placeholder.
    if (QListWidgetItem *item = mView->item(row); item && !thumbnail.isNull()) {
        const QPixmap pixmap = QPixmap::fromImage(thumbnail);
        QIcon icon(pixmap);
        // Without a picture of its own for the selected state, the icon would be tinted by the
        // style when its item is selected.
        icon.addPixmap(pixmap, QIcon::Selected);
        item->setIcon(icon);
    }
}

bool TVisTemps::ThumbnailsLoaded() const
{
    return mThumbs->pending() == 0;
}

void TVisTemps::UpdateDeleteAction()
{
    const int row = mCategories->currentRow();
    // Deleting is offered only in the user's own category, which has to be the last one, and not
    // among search results. The row >= 0 test is needed when there are no folders: row and size -
    // 1 are then both -1, and at(-1) would be out of range.
    const bool own = Kind() == 0 && row >= 0 && row == mFolders.size() - 1 &&
                     mFolders.at(row) == TemplateLibrary::kCustomFolder && mSearch->text().isEmpty();
    mDelete->setVisible(own && mView->count() > 0);
}

void TVisTemps::PItemDelClick()
{
    // The method can also be called directly, so it keeps to the same condition as the menu entry.
    if (!mDelete->isVisible())
        return;
    const QListWidgetItem *item = mView->currentItem();
    // An item can be current without being selected, and deletion asks for a visible selection.
    if (!item || !item->isSelected()) {
        mTell(Tr(TCaption::MESSAGE_NO_SELECT_DEL_TEMPLATE));
        return;
    }
    if (!mAsk(Tr(TCaption::MESSAGE_DELETE_MYTEMPLATE)))
        return;
    const QString preview = item->data(Qt::UserRole).toString();
    const QFileInfo info(preview);
    // The template goes together with its preview: for "a.jpg" the file "a.prgi" beside it is
    // removed too. The view is then read again from the folder.
    QFile::remove(info.path() + u'/' + info.completeBaseName() + QStringLiteral(".prgi"));
    QFile::remove(preview);
    ShowCategory(mCategories->currentRow());
}

QStringList TVisTemps::Shown() const
{
    QStringList shown;
    for (int i = 0; i < mView->count(); ++i)
        shown << mView->item(i)->data(Qt::UserRole).toString();
    return shown;
}

// Reacts to each change of the search text. An emptied field returns to the category at once, a
// text below kSearchMinChars starts no search, and a longer one starts the delay again.
void TVisTemps::SearchEdited(const QString &text)
{
    // Done before the mUpdating test, so the clear button also follows changes made by the code.
    mClear->setVisible(!text.isEmpty());
    if (mUpdating)
        return;
    if (text.size() < kSearchMinChars) {
        if (text.isEmpty()) {
            mTimer->stop();
            ShowCategory(mCategories->currentRow());
        }
        return;
    }
    mTimer->start();
}

// Runs a waiting search at once; without one it does nothing, so a finished search is not
// repeated.
void TVisTemps::FlushSearch()
{
    if (!mTimer->isActive())
        return;
    mTimer->stop();
    Search();
}

void TVisTemps::Search()
{
    const QString text = mSearch->text().trimmed();
    // The timer may fire after the field was cleared, or the text may be only blanks; both show
    // the category again.
    if (text.isEmpty()) {
        ShowCategory(mCategories->currentRow());
        return;
    }
    const QStringList found =
        mKeywords ? mKeywords->FillPathesKeywordExist(text, Orientation()) : QStringList();
    // At most kShownMost results are shown and the rest are only counted: with a limit of 100, 130
    // hits would give 100 items and a count of 30. With fewer hits the difference is negative and
    // max turns it into 0.
    Fill(found.mid(0, kShownMost), int(std::max<qsizetype>(0, found.size() - kShownMost)));
    mNotFound->setVisible(found.isEmpty());
    if (found.isEmpty())
        mNotFoundHeading->setText(TemplateLibrary::NotFoundHeading(mSearch->text()));
}

// Gives the ".prgi" file beside the current preview, by name alone. TemplateToApply instead leaves
// the choice of the file to TemplateLibrary, and ApplyChosen uses that one.
QString TVisTemps::SelectedTemplate() const
{
    const QListWidgetItem *item = mView->currentItem();
    if (!item)
        return {};
    const QFileInfo preview(item->data(Qt::UserRole).toString());
    return preview.path() + u'/' + preview.completeBaseName() + QStringLiteral(".prgi");
}

QString TVisTemps::TemplateToApply() const
{
    const QListWidgetItem *item = mView->currentItem();
    if (!item)
        return {};
    return TemplateLibrary::TemplateFileFor(item->data(Qt::UserRole).toString(), mProgramFolder,
                                            mUserDataFolder);
}

// An empty view leaves the dialog open, while an item for which no template file is found closes
// it as cancelled.
void TVisTemps::ApplyChosen()
{
    if (mView->count() == 0)
        return;
    const QString file = TemplateToApply();
    if (file.isEmpty()) {
        reject();
        return;
    }
    // The applier, when set, gets the file while the dialog is still open. If it returns false the
    // dialog stays, so the user can pick another template.
    if (mApplier && !mApplier(file))
        return;
    accept();
}

} // namespace vellumo
