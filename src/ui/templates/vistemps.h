// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QImage>
#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QAction;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;
class QWidget;

namespace vellumo {

class TCardKeywords;
class TPreviewReader;

// "Каталог шаблонов": the categories of a card kind, the previews of the chosen category filtered by
// orientation, and the keyword search over the business-card templates. "Применить" hands the chosen
// template to the caller, which applies it to the card and may refuse (the dialog then stays open).
class TVisTemps : public QDialog
{
    Q_OBJECT

public:
    // `keywords` may be null (no search); it must outlive the dialog.
    TVisTemps(const QString &programFolder, const QString &userDataFolder, const TCardKeywords *keywords,
              QWidget *parent = nullptr);

    ~TVisTemps() override;

    // The template file (".prgi") of the selected preview; empty when none is selected.
    QString SelectedTemplate() const;
    // The file to apply for the selected preview: SelectedTemplate, or for an old-format template its
    // converted copy, made now when there is none yet.
    QString TemplateToApply() const;
    // Called with the template file on "Применить" or a double-click; false keeps the dialog open.
    void setApplier(std::function<bool(const QString &)> applier) { mApplier = std::move(applier); }

    // The kind index (0 business, 1 personal, 2 company, 3 badge) and the category shown.
    int Kind() const;
    void setKind(int kindIndex);
    void ShowCategory(int row);
    // The category shown (its row), remembered by the caller for the next opening.
    int CategoryRow() const;
    int CategoryCount() const { return int(mFolders.size()); }
    // The orientation filter: 0 any, 1 landscape, 2 portrait.
    void setOrientation(int orientation);
    // `HorPath` of the category shown.
    QString HorPath() const { return mHorPath; }
    // The previews shown, in order.
    QStringList Shown() const;

    QLineEdit *SearchField() const { return mSearch; }
    QTimer *SearchTimer() const { return mTimer; }
    // Runs a pending search at once (the timer's work).
    void FlushSearch();
    QLabel *NotFoundHeading() const { return mNotFoundHeading; }
    QWidget *NotFoundPanel() const { return mNotFound; }
    QPushButton *ApplyButton() const { return mApply; }
    // Says how many previews of the category or search are not shown (more than kShownMost); hidden
    // when all are.
    QLabel *NotShownLabel() const { return mNotShown; }
    QListWidget *View() const { return mView; }

    // "Удалить" of the thumbnails' pop-up menu: shown only for the user's own business-card templates
    // ("Мои шаблоны" as the last category) when there is one. Asks first; Yes deletes the template and
    // its preview and shows the category again.
    QAction *DeleteAction() const { return mDelete; }
    void PItemDelClick();
    // Yes/No questions and messages; replaceable in tests.
    void setQuestionHandler(std::function<bool(const QString &)> ask) { mAsk = std::move(ask); }
    void setMessageHandler(std::function<void(const QString &)> tell) { mTell = std::move(tell); }

    // Whether every preview shown has been decoded or given up (they are decoded away from the window's
    // thread, each within a time limit).
    bool ThumbnailsLoaded() const;

    static constexpr int kSearchDelayMs = 500;
    static constexpr int kSearchMinChars = 3;
    // The most previews shown at once: the newest of a category, the first of a search.
    static constexpr int kShownMost = 250;
    // Every thumbnail has a cell of this size, landscape or portrait.
    static constexpr int kThumb = 150;
    static QSize CellSize() { return {kThumb + 12, kThumb + 12}; }

Q_SIGNALS:
    // Every preview of the last fill has its thumbnail.
    void thumbnailsLoaded();

private:
    void StartParamApply();
    void Fill(const QStringList &previews, int notShown = 0);
    void SearchEdited(const QString &text);
    void Search();
    void ApplyChosen();
    int Orientation() const;
    void UpdateDeleteAction();
    void ThumbnailArrived(int row, const QImage &thumbnail);

    QString mProgramFolder;
    QString mUserDataFolder;
    const TCardKeywords *mKeywords = nullptr;
    QString mHorPath;
    QStringList mFolders;
    bool mUpdating = false;
    QComboBox *mKinds = nullptr;
    QListWidget *mCategories = nullptr;
    QListWidget *mView = nullptr;
    QRadioButton *mOrient[3] = {};
    QLineEdit *mSearch = nullptr;
    QPushButton *mClear = nullptr;
    QWidget *mNotFound = nullptr;
    QLabel *mNotFoundHeading = nullptr;
    QLabel *mNotShown = nullptr;
    QLabel *mCount = nullptr;
    QPushButton *mApply = nullptr;
    QTimer *mTimer = nullptr;
    std::function<bool(const QString &)> mApplier;
    std::function<bool(const QString &)> mAsk;
    std::function<void(const QString &)> mTell;
    QAction *mDelete = nullptr;
    TPreviewReader *mThumbs = nullptr;
};

} // namespace vellumo
