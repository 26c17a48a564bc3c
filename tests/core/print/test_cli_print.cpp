// SPDX-License-Identifier: GPL-3.0-or-later
// Runs `vellumo-cli print` on projects and checks the sheets it writes.
#include "pdfcontent.h"
#include "solidproject.h"
#include "persist/projectfile.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;
using namespace vellumo::testpdf;

namespace {

// Runs the print command as a separate process and judges it by exit status, printed text and the
// files it leaves. PDF sheets are read with ReadPdfPage, pictures by size and by single pixels at
// cell edges. The tests share two project files, which initTestCase writes before the others run.
// Where a project has a reverse, a second sheet is expected, named like the first with an r before
// the suffix.
struct Run
{
    int status;
    QString out;
    QString err;
};

// A run that does not start or finish within 120 seconds gives -1 and a crash gives -2, values
// that no test expects, so neither can pass for a refusal.
Run Cli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(VELLUMO_CLI), QStringList{QStringLiteral("print")} + args);
    if (!p.waitForFinished(120000))
        return {-1, {}, QStringLiteral("timed out")};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QImage ReadSheet(const QString &path)
{
    QImageReader reader(path);
    // Zero lifts QImageReader's limit on memory for one image, so a large sheet is not refused for
    // its size.
    reader.setAllocationLimit(0);
    return reader.read();
}

QRgb Opaque(QRgb c)
{
    // Sets alpha to 255, so the comparisons look at colour alone.
    return c | 0xFF000000u;
}

} // namespace

class TestCliPrint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void twoProjectsAsPdf();
    void picturesWithStartAndCopies();
    void paperByName();
    void errors_data();
    void errors();

private:
    // Also holds the directory XDG_DATA_HOME points to, so it has to live as long as the tests
    // run.
    QTemporaryDir mDir;
    QString mTwoSided;
    QString mOneSided;
};

void TestCliPrint::initTestCase()
{
    // The user's own paper list must not be the one used.
    qputenv("XDG_DATA_HOME", mDir.filePath(QStringLiteral("home")).toUtf8());
    mTwoSided = mDir.filePath(QStringLiteral("two.prgi"));
    mOneSided = mDir.filePath(QStringLiteral("one.prgi"));
    WriteProject(mTwoSided, QStringLiteral("clRed"), QStringLiteral("clBlue"));
    WriteProject(mOneSided, QStringLiteral("clLime"));
}

void TestCliPrint::twoProjectsAsPdf()
{
    const QString out = mDir.filePath(QStringLiteral("sheet.pdf"));
    const Run r = Cli({mTwoSided, mOneSided, QStringLiteral("-o"), out});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(r.out, out + u'\n' + mDir.filePath(QStringLiteral("sheetr.pdf")) + u'\n');
    QFile front(out);
    QVERIFY(front.open(QIODevice::ReadOnly));
    const PdfPage page = ReadPdfPage(front.readAll());
    // The tolerance allows for a size in whole points: 595 pt is 209.90 mm.
    QVERIFY(qAbs(page.sizePt.width() / 72 * 25.4 - 210) < 0.1);
    // The first card fills the sheet but one cell, the second card gets that one: two images stored.
    QCOMPARE(page.images.size(), 10);
    QCOMPARE(page.imageObjects, 2);
    QVERIFY(page.images[8].name == page.images[0].name);
    QVERIFY(page.images[9].name != page.images[0].name);
    // The tenth cell: column 2, row 5: left 2311 px, top 5260 px at 600 dpi, the sheet centred on A4.
    const double left = (210 - 4964 / 600.0 * 25.4) / 2 + 2311 / 600.0 * 25.4;
    // The sheet in pixels is a little larger than A4: 7021 px is 297.22 mm, so centring starts it
    // 0.11 mm above the paper and the cell's top comes to 222.56 mm.
    const double top = (297 - 7021 / 600.0 * 25.4) / 2 + 5260 / 600.0 * 25.4;
    QVERIFY(qAbs(page.images[9].rectMm.left() - left) < 0.1);
    QVERIFY(qAbs(page.images[9].rectMm.top() - top) < 0.1);

    QFile back(mDir.filePath(QStringLiteral("sheetr.pdf")));
    QVERIFY(back.open(QIODevice::ReadOnly));
    const PdfPage reverse = ReadPdfPage(back.readAll());
    // Nine backs; the one-sided card's cell stays white (a white rectangle, no picture).
    QCOMPARE(reverse.images.size(), 9);
    // The reverse is mirrored so that each back lies behind its front: the first back is as far
    // from the right edge as the first front is from the left.
    QVERIFY(qAbs(210 - reverse.images[0].rectMm.right() - page.images[0].rectMm.left()) < 0.1);
}

void TestCliPrint::picturesWithStartAndCopies()
{
    const QString out = mDir.filePath(QStringLiteral("sheet.png"));
    // Cells count from 0 along the rows, two to a row, so start 3 is column 1 of row 1 and the
    // second copy wraps to column 0 of row 2.
    const Run r = Cli({mOneSided, QStringLiteral("-o"), out, QStringLiteral("--dpi"), QStringLiteral("300"),
                       QStringLiteral("--start"), QStringLiteral("3"), QStringLiteral("--copies"),
                       QStringLiteral("2"), QStringLiteral("--marks"), QStringLiteral("none")});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QImage sheet = ReadSheet(out);
    // 210 × 0.0394 × 300 = 2482.2 and 297 × 0.0394 × 300 = 3510.5, rounded to whole pixels.
    QCOMPARE(sheet.size(), QSize(2482, 3511));
    // At 300 dpi: cells 1061 x 590, margins 35.46, gaps 59.1. Cells 3 and 4 hold the two copies.
    const int col1 = qRound(1061 + 35.46 + 59.1); // 1156
    const int row1 = qRound(590 + 35.46 + 59.1);  // 685 (684.56)
    QCOMPARE(Opaque(sheet.pixel(col1, row1)), 0xFF00FF00u);
    // White one pixel before the edge and colour on it pin the cell's position to the pixel.
    QCOMPARE(Opaque(sheet.pixel(col1 - 1, row1)), 0xFFFFFFFFu);
    const int row2 = qRound(2 * 590 + 35.46 + 2 * 59.1); // 1334 (1333.66)
    QCOMPARE(Opaque(sheet.pixel(36, row2)), 0xFF00FF00u);
    QCOMPARE(Opaque(sheet.pixel(36, row2 - 1)), 0xFFFFFFFFu);
    QCOMPARE(Opaque(sheet.pixel(36, 36)), 0xFFFFFFFFu);      // skipped cell 0
    QCOMPARE(Opaque(sheet.pixel(col1, row2)), 0xFFFFFFFFu); // no third copy
    // No marks: the corner outside the first copy stays white.
    QCOMPARE(Opaque(sheet.pixel(col1 + 1, row1 - 10)), 0xFFFFFFFFu);
    QVERIFY(!QFile::exists(mDir.filePath(QStringLiteral("sheetr.png"))));
}

void TestCliPrint::paperByName()
{
    const QString out = mDir.filePath(QStringLiteral("letter.jpg"));
    // The installed name goes on after "Letter", so this also shows that the start of a name is
    // enough when only one paper matches.
    const Run r = Cli({mOneSided, QStringLiteral("-o"), out, QStringLiteral("--paper"), QStringLiteral("Letter"),
                       QStringLiteral("--dpi"), QStringLiteral("300")});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // 8.5 x 11 in at 25.4 × 0.0394 × 300 = 300.228 pixels per inch.
    QCOMPARE(ReadSheet(out).size(), QSize(2552, 3303));
}

void TestCliPrint::errors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    // Status 2 stands for an option value that is refused, 1 for a job that cannot be done with
    // the values given. Start 10 is the first cell past a sheet of ten, numbered 0 to 9.
    QTest::newRow("unknown paper") << QStringList{QStringLiteral("--paper"), QStringLiteral("B0")} << 2;
    QTest::newRow("two papers start alike") << QStringList{QStringLiteral("--paper"), QStringLiteral("A")} << 2;
    QTest::newRow("1200 dpi") << QStringList{QStringLiteral("--dpi"), QStringLiteral("1200")} << 2;
    QTest::newRow("marks") << QStringList{QStringLiteral("--marks"), QStringLiteral("dots")} << 2;
    QTest::newRow("missing project") << QStringList{QStringLiteral("missing.prgi")} << 1;
    QTest::newRow("start beyond the sheet") << QStringList{QStringLiteral("--start"), QStringLiteral("10")} << 1;
}

void TestCliPrint::errors()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("e.pdf"));
    QStringList all = args;
    // The other rows get a good project, so the option is the only cause of failure; the missing
    // one is looked for in a fresh directory, where it cannot exist.
    if (!args.contains(QStringLiteral("missing.prgi")))
        all.prepend(mOneSided);
    else
        all = QStringList{dir.filePath(QStringLiteral("missing.prgi"))};
    const Run r = Cli(all + QStringList{QStringLiteral("-o"), out});
    QCOMPARE(r.status, status);
    QVERIFY(!r.err.isEmpty());
    QVERIFY(!QFile::exists(out));
}

QTEST_GUILESS_MAIN(TestCliPrint)
#include "test_cli_print.moc"
