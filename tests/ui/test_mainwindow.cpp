// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"

#include <QMenuBar>
#include <QTest>

using namespace vellumo;

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensAndCloses();
};

void TestMainWindow::opensAndCloses()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.windowTitle().contains(QStringLiteral("Vellumo")));
    QVERIFY(!window.menuBar()->actions().isEmpty());
    QVERIFY(window.close());
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
