// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/sheetjob.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace vellumo {

// Refreshes the layout, draws the sides through one QPdfWriter into a QFile, and sets ok and files
// only after the last flush succeeds. A sheet without room for a card, or an empty list of sides,
// returns before the file is opened, so an earlier file is not truncated.
TSheetSaveResult WriteSheetJobPdf(TPrintLayout &layout, TCardImageCache &images, const QList<TSheetSide> &sides,
                                  const QString &fileName, QPointF offsetsMm)
{
    TSheetSaveResult result;
    layout.UpdateSheetMetrics();
    const QPoint cells = layout.GetMaxCardVal();
    if (cells.x() * cells.y() == 0 || sides.isEmpty()) {
        result.error = QStringLiteral("No card fits on the sheet");
        return result;
    }
    const double widthMm = layout.PaperSheetMain.laidOutWidthMm();
    const double heightMm = layout.PaperSheetMain.laidOutHeightMm();
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        result.error = QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, file.errorString());
        return result;
    }
    {
        // The writer only borrows the file. This scope ends painter first, then writer, before the
        // file's error state is checked.
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Vellumo"));
        writer.setResolution(layout.printDpi);
        // QPageSize takes the upright size and the orientation turns it: a 297 × 210 mm sheet
        // becomes 210 × 297 with Landscape. ExactMatch keeps a custom paper from snapping to a
        // similar standard size.
        const QSizeF portrait(std::min(widthMm, heightMm), std::max(widthMm, heightMm));
        QPageLayout pageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                               widthMm > heightMm ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
        // Full page mode puts the painter's origin at the paper's corner, which centring on the
        // whole paper relies on.
        pageLayout.setMode(QPageLayout::FullPageMode);
        writer.setPageLayout(pageLayout);
        QPainter painter;
        if (!painter.begin(&writer)) {
            result.error = QStringLiteral("Cannot write file \"%1\"").arg(fileName);
            return result;
        }
        TPageOptions options;
        options.offsetXMm = offsetsMm.x();
        options.offsetYMm = offsetsMm.y();
        for (int i = 0; i < sides.size(); ++i) {
            // Beginning the painter already opens the first page, so two sides need one newPage.
            if (i > 0)
                writer.newPage();
            PaintSheetOnPage(painter, writer.resolution(), widthMm, heightMm, layout, images, sides.at(i), options);
        }
        painter.end();
    }
    // The PDF engine does not report a refused write; the file does.
    if (file.error() != QFileDevice::NoError || !file.flush()) {
        // The message is built before close and remove, which can reset the file's error. A
        // partial PDF is not left behind.
        result.error = QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, file.errorString());
        file.close();
        file.remove();
        return result;
    }
    file.close();
    result.ok = true;
    result.files.append(fileName);
    return result;
}

} // namespace vellumo
