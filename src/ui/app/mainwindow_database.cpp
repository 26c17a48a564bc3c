// SPDX-License-Identifier: GPL-3.0-or-later
// The "База данных" menu: the database window, the spreadsheet import and filling the card from a record.
#include "app/mainwindow_p.h"

#include "card/textlayer.h"
#include "database/datavisa.h"
#include "database/formimportexcel.h"
#include "database/vldatabase.h"

#include <QMenuBar>
#include <QToolButton>

#include <functional>
#include <utility>

namespace vellumo {

// Connects the menu and the contact panel's record buttons to one shared database, and fills the
// card from the record chosen there. Both routes end in OpenDataBase or RunImport, which get the
// database from DataBase(). An accepted database window hands its values to ApplySelData, which
// passes them to the editor for the side on show.
void MainWindow::BuildDatabaseMenu()
{
    QMenu *base = NamedMenu(this, "mnuDatabase");
    menuBar()->addMenu(base);
    AddCommand(this, base, "actOpenBase", [this] { OpenDataBase(0); }, QKeySequence(Qt::CTRL | Qt::Key_B));
    AddCommand(this, base, "actNewRecord", [this] { OpenDataBase(1); });
    AddCommand(this, base, "actSearchRecords", [this] { OpenDataBase(2); });
    base->addSeparator();
    AddCommand(this, base, "actImportFile", [this] { ImportFromFile(); });

    // The record buttons of the contact panel do the same; the panel is built after the menus.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const std::pair<const char *, std::function<void()>> buttons[] = {
                {"btnNewRecord", [this] { OpenDataBase(1); }},
                {"btnOpenRecord", [this] { OpenDataBase(0); }},
                {"btnFindRecords", [this] { OpenDataBase(2); }},
                {"btnImportFile", [this] { ImportFromFile(); }},
            };
            for (const auto &[name, run] : buttons) {
                auto *button = findChild<QToolButton *>(QString::fromLatin1(name));
                // The property marks a button as connected, so a second run of this code cannot
                // make one click open two windows. A button that is not found is skipped.
                if (!button || button->property("vellumoDatabase").toBool())
                    continue;
                button->setProperty("vellumoDatabase", true);
                button->setEnabled(true);
                connect(button, &QToolButton::clicked, this, run);
            }
        },
        Qt::QueuedConnection);
}

TVLDataBase &MainWindow::DataBase()
{
    // Created on first use and then kept, so the database window and the import work on the same
    // object.
    if (!mDataBase)
        mDataBase = std::make_unique<TVLDataBase>(UserDataFolder());
    return *mDataBase;
}

void MainWindow::OpenDataBase(int mode)
{
    TVLDataBase &db = DataBase();
    // A failed load is only reported; the window still opens.
    if (!db.LoadNewDB())
        Tell(db.LastError());
    TDataVisa window(db, TDataVisa::Mode(mode), this);
    const int page = ShownPage();
    // A side without a text for the tag gives an empty string.
    auto contact = [&](int tag) {
        const TTextLayer *text = mEditor->ContactText(page, tag);
        return text ? text->OriginalText() : QString();
    };
    window.setCardRecord(contact(10), contact(15));
    window.setMessageHandler([this](const QString &text) { Tell(text); });
    // The import gets the database window as its parent, so it opens above that window and not
    // behind it.
    window.setImportRunner([this, &window] { RunImport(&window); });
    const int result = mRunDataVisa ? mRunDataVisa(window) : window.exec();
    if (result == QDialog::Accepted)
        ApplySelData(window.Values());
}

void MainWindow::ImportFromFile()
{
    RunImport(this);
}

void MainWindow::RunImport(QWidget *parent)
{
    TFormImportExcel form(DataBase(), parent);
    if (mRunImportForm)
        mRunImportForm(form);
    else
        form.exec();
}

void MainWindow::ApplySelData(const TContactValues &values)
{
    // The values go over as a plain list, so their order is what tells the fields apart.
    mEditor->ApplyContactValues(ShownPage(), QStringList(values.begin(), values.end()));
}

} // namespace vellumo
