// SPDX-License-Identifier: GPL-3.0-or-later
// Printing through a real print queue: a private cupsd whose queue declares hardware margins, custom sizes
// and duplex, as office printers do. The documents the queue receives are rendered with Poppler and the
// cards found on them are measured against the sheet the program saves as a file.
#include "../../core/print/solidproject.h"
#include "base/appsettings.h"
#include "card/carddocument.h"
#include "persist/projectio.h"
#include "print/papersheet.h"
#include "print/printerchoice.h"
#include "print/printersetup.h"
#include "print/printpreview.h"
#include "privatecups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;
using namespace vellumo::testcups;
using namespace vellumo::testpdf;

namespace {

// Measures where printed cards land by comparing pictures of pages. initTestCase starts the
// private server and writes one project with a red front and a blue back; the tests print it from
// the command line or the preview window and fetch the document that reached the queue. The same
// project is also saved as a sheet, both PDFs are rendered, and the boxes of the two colours are
// compared in millimetres. Environment variables come first, then the server, then the first
// question to the print system. At 300 dpi a pixel is 25.4 / 300 = 0.085 mm, well below the
// tolerances used.
constexpr int kRenderDpi = 300;

// Gives an empty array for a file that cannot be opened, the same as for an empty file.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The pages of a PDF as Poppler draws them at kRenderDpi.
QList<QImage> RenderPages(const QString &pdf, const QString &scratch)
{
    // pdftoppm does not create its output folder. Every call needs a scratch folder of its own,
    // because page files left by an earlier call would be counted as pages.
    QDir().mkpath(scratch);
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kRenderDpi), QStringLiteral("-png"),
                                         pdf, scratch + QStringLiteral("/page")});
    // A failed run gives an empty list, which the callers notice when they compare the number of
    // pages.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    QList<QImage> pages;
    QDir dir(scratch);
    // Sorting by name gives the page order, because pdftoppm pads the page numbers to equal
    // length.
    for (const QString &name : dir.entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name))
        pages.append(QImage(dir.filePath(name)));
    return pages;
}

// The rectangle, in mm from the page's top-left corner, that holds every pixel of a card colour.
QRectF ColourBoxMm(const QImage &page, QRgb colour)
{
    // The box starts inside out, so the first matching pixel sets all four sides; right stays -1
    // if no pixel matches.
    int left = page.width(), top = page.height(), right = -1, bottom = -1;
    // In this format every pixel is one QRgb, which the cast of the scan line below depends on.
    const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = row[x];
            // Each channel may differ by less than 40. For red that means at least 216 in red and
            // at most 39 in green and blue, so an edge pixel half mixed with white, near (255,
            // 128, 128), is left out.
            if (std::abs(qRed(c) - qRed(colour)) < 40 && std::abs(qGreen(c) - qGreen(colour)) < 40
                && std::abs(qBlue(c) - qBlue(colour)) < 40) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return {};
    const double mm = 25.4 / kRenderDpi;
    // right and bottom are the last matching pixels, so one is added to get a size: columns 100 to
    // 199 are 100 pixels, or 8.47 mm.
    return {left * mm, top * mm, (right + 1 - left) * mm, (bottom + 1 - top) * mm};
}

// Compares the four edges instead of position and size, so a shifted card and a scaled one both
// fail.
bool Near(const QRectF &a, const QRectF &b, double toleranceMm)
{
    return std::abs(a.left() - b.left()) <= toleranceMm && std::abs(a.top() - b.top()) <= toleranceMm
        && std::abs(a.right() - b.right()) <= toleranceMm && std::abs(a.bottom() - b.bottom()) <= toleranceMm;
}

QString Describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2)-(%3, %4) mm").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
}

// The colours that initTestCase writes as clRed for the front and clBlue for the back; the search
// compares no alpha.
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;

} // namespace

// The tests share one server and its folder of received jobs. Each printing test therefore counts
// the jobs first and waits for one more, instead of assuming an empty folder.
class TestPrintQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void pageSetUpKeepsFullPage_data();
    void pageSetUpKeepsFullPage();
    void commandLineJobLandsWhereTheSheetPutsIt();
    void commandLineRefusesAnUnknownQueue();
    void windowJobLandsWhereTheSheetPutsIt();
    void chosenPrinterBringsItsOwnSettings();

private:
    struct Cli
    {
        // The exit code of the program, or -1 if it did not finish in time and -2 if it crashed.
        // Neither can be mistaken for a real exit code.
        int status = -1;
        QString out;
        QString err;
    };
    Cli runCli(const QStringList &args);
    // Holds the project, the saved sheets, the rendered pages and the private settings; the server
    // keeps a separate folder of its own.
    QTemporaryDir mDir;
    PrivateCups mCups;
    QString mTwoSided;
};

void TestPrintQueue::initTestCase()
{
    // Point data and settings to the temporary folder, for this process and for the command-line
    // runs that inherit its environment. The user's own printer settings therefore cannot move the
    // cards.
    qputenv("XDG_DATA_HOME", mDir.filePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", mDir.filePath(QStringLiteral("config")).toUtf8());
    // QSKIP in initTestCase skips every test of the class, so a machine without the tools reports
    // a skip and not a failure.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm (poppler-utils) is not installed");
    // Before anything asks the print system: the queues Qt and the CUPS library see are the private server's.
    const QString why = mCups.start();
    if (!why.isEmpty())
        QSKIP(qPrintable(QStringLiteral("No private print server: ") + why));
    mTwoSided = mDir.filePath(QStringLiteral("two.prgi"));
    // One project serves all printing tests. Different colours for front and reverse let a
    // rendered page show which side it is.
    WriteProject(mTwoSided, QStringLiteral("clRed"), QStringLiteral("clBlue"));
}

void TestPrintQueue::cleanupTestCase()
{
    // Does no harm if the server never started, since stop() first looks at the state of the
    // process.
    mCups.stop();
}

TestPrintQueue::Cli TestPrintQueue::runCli(const QStringList &args)
{
    QProcess p;
    // VELLUMO_CLI is a macro with the program's path, and "print" is put before the given
    // arguments. The child inherits CUPS_SERVER and so talks to the private queue.
    p.start(QStringLiteral(VELLUMO_CLI), QStringList{QStringLiteral("print")} + args);
    if (!p.waitForFinished(120000))
        return {-1, {}, QStringLiteral("timed out")};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

void TestPrintQueue::pageSetUpKeepsFullPage_data()
{
    // The names and types here have to match the QFETCH lines of the test.
    QTest::addColumn<QString>("paper");
    QTest::addColumn<bool>("portrait");
    QTest::addColumn<int>("before");
    // What was set on the printer before the sheet's page: nothing, a page with margins the printer refuses,
    // full-page mode switched off, the printer's own default paper.
    QTest::newRow("A4, fresh printer") << QStringLiteral("A4") << true << 0;
    QTest::newRow("A4 after a layout without margins") << QStringLiteral("A4") << true << 1;
    QTest::newRow("A4 after full page off") << QStringLiteral("A4") << true << 2;
    QTest::newRow("SRA4 landscape after the default paper") << QStringLiteral("SRA4") << false << 3;
}

void TestPrintQueue::pageSetUpKeepsFullPage()
{
    QFETCH(QString, paper);
    QFETCH(bool, portrait);
    QFETCH(int, before);
    // Shows that Qt asks the private server; without this the checks below could describe some
    // other printer.
    QVERIFY(QPrinterInfo::availablePrinterNames().contains(kQueue));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(kQueue);
    QCOMPARE(printer.printerName(), kQueue);
    // Each value leaves the printer in a different state, and SetUpPrinter has to reach the same
    // result from all of them. With 0 nothing is touched.
    if (before == 1)
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    else if (before == 2)
        printer.setFullPage(false);
    else if (before == 3)
        printer.setPageSize(QPageSize(QPageSize::A4));
    TPaperSheet sheet = NewPaperSheet(paper);
    // The PPD lists only A4 and Letter, so this sheet needs a custom size. 225 x 320 mm is about
    // 638 x 907 points, within the 1000 x 1500 the PPD allows.
    if (paper == u"SRA4") {
        sheet.Width = 225;
        sheet.Height = 320;
    }
    // Exactly one of the two flags is set.
    sheet.PortOrient = portrait;
    sheet.LandOrient = !portrait;
    QVERIFY(SetUpPrinter(printer, sheet, QStringLiteral("job")));
    QVERIFY(printer.fullPage());
    // Drawing starts at the paper's corner and covers the whole paper.
    QCOMPARE(printer.pageRect(QPrinter::DevicePixel), printer.paperRect(QPrinter::DevicePixel));
    const QRectF paperMm = printer.paperRect(QPrinter::Millimeter);
    // The sheet's width and height are those of the upright paper, so landscape swaps them: 225 x
    // 320 becomes 320 x 225.
    const QSizeF wanted = portrait ? QSizeF(sheet.Width, sheet.Height) : QSizeF(sheet.Height, sheet.Width);
    // Half a millimetre leaves room for sizes in whole points: the queue's A4 of 595 x 842 points
    // is 209.9 x 297.04 mm.
    QVERIFY2(std::abs(paperMm.width() - wanted.width()) < 0.5 && std::abs(paperMm.height() - wanted.height()) < 0.5,
             qPrintable(Describe(paperMm)));
    // The printer's own margins are still known, for the printable-area check.
    const QMarginsF margins = PrinterHardwareMarginsMm(printer);
    // 12 points are 12 * 25.4 / 72 = 4.23 mm.
    QVERIFY2(std::abs(margins.left() - kMarginPt * 25.4 / 72) < 0.05, qPrintable(QString::number(margins.left())));
}

// Saves the sheet and prints it with two runs of the program, then expects the cards at the same
// places in both documents.
void TestPrintQueue::commandLineJobLandsWhereTheSheetPutsIt()
{
    const QString sheet = mDir.filePath(QStringLiteral("cli-sheet.pdf"));
    const Cli saved = runCli({mTwoSided, QStringLiteral("-o"), sheet});
    QVERIFY2(saved.status == 0, qPrintable(saved.err));
    const int jobsBefore = mCups.jobs().size();
    const Cli printed = runCli({mTwoSided, QStringLiteral("--printer"), kQueue});
    QVERIFY2(printed.status == 0, qPrintable(printed.err));
    // The program prints the job's name, which is the queue's name, a hyphen and what follows it.
    QVERIFY2(printed.out.startsWith(kQueue + u'-'), qPrintable(printed.out));
    // The program may end before the backend has written the document, so the test has to wait for
    // it.
    const QStringList jobs = mCups.waitForJobs(jobsBefore + 1);
    QCOMPARE(jobs.size(), jobsBefore + 1);
    const QString job = jobs.last();
    // A two-sided card on a queue that prints both sides goes out as one duplex job, front then reverse.
    QVERIFY2(mCups.optionsOf(job).contains(QStringLiteral("sides=two-sided-long-edge")), qPrintable(mCups.optionsOf(job)));
    // DCTDecode is the PDF name for JPEG data; its absence means no picture was stored with JPEG
    // loss.
    QVERIFY(!ReadAll(job).contains("/DCTDecode"));
    const QList<QImage> received = RenderPages(job, mDir.filePath(QStringLiteral("cli-job")));
    QCOMPARE(received.size(), 2);
    const QList<QImage> front = RenderPages(sheet, mDir.filePath(QStringLiteral("cli-front")));
    // The reverse goes to a second file with an "r" before the extension: cli-sheet.pdf and
    // cli-sheetr.pdf.
    const QList<QImage> back = RenderPages(mDir.filePath(QStringLiteral("cli-sheetr.pdf")), mDir.filePath(QStringLiteral("cli-back")));
    QCOMPARE(front.size(), 1);
    QCOMPARE(back.size(), 1);
    const QRectF wantFront = ColourBoxMm(front.first(), kRed);
    const QRectF wantBack = ColourBoxMm(back.first(), kBlue);
    const QRectF gotFront = ColourBoxMm(received.at(0), kRed);
    const QRectF gotBack = ColourBoxMm(received.at(1), kBlue);
    // Two empty boxes would count as near each other, so the expected ones must be shown to exist
    // first.
    QVERIFY(!wantFront.isEmpty() && !wantBack.isEmpty());
    QVERIFY2(Near(gotFront, wantFront, 0.2), qPrintable(Describe(gotFront) + u" / " + Describe(wantFront)));
    QVERIFY2(Near(gotBack, wantBack, 0.2), qPrintable(Describe(gotBack) + u" / " + Describe(wantBack)));
    // Turned over the long edge, the backs lie behind the fronts.
    const double pageWidthMm = received.at(0).width() * 25.4 / kRenderDpi;
    // Mirrors the front about the page's vertical middle. On a page 210 mm wide, a box from 10 to
    // 100 mm becomes one from 110 to 200 mm, with the same top and height.
    const QRectF mirrored(pageWidthMm - gotFront.right(), gotFront.top(), gotFront.width(), gotFront.height());
    // The tolerance is wider here because the page width and both boxes were each measured in
    // whole pixels.
    QVERIFY2(Near(gotBack, mirrored, 0.3), qPrintable(Describe(gotBack) + u" / " + Describe(mirrored)));
}

void TestPrintQueue::commandLineRefusesAnUnknownQueue()
{
    const Cli listed = runCli({QStringLiteral("--list-printers")});
    QCOMPARE(listed.status, 0);
    // The whole output is one line, since the server has a single queue; start() made it the
    // default.
    QCOMPARE(listed.out.trimmed(), kQueue + QStringLiteral(" (default)"));
    const Cli refused = runCli({mTwoSided, QStringLiteral("--printer"), QStringLiteral("no-such-queue")});
    // A wrong printer name has its own exit status, and the message repeats the name that was
    // asked for.
    QCOMPARE(refused.status, 2);
    QVERIFY2(refused.err.contains(QStringLiteral("no-such-queue")), qPrintable(refused.err));
}

// Takes the same measurements as the command-line test, but drives the preview window, with
// functions in place of its dialogs.
void TestPrintQueue::windowJobLandsWhereTheSheetPutsIt()
{
    TCardDocument document;
    QVERIFY(LoadProjectFile(mTwoSided, document).ok);
    AppSettings settings(mDir.filePath(QStringLiteral("window.ini")));
    // Stores default settings before the window is built, so that it starts from known values.
    WritePrintSettings(settings, TPrintSettings{});
    TPrintPreview window(document, nullptr, &settings);
    QStringList warnings;
    window.tell = [&](const QString &text) { warnings.append(text); };
    // Notes the question and answers yes; a no would be a request not to go on with the print.
    window.askGoOn = [&](const QString &text) {
        warnings.append(text);
        return true;
    };
    window.askTurnOver = [] { return false; };
    window.resize(1200, 900);
    window.show();
    window.FlushTimers();
    auto *printers = window.findChild<QComboBox *>(QStringLiteral("cbPrinterName"));
    QVERIFY(printers);
    QCOMPARE(printers->currentText(), kQueue);
    window.findChild<QCheckBox *>(QStringLiteral("chkPrinterDoubleSide"))->setChecked(true);
    QString chosen;
    // Takes the place of the print dialog: it records which printer was offered and accepts it
    // unchanged.
    window.runPrintDialog = [&](QPrinter &printer) {
        chosen = printer.printerName();
        return true;
    };
    window.chooseSheetName = [this](int filter, int *to) {
        *to = filter;
        return mDir.filePath(QStringLiteral("window-sheet.pdf"));
    };
    // Takes its file name from the function above and writes both sides, window-sheet.pdf and
    // window-sheetr.pdf. It runs before the print, with the window set up the same way, so the two
    // can be compared.
    window.SaveLayout(4, 100);
    // Counted after the saving and directly before the print, so the difference belongs to
    // PrintClick alone.
    const int jobsBefore = mCups.jobs().size();
    window.PrintClick();
    QCOMPARE(chosen, kQueue);
    const QStringList jobs = mCups.waitForJobs(jobsBefore + 1);
    QCOMPARE(jobs.size(), jobsBefore + 1);
    const QString job = jobs.last();
    QVERIFY2(mCups.optionsOf(job).contains(QStringLiteral("sides=two-sided-long-edge")), qPrintable(mCups.optionsOf(job)));
    QVERIFY(!ReadAll(job).contains("/DCTDecode"));
    const QList<QImage> received = RenderPages(job, mDir.filePath(QStringLiteral("window-job")));
    QCOMPARE(received.size(), 2);
    const QList<QImage> front = RenderPages(mDir.filePath(QStringLiteral("window-sheet.pdf")), mDir.filePath(QStringLiteral("window-front")));
    const QList<QImage> back = RenderPages(mDir.filePath(QStringLiteral("window-sheetr.pdf")), mDir.filePath(QStringLiteral("window-back")));
    QCOMPARE(front.size(), 1);
    QCOMPARE(back.size(), 1);
    const QRectF gotFront = ColourBoxMm(received.at(0), kRed);
    const QRectF gotBack = ColourBoxMm(received.at(1), kBlue);
    const QRectF wantFront = ColourBoxMm(front.first(), kRed);
    const QRectF wantBack = ColourBoxMm(back.first(), kBlue);
    QVERIFY2(Near(gotFront, wantFront, 0.2), qPrintable(Describe(gotFront) + u" / " + Describe(wantFront)));
    QVERIFY2(Near(gotBack, wantBack, 0.2), qPrintable(Describe(gotBack) + u" / " + Describe(wantBack)));
    const double pageWidthMm = received.at(0).width() * 25.4 / kRenderDpi;
    const QRectF mirrored(pageWidthMm - gotFront.right(), gotFront.top(), gotFront.width(), gotFront.height());
    QVERIFY2(Near(gotBack, mirrored, 0.3), qPrintable(Describe(gotBack) + u" / " + Describe(mirrored)));
    // The sheet's 3 mm margins lie inside the printer's 4.23 mm: the window said so before printing.
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains(kQueue) && warnings.first().contains(QStringLiteral("4.2")),
             qPrintable(warnings.first()));
}

void TestPrintQueue::chosenPrinterBringsItsOwnSettings()
{
    // Offsets measured for the queue move what is printed on it, and only there.
    AppSettings settings(mDir.filePath(QStringLiteral("choice.ini")));
    // All values differ from the defaults, so a value that was not stored shows up when it is read
    // back.
    TPrinterChoice choice;
    choice.offsetsMm = QPointF(2, -1);
    choice.duplex = true;
    choice.flipEdge = TFlipEdge::Short;
    StorePrinterChoice(settings, kQueue, choice);
    const TPrinterChoice read = StoredPrinterChoice(settings, kQueue);
    QCOMPARE(read.offsetsMm, QPointF(2, -1));
    QVERIFY(read.duplex);
    QCOMPARE(read.flipEdge, TFlipEdge::Short);
    // The values are kept per printer name; a name without any gives zero offsets and no duplex.
    QCOMPARE(StoredPrinterChoice(settings, QStringLiteral("other")).offsetsMm, QPointF());
    QVERIFY(!StoredPrinterChoice(settings, QStringLiteral("other")).duplex);

    // The command line takes the same values for the queue: the short edge, and the offsets.
    QSettings user(mDir.filePath(QStringLiteral("config/Orvane/Vellumo.conf")), QSettings::IniFormat);
    // The queue's name is part of each key, as in PrinterOffsetX_vellumo-margins. The file lies
    // below the XDG_CONFIG_HOME set in initTestCase.
    user.setValue(QStringLiteral("PrinterOffsetX_") + kQueue, 2.0);
    user.setValue(QStringLiteral("PrinterOffsetY_") + kQueue, -1.0);
    user.setValue(QStringLiteral("PrinterFlip_") + kQueue, 1);
    // Writes the values to disk before the program starts, since it is another process and reads
    // them from the file.
    user.sync();
    const QString sheet = mDir.filePath(QStringLiteral("offset-sheet.pdf"));
    // The saved sheet serves as the position without offsets; the flip edge is named here to match
    // the one stored for the queue.
    QCOMPARE(runCli({mTwoSided, QStringLiteral("-o"), sheet, QStringLiteral("--flip"), QStringLiteral("short")}).status, 0);
    const int jobsBefore = mCups.jobs().size();
    const Cli printed = runCli({mTwoSided, QStringLiteral("--printer"), kQueue});
    QVERIFY2(printed.status == 0, qPrintable(printed.err));
    const QStringList jobs = mCups.waitForJobs(jobsBefore + 1);
    QCOMPARE(jobs.size(), jobsBefore + 1);
    // Shows that the stored flip value reached the queue, as this run names no edge itself.
    QVERIFY2(mCups.optionsOf(jobs.last()).contains(QStringLiteral("sides=two-sided-short-edge")),
             qPrintable(mCups.optionsOf(jobs.last())));
    const QList<QImage> received = RenderPages(jobs.last(), mDir.filePath(QStringLiteral("offset-job")));
    const QList<QImage> front = RenderPages(sheet, mDir.filePath(QStringLiteral("offset-front")));
    QCOMPARE(received.size(), 2);
    QCOMPARE(front.size(), 1);
    // Moves the expected box 2 mm to the right and 1 mm up, as y grows downwards: a corner at (10,
    // 10) is expected at (12, 9).
    const QRectF want = ColourBoxMm(front.first(), kRed).translated(2, -1);
    const QRectF got = ColourBoxMm(received.at(0), kRed);
    QVERIFY2(Near(got, want, 0.2), qPrintable(Describe(got) + u" / " + Describe(want)));
    // Removes the values again, so that a later run of the program prints without these offsets.
    user.clear();
    user.sync();
}

QTEST_MAIN(TestPrintQueue)
#include "test_printqueue.moc"
