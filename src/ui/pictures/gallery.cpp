// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/gallery.h"

#include "common/windowcaptions.h"
#include "i18n/captions.h"
#include "pictures/pictureloader.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

#include <condition_variable>
#include <mutex>

namespace vellumo {

// TThumbnailView ----------------------------------------------------------------------------------------

// One decoding run. The view stops it before it goes away: after `stopped` is set under the lock nothing
// more is posted to the view.
struct TThumbnailView::Job
{
    // Guards both flags below. The view and the running task each hold a shared_ptr to the Job,
    // and a task posts a result only while holding this lock with `stopped` still false.
    std::mutex lock;
    std::condition_variable finished;
    bool stopped = false;
    // Set by the task as its last act, on the normal end and after a stop alike, so waiting for it
    // cannot miss a run that ended earlier.
    bool done = false;
};

namespace {

// A picture read at most `box` large, its proportions kept; null when it cannot be read. It goes through
// the program's picture loader, which bounds the size and draws only self-contained vector pictures, since
// the user's own folders are shown too.
QImage ReadThumbnail(const QString &path, QSize box)
{
    // The box serves as the loader's size limit, and the check below still scales down whatever
    // comes back larger. Smaller pictures are not enlarged.
    QImage image = LoadPicture(path, box.width(), box.height()).Bitmap;
    if (image.isNull())
        return {};
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Centred on white, so that every cell is the same size.
    QImage cell(box, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the fill must come before painting; it also shows
    // through the transparent parts of a picture.
    cell.fill(Qt::white);
    QPainter painter(&cell);
    // In a 96 × 96 box a 200 × 100 picture is first reduced to 96 × 48 and then drawn at (0, 24);
    // a 40 × 60 one keeps its size and lands at (28, 18).
    painter.drawImage(QPoint((box.width() - image.width()) / 2, (box.height() - image.height()) / 2), image);
    return cell;
}

} // namespace

TThumbnailView::TThumbnailView(QSize thumbnail, QWidget *parent) : QListWidget(parent), mThumbnail(thumbnail)
{
    setObjectName(QStringLiteral("ImageEnMView1"));
    setViewMode(QListView::IconMode);
    setIconSize(thumbnail);
    // The 14 extra pixels hold the 3-pixel border on both sides and leave 8 between pictures, so
    // 96 × 96 thumbnails sit in 110 × 110 cells. If the border in the style sheet grows, this must
    // grow too.
    setGridSize(thumbnail + QSize(14, 14));
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Unselected items have a transparent border of the same width, so selecting one does not move
    // its picture.
    setStyleSheet(QStringLiteral("QListWidget { background: white; }"
                                 "QListWidget::item { border: 3px solid transparent; background: white; }"
                                 "QListWidget::item:selected { border: 3px solid red; background: white; }"));
    // The signal carries no path; a receiver asks SelectedFile() for it.
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { Q_EMIT chosen(); });
}

// The task uses `this` as the target of its posts, so it has to end before the view is destroyed.
TThumbnailView::~TThumbnailView()
{
    StopJob();
}

// Blocks the calling thread until the task has reported `done`. A picture being decoded is
// finished first, but its result is dropped. After a run that already ended the wait returns at
// once.
void TThumbnailView::StopJob()
{
    if (!mJob)
        return;
    std::unique_lock guard(mJob->lock);
    mJob->stopped = true;
    // The wait releases the lock while sleeping; the task needs it to see `stopped` and to set
    // `done`.
    mJob->finished.wait(guard, [this] { return mJob->done; });
    mJob.reset();
}

// The former run is stopped before the list is cleared. Results it had already queued can still be
// delivered afterwards, and the new generation number makes Arrived() ignore them.
void TThumbnailView::setFiles(const QStringList &paths)
{
    StopJob();
    clear();
    ++mGeneration;
    mPending = int(paths.size());
    if (paths.isEmpty()) {
        // For an empty list `loaded` is emitted before setFiles returns, so a listener must be
        // connected beforehand.
        Q_EMIT loaded();
        return;
    }
    auto job = std::make_shared<Job>();
    mJob = job;
    const int generation = mGeneration;
    const QSize box = mThumbnail;
    // The task works on copies of the paths, the box and the generation and reads no member of the
    // view, which the GUI thread may change meanwhile.
    QThreadPool::globalInstance()->start([this, job, paths, generation, box] {
        for (int i = 0; i < paths.size(); ++i) {
            {
                std::lock_guard guard(job->lock);
                if (job->stopped)
                    break;
            }
            // Decoding runs without the lock, so StopJob() can set `stopped` in the meantime; that
            // is why the flag is tested again before posting.
            const QImage thumbnail = ReadThumbnail(paths[i], box);
            std::lock_guard guard(job->lock);
            if (job->stopped)
                break;
            const QString path = paths[i];
            // Widgets and pixmaps belong to the GUI thread, so only a QImage is handed over and
            // Arrived() runs there from the event queue.
            QMetaObject::invokeMethod(
                this, [this, generation, i, path, thumbnail] { Arrived(generation, i, path, thumbnail); },
                Qt::QueuedConnection);
        }
        // Both breaks above release their guard first; this mutex is not recursive, so still
        // holding it here would deadlock.
        std::lock_guard guard(job->lock);
        job->done = true;
        job->finished.notify_all();
    });
}

// Called once per path of a run, with a null image for an unreadable file, so that `mPending`
// reaches zero even when pictures are left out.
void TThumbnailView::Arrived(int generation, int index, const QString &path, const QImage &thumbnail)
{
    if (generation != mGeneration)
        return;
    if (!thumbnail.isNull()) {
        // The selection shows as the red frame only; the picture keeps its own colours.
        const QPixmap pixmap = QPixmap::fromImage(thumbnail);
        QIcon icon(pixmap);
        icon.addPixmap(pixmap, QIcon::Selected);
        auto *item = new QListWidgetItem(icon, QString());
        item->setData(Qt::UserRole, path);
        item->setData(Qt::UserRole + 1, index);
        item->setToolTip(QFileInfo(path).fileName());
        // Kept in the order given even if a later file arrived first.
        int row = count();
        // Searches from the end for the place by index: with indices 0 and 2 shown, 1 goes to row
        // 1. Results coming in order stop at once.
        while (row > 0 && item->data(Qt::UserRole + 1).toInt() < this->item(row - 1)->data(Qt::UserRole + 1).toInt())
            --row;
        insertItem(row, item);
        // The first picture to arrive is selected, so a choice is possible without a click.
        if (count() == 1)
            setCurrentRow(0);
    }
    if (--mPending == 0)
        Q_EMIT loaded();
}

QString TThumbnailView::SelectedFile() const
{
    // The current item can be unselected, so both conditions are needed.
    const QListWidgetItem *item = currentItem();
    return item && item->isSelected() ? item->data(Qt::UserRole).toString() : QString();
}

QStringList TThumbnailView::ShownFiles() const
{
    QStringList files;
    for (int i = 0; i < count(); ++i)
        files << item(i)->data(Qt::UserRole).toString();
    return files;
}

// Logo catalogue ----------------------------------------------------------------------------------------

QList<TLogoCategory> LogoCategories(const QString &programFolder)
{
    struct Known
    {
        const char *folder;
        TCaption caption;
    };
    static const Known kKnown[] = {
        {"Animals", TCaption::CAPTION_BOX_ANIMAL},
        {"Photo", TCaption::CAPTION_BOX_PHOTO},
        {"Auto", TCaption::CAPTION_BOX_AUTO},
        {"Beauty", TCaption::CAPTION_BOX_BEAUTY},
        {"0-Computers", TCaption::CAPTION_BOX_COMPUTER},
        {"Z-Custom", TCaption::CAPTION_BOX_CUSTOM},
        {"Flowers", TCaption::CAPTION_BOX_FLOWER},
        {"Foods", TCaption::CAPTION_BOX_FOOD},
        {"Gover", TCaption::CAPTION_BOX_GOVERMENT},
        {"Medical", TCaption::CAPTION_BOX_MEDICAL},
        {"Tourism", TCaption::CAPTION_BOX_TOURIZM},
        {"Technic", TCaption::CAPTION_BOX_TECHNIK},
        {"Education", TCaption::CAPTION_BOX_EDUCATION},
        {"Sport", TCaption::CAPTION_BOX_SPORT},
        {"Misc", TCaption::CAPTION_BOX_MISC},
        {"Construction", TCaption::CAPTION_BOX_CONSTRUCTION},
        {"Realty", TCaption::CAPTION_BOX_REALTY},
        {"Baby", TCaption::CAPTION_BOX_Baby},
        {"Entertainment", TCaption::CAPTION_BOX_Entertainment},
        {"Clothing", TCaption::CAPTION_BOX_Clothing},
        {"Icons", TCaption::CAPTION_BOX_ICONS},
        {"Decor", TCaption::CAPTION_BOX_DECOR},
    };
    QList<TLogoCategory> list;
    // No separator is added, so `programFolder` must end with one. A missing folder gives an empty
    // list.
    const QDir logos(programFolder + QStringLiteral("Data/Logo"));
    for (const QFileInfo &entry : logos.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString name = entry.fileName();
        if (name.size() <= 2 || !entry.suffix().isEmpty())
            continue;
        TLogoCategory category{name, name};
        for (const Known &known : kKnown) {
            // The comparison is case-sensitive, and the caption does not affect the order:
            // "0-Computers" stays ahead of "Animals" whatever it is called on screen.
            if (name == QLatin1String(known.folder)) {
                category.caption = Tr(known.caption);
                break;
            }
        }
        list << category;
    }
    return list;
}

TVisLogos::TVisLogos(const QString &programFolder, QWidget *parent)
    : QDialog(parent), mLogoFolder(programFolder + QStringLiteral("Data/Logo/"))
{
    setObjectName(QStringLiteral("VisLogos"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    mCategories = new QListWidget(this);
    mCategories->setObjectName(QStringLiteral("lbCategories"));
    mCategories->setFixedWidth(200);
    mView = new TThumbnailView(kThumbnail, this);
    body->addWidget(mCategories);
    body->addWidget(mView, 1);
    layout->addLayout(body, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(760, 520);

    connect(ok, &QPushButton::clicked, this, &TVisLogos::Choose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(mView, &TThumbnailView::chosen, this, &TVisLogos::Choose);
    connect(mCategories, &QListWidget::currentRowChanged, this, &TVisLogos::ShowCategory);

    // Must be filled before a row is selected: selecting calls ShowCategory(), which uses the row
    // as an index into `mList`.
    mList = LogoCategories(programFolder);
    for (const TLogoCategory &category : mList)
        mCategories->addItem(category.caption);
    ApplyWindowCaptions(this);
    if (!mList.isEmpty())
        mCategories->setCurrentRow(0);
}

// Files are not filtered by type here; the view leaves out those it cannot read. Row -1, meaning
// no current category, empties the view.
void TVisLogos::ShowCategory(int row)
{
    if (row < 0 || row >= mList.size()) {
        mView->setFiles({});
        return;
    }
    const QDir folder(mLogoFolder + mList[row].folder);
    QStringList files;
    for (const QFileInfo &file : folder.entryInfoList(QDir::Files, QDir::Name))
        files << file.absoluteFilePath();
    mView->setFiles(files);
}

// Meaningful only together with CatGroup(): "Data/Logo/Animals/cat.png" is reported as "cat.png"
// and "Animals".
QString TVisLogos::Image() const
{
    const QString file = mView->SelectedFile();
    return file.isEmpty() ? QString() : QFileInfo(file).fileName();
}

QString TVisLogos::CatGroup() const
{
    const int row = mCategories->currentRow();
    return row >= 0 && row < mList.size() ? mList[row].folder : QString();
}

// Reached from OK and from a double click; without a selected picture the window stays open.
void TVisLogos::Choose()
{
    if (!Image().isEmpty())
        accept();
}

} // namespace vellumo
