// SPDX-License-Identifier: GPL-3.0-or-later
// The print window, the paper-format editor and the full-screen preview, driven as a user would, with the
// printer, dialogs and message boxes replaced by the window's seams.
#include "../../core/print/pdfcontent.h"
#include "../../core/print/solidproject.h"
#include "../quietwindow.h"
#include "base/appsettings.h"
#include "card/carddocument.h"
#include "card/pagebc.h"
#include "i18n/captions.h"
#include "persist/projectfile.h"
#include "persist/projectio.h"
#include "print/formpagecatalog.h"
#include "print/fullpreview.h"
#include "print/printpreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace vellumo;
using namespace vellumo::testpdf;

namespace {

// A file that cannot be opened gives an empty array rather than an error, so a PDF that was not
// written shows up only in the checks made on its content.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A print window over a document, with its messages collected.
struct Window
{
    // The document and the settings are declared before the window because members are destroyed
    // in reverse order: the window is handed both and must go first.
    TCardDocument document;
    AppSettings settings;
    std::unique_ptr<TPrintPreview> window;
    QStringList messages;

    // With no project path the window opens over a default document. The settings are opened
    // first, since the reset values must be in them before the window is built from them.
    Window(const QString &settingsFile, const QString &project = {}) : settings(settingsFile)
    {
        // A fresh settings file starts from the reset values (A4, margins 3, gaps 5, ordinary marks).
        if (settings.readInteger(QStringLiteral("PaperN"), -1) < 0)
            WritePrintSettings(settings, TPrintSettings{});
        // The project has to be loaded before the window exists, so that the window opens on the
        // finished card.
        if (!project.isEmpty())
            QVERIFY(LoadProjectFile(project, document).ok);
        window = std::make_unique<TPrintPreview>(document, nullptr, &settings);
        // Takes the place of a message box, which would wait for a click; tests compare the
        // collected list, so an unexpected extra message also fails them.
        window->tell = [this](const QString &text) { messages.append(text); };
        window->resize(1200, 900);
        window->show();
        // Composition is delayed behind timers. Running them now gives every test a composed sheet
        // to start from, and tests repeat the call after changing a control whose effect they
        // check.
        window->FlushTimers();
    }
    TPrintLayout &layout() { return window->layout(); }
    // Number of copies of one card on the sheet; card is the zero-based index into the layout's
    // list and is not range-checked.
    int count(int card) { return layout().PrintCardArr[std::size_t(card)].CardCount; }
};

} // namespace

class TestPrintWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void opensWithTheCardFillingTheSheet();
    void countAboveCapacityIsRefused();
    void addingCardsTakesACopy();
    void lastCardCannotBeDeleted();
    void controlsRecompose();
    void zoomShowsTheChosenSize_data();
    void zoomShowsTheChosenSize();
    void marginThatLeavesNoRoomIsRefused();
    void printsThroughQPrinter();
    void duplexPrintsBothPagesInOneDocument();
    void printerKeepsTheSheetsPaper();
    void cardStockOfAnotherSizeIsPointedOut();
    void savesBothSheets();
    void noFitShowsThePanel();
    void closingWritesTheSettings();
    void editorChecks_data();
    void editorChecks();
    void editorSavesAndTheWindowTakesTheList();
    void editorUnitsAndDeletion();
    void editorPreviewShape();
    void fullScreenPreview();
    void mainWindowCommands();

private:
    // One folder for the whole class, removed with it. Tests use differently named settings files
    // here so that values saved by one window do not become the starting values of another test.
    QTemporaryDir mDir;
    QString mTwoSided;
    QString mOneSided;
    QString settingsFile(const char *name) { return mDir.filePath(QString::fromLatin1(name)); }
};

// Qt Test runs this slot once before the others, so the two project files and the changed
// environment are there for every test.
void TestPrintWindow::initTestCase()
{
    // On Linux the user's data folder is taken from this variable, so files a test writes there,
    // such as a saved paper list, land in the temporary folder and not in the real home.
    qputenv("XDG_DATA_HOME", mDir.filePath(QStringLiteral("home")).toUtf8());
    mTwoSided = mDir.filePath(QStringLiteral("two.prgi"));
    mOneSided = mDir.filePath(QStringLiteral("one.prgi"));
    // Two colours give a card with a face and a back; the second project is given the first colour
    // only.
    WriteProject(mTwoSided, QStringLiteral("clRed"), QStringLiteral("clBlue"));
    WriteProject(mOneSided, QStringLiteral("clLime"));
}

void TestPrintWindow::opensWithTheCardFillingTheSheet()
{
    Window w(settingsFile("open.ini"));
    QCOMPARE(w.window->paperIndex(), 1); // A4 on the first use
    QCOMPARE(w.layout().PrintCardArr.size(), std::size_t(1));
    // Ten 90 x 50 mm cards: with margins of 3 and gaps of 5, two columns take 185 of the 204 mm
    // available and five rows take 270 of 291. A third column (280) or a sixth row (325) would not
    // fit.
    QCOMPARE(w.count(0), 10);
    QCOMPARE(w.window->copiesField(0)->value(), 10);
    QVERIFY(w.window->cardFits());
    QVERIFY(!w.window->previewImage().isNull());
    auto *page = w.window->findChild<QLabel *>(QStringLiteral("LabelPageNumber"));
    QCOMPARE(page->text(), Tr(TCaption::PRINT_PAGE_ONE_ONE));
    QVERIFY(!w.window->findChild<QGroupBox *>(QStringLiteral("grpPrinter"))->isVisible());
    // The stored card image is in the print folder while the window lives, and gone after.
    const QString stored = w.layout().PrintCardArr[0].CardAImg;
    QVERIFY(stored.endsWith(QStringLiteral("PRINT_TEMP/Card0A.bmp")));
    QVERIFY(QFile::exists(stored));
    // Destroys the window alone. The layout is reached through the window, so from here on only
    // the path copied above may be used.
    w.window.reset();
    QVERIFY(!QFile::exists(stored));
}

void TestPrintWindow::countAboveCapacityIsRefused()
{
    Window w(settingsFile("count.ini"));
    // Two more than the ten cells of the sheet: the layout keeps its old count and the field is
    // put back to it.
    w.window->copiesField(0)->setValue(12);
    w.window->FlushTimers();
    // Comparing the whole list proves that the refusal is told exactly once, although the field is
    // changed a second time when it is reset.
    QCOMPARE(w.messages, QStringList{Tr(TCaption::MSG_ERR_ADD_COUNT_CARD)});
    QCOMPARE(w.count(0), 10);
    QCOMPARE(w.window->copiesField(0)->value(), 10);
    w.window->copiesField(0)->setValue(4);
    w.window->FlushTimers();
    QCOMPARE(w.count(0), 4);
    QCOMPARE(w.window->previewImage().isNull(), false);
}

void TestPrintWindow::addingCardsTakesACopy()
{
    Window w(settingsFile("add.ini"));
    // Cancelling the choice gives the copy back.
    w.window->chooseProjectFile = [] { return QString(); };
    auto *addFile = w.window->findChild<QAction *>(QStringLiteral("actAddFile"));
    // A copy is taken from the full sheet to make room before the file is chosen, so an empty name
    // from the chooser must restore the count to 10.
    addFile->trigger();
    QCOMPARE(w.count(0), 10);
    w.window->chooseProjectFile = [this] { return mTwoSided; };
    addFile->trigger();
    QCOMPARE(w.layout().PrintCardArr.size(), std::size_t(2));
    // The sheet was full, so the new card's single copy comes out of the first card's ten: 9 + 1
    // still fills the ten cells.
    QCOMPARE(w.count(0), 9);
    QCOMPARE(w.count(1), 1);
    // The added card has a back: the window offers the reverse sheet and the printer group.
    QVERIFY(w.layout().IsDoubleSided());
    auto *page = w.window->findChild<QLabel *>(QStringLiteral("LabelPageNumber"));
    QCOMPARE(page->text(), Tr(TCaption::PRINT_PAGE_ONE));
    QVERIFY(w.window->findChild<QGroupBox *>(QStringLiteral("grpPrinter"))->isVisible());
    // The argument selects the reverse sheet; the page label and currentSideIsReverse() both have
    // to follow.
    w.window->ShowPage(true);
    w.window->FlushTimers();
    QCOMPARE(page->text(), Tr(TCaption::PRINT_PAGE_TWO));
    QVERIFY(w.window->currentSideIsReverse());
    // A file that cannot be read is refused and the copy goes back.
    w.window->chooseProjectFile = [this] { return mDir.filePath(QStringLiteral("missing.prgi")); };
    addFile->trigger();
    // Only the last message is looked at here, because the exact list is checked at the end of the
    // test after it has been cleared.
    QCOMPARE(w.messages.last(), Tr(TCaption::MSG_ERR_OPEN_BUT_USE));
    QCOMPARE(w.layout().PrintCardArr.size(), std::size_t(2));
    QCOMPARE(w.count(0), 9);
    // Ten cards of one copy: nothing more can be added.
    for (int i = 0; i < 8; ++i) {
        // Each round takes one more copy from the first card: 9 - 8 leaves 1, and the two cards
        // already there plus eight new ones make ten.
        w.window->chooseProjectFile = [this] { return mOneSided; };
        addFile->trigger();
    }
    QCOMPARE(w.layout().TotalCount(), 10);
    QCOMPARE(w.count(0), 1);
    // Drops the message about the unreadable file, so that the comparison below sees the new
    // refusal alone.
    w.messages.clear();
    // The chooser would still return a readable project, so the refusal can only come from the
    // full sheet: no card has a copy to spare.
    addFile->trigger();
    QCOMPARE(w.messages, QStringList{Tr(TCaption::MSG_ERR_ADD_CARD)});
}

void TestPrintWindow::lastCardCannotBeDeleted()
{
    Window w(settingsFile("delete.ini"));
    // A sheet must keep at least one card, so deleting the only one gives a message and leaves the
    // list at one entry.
    w.window->requestDelete(0);
    w.window->FlushTimers();
    QCOMPARE(w.messages, QStringList{Tr(TCaption::MSG_ERR_NOT_PRINT_ALL_DEL)});
    QCOMPARE(w.layout().PrintCardArr.size(), std::size_t(1));
    // Adds a file by path without going through the chooser; the new card gets index 1, which the
    // next deletion uses.
    QVERIFY(w.window->AddProjectFile(mTwoSided));
    w.window->requestDelete(1);
    w.window->FlushTimers();
    QCOMPARE(w.layout().PrintCardArr.size(), std::size_t(1));
    // The deleted card was the only one with a back, so the sheet has to become one-sided again.
    QVERIFY(!w.layout().IsDoubleSided());
}

void TestPrintWindow::controlsRecompose()
{
    Window w(settingsFile("controls.ini"));
    const QSize before = w.window->previewImage().size();
    // Turned, the usable area is 291 x 204 mm: three columns need 280 and three rows 160, while a
    // fourth row would need 215. The nine cells are fewer than the ten copies, so the count is cut
    // down.
    w.window->findChild<QRadioButton *>(QStringLiteral("bmHor"))->setChecked(true);
    w.window->FlushTimers();
    // Landscape A4 holds 3 x 3 cards, and the preview is wider than high.
    QCOMPARE(w.count(0), 9);
    const QSize after = w.window->previewImage().size();
    QVERIFY(after.width() > after.height());
    QVERIFY(before.width() < before.height());
    w.window->findChild<QComboBox *>(QStringLiteral("PaDpi"))->setCurrentIndex(0);
    w.window->FlushTimers();
    QCOMPARE(w.layout().printDpi, 300);
    // 1061 pixels at 300 dpi are about 89.8 mm, the width of the 90 mm card.
    QCOMPARE(w.layout().CardMW(), 1061);
    w.window->findChild<QRadioButton *>(QStringLiteral("Kres"))->setChecked(true);
    // No timer is flushed before this check: the choice of marks reaches the layout at once,
    // unlike the counts, which are read after a flush.
    QCOMPARE(w.layout().marks, TCutMarks::Crosses);
    // The value is the number of cells skipped, not the cell to start in: 9 cells less 4 leaves
    // the 5 copies expected below.
    w.window->findChild<QSpinBox *>(QStringLiteral("spnStartCell"))->setValue(4);
    w.window->FlushTimers();
    QCOMPARE(w.count(0), 5);
    w.window->findChild<QComboBox *>(QStringLiteral("PaScale"))->setCurrentIndex(3); // 100 %
    w.window->FlushTimers();
    // At 100 % the preview has one pixel for each sheet pixel, so both sizes must agree exactly.
    QCOMPARE(w.window->previewImage().size(), w.layout().SheetSize());
    w.window->findChild<QComboBox *>(QStringLiteral("BumBox"))->setCurrentIndex(0); // A3
    w.window->FlushTimers();
    // Only a lower bound is checked. With margins of 3 and gaps of 5, A3 holds at least 20 cards
    // either way up, so more than 10 remain even with four cells skipped.
    QVERIFY(w.count(0) > 10);
}

// The rows lie on both sides of 100 %, because above it the shown size and the drawn size part,
// while up to it they are equal.
void TestPrintWindow::zoomShowsTheChosenSize_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<double>("zoom");
    QTest::newRow("150 %") << "150%" << 1.5;
    QTest::newRow("120 %") << "120%" << 1.2;
    QTest::newRow("100 %") << "100%" << 1.0;
    QTest::newRow("50 %") << "50%" << 0.5;
    QTest::newRow("5 %") << "5%" << 0.05;
}

void TestPrintWindow::zoomShowsTheChosenSize()
{
    QFETCH(QString, item);
    QFETCH(double, zoom);
    Window w(settingsFile("zoom.ini"));
    auto *scale = w.window->findChild<QComboBox *>(QStringLiteral("PaScale"));
    const int index = scale->findText(item);
    // findText gives -1 for a missing entry, and the check also rules out the first entry of the
    // list.
    QVERIFY(index > 0);
    scale->setCurrentIndex(index);
    w.window->FlushTimers();
    // A4 at 600 dpi: 4964 x 7021 sheet pixels.
    const QSize sheet = w.layout().SheetSize();
    QCOMPARE(sheet, QSize(4964, 7021));
    // Each side is scaled and rounded by itself. At 5 % the sheet is shown as 248 x 351, and at
    // 150 % as 7446 x 10532, the height being 10531.5 rounded away from zero.
    QCOMPARE(w.window->previewShownSize(), QSize(int(std::lround(sheet.width() * zoom)),
                                                 int(std::lround(sheet.height() * zoom))));
    // Drawn at most at the sheet's own pixels: a larger zoom magnifies that drawing.
    const double drawn = std::min(zoom, 1.0);
    // At 150 % this stays at 4964 x 7021 while the shown size grows, which keeps the picture in
    // memory from growing with the zoom.
    QCOMPARE(w.window->previewImage().size(), QSize(int(std::lround(sheet.width() * drawn)),
                                                    int(std::lround(sheet.height() * drawn))));
}

void TestPrintWindow::marginThatLeavesNoRoomIsRefused()
{
    Window w(settingsFile("margins.ini"));
    auto *top = w.window->findChild<QDoubleSpinBox *>(QStringLiteral("sSidePol"));
    auto *bottom = w.window->findChild<QDoubleSpinBox *>(QStringLiteral("sSidePol1"));
    top->setValue(20);
    // Entry 1 is A4, the sheet in use. A margin is written into the window's paper list as soon as
    // the field changes, with no flush needed.
    QCOMPARE(w.window->paperList()[1].TopMg, 20.0);
    // 100 + 100 + 5 (the horizontal gap) < 297 is fine; the room test counts against the stored height.
    bottom->setValue(100);
    top->setValue(100);
    QCOMPARE(w.window->paperList()[1].BottomMg, 100.0);
    w.window->findChild<QDoubleSpinBox *>(QStringLiteral("dseBCSpacesH"))->setValue(97); // 297: refused
    // 100 + 100 + 97 reaches the height of 297 exactly, and the sum has to stay below it. Both the
    // stored gap and the field must go back to the last accepted value.
    QCOMPARE(w.window->paperList()[1].SpaceH, 5.0);
    QCOMPARE(w.window->findChild<QDoubleSpinBox *>(QStringLiteral("dseBCSpacesH"))->value(), 5.0);
}

void TestPrintWindow::printsThroughQPrinter()
{
    // The settings leave duplex printing off, so this two-sided card goes through the path that
    // prints the front, asks for the paper to be turned and then prints the reverse.
    Window w(settingsFile("print.ini"), mTwoSided);
    QVERIFY(w.layout().IsDoubleSided());
    QStringList files;
    // Stands in for the system print dialog: it gets the printer the window is about to use and
    // turns it into a PDF writer. Returning true is the user's consent.
    w.window->runPrintDialog = [&](QPrinter &printer) {
        // The number is taken before the name is appended, so successive calls write printed0.pdf,
        // printed1.pdf and so on, and files.last() is the newest.
        const QString file = mDir.filePath(QStringLiteral("printed%1.pdf").arg(files.size()));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        files.append(file);
        return true;
    };
    int turns = 0;
    w.window->askTurnOver = [&] {
        ++turns;
        return true;
    };
    w.window->PrintClick();
    // One dialog serves both sides; the question about turning the paper comes between them and is
    // asked once.
    QCOMPARE(files.size(), 1);
    QCOMPARE(turns, 1);
    // The one printer was used for both documents: the reverse went to the same file afterwards, so
    // print the front alone to check it.
    w.window->findChild<QCheckBox *>(QStringLiteral("CheckBoxPrintOnlyThisPage"))->setChecked(true);
    w.window->PrintClick();
    const PdfPage front = ReadPdfPage(ReadAll(files.last()));
    // PDF sizes are in points, 72 to the inch, so dividing by 72 and multiplying by 25.4 gives
    // millimetres.
    QVERIFY(qAbs(front.sizePt.width() / 72 * 25.4 - 210) < 0.1);
    QVERIFY(qAbs(front.sizePt.height() / 72 * 25.4 - 297) < 0.1);
    QCOMPARE(front.images.size(), 10);
    const QList<TCellPlacement> cells = w.layout().Placements(TSheetSide::Front);
    for (int i = 0; i < 10; ++i) {
        // The sheet picture is centred on the paper. Its 4964 pixels at 600 dpi make 210.14 mm, a
        // little more than A4, so the origin lies about 0.07 mm outside the left edge; by height
        // it is about 0.11 mm. The cell's own pixel position is added to that.
        const double x = (210 - 4964 / 600.0 * 25.4) / 2 + cells[i].cardRect.left() / 600.0 * 25.4;
        const double y = (297 - 7021 / 600.0 * 25.4) / 2 + cells[i].cardRect.top() / 600.0 * 25.4;
        QVERIFY2(qAbs(front.images[i].rectMm.left() - x) < 0.1 && qAbs(front.images[i].rectMm.top() - y) < 0.1,
                 qPrintable(QStringLiteral("copy %1 at %2, %3").arg(i).arg(front.images[i].rectMm.left()).arg(
                     front.images[i].rectMm.top())));
    }
    // The printer's offsets move every card by exactly what was asked.
    w.window->runPrintDialog = [&](QPrinter &printer) {
        const QString file = mDir.filePath(QStringLiteral("offset.pdf"));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        // Offsets are kept by printer name, which is known here from the printer handed over.
        // Setting them inside the dialog also shows that the window reads them after the dialog
        // has returned.
        w.window->setPrinterOffsets(printer.printerName(), QPointF(2.0, -1.25));
        files.append(file);
        return true;
    };
    // The box for printing this page alone is still ticked, so this file holds the front only and
    // can be compared image by image with the earlier one.
    w.window->PrintClick();
    const PdfPage moved = ReadPdfPage(ReadAll(files.last()));
    QCOMPARE(moved.images.size(), 10);
    for (int i = 0; i < 10; ++i) {
        QVERIFY(qAbs(moved.images[i].rectMm.left() - front.images[i].rectMm.left() - 2.0) < 0.01);
        // A vertical offset of -1.25 moves the cards up, so adding 1.25 to the difference must
        // bring it to zero.
        QVERIFY(qAbs(moved.images[i].rectMm.top() - front.images[i].rectMm.top() + 1.25) < 0.01);
    }
    // A start position of 3 cells moves the first card to the fourth cell.
    w.window->setPrinterOffsets(QString(), QPointF());
    // Three of the ten cells are skipped, which leaves seven images, and the first of them must
    // lie where index 3 was in the full print.
    w.window->findChild<QSpinBox *>(QStringLiteral("spnStartCell"))->setValue(3);
    w.window->FlushTimers();
    w.window->runPrintDialog = [&](QPrinter &printer) {
        const QString file = mDir.filePath(QStringLiteral("start.pdf"));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        // Clears the offset stored under this printer's name; otherwise the cards would still be
        // moved by 2.0 and -1.25 and could not match the first print.
        w.window->setPrinterOffsets(printer.printerName(), QPointF());
        files.append(file);
        return true;
    };
    w.window->PrintClick();
    const PdfPage started = ReadPdfPage(ReadAll(files.last()));
    QCOMPARE(started.images.size(), 7);
    QVERIFY(qAbs(started.images[0].rectMm.left() - front.images[3].rectMm.left()) < 0.01);
    QVERIFY(qAbs(started.images[0].rectMm.top() - front.images[3].rectMm.top()) < 0.01);
    // A cancelled dialog prints nothing.
    w.window->runPrintDialog = [](QPrinter &) { return false; };
    const int before = int(files.size());
    w.window->PrintClick();
    QCOMPARE(files.size(), before);
}

void TestPrintWindow::duplexPrintsBothPagesInOneDocument()
{
    Window w(settingsFile("duplex.ini"), mTwoSided);
    w.window->findChild<QCheckBox *>(QStringLiteral("chkPrinterDoubleSide"))->setChecked(true);
    const QString file = mDir.filePath(QStringLiteral("duplex.pdf"));
    // The print job is named after the project, as the print queue shows it.
    w.document.setCurrentProject(QStringLiteral("ivanov-card"), mTwoSided);
    QString jobName;
    w.window->runPrintDialog = [&](QPrinter &printer) {
        // The name is read inside the dialog, so the window has to set it before the dialog opens
        // and not just before printing.
        jobName = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    };
    // A duplex printer turns the paper itself, so reaching this question ends the test run. The
    // return is there only to give the lambda its bool result.
    w.window->askTurnOver = [] {
        qFatal("no turn-over question with a duplex printer");
        return false;
    };
    w.window->PrintClick();
    QCOMPARE(jobName, QStringLiteral("ivanov-card"));
    const QByteArray pdf = ReadAll(file);
    // Counts page objects by the character after the word, so that the page tree's "/Type /Pages"
    // is left out. Latin-1 maps each byte to one character, which keeps the binary parts from
    // upsetting the search.
    QCOMPARE(QString::fromLatin1(pdf).count(QStringLiteral("/Type /Page\n")) +
                 QString::fromLatin1(pdf).count(QStringLiteral("/Type /Page ")),
             2);
    // Two card pictures: the face and the back.
    QCOMPARE(ReadPdfPage(pdf).imageObjects, 2);
}

// A system print dialog that puts its default paper back (a CUPS printer's dialog turns SRA4 into A4) does
// not change the page the sheet is printed on.
void TestPrintWindow::printerKeepsTheSheetsPaper()
{
    Window w(settingsFile("sra4.ini"), mTwoSided);
    auto *picker = w.window->findChild<QComboBox *>(QStringLiteral("BumBox"));
    QVERIFY(picker);
    const int sra4 = picker->findText(QString::fromUtf16(u"Обрезной SRA4"));
    QVERIFY(sra4 >= 0);
    picker->setCurrentIndex(sra4);
    w.window->FlushTimers();
    // Front only: a two-sided card without duplex would ask for the paper to be turned, and this
    // test supplies no answer to that.
    w.window->findChild<QCheckBox *>(QStringLiteral("CheckBoxPrintOnlyThisPage"))->setChecked(true);
    const QString file = mDir.filePath(QStringLiteral("sra4.pdf"));
    QSizeF offered;
    w.window->runPrintDialog = [&](QPrinter &printer) {
        // Read before the layout is overwritten, to record the page the window itself put on the
        // printer.
        offered = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
        // Imitates a dialog that resets the paper. The window has to set its own page again after
        // the dialog returns, or the PDF would come out as A4.
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    };
    w.window->PrintClick();
    QVERIFY(qAbs(offered.width() - 225) < 0.01 && qAbs(offered.height() - 320) < 0.01);
    const PdfPage page = ReadPdfPage(ReadAll(file));
    // One point is 0.35 mm, so half a millimetre allows for a page size rounded to whole points
    // and still tells 225 x 320 from A4.
    QVERIFY2(qAbs(page.sizePt.width() / 72 * 25.4 - 225) < 0.5 && qAbs(page.sizePt.height() / 72 * 25.4 - 320) < 0.5,
             qPrintable(QStringLiteral("%1 x %2 pt").arg(page.sizePt.width()).arg(page.sizePt.height())));
    QCOMPARE(page.images.size(), 10);
}

// A 90 x 50 mm card on a sheet of pre-cut 85 x 54 mm cards: the window says so, printing asks first, and
// its button hands the card back to be resized.
void TestPrintWindow::cardStockOfAnotherSizeIsPointedOut()
{
    Window w(settingsFile("stock.ini"), mTwoSided);
    auto *panel = w.window->findChild<QFrame *>(QStringLiteral("pnlStockMismatch"));
    QVERIFY(panel);
    // On the plain sheet the window opens with, nothing is cut beforehand, so any card size is
    // right and no warning may show.
    QVERIFY(!panel->isVisible());
    QVERIFY(w.window->StockMismatchText().isEmpty());
    auto *picker = w.window->findChild<QComboBox *>(QStringLiteral("BumBox"));
    // Matched by its beginning, so whatever follows the product number in the list entry does not
    // matter.
    const int stock = picker->findText(QStringLiteral("Avery Zweckform C32010"), Qt::MatchStartsWith);
    QVERIFY(stock >= 0);
    picker->setCurrentIndex(stock);
    w.window->FlushTimers();
    QVERIFY(panel->isVisible());
    const QString text = w.window->StockMismatchText();
    QVERIFY2(text.contains(QStringLiteral("90")) && text.contains(QStringLiteral("85")), qPrintable(text));
    QStringList asked;
    // Answers no, so the job has to stop although the dialog was accepted.
    w.window->askGoOn = [&](const QString &question) {
        asked.append(question);
        return false;
    };
    bool printed = false;
    w.window->runPrintDialog = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(mDir.filePath(QStringLiteral("stock.pdf")));
        printed = true;
        return true;
    };
    w.window->PrintClick();
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked.first().startsWith(text));
    // The flag shows that the dialog was reached, and the absent file below shows that the refusal
    // then kept the job from being written.
    QVERIFY(printed);
    QVERIFY(!QFile::exists(mDir.filePath(QStringLiteral("stock.pdf"))));
    // Back on a plain sheet the warning goes.
    picker->setCurrentIndex(1);
    w.window->FlushTimers();
    QVERIFY(!panel->isVisible());
    // The mismatch has to be brought back first, because the resize button belongs to the warning.
    picker->setCurrentIndex(stock);
    w.window->FlushTimers();
    w.window->findChild<QPushButton *>(QStringLiteral("btnStockResize"))->click();
    // The button closes the window with a result of its own, from which the caller can tell a wish
    // to resize from an ordinary close.
    QCOMPARE(w.window->result(), TPrintPreview::ResizeRequested);
}

void TestPrintWindow::savesBothSheets()
{
    Window w(settingsFile("save.ini"), mTwoSided);
    w.window->setSaveMode(QStringLiteral("save"));
    QVERIFY(w.window->saveMode());
    QVERIFY(!w.window->findChild<QGroupBox *>(QStringLiteral("grpPrinter"))->isVisible());
    // Stands in for the file dialog: it reports the filter it was given as the chosen one and
    // returns a name without an extension, so SaveLayout has to add it.
    w.window->chooseSheetName = [this](int filter, int *chosen) {
        *chosen = filter;
        return mDir.filePath(QStringLiteral("sheet"));
    };
    // Filter 1 writes JPEG files and filter 4, used further down, PDF files. The reverse goes
    // beside the front with an "r" before the extension: sheet.jpg and sheetr.jpg.
    w.window->SaveLayout(1, 80);
    QVERIFY(QFile::exists(mDir.filePath(QStringLiteral("sheet.jpg"))));
    QVERIFY(QFile::exists(mDir.filePath(QStringLiteral("sheetr.jpg"))));
    w.window->SaveLayout(4, 100);
    const PdfPage page = ReadPdfPage(ReadAll(mDir.filePath(QStringLiteral("sheet.pdf"))));
    QCOMPARE(page.images.size(), 10);
    QVERIFY(QFile::exists(mDir.filePath(QStringLiteral("sheetr.pdf"))));
    QVERIFY(w.messages.isEmpty());
    // A folder that does not exist: a message naming the file.
    w.window->chooseSheetName = [this](int filter, int *chosen) {
        *chosen = filter;
        return mDir.filePath(QStringLiteral("none/sheet.pdf"));
    };
    w.window->SaveLayout(4, 100);
    // The card has two sides, yet a failed save must give one message and not one for each sheet.
    QCOMPARE(w.messages.size(), 1);
    QVERIFY(w.messages[0].startsWith(Tr(TCaption::MSG_PRINT_SAVE_FAILED).arg(mDir.filePath(QStringLiteral("none/sheet.pdf")))));
}

void TestPrintWindow::noFitShowsThePanel()
{
    Window w(settingsFile("nofit.ini"));
    // A6 (148 x 105) with a 60 mm top margin has room for no row of 50 mm cards.
    w.window->findChild<QComboBox *>(QStringLiteral("BumBox"))->setCurrentIndex(4);
    // 105 less 60 above and 3 below leaves 42 mm, under the 50 mm a single row needs. The copies
    // fall to 0 and the panel takes the place of the picture.
    w.window->findChild<QDoubleSpinBox *>(QStringLiteral("sSidePol"))->setValue(60);
    w.window->FlushTimers();
    QVERIFY(!w.window->cardFits());
    QVERIFY(w.window->findChild<QLabel *>(QStringLiteral("PanelCardNotFit"))->isVisible());
    QVERIFY(w.window->previewImage().isNull());
    QCOMPARE(w.count(0), 0);
}

void TestPrintWindow::closingWritesTheSettings()
{
    const QString file = settingsFile("closing.ini");
    {
        // The inner block ends the first window and its settings object before the file is opened
        // again, so the values below are read from disk.
        Window w(file);
        w.window->findChild<QComboBox *>(QStringLiteral("BumBox"))->setCurrentIndex(0);
        w.window->findChild<QRadioButton *>(QStringLiteral("StLine"))->setChecked(true);
        w.window->findChild<QDoubleSpinBox *>(QStringLiteral("dseBCSpacesH"))->setValue(7);
        w.window->close();
    }
    AppSettings settings(file);
    const TPrintSettings v = ReadPrintSettings(settings);
    QCOMPARE(v.PaperN, 0);
    // The gap set on the sheet is stored along with the paper's number, so it has to survive in
    // the settings file as well as in the window's list.
    QCOMPARE(v.PaperMezH, 7.0);
    QCOMPARE(v.marks, TCutMarks::Lines);
    // The next window starts with them.
    Window again(file);
    QCOMPARE(again.window->paperIndex(), 0);
    QCOMPARE(again.layout().PaperSheetMain.SpaceH, 7.0);
    QCOMPARE(again.layout().marks, TCutMarks::Lines);
}

void TestPrintWindow::editorChecks_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<bool>("inches");
    QTest::addColumn<int>("message");
    // The fields hold at most 450 and margins at most 100, so the sums are reached within those limits.
    QTest::newRow("450 x 401 refused (sum 851)") << 450.0 << 401.0 << 3.0 << 3.0 << false << int(TCaption::MSG_ERROR);
    // -1 stands for no message: the sheet must be saved. Together with the row above it fixes the
    // limit, as a sum of 850 passes and 851 does not.
    QTest::newRow("450 x 400 accepted (sum 850)") << 450.0 << 400.0 << 3.0 << 3.0 << false << -1;
    // The two margins use up the whole height of 180, which leaves nothing to print on.
    QTest::newRow("margins 90 + 90 on 180 refused") << 210.0 << 180.0 << 90.0 << 90.0 << false
                                                    << int(TCaption::MSG_ERROR1);
    // The same numbers add up to 507 and would pass as millimetres; the refusal comes from the
    // smaller limit that applies to inches.
    QTest::newRow("inches switch refuses 210 x 297") << 210.0 << 297.0 << 3.0 << 3.0 << true << int(TCaption::MSG_ERROR);
}

void TestPrintWindow::editorChecks()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, top);
    QFETCH(double, bottom);
    QFETCH(bool, inches);
    QFETCH(int, message);
    // A new folder for each data row, so that the existence of the file afterwards depends on this
    // row's save alone.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("PFSave.data"));
    TPaperSheet sheet = NewPaperSheet(QStringLiteral("Mine"));
    TFormPageCatalog editor({sheet}, 0, nullptr, file);
    QStringList shown;
    editor.tellWithTitle = [&](const QString &text, const QString &title) { shown << title << text; };
    editor.EditW->setValue(width);
    editor.EditH->setValue(height);
    editor.EditPageBorder1->setValue(top);
    editor.EditPageBorder3->setValue(bottom);
    if (inches) {
        // Only the first unit box is changed; the second must follow it, since both show the one
        // unit of the sheet.
        editor.ComboBoxUnits1->setCurrentIndex(1);
        QCOMPARE(editor.ComboBoxUnits2->currentIndex(), 1);
        QCOMPARE(editor.editList()[0].Width, 210.0); // the numbers are not converted
        QCOMPARE(editor.editList()[0].Measure, 1);
    }
    // The checks run on saving, not while typing. The result tells whether the list was written,
    // so a refused sheet must also leave no file behind.
    const bool saved = editor.ButtonSaveClick();
    if (message < 0) {
        QVERIFY(saved);
        QVERIFY(shown.isEmpty());
        QVERIFY(QFile::exists(file));
    } else {
        QVERIFY(!saved);
        // The title is collected before the text, and the text ends with the name of the sheet at
        // fault, so the user can find it in a longer list.
        QCOMPARE(shown, (QStringList{Tr(TCaption::MSG_ERROR_TITLE),
                                     Tr(TCaption(message)) + QStringLiteral("\r\nMine")}));
        QVERIFY(!QFile::exists(file));
    }
}

void TestPrintWindow::editorSavesAndTheWindowTakesTheList()
{
    Window w(settingsFile("editor.ini"));
    // The editor lives on the stack with the print window as its parent. It is declared after w so
    // that it is destroyed first and the parent never tries to delete it. No file is named, so
    // saving goes to the user's own list.
    TFormPageCatalog editor(w.window->paperList(), w.window->paperIndex(), w.window.get());
    QCOMPARE(editor.ListFormats->currentRow(), 1);
    editor.ButtonAddClick();
    QCOMPARE(editor.EditName->text(), Tr(TCaption::NEW_PAPER));
    // The typed characters go after the default name, and the list entry has to follow the field
    // while it is being edited.
    QTest::keyClicks(editor.EditName, QStringLiteral(" 2"));
    QCOMPARE(editor.ListFormats->currentItem()->text(), Tr(TCaption::NEW_PAPER) + QStringLiteral(" 2"));
    editor.dseBCSpacesH->setValue(7);
    editor.dseBCSpacesV->setValue(4);
    QVERIFY(editor.ButtonSaveClick());
    // Saving writes the file only; the open window gets the new list and selection through this
    // call.
    w.window->ReplacePaperList(editor.editList(), editor.selectedIndex());
    // A new format is appended, so it is the last entry, and the window must switch to it with its
    // gap of 7.
    const int last = int(w.window->paperList().size()) - 1;
    QCOMPARE(w.window->paperIndex(), last);
    QCOMPARE(w.layout().PaperSheetMain.SpaceH, 7.0);
    // Written to the user's file: read back with its gaps.
    const TPaperListResult read = ReadPaperFormats(UserPaperFormatsPath());
    QCOMPARE(read.list.back().SpaceH, 7.0);
    QCOMPARE(read.list.back().SpaceV, 4.0);
    QCOMPARE(read.list.back().Name, Tr(TCaption::NEW_PAPER) + QStringLiteral(" 2"));
}

void TestPrintWindow::editorUnitsAndDeletion()
{
    TPaperList list = {NewPaperSheet(QStringLiteral("a")), NewPaperSheet(QStringLiteral("b")),
                       NewPaperSheet(QStringLiteral("c"))};
    // Opens on the last of the three entries, the case in which deleting leaves no entry at the
    // same index.
    TFormPageCatalog editor(list, 2, nullptr, mDir.filePath(QStringLiteral("units.data")));
    // Inches: minimum 1, step 0.01; millimetres: minimum 20, step 1.
    QCOMPARE(editor.EditW->minimum(), 20.0);
    QCOMPARE(editor.EditW->singleStep(), 1.0);
    editor.ComboBoxUnits2->setCurrentIndex(1);
    QCOMPARE(editor.ComboBoxUnits1->currentIndex(), 1);
    // The lower limit and the step depend on the unit, while the upper limit of 450 is the same
    // for both.
    QCOMPARE(editor.EditW->minimum(), 1.0);
    QCOMPARE(editor.EditW->singleStep(), 0.01);
    QCOMPARE(editor.EditW->maximum(), 450.0);
    // Deleting the last entry selects the new last one; with one left, deleting is disabled.
    editor.ButtonDelClick();
    QCOMPARE(editor.editList().size(), std::size_t(2));
    QCOMPARE(editor.ListFormats->currentRow(), 1);
    QCOMPARE(editor.EditName->text(), QStringLiteral("b"));
    editor.ButtonDelClick();
    QCOMPARE(editor.editList().size(), std::size_t(1));
    // The list may not become empty, so the button is switched off at one entry and comes back as
    // soon as another is added.
    QVERIFY(!editor.ButtonDel->isEnabled());
    editor.ButtonAddClick();
    QVERIFY(editor.ButtonDel->isEnabled());
}

void TestPrintWindow::editorPreviewShape()
{
    TPaperSheet a4 = NewPaperSheet(QStringLiteral("A4"));
    TFormPageCatalog editor({a4}, 0, nullptr, mDir.filePath(QStringLiteral("shape.data")));
    // The longer side is drawn at 120 pixels and the other in proportion: 120 x 210 / 297 is 84.8,
    // rounded to 85.
    QCOMPARE(editor.ShapePreview->size(), QSize(85, 120));
    editor.ButtonLandscape->setChecked(true);
    QCOMPARE(editor.ShapePreview->size(), QSize(120, 85));
    // Landscape is kept as a flag beside the unchanged width and height; code that reads a sheet
    // has to take the flag into account.
    QVERIFY(editor.editList()[0].LandOrient);
    QCOMPARE(editor.editList()[0].Width, 210.0); // the stored numbers stay
}

void TestPrintWindow::fullScreenPreview()
{
    TCardDocument document;
    // A plain red face makes the card easy to tell from the black surround in the pixel checks.
    document.Imaga().Canvas().fill(QColor(Qt::red));
    TFull full(document.Imaga(), document.Geometry());
    full.resize(800, 600);
    full.show();
    // The picture is not ready when show() returns, so the event loop has to run until it is.
    QTRY_VERIFY(!full.sideImage().isNull());
    QCOMPARE(full.sideImage().size(), QSize(2122, 1179));
    const QImage shown = full.shownImage();
    // The middle of the 800 x 600 window lies on the card. The card is about 1.8 times as wide as
    // high and the window 1.33 times, so bands stay free above and below, and the point near the
    // corner falls in one.
    QCOMPARE(shown.pixel(400, 300), qRgb(255, 0, 0));
    QCOMPARE(shown.pixel(5, 5), qRgb(0, 0, 0)); // black around the card
    QTest::keyClick(&full, Qt::Key_Escape);
    QVERIFY(!full.isVisible());
    // After closing, the stored picture itself reads black, not just the window's surface.
    QCOMPARE(full.sideImage().pixel(10, 10), qRgb(0, 0, 0));
}

void TestPrintWindow::mainWindowCommands()
{
    QTemporaryDir dir;
    QStringList messages;
    // messages is declared before the window and so outlives it, as MakeQuietWindow takes it for
    // the texts the window would show.
    std::unique_ptr<MainWindow> main(MakeQuietWindow(QDir(dir.path()), messages));
    main->show();
    auto *print = main->findChild<QAction *>(QStringLiteral("actPrintCards"));
    auto *layout = main->findChild<QAction *>(QStringLiteral("actSavePrintLayout"));
    auto *full = main->findChild<QAction *>(QStringLiteral("actFullScreen"));
    QVERIFY(print && layout && full);
    QCOMPARE(print->shortcut(), QKeySequence(QKeySequence::Print));
    QCOMPARE(full->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    QVERIFY(main->findChild<QMenu *>(QStringLiteral("mnuFile"))->actions().contains(print));
    // The print window opens over the editor with the open card filling an A4 sheet.
    int copies = -1;
    // Both start values are the opposite of what is expected, so the checks after the command fail
    // if the timer's code never ran.
    bool saveMode = true;
    // The command runs a modal window and does not return until that closes. The timer is
    // therefore set first: it fires inside the modal loop, looks at the window and closes it.
    // Capturing by reference is sound because the locals outlive that loop.
    QTimer::singleShot(0, this, [&] {
        auto *window = qobject_cast<TPrintPreview *>(QApplication::activeModalWidget());
        QVERIFY(window);
        window->FlushTimers();
        copies = window->layout().TotalCount();
        saveMode = window->saveMode();
        window->reject();
    });
    print->trigger();
    QCOMPARE(copies, 10);
    QVERIFY(!saveMode);
    QTimer::singleShot(0, this, [&] {
        auto *window = qobject_cast<TPrintPreview *>(QApplication::activeModalWidget());
        QVERIFY(window);
        saveMode = window->saveMode();
        window->reject();
    });
    layout->trigger();
    // The flag was false after the first command, so true here shows that this command opened the
    // window in its saving mode.
    QVERIFY(saveMode);
    // The tool bar's "Печать" opens the same print window.
    auto *bar = main->findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    QVERIFY(bar);
    auto *button = bar->findChild<QToolButton *>(QStringLiteral("sbPrint"));
    QVERIFY(button && button->isVisible());
    QCOMPARE(button->text(), QString::fromUtf16(u"Печать"));
    QCOMPARE(button->toolTip(), QString::fromUtf16(u"Печать визиток на принтере"));
    QVERIFY(!button->icon().isNull());
    // Put back to the wrong values, so that results left from the earlier commands cannot pass for
    // those of the button.
    copies = -1;
    saveMode = true;
    QTimer::singleShot(0, this, [&] {
        auto *window = qobject_cast<TPrintPreview *>(QApplication::activeModalWidget());
        QVERIFY(window);
        window->FlushTimers();
        copies = window->layout().TotalCount();
        saveMode = window->saveMode();
        window->reject();
    });
    // A real click on the button, so its connection to the print command is tested and not just
    // the action.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(copies, 10);
    QVERIFY(!saveMode);
    QTimer::singleShot(0, this, [&] {
        auto *shown = qobject_cast<TFull *>(QApplication::activeModalWidget());
        QVERIFY(shown);
        // Waits in an event loop of its own inside the timer's call, since the preview makes its
        // picture only after it is shown. Closing it then lets the command below return.
        QTRY_VERIFY(!shown->sideImage().isNull());
        shown->close();
    });
    full->trigger();
}

// Supplies main() with the application object that widgets need. The test class is declared in
// this source file, so its moc output has to be included here as well.
QTEST_MAIN(TestPrintWindow)
#include "test_printwindow.moc"
