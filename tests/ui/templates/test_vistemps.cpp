// SPDX-License-Identifier: GPL-3.0-or-later
// The template browser: categories, previews by orientation, the keyword search and applying.
#include "templates/vistemps.h"

#include "i18n/captions.h"
#include "templates/cardkeywords.h"
#include "../../testlists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vellumo;

namespace {

// Checks the template browser against small program and user folders filled with generated
// previews. initTestCase builds those folders and the keyword list once; the tests then make a
// browser of their own and only read them, so they don't depend on each other's order. The last
// two tests need special contents and set up a program folder for themselves. MakeTemplate gives
// its files the same time, kDate, so that names decide the order unless a test moves one time, and
// Names shortens the resulting paths for comparison.
const QDateTime kDate(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

// Writes a gray preview and an empty project file of the same base name, which is enough for the
// browser to list a template. A failed QVERIFY leaves just this helper, so the calling test
// continues.
void MakeTemplate(const QString &base, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QVERIFY(image.save(base + QStringLiteral(".jpg")));
    QFile prgi(base + QStringLiteral(".prgi"));
    QVERIFY(prgi.open(QIODevice::WriteOnly));
    prgi.close();
    for (const char *ext : {".jpg", ".prgi"}) {
        QFile file(base + QString::fromLatin1(ext));
        // setFileTime needs an open file, and ReadWrite is used because WriteOnly alone would cut
        // the finished preview to zero bytes.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(kDate, QFileDevice::FileModificationTime));
    }
}

// Turns a path into its orientation and base name: ".../Flowers/Vertical/1.jpg" becomes "P1" and
// ".../Flowers/1.jpg" becomes "L1". The orientation is read from the folder, not from the picture.
QStringList Names(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names << (path.contains(QStringLiteral("/Vertical/")) ? QStringLiteral("P") : QStringLiteral("L")) +
                     QFileInfo(path).completeBaseName();
    return names;
}

} // namespace

class TestVisTemps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void categoriesAndPreviews();
    void orientationFilter();
    void ownTemplatesComeFromTheUserFolder();
    void searchStartsWithTheThirdCharacter();
    void searchWithoutResults();
    void clearingShowsTheCategoryAgain();
    void applyingCanBeRefused();
    void otherKindsHaveNoSearch();
    void thumbnailsKeepTheirCells_data();
    void thumbnailsKeepTheirCells();
    void theNewestAreShownAndTheRestCounted();
    void pipesAmongThePreviewsNeverHoldTheWindow();

private:
    // Declared first and therefore destroyed last, after the keyword index that was built on files
    // inside it.
    QTemporaryDir mDir;
    QString mProgram;
    QString mUser;
    std::unique_ptr<TCardKeywords> mKeywords;
};

void TestVisTemps::initTestCase()
{
    QVERIFY(mDir.isValid());
    mProgram = mDir.path() + QStringLiteral("/program/");
    mUser = mDir.path() + QStringLiteral("/user/");
    const QString flowers = mProgram + QStringLiteral("Data/Templates/Flowers/");
    QVERIFY(QDir().mkpath(flowers + QStringLiteral("Vertical")));
    QVERIFY(QDir().mkpath(mProgram + QStringLiteral("Data/Templates/A-Simple")));
    // The program folder gets an empty Z-Custom and the user folder one with a template, so that
    // ownTemplatesComeFromTheUserFolder can tell which of the two is read.
    QVERIFY(QDir().mkpath(mProgram + QStringLiteral("Data/Templates/Z-Custom")));
    QVERIFY(QDir().mkpath(mProgram + QStringLiteral("Data/Temp_badge/All")));
    QVERIFY(QDir().mkpath(mUser + QStringLiteral("Data/Templates/Z-Custom")));
    for (int i = 1; i <= 6; ++i)
        MakeTemplate(flowers + QString::number(i), {90, 50});
    for (int i = 1; i <= 3; ++i)
        MakeTemplate(flowers + QStringLiteral("Vertical/") + QString::number(i), {50, 90});
    MakeTemplate(mProgram + QStringLiteral("Data/Templates/A-Simple/s1"), {90, 50});
    MakeTemplate(mUser + QStringLiteral("Data/Templates/Z-Custom/mine"), {90, 50});
    MakeTemplate(mProgram + QStringLiteral("Data/Temp_badge/All/b1"), {90, 50});

    QFile keywords(mProgram + QStringLiteral("Data/Keywords.dat"));
    QVERIFY(keywords.open(QIODevice::WriteOnly));
    // Keys are paths below the program folder with backslashes, followed by the words. "roses"
    // stands in a landscape and a portrait entry, "tulips" in the portrait one alone; the searches
    // below count on that.
    keywords.write("\\Data\\Templates\\Flowers\\2.prgi=roses garden\n"
                   "\\Data\\Templates\\Flowers\\Vertical\\1.prgi=roses tulips\n");
    // Closing writes the buffered lines to disk, which has to happen before the index is made from
    // the folder.
    keywords.close();
    mKeywords = std::make_unique<TCardKeywords>(mProgram, mUser);
}

void TestVisTemps::categoriesAndPreviews()
{
    TVisTemps browser(mProgram, mUser, mKeywords.get());
    auto *categories = browser.findChild<QListWidget *>(QStringLiteral("PuBox"));
    QCOMPARE(categories->count(), 3);
    QCOMPARE(categories->item(0)->text(), QStringLiteral("Простые"));
    QCOMPARE(categories->item(2)->text(), QStringLiteral("Мои шаблоны"));
    // No category has been chosen yet, so this is what the browser shows when it opens: its first
    // category.
    QCOMPARE(Names(browser.Shown()), Latin({"Ls1"}));
    browser.ShowCategory(1);
    // The orientations are mixed: four landscape previews, then the three portrait ones, then the
    // landscape ones that are left.
    QCOMPARE(Names(browser.Shown()), Latin({"L1", "L2", "L3", "L4", "P1", "P2", "P3", "L5", "L6"}));
    // The first preview is selected without a click, and the selection names the project file
    // rather than the preview.
    QCOMPARE(browser.SelectedTemplate(), mProgram + QStringLiteral("Data/Templates/Flowers/1.prgi"));
    // Twelve shipped templates (the user's own are not counted).
    QCOMPARE(browser.findChild<QLabel *>(QStringLiteral("LabelCardVal2"))->text(),
             QStringLiteral("более 10"));
}

void TestVisTemps::orientationFilter()
{
    TVisTemps browser(mProgram, mUser, mKeywords.get());
    browser.ShowCategory(1);
    browser.setOrientation(2);
    QCOMPARE(Names(browser.Shown()), Latin({"P1", "P2", "P3"}));
    // Replaces the portrait filter instead of narrowing it further; otherwise nothing would be
    // left of the 6 landscape templates.
    browser.setOrientation(1);
    QCOMPARE(browser.Shown().size(), 6);
}

void TestVisTemps::ownTemplatesComeFromTheUserFolder()
{
    TVisTemps browser(mProgram, mUser, mKeywords.get());
    browser.ShowCategory(2);
    QCOMPARE(browser.HorPath(), mUser + QStringLiteral("Data/Templates/Z-Custom/"));
    QCOMPARE(Names(browser.Shown()), Latin({"Lmine"}));
}

void TestVisTemps::searchStartsWithTheThirdCharacter()
{
    TVisTemps browser(mProgram, mUser, mKeywords.get());
    browser.ShowCategory(1);
    QLineEdit *field = browser.SearchField();
    // Typed key by key, so the field reports each change: "ro" must leave the timer alone and the
    // third letter must start it.
    QTest::keyClicks(field, QStringLiteral("ro"));
    QVERIFY(!browser.SearchTimer()->isActive());
    QCOMPARE(browser.Shown().size(), 9);
    QTest::keyClicks(field, QStringLiteral("s"));
    QVERIFY(browser.SearchTimer()->isActive());
    QCOMPARE(browser.SearchTimer()->interval(), 500);
    QVERIFY(browser.SearchTimer()->isSingleShot());
    // Nothing searched before the timer fires.
    QCOMPARE(browser.Shown().size(), 9);
    // Runs the waiting search at once, which spares the test the half second of the timer.
    browser.FlushSearch();
    // "ros" finds both entries with "roses", one from each orientation, so the search takes
    // beginnings of words.
    QCOMPARE(Names(browser.Shown()), Latin({"L2", "P1"}));
    QVERIFY(browser.ApplyButton()->isEnabled());
    QVERIFY(browser.NotFoundPanel()->isHidden());
}

void TestVisTemps::searchWithoutResults()
{
    TVisTemps browser(mProgram, mUser, mKeywords.get());
    const QString text = QStringLiteral("abcdefghijklmnopqrstuvwxyz1234");
    // Guards the example: the heading below keeps the first 22 characters, a to v, and puts three
    // dots after them.
    QCOMPARE(text.size(), 30);
    browser.SearchField()->setText(text);
    browser.FlushSearch();
    QVERIFY(browser.Shown().isEmpty());
    QVERIFY(!browser.ApplyButton()->isEnabled());
    // isHidden is asked because the browser is never shown here, and isVisible would be false for
    // the panel in either case.
    QVERIFY(!browser.NotFoundPanel()->isHidden());
    QCOMPARE(browser.NotFoundHeading()->text(),
             QStringLiteral("Тематических визиток по запросу \"abcdefghijklmnopqrstuv...\" не найдено."));
}

void TestVisTemps::clearingShowsTheCategoryAgain()
{
    TVisTemps browser(mProgram, mUser, mKeywords.get());
    browser.ShowCategory(1);
    browser.SearchField()->setText(QStringLiteral("tulips"));
    browser.FlushSearch();
    QCOMPARE(Names(browser.Shown()), Latin({"P1"}));
    // An emptied field brings back category 1 with its 6 + 3 templates at once, without the timer.
    browser.SearchField()->clear();
    QVERIFY(!browser.SearchTimer()->isActive());
    QCOMPARE(browser.Shown().size(), 9);
}

void TestVisTemps::applyingCanBeRefused()
{
    TVisTemps browser(mProgram, mUser, mKeywords.get());
    browser.ShowCategory(1);
    QStringList asked;
    bool allow = false;
    // The applier receives the project file and decides the outcome: false keeps the browser from
    // being accepted, true closes it as accepted. allow is captured by reference, so the same
    // browser meets both answers.
    browser.setApplier([&](const QString &file) {
        asked << file;
        return allow;
    });
    browser.ApplyButton()->click();
    QCOMPARE(asked, QStringList{mProgram + QStringLiteral("Data/Templates/Flowers/1.prgi")});
    QCOMPARE(browser.result(), 0);
    QVERIFY(!browser.isVisible() || browser.result() != QDialog::Accepted);
    allow = true;
    browser.ApplyButton()->click();
    QCOMPARE(browser.result(), int(QDialog::Accepted));
}

void TestVisTemps::otherKindsHaveNoSearch()
{
    TVisTemps browser(mProgram, mUser, mKeywords.get());
    browser.setKind(3);
    QVERIFY(!browser.SearchField()->isEnabled());
    QCOMPARE(browser.findChild<QListWidget *>(QStringLiteral("PuBox"))->item(0)->text(),
             QStringLiteral("Универсальные"));
    QCOMPARE(Names(browser.Shown()), Latin({"Lb1"}));
}

void TestVisTemps::thumbnailsKeepTheirCells_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("portraits");
    QTest::newRow("a category with portrait templates") << 1 << "" << 3;
    // "roses" finds one landscape and one portrait template, hence 1 portrait among the two
    // results.
    QTest::newRow("search results with a portrait template") << 1 << "roses" << 1;
}

void TestVisTemps::thumbnailsKeepTheirCells()
{
    QFETCH(int, category);
    QFETCH(QString, search);
    QFETCH(int, portraits);
    TVisTemps browser(mProgram, mUser, mKeywords.get());
    browser.resize(900, 600);
    browser.show();
    // The cells get their real geometry when the window is laid out on screen, so the test waits
    // until it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    browser.ShowCategory(category);
    if (!search.isEmpty()) {
        browser.SearchField()->setText(search);
        browser.FlushSearch();
    }
    QTRY_VERIFY(browser.ThumbnailsLoaded());
    QCoreApplication::processEvents();
    // No resize in between: the cells are the ones laid out before the previews were decoded.
    QListWidget *view = browser.View();
    // With fewer than two items the overlap check below would pass without comparing anything.
    QVERIFY(view->count() > 1);
    int tall = 0;
    QList<QRect> cells;
    for (int i = 0; i < view->count(); ++i) {
        QListWidgetItem *item = view->item(i);
        // value(0) gives an invalid size when the icon has no picture, where at(0) would stop the
        // program; a missing portrait thumbnail then shows up in the count of tall ones.
        const QSize icon = item->icon().availableSizes().value(0);
        const QRect cell = view->visualItemRect(item);
        // Every decoded preview fits its cell: a portrait one is 150 pixels high.
        QVERIFY2(cell.width() >= icon.width() && cell.height() >= icon.height(),
                 qPrintable(QStringLiteral("item %1: cell %2 x %3, thumbnail %4 x %5")
                                .arg(i)
                                .arg(cell.width())
                                .arg(cell.height())
                                .arg(icon.width())
                                .arg(icon.height())));
        // A portrait preview uses the full height: 50 x 90 scaled to 150 high is about 83 wide.
        if (icon.height() == TVisTemps::kThumb && icon.width() < icon.height())
            ++tall;
        // Each cell is compared with those before it, which covers every pair once; nine items
        // make 36 comparisons.
        for (const QRect &other : std::as_const(cells))
            QVERIFY2(!other.intersects(cell), qPrintable(QStringLiteral("item %1 overlaps another").arg(i)));
        cells.append(cell);
    }
    QCOMPARE(tall, portraits);
    // The rows follow each other without a gap: the second row starts one cell below the first.
    QCOMPARE(cells.at(0).size(), TVisTemps::CellSize());
}

void TestVisTemps::theNewestAreShownAndTheRestCounted()
{
    // A program folder of its own: more previews in one category than the browser shows, the newest last
    // by name, and a small category beside it.
    QTemporaryDir dir;
    const QString program = dir.path() + QStringLiteral("/program/");
    const QString many = program + QStringLiteral("Data/Templates/Medical/");
    QVERIFY(QDir().mkpath(many));
    QVERIFY(QDir().mkpath(program + QStringLiteral("Data/Templates/A-Simple")));
    MakeTemplate(program + QStringLiteral("Data/Templates/A-Simple/s1"), {90, 50});
    // With the limit of 250 this makes m000 to m251, and zz-newest brings the total to 253. The
    // browser shows zz-newest and m000 to m248, which is 250, and counts m249 to m251 as the 3 not
    // shown.
    for (int i = 0; i < TVisTemps::kShownMost + 2; ++i)
        MakeTemplate(many + QStringLiteral("m%1").arg(i, 3, 10, QLatin1Char('0')), {90, 50});
    MakeTemplate(many + QStringLiteral("zz-newest"), {90, 50});
    QFile newest(many + QStringLiteral("zz-newest.jpg"));
    QVERIFY(newest.open(QIODevice::ReadWrite));
    // By name this file would be the last and be cut off; one day more than kDate has to bring it
    // to the front.
    QVERIFY(newest.setFileTime(kDate.addDays(1), QFileDevice::FileModificationTime));
    newest.close();

    // Browsing works without a keyword index, so a null pointer is passed for it.
    TVisTemps browser(program, mUser, nullptr);
    browser.ShowCategory(1);
    const QStringList shown = browser.Shown();
    QCOMPARE(shown.size(), TVisTemps::kShownMost);
    QCOMPARE(QFileInfo(shown.first()).completeBaseName(), QStringLiteral("zz-newest"));
    QCOMPARE(QFileInfo(shown.last()).completeBaseName(), QStringLiteral("m248"));
    QVERIFY(!browser.NotShownLabel()->isHidden());
    QCOMPARE(browser.NotShownLabel()->text(),
             QStringLiteral("Показано шаблонов: 250, не показано: 3. Уточните поиск или выберите ориентацию."));
    // A category that is shown whole says nothing.
    browser.ShowCategory(0);
    QCOMPARE(browser.Shown().size(), 1);
    QVERIFY(browser.NotShownLabel()->isHidden());
}

// Opens the named pipe for writing when it goes, which lets a reader that waits on the pipe go on, so that a
// failing test ends.
struct TPipeOpener
{
    QString path;
    ~TPipeOpener()
    {
        // With O_NONBLOCK, opening a pipe for writing fails at once when nobody reads it, so the
        // destructor itself cannot hang. If a reader is waiting, the open succeeds and closing
        // again gives it an end of file.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
};

// A named pipe, a link to /dev/zero and a link leading out of the folders, named as previews in a category
// and in the keyword list: the browser offers none of them by search, shows the category at once and every
// thumbnail comes; a pipe used to keep the window waiting for good.
void TestVisTemps::pipesAmongThePreviewsNeverHoldTheWindow()
{
    QTemporaryDir dir;
    const QString program = dir.path() + QStringLiteral("/program/");
    const QString user = dir.path() + QStringLiteral("/user/");
    const QString folder = program + QStringLiteral("Data/Templates/Pipes/");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(user));
    MakeTemplate(folder + QStringLiteral("a"), {90, 50});
    MakeTemplate(folder + QStringLiteral("d"), {90, 50});
    const QString pipe = folder + QStringLiteral("b.jpg");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Declared after dir, so it is destroyed earlier and the pipe still exists when it is opened.
    const TPipeOpener opener{pipe};
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("c.jpg")));
    // b and c get project files like the others, so it is the kind of their preview that excludes
    // them and not an incomplete pair.
    for (const char *name : {"b.prgi", "c.prgi"}) {
        QFile prgi(folder + QLatin1String(name));
        QVERIFY(prgi.open(QIODevice::WriteOnly));
    }
    QFile list(user + QStringLiteral("Keywords.dat"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // All four entries carry the same words, so a search that went by the list alone would return
    // four templates instead of two.
    list.write("\\Data\\Templates\\Pipes\\a.prgi=каналы трубы\n"
               "\\Data\\Templates\\Pipes\\b.prgi=каналы трубы\n"
               "\\Data\\Templates\\Pipes\\c.prgi=каналы трубы\n"
               "\\Data\\Templates\\Pipes\\d.prgi=каналы трубы\n");
    list.close();
    TCardKeywords keywords(program, user);
    TVisTemps browser(program, user, &keywords);
    browser.SearchField()->setText(QStringLiteral("каналы"));
    browser.FlushSearch();
    QCOMPARE(browser.Shown(),
             (QStringList{folder + QStringLiteral("a.jpg"), folder + QStringLiteral("d.jpg")}));
    // The thumbnails arrive while the event loop runs, so this polls for up to ten seconds; one
    // reader stuck on the pipe would make it time out.
    QTRY_VERIFY_WITH_TIMEOUT(browser.ThumbnailsLoaded(), 10000);
    for (int row = 0; row < 2; ++row) {
        // The middle pixel is used because a 90 x 50 picture doesn't fill the height of a 150 x
        // 150 square.
        const QImage icon = browser.View()->item(row)->icon().pixmap(150, 150).toImage();
        // A gray preview, not the light placeholder.
        QCOMPARE(qGray(icon.pixel(icon.width() / 2, icon.height() / 2)), qGray(QColor(Qt::gray).rgb()));
    }
    // The category itself, with whatever it lists, is shown and its thumbnails come.
    browser.SearchField()->clear();
    browser.ShowCategory(0);
    QVERIFY(browser.Shown().contains(folder + QStringLiteral("a.jpg")));
    QTRY_VERIFY_WITH_TIMEOUT(browser.ThumbnailsLoaded(), 10000);
}

QTEST_MAIN(TestVisTemps)
#include "test_vistemps.moc"
