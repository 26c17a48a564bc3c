// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QMessageBox>

#include <functional>

class QListWidget;
class QPushButton;

namespace vellumo {

class TProjectManager;

// "Недавние проекты": the catalogue's projects, newest first, filtered by card kind, shown as thumbnails
// of their previews. The window only chooses; its owner opens the chosen project.
class TFormRecentlyProj : public QDialog
{
    Q_OBJECT

public:
    // How the window closed. A project was chosen only with ProjectChosen; NothingChosen comes from
    // "Загрузить" when the selected project has gone meanwhile.
    enum Result
    {
        Cancelled = QDialog::Rejected,
        NothingChosen = QDialog::Accepted,
        ProjectChosen = 2
    };

    explicit TFormRecentlyProj(TProjectManager &catalogue, QWidget *parent = nullptr);

    // The chosen project file, set when the window closes with ProjectChosen.
    QString Path;

    // The thumbnails' size: the previews are 150 pixels wide.
    static constexpr int kThumbWidth = 150;
    static constexpr int kThumbHeight = 150;

    // The kind list's captions, index = card kind, 0 for all kinds.
    static QStringList KindCaptions();

    // Choosing a kind in the list (0 all, 1 to 4 a card kind): the catalogue is reloaded and shown.
    void SelectKind(int kind);
    int SelectedKind() const;
    QListWidget *Thumbnails() const { return mThumbs; }
    // The project file a thumbnail stands for.
    QString ThumbnailProject(int row) const;

    // "Загрузить" and a double-click on a thumbnail.
    void LoadClick();
    void ThumbnailDoubleClicked(int row);
    // "Очистить список".
    void ClearClick();

    // Seam for the question of "Очистить список", so tests can answer it.
    using Question = std::function<QMessageBox::StandardButton(const QString &text)>;
    void setQuestionHandler(Question handler) { mAsk = std::move(handler); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Reloads the catalogue, shows the existing projects of the selected kind and saves the recent list.
    void FillThumbnails();
    // The chosen entry's project file when it still exists, else empty.
    QString ChosenProject(int row) const;

    TProjectManager &mCatalogue;
    QListWidget *mKinds = nullptr;
    QListWidget *mThumbs = nullptr;
    QPushButton *mLoad = nullptr;
    QPushButton *mClear = nullptr;
    QPushButton *mClose = nullptr;
    Question mAsk;
};

} // namespace vellumo
