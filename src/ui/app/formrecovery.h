// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "persist/autosave.h"

#include <QDialog>
#include <QList>

class QLabel;
class QListWidget;
class QPushButton;

namespace vellumo {

// The start-up offer of the autosaves a program that ended without saving left behind: each with its
// project name and when it was written, and a preview of the chosen one's face. "Восстановить" closes the
// window with that autosave chosen, "Удалить" deletes it (the window closes with the last one), "Позже"
// keeps them all for the next start.
class TFormRecovery : public QDialog
{
    Q_OBJECT

public:
    explicit TFormRecovery(const QList<TAutosaveInfo> &autosaves, QWidget *parent = nullptr);

    // The autosave to open, set when the window closes with Accepted.
    QString Chosen;

    QListWidget *List() const { return mList; }
    QLabel *Preview() const { return mPreview; }
    // The buttons' commands, for tests.
    void RecoverClick();
    void DeleteClick();

    static constexpr int kPreviewWidth = 300;
    static constexpr int kPreviewHeight = 200;

private:
    void ShowSelected();

    QList<TAutosaveInfo> mAutosaves;
    QListWidget *mList;
    QLabel *mPreview;
    QLabel *mPath;
    QPushButton *mRecover;
    QPushButton *mDelete;
};

} // namespace vellumo
