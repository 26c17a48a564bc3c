// SPDX-License-Identifier: GPL-3.0-or-later
// The "Файл" commands: opening, saving, the save question, recent projects, dropped files and the
// blank card.
#include "app/mainwindow_p.h"

#include "app/formrecentlyproj.h"
#include "base/programfolders.h"
#include "card/pagebc.h"
#include "editor/sideview.h"
#include "i18n/captions.h"
#include "panels/contactpanel.h"
#include "persist/projectio.h"
#include "persist/projectmanager.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QUrl>

namespace vellumo {

namespace {

// Whether a path lies inside a folder (both made absolute; links in the folder's own path resolved).
bool IsInside(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString root = (canonicalFolder.isEmpty() ? QDir(folder).absolutePath() : canonicalFolder) + u'/';
    const QFileInfo info(path);
    const QString canonicalParent = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString full =
        (canonicalParent.isEmpty() ? info.absolutePath() : canonicalParent) + u'/' + info.fileName();
    return full.startsWith(root);
}

bool SameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    return !ca.isEmpty() ? ca == cb : QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

QString MainWindow::WithProjectExtension(const QString &fileName)
{
    if (fileName.endsWith(QStringLiteral(".prgi"), Qt::CaseInsensitive))
        return fileName.left(fileName.size() - 5) + QStringLiteral(".prgi");
    return fileName + QStringLiteral(".prgi");
}

QString MainWindow::UserDataFolder() const
{
    if (mOptions.userDataFolder.isEmpty())
        return ProgramFolders::userDataFolder();
    return mOptions.userDataFolder.endsWith(u'/') ? mOptions.userDataFolder : mOptions.userDataFolder + u'/';
}

TProjectManager &MainWindow::Catalogue()
{
    // Opened on first use, so a session that neither opens nor saves a project leaves the recent list alone.
    if (!mCatalogue) {
        mCatalogueSettings = OpenSettings(mOptions);
        mCatalogue = std::make_unique<TProjectManager>(UserDataFolder(), *mCatalogueSettings);
    }
    return *mCatalogue;
}

bool MainWindow::ReadCardFile(const QString &fileName)
{
    TLoadOptions options;
    options.tempManager = &mTempFiles;
    const TLoadResult loaded = LoadProjectFile(fileName, *mDoc, options);
    if (!loaded.ok) {
        Tell(Tr(TCaption::MSG_OPEN_FAILED).arg(QDir::toNativeSeparators(fileName)) +
             (loaded.error.isEmpty() ? QString() : QStringLiteral("\n\n") + loaded.error));
        return false;
    }
    ShowRebuiltSides();
    // The card keeps such pictures and a save copies them across, but the user must know they are not shown.
    if (!loaded.unextracted.isEmpty())
        Tell(UnextractedWarning(fileName, loaded.unextracted));
    return true;
}

bool MainWindow::LoadProj(const QString &fileName)
{
    if (!mLoader) {
        Tell(Tr(TCaption::MSG_NOT_YET));
        return false;
    }
    // The catalogue and the status bar keep full paths: a name given relative to the working folder
    // would name another file, or none, once that folder changes.
    const QString path = QFileInfo(fileName).absoluteFilePath();
    DeselectAll();
    if (!mLoader(path))
        return false;
    mProjectStamp = TFileStamp::Of(path);
    Catalogue().ProjectOpened(path, Imaga()->Kind(), SidePreview(*Imaga(), mDoc->Geometry()));
    mDoc->setCurrentProject(QFileInfo(path).completeBaseName(), path);
    ShowPage(0);
    mEditor->NewHistory();
    RefreshTitle();
    RefreshStatus();
    return true;
}

bool MainWindow::SaveProjAs()
{
    const QString chosen = mChooseSaveName ? mChooseSaveName(CurrentProjName()) : QString();
    if (chosen.isEmpty())
        return false;
    const QString name = WithProjectExtension(chosen);
    if (!mSaver) {
        Tell(Tr(TCaption::MSG_NOT_YET));
        return false;
    }
    if (SameFile(name, CurrentProjFullPath())) {
        const QMessageBox::StandardButton answer = CheckChangedOnDisk(name);
        if (answer == QMessageBox::Save)
            return SaveProjAs();
        if (answer != QMessageBox::Yes)
            return false;
    }
    if (!mSaver(name))
        return false;
    mProjectStamp = TFileStamp::Of(name);
    mDoc->setCurrentProject(QFileInfo(name).completeBaseName(), name);
    setProjectModified(false);
    RefreshTitle();
    RefreshStatus();
    return true;
}

bool MainWindow::SaveProj()
{
    const QString current = CurrentProjFullPath();
    if (current.isEmpty())
        return SaveProjAs();
    if (!mSaver) {
        Tell(Tr(TCaption::MSG_NOT_YET));
        return false;
    }
    if (!IsInside(current, UserDataFolder())) {
        const QMessageBox::StandardButton answer = CheckChangedOnDisk(current);
        if (answer == QMessageBox::Save)
            return SaveProjAs();
        if (answer != QMessageBox::Yes)
            return false;
        if (!mSaver(current))
            return false;
        mProjectStamp = TFileStamp::Of(current);
        setProjectModified(false);
        return true;
    }
    // A project of the program's own catalogue is not written over in place: the user names the file.
    const QString chosen = mChooseSaveName ? mChooseSaveName(CurrentProjName()) : QString();
    if (chosen.isEmpty())
        return false;
    const QString name = WithProjectExtension(chosen);
    if (!mSaver(name))
        return false;
    mProjectStamp = TFileStamp::Of(name);
    // Saved under another name inside the data folder, the catalogue project moves there: its old file
    // and the picture beside it go. Only once the new file is written.
    if (IsInside(name, UserDataFolder()) && !SameFile(name, current)) {
        const QFileInfo old(current);
        QFile::remove(current);
        QFile::remove(old.absolutePath() + u'/' + old.completeBaseName() + QStringLiteral(".jpg"));
    }
    mDoc->setCurrentProject(QFileInfo(name).completeBaseName(), name);
    setProjectModified(false);
    RefreshTitle();
    RefreshStatus();
    return true;
}

QMessageBox::StandardButton MainWindow::CheckChangedOnDisk(const QString &fileName)
{
    const TFileStamp now = TFileStamp::Of(fileName);
    // A file this window never read, or one that is gone, holds nothing of anyone's to lose.
    if (!now.Exists || !mProjectStamp.Exists || now == mProjectStamp)
        return QMessageBox::Yes;
    const QString text = Tr(TCaption::MSG_FILE_CHANGED).arg(QDir::toNativeSeparators(fileName));
    if (mAskChangedFile)
        return mAskChangedFile(text);
    QWidget *owner = QApplication::activeWindow() ? QApplication::activeWindow() : this;
    QMessageBox box(QMessageBox::Warning, Tr(TCaption::MSG_FILE_CHANGED_TITLE), text, QMessageBox::NoButton,
                    owner);
    QPushButton *overwrite = box.addButton(Tr(TCaption::CAPTION_OVERWRITE), QMessageBox::DestructiveRole);
    QPushButton *saveAs = box.addButton(Tr(TCaption::CAPTION_SAVE_AS_OTHER), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(Tr(TCaption::CAPTION_CANCEL_SAVE), QMessageBox::RejectRole);
    // Enter keeps both versions; Escape keeps the other program's file.
    box.setDefaultButton(saveAs);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == overwrite)
        return QMessageBox::Yes;
    if (box.clickedButton() == saveAs)
        return QMessageBox::Save;
    return QMessageBox::Cancel;
}

QMessageBox::StandardButton MainWindow::MSGSave()
{
    if (!ProjectModified())
        return QMessageBox::No;
    QMessageBox::StandardButton answer = mAsk ? mAsk(Tr(TCaption::MSG_SAVE_PROJECT)) : QMessageBox::Cancel;
    if (answer == QMessageBox::Yes && !SaveProj())
        answer = QMessageBox::Cancel;
    return answer;
}

bool MainWindow::OpenProject(const QString &fileName)
{
    DeselectAll();
    bool opened = false;
    if (MSGSave() != QMessageBox::Cancel) {
        const QString name = !fileName.isEmpty() ? fileName : mChooseOpenName ? mChooseOpenName() : QString();
        if (!name.isEmpty())
            opened = LoadProj(name);
    }
    RefreshStatus();
    return opened;
}

bool MainWindow::OpenRecentlyCard()
{
    TFormRecentlyProj form(Catalogue(), QApplication::activeWindow() ? QApplication::activeWindow() : this);
    if (form.exec() != TFormRecentlyProj::ProjectChosen)
        return false;
    return OpenProject(form.Path);
}

void MainWindow::DropFiles(const QStringList &paths)
{
    QStringList existing;
    for (const QString &path : paths) {
        if (path.size() <= 260 && QFileInfo::exists(path))
            existing.append(path);
    }
    if (existing.isEmpty())
        return;
    // A dropped project replaces the card: a modified card is offered for saving first.
    if (MSGSave() == QMessageBox::Cancel)
        return;
    DeselectAll();
    LoadProj(existing.first());
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DropFiles(paths);
    QApplication::restoreOverrideCursor();
    event->acceptProposedAction();
}

void MainWindow::LoadBlankCard()
{
    DeselectAll();
    // The new card takes the values the contact fields hold now.
    const QStringList contactValues = mContactPanel->Values();
    const QString blank = ProgramFolders::programFolder() + QStringLiteral("Data/Blank/5.prgi");
    if (!QFileInfo(blank).isFile() || !ReadCardFile(blank)) {
        BlankCard();
        return;
    }
    ShowPage(0);
    mDoc->setFaceKind(ckBusinessCard);
    mEditor->SetVisKind(0);
    mEditor->UpdateVisData(0, contactValues);
    mContactPanel->setPage(0);
    // The blank is where a new card starts, not a project of its own: saving asks for a name instead of
    // writing over the program's file.
    mDoc->ResetProject();
    mRightPanel->setTabVisible(1, false);
    mRightPanel->setCurrentIndex(0);
    mEditor->NewHistory();
    RefreshTitle();
    RefreshStatus();
}

void MainWindow::BlankCard()
{
    DeselectAll();
    mDoc->NewBlankCard(90, 50);
    ShowPage(0);
    mFaceView->setSafeMarginPixels(mDoc->Geometry().safeMarginPixels);
    mFaceView->AdaptiveFit();
    mRightPanel->setTabVisible(1, false);
    mRightPanel->setCurrentIndex(0);
    mDoc->ResetProject();
    mEditor->NewHistory();
    RefreshTitle();
    RefreshStatus();
}

} // namespace vellumo
