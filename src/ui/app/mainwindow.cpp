// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

namespace vellumo {

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Новый проект - Vellumo"));
    resize(1280, 800);

    QMenu *fileMenu = menuBar()->addMenu(QStringLiteral("Файл"));
    QAction *quit = fileMenu->addAction(QStringLiteral("Выход"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    auto *surround = new QLabel(this);
    surround->setAutoFillBackground(true);
    QPalette pal = surround->palette();
    pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    surround->setPalette(pal);
    setCentralWidget(surround);

    statusBar()->showMessage(QStringLiteral("Готово"));
}

} // namespace vellumo
