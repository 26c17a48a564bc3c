// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"
#include "../quietwindow.h"
#include "base/programfolders.h"
#include "help/aboutwindow.h"
#include "help/helppages.h"
#include "i18n/captions.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

using namespace vellumo;

// Registers the type with Qt's meta-type system, through which addColumn and QFETCH store a page
// in a test table and check its type. The macro has to stand at global scope, so the name is
// written with its namespace.
Q_DECLARE_METATYPE(vellumo::THelpPage)

namespace {

// The name is appended without a separator, so the path is right only when programFolder() ends in
// a slash. The result ends in one too, and callers append "en/" or a file name directly.
QString HelpFolder()
{
    return ProgramFolders::programFolder() + QStringLiteral("Help/");
}

// The local targets (links without a scheme, pictures, style sheets) of a help page.
QStringList LocalTargets(const QString &html)
{
    QStringList targets;
    // Captures the text between double quotes after href or src, with or without spaces around the
    // equals sign. A value in single quotes is not matched. Being static, the pattern is built
    // once for all pages.
    static const QRegularExpression attribute(QStringLiteral("(?:href|src)\\s*=\\s*\"([^\"]*)\""));
    for (auto it = attribute.globalMatch(html); it.hasNext();) {
        QString target = it.next().captured(1);
        // A colon marks a scheme, as in "mailto:" or "https:", so such a target is not looked for
        // on disk.
        if (target.contains(u':'))
            continue;
        // "faq.html#own" becomes "faq.html". A bare "#own" points into the same page, becomes
        // empty and is dropped by the check below.
        target = target.section(u'#', 0, 0);
        if (!target.isEmpty())
            targets.append(target);
    }
    return targets;
}

} // namespace

// Checks the help pages on disk, the addresses made for them, the Help menu and the about window.
// A slot whose name ends in _data fills the table for the slot of the same name, which then runs
// once per row. Window tests build a MainWindow with MakeQuietWindow over a temporary folder and
// put a lambda in place of the browser or the dialog loop, so a triggered action finishes without
// a user and its effects can be read straight after.
class TestHelp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other slots and moves the QStandardPaths locations to test folders,
    // away from the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void pageAddresses_data()
    {
        QTest::addColumn<THelpPage>("page");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("contents") << THelpPage::Contents << QString() << u"index.html"_qs << QString();
        QTest::newRow("tutorial") << THelpPage::Tutorial << QString() << u"start.html"_qs << QString();
        // The anchor column holds the part after "#": this row expects templates.html with the
        // fragment "own". An empty anchor means that the address must have no fragment.
        QTest::newRow("own templates") << THelpPage::OrderTemplates << QString() << u"templates.html"_qs
                                       << u"own"_qs;
        QTest::newRow("suggest") << THelpPage::Suggest << QString() << u"support.html"_qs << u"suggest"_qs;
        QTest::newRow("english") << THelpPage::Questions << u"English.ini"_qs << u"en/faq.html"_qs
                                 << QString();
        // A language whose help does not ship reads the Russian help.
        QTest::newRow("other language") << THelpPage::Examples << u"Deutsch.ini"_qs << u"examples.html"_qs
                                        << QString();
    }

    void pageAddresses()
    {
        QFETCH(THelpPage, page);
        QFETCH(QString, language);
        QFETCH(QString, file);
        QFETCH(QString, anchor);
        const QUrl url = HelpPageUrl(ProgramFolders::programFolder(), page, language);
        QVERIFY(url.isLocalFile());
        // The expected path goes through QFileInfo to be absolute, as the URL's path is.
        QCOMPARE(url.toLocalFile(), QFileInfo(HelpFolder() + file).absoluteFilePath());
        // Equal paths prove only the spelling, so the disk is asked whether the page exists.
        QVERIFY(QFileInfo(url.toLocalFile()).isFile());
        QCOMPARE(url.fragment(), anchor);
    }

    void noHelpFolderGivesNoAddress()
    {
        // The folder exists but has no Help folder in it, so the address must be empty, not one
        // that points at a missing page.
        QTemporaryDir empty;
        QVERIFY(HelpPageUrl(empty.path(), THelpPage::Contents).isEmpty());
    }

    // Every page of the help, in every language, links only to pages, pictures and anchors that ship,
    // and loads nothing from the network.
    void helpIsWholeAndLocal_data()
    {
        QTest::addColumn<QString>("page");
        // entryList does not go into subfolders, so each language folder is named here, the empty
        // name standing for Help itself. The folder also starts the row's name, which tells
        // "faq.html" from "en/faq.html". A further language needs its folder in this list.
        for (const QString &folder : {QString(), QStringLiteral("en/")}) {
            const QDir dir(HelpFolder() + folder);
            for (const QString &name : dir.entryList({QStringLiteral("*.html")}, QDir::Files))
                QTest::newRow(qPrintable(folder + name)) << dir.filePath(name);
        }
    }

    void helpIsWholeAndLocal()
    {
        QFETCH(QString, page);
        QFile file(page);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        // The text was decoded as UTF-8 above, so the page must declare the same encoding, in
        // exactly this spelling.
        QVERIFY(html.contains(u"<meta charset=\"utf-8\">"));
        static const QRegularExpression remote(QStringLiteral("(?:src|href)\\s*=\\s*\"(?:https?:)?//"));
        QVERIFY2(!remote.match(html).hasMatch(), "a help page loads something from the network");
        // Targets are resolved from the page's own folder, so "../x.png" in a page under en/ means
        // a picture in Help.
        const QDir dir = QFileInfo(page).dir();
        for (const QString &target : LocalTargets(html))
            QVERIFY2(QFileInfo(dir.filePath(target)).isFile(), qPrintable(target));
        // Anchors named by the program's menu exist where they point.
        static const QRegularExpression anchored(QStringLiteral("href\\s*=\\s*\"([^\"#:]+)#([^\"]+)\""));
        // "faq.html#own" gives "faq.html" and "own", and the text id="own" must then stand in
        // faq.html. The pattern needs a file name before "#", so links within the same page are
        // not looked at here.
        for (auto it = anchored.globalMatch(html); it.hasNext();) {
            const auto match = it.next();
            QFile target(dir.filePath(match.captured(1)));
            QVERIFY(target.open(QIODevice::ReadOnly));
            QVERIFY2(QString::fromUtf8(target.readAll()).contains(u"id=\"" + match.captured(2) + u'"'),
                     qPrintable(match.captured(0)));
        }
    }

    // Each item of the Help menu opens its page, in the browser, and nothing else.
    void menuOpensPages_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("file");
        QTest::newRow("help") << u"actHelp"_qs << u"index.html"_qs;
        QTest::newRow("tutorial") << u"actTutorial"_qs << u"start.html"_qs;
        QTest::newRow("site") << u"actSite"_qs << u"about.html"_qs;
        QTest::newRow("examples") << u"actExamples"_qs << u"examples.html"_qs;
        QTest::newRow("questions") << u"actQuestions"_qs << u"faq.html"_qs;
        QTest::newRow("templates") << u"actOrderTemplates"_qs << u"templates.html"_qs;
        QTest::newRow("support") << u"actSupport"_qs << u"support.html"_qs;
        // Suggest and support share a page and differ in the fragment alone, which pageAddresses
        // checks.
        QTest::newRow("suggest") << u"actSuggest"_qs << u"support.html"_qs;
    }

    void menuOpensPages()
    {
        QFETCH(QString, action);
        QFETCH(QString, file);
        QTemporaryDir dir;
        // Declared before the window, so the list is destroyed after it and outlives whatever the
        // window still reports.
        QStringList messages;
        std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(dir.path()), messages));
        QList<QUrl> opened;
        // Takes the browser's place: the address is kept and success is returned.
        window->setUrlOpener([&opened](const QUrl &url) {
            opened.append(url);
            return true;
        });
        auto *item = window->findChild<QAction *>(action);
        QVERIFY(item);
        item->trigger();
        // trigger() runs the action's handler before it returns, so the list is complete without
        // an event loop.
        QCOMPARE(opened.size(), 1);
        // toLocalFile() leaves the fragment out, so only the file is compared.
        QCOMPARE(opened.first().toLocalFile(), QFileInfo(HelpFolder() + file).absoluteFilePath());
        QVERIFY(messages.isEmpty());
    }

    void helpIsTheLastMenuWithF1()
    {
        QTemporaryDir dir;
        QStringList messages;
        std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(dir.path()), messages));
        const QList<QAction *> menus = window->menuBar()->actions();
        // last() may not be called on an empty list, so this check has to come first.
        QVERIFY(!menus.isEmpty());
        QCOMPARE(menus.last()->menu()->objectName(), u"mnuHelp"_qs);
        // HelpContents is the platform's standard help key, which is F1 on Linux.
        QCOMPARE(window->findChild<QAction *>(u"actHelp"_qs)->shortcut(), QKeySequence(QKeySequence::HelpContents));
    }

    void checkUpdatesSaysPackageManager()
    {
        QTemporaryDir dir;
        QStringList messages;
        std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(dir.path()), messages));
        window->setUrlOpener([](const QUrl &) {
            // qFail records the failure and goes on. The QFAIL macro holds a bare return, which
            // does not compile in a lambda that returns a value.
            QTest::qFail("no page is opened", __FILE__, __LINE__);
            return false;
        });
        window->findChild<QAction *>(u"actCheckUpdates"_qs)->trigger();
        // Comparing whole lists also proves that there was one message and no second.
        QCOMPARE(messages, QStringList{Tr(TCaption::MSG_NOT_CHECK_UPDATES)});
        QVERIFY(messages.first().contains(u"apt"));
    }

    void aboutShowsVersionAndLicences()
    {
        QTemporaryDir dir;
        QStringList messages;
        std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(dir.path()), messages));
        QString version, licence, content, ok;
        // The texts are copied out while the dialog exists, since it may be gone once trigger()
        // has returned.
        window->setDialogRunner([&](QDialog &dialog) {
            version = dialog.findChild<QLabel *>(u"lblVersion"_qs)->text();
            licence = dialog.findChild<QLabel *>(u"lblLicence"_qs)->text();
            content = dialog.findChild<QTextBrowser *>(u"memContent"_qs)->toPlainText();
            ok = dialog.findChild<QPushButton *>(u"btnOk"_qs)->text();
            return int(QDialog::Accepted);
        });
        window->findChild<QAction *>(u"actAbout"_qs)->trigger();
        // Without this check an empty version would match an equally empty label in the next line.
        QVERIFY(!TAbouto::VersionText().isEmpty());
        QCOMPARE(version, Tr(TCaption::CAPTION_ABOUT_VERSION).arg(TAbouto::VersionText()));
        QVERIFY(licence.contains(u"GPL-3.0-or-later"));
        // The fonts' packages and their licences are named.
        QVERIFY(content.contains(u"fonts-paratype"));
        QVERIFY(content.contains(u"OFL-1.1"));
        // The caption is in Cyrillic letters, which look like the Latin ones but do not compare
        // equal.
        QCOMPARE(ok, u"ОК"_qs);
    }

    // The notice the user reads names, group by group, where the content comes from and its licence, and
    // none of the notes for the project's developers.
    void aboutNoticeShowsSourcesAndLicencesOnly_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("own content") << u"Made by the project"_qs
                                     << QStringList{u"GPL-3.0-or-later"_qs, u"Data/Templates/"_qs,
                                                    u"Data/Images/Textures/"_qs, u"Lang/"_qs};
        QTest::newRow("fonts") << u"Fonts"_qs
                               << QStringList{u"fonts-paratype 20181108-3"_qs, u"ParaType Free Font License"_qs,
                                              u"fonts-liberation2"_qs, u"OFL-1.1"_qs, u"Apache-2.0"_qs,
                                              u"fonts-urw-base35"_qs, u"AGPL-3.0 with font exception"_qs,
                                              u"GPL-2.0 with font exception"_qs, u"texlive-fonts-extra"_qs,
                                              u"Montserrat"_qs, u"2009 ParaType Ltd."_qs};
        QTest::newRow("logos") << u"Logos"_qs
                               << QStringList{u"@phosphor-icons/core 2.1.1"_qs, u"@tabler/icons 3.56.0"_qs,
                                              u"healthicons 2.0.0"_qs, u"MIT"_qs, u"inkscape"_qs,
                                              u"public domain"_qs, u"fonts-symbola 2.60-1.1"_qs,
                                              u"Fonts are free for any use"_qs, u"George Douros"_qs};
    }

    void aboutNoticeShowsSourcesAndLicencesOnly()
    {
        QFETCH(QString, group);
        QFETCH(QStringList, named);
        // The window is built directly and never shown; its child widgets and their text exist
        // after construction.
        TAbouto about(ProgramFolders::programFolder());
        const QString shown = about.findChild<QTextBrowser *>(u"memContent"_qs)->toPlainText();
        // The group's first occurrence is the starting point, and the names are searched from
        // there to the end of the text.
        const qsizetype start = shown.indexOf(group);
        QVERIFY2(start >= 0, qPrintable(group));
        // Each group's names come after its heading.
        for (const QString &name : named)
            QVERIFY2(shown.indexOf(name, start) >= 0, qPrintable(name));
        // Traces of the developers' notes: file names and paths that UserNotice is to take out.
        for (const char *note : {"MANIFEST", "test_", "fetch_content", ".cpp", "tools/"})
            QVERIFY2(!shown.contains(QLatin1StringView(note)), note);
    }

    // A developer paragraph goes whole and a column naming the tools that made the files goes; the other
    // columns and paragraphs stay.
    void userNoticeDropsDeveloperNotes()
    {
        const QString notice = u"# Content\n\nEvery file is in `tools/content/MANIFEST.tsv`.\n\n"
                               "## Own (GPL-3.0-or-later)\n\n| Files | Generator |\n|---|---|\n"
                               "| `Data/Blank/` | `tools/makeblank.cpp` |\n| `Lang/` | hand-made |\n\n"
                               "Each package's copyright file is in `LICENSES/`.\n"_qs;
        // The first paragraph names a path under tools/ and goes whole. The Generator column goes
        // from the heading, the rule line and both rows, even though one of its cells says only
        // "hand-made". The paragraph about LICENSES/ stays.
        QCOMPARE(TAbouto::UserNotice(notice),
                 u"# Content\n\n## Own (GPL-3.0-or-later)\n\n| Files |\n|---|\n| `Data/Blank/` |\n"
                 "| `Lang/` |\n\nEach package's copyright file is in `LICENSES/`.\n"_qs);
    }

    // Without the notice the about window lists the licence files; a notice larger than any of ours is
    // cut, not read whole.
    void contentLicencesOfAnyFolder()
    {
        QTemporaryDir dir;
        // The folder is still empty: neither a notice nor licence files give an empty text.
        QCOMPARE(TAbouto::ContentLicences(dir.path()), QString());
        QVERIFY(QDir(dir.path()).mkdir(u"LICENSES"_qs));
        // The files are made out of order and one is not a .txt, so the expected list proves both
        // the sorting and the filter.
        for (const char *name : {"b.txt", "a.txt", "c.md"}) {
            QFile f(dir.filePath(u"LICENSES/"_qs + QLatin1StringView(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(TAbouto::ContentLicences(dir.path()), u"- LICENSES/a.txt\n- LICENSES/b.txt"_qs);
        QFile notice(dir.filePath(u"THIRD-PARTY.md"_qs));
        QVERIFY(notice.open(QIODevice::WriteOnly));
        // The notice is 10 + 1,048,576 bytes of ASCII, so bytes and characters count the same, and
        // 262,144 of them may be shown. The licence files still exist, yet the notice is what
        // comes back.
        notice.write("# Content\n" + QByteArray(1024 * 1024, 'x'));
        // Closing writes out the buffered bytes before ContentLicences reads the file.
        notice.close();
        const QString shown = TAbouto::ContentLicences(dir.path());
        QVERIFY(shown.startsWith(u"# Content\n"));
        QCOMPARE(shown.size(), 256 * 1024);
    }
};

// Supplies main() with an application object and runs the slots. The moc output is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestHelp)
#include "test_help.moc"
