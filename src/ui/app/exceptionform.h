// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace vellumo {

// "Ошибка": the report shown for an error nobody handled; the program goes on afterwards.
class TExceptionForm : public QDialog
{
    Q_OBJECT

public:
    explicit TExceptionForm(const QString &report, QWidget *parent = nullptr);

    QString Report() const;

    // The report's lines: product and version, the message, the screen, the active window, the system,
    // then what the card holds (`cardLines`, from the main window).
    static QString BuildReport(const QString &message, const QString &activeForm, const QString &cardLines);

private:
    QPlainTextEdit *mMemo = nullptr;
};

} // namespace vellumo
