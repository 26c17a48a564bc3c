// SPDX-License-Identifier: GPL-3.0-or-later
// Autosave of the card, the recovery offer at start-up and the backups kept before a save.
#include "app/mainwindow_p.h"

#include "app/formrecovery.h"
#include "editor/sideview.h"
#include "i18n/captions.h"
#include "persist/autosave.h"
#include "persist/backups.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>

namespace vellumo {

namespace {

const QString kAutoSaveMinutes = QStringLiteral("AutoSaveMinutes");
constexpr int kDefaultAutoSaveMinutes = 2;

} // namespace

void MainWindow::StartAutosave()
{
    const QString folder = Autosave::Folder(UserDataFolder());
    // A file with our process id comes from an earlier run: it must not be written over before the user
    // decided about it.
    Autosave::SetAsideOwnName(folder);
    mAutosaver = new TAutosaver(*mDoc, Autosave::FileName(folder, QCoreApplication::applicationPid()), this);
    mAutosaver->setMinutes(OpenSettings(mOptions)->readInteger(kAutoSaveMinutes, kDefaultAutoSaveMinutes));
    // The modified flag is set once; every later change must also restart the wait.
    connect(mEditor, &TCardEditor::changed, mAutosaver, [this] {
        if (ProjectModified())
            mAutosaver->CardChanged();
    });
}

bool MainWindow::OfferRecovery()
{
    const QList<TAutosaveInfo> abandoned = Autosave::Abandoned(Autosave::Folder(UserDataFolder()));
    if (abandoned.isEmpty())
        return false;
    TFormRecovery form(abandoned, this);
    const int result = mRunRecovery ? mRunRecovery(form) : form.exec();
    if (result != QDialog::Accepted || form.Chosen.isEmpty())
        return false;
    return RecoverAutosave(form.Chosen);
}

bool MainWindow::RecoverAutosave(const QString &fileName)
{
    DeselectAll();
    QString error;
    if (!Autosave::Recover(fileName, *mDoc, &mTempFiles, &error)) {
        Tell(Tr(TCaption::MSG_RECOVERY_FAILED) + (error.isEmpty() ? QString() : QStringLiteral("\n\n") + error));
        return false;
    }
    ShowRebuiltSides();
    ShowPage(0);
    mEditor->NewHistory();
    setProjectModified(true);
    // The card now lives in this run: once this run's autosave holds it, the old file has served.
    if (mAutosaver && fileName != mAutosaver->FileName()) {
        mAutosaver->CardChanged();
        mAutosaver->Flush();
        mAutosaver->Wait();
        if (QFileInfo::exists(mAutosaver->FileName()))
            QFile::remove(fileName);
    }
    RefreshTitle();
    RefreshStatus();
    return true;
}

void MainWindow::KeepBackupOf(const QString &fileName)
{
    const int count = OpenSettings(mOptions)->readInteger(QString::fromLatin1(Backups::kCountSetting),
                                                          Backups::kDefaultCount);
    // A backup that cannot be made does not stop the save: the save itself leaves the old file whole
    // when it fails.
    Backups::Keep(fileName, Autosave::BackupFolder(UserDataFolder()), std::clamp(count, 0, 100));
}

void MainWindow::OpenBackup()
{
    const QString folder = Autosave::BackupFolder(UserDataFolder());
    if (Backups::List(folder).isEmpty()) {
        Tell(Tr(TCaption::MSG_NO_BACKUPS));
        return;
    }
    const QString chosen =
        mChooseBackupName ? mChooseBackupName(folder)
                          : QFileDialog::getOpenFileName(
                                QApplication::activeWindow() ? QApplication::activeWindow() : this, QString(),
                                folder, Tr(TCaption::CAPTION_BACKUP_DLG));
    if (!chosen.isEmpty())
        OpenProject(chosen);
}

} // namespace vellumo
