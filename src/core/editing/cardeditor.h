// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "card/cardids.h"
#include "card/fixedposition.h"
#include "history/historymanager.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vellumo {

class TBCBackground;
class TBitmapLayer;
class TCardDocument;
class TPageBC;
class TPicturesLayer;
class TTextLayer;
class TTempManager;
class TldGridLayer;
struct TCardInfo;
struct RenderContext;
struct TMapParams;

// Creates a text layer with the default text attributes (opaque black fill, no contour, no angle, no
// style) at (x, y) with the id and text, rendered, neither selected nor recorded: cards being built use
// it, and the add-text command on top of it.
TTextLayer *CreateTextXY(TPageBC &side, double x, int tag, const QString &text, double y);

// What an edit changed, so that views and panels refresh only what concerns them.
struct TCardChange
{
    enum class What
    {
        LayerAdded,      // a new object (tag) is on the page
        LayerRemoved,    // the object (tag) is gone
        LayerGeometry,   // moved or resized
        LayerProperties, // any other property: fill, text, fixed position, opacity, picture...
        LayerOrder,      // its place in the stacking order
        Background,      // the page's background, frame or margin (tag 0)
        Sides,           // the reverse was created or deleted, or a page shown
        Card,            // the whole card was rebuilt (undo or redo of a side step, a load)
    };

    What what = What::LayerProperties;
    int page = 0; // 0 face, 1 reverse
    int tag = 0;  // the layer's id; 0 for side-level changes

    bool operator==(const TCardChange &) const = default;
};

// The one way to change a card. Panels, the side views and menu commands ask it; it applies the change
// to the document, announces it with one typed change and ends the user's action with exactly one
// history record. A gesture (a drag, a slider being moved, typing) sends many intermediate changes
// between BeginGesture and EndGesture and gives one record at its end.
//
// Ids of new objects, their limits per side and their defaults live here, so they can be tested
// without a window.
class TCardEditor : public QObject
{
    Q_OBJECT

public:
    explicit TCardEditor(TCardDocument &document, QObject *parent = nullptr);
    ~TCardEditor() override;

    TCardDocument &Document() const { return mDoc; }
    THistoryManager &History() const { return *mHistory; }

    // The page the user sees (0 face, 1 reverse); records carry it.
    int ShownPage() const { return mShownPage; }
    void setShownPage(int page);

    // Where pictures named relative to the program folder are found ("Data/Logo/...").
    void setProgramFolder(const QString &folder) { mProgramFolder = folder; }

    // History -----------------------------------------------------------------------------------------

    // A fresh history whose first record is the card as it is now (after loading or a new card).
    void NewHistory();
    // Undo, redo and the return to the first record. While they restore, nothing is recorded.
    void Undo();
    void Redo();
    void Original();
    // True while a history step is being restored.
    bool HistoryLoad() const { return mHistoryLoad; }

    // Gestures ----------------------------------------------------------------------------------------

    // Gestures nest; the outermost end writes the record of the last change made inside, if any.
    void BeginGesture();
    void EndGesture();
    bool InGesture() const { return mGestureDepth > 0; }

    // Brackets a gesture for the life of the object.
    class Gesture
    {
    public:
        explicit Gesture(TCardEditor &editor) : mEditor(editor) { mEditor.BeginGesture(); }
        ~Gesture() { mEditor.EndGesture(); }
        Gesture(const Gesture &) = delete;
        Gesture &operator=(const Gesture &) = delete;

    private:
        TCardEditor &mEditor;
    };

    // Adding objects ----------------------------------------------------------------------------------

    // The outcome of an add command: the new layer, or why there is none.
    struct AddResult
    {
        TBitmapLayer *layer = nullptr;
        bool tooMany = false; // the side already holds the most objects of this kind
        bool oneMap = false;  // a card has one map at most
        explicit operator bool() const { return layer != nullptr; }
    };

    // Each adds the object to `page` around the canvas point P (the centre of what the view shows),
    // records asLayerCreate and returns it. A full id range adds nothing (tooMany).
    AddResult AddText(int page, QPointF P);
    AddResult AddRectangle(int page, QPointF P);
    AddResult AddOval(int page, QPointF P);
    // type 0 dashed line, 1 line, 2 arrow.
    AddResult AddLine(int page, int type);
    // A picture from a file at its natural size or fitted into the middle of the canvas; nothing when
    // the file does not exist or is no picture.
    AddResult AddPicture(int page, const QString &fileName);

    // A copy of the object on top of its side, 10 canvas pixels right and down (texts 20), not pinned,
    // with the tag one above the largest of its kind; a contact-field text gives a free text with the
    // same look. The map is not copied. asLayerCreate.
    AddResult Duplicate(TBitmapLayer *layer);

    // Changing objects --------------------------------------------------------------------------------

    // Removes the object and records asLayerDelete.
    void Delete(TBitmapLayer *layer);
    // Moves or resizes the object (canvas pixels); asLayerChange.
    void SetLocation(TBitmapLayer *layer, const QRectF &location);
    // Moves the object by a small step (arrow keys). Steps of the same object less than a second apart
    // make one record: seventeen nudges are undone in one step. A pinned object moves only vertically.
    void Nudge(TBitmapLayer *layer, QPointF delta);
    // Ends a drag of the object's frame: a text stretched by a handle (`resized`) takes the size that
    // fits its new width, a rounded rectangle takes a corner radius of 5 % of its width.
    void FinishDrag(TBitmapLayer *layer, bool resized);
    // Pins the object at a horizontal position of its side, or frees it; asLayerChange.
    void SetFixedPosition(TBitmapLayer *layer, TFixedPosition position);
    // vertical 0 centre, 1 top margin, 2 bottom margin; horizontal 0 centre, 1 left margin, 2 right
    // margin; -1 leaves that direction. asLayerChange.
    void Align(TBitmapLayer *layer, int vertical, int horizontal);

    enum class Restack
    {
        BringToFront,
        Raise,
        SendToBack,
        Lower,
    };
    // Changes the object's place in the stacking order; the grid stays at the bottom. asLayerChange
    // when the place changed.
    void ChangeOrder(TBitmapLayer *layer, Restack how);
    // Whether the command can move the object (for enabling "one level up/down").
    bool CanRestack(const TBitmapLayer *layer, Restack how) const;

    // Any other property of an object: `edit` changes it (and re-renders what it must); asLayerChange.
    void ChangeLayer(TBitmapLayer *layer, const std::function<void(TBitmapLayer &)> &edit);

    // Text page: the properties of a text ------------------------------------------------------------

    // Everything the text page writes into a text at once.
    struct TTextProperties
    {
        QString text; // a free text's OriginalText; contact-field texts take their field's value instead
        QString fontName;
        int fontHeight = 10; // pixels, 8 to 400
        bool bold = false;
        bool italic = false;
        int hAlign = 0; // a TGR32_TextHAlign
        bool spaceReplaces = false;
        bool shadow = false;
        int contour = 0;            // 0 off, else the contour length 1 to 8
        quint32 contourColor = 0;   // TColor32
        int angle = 0;              // degrees, -180 to 180
        int opacity = 255;          // master alpha
        int fillMode = 0;           // a TGR32_TextFillMode
        quint32 fillSolid = 0;      // TColor32
        quint32 gradientColor1 = 0; // TColor32
        quint32 gradientColor2 = 0; // TColor32
        QString textureName;        // the fill texture's file
        int textureScale = 15;      // 10 to 50

        bool operator==(const TTextProperties &) const = default;
    };
    // What a text shows now, as the text page would write it.
    static TTextProperties TextPropertiesOf(const TTextLayer &layer);
    // `SetTextParamTimer`: writes the properties into the text and renders it again. A changed angle
    // turns the text about the centre of its bitmap on the card (the rectangle keeps its new size and
    // that centre); a pinned text is placed at its fixed horizontal position again. A contact-field text
    // takes the value of its contact field from the side's record. With `record`, asLayerChange (inside
    // a gesture, the gesture's record). False, changing and recording nothing, when the text already
    // shows these properties or is no text of the card.
    bool ApplyTextProperties(TTextLayer *layer, const TTextProperties &properties, bool record);
    // The size field after the memo of a text was edited: the size times the text's horizontal stretch
    // (rectangle width on the card over rendered bitmap width), rounded, at most 400; nothing when the
    // stretch is 0.
    static std::optional<int> TextSizeForStretch(int size, double locationWidth, int bitmapWidth);
    static constexpr int kTextSizeMin = 8;
    static constexpr int kTextSizeMax = 400;

    // Object pages and layer commands (pictures, lines, shapes, stacking, deleting) --------------------

    // The stacking commands of the "Объект" menu. To the top and to the bottom always record; one level
    // up records even when the object is already on top (it stays there); one level down does nothing
    // for the lowest object (index 0, or 1 over the grid) and moves any other one down, the object just
    // above the bottom included. The grid stays at the bottom. asLayerChange.
    void StackLayer(TBitmapLayer *layer, Restack how);
    // Hides a contact-field text instead of deleting it: the side stops showing its field (TxtEnable),
    // announced as LayerProperties with the text's tag, so the contact fields' boxes can follow.
    // asLayerChange. False for any other object.
    bool HideContactText(TBitmapLayer *layer);
    // Changes a picture's settings with `edit` and rebuilds its bitmap from its file (crop, flips, grey
    // levels); asLayerChange.
    void ChangePicture(TPicturesLayer *layer, const std::function<void(TPicturesLayer &)> &edit);
    // Keeps the picture's aspect ratio while it is resized; turning it on fits the layer to the largest
    // rectangle of the picture's width-to-height ratio inside its location, centred. asLayerChange (the
    // card is modified); nothing when the setting already is so.
    void SetKeepAspect(TPicturesLayer *layer, bool keep);
    // Shows another file in the picture: a full path (catalogue empty) or a catalogue picture. The
    // rectangle keeps its left, top and width and takes the new picture's aspect ratio. False, changing
    // nothing, when the file cannot be read. asLayerChange.
    bool ReplacePicture(TPicturesLayer *layer, const QString &image, bool fromCatalogue = false,
                        const QString &catGroup = {});

    // Sides -------------------------------------------------------------------------------------------

    // Changes a page's background record and description, repaints it and records asSideChange with
    // the part: 0 the whole background, 1 the frame, 2 the margin (the page's texts follow a margin).
    void ChangeBackground(int page, int part, const std::function<void(TCardInfo &, TBCBackground &)> &edit);

    // Background tab: the margin ----------------------------------------------------------------------

    // Changes a page's margin with `edit` (which also writes the rest of the background panel) with
    // nothing selected: ChangeBackground with the part 2, which re-aligns the page's texts to the new
    // margin (AlignTextsToMargin); asSideChange 2, one record. Undo brings the texts back with the margin.
    void ChangeMargin(int page, const std::function<void(TCardInfo &, TBCBackground &)> &edit);
    // `ChangePole`: every text of the page by its horizontal alignment: centred at (canvas width - text
    // bitmap width) / 2, left at the margin, right at canvas width - margin - text bitmap width; free
    // texts stay. The margin is the page's own plus the bleed, in canvas pixels. Not recorded.
    void AlignTextsToMargin(int page);

    // Contact fields and the design dialog -----------------------------------------------------------

    // The contact-field text of a page for a contact id of either side (10..20, 1010..1020); null when
    // the side holds none.
    TTextLayer *ContactText(int page, int tag) const;
    // A contact field's value on a page: the text's OriginalText and the side's record take it, the
    // text is rendered again and kept at its fixed horizontal place; asLayerChange. False (nothing
    // changed, nothing recorded) when the side has no such text or already shows the value.
    bool SetContactText(int page, int tag, const QString &text);
    // Shows or hides a contact text together with the side's visibility flag of its id; recorded as
    // asSideFull with the page, whose undo brings the flag back as well. False when the side has no
    // such text or the text already is so. A text shown keeps its place when it is free inside the safe
    // area, else takes the first free place there.
    bool SetContactVisible(int page, int tag, bool visible);
    // Writes the eleven values (in the order of the contact fields) into the contact texts of a page
    // and its record, each rendered again at its fixed horizontal place. Not recorded: for a card being
    // built before its history starts.
    void UpdateVisData(int page, const QStringList &values);
    // The same as one step: asSideFull with the page (values from the database or the new-card wizard).
    void ApplyContactValues(int page, const QStringList &values);
    // Shows the contact texts of a page that its card kind shows and hides the others, with their
    // flags. Not recorded: for a new card.
    void SetVisKind(int page);
    // Copies every contact text's value into its side's record, so that what is saved is what is
    // shown (after a history step rebuilt texts).
    void SyncContactRecords();

    // Fonts and colours for the contact texts of a side: the company and person texts take the main
    // ones, the other contact texts the other ones; free texts are never touched.
    struct TDesignStyle
    {
        QString mainFont;
        QString otherFont;
        quint32 mainColor = 0xFFFF4242;  // TColor32
        quint32 otherColor = 0xFF6E6E6E; // TColor32
        quint32 background = 0xFFFFFF;   // TColor, for the one-colour fill
        bool applyFont = true;
        bool applyTextColor = true;
        bool applyBackground = false;
    };
    // Restyles the contact texts of a page in one step: fonts and colours as asked, every fill solid,
    // and with applyBackground the side filled with the one colour. asSideFull with the page.
    void ApplyDesign(int page, const TDesignStyle &style);

    // The editing grid of a page. It is no part of the design and is never recorded: it lies at the
    // bottom of the side, covers `area` (device pixels of the view showing it) and draws the lines asked
    // for. Returns the grid layer.
    TldGridLayer *ShowGrid(int page, int count, bool vertical, bool horizontal, QSizeF area);
    // Follows the view's scale.
    void SetGridArea(int page, QSizeF area);
    void RemoveGrid(int page);
    TldGridLayer *GridLayer(int page) const;

    // Card sides: creating, showing and deleting them --------------------------------------------------

    // What a new reverse side starts with.
    enum class ReverseStart
    {
        CopyOfFace,     // the face's background and every object
        BackgroundOnly, // the face's background, then the eleven contact texts
        Empty,          // a white background with the face's frame switch and margin, then the contact texts
    };
    // Makes the card two-sided and shows the reverse; asSideCreate 0. The reverse's contact texts take
    // the face's texts, else `contactTexts` (eleven, in the order of the contact fields). False, changing
    // nothing, when the card already has a reverse.
    bool CreateReverseSide(ReverseStart start, const QStringList &contactTexts = {});
    // Shows a page; with `record`, asSideChange 3. The card's modified mark stays as it was: looking at
    // the other side changes nothing. False when the page is already shown or does not exist.
    bool SwitchSide(int page, bool record = true);
    // Removes the reverse without asking and shows the face; asSideDelete 1.
    void DeleteCardBack();
    // Removes the face: the reverse's content becomes the one-sided card, its ids 1000 lower;
    // asSideDelete 0.
    void DeleteFace();
    // Copies the side of `srcPage` into `dst` with its background, contact-text flags, card kind and every
    // object (ids moved to the destination side); a catalogue picture whose file is gone is left out.
    // `dstCard` takes the source's background record. Nothing is recorded.
    void CopyBC(int srcPage, TPageBC &dst, TCardInfo &dstCard, bool dstReverse);

    // Brightness and contrast ------------------------------------------------------------------------

    // Changes a page's background with `edit` and repaints it without a record: a preview the user may
    // still take back. The preview ends with ChangeBackground (one record) or with the earlier values
    // written back the same way, which leaves the history as it was. With `context`, decoded pictures
    // are kept there between the repaints of one preview (its geometry follows the card's).
    void PreviewBackground(int page, const std::function<void(TBCBackground &)> &edit,
                           RenderContext *context = nullptr);

    // Pictures: cropping (crop window) ----------------------------------------------------------------

    // The picture's source as loaded, whole: no crop, no flips, no grey levels. Empty when it cannot be
    // read. The crop window shows it, so its pixels are those of CropRect.
    QImage UncroppedPicture(const TPicturesLayer *layer) const;
    // Crops a picture to `crop` (pixels of UncroppedPicture, clamped to it): IsCrop on, CropRect set, the
    // bitmap rebuilt, and the location made the largest rectangle of the crop's proportions inside the
    // square around its centre whose side is the location's larger extent. asLayerChange, one record.
    // False, changing nothing, for a layer without a picture or an empty crop.
    bool CropPicture(TPicturesLayer *layer, const QRect &crop);
    // Adds a picture of the logo catalogue ("Data/Logo/" + group + "/" + image in the program folder) as a
    // catalogue picture (IsCat, CatGroup, Image the file name), placed like a picture from a file; a vector
    // picture, whose own size means little (an icon says 24 pixels), is placed like a new logo.
    // asLayerCreate; nothing when the file cannot be read or the side has no free picture id.
    AddResult AddCataloguePicture(int page, const QString &group, const QString &image);
    // `FindPicLayer`: the topmost picture of a side, or none.
    TPicturesLayer *FindPicLayer(int page) const;
    // The side's logo: the picture with the first picture id (301, 1301 on the reverse), which the logo
    // commands give the logo they add and by which a saved card knows it; none without one. The user's own
    // pictures take the other picture ids (the first only when all the others are taken), so the logo
    // commands never touch them.
    TPicturesLayer *LogoLayer(int page) const;
    // The logo commands, on the logo only. From the catalogue (LogoType 3) or a file (LogoType 2): the
    // logo shows the new picture (asLayerChange), or without a logo one is added (asLayerCreate, id 301)
    // as large as fits in the square of 400 canvas pixels (at most the canvas's shorter side) around the
    // canvas's middle, keeping its proportions, at the square's top; one record holding the new LogoType.
    // False, the side unchanged, when the picture cannot be read or, without a logo, its id is taken.
    bool LogoFromCatalogue(int page, const QString &group, const QString &image);
    bool LogoFromFile(int page, const QString &fileName);
    // "Нет": LogoType 1 and the logo deleted (asLayerDelete, one record); the side's other pictures stay.
    // Nothing is recorded without a logo.
    void NoLogo(int page);

    // Templates and new cards: resizing the card ------------------------------------------------------

    // `ResizeCard`: gives the card the new size in millimetres and scales every object of both sides
    // with sx = new width / old width, sy = new height / old height (an old 0 counts as 1). A text,
    // shape or picture becomes the largest rectangle of its present proportions inside its scaled box,
    // centred in it; texts re-lay out and keep their horizontal alignment (left or right on the safe
    // margin, centred on the canvas), pinned shapes and pictures keep their pinned place. The bleed
    // stays unless `bleedMm` gives a new one (the resize dialog's "Выпуск под обрез"), which moves every
    // object by the change so that it keeps its place on the card. One history record
    // (asSideFullDouble) whose undo gives back the old size and bleed. Returns 1, or 9 changing nothing
    // when a canvas of that size cannot be created.
    int ResizeCard(double widthMm, double heightMm, std::optional<int> bleedMm = std::nullopt);
    static constexpr int kResizeDone = 1;
    static constexpr int kResizeNoCanvas = 9;
    // A template file (a one-side card) applied to a page: that side and its background are replaced, the
    // contact values stay; on a two-sided card the side keeps the card's size and bleed (the template giving only
    // the orientation). asSideFull with the page. False, changing and recording nothing, when the
    // file cannot be read or the page does not exist. Embedded pictures go to `tempFiles` when given.
    // A card kind 1 to 4 (the template browser's choice) is the side's kind, unless the template names
    // one; otherwise the side takes the face's kind.
    bool ApplyTemplate(int page, const QString &fileName, TTempManager *tempFiles = nullptr, int cardKind = 0);
    // A template that turns a two-sided card the other way applied to both sides: each side is replaced
    // by the template in its orientation, the card keeping its size and bleed. One record (asSideFullDouble). False, changing and
    // recording nothing, when the card has no reverse or the file cannot be read.
    // `cardKind` as for ApplyTemplate, for both sides.
    bool ApplyTemplateBothSides(const QString &fileName, TTempManager *tempFiles = nullptr, int cardKind = 0);

    // The new-card wizard's "Готовые шаблоны": a new one-sided card of the size (millimetres, either
    // orientation) and bleed the user chose, of the kind (1 to 4) with the contact values (eleven, in
    // the order of the contact fields; missing ones keep the card's), filled from the template, which
    // gives the design and the orientation only. A new history starts. False, the open card and its
    // history left as they were, when the file cannot be read.
    bool NewCardFromTemplate(const QString &fileName, QSizeF sizeMm, int bleedMm, int cardKind,
                             const QStringList &contactValues, TTempManager *tempFiles = nullptr);

    // Map: the map editor's picture on the card ---------------------------------------------------------

    // `AddBitmapToCard`: the map editor's picture becomes the face's map (id 2000) with the map's centre,
    // zoom and route. A face without a map gets a new one, placed like a picture (natural size, or fitted
    // into the middle 70 % of the canvas), free, keeping its aspect ratio, opaque; asLayerCreate. A face
    // holds one map: an existing one shows the new picture, keeps its left, top and width and takes the
    // picture's aspect ratio; asLayerChange. Nothing for an empty picture.
    AddResult AddOrReplaceMap(const QImage &bitmap, const TMapParams &params);

    // The page an object lies on, or -1.
    int PageOf(const TBitmapLayer *layer) const;

    // Sets the clock that decides whether nudges merge (milliseconds); tests step it by hand.
    void setClock(std::function<qint64()> clock) { mClock = std::move(clock); }

    static constexpr qint64 kNudgeMergeMs = 1000;

Q_SIGNALS:
    // One typed change per edit; views and panels refresh from it.
    void changed(const TCardChange &change);
    // Undo or redo became possible or impossible.
    void historyStateChanged(bool canUndo, bool canRedo);
    // A history step wants a page shown.
    void pageShowRequested(int page);
    // A history step is about to rebuild layers: nothing may stay selected.
    void deselectRequested();

private:
    class Recorder;

    // Runs a step of the history (undo, redo, back to the original) as a load that records nothing, then
    // tells the views the card changed.
    void LoadHistoryStep(const std::function<void()> &step);
    void Record(TActionSave action, int changed);
    void Emit(TCardChange::What what, int page, int tag);
    AddResult Insert(int page, std::unique_ptr<TBitmapLayer> layer, int minId, int maxId, int lastId);
    AddResult InsertAs(int page, std::unique_ptr<TBitmapLayer> layer, int id);
    // The id a new picture takes (the logo's own with `logo`), 0 when there is none.
    int FreePictureId(int page, bool logo) const;
    TPageBC *Side(int page) const;
    // The safe-margin line of a page in canvas pixels: that side's own margin plus the bleed. Every
    // command that places a pinned or aligned object on a side uses it.
    int SideMargin(int page) const;
    // Where a new object of `kind` goes on a page: `place` while no object of that kind starts there,
    // else the first free one of the steps down and right from it, inside the safe area, each axis
    // starting again at the safe line when the next step would leave it. `self` is not counted.
    QRectF NewObjectPlace(int page, const QRectF &place, TLayerKind kind,
                          const TBitmapLayer *self = nullptr) const;
    // A contact text about to be shown: where the template put it inside the safe area and clear of the
    // other objects it stays, else it goes to the first free place on the left margin line.
    void PlaceShownText(int page, TTextLayer &text);
    qint64 Now() const;
    void ConnectHistory();

    TCardDocument &mDoc;
    std::unique_ptr<Recorder> mRecorder;
    std::unique_ptr<THistoryManager> mHistory;
    QString mProgramFolder;
    int mShownPage = 0;
    bool mHistoryLoad = false;
    // A logo command is adding its picture: it takes the logo's id.
    bool mAddingLogo = false;

    int mGestureDepth = 0;
    // The record the gesture in progress owes: set by the changes made inside it.
    bool mPending = false;
    TActionSave mPendingAction = asLayerChange;
    int mPendingChanged = 0;

    // The last nudge, while further nudges of the same object join its record.
    int mNudgeTag = -1;
    int mNudgeRecord = 0; // the history step it wrote
    qint64 mNudgeTime = 0;
    std::function<qint64()> mClock;
    QElapsedTimer mElapsed;
};

} // namespace vellumo
