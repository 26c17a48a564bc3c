// SPDX-License-Identifier: GPL-3.0-or-later
// The choice of the interface language.
#include "app/mainwindow_p.h"

#include <QMenu>

namespace vellumo {

void MainWindow::BuildLanguageMenu(QMenu *view)
{
    Q_UNUSED(view);
}

} // namespace vellumo
