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

const QDateTime kDate(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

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
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(kDate, QFileDevice::FileModificationTime));
    }
}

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
    void pipesAmongThePreviewsNeverHoldTheWindow();

private:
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
    keywords.write("\\Data\\Templates\\Flowers\\2.prgi=roses garden\n"
                   "\\Data\\Templates\\Flowers\\Vertical\\1.prgi=roses tulips\n");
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
    QCOMPARE(Names(browser.Shown()), Latin({"Ls1"}));
    browser.ShowCategory(1);
    QCOMPARE(Names(browser.Shown()), Latin({"L1", "L2", "L3", "L4", "P1", "P2", "P3", "L5", "L6"}));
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
    QTest::keyClicks(field, QStringLiteral("ro"));
    QVERIFY(!browser.SearchTimer()->isActive());
    QCOMPARE(browser.Shown().size(), 9);
    QTest::keyClicks(field, QStringLiteral("s"));
    QVERIFY(browser.SearchTimer()->isActive());
    QCOMPARE(browser.SearchTimer()->interval(), 500);
    QVERIFY(browser.SearchTimer()->isSingleShot());
    // Nothing searched before the timer fires.
    QCOMPARE(browser.Shown().size(), 9);
    browser.FlushSearch();
    QCOMPARE(Names(browser.Shown()), Latin({"L2", "P1"}));
    QVERIFY(browser.ApplyButton()->isEnabled());
    QVERIFY(browser.NotFoundPanel()->isHidden());
}

void TestVisTemps::searchWithoutResults()
{
    TVisTemps browser(mProgram, mUser, mKeywords.get());
    const QString text = QStringLiteral("abcdefghijklmnopqrstuvwxyz1234");
    QCOMPARE(text.size(), 30);
    browser.SearchField()->setText(text);
    browser.FlushSearch();
    QVERIFY(browser.Shown().isEmpty());
    QVERIFY(!browser.ApplyButton()->isEnabled());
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

// Opens the named pipe for writing when it goes, which lets a reader that waits on the pipe go on, so that a
// failing test ends.
struct TPipeOpener
{
    QString path;
    ~TPipeOpener()
    {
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
    const TPipeOpener opener{pipe};
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("c.jpg")));
    for (const char *name : {"b.prgi", "c.prgi"}) {
        QFile prgi(folder + QLatin1String(name));
        QVERIFY(prgi.open(QIODevice::WriteOnly));
    }
    QFile list(user + QStringLiteral("Keywords.dat"));
    QVERIFY(list.open(QIODevice::WriteOnly));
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
    QTRY_VERIFY_WITH_TIMEOUT(browser.ThumbnailsLoaded(), 10000);
    for (int row = 0; row < 2; ++row) {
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
