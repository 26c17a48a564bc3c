// SPDX-License-Identifier: GPL-3.0-or-later
// Exporting the card as pictures and PDF, and copying a side to the clipboard.
#include "app/mainwindow_p.h"

#include "export/cardexport.h"
#include "i18n/captions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QRegularExpression>
#include <QStatusBar>

namespace vellumo {

// One entry of the export dialog's filter: its caption row, the extension it stands for and whether a TIFF
// written under it is separated into CMYK.
struct TExportFilter
{
    const char16_t *row;
    const char *extension;
    bool cmyk = false;
};

namespace {

const TExportFilter kJpeg{u"dlgExportJpegFilter", "jpg"};
const TExportFilter kPng{u"dlgExportPngFilter", "png"};
const TExportFilter kPdf{u"dlgExportPdfFilter", "pdf"};
const TExportFilter kTiffRgb{u"dlgExportTiffRgbFilter", "tif"};
const TExportFilter kTiffCmyk{u"dlgExportTiffCmykFilter", "tif", true};
// The filter of the "Сохранить как изображение" commands; its third entry separates TIFFs into CMYK.
const QList<TExportFilter> kImageFilters{kJpeg, kTiffRgb, kTiffCmyk, kPng};

QString FilterText(const TExportFilter &filter)
{
    const QString extension = QString::fromLatin1(filter.extension);
    return WindowText(u"Form1", filter.row, u"Caption")
        .value_or(extension.toUpper() + QStringLiteral(" (*.") + extension + u')');
}

// The name the export writes to. A name whose extension is none the writers know (none at all, or one
// like ".bmp") gets the chosen filter's extension, as a save dialog's default suffix would add it;
// otherwise the extension typed chooses the format.
QString WithExportExtension(const QString &fileName, const TExportFilter &filter)
{
    if (exportFormatForFileName(fileName) != ExportFormat::None)
        return fileName;
    const QString extension = QString::fromLatin1(filter.extension);
    if (fileName.endsWith(u'.'))
        return fileName + extension;
    return fileName + u'.' + extension;
}

// The hourglass for as long as a command works, taken away before any message is shown.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { release(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

    void release()
    {
        if (mOn)
            QApplication::restoreOverrideCursor();
        mOn = false;
    }

private:
    bool mOn = true;
};

} // namespace

void MainWindow::BuildExportMenu(QMenu *file)
{
    auto add = [this](QMenu *menu, const char *name, auto slot, const QKeySequence &key = {}) {
        return AddCommand(this, menu, name, slot, key);
    };
    auto menu = [this](const char *name) { return NamedMenu(this, name); };

    QMenu *image = menu("mnuSaveAsImage");
    add(image, "actExport300", [this] { ExportCard(300, kImageFilters); });
    add(image, "actExport600", [this] { ExportCard(600, kImageFilters); });
    add(image, "actExport1200", [this] { ExportCard(1200, kImageFilters); });
    file->addMenu(image);
    add(file, "actExportPdf", [this] { ExportCard(600, {kPdf}); });

    // The pop-up of the tool bar's save button, also reachable from the menu.
    QMenu *formats = menu("mnuSaveFormats");
    add(formats, "actSaveJpeg", [this] { ExportCard(600, {kJpeg}); });
    add(formats, "actSavePdf", [this] { ExportCard(600, {kPdf}); });
    add(formats, "actSavePng", [this] { ExportCard(600, {kPng}); });
    QMenu *tiff = menu("mnuSaveTiff");
    add(tiff, "actSaveTiffRgb", [this] { ExportCard(600, {kTiffRgb}); });
    add(tiff, "actSaveTiffCmyk", [this] { ExportCard(600, {kTiffCmyk}); });
    formats->addMenu(tiff);
    file->addMenu(formats);

    file->addSeparator();
    add(
        file, "actCopyCard", [this] { CopyCardToClipboard(); },
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));

    mChooseExportName = [this](const QStringList &filters, int *chosenFilter) {
        static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
        auto suffixOf = [](const QString &filter) { return pattern.match(filter).captured(1); };
        QFileDialog dialog(this);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters(filters);
        // The dialog adds the chosen filter's extension itself, so it asks before replacing the file that
        // will really be written.
        dialog.setDefaultSuffix(suffixOf(filters.value(0)));
        connect(&dialog, &QFileDialog::filterSelected, &dialog,
                [&dialog, suffixOf](const QString &filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        if (chosenFilter)
            *chosenFilter = qMax(0, filters.indexOf(dialog.selectedNameFilter()));
        return dialog.selectedFiles().constFirst();
    };
}

bool MainWindow::GoOnWithoutMissingPictures()
{
    const QStringList missing = MissingPictureFiles(Document());
    if (missing.isEmpty())
        return true;
    return mAsk(Tr(TCaption::MSG_PICTURES_MISSING).arg(missing.join(u'\n'))) == QMessageBox::Yes;
}

void MainWindow::ExportCard(int dpi, const QList<TExportFilter> &filters)
{
    QStringList texts;
    for (const TExportFilter &filter : filters)
        texts.append(FilterText(filter));
    int chosen = 0;
    const QString typed = mChooseExportName ? mChooseExportName(texts, &chosen) : QString();
    if (typed.trimmed().isEmpty()) {
        DeselectAll();
        return;
    }
    const TExportFilter &filter = filters.at(qBound(0, chosen, int(filters.size()) - 1));
    const QString fileName = WithExportExtension(typed, filter);

    ExportOptions options;
    options.dpi = dpi;
    // The CMYK filter separates the TIFF it stands for; a name typed with another picture's extension under
    // it is written as that picture, in RGB, as every other filter writes it.
    options.cmyk = filter.cmyk && exportFormatForFileName(fileName) == ExportFormat::Tiff;
    if (!GoOnWithoutMissingPictures())
        return;
    options.allowMissingPictures = true;
    BusyCursor busy;
    DeselectAll();
    const CardExportResult result = ExportCardDocument(Document(), fileName, options, &mTempFiles);
    DeselectAll();
    busy.release();

    if (!result.ok) {
        // The reason comes from the system or the writer and is not translated: it follows the message.
        Tell(Tr(TCaption::MSG_EXPORT_FAILED).arg(QDir::toNativeSeparators(fileName)) +
             (result.error.isEmpty() ? QString() : QStringLiteral("\n\n") + result.error));
        return;
    }
    QStringList written;
    for (const QString &f : result.files)
        written.append(QDir::toNativeSeparators(f));
    statusBar()->showMessage(Tr(TCaption::CAPTION_EXPORT_DONE).arg(written.join(QStringLiteral(", "))));
}

void MainWindow::CopyCardToClipboard()
{
    BusyCursor busy;
    DeselectAll();
    // The side as it is designed (600 dpi), the bitmap a print or export starts from.
    const QImage side = RenderSideForExport(Document(), ShownPage() == 1, Geometry().dpi);
    DeselectAll();
    busy.release();
    if (side.isNull()) {
        Tell(Tr(TCaption::MSG_COPY_FAILED));
        return;
    }
    QApplication::clipboard()->setImage(side.convertToFormat(QImage::Format_RGB32));
    statusBar()->showMessage(Tr(TCaption::CAPTION_CARD_COPIED));
}

} // namespace vellumo
