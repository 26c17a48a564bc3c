// SPDX-License-Identifier: GPL-3.0-or-later
// The choice of the interface language.
#include "app/mainwindow_p.h"

#include "app/application.h"
#include "common/windowcaptions.h"
#include "base/programfolders.h"
#include "i18n/captions.h"
#include "i18n/language.h"

#include <QActionGroup>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>

namespace vellumo {

// Two lambdas do the work: fill rebuilds the entries and choose applies one. Fill keeps a copy of
// choose and so does each entry, so both stay usable after this function returns.
void MainWindow::BuildLanguageMenu(QMenu *view)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnuLanguage"));
    view->addMenu(menu);

    // Shows the chosen language at once in every open window; what is set in code follows.
    auto choose = [this](const QString &fileName) {
        // Stays null for an empty file name, which stands for the built-in language.
        std::shared_ptr<const TLanguage> language;
        if (!fileName.isEmpty()) {
            const QString path = LanguageFilePath(ProgramFolders::programFolder(), fileName);
            language = path.isEmpty() ? nullptr : TLanguage::fromFile(path);
            // Leaving here comes before anything is installed or saved, so a missing or unreadable
            // file keeps the current language and setting.
            if (!language) {
                Tell(Tr(TCaption::MSG_FILE_NOT_FOUND));
                return;
            }
        }
        // Must precede the caption updates below, which show the language installed here. The
        // pointer is moved from, so later steps use fileName instead.
        InstallLanguage(std::move(language));
        OpenSettings(mOptions)->writeString(LanguageSettingName(), fileName);
        if (auto *app = qobject_cast<TApplication *>(QCoreApplication::instance()))
            app->InstallQtCatalogue();
        for (QWidget *window : QApplication::topLevelWidgets()) {
            // Menus can be top-level widgets too and are passed over, as are windows without an
            // object name.
            if (!qobject_cast<QMenu *>(window) && !window->objectName().isEmpty())
                ApplyWindowCaptions(window);
        }
        // Runs after the captions, because each tooltip is copied from its menu's title, without
        // the mnemonic mark.
        for (QToolButton *button : findChildren<QToolButton *>()) {
            if (QMenu *buttonMenu = button->menu())
                button->setToolTip(buttonMenu->title().remove(u'&'));
        }
        RefreshTitle();
        RefreshStatus();
    };

    // The list is read again each time the menu opens, so a file a translator has just put into the
    // language folder is there.
    auto fill = [this, menu, choose] {
        menu->clear();
        auto *group = new QActionGroup(menu);
        const QString folder = ProgramFolders::programFolder();
        const QString chosen = OpenSettings(mOptions)->readString(LanguageSettingName(), QString());
        // False when the saved file is gone, and then the built-in entry is checked.
        const bool chosenExists = !LanguageFilePath(folder, chosen).isEmpty();
        QAction *builtIn =
            menu->addAction(WindowText(u"Form1", u"actLanguageBuiltIn", u"Caption").value_or(QString()));
        builtIn->setObjectName(QStringLiteral("actLanguageBuiltIn"));
        builtIn->setCheckable(true);
        builtIn->setChecked(!chosenExists);
        group->addAction(builtIn);
        connect(builtIn, &QAction::triggered, this, [choose] { choose(QString()); });
        const QStringList files = LanguageFileNames(folder);
        if (!files.isEmpty())
            menu->addSeparator();
        for (const QString &file : files) {
            QAction *action = menu->addAction(QFileInfo(file).completeBaseName());
            action->setData(file);
            action->setCheckable(true);
            // Ignores case, so a saved "De.lng" still checks "de.lng".
            action->setChecked(chosenExists && file.compare(chosen, Qt::CaseInsensitive) == 0);
            group->addAction(action);
            connect(action, &QAction::triggered, this, [choose, file] { choose(file); });
        }
    };
    // Filled once now, so the menu has entries before it is first opened.
    fill();
    connect(menu, &QMenu::aboutToShow, this, fill);
}

} // namespace vellumo
