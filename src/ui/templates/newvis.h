// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace vellumo {

class TCardSizeBox;

// "Новая визитка": leads through card type, size and bleed, contact data and design, and ends with the
// choice of a blank composition (or the template browser). The wizard only collects the choices; the
// main window builds the card from them once the wizard was accepted.
class TNewVis : public QDialog
{
    Q_OBJECT

public:
    enum Page
    {
        PageType,
        PageFormat,
        PageData,
        PageDesign,
        PageComposition,
    };
    enum CardType
    {
        TypeVisit,
        TypeContact,
        TypeAdvert,
        TypeBadge,
    };

    // `programFolder` holds the blank compositions (Data/Blank/, Data/BlankBedg/).
    explicit TNewVis(const QString &programFolder, QWidget *parent = nullptr);

    // Activation: tabs of pages 1 to 4 hidden, first page shown, next button "Далее >>".
    void Restart(bool inches);
    // The localised sample contact values page 2 shows.
    void setSampleValues(const QStringList &values) { mSampleValues = values; }

    // "Далее >>" / "Создать визитку".
    void Next();
    // `UpdBtnNext`.
    void UpdBtnNext();

    int CurrentPage() const;
    CardType Type() const;
    void setType(CardType type);
    TCardSizeBox &SizeBox() const { return *mBox; }
    // The card kind a card from a blank composition gets: 4 for a badge, 1 otherwise.
    int CardKind() const { return Type() == TypeBadge ? 4 : 1; }
    // `HorPath`: the folder of the blank compositions of the chosen type.
    QString HorPath() const;
    // The composition's template (".prgi") chosen on the last page, empty when none.
    QString CompositionFile() const;
    // The compositions shown for the orientation filter: 0 any, 1 landscape, 2 portrait.
    void FillCompositions(int orientation);
    QListWidget *Compositions() const { return mCompositions; }
    // The eleven contact values entered ("Ввести сейчас"), or none.
    QStringList ContactValues() const;
    // The bleed the card gets: the bleed width when "Выпуск под обрез" is ticked, else 0.
    int CardBleed() const;

    // `LoadCard`: the wizard was accepted with a card to build.
    bool LoadCard() const { return mLoadCard; }
    // True when "Готовые шаблоны" was chosen instead of a composition.
    bool TemplatesChosen() const { return mTemplatesChosen; }

    // Messages go here; a message box by default.
    void setMessageHandler(std::function<void(const QString &)> handler) { mTell = std::move(handler); }

private:
    void ShowPage(int page);
    void Tell(const QString &text);

    QString mProgramFolder;
    QTabWidget *mTabs = nullptr;
    QRadioButton *mTypes[4] = {};
    TCardSizeBox *mBox = nullptr;
    QRadioButton *mDataLater = nullptr;
    QRadioButton *mDataNow = nullptr;
    QList<QLineEdit *> mFields;
    QWidget *mFieldsBox = nullptr;
    QListWidget *mCompositions = nullptr;
    QPushButton *mNext = nullptr;
    QStringList mSampleValues;
    bool mLoadCard = false;
    bool mTemplatesChosen = false;
    std::function<void(const QString &)> mTell;
};

} // namespace vellumo
