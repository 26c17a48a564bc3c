// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/formrecentlyproj.h"
#include "base/appsettings.h"
#include "persist/projectfile.h"
#include "persist/projectmanager.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

namespace {

// Tests the recent projects window on real files: what it lists and in which order, how thumbnails
// look, what a choice returns and what clearing does. init() gives a row its own user folder,
// settings and catalogue, and makeRecent() fills and saves that catalogue with three projects. A
// form is then built on the catalogue and examined through its lists and buttons. storedList()
// reads the saved list back from disk, which separates changes that were stored from those that
// were only shown.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// The result of the save is ignored, so a failure would show up later as an empty thumbnail. The
// pictures are JPEG, which is lossy, so tests check colours against limits such as over 240 or
// under 15, not exact values.
QString savePicture(const QString &path, QSize size, QRgb colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    image.save(path);
    return path;
}

// Keeps the row order, so comparing the result checks the sorting as well as the contents.
QStringList captionsOf(const QListWidget *list)
{
    QStringList captions;
    for (int i = 0; i < list->count(); ++i)
        captions.append(list->item(i)->text());
    return captions;
}

// Reads through a new TProjectFile, so the text comes from the file and not from the catalogue in
// memory. The XML can still be read after CloseFile().
QString storedList(const QString &path)
{
    TProjectFile file;
    file.SetFileName(path);
    file.OpenFile(true);
    file.CloseFile();
    return file.SimploXML().AsString();
}

} // namespace

class TestFormRecentlyProj : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void layout();
    void newestFirstByKind_data();
    void newestFirstByKind();
    void missingProjectIsDropped();
    void builtInProjectWithItsPicture();
    void thumbnailShowsThePreview();
    void choosing_data();
    void choosing();
    void clearList_data();
    void clearList();

private:
    // Three recent projects: "Альфа" (business card, oldest), "Бета" (contact card), "Гамма" (business
    // card, newest), each with a preview of its own colour.
    void makeRecent();
    QString project(const QString &name) const { return mUser + QStringLiteral("cards/") + name + u".prgi"; }

    QTemporaryDir mDir;
    // Ends with a slash, which the paths built from it by plain concatenation depend on.
    QString mUser;
    // Declared before mCatalogue, which is built from it, so the members are also destroyed in the
    // right order.
    std::unique_ptr<AppSettings> mSettings;
    std::unique_ptr<TProjectManager> mCatalogue;
    const QDateTime mT0 = QDateTime(QDate(2026, 2, 1), QTime(10, 0, 0));
};

void TestFormRecentlyProj::init()
{
    static int n = 0;
    // init() runs for each data row, and a new folder keeps a list shortened or cleared in one row
    // from reaching the next.
    mUser = mDir.filePath(QStringLiteral("user%1/").arg(++n));
    QDir().mkpath(mUser);
    mSettings = std::make_unique<AppSettings>(mUser + QStringLiteral("settings.ini"));
    mCatalogue = std::make_unique<TProjectManager>(mUser, *mSettings);
}

void TestFormRecentlyProj::cleanup()
{
    // The catalogue was given a reference to the settings, so it goes first.
    mCatalogue.reset();
    mSettings.reset();
}

void TestFormRecentlyProj::makeRecent()
{
    struct Made
    {
        QString name;
        int kind;
        int minutes;
        QRgb colour;
    };
    // The minutes set the time of last opening and also name the preview: "Бета" is 600 seconds
    // later than mT0 and has 10.jpg. The entries run from oldest to newest, so a window that kept
    // them in this order would fail the newest-first tests.
    const Made made[] = {{QStringLiteral("Альфа"), 1, 0, qRgb(255, 0, 0)},
                         {QStringLiteral("Бета"), 2, 10, qRgb(0, 255, 0)},
                         {QStringLiteral("Гамма"), 1, 20, qRgb(0, 0, 255)}};
    for (const Made &m : made) {
        touch(project(m.name));
        TProjInfo p;
        p.ProjName = m.name;
        p.ProjPathA = project(m.name);
        p.ProjPrewPathA = savePicture(mUser + QStringLiteral("Data/Projects/Pic/%1.jpg").arg(m.minutes),
                                      {150, 83}, m.colour);
        p.LastOpen = mT0.addSecs(60 * m.minutes);
        p.ProjectType = m.kind;
        mCatalogue->Projects().append(p);
    }
    // Puts the list on disk before a form exists, so tests can tell whether the form changed the
    // file.
    QVERIFY(mCatalogue->SaveRecently());
}

void TestFormRecentlyProj::layout()
{
    TFormRecentlyProj form(*mCatalogue);
    QCOMPARE(form.windowTitle(), QStringLiteral("Недавние проекты"));
    auto *kinds = form.findChild<QListWidget *>(QStringLiteral("kindList"));
    QVERIFY(kinds);
    // The list needs its own parentheses because QCOMPARE is a macro, and commas inside braces
    // would split it into several arguments.
    QCOMPARE(captionsOf(kinds),
             (QStringList{QStringLiteral("Все"), QStringLiteral("Визитные"), QStringLiteral("Контактные"),
                          QStringLiteral("Компании"), QStringLiteral("Бейджи")}));
    QCOMPARE(kinds->currentRow(), 0);
    QCOMPARE(form.findChild<QPushButton *>(QStringLiteral("btnClear"))->text(),
             QStringLiteral("Очистить список"));
    auto *load = form.findChild<QPushButton *>(QStringLiteral("btnLoad"));
    QCOMPARE(load->text(), QStringLiteral("Загрузить"));
    QVERIFY(load->font().bold());
    QCOMPARE(form.findChild<QPushButton *>(QStringLiteral("btnClose"))->text(), QStringLiteral("Закрыть"));
    QCOMPARE(form.Thumbnails()->iconSize().width(), 150);
}

// The kind is a row of the kind list checked in layout(): 0 all, 1 business, 2 contact, 4 badges.
// For 1 and 2 these are also the ProjectType values set in makeRecent().
void TestFormRecentlyProj::newestFirstByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("all kinds") << 0
                               << QStringList{QStringLiteral("Гамма"), QStringLiteral("Бета"),
                                              QStringLiteral("Альфа")};
    QTest::newRow("business cards") << 1 << QStringList{QStringLiteral("Гамма"), QStringLiteral("Альфа")};
    QTest::newRow("contact cards") << 2 << QStringList{QStringLiteral("Бета")};
    QTest::newRow("badges, none") << 4 << QStringList{};
}

void TestFormRecentlyProj::newestFirstByKind()
{
    QFETCH(int, kind);
    QFETCH(QStringList, captions);
    makeRecent();
    TFormRecentlyProj form(*mCatalogue);
    form.show();
    form.SelectKind(kind);
    QCOMPARE(captionsOf(form.Thumbnails()), captions);
    const bool any = !captions.isEmpty();
    // With something listed, the first row is preselected and both buttons work. With an empty
    // list both are disabled and the current row is -1.
    QCOMPARE(form.findChild<QPushButton *>(QStringLiteral("btnLoad"))->isEnabled(), any);
    QCOMPARE(form.findChild<QPushButton *>(QStringLiteral("btnClear"))->isEnabled(), any);
    QCOMPARE(form.Thumbnails()->currentRow(), any ? 0 : -1);
    if (any)
        QCOMPARE(form.ThumbnailProject(0), project(captions.first()));
}

void TestFormRecentlyProj::missingProjectIsDropped()
{
    makeRecent();
    // Deleted after the list was saved, so the stored list still names the project until the form
    // is shown.
    QVERIFY(QFile::remove(project(QStringLiteral("Бета"))));
    TFormRecentlyProj form(*mCatalogue);
    form.show();
    QCOMPARE(captionsOf(form.Thumbnails()), (QStringList{QStringLiteral("Гамма"), QStringLiteral("Альфа")}));
    // Shown once: the list on disk has forgotten it.
    const QString stored = storedList(mCatalogue->RecentListPath());
    QVERIFY(stored.contains(QStringLiteral("<ProjCount>2</ProjCount>")));
    QVERIFY(!stored.contains(QStringLiteral("Бета")));
}

void TestFormRecentlyProj::builtInProjectWithItsPicture()
{
    makeRecent();
    const QString badge = mUser + QStringLiteral("Data/Projects/Badge/Конференция.prgi");
    // This project is never added to the catalogue; the form has to find it by its place in the
    // Badge folder. Its picture has the same base name with .jpg.
    touch(badge);
    savePicture(mUser + QStringLiteral("Data/Projects/Badge/Конференция.jpg"), {150, 83}, qRgb(255, 255, 0));
    TFormRecentlyProj form(*mCatalogue);
    form.show();
    form.SelectKind(4);
    QCOMPARE(captionsOf(form.Thumbnails()), QStringList{QStringLiteral("Конференция")});
    QCOMPARE(form.ThumbnailProject(0), badge);
    const QImage shown = form.Thumbnails()->item(0)->icon().pixmap(150, 150).toImage();
    const QRgb centre = shown.pixel(75, 75);
    QVERIFY(qRed(centre) > 240 && qGreen(centre) > 240 && qBlue(centre) < 15);
    // Being listed must not turn a built-in project into a recent one.
    QVERIFY(!storedList(mCatalogue->RecentListPath()).contains(QStringLiteral("Конференция")));
}

void TestFormRecentlyProj::thumbnailShowsThePreview()
{
    makeRecent();
    // This is the preview of "Бета", which is row 1 in newest-first order.
    QVERIFY(QFile::remove(mUser + QStringLiteral("Data/Projects/Pic/10.jpg")));
    TFormRecentlyProj form(*mCatalogue);
    form.show();
    QCOMPARE(captionsOf(form.Thumbnails()).size(), 3);
    auto cell = [&](int row) { return form.Thumbnails()->item(row)->icon().pixmap(150, 150).toImage(); };
    // A 150 x 83 preview fills the cell's width, centred on a white cell.
    const QImage gamma = cell(0);
    QCOMPARE(gamma.size(), QSize(150, 150));
    QVERIFY(qBlue(gamma.pixel(75, 75)) > 240 && qRed(gamma.pixel(75, 75)) < 15);
    // The white bands above and below are (150 - 83) / 2 = 33.5 pixels high. So y = 40 is inside
    // the picture, even at x = 2 near the left edge, while y = 10 is in the upper band. The mask
    // in the next check drops the alpha byte.
    QVERIFY(qBlue(gamma.pixel(2, 40)) > 240);
    QCOMPARE(gamma.pixel(75, 10) & 0xFFFFFF, 0xFFFFFFu);
    // The missing preview of "Бета" leaves an empty white thumbnail; the entry is still listed.
    QCOMPARE(cell(1).pixel(75, 75) & 0xFFFFFF, 0xFFFFFFu);
    QCOMPARE(form.ThumbnailProject(1), project(QStringLiteral("Бета")));
}

// The rows are 0 "Гамма", 1 "Бета" and 2 "Альфа". A result of -1 is used here for a window that
// stays open. For a deleted project the two ways differ: loading closes the window with
// NothingChosen, a double-click leaves it open.
void TestFormRecentlyProj::choosing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("deleteFirst");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("path");
    QTest::newRow("load the selected project")
        << "load" << 1 << false << int(TFormRecentlyProj::ProjectChosen) << "Бета";
    QTest::newRow("double-click a project")
        << "double" << 2 << false << int(TFormRecentlyProj::ProjectChosen) << "Альфа";
    QTest::newRow("load without a selection")
        << "load" << -1 << false << int(TFormRecentlyProj::Cancelled) << "";
    QTest::newRow("load a project deleted meanwhile")
        << "load" << 1 << true << int(TFormRecentlyProj::NothingChosen) << "";
    QTest::newRow("double-click a project deleted meanwhile") << "double" << 1 << true << -1 << "";
    QTest::newRow("close") << "close" << 0 << false << int(TFormRecentlyProj::Cancelled) << "";
}

void TestFormRecentlyProj::choosing()
{
    QFETCH(QString, how);
    QFETCH(int, row);
    QFETCH(bool, deleteFirst);
    QFETCH(int, result);
    QFETCH(QString, path);
    makeRecent();
    TFormRecentlyProj form(*mCatalogue);
    form.show();
    QCOMPARE(form.Thumbnails()->count(), 3);
    // clearSelection() does not change the current row, so this case also shows that a current row
    // without a selection is not taken as a choice.
    if (row < 0)
        form.Thumbnails()->clearSelection();
    else
        form.Thumbnails()->setCurrentRow(row);
    // Deleted after the form has listed it, so the file disappears between showing and choosing.
    if (deleteFirst)
        QVERIFY(QFile::remove(form.ThumbnailProject(row)));
    if (how == u"load")
        form.LoadClick();
    else if (how == u"double")
        form.ThumbnailDoubleClicked(row);
    else
        form.findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
    if (result < 0) {
        // Nothing to open: the window stays.
        QVERIFY(form.isVisible());
        QVERIFY(form.Path.isEmpty());
        return;
    }
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), result);
    QCOMPARE(form.Path, path.isEmpty() ? QString() : project(path));
}

void TestFormRecentlyProj::clearList_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes clears") << int(QMessageBox::Yes);
    QTest::newRow("no keeps") << int(QMessageBox::No);
}

void TestFormRecentlyProj::clearList()
{
    QFETCH(int, answer);
    makeRecent();
    TFormRecentlyProj form(*mCatalogue);
    QStringList asked;
    // Answers in place of a message box, which would wait for a user. The questions are collected
    // so that the test can require exactly one, with the right text.
    form.setQuestionHandler([&](const QString &text) {
        asked.append(text);
        return static_cast<QMessageBox::StandardButton>(answer);
    });
    form.show();
    form.findChild<QPushButton *>(QStringLiteral("btnClear"))->click();
    QCOMPARE(asked,
             QStringList{QStringLiteral("Вы действительно хотите очистить список недавних проектов?")});
    const bool cleared = answer == QMessageBox::Yes;
    QCOMPARE(form.Thumbnails()->count(), cleared ? 0 : 3);
    QCOMPARE(form.findChild<QPushButton *>(QStringLiteral("btnLoad"))->isEnabled(), !cleared);
    QCOMPARE(form.findChild<QPushButton *>(QStringLiteral("btnClear"))->isEnabled(), !cleared);
    // The default of false makes a missing entry count as not cleared, which suits the "no" row.
    QCOMPARE(mSettings->readBool(QStringLiteral("ClearOldCards"), false), cleared);
    // After "no" the file still holds a count of 3, so the search fails and matches cleared being
    // false.
    QCOMPARE(storedList(mCatalogue->RecentListPath()).contains(QStringLiteral("<ProjCount>0</ProjCount>")),
             cleared);
    // The project files themselves stay.
    QVERIFY(QFileInfo::exists(project(QStringLiteral("Гамма"))));
}

// Creates the QApplication that the widgets and pixmaps in these tests need.
QTEST_MAIN(TestFormRecentlyProj)
#include "test_formrecentlyproj.moc"
