// SPDX-License-Identifier: GPL-3.0-or-later
// Exporting the card as pictures and PDF, and copying a side to the clipboard.
#include "app/mainwindow_p.h"

#include <QMenu>

namespace vellumo {

void MainWindow::BuildExportMenu(QMenu *file)
{
    Q_UNUSED(file);
}

} // namespace vellumo
