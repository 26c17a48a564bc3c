// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QImage>
#include <QListWidget>
#include <QSize>
#include <QStringList>

#include <memory>

class QPushButton;

namespace vellumo {

// Thumbnails of picture files on a white background, the selected one framed in red, without captions.
// The files are decoded reduced on a worker thread and shown as they arrive, in the order given; a file
// that cannot be read is left out. A double click reports `chosen`.
class TThumbnailView : public QListWidget
{
    Q_OBJECT

public:
    explicit TThumbnailView(QSize thumbnail, QWidget *parent = nullptr);
    ~TThumbnailView() override;

    // Clears the view and starts showing these files.
    void setFiles(const QStringList &paths);
    // The full path of the selected thumbnail, or empty.
    QString SelectedFile() const;
    // The files shown so far, in order.
    QStringList ShownFiles() const;
    bool Loading() const { return mPending > 0; }

Q_SIGNALS:
    void chosen();
    // Every file of the last setFiles was decoded or left out.
    void loaded();

private:
    struct Job;
    void Arrived(int generation, int index, const QString &path, const QImage &thumbnail);
    void StopJob();

    QSize mThumbnail;
    std::shared_ptr<Job> mJob;
    int mGeneration = 0;
    int mPending = 0;
};

// A logo catalogue folder and the name it is listed under.
struct TLogoCategory
{
    QString folder;
    QString caption;
};

// The categories of the logo catalogue: every subfolder of "Data/Logo/" whose name has no extension and
// is longer than two characters, in the folder listing's order, named from the program's captions (an
// unknown folder by its own name).
QList<TLogoCategory> LogoCategories(const QString &programFolder);

// "Каталог изображений": the logo catalogue by category; on OK the caller takes Image() and CatGroup().
class TVisLogos : public QDialog
{
    Q_OBJECT

public:
    explicit TVisLogos(const QString &programFolder, QWidget *parent = nullptr);

    // The selected picture's file name without its folder, and its category's folder name.
    QString Image() const;
    QString CatGroup() const;

    QListWidget *Categories() const { return mCategories; }
    TThumbnailView *Thumbnails() const { return mView; }

    static constexpr QSize kThumbnail{96, 96};

private:
    void ShowCategory(int row);
    void Choose();

    QString mLogoFolder;
    QList<TLogoCategory> mList;
    QListWidget *mCategories;
    TThumbnailView *mView;
};

} // namespace vellumo
