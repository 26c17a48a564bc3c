// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pictures/gallery.h"
#include "pictures/bgimagelist.h"

#include <QColor>
#include <QDialog>
#include <QListWidget>

#include <array>

class QLabel;
class QPushButton;

namespace vellumo {

// "Выбор фонового изображения": the background pictures of "Data/Images/Pictures/" by the categories of
// the user's "BGImages.dat". Without a list there are no categories and OK does nothing; on OK the caller
// reads FinalImage().
class TFormBGImages : public QDialog
{
    Q_OBJECT

public:
    TFormBGImages(const QString &programFolder, const QString &userDataFolder, QWidget *parent = nullptr);

    // The chosen picture's full path; empty until OK found an existing file.
    QString FinalImage() const { return mFinalImage; }
    // The path of the user's list file, empty when there is none.
    QString ImgFile() const { return mImgFile; }

    QListWidget *Categories() const { return mCategories; }
    TThumbnailView *Thumbnails() const { return mView; }
    // The note shown when the user's list is too large to be read.
    QLabel *ListError() const { return mListError; }
    // OK: the selected thumbnail becomes FinalImage and the window closes when its file exists.
    void Choose();

    static constexpr QSize kThumbnail{144, 80};

private:
    void ShowCategory(int row);

    QString mImgFile;
    TBGImageList mList;
    QList<TBGImageList::Category> mCategoryList;
    QString mFinalImage;
    QListWidget *mCategories;
    TThumbnailView *mView;
    QLabel *mListError;
};

// A texture catalogue: every picture of "Data/Images/Textures" as an 80 × 80 thumbnail; "ОК" or a
// double click closes it with the selection, "Отмена" without.
class TTextureGallery : public QDialog
{
    Q_OBJECT

public:
    // The selected texture's full path, or empty.
    QString Texture() const;
    TThumbnailView *Thumbnails() const { return mView; }
    void Choose();

    static constexpr QSize kThumbnail{80, 80};

protected:
    // `name` is the window's name in the caption table.
    TTextureGallery(const char *name, const QString &programFolder, QWidget *parent);

private:
    TThumbnailView *mView;
};

// The texture catalogue of the background tab: the caller writes Texture() into the side's texture.
class TFmTextur : public TTextureGallery
{
    Q_OBJECT

public:
    explicit TFmTextur(const QString &programFolder, QWidget *parent = nullptr);
};

// The texture catalogue of the text page: the caller makes Texture() the selected text's fill texture.
class TTxtTexture : public TTextureGallery
{
    Q_OBJECT

public:
    explicit TTxtTexture(const QString &programFolder, QWidget *parent = nullptr);
};

// A ready colour scheme: a background, a colour for headings and one for the other texts.
struct TColorScheme
{
    QColor background;
    QColor heading;
    QColor text;
};

// "Цветовые схемы": the ten schemes as sample strips, one under the other, each with a button that hands
// its colours to the caller (`schemeChosen`); the window stays open for trying another until "Закрыть".
class TShemColor : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kSchemeCount = 10;
    static const std::array<TColorScheme, kSchemeCount> &Schemes();

    explicit TShemColor(QWidget *parent = nullptr);

    // The strip of a scheme (0-based) and its button.
    QWidget *Strip(int index) const;
    QPushButton *Button(int index) const;

Q_SIGNALS:
    void schemeChosen(const vellumo::TColorScheme &scheme);
};

} // namespace vellumo
