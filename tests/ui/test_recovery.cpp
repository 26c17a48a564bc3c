// SPDX-License-Identifier: GPL-3.0-or-later
// The editor window's autosave, the recovery window at start-up and the backups kept before a save.
#include "app/formrecovery.h"
#include "card/carddocument.h"
#include "persist/autosave.h"
#include "persist/backups.h"

#include "quietwindow.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

namespace {

// Returns the id of a process that has already finished, or 0 if the child could not be started.
// An autosave named with it belongs to no running program.
qint64 EndedPid()
{
    QProcess child;
    child.start(QStringLiteral("true"));
    if (!child.waitForStarted())
        return 0;
    // Read before waitForFinished(), since QProcess reports 0 as the id once the process has
    // ended.
    const qint64 pid = child.processId();
    child.waitForFinished();
    return pid;
}

// An autosave left by a program that ended, of a card saved as `projectPath`.
QString LeaveAutosave(const QString &userFolder, const QString &projectPath)
{
    TCardDocument doc;
    doc.NewBlankCard(85, 55);
    doc.setCurrentProject(QFileInfo(projectPath).completeBaseName(), projectPath);
    const QString file = Autosave::FileName(Autosave::Folder(userFolder), EndedPid());
    // An empty result means the write failed, so callers check it before going on.
    return Autosave::Write(Autosave::TakeSnapshot(doc, QString()), file) ? file : QString();
}

} // namespace

// Each test works in its own temporary folder. The recovery tests put an autosave under its
// "user/" subfolder first and then build the window over the same folder.
class TestRecovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recoveredCardSavesWhereItCameFrom()
    {
        QTemporaryDir dir;
        QStringList messages;
        const QString user = dir.filePath(QStringLiteral("user/"));
        const QString project = dir.filePath(QStringLiteral("Визитка Ёлкиной.prgi"));
        const QString left = LeaveAutosave(user, project);
        QVERIFY(!left.isEmpty());
        std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(dir.path()), messages));
        int shown = 0;
        // Drives the form in code and hands back its dialog result.
        window->setRecoveryRunner([&](TFormRecovery &form) {
            ++shown;
            // Rejecting here makes OfferRecovery() fail the check below if the autosave is not
            // listed exactly once or has no preview.
            if (form.List()->count() != 1 || form.Preview()->pixmap().isNull())
                return int(QDialog::Rejected);
            form.RecoverClick();
            return form.result();
        });
        QVERIFY(window->OfferRecovery());
        QCOMPARE(shown, 1);
        QCOMPARE(window->CurrentProjFullPath(), project);
        QCOMPARE(window->CurrentProjName(), QStringLiteral("Визитка Ёлкиной"));
        // The project file has not been written yet, so the recovered card must count as unsaved.
        QVERIFY(window->ProjectModified());
        // 85 is the width LeaveAutosave() gave the card, which shows that its content was
        // recovered along with its name.
        QCOMPARE(window->Document().CardA().CardW, 85.0);
        // This run's autosave holds the card now; the old one has served.
        QVERIFY(!QFileInfo::exists(left));
        QVERIFY(QFileInfo::exists(window->Autosaver()->FileName()));
        QVERIFY(messages.isEmpty());

        // Saved: written where the card came from, and the autosave goes.
        QVERIFY(window->SaveProj());
        QVERIFY(QFileInfo::exists(project));
        QVERIFY(!QFileInfo::exists(window->Autosaver()->FileName()));
        // Saved again over the file: the earlier version is kept.
        window->setProjectModified(true);
        QVERIFY(window->SaveProj());
        const QList<TBackupInfo> backups = Backups::List(Autosave::BackupFolder(user));
        // The first save found no file to keep; only the second replaced one, hence a single
        // backup.
        QCOMPARE(backups.size(), 1);
        QCOMPARE(backups.first().originalName, QStringLiteral("Визитка Ёлкиной.prgi"));
    }

    void deleteAndLater_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("Удалить removes the autosave") << true;
        QTest::newRow("Позже keeps it for the next start") << false;
    }

    // Neither choice recovers a card, so OfferRecovery() is false in both rows. With remove true
    // the file must be gone; with false it must still exist.
    void deleteAndLater()
    {
        QFETCH(bool, remove);
        QTemporaryDir dir;
        QStringList messages;
        const QString left = LeaveAutosave(dir.filePath(QStringLiteral("user/")), QString());
        QVERIFY(!left.isEmpty());
        std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(dir.path()), messages));
        // Cleared beforehand so that the last check shows the offer itself did not mark the card
        // as modified.
        window->setProjectModified(false);
        window->setRecoveryRunner([&](TFormRecovery &form) {
            if (remove) {
                form.DeleteClick();
                return form.result();
            }
            return int(QDialog::Rejected);
        });
        QVERIFY(!window->OfferRecovery());
        QCOMPARE(QFileInfo::exists(left), !remove);
        QVERIFY(!window->ProjectModified());
    }

    void normalCloseRemovesTheAutosave()
    {
        QTemporaryDir dir;
        QStringList messages;
        std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(dir.path()), messages));
        window->setQuestionHandler([](const QString &) { return QMessageBox::No; });
        window->show();
        window->setProjectModified(true);
        TAutosaver *autosaver = window->Autosaver();
        QVERIFY(autosaver->Pending());
        autosaver->Flush();
        // The write must be finished before the file is looked for.
        autosaver->Wait();
        QVERIFY(QFileInfo::exists(autosaver->FileName()));
        QVERIFY(window->close());
        QVERIFY(!QFileInfo::exists(autosaver->FileName()));
    }
};

// The class is declared in a source file, so its moc output has to be included after it, or its
// meta-object would be missing at link time.
QTEST_MAIN(TestRecovery)
#include "test_recovery.moc"
