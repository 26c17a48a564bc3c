// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

namespace vellumo {

// "Начало работы": the four ways into the program (new card, templates, open, recent) and two links to
// the help shipped with the program ("Открыть справку", "Он-лайн учебник"). The window only asks; its
// owner does the work and closes it when that worked.
class TStartForm : public QDialog
{
    Q_OBJECT

public:
    explicit TStartForm(QWidget *parent = nullptr);

Q_SIGNALS:
    void newCardRequested();
    void templatesRequested();
    void openRequested();
    void recentRequested();
    // The help's contents page and its tutorial page; the window stays open.
    void helpRequested();
    void tutorialRequested();
};

} // namespace vellumo
