// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/galleries.h"

#include "common/windowcaptions.h"
#include "i18n/captions.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace vellumo {

namespace {

// Builds three kinds of picker dialog: background pictures by category, textures from one folder,
// and colour schemes. In the picture and texture pickers, OK and the view's chosen signal both
// lead to Choose, which accepts only when a file is selected and otherwise leaves the dialog open.
// The scheme picker instead emits schemeChosen for each press and does not close itself. The
// program folder is joined to relative paths as plain text, so it must end with a slash.
template <class T> T *Named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The OK and Cancel buttons under a catalogue, right-aligned.
QHBoxLayout *OkCancel(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel)
{
    // Has no parent until the caller adds it to its own layout; the buttons already belong to the
    // dialog.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    ok = Named(new QPushButton(dialog), "btnOK");
    ok->setDefault(true);
    cancel = Named(new QPushButton(dialog), "btnCancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // Only Cancel is connected here; each caller connects OK to its own Choose.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

// Background pictures -----------------------------------------------------------------------------------

TFormBGImages::TFormBGImages(const QString &programFolder, const QString &userDataFolder, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormBGImages"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    mCategories = Named(new QListWidget(this), "lbCategories");
    mCategories->setFixedWidth(210);
    mCategories->setIconSize(QSize(16, 16));
    QFont font = mCategories->font();
    font.setPointSize(10);
    mCategories->setFont(font);
    // The selected category stands on a gradient from white to amber.
    mCategories->setStyleSheet(
        QStringLiteral("QListWidget::item { padding: 3px; }"
                       "QListWidget::item:selected { color: black; background: qlineargradient(x1: 0, y1: 0, "
                       "x2: 0, y2: 1, stop: 0 #FFFFFF, stop: 1 #FFC400); }"));
    mView = new TThumbnailView(kThumbnail, this);
    body->addWidget(mCategories);
    body->addWidget(mView, 1);
    layout->addLayout(body, 1);
    // Shown when the user's list is there but cannot be read.
    mListError = Named(new QLabel(this), "lblListError");
    mListError->setWordWrap(true);
    mListError->hide();
    layout->addWidget(mListError);
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    layout->addLayout(OkCancel(this, ok, cancel));
    resize(820, 540);

    connect(ok, &QPushButton::clicked, this, &TFormBGImages::Choose);
    connect(mView, &TThumbnailView::chosen, this, &TFormBGImages::Choose);
    // Connected before the list is filled, so selecting row 0 at the end of the constructor shows
    // the first category's pictures.
    connect(mCategories, &QListWidget::currentRowChanged, this, &TFormBGImages::ShowCategory);

    ApplyWindowCaptions(this);
    mImgFile = TBGImageList::FindListFile(programFolder, userDataFolder);
    // Without a readable list mList keeps its default state, and mImgFile is cleared so that it
    // names only a list that was read. An empty path leaves the error label hidden.
    if (const auto lines = TBGImageList::ReadListFile(mImgFile)) {
        mList = TBGImageList(programFolder + QStringLiteral("Data/Images/Pictures/"), *lines);
    } else {
        mListError->setVisible(!mImgFile.isEmpty());
        mImgFile.clear();
    }
    // Row n of the list widget stands for entry n here. ShowCategory and Choose index by row, so
    // the items must be added in this order and left unsorted.
    mCategoryList = mList.Categories();
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    for (const TBGImageList::Category &category : mCategoryList) {
        using Kind = TBGImageList::Category::Kind;
        const QString caption = category.kind == Kind::All     ? Tr(TCaption::CAPTION_ALL_IMAGES)
                                : category.kind == Kind::Other ? Tr(TCaption::CAPTION_OTHER_IMAGES)
                                                               : category.name;
        mCategories->addItem(new QListWidgetItem(icon, caption));
    }
    if (!mCategoryList.isEmpty())
        mCategories->setCurrentRow(0);
}

// The row is -1 when nothing is current; that, or any other row out of range, empties the view.
void TFormBGImages::ShowCategory(int row)
{
    mView->setFiles(row >= 0 && row < mCategoryList.size() ? mList.Pictures(mCategoryList[row])
                                                           : QStringList());
}

void TFormBGImages::Choose()
{
    const int row = mCategories->currentRow();
    if (row < 0 || row >= mCategoryList.size())
        return;
    // A listed picture may be gone from the disk, so its existence is checked at the moment of
    // choice; isFile also refuses a folder.
    const QString file = mView->SelectedFile();
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    mFinalImage = file;
    accept();
}

// Textures ----------------------------------------------------------------------------------------------

TTextureGallery::TTextureGallery(const char *name, const QString &programFolder, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QString::fromLatin1(name));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    mView = new TThumbnailView(kThumbnail, this);
    layout->addWidget(mView, 1);
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    layout->addLayout(OkCancel(this, ok, cancel));
    resize(560, 460);
    connect(ok, &QPushButton::clicked, this, &TTextureGallery::Choose);
    connect(mView, &TThumbnailView::chosen, this, &TTextureGallery::Choose);
    ApplyWindowCaptions(this);

    // Takes the files directly in the folder, whatever their extension, sorted by name. Subfolders
    // are skipped, and a missing folder gives an empty view.
    const QDir folder(programFolder + QStringLiteral("Data/Images/Textures"));
    QStringList files;
    for (const QFileInfo &file : folder.entryInfoList(QDir::Files, QDir::Name))
        files << file.absoluteFilePath();
    mView->setFiles(files);
}

// Read from the view rather than stored by Choose, so it can name a selected file even after a
// cancel; the caller must check the dialog's result.
QString TTextureGallery::Texture() const
{
    return mView->SelectedFile();
}

void TTextureGallery::Choose()
{
    if (!Texture().isEmpty())
        accept();
}

// Passes on just an object name of its own; the folder, layout and choice come from
// TTextureGallery, as with TTxtTexture.
TFmTextur::TFmTextur(const QString &programFolder, QWidget *parent)
    : TTextureGallery("FmTextur", programFolder, parent)
{}

TTxtTexture::TTxtTexture(const QString &programFolder, QWidget *parent)
    : TTextureGallery("TxtTexture", programFolder, parent)
{}

// Colour schemes ----------------------------------------------------------------------------------------

const std::array<TColorScheme, TShemColor::kSchemeCount> &TShemColor::Schemes()
{
    // Built once, on the first call, so the returned reference stays valid afterwards. Keep
    // kSchemeCount equal to the number of rows: with fewer rows the array still compiles, and the
    // remaining entries hold invalid default colours.
    static const std::array<TColorScheme, kSchemeCount> kSchemes = {{
        {QColor(0xCD, 0x00, 0x74), QColor(0xFF, 0xFF, 0x00), QColor(0xFF, 0xFF, 0x73)},
        {QColor(0xFF, 0x65, 0x2B), QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x00, 0x00)},
        {QColor(0xFF, 0xDB, 0x73), QColor(0x08, 0x0B, 0x74), QColor(0x08, 0x0B, 0x74)},
        {QColor(0xB6, 0xE9, 0xFC), QColor(0x02, 0x76, 0xC4), QColor(0x00, 0x00, 0x00)},
        {QColor(0xD3, 0xD3, 0xD3), QColor(0xC4, 0x05, 0x00), QColor(0x00, 0x00, 0x00)},
        {QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0x00, 0x00), QColor(0x00, 0x00, 0x00)},
        {QColor(0xEF, 0x77, 0x00), QColor(0x10, 0x30, 0xA2), QColor(0x28, 0x39, 0x7A)},
        {QColor(0x8E, 0xC9, 0x8B), QColor(0x2B, 0x57, 0x28), QColor(0x00, 0x00, 0x00)},
        {QColor(0xEA, 0x69, 0x90), QColor(0x8B, 0x00, 0x2A), QColor(0xFF, 0xFF, 0xFF)},
        {QColor(0xFF, 0xFF, 0x46), QColor(0x00, 0x00, 0xB3), QColor(0x00, 0x00, 0x93)},
    }};
    return kSchemes;
}

TShemColor::TShemColor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ShemColor"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    for (int i = 0; i < kSchemeCount; ++i) {
        const TColorScheme &scheme = Schemes()[size_t(i)];
        auto *row = new QHBoxLayout;
        auto *strip = new QFrame(this);
        // Names count from one while indexes count from zero: i = 0 makes pnlScheme1 and
        // btnScheme1. Strip and Button build the same names, so both places must change together.
        strip->setObjectName(QStringLiteral("pnlScheme%1").arg(i + 1));
        strip->setFixedSize(300, 34);
        // A child widget does not paint its palette's window colour by itself; without this the
        // scheme's background would not show.
        strip->setAutoFillBackground(true);
        QPalette palette = strip->palette();
        palette.setColor(QPalette::Window, scheme.background);
        strip->setPalette(palette);
        auto *texts = new QHBoxLayout(strip);
        texts->setContentsMargins(10, 0, 10, 0);
        // The label names repeat in every strip, so look them up within Strip(index), not in the
        // whole dialog.
        auto *heading = Named(new QLabel(strip), "lblHeading");
        QFont bold = heading->font();
        bold.setBold(true);
        bold.setPointSize(11);
        heading->setFont(bold);
        heading->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.heading.name()));
        auto *text = Named(new QLabel(strip), "lblText");
        text->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.text.name()));
        texts->addWidget(heading);
        texts->addStretch();
        texts->addWidget(text);
        row->addWidget(strip);
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("btnScheme%1").arg(i + 1));
        button->setProperty("scheme", i);
        // The lambda holds its own copy of the scheme, although the local is a reference. Nothing
        // here closes the dialog, so several schemes can be tried in turn.
        connect(button, &QPushButton::clicked, this, [this, scheme] { Q_EMIT schemeChosen(scheme); });
        row->addWidget(button);
        layout->addLayout(row);
    }
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *close = Named(new QPushButton(this), "btnClose");
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    ApplyWindowCaptions(this);
    // Every scheme button carries the same caption.
    const QString choose = Tr(TCaption::CAPTION_SCHEME_CHOOSE);
    // Runs after ApplyWindowCaptions, so this text is the last one set. Button(i) is used without
    // a null check, which holds because the loop above named a button for each index.
    for (int i = 0; i < kSchemeCount; ++i)
        Button(i)->setText(choose);
}

// Searches the dialog's children by name, so index 2 looks for pnlScheme3; an index with no scheme
// gives null.
QWidget *TShemColor::Strip(int index) const
{
    return findChild<QWidget *>(QStringLiteral("pnlScheme%1").arg(index + 1));
}

QPushButton *TShemColor::Button(int index) const
{
    return findChild<QPushButton *>(QStringLiteral("btnScheme%1").arg(index + 1));
}

} // namespace vellumo
