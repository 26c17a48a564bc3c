// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/formrecentlyproj.h"

#include "common/windowcaptions.h"
#include "i18n/captions.h"
#include "persist/projectmanager.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace vellumo {

namespace {

// Lets the user pick a project from thumbnails, filtered by a list of card kinds. Each list item
// carries its project file and preview path under these two roles, so a choice is read from the
// item and not from a parallel list. FillThumbnails is the one place that builds the items; it
// runs when the window is shown, when a kind is clicked and from SelectKind. LoadClick and
// ThumbnailDoubleClicked both go through ChosenProject, which checks the disk again, and then
// report through Path and the dialog's result code.
constexpr int kProjectRole = Qt::UserRole;
constexpr int kPreviewRole = Qt::UserRole + 1;

// The selected thumbnail gets a red frame instead of the style's highlight, so its picture stays as it is.
class ThumbnailDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The base class paints the item as if it were neither selected nor focused, then the frame is
    // drawn over it. The selection has to be read before the flags are cleared, as the copy no
    // longer knows it afterwards.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem plain(option);
        const bool selected = plain.state & QStyle::State_Selected;
        plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QStyledItemDelegate::paint(painter, plain, index);
        if (selected) {
            painter->save();
            painter->setPen(QPen(Qt::red, 3));
            painter->setBrush(Qt::NoBrush);
            // The inset keeps the 3-pixel pen inside the cell, where repainting the item also
            // erases it. In a cell 174 pixels wide starting at 0, the line is centred on 1 and 172
            // and covers 0 to 2 and 171 to 173.
            painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
            painter->restore();
        }
    }
};

// A white cell with the preview fitted into it; a missing picture leaves the cell empty.
QPixmap thumbnail(const QString &previewPath)
{
    QImage cell(TFormRecentlyProj::kThumbWidth, TFormRecentlyProj::kThumbHeight, QImage::Format_RGB32);
    cell.fill(Qt::white);
    const QImage preview = previewPath.isEmpty() ? QImage() : QImage(previewPath);
    if (!preview.isNull()) {
        // The longer side decides the scale, and small previews are enlarged too. A 300x200
        // preview becomes 150x100 and is placed at (0, 25), which leaves 25 white rows above and
        // below.
        const QImage fitted = preview.scaled(cell.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QRect where(QPoint((cell.width() - fitted.width()) / 2, (cell.height() - fitted.height()) / 2),
                          fitted.size());
        // The painter lives only inside this block, so it has finished with the image before the
        // cell is turned into a pixmap.
        QPainter p(&cell);
        p.drawImage(where.topLeft(), fitted);
        // A hairline outline, so that a white card stands out from the white cell.
        p.setPen(QColor(190, 190, 190));
        // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the
        // -1. For 150x100 at (0, 25) the last column drawn is 149 and the last row 124.
        p.drawRect(where.adjusted(0, 0, -1, -1));
    }
    return QPixmap::fromImage(cell);
}

} // namespace

QStringList TFormRecentlyProj::KindCaptions()
{
    // The order is a contract: the row number goes unchanged to FillProjListByCat as the card
    // kind, so moving a caption changes what its row filters.
    return {Tr(TCaption::CAPTION_PROJECT_ALL), Tr(TCaption::CAPTION_PROJECT_VISITING),
            Tr(TCaption::CAPTION_PROJECT_CONTACT), Tr(TCaption::CAPTION_PROJECT_COMPANY),
            Tr(TCaption::CAPTION_PROJECT_BADGE)};
}

// The catalogue is held by reference and has to outlive the window.
TFormRecentlyProj::TFormRecentlyProj(TProjectManager &catalogue, QWidget *parent)
    : QDialog(parent), mCatalogue(catalogue)
{
    setObjectName(QStringLiteral("FormRecentlyProj"));

    mKinds = new QListWidget(this);
    mKinds->setObjectName(QStringLiteral("kindList"));
    mKinds->addItems(KindCaptions());
    mKinds->setCurrentRow(0);
    // Measured from the captions, so it has to come after addItems.
    mKinds->setFixedWidth(mKinds->sizeHintForColumn(0) + 4 * mKinds->frameWidth() + 24);
    // A click is the only signal listened to here. Moving the row in code does not emit it, which
    // is why SelectKind refills the thumbnails itself.
    connect(mKinds, &QListWidget::itemClicked, this, [this] { FillThumbnails(); });

    mThumbs = new QListWidget(this);
    mThumbs->setObjectName(QStringLiteral("thumbnails"));
    mThumbs->setViewMode(QListView::IconMode);
    mThumbs->setIconSize(QSize(kThumbWidth, kThumbHeight));
    // Each grid cell is 174x190: the 150x150 picture, with the rest left for spacing and the name
    // under it.
    mThumbs->setGridSize(QSize(kThumbWidth + 24, kThumbHeight + 40));
    mThumbs->setResizeMode(QListView::Adjust);
    mThumbs->setMovement(QListView::Static);
    mThumbs->setWordWrap(true);
    mThumbs->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view does not take ownership of a delegate; having the view as its parent is what gets
    // it deleted.
    mThumbs->setItemDelegate(new ThumbnailDelegate(mThumbs));
    // White base and black text are fixed here, so the white cells merge with the list and the
    // names stay readable under a dark palette.
    QPalette white = mThumbs->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Text, Qt::black);
    mThumbs->setPalette(white);
    // Room for three cells across and two down: 3 * 174 + 30 = 552 by 2 * 190 + 10 = 390.
    mThumbs->setMinimumSize(3 * (kThumbWidth + 24) + 30, 2 * (kThumbHeight + 40) + 10);
    connect(mThumbs, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { ThumbnailDoubleClicked(mThumbs->row(item)); });

    mClear = new QPushButton(this);
    mClear->setObjectName(QStringLiteral("btnClear"));
    mLoad = new QPushButton(this);
    mLoad->setObjectName(QStringLiteral("btnLoad"));
    QFont bold = mLoad->font();
    bold.setBold(true);
    mLoad->setFont(bold);
    mLoad->setDefault(true);
    mClose = new QPushButton(this);
    mClose->setObjectName(QStringLiteral("btnClose"));
    connect(mClear, &QPushButton::clicked, this, &TFormRecentlyProj::ClearClick);
    connect(mLoad, &QPushButton::clicked, this, &TFormRecentlyProj::LoadClick);
    connect(mClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *lists = new QHBoxLayout;
    lists->addWidget(mKinds);
    lists->addWidget(mThumbs, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(mClear);
    buttons->addStretch();
    buttons->addWidget(mLoad);
    buttons->addWidget(mClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    ApplyWindowCaptions(this);

    mAsk = [this](const QString &text) {
        return QMessageBox::question(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No);
    };

    mCatalogue.ReloadProjects();
    // The list is still empty at this point; FillThumbnails enables both buttons once it has
    // something to show.
    mLoad->setEnabled(false);
    mClear->setEnabled(false);
}

void TFormRecentlyProj::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FillThumbnails();
}

void TFormRecentlyProj::SelectKind(int kind)
{
    // The row has to move first, because FillThumbnails reads the kind back through SelectedKind.
    mKinds->setCurrentRow(kind);
    FillThumbnails();
}

int TFormRecentlyProj::SelectedKind() const
{
    // With no current row the list gives -1, which becomes 0, all kinds.
    return std::max(0, mKinds->currentRow());
}

QString TFormRecentlyProj::ThumbnailProject(int row) const
{
    // A row outside the list gives a null item and so an empty string, which ChosenProject treats
    // as nothing chosen.
    const QListWidgetItem *item = mThumbs->item(row);
    return item ? item->data(kProjectRole).toString() : QString();
}

void TFormRecentlyProj::FillThumbnails()
{
    // Override cursors are stacked, so each set needs its restore. A return added between here and
    // the end of the method would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    mCatalogue.ReloadProjects();
    mThumbs->clear();
    const QList<TProjInfo> shown = mCatalogue.FillProjListByCat(SelectedKind());
    for (const TProjInfo &p : shown) {
        if (!QFileInfo(p.ProjPathA).isFile())
            continue;
        // Passing the list as parent appends the item at once. The name shown drops only the last
        // suffix: "card.v2.xml" is shown as "card.v2".
        auto *item = new QListWidgetItem(QIcon(thumbnail(p.ProjPrewPathA)),
                                         QFileInfo(p.ProjPathA).completeBaseName(), mThumbs);
        item->setData(kProjectRole, p.ProjPathA);
        item->setData(kPreviewRole, p.ProjPrewPathA);
        item->setToolTip(p.ProjPathA);
    }
    // Entries whose file has gone were dropped by the reload; the list on disk forgets them too.
    mCatalogue.SaveRecently();
    const bool any = mThumbs->count() > 0;
    mLoad->setEnabled(any);
    mClear->setEnabled(any);
    // The first item is made current, so the load button has a project to work on without a click.
    if (any)
        mThumbs->setCurrentRow(0);
    QApplication::restoreOverrideCursor();
}

QString TFormRecentlyProj::ChosenProject(int row) const
{
    // The thumbnail remembers its project file itself: previews can be missing and then several entries
    // share an empty picture path, which would not tell them apart.
    const QString project = ThumbnailProject(row);
    return !project.isEmpty() && QFileInfo(project).isFile() ? project : QString();
}

void TFormRecentlyProj::LoadClick()
{
    const int row = mThumbs->currentRow();
    // An item can be current without being selected, for instance after a Ctrl+click on it, and
    // then counts as no choice. The row test comes first because item(-1) would be null.
    if (row < 0 || !mThumbs->item(row)->isSelected()) {
        done(Cancelled);
        return;
    }
    Path = ChosenProject(row);
    // NothingChosen has the same value as QDialog::Accepted, so an owner has to compare with
    // ProjectChosen before it uses Path.
    done(Path.isEmpty() ? NothingChosen : ProjectChosen);
}

void TFormRecentlyProj::ThumbnailDoubleClicked(int row)
{
    if (row < 0 || row >= mThumbs->count()) {
        done(Cancelled);
        return;
    }
    const QString project = ChosenProject(row);
    // Unlike LoadClick, a project file that has gone leaves the window open and Path untouched, so
    // another thumbnail can be picked.
    if (project.isEmpty())
        return;
    Path = project;
    done(ProjectChosen);
}

void TFormRecentlyProj::ClearClick()
{
    // Every answer but Yes keeps the list. The handler can be replaced, so the test is for Yes and
    // not for No.
    if (mAsk(Tr(TCaption::MSG_CLEEN_RECENTLY)) != QMessageBox::Yes)
        return;
    mCatalogue.ClearRecently();
    mThumbs->clear();
    mLoad->setEnabled(false);
    mClear->setEnabled(false);
}

} // namespace vellumo
