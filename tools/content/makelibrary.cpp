// SPDX-License-Identifier: GPL-3.0-or-later
//
// Builds the program's content library inside a program folder (normally the source tree's data/):
// texture tiles and background pictures with "Data/BGImages.dat", the colour schemes, the blank
// compositions of the new-card wizard and the templates of the four card kinds with their previews and
// "Data/Keywords.dat". Templates are written through the program's own card writer and their previews
// are drawn by reading the written file back, so a preview shows exactly what the template gives.
// Everything is deterministic: running it again gives the same files.
//
//   vellumo-make-library <program folder>
//   vellumo-make-library <program folder> --logo-sheet <png>   (only draws every logo into one picture)
//   vellumo-make-library --glyphs <font file> <folder> <name>=<hex code point>...
//       (writes each glyph's outline as an svg picture <folder>/<name>.svg; used by fetch_content.py)
//
// The fonts and logos it uses must already be in the folder (tools/content/fetch_content.py).

#include "pictures.h"

#include "card/carddocument.h"
#include "card/cardids.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/rendercontext.h"
#include "card/shapeslayer.h"
#include "card/textlayer.h"
#include "persist/cardschema.h"
#include "persist/cardwriter.h"
#include "persist/projectfile.h"
#include "persist/projectio.h"
#include "persist/projectmanager.h"
#include "pictures/pictureloader.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace vellumo;
using library::ContrastRatio;

namespace {

// Runs as a command-line generator. main picks a mode, settles gFolder and registers the fonts,
// then writes pictures, colour schemes, blanks and the four card kinds in that order, because
// layouts load texture files from disk and measure text with the registered fonts. For a template,
// a Category becomes a Design, a layout function draws that Design through a Builder into a new
// TCardDocument, and WriteTemplate saves the document and draws its preview from the saved file.
// Layouts are addressed by number and rotated by category position, so the order of the tables
// decides which design gets which file name. Step functions report failure by returning false,
// main turns that into exit code 1, and files written before the failure stay on disk.
QString gFolder; // program folder, ends with '/'

// Packs a colour with red in the lowest byte and blue in the third, the reverse of Argb below. The
// value #CD0074 becomes 0x7400CD. Card background and frame colours use this form, while layer
// fills and text use Argb, so the two must not be swapped.
TColor Win(const QColor &c)
{
    return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Packs a colour with alpha in the top byte, then red, green and blue. QColor's own alpha is
// ignored; opacity comes from the second argument, which defaults to opaque.
TColor32 Argb(const QColor &c, int alpha = 255)
{
    return (TColor32(alpha) << 24) | (TColor32(c.red()) << 16) | (TColor32(c.green()) << 8) |
           TColor32(c.blue());
}

// Hue is in degrees and wraps both ways, so callers may add offsets freely: 439 becomes 79 and -30
// becomes 330. Saturation and lightness use Qt's 0 to 255 scale and are clamped, since
// QColor::fromHsl rejects values outside its ranges.
QColor Hsl(int h, int s, int l)
{
    return QColor::fromHsl(((h % 360) + 360) % 360, std::clamp(s, 0, 255), std::clamp(l, 0, 255));
}

// Writes the lines as UTF-8 with a byte order mark and CRLF endings, the last line included. The
// folder must already exist. An empty list gives a file holding just the mark.
bool WriteUtf8Bom(const QString &path, const QStringList &lines)
{
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed run
    // leaves the previous data file as it was. A write error also makes commit() return false,
    // which is why the result of write() needs no check of its own.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    file.write(bytes);
    return file.commit();
}

// ---------------------------------------------------------------- the design material of a category

struct Palette
{
    QColor light;  // light background
    QColor accent; // headings, bands
    QColor dark;   // dark background / body text on light
    QColor muted;  // secondary text on light
};

// Derives a set of related colours from one hue, differing in saturation and lightness. The hue
// may be outside 0 to 359 because Hsl wraps it.
Palette MakePalette(int hue, int sat = 150)
{
    Palette p;
    p.light = Hsl(hue, 60, 248);
    p.accent = Hsl(hue, sat, 92);
    p.dark = Hsl(hue, 90, 38);
    p.muted = Hsl(hue, 25, 95);
    // Headings must read on the light background (WCAG AA, 4.5:1).
    for (int l = 92; ContrastRatio(p.accent, p.light) < 4.5 && l > 20; l -= 6)
        p.accent = Hsl(hue, sat, l);
    return p;
}

// One trade or theme with its sample texts and artwork. The logo list must not be empty, because
// layouts choose from it with an index modulo its size, and the same holds for backgrounds
// wherever PhotoCard is used. Textures may be empty: the layouts that use them fall back to
// another background.
struct Category
{
    // Names the output folder under the kind's root, forms part of the keys in Keywords.dat, and
    // is what Pick matches on. Renaming it moves the templates and drops the category from any
    // Pick list that still has the old name.
    QString folder;
    // The catalogue group handed to the picture layer, separate from the output folder so that
    // several categories can share one set of logos; Law, Lawyer and Gover all use "Gover".
    QString logoFolder;
    // Position matters: some layouts take the first logo, others the second or third, and LogoTop
    // picks by variant. With a single entry the modulo brings these choices back to index 0.
    QStringList logos;
    // Hue in degrees for the main palette; hue2 below gives the second palette, used for the strip
    // in Band, the heading and rule in BoldType and the far end of GradientCard.
    int hue;
    int hue2;
    QString headFont;
    QString bodyFont;
    QString company;
    QString slogan;
    QString person;
    QString job;
    // Search words separated by spaces, in Russian and English. WriteKind puts them after the '='
    // of a Keywords.dat line and adds words for the orientation.
    QString keywords;
    QStringList backgrounds; // picture names that suit the theme
    QStringList textures;
};

QString S(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The position of a row matters as well as its content: WriteKind chooses layout lists by index,
// so inserting or moving a row changes the designs of the rows after it and the order of
// Keywords.dat. Add a category at the end to leave existing templates unchanged. The 27 rows give
// 216 business cards, at six landscape and two portrait designs each.
std::vector<Category> BusinessCategories()
{
    // clang-format off
    return {
        {S(u"A-Simple"), S(u"Icons"), {S(u"ph-briefcase.svg"), S(u"ph-globe.svg"), S(u"ph-star.svg")}, 215, 200,
         S(u"PT Sans"), S(u"PT Sans"), S(u"ООО «Вектор»"), S(u"Надёжно и вовремя"), S(u"Иван Петров"), S(u"менеджер"),
         S(u"простая простой строгая деловая офис simple plain business office"), {S(u"paper-03"), S(u"gradient-01")}, {S(u"paper-03")}},
        {S(u"All"), S(u"Misc"), {S(u"ph-star.svg"), S(u"ph-diamond.svg"), S(u"ph-infinity.svg")}, 200, 20,
         S(u"Montserrat"), S(u"Open Sans"), S(u"Компания «Горизонт»"), S(u"Работаем для вас"), S(u"Анна Смирнова"), S(u"руководитель отдела"),
         S(u"универсальная универсальный любая компания universal company"), {S(u"geometric-01"), S(u"waves-01"), S(u"lowpoly-02")}, {S(u"pattern-02")}},
        {S(u"Auto"), S(u"Auto"), {S(u"ph-taxi.svg"), S(u"ph-car-profile.svg"), S(u"ph-steering-wheel.svg"), S(u"ph-truck.svg")}, 45, 0,
         S(u"Bebas Neue"), S(u"Roboto"), S(u"Такси «Быстрый путь»"), S(u"Круглосуточно по городу и области"), S(u"Сергей Волков"), S(u"водитель"),
         S(u"такси водитель автомобиль машина транспорт перевозки грузоперевозки автосервис taxi driver car auto transport"), {S(u"geometric-04"), S(u"lowpoly-04")}, {S(u"pattern-04")}},
        {S(u"Beauty"), S(u"Beauty"), {S(u"ph-hair-dryer.svg"), S(u"ph-sparkle.svg"), S(u"ph-flower-lotus.svg"), S(u"ph-scissors.svg")}, 330, 300,
         S(u"Playfair Display"), S(u"Montserrat"), S(u"Салон красоты «Лилия»"), S(u"Красота и уход"), S(u"Елена Соколова"), S(u"стилист-парикмахер"),
         S(u"красота салон стилист парикмахер маникюр косметолог beauty salon hair stylist"), {S(u"watercolour-06"), S(u"bokeh-02"), S(u"marble-05")}, {S(u"marble-05"), S(u"watercolour-01")}},
        {S(u"Computers"), S(u"0-Computers"), {S(u"ph-laptop.svg"), S(u"ph-code.svg"), S(u"ph-cpu.svg"), S(u"ph-cloud.svg")}, 210, 170,
         S(u"Fira Sans"), S(u"JetBrains Mono"), S(u"АйТи Сервис"), S(u"Ремонт и настройка компьютеров"), S(u"Дмитрий Козлов"), S(u"системный администратор"),
         S(u"компьютер программист IT айти сайт ремонт компьютеров сеть computer programmer developer"), {S(u"lowpoly-01"), S(u"bokeh-01"), S(u"geometric-06")}, {S(u"pattern-10")}},
        {S(u"Construction"), S(u"Construction"), {S(u"ph-hard-hat.svg"), S(u"ph-crane-tower.svg"), S(u"ph-paint-roller.svg"), S(u"ph-hammer.svg")}, 30, 210,
         S(u"Roboto Condensed"), S(u"Roboto"), S(u"СтройМастер"), S(u"Ремонт и отделка под ключ"), S(u"Алексей Морозов"), S(u"прораб"),
         S(u"стройка строительство ремонт отделка прораб строитель construction builder repair"), {S(u"geometric-04"), S(u"lowpoly-04")}, {S(u"wood-02"), S(u"pattern-03")}},
        {S(u"Design"), S(u"Decor"), {S(u"ph-sparkle.svg"), S(u"ph-diamond.svg"), S(u"ph-spiral.svg")}, 280, 20,
         S(u"Comfortaa"), S(u"Montserrat"), S(u"Студия «Палитра»"), S(u"Дизайн интерьеров и графика"), S(u"Мария Лебедева"), S(u"дизайнер"),
         S(u"дизайн дизайнер студия интерьер графика художник design designer studio art"), {S(u"watercolour-03"), S(u"lowpoly-03")}, {S(u"watercolour-03")}},
        {S(u"Doctor"), S(u"Medical"), {S(u"ph-stethoscope.svg"), S(u"hi-cardiology.svg"), S(u"ph-first-aid.svg")}, 190, 160,
         S(u"Nunito"), S(u"Nunito"), S(u"Медицинский центр «Здоровье»"), S(u"Приём по записи"), S(u"Ольга Кузнецова"), S(u"врач-терапевт"),
         S(u"врач доктор терапевт клиника приём медицина doctor physician clinic"), {S(u"waves-02"), S(u"gradient-08")}, {S(u"pattern-07")}},
        {S(u"Education"), S(u"Education"), {S(u"ph-graduation-cap.svg"), S(u"ph-books.svg"), S(u"ph-student.svg"), S(u"ph-chalkboard-teacher.svg")}, 220, 40,
         S(u"Vollkorn"), S(u"PT Sans"), S(u"Школа № 17"), S(u"Учимся с радостью"), S(u"Наталья Васильева"), S(u"учитель начальных классов"),
         S(u"школа учитель образование обучение курсы репетитор school teacher education tutor"), {S(u"paper-01"), S(u"geometric-01")}, {S(u"paper-02"), S(u"linen-01")}},
        {S(u"Finance and banking"), S(u"Gover"), {S(u"ph-bank.svg"), S(u"ph-handshake.svg"), S(u"ph-certificate.svg")}, 220, 45,
         S(u"EB Garamond"), S(u"PT Sans"), S(u"Финансовая группа «Капитал»"), S(u"Инвестиции и кредиты"), S(u"Павел Новиков"), S(u"финансовый консультант"),
         S(u"финансы банк бухгалтер кредит инвестиции страхование finance bank accountant"), {S(u"marble-03"), S(u"gradient-05")}, {S(u"marble-01")}},
        {S(u"Flowers"), S(u"Flowers"), {S(u"ph-flower-tulip.svg"), S(u"ph-flower.svg"), S(u"ph-leaf.svg"), S(u"tf-flower.svg")}, 340, 120,
         S(u"Miama Nueva"), S(u"Montserrat"), S(u"Цветочная лавка «Флора»"), S(u"Букеты и оформление праздников"), S(u"Виктория Романова"), S(u"флорист"),
         S(u"цветы флорист букеты цветочный магазин розы праздник flowers florist bouquet flower shop"), {S(u"watercolour-01"), S(u"bokeh-04"), S(u"watercolour-06")}, {S(u"watercolour-01"), S(u"paper-05")}},
        {S(u"Foods"), S(u"Foods"), {S(u"ph-coffee.svg"), S(u"ph-chef-hat.svg"), S(u"ph-pizza.svg"), S(u"ph-cake.svg")}, 25, 90,
         S(u"Yanone Kaffeesatz"), S(u"Open Sans"), S(u"Кафе «Тёплый дом»"), S(u"Домашняя кухня и выпечка"), S(u"Андрей Фёдоров"), S(u"шеф-повар"),
         S(u"кафе ресторан еда повар кулинария кофейня доставка пицца food cafe restaurant chef coffee"), {S(u"paper-02"), S(u"bokeh-03")}, {S(u"wood-01"), S(u"wood-03")}},
        {S(u"Gover"), S(u"Gover"), {S(u"ph-bank.svg"), S(u"ph-seal-check.svg"), S(u"ph-flag.svg"), S(u"ph-shield-star.svg")}, 225, 0,
         S(u"PT Serif"), S(u"PT Sans"), S(u"Администрация района"), S(u"Отдел по работе с обращениями"), S(u"Михаил Орлов"), S(u"начальник отдела"),
         S(u"государство администрация госслужба чиновник министерство government administration"), {S(u"paper-03"), S(u"geometric-07")}, {S(u"linen-02")}},
        {S(u"Law"), S(u"Gover"), {S(u"ph-scales.svg"), S(u"ph-gavel.svg"), S(u"hi-justice.svg")}, 25, 215,
         S(u"Old Standard TT"), S(u"PT Serif"), S(u"Коллегия «Право и закон»"), S(u"Правовая защита бизнеса"), S(u"Игорь Захаров"), S(u"управляющий партнёр"),
         S(u"закон право юрист адвокат нотариус суд law legal court"), {S(u"marble-02"), S(u"paper-02")}, {S(u"marble-02"), S(u"paper-07")}},
        {S(u"Lawyer"), S(u"Gover"), {S(u"ph-scales.svg"), S(u"ph-gavel.svg"), S(u"ph-scroll.svg")}, 215, 40,
         S(u"PT Serif"), S(u"PT Sans"), S(u"Адвокатский кабинет"), S(u"Защита в суде и консультации"), S(u"Татьяна Белова"), S(u"адвокат"),
         S(u"юрист адвокат юридические услуги консультация суд lawyer attorney legal advice"), {S(u"marble-06"), S(u"paper-03")}, {S(u"paper-03")}},
        {S(u"Medical"), S(u"Medical"), {S(u"hi-hospital.svg"), S(u"ph-heartbeat.svg"), S(u"ph-tooth.svg"), S(u"hi-pharmacy.svg")}, 175, 200,
         S(u"Nunito"), S(u"Open Sans"), S(u"Клиника «Медлайн»"), S(u"Забота о здоровье всей семьи"), S(u"Светлана Попова"), S(u"главный врач"),
         S(u"медицина клиника больница стоматология аптека здоровье medical clinic hospital dentist pharmacy"), {S(u"waves-02"), S(u"gradient-08")}, {S(u"pattern-07")}},
        {S(u"Photo"), S(u"Photo"), {S(u"ph-camera.svg"), S(u"ph-aperture.svg"), S(u"ph-film-strip.svg")}, 0, 40,
         S(u"Montserrat"), S(u"Montserrat"), S(u"Фотостудия «Кадр»"), S(u"Портреты, свадьбы, репортаж"), S(u"Кирилл Антонов"), S(u"фотограф"),
         S(u"фото фотограф фотостудия видеосъёмка свадьба photo photographer studio wedding"), {S(u"bokeh-01"), S(u"bokeh-05")}, {S(u"linen-04")}},
        {S(u"Psychologist"), S(u"Misc"), {S(u"ph-heart.svg"), S(u"ph-peace.svg"), S(u"ph-sun.svg")}, 160, 30,
         S(u"Comfortaa"), S(u"Nunito"), S(u"Центр психологической помощи"), S(u"Поговорим о важном"), S(u"Ирина Максимова"), S(u"психолог"),
         S(u"психолог психотерапевт консультация семья помощь psychologist therapist counselling"), {S(u"watercolour-02"), S(u"gradient-04")}, {S(u"watercolour-02")}},
        {S(u"Realty"), S(u"Realty"), {S(u"ph-house-line.svg"), S(u"ph-buildings.svg"), S(u"ph-key.svg"), S(u"ph-building-apartment.svg")}, 150, 210,
         S(u"Montserrat"), S(u"Roboto"), S(u"Агентство «Новый дом»"), S(u"Покупка, продажа, аренда"), S(u"Роман Егоров"), S(u"риелтор"),
         S(u"недвижимость риелтор квартира дом аренда агентство realty real estate realtor apartment"), {S(u"geometric-03"), S(u"lowpoly-02")}, {S(u"pattern-06")}},
        {S(u"Sport"), S(u"Sport"), {S(u"ph-barbell.svg"), S(u"ph-soccer-ball.svg"), S(u"ph-person-simple-run.svg"), S(u"ph-trophy.svg")}, 10, 220,
         S(u"Bebas Neue"), S(u"Roboto"), S(u"Фитнес-клуб «Энергия»"), S(u"Сила, здоровье, результат"), S(u"Максим Степанов"), S(u"персональный тренер"),
         S(u"спорт фитнес тренер спортзал секция sport fitness trainer gym coach"), {S(u"lowpoly-05"), S(u"geometric-02")}, {S(u"pattern-04")}},
        {S(u"Technic"), S(u"Technic"), {S(u"ph-wrench.svg"), S(u"ph-gear-six.svg"), S(u"ph-lightning.svg"), S(u"ph-television.svg")}, 205, 30,
         S(u"Play"), S(u"Roboto"), S(u"Сервисный центр «Техно»"), S(u"Ремонт бытовой техники"), S(u"Николай Зайцев"), S(u"инженер"),
         S(u"техника ремонт сервис мастер электрик инженер appliance repair service engineer"), {S(u"geometric-06"), S(u"lowpoly-06")}, {S(u"pattern-10"), S(u"linen-04")}},
        {S(u"Tourism"), S(u"Tourism"), {S(u"ph-airplane-takeoff.svg"), S(u"ph-island.svg"), S(u"ph-compass.svg"), S(u"ph-mountains.svg")}, 190, 40,
         S(u"Comfortaa"), S(u"Open Sans"), S(u"Турагентство «Путешествие»"), S(u"Отдых в любой точке мира"), S(u"Юлия Никитина"), S(u"менеджер по туризму"),
         S(u"туризм путешествия турагентство отдых отель travel tourism agency holiday"), {S(u"waves-01"), S(u"gradient-08"), S(u"bokeh-07")}, {S(u"waves-01")}},
        {S(u"Baby"), S(u"Baby"), {S(u"ph-baby.svg"), S(u"ph-baby-carriage.svg"), S(u"ph-balloon.svg"), S(u"ph-lego-smiley.svg")}, 45, 200,
         S(u"Comfortaa"), S(u"Nunito"), S(u"Детский центр «Солнышко»"), S(u"Развитие и игры для малышей"), S(u"Анастасия Ковалёва"), S(u"воспитатель"),
         S(u"детский дети детский сад развитие игрушки няня baby kids children kindergarten"), {S(u"watercolour-04"), S(u"bokeh-06")}, {S(u"watercolour-04"), S(u"pattern-05")}},
        {S(u"Entertainment"), S(u"Entertainment"), {S(u"ph-music-notes.svg"), S(u"ph-microphone-stage.svg"), S(u"ph-confetti.svg"), S(u"ph-game-controller.svg")}, 285, 330,
         S(u"Le Murmure"), S(u"Montserrat"), S(u"Праздничное агентство «Фейерверк»"), S(u"Ведущие, музыка, шоу"), S(u"Артём Соловьёв"), S(u"ведущий"),
         S(u"развлечения праздник ведущий музыка диджей шоу клуб entertainment party music dj show"), {S(u"bokeh-05"), S(u"lowpoly-03")}, {S(u"pattern-08")}},
        {S(u"Clothing"), S(u"Clothing"), {S(u"ph-t-shirt.svg"), S(u"ph-coat-hanger.svg"), S(u"ph-dress.svg"), S(u"ph-sneaker.svg")}, 350, 30,
         S(u"Playfair Display"), S(u"Montserrat"), S(u"Ателье «Стиль»"), S(u"Пошив и ремонт одежды"), S(u"Галина Морозова"), S(u"портной"),
         S(u"одежда обувь ателье магазин портной мода clothing fashion tailor shoes boutique"), {S(u"linen-03"), S(u"marble-05")}, {S(u"linen-03"), S(u"linen-05")}},
        {S(u"Themed"), S(u"Decor"), {S(u"ph-crown.svg"), S(u"ph-feather.svg"), S(u"ph-flower-lotus.svg")}, 40, 340,
         S(u"Forum"), S(u"PT Serif"), S(u"Мастерская «Ремесло»"), S(u"Вещи ручной работы"), S(u"Ксения Андреева"), S(u"мастер"),
         S(u"тематические ручная работа мастерская подарки хобби handmade crafts gifts"), {S(u"paper-02"), S(u"watercolour-05")}, {S(u"paper-07"), S(u"wood-03")}},
        {S(u"Y-Misc"), S(u"Misc"), {S(u"ph-anchor.svg"), S(u"ph-key.svg"), S(u"ph-sun.svg"), S(u"ph-tag.svg")}, 260, 30,
         S(u"Cuprum"), S(u"Open Sans"), S(u"Мастер на час"), S(u"Любые бытовые задачи"), S(u"Виталий Громов"), S(u"мастер"),
         S(u"разное услуги мастер частный частник misc services handyman"), {S(u"gradient-03"), S(u"geometric-05")}, {S(u"pattern-01")}},
    };
    // clang-format on
}

// Sample contact values shared by the layouts. Some landscape layouts join several of them into
// one text element, so a single field may hold a phone number and an e-mail address together.
const QString kPhone1 = QStringLiteral("+7 (495) 123-45-67");
const QString kPhone2 = QStringLiteral("+7 (916) 765-43-21");
const QString kEmail = QStringLiteral("info@vash-sait.ru");
const QString kSite = QStringLiteral("www.vash-sait.ru");

QString Address()
{
    return S(u"г. Москва, ул. Садовая, д. 12, офис 4");
}

// ---------------------------------------------------------------- building a side

class Builder
{
public:
    // Reads the canvas size once, so the document must already have its final size; WriteTemplate
    // calls NewBlankCard before it creates the builder. The reference is kept, so the document
    // must outlive the builder.
    Builder(TCardDocument &doc) : mDoc(doc)
    {
        const QSize canvas = doc.Imaga().CanvasSize();
        W = canvas.width();
        H = canvas.height();
        u = std::min(W, H) / 100.0;
    }

    // Canvas width and height, and u, one hundredth of the shorter side. Layouts measure in u so
    // that one design works at different sizes and in both orientations. On a canvas of 900 by
    // 500, u is 5, a type size of 8 asks for a height of 40 and Inset() is 45.
    double W, H, u;
    // Collects the contact texts exactly as the layout placed them, joined strings and capitals
    // included. WriteTemplate passes them to the preview so that it shows the design's own
    // wording.
    TCardInfo contacts;

    // The background is recorded in two places, the card info and the page's background object,
    // and both must agree. The other background methods follow the same pattern, each setting the
    // fill mode along with the values that mode needs. The last background call decides the mode.
    void Solid(const QColor &c)
    {
        TCardInfo &card = mDoc.CardA();
        card.BGType = bgSolid;
        card.BGColor1 = Win(c);
        mDoc.Imaga().Background().FillMode = bgSolid;
        mDoc.Imaga().Background().Color = card.BGColor1;
    }
    // Stores the style number unchanged in both records. The callers derive it from the design's
    // variant, so neighbouring templates with the same layout can differ in how the two colours
    // blend.
    void TwoColors(const QColor &a, const QColor &b, int style)
    {
        TCardInfo &card = mDoc.CardA();
        card.BGType = bgTwoColors;
        card.BGColor1 = Win(a);
        card.BGColor2 = Win(b);
        card.BGStyle = style;
        TBCBackground &bg = mDoc.Imaga().Background();
        bg.FillMode = bgTwoColors;
        bg.Color1 = card.BGColor1;
        bg.Color2 = card.BGColor2;
        bg.ColorFillStyle = style;
    }
    // Takes a bare name such as "bokeh-01" and stores a path that starts at \Data, with
    // backslashes and the .jpg ending. The path contains no program folder, so the template does
    // not depend on where the library was built. Whether the file exists is not checked here.
    void Picture(const QString &name)
    {
        TCardInfo &card = mDoc.CardA();
        card.BGType = bgPictureIn;
        card.BGPictureTemplate = QStringLiteral("\\Data\\Images\\Pictures\\") + name + u".jpg";
        mDoc.Imaga().Background().FillMode = bgPictureIn;
        mDoc.Imaga().Background().PictureTemplate = card.BGPictureTemplate;
    }
    // Works as Picture does, but points into the Textures folder and fills a different pair of
    // fields. The caller decides beforehand with IsLightTexture whether dark type will read on it.
    void Texture(const QString &name)
    {
        TCardInfo &card = mDoc.CardA();
        card.BGType = bgTexture;
        card.BGPictureTexture = QStringLiteral("\\Data\\Images\\Textures\\") + name + u".jpg";
        mDoc.Imaga().Background().FillMode = bgTexture;
        mDoc.Imaga().Background().PictureTexture = card.BGPictureTexture;
    }
    // The frame is held in the card info alone, not as a layer, so it uses up no rectangle tag.
    // Its thickness is a whole number and does not scale with u.
    void Frame(const QColor &c, int mm)
    {
        mDoc.CardA().UseFrame = true;
        mDoc.CardA().FrameColor = Win(c);
        mDoc.CardA().FrameSize = mm;
    }

    // Position, size and radius are in canvas units, so callers multiply by u themselves. Layouts
    // create a panel before the logo or text that stands on it, and this order must be kept so
    // that the panel does not cover them.
    void Rect(double x, double y, double w, double h, const QColor &c, int alpha = 255, double radius = 0)
    {
        auto *r = mDoc.Imaga().Layers().Create<TShapesRectangle>();
        // The counter gives each rectangle of the card its own tag, counted up from the first
        // rectangle id. Tags therefore follow the order of the calls, and a new call placed
        // earlier in a layout shifts the tags after it.
        r->setTag(CardIds::kRectangleFirst + mRects++);
        r->setFillType(ftSolid);
        r->setFillColor(Argb(c));
        r->setOutline(false);
        if (radius > 0) {
            r->setRounded(true);
            r->setRadius(radius);
        }
        // Transparency is set on the layer while the fill colour itself stays opaque, so it is
        // applied once and not twice. Opaque shapes keep the layer's default.
        if (alpha != 255)
            r->setOpacity(alpha);
        r->setLocation(QRectF(x, y, w, h));
    }
    // Takes a centre and a radius and turns them into the bounding square: centre (180, 180) with
    // radius 80 gives a square from (100, 100) with sides of 160. Ovals have a tag counter of
    // their own.
    void Oval(double cx, double cy, double r, const QColor &c, int alpha = 255)
    {
        auto *o = mDoc.Imaga().Layers().Create<TShapesOval>();
        o->setTag(CardIds::kOvalFirst + mOvals++);
        o->setFillType(ftSolid);
        o->setFillColor(Argb(c));
        o->setOutline(false);
        o->setCircle(true);
        if (alpha != 255)
            o->setOpacity(alpha);
        o->setLocation(QRectF(cx - r, cy - r, 2 * r, 2 * r));
    }
    // A rule is a thin rectangle, so it uses a rectangle tag. y is its top edge, and the thickness
    // grows downwards.
    void Line(double x, double y, double w, const QColor &c, double thick) { Rect(x, y, w, thick, c); }
    // x and y are the top left corner of a square box with the given side, not its centre, so
    // callers that centre a logo subtract half the size. The logo is identified by catalogue group
    // and file name, and its aspect ratio is kept inside the box.
    void Logo(const QString &group, const QString &name, double x, double y, double size)
    {
        auto *p = mDoc.Imaga().Layers().Create<TPicturesLayer>();
        p->setTag(CardIds::kPictureFirst + mPictures++);
        p->IsCat = true;
        p->CatGroup = group;
        p->Image = name;
        p->AspectProp = true;
        p->setLocation(QRectF(x, y, size, size));
        // Comes last because the bitmap is made from the group, the name and the box set above.
        // The program folder is passed in as the place to find the catalogue.
        p->RebuildBitmap(TPictureSources{gFolder, {}});
    }

    // A one-line text: `x` is its left edge, centre or right edge by `align`; `maxWidth` shrinks the type
    // until the line fits. Returns the bottom edge.
    double Text(int tag, const QString &text, const QString &font, double size, const QColor &color,
                bool bold, TGR32_TextHAlign align, double x, double y, double maxWidth, bool italic = false)
    {
        // One layer is made per call, and its tag says which card field it is. `size` is in units
        // of u, while x, y and maxWidth are in canvas units. The text is measured after drawing
        // and only then moved to its final place, because the left edge of centred or
        // right-aligned text depends on the measured width.
        auto *layer = mDoc.Imaga().Layers().Create<TTextLayer>();
        layer->setTag(tag);
        layer->setOriginalText(text);
        // ContactText gives the slot belonging to a contact tag, or null for a tag that has none.
        // Calling Text twice with the same tag would leave the later text in the slot.
        if (QString *value = contacts.ContactText(tag))
            *value = text;
        TGR32_Text &t = layer->Text();
        t.setFontName(font);
        TFontStyles style;
        if (bold)
            style |= fsBold;
        if (italic)
            style |= fsItalic;
        t.setFontStyle(style);
        t.setFillMode(tfmSolid);
        t.setFillSolid(Argb(color));
        t.setCoreHAlign(align);
        // The page alignment is set just when x lies within 2 canvas units of the margin or the
        // page centre, so that it describes a real alignment to the page. Text beside a logo, or
        // centred in a side panel, gets taNone. With u at 5, text at Minimal's wider margin is 10
        // units off and gets taNone too.
        const bool nearLeft = align == tahLeft && std::abs(x - Inset()) < 2;
        const bool nearRight = align == tahRight && std::abs(x - (W - Inset())) < 2;
        layer->setPageTextAlign(nearLeft                                        ? taLeft
                                : nearRight                                     ? taRight
                                : align == tahCenter && std::abs(x - W / 2) < 2 ? taCenter
                                                                                : taNone);
        double height = size * u;
        // Each try draws at the current height and measures the result. If the line is too wide,
        // the height shrinks in proportion with 2 percent to spare: a width of 200 against a limit
        // of 150 gives the factor 0.75 * 0.98 = 0.735. One step never goes below 0.6 * 0.98 =
        // 0.588, so an odd measurement cannot collapse the type. After eight tries the last
        // measured size stays, even if it is still wider than the limit.
        for (int tries = 0; tries < 8; ++tries) {
            t.setFontHeight(height);
            // The box is reset to one unit before each measurement, so the width read afterwards
            // comes from RepaintText and not from the previous, larger try.
            layer->setLocation(QRectF(0, y, 1, 1));
            layer->RepaintText();
            if (layer->Location().width() <= maxWidth)
                break;
            height *= std::max(0.6, maxWidth / layer->Location().width()) * 0.98;
        }
        const QSizeF s = layer->Location().size();
        // Turns the anchor into a left edge. For right alignment with x at 855 and a width of 100,
        // the box starts at 755; for centred text with x at 450 it starts at 400. The measured
        // size is kept when the box is moved.
        const double left = align == tahLeft ? x : align == tahRight ? x - s.width() : x - s.width() / 2;
        layer->setLocation(QRectF(QPointF(left, y), s));
        // Since the height may have shrunk in the loop, layouts stack the next text from this
        // value and not from the size they asked for.
        return y + s.height();
    }

    // The common outer margin. Text also compares x with it to recognise text that stands at the
    // page margin, so a layout should take its margin from here if its texts are to count as
    // page-aligned.
    double Inset() const { return 9 * u; }

private:
    TCardDocument &mDoc;
    // This and the two counters below are offsets into the tag ranges of the three kinds of
    // element. They start at zero with each builder, so tags are unique within one card and repeat
    // from card to card.
    int mRects = 0;
    int mOvals = 0;
    int mPictures = 0;
};

// Everything a layout needs for one card: the category, its colours, the texts and the variant.
// `portrait` must match the size given to WriteTemplate, because layouts place things by this flag
// and do not compare width with height.
struct Design
{
    // Not owned. The Category must live until the layout has run; the callers keep it in a vector
    // or a local variable for that time.
    const Category *cat;
    // pal comes from the category's main hue and pal2 from its second one. WriteBlanks replaces
    // both with greys after MakeDesign has filled them.
    Palette pal;
    Palette pal2;
    // The running number of the template within its category, or a small fixed number for blanks.
    // Layouts use its remainder to vary background, logo or gradient style, so equal layouts do
    // not look alike in different places.
    int variant;
    bool portrait;
    QString company, slogan, person, job;
    bool withSecondPhone = true;
};

// Contact lines stacked from `y`: phone, second phone, e-mail, site, address.
double Contacts(Builder &b, const Design &d, double x, double y, TGR32_TextHAlign align, const QColor &c,
                double maxW, double size = 5.0, bool address = true)
{
    const QString font = d.cat->bodyFont;
    // Lines advance by a fixed step, not by the height Text returns, so a long address that had to
    // shrink does not disturb the spacing. At size 4.4 and u at 5 the step is 34.1. The layouts
    // rely on this fixed step to place the block from the bottom edge.
    const double step = size * 1.55 * b.u;
    b.Text(CardIds::kPhone1, kPhone1, font, size, c, false, align, x, y, maxW);
    y += step;
    if (d.withSecondPhone) {
        b.Text(CardIds::kPhone2, kPhone2, font, size, c, false, align, x, y, maxW);
        y += step;
    }
    b.Text(CardIds::kEmail, kEmail, font, size, c, false, align, x, y, maxW);
    y += step;
    b.Text(CardIds::kSite, kSite, font, size, c, false, align, x, y, maxW);
    y += step;
    if (address) {
        b.Text(CardIds::kAddress, Address(), font, size, c, false, align, x, y, maxW);
        y += step;
    }
    // The position just below the last line's step, which is the starting y plus ContactsHeight
    // for the same arguments.
    return y;
}

// Must count the same lines with the same factor as Contacts, and callers must pass the same size
// and address flag to both, or the block will miss the bottom margin. With a second phone and the
// address there are five lines: size 4.4 and u at 5 give 170.5.
double ContactsHeight(const Design &d, double u, double size = 5.0, bool address = true)
{
    return size * 1.55 * u * ((d.withSecondPhone ? 4 : 3) + (address ? 1 : 0));
}

// Whether dark type reads on a texture: its average grey level is light.
bool IsLightTexture(const QString &name)
{
    // Reads the jpg from the library folder, so the textures have to be written before the
    // templates. A missing or unreadable file counts as not light, which sends the caller to its
    // plain or fallback background.
    const QImage img(gFolder + u"Data/Images/Textures/" + name + u".jpg");
    if (img.isNull())
        return false;
    // Smooth scaling to 16 by 16 averages the whole picture into 256 samples, so the test is cheap
    // and a few dark veins in a light marble do not decide it.
    const QImage small = img.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int sum = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            sum += qGray(small.pixel(x, y));
    // The integer average must be at least 171 to count as light; 170.9 is cut down to 170 and
    // fails.
    return sum / 256 > 170;
}

const QColor kInk(0x22, 0x22, 0x26);
const QColor kGrey(0x5A, 0x5E, 0x66);

// ---------------------------------------------------------------- layout families

void Classic(Builder &b, const Design &d) // left-aligned, logo at the top left, accent rule
{
    const Category &c = *d.cat;
    // Odd variants try the first texture, even ones take the plain light colour. Type here is dark
    // or in the accent colour, so a dark or missing texture also leads to the plain colour.
    if (d.variant % 2 && IsLightTexture(c.textures.value(0)))
        b.Texture(c.textures.value(0));
    else
        b.Solid(d.pal.light);
    const double in = b.Inset();
    const double logo = 18 * b.u;
    b.Logo(c.logoFolder, c.logos.value(0), in, in, logo);
    // Company and slogan start to the right of the logo and may use the width up to the right
    // margin. This x is not the page margin, so Text records no page alignment for them.
    const double tx = in + logo + 4 * b.u;
    double y = b.Text(CardIds::kCompany, d.company, c.headFont, 8.5, d.pal.accent, true, tahLeft, tx, in,
                      b.W - tx - in);
    y = b.Text(CardIds::kSlogan, d.slogan, c.bodyFont, 4.6, kGrey, false, tahLeft, tx, y + 0.5 * b.u,
               b.W - tx - in, true);
    // The rule lies below whichever ends lower, the logo or the slogan, so a company name that
    // shrank does not pull the rule up through the logo.
    const double ruleY = std::max(in + logo, y) + 3 * b.u;
    b.Line(in, ruleY, b.W - 2 * in, d.pal.accent, 0.6 * b.u);
    if (d.portrait) {
        y = b.Text(CardIds::kPerson, d.person, c.headFont, 8, kInk, true, tahLeft, in, ruleY + 4 * b.u,
                   b.W - 2 * in);
        b.Text(CardIds::kJob, d.job, c.bodyFont, 5, d.pal.accent, false, tahLeft, in, y + 1.2 * b.u,
               b.W - 2 * in);
        Contacts(b, d, in, b.H - in - ContactsHeight(d, b.u, 4.6), tahLeft, kInk, b.W - 2 * in, 4.6);
    } else {
        // The person under the rule on the left, the contacts in a column on the right.
        y = b.Text(CardIds::kPerson, d.person, c.headFont, 8, kInk, true, tahLeft, in, ruleY + 4 * b.u,
                   b.W * 0.5 - in);
        b.Text(CardIds::kJob, d.job, c.bodyFont, 5, d.pal.accent, false, tahLeft, in, y + 1.2 * b.u,
               b.W * 0.5 - in);
        // The address is left out of this column because it stands alone at the bottom left, where
        // it has more room. With a width of 900 and a margin of 45 the left column ends at 450 and
        // the right one can start no earlier than 477, so the two do not meet.
        Contacts(b, d, b.W - in, b.H - in - ContactsHeight(d, b.u, 4.4, false), tahRight, kInk, b.W * 0.42,
                 4.4, false);
        b.Text(CardIds::kAddress, Address(), c.bodyFont, 4.2, kGrey, false, tahLeft, in, b.H - in - 4.2 * b.u,
               b.W * 0.5 - in);
    }
}

void Centred(Builder &b, const Design &d) // everything on the centre line
{
    const Category &c = *d.cat;
    b.Solid(d.variant % 2 ? Qt::white : d.pal.light);
    b.Frame(d.pal.accent, 1);
    const double in = b.Inset();
    const double logo = 16 * b.u;
    // The remainder picks the second logo where there is one and the first otherwise, which lets
    // the blank compositions use this layout with their single logo.
    b.Logo(c.logoFolder, c.logos.value(1 % c.logos.size()), b.W / 2 - logo / 2, in + 1 * b.u, logo);
    double y = b.Text(CardIds::kCompany, d.company, c.headFont, 8, d.pal.accent, true, tahCenter, b.W / 2,
                      in + logo + 3 * b.u, b.W - 2 * in);
    y = b.Text(CardIds::kPerson, d.person, c.bodyFont, 6.5, kInk, true, tahCenter, b.W / 2, y + 4 * b.u,
               b.W - 2 * in);
    b.Text(CardIds::kJob, d.job, c.bodyFont, 4.6, kGrey, false, tahCenter, b.W / 2, y + 1.2 * b.u,
           b.W - 2 * in);
    const double size = 4.4;
    const double line = size * 1.55 * b.u;
    // The top of the lowest line of text. The landscape branch puts one more line a step above it:
    // with a height of 500, a margin of 45 and a step of 34.1 the lines start at 386.8 and 420.9.
    const double bottom = b.H - in - line;
    if (d.portrait) {
        Contacts(b, d, b.W / 2, b.H - in - ContactsHeight(d, b.u, size, false), tahCenter, kInk, b.W - 2 * in,
                 size, false);
    } else {
        // A landscape card has too little height for a stack, so two fields share each line. The
        // joined text belongs to the first field's tag; e-mail and address get no element of their
        // own here, and WriteTemplate therefore stores them as disabled.
        b.Text(CardIds::kPhone1, kPhone1 + u"   " + kEmail, c.bodyFont, size, kInk, false, tahCenter, b.W / 2,
               bottom - line, b.W - 2 * in);
        b.Text(CardIds::kSite, kSite + u"   " + Address(), c.bodyFont, size, kInk, false, tahCenter, b.W / 2,
               bottom, b.W - 2 * in);
    }
}

void Split(Builder &b, const Design &d) // coloured panel with the company, white field with the person
{
    const Category &c = *d.cat;
    b.Solid(Qt::white);
    const double in = b.Inset();
    if (!d.portrait) {
        const double pw = b.W * 0.40;
        b.Rect(0, 0, pw, b.H, d.pal.dark);
        const double logo = 20 * b.u;
        // The disc's radius is 0.8 of the logo's side, more than the 0.707 needed to reach the
        // corners of the logo box, so the whole logo lies on white. For a side of 100 the radius
        // is 80 and the corners are about 71 from the centre.
        b.Oval(pw / 2, b.H * 0.36, logo * 0.8, Qt::white);
        b.Logo(c.logoFolder, c.logos.value(0), pw / 2 - logo / 2, b.H * 0.36 - logo / 2, logo);
        // Company and slogan sit at fixed fractions of the height and centre on the panel, not the
        // page. Their widths are limited to the panel less a margin on both sides, which keeps
        // white type from running out onto the white field.
        b.Text(CardIds::kCompany, d.company, c.headFont, 6.5, Qt::white, true, tahCenter, pw / 2, b.H * 0.62,
               pw - 2 * in);
        b.Text(CardIds::kSlogan, d.slogan, c.bodyFont, 4, d.pal.light, false, tahCenter, pw / 2, b.H * 0.75,
               pw - 2 * in);
        const double x = pw + 6 * b.u;
        double y = b.Text(CardIds::kPerson, d.person, c.headFont, 8, kInk, true, tahLeft, x, in + 2 * b.u,
                          b.W - x - in);
        y = b.Text(CardIds::kJob, d.job, c.bodyFont, 4.8, d.pal.accent, false, tahLeft, x, y + 1.2 * b.u,
                   b.W - x - in);
        Contacts(b, d, x, b.H - in - ContactsHeight(d, b.u, 4.4), tahLeft, kInk, b.W - x - in, 4.4);
    } else {
        // In portrait the panel moves to the top 42 percent and the texts centre on the page. The
        // slogan has no place here, so WriteTemplate disables it.
        const double ph = b.H * 0.42;
        b.Rect(0, 0, b.W, ph, d.pal.dark);
        const double logo = 22 * b.u;
        b.Oval(b.W / 2, ph * 0.42, logo * 0.8, Qt::white);
        b.Logo(c.logoFolder, c.logos.value(0), b.W / 2 - logo / 2, ph * 0.42 - logo / 2, logo);
        b.Text(CardIds::kCompany, d.company, c.headFont, 7, Qt::white, true, tahCenter, b.W / 2, ph * 0.78,
               b.W - 2 * in);
        double y = b.Text(CardIds::kPerson, d.person, c.headFont, 8, kInk, true, tahCenter, b.W / 2,
                          ph + 6 * b.u, b.W - 2 * in);
        b.Text(CardIds::kJob, d.job, c.bodyFont, 4.8, d.pal.accent, false, tahCenter, b.W / 2, y + 1.2 * b.u,
               b.W - 2 * in);
        Contacts(b, d, b.W / 2, b.H - in - ContactsHeight(d, b.u, 4.4), tahCenter, kInk, b.W - 2 * in, 4.4);
    }
}

void Band(Builder &b, const Design &d) // a band across the top with the company in white
{
    const Category &c = *d.cat;
    b.Solid(d.pal.light);
    const double in = b.Inset();
    const double bandH = d.portrait ? b.H * 0.24 : b.H * 0.34;
    b.Rect(0, 0, b.W, bandH, d.pal.accent);
    // A thin strip in the second hue marks the lower edge of the band. It starts where the band
    // ends, so the person's text below keeps a gap of 6u from the band and 4.8u from the strip.
    b.Rect(0, bandH, b.W, 1.2 * b.u, d.pal2.accent);
    const double logo = bandH * 0.52;
    b.Oval(b.W - in - logo / 2, bandH / 2, logo * 0.72, Qt::white);
    b.Logo(c.logoFolder, c.logos.value(2 % c.logos.size()), b.W - in - logo, bandH / 2 - logo / 2, logo);
    // Keeps company and slogan clear of the disc on the right. The disc reaches 1.22 logo sides in
    // from the right margin and the text stops at 1.6, which leaves 0.38 of a logo side between
    // them.
    const double tw = b.W - 2 * in - logo * 1.6;
    double y =
        b.Text(CardIds::kCompany, d.company, c.headFont, 7.5, Qt::white, true, tahLeft, in, bandH * 0.22, tw);
    b.Text(CardIds::kSlogan, d.slogan, c.bodyFont, 4.2, Qt::white, false, tahLeft, in, y + 0.5 * b.u, tw);
    y = b.Text(CardIds::kPerson, d.person, c.headFont, 7.5, kInk, true, tahLeft, in, bandH + 6 * b.u,
               b.W - 2 * in);
    b.Text(CardIds::kJob, d.job, c.bodyFont, 4.8, kGrey, false, tahLeft, in, y + 1.2 * b.u, b.W - 2 * in);
    Contacts(b, d, in, b.H - in - ContactsHeight(d, b.u, 4.4), tahLeft, kInk, b.W - 2 * in, 4.4);
}

void PhotoCard(Builder &b, const Design &d) // a ready background picture with a white card over it
{
    const Category &c = *d.cat;
    // The variant walks through the category's pictures; with three pictures, variant 4 takes the
    // second. The list must not be empty, because the index is taken modulo its size.
    b.Picture(c.backgrounds.value(d.variant % c.backgrounds.size()));
    const double in = b.Inset();
    if (!d.portrait) {
        const double x0 = b.W * 0.42;
        // The card keeps 0.7 of the margin free at the top, right and bottom, hence the height
        // less 1.4 margins. At opacity 235 of 255 a little of the picture shows through while dark
        // text still reads. Slogan and address have no place in this layout.
        b.Rect(x0, in * 0.7, b.W - x0 - in * 0.7, b.H - 1.4 * in, Qt::white, 235, 3 * b.u);
        const double x = x0 + 5 * b.u;
        const double tw = b.W - x - in - 2 * b.u;
        double y = b.Text(CardIds::kCompany, d.company, c.headFont, 7, d.pal.accent, true, tahLeft, x,
                          in + 3 * b.u, tw);
        y = b.Text(CardIds::kPerson, d.person, c.bodyFont, 6, kInk, true, tahLeft, x, y + 3 * b.u, tw);
        b.Text(CardIds::kJob, d.job, c.bodyFont, 4.4, kGrey, false, tahLeft, x, y + 1.2 * b.u, tw);
        // The block ends 2u above the inner margin, so it stays inside the card, whose own edge is
        // nearer the page edge. With a height of 500 and a margin of 45 the text ends at 445 and
        // the card at 468.5.
        Contacts(b, d, x, b.H - in - 2 * b.u - ContactsHeight(d, b.u, 4.2, false), tahLeft, kInk, tw, 4.2,
                 false);
        const double logo = 22 * b.u;
        b.Oval(x0 / 2, b.H / 2, logo * 0.8, Qt::white, 235);
        b.Logo(c.logoFolder, c.logos.value(0), x0 / 2 - logo / 2, b.H / 2 - logo / 2, logo);
    } else {
        const double y0 = b.H * 0.36;
        // In portrait the card fills the space under the top 36 percent of the page, and the logo
        // disc is centred in the strip of picture left above it.
        b.Rect(in * 0.7, y0, b.W - 1.4 * in, b.H - y0 - in * 0.7, Qt::white, 235, 3 * b.u);
        const double logo = 20 * b.u;
        b.Oval(b.W / 2, y0 / 2, logo * 0.8, Qt::white, 235);
        b.Logo(c.logoFolder, c.logos.value(0), b.W / 2 - logo / 2, y0 / 2 - logo / 2, logo);
        const double tw = b.W - 2 * in - 4 * b.u;
        double y = b.Text(CardIds::kCompany, d.company, c.headFont, 7, d.pal.accent, true, tahCenter, b.W / 2,
                          y0 + 4 * b.u, tw);
        y = b.Text(CardIds::kPerson, d.person, c.bodyFont, 6.5, kInk, true, tahCenter, b.W / 2, y + 4 * b.u,
                   tw);
        b.Text(CardIds::kJob, d.job, c.bodyFont, 4.4, kGrey, false, tahCenter, b.W / 2, y + 1.2 * b.u, tw);
        Contacts(b, d, b.W / 2, b.H - in - 2 * b.u - ContactsHeight(d, b.u, 4.3, false), tahCenter, kInk, tw,
                 4.3, false);
    }
}

void LogoTop(Builder &b, const Design &d) // a big logo above, the texts below in the middle
{
    const Category &c = *d.cat;
    // Both colours are very light, so dark type reads across the whole blend; the variant's parity
    // switches between two styles.
    b.TwoColors(Qt::white, d.pal.light, 5 + (d.variant % 2));
    const double in = b.Inset();
    const double logo = (d.portrait ? 30 : 22) * b.u;
    const double top = d.portrait ? b.H * 0.12 : in;
    b.Logo(c.logoFolder, c.logos.value(d.variant % c.logos.size()), b.W / 2 - logo / 2, top, logo);
    double y = b.Text(CardIds::kCompany, d.company, c.headFont, 8, d.pal.accent, true, tahCenter, b.W / 2,
                      top + logo + 3 * b.u, b.W - 2 * in);
    y = b.Text(CardIds::kSlogan, d.slogan, c.bodyFont, 4.4, kGrey, false, tahCenter, b.W / 2, y + 0.5 * b.u,
               b.W - 2 * in);
    if (d.portrait) {
        y = b.Text(CardIds::kPerson, d.person, c.bodyFont, 6.5, kInk, true, tahCenter, b.W / 2, y + 8 * b.u,
                   b.W - 2 * in);
        b.Text(CardIds::kJob, d.job, c.bodyFont, 4.6, kGrey, false, tahCenter, b.W / 2, y + 1.2 * b.u,
               b.W - 2 * in);
        Contacts(b, d, b.W / 2, b.H - in - ContactsHeight(d, b.u, 4.4, false), tahCenter, kInk, b.W - 2 * in,
                 4.4, false);
    } else {
        const double size = 4.4;
        const double line = size * 1.55 * b.u;
        // Name and job share one line under the person's tag, and the three contacts share one
        // under the first phone's tag. The fields without an element, the job among them, are
        // disabled when the template is written. Both lines are placed from the bottom edge,
        // independent of how far the slogan reaches.
        b.Text(CardIds::kPerson, d.person + u" · " + d.job, c.bodyFont, 5, kInk, true, tahCenter, b.W / 2,
               b.H - in - 2 * line - 1.5 * b.u, b.W - 2 * in);
        b.Text(CardIds::kPhone1, kPhone1 + u"   " + kEmail + u"   " + kSite, c.bodyFont, size, kInk, false,
               tahCenter, b.W / 2, b.H - in - line, b.W - 2 * in);
    }
}

void Minimal(Builder &b, const Design &d) // white, the name large, a thin rule, small contacts
{
    const Category &c = *d.cat;
    b.Solid(Qt::white);
    // The margin is 11u, a little wider than the common one. WriteBlanks also uses this layout for
    // a badge, so it must work with proportions other than the business card's.
    const double in = b.Inset() + 2 * b.u;
    double y =
        b.Text(CardIds::kPerson, d.person, c.headFont, 9.5, kInk, false, tahLeft, in, in, b.W - 2 * in);
    y = b.Text(CardIds::kJob, d.job, c.bodyFont, 4.8, d.pal.accent, false, tahLeft, in, y + 1.2 * b.u,
               b.W - 2 * in);
    b.Line(in, y + 3 * b.u, 16 * b.u, d.pal.accent, 0.5 * b.u);
    // Worked out once because the company line and the contact block are both placed from it. In
    // portrait the company stands 8u above the contacts; in landscape it is right-aligned level
    // with the first contact line.
    const double ch = ContactsHeight(d, b.u, 4.2);
    if (d.portrait) {
        b.Text(CardIds::kCompany, d.company, c.bodyFont, 5, kInk, true, tahLeft, in, b.H - in - ch - 8 * b.u,
               b.W - 2 * in);
        Contacts(b, d, in, b.H - in - ch, tahLeft, kGrey, b.W - 2 * in, 4.2);
    } else {
        const double logo = 12 * b.u;
        b.Logo(c.logoFolder, c.logos.value(0), b.W - in - logo, in, logo);
        b.Text(CardIds::kCompany, d.company, c.bodyFont, 4.8, kInk, true, tahRight, b.W - in, b.H - in - ch,
               b.W * 0.45 - in);
        Contacts(b, d, in, b.H - in - ch, tahLeft, kGrey, b.W * 0.5, 4.2);
    }
}

void BoldType(Builder &b, const Design &d) // a dark field with the company set large
{
    const Category &c = *d.cat;
    b.Solid(d.pal.dark);
    const double in = b.Inset();
    const QColor light = d.pal.light;
    // The heading takes a slight tint of the second hue. The check matters because pal2 comes from
    // another hue than the dark field; white is used if the pair falls below 4.5:1.
    QColor head = d.pal2.light.darker(105);
    if (ContrastRatio(head, d.pal.dark) < 4.5)
        head = Qt::white;
    // The capitals are part of the text itself, so the template and its preview hold the company
    // name in capitals. The slogan is not placed in this layout.
    double y = b.Text(CardIds::kCompany, d.company.toUpper(), c.headFont, d.portrait ? 8 : 10, head, true,
                      tahLeft, in, in, b.W - 2 * in);
    b.Line(in, y + 2 * b.u, b.W * 0.25, d.pal2.accent.lighter(150), 0.8 * b.u);
    y = b.Text(CardIds::kPerson, d.person, c.bodyFont, 6.5, Qt::white, true, tahLeft, in, y + 6 * b.u,
               b.W - 2 * in);
    b.Text(CardIds::kJob, d.job, c.bodyFont, 4.6, light, false, tahLeft, in, y + 1.2 * b.u, b.W - 2 * in);
    Contacts(b, d, in, b.H - in - ContactsHeight(d, b.u, 4.4), tahLeft, light, b.W - 2 * in, 4.4);
}

void GradientCard(Builder &b, const Design &d) // a two-colour gradient with white type
{
    const Category &c = *d.cat;
    // Both ends of the blend are dark colours, so white type reads over the full width. The
    // variant chooses among five consecutive styles: variant 1 gives 7, variant 5 gives 6 again.
    b.TwoColors(d.pal.dark, d.pal2.dark, 6 + (d.variant % 5));
    const double in = b.Inset();
    const double logo = 16 * b.u;
    b.Oval(in + logo / 2, in + logo / 2, logo * 0.72, Qt::white);
    // The picture is 0.7 of the logo square and is moved in by 0.15 on both axes, which centres it
    // on the disc drawn around the middle of that square.
    b.Logo(c.logoFolder, c.logos.value(1 % c.logos.size()), in + logo * 0.15, in + logo * 0.15, logo * 0.7);
    const double tx = in + logo + 4 * b.u;
    double y = b.Text(CardIds::kCompany, d.company, c.headFont, 7.5, Qt::white, true, tahLeft, tx,
                      in + 1 * b.u, b.W - tx - in);
    b.Text(CardIds::kSlogan, d.slogan, c.bodyFont, 4.2, Qt::white, false, tahLeft, tx, y + 0.3 * b.u,
           b.W - tx - in, true);
    const double ch = ContactsHeight(d, b.u, 4.4);
    if (d.portrait) {
        y = b.Text(CardIds::kPerson, d.person, c.bodyFont, 7, Qt::white, true, tahLeft, in,
                   in + logo + 12 * b.u, b.W - 2 * in);
        b.Text(CardIds::kJob, d.job, c.bodyFont, 4.6, Qt::white, false, tahLeft, in, y + 1.2 * b.u,
               b.W - 2 * in);
        Contacts(b, d, in, b.H - in - ch, tahLeft, Qt::white, b.W - 2 * in, 4.4);
    } else {
        // The person starts level with the first contact line, so the two columns share a top edge
        // that depends on the number of contact lines.
        y = b.Text(CardIds::kPerson, d.person, c.bodyFont, 7, Qt::white, true, tahRight, b.W - in,
                   b.H - in - ch, b.W * 0.5 - in);
        b.Text(CardIds::kJob, d.job, c.bodyFont, 4.6, Qt::white, false, tahRight, b.W - in, y + 1.2 * b.u,
               b.W * 0.5 - in);
        Contacts(b, d, in, b.H - in - ch, tahLeft, Qt::white, b.W * 0.48, 4.4);
    }
}

void TextureCard(Builder &b, const Design &d) // a texture with a framed label
{
    const Category &c = *d.cat;
    // Takes the second texture where the category has one, while Classic takes the first, so the
    // two layouts differ within one category. An empty list gives an empty name, which fails the
    // light test and leads to "paper-01".
    const QString texture = c.textures.value(c.textures.size() > 1 ? 1 : 0);
    if (IsLightTexture(texture))
        b.Texture(texture);
    else
        b.Texture(QStringLiteral("paper-01"));
    const double in = b.Inset();
    const double bw = b.W - 2 * in;
    const double top = d.portrait ? b.H * 0.2 : in;
    // The label covers the upper part and holds logo, company and slogan; the rest goes directly
    // on the texture in dark ink, which is why the texture has to be light. In landscape with a
    // height of 500 the label runs from 45 to 265 and the person's line starts at 285.
    const double bh = d.portrait ? b.H * 0.36 : b.H * 0.44;
    b.Rect(in, top, bw, bh, Qt::white, 225, 2 * b.u);
    const double logo = 13 * b.u;
    b.Logo(c.logoFolder, c.logos.value(0), b.W / 2 - logo / 2, top + 3 * b.u, logo);
    double y = b.Text(CardIds::kCompany, d.company, c.headFont, 7, d.pal.accent, true, tahCenter, b.W / 2,
                      top + logo + 4.5 * b.u, bw - 6 * b.u);
    b.Text(CardIds::kSlogan, d.slogan, c.bodyFont, 4, kGrey, false, tahCenter, b.W / 2, y + 0.3 * b.u,
           bw - 6 * b.u);
    y = b.Text(CardIds::kPerson, d.person + u", " + d.job, c.bodyFont, 5.2, kInk, true, tahCenter, b.W / 2,
               top + bh + 4 * b.u, bw);
    const double size = 4.4;
    if (d.portrait) {
        Contacts(b, d, b.W / 2, b.H - in - ContactsHeight(d, b.u, size, false), tahCenter, kInk, bw, size,
                 false);
        return;
    }
    const double line = size * 1.55 * b.u;
    // Landscape joins fields in pairs on two lines, as in Centred, with the first field of each
    // pair owning the text.
    b.Text(CardIds::kPhone1, kPhone1 + u"   " + kEmail, c.bodyFont, size, kInk, false, tahCenter, b.W / 2,
           b.H - in - 2 * line, bw);
    b.Text(CardIds::kSite, kSite + u"   " + Address(), c.bodyFont, size, kInk, false, tahCenter, b.W / 2,
           b.H - in - line, bw);
}

void Badge(Builder &b, const Design &d) // name badge: bands top and bottom, the name in the middle
{
    const Category &c = *d.cat;
    b.Solid(Qt::white);
    const double in = b.Inset();
    const double band = d.portrait ? b.H * 0.26 : b.H * 0.3;
    b.Rect(0, 0, b.W, band, d.pal.accent);
    const double logo = band * 0.6;
    b.Oval(d.portrait ? b.W / 2 : in + logo / 2, band / 2, logo * 0.7, Qt::white);
    b.Logo(c.logoFolder, c.logos.value(0), (d.portrait ? b.W / 2 : in + logo / 2) - logo / 2,
           band / 2 - logo / 2, logo);
    if (!d.portrait)
        b.Text(CardIds::kCompany, d.company, c.headFont, 6.5, Qt::white, true, tahLeft,
               in + 1.2 * logo + 3 * b.u, band / 2 - 4 * b.u, b.W - 2 * in - 1.2 * logo - 3 * b.u);
    double y = b.Text(CardIds::kPerson, d.person, c.headFont, d.portrait ? 11 : 10, kInk, true, tahCenter,
                      b.W / 2, band + (d.portrait ? 14 : 7) * b.u, b.W - 2 * in);
    b.Text(CardIds::kJob, d.job, c.bodyFont, 6, d.pal.accent, false, tahCenter, b.W / 2, y + 1.5 * b.u,
           b.W - 2 * in);
    // The foot band carries the company in portrait, where the top band holds just the logo, and
    // the site in landscape. Other contact fields get no element on a badge of this design.
    const double foot = d.portrait ? b.H * 0.12 : b.H * 0.16;
    b.Rect(0, b.H - foot, b.W, foot, d.pal.dark);
    if (d.portrait)
        b.Text(CardIds::kCompany, d.company, c.bodyFont, 5, Qt::white, true, tahCenter, b.W / 2,
               b.H - foot * 0.72, b.W - 2 * in);
    else
        b.Text(CardIds::kSite, kSite, c.bodyFont, 4.6, Qt::white, false, tahCenter, b.W / 2,
               b.H - foot * 0.78, b.W - 2 * in);
}

void BadgeStripe(Builder &b, const Design &d) // name badge: a coloured stripe along the edge, the name large
{
    const Category &c = *d.cat;
    b.Solid(d.pal.light);
    const double in = b.Inset();
    const double stripe = 7 * b.u;
    if (d.portrait)
        b.Rect(0, 0, b.W, stripe, d.pal.accent);
    else
        b.Rect(0, 0, stripe, b.H, d.pal.accent);
    // The content origin moves away from the stripe on the side where the stripe lies: down in
    // portrait, right in landscape. What follows uses x0 and top, so it needs no further test for
    // the stripe.
    const double x0 = d.portrait ? in : stripe + in;
    const double top = d.portrait ? stripe + in : in;
    const double logo = (d.portrait ? 24 : 18) * b.u;
    b.Logo(c.logoFolder, c.logos.value(1 % c.logos.size()), x0, top, logo);
    double y = b.Text(CardIds::kCompany, d.company, c.bodyFont, 5, d.pal.accent, true, tahLeft, x0,
                      top + logo + 3 * b.u, b.W - x0 - in);
    // The person's name is a contact field: one text, as large as the width allows.
    y = b.Text(CardIds::kPerson, d.person, c.headFont, d.portrait ? 11 : 10, kInk, true, tahLeft, x0,
               std::max(y + 4 * b.u, b.H * 0.5), b.W - x0 - in);
    b.Text(CardIds::kJob, d.job, c.bodyFont, 5.2, d.pal.accent, false, tahLeft, x0, y + 1.5 * b.u,
           b.W - x0 - in);
}

using Layout = void (*)(Builder &, const Design &);
// The numbers in main's lists are indexes into this table, counted from zero: 0 is Classic, 3 is
// Band, 9 is TextureCard. Reordering it would redraw existing templates under the same file names,
// so new layouts belong at the end. The badge layouts are absent because WriteKind chooses them
// directly.
const Layout kLayouts[] = {Classic, Centred, Split,    Band,         PhotoCard,
                           LogoTop, Minimal, BoldType, GradientCard, TextureCard};
constexpr int kLayoutCount = int(std::size(kLayouts));

// ---------------------------------------------------------------- writing

struct Written
{
    QString prgi;
    QString jpg;
};

bool WriteTemplate(const QString &baseName, double wMm, double hMm, int kind, const Design &d, Layout layout,
                   const TCardInfo *previewContacts = nullptr)
{
    // Builds the document in memory, writes the .prgi and then its .jpg next to it. The order is
    // fixed: size before the builder, layout before the check for absent fields, and file before
    // preview, since the preview reads that file. baseName has no ending, and sizes are in
    // millimetres.
    TCardDocument doc;
    doc.NewBlankCard(wMm, hMm);
    doc.setFaceKind(kind);
    // The same 3 goes into the card info and the page background; the two records have to agree,
    // as with the fills.
    doc.CardA().Borders = 3;
    doc.Imaga().Background().Margins = 3;
    Builder b(doc);
    layout(b, d);
    // A contact field the design gives no place is stored hidden: the reader makes every contact text,
    // and one without an element would show the user's value at its default place, over the design.
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
        // Runs after the layout because it looks for the tags the layout has created. In a
        // landscape Centred card this disables the second phone, e-mail, address and slogan, as
        // far as their ids lie in the contact range.
        if (!doc.Imaga().Layers().FindByTag(id))
            doc.Imaga().setTxtEnable(id, false);
    }
    const QString prgi = baseName + u".prgi";
    // Creates the category folder and its Vertical subfolder when needed, so callers do not
    // prepare them.
    QDir().mkpath(QFileInfo(prgi).path());
    try {
        // The C locale keeps number formatting the same on every machine, which the repeatable
        // output depends on. A write failure arrives as an exception and is turned into the false
        // result the callers expect.
        WriteCardContainer(prgi, doc, TCardFileKind::Template, QLocale::c());
    } catch (const TFileError &error) {
        QTextStream(stderr) << error.message() << '\n';
        return false;
    }
    // The preview is drawn from the file as the program reads it, with the texts the design shows.
    QImage face;
    // The caller's contacts are used if given, otherwise the ones the builder collected. An empty
    // image counts as a failure too, so no template is reported as written without a preview.
    if (!DrawCard(prgi, &face, nullptr, previewContacts ? previewContacts : &b.contacts) || face.isNull()) {
        QTextStream(stderr) << "cannot draw " << prgi << '\n';
        return false;
    }
    // A larger proof for looking at the designs (VELLUMO_LIBRARY_PROOF names a folder; not shipped).
    if (const QString proof = qEnvironmentVariable("VELLUMO_LIBRARY_PROOF"); !proof.isEmpty()) {
        // The path below the program folder becomes a flat file name: Data/Templates/Auto/3 turns
        // into Data_Templates_Auto_3.png, so proofs from different folders do not overwrite each
        // other.
        QString name = QDir(gFolder).relativeFilePath(baseName);
        name.replace(u'/', u'_');
        face.scaledToWidth(face.width() > face.height() ? 720 : 400, Qt::SmoothTransformation)
            .save(QDir(proof).filePath(name + u".png"));
    }
    return SavePreviewJpeg(ProjectPreview(face), baseName + u".jpg");
}

// Copies the texts but keeps a pointer to the category, so do not pass a temporary Category. The
// company and person fields may be changed afterwards without touching the category.
Design MakeDesign(const Category &c, int variant, bool portrait)
{
    Design d;
    d.cat = &c;
    d.pal = MakePalette(c.hue);
    d.pal2 = MakePalette(c.hue2);
    d.variant = variant;
    d.portrait = portrait;
    d.company = c.company;
    d.slogan = c.slogan;
    d.person = c.person;
    d.job = c.job;
    // Two variants in three show a second phone. Variants 2, 5 and 8 go without, so the library
    // has examples of both line counts.
    d.withSecondPhone = variant % 3 != 2;
    return d;
}

// The folder name under Data for a card kind, used for the files and for the keyword keys alike. A
// kind that is not listed falls through to the badge folder, so a new kind needs a case of its
// own.
QString KindRoot(int kind)
{
    switch (kind) {
    case ckBusinessCard:
        return QStringLiteral("Templates");
    case 2:
        return QStringLiteral("Temp_pers");
    case 3:
        return QStringLiteral("Temp_comp");
    default:
        return QStringLiteral("Temp_badge");
    }
}

// Counts the templates written by WriteKind for the closing message; blank compositions are not
// included.
int gCount = 0;

// Writes the templates of one kind for the given categories. Both outer layout lists must contain
// at least one row, because the category index is taken modulo their size. `keywords` may be null,
// and then no search lines are collected. The first failure ends the run for this kind.
bool WriteKind(int kind, const std::vector<Category> &cats, const std::vector<std::vector<int>> &landscape,
               const std::vector<std::vector<int>> &portrait, QStringList *keywords)
{
    const QString root = gFolder + u"Data/" + KindRoot(kind) + u'/';
    // Creates an extra folder for which no templates are written here, together with its Vertical
    // subfolder.
    QDir().mkpath(root + u"Z-Custom/Vertical");
    const bool badge = kind == ckBadge;
    for (size_t i = 0; i < cats.size(); ++i) {
        const Category &c = cats[i];
        const QString folder = root + c.folder + u'/';
        // Numbering continues from landscape into portrait. A category with six landscape and two
        // portrait designs gets 1 to 6 in its folder and 7 and 8 in Vertical, so a number is
        // unique within the category.
        int n = 1;
        for (int pass = 0; pass < 2; ++pass) {
            const bool vertical = pass == 1;
            // Lists repeat when there are more categories than rows. For Auto, at index 2, five
            // rows give {2, 4, 6, 8, 0, 3}, so its first template is a Split; the portrait row {5,
            // 8} makes number 7 a LogoTop and number 8 a GradientCard.
            const std::vector<int> &list =
                vertical ? portrait[i % portrait.size()] : landscape[i % landscape.size()];
            for (int layoutIndex : list) {
                // The running number is also the variant, so adding a layout in the middle of a
                // list changes the background, phone count or style of the designs after it, not
                // just their names.
                const Design d = MakeDesign(c, n, vertical);
                // Badges use the index's parity to choose between their two layouts. For other
                // kinds the remainder keeps the index inside the table.
                const Layout layout =
                    badge ? (layoutIndex % 2 ? BadgeStripe : Badge) : kLayouts[layoutIndex % kLayoutCount];
                // Width and height in landscape; the call below swaps them for portrait.
                const double w = badge ? 86 : 90;
                const double h = badge ? 54 : 50;
                const QString name = QString::number(n);
                const QString base = folder + (vertical ? QStringLiteral("Vertical/") : QString()) + name;
                if (!WriteTemplate(base, vertical ? h : w, vertical ? w : h, kind, d, layout))
                    return false;
                ++gCount;
                if (keywords) {
                    // The key is the template's path from \Data with backslashes, in the form the
                    // background picture paths use as well. Auto's seventh card gives
                    // \Data\Templates\Auto\Vertical\7.prgi, followed by '=' and the words.
                    const QString key = QStringLiteral("\\Data\\") + KindRoot(kind) + u'\\' + c.folder +
                                        u'\\' + (vertical ? QStringLiteral("Vertical\\") : QString()) + name +
                                        u".prgi";
                    keywords->append(key + u'=' + c.keywords +
                                     (vertical ? QStringLiteral(" вертикальная vertical")
                                               : QStringLiteral(" горизонтальная horizontal")));
                }
                ++n;
            }
        }
    }
    return true;
}

// The result follows the order of `folders`, not of `all`, and this order decides which layout row
// a category gets in WriteKind. A name that matches nothing is passed over without a message.
// Categories are copied, so the result does not depend on `all`.
std::vector<Category> Pick(const std::vector<Category> &all, const QStringList &folders)
{
    std::vector<Category> out;
    for (const QString &f : folders)
        for (const Category &c : all)
            if (c.folder == f)
                out.push_back(c);
    return out;
}

// ---------------------------------------------------------------- blank compositions

bool WriteBlanks()
{
    // Blank compositions show the contact fields in their places, in plain black on white, so the user starts
    // from a layout and not from a design. Their type is a shipped family that systems do not install
    // themselves, so the previews come out the same on every machine.
    Category plain{QStringLiteral("Blank"),
                   QStringLiteral("Icons"),
                   {QStringLiteral("ph-star.svg")},
                   0,
                   0,
                   QStringLiteral("PT Sans"),
                   QStringLiteral("PT Sans"),
                   S(u"Название компании"),
                   S(u"Слоган компании"),
                   S(u"Имя сотрудника"),
                   S(u"Должность"),
                   {},
                   {},
                   {}};
    // Replaces the palettes MakeDesign derives from the placeholder hue 0, which would be tinted
    // red.
    Palette grey;
    grey.light = QColor(0xF4, 0xF4, 0xF4);
    grey.accent = QColor(0x30, 0x30, 0x30);
    grey.dark = QColor(0x40, 0x40, 0x40);
    grey.muted = kGrey;
    // These layouts manage with one logo and no background pictures. The empty lists in `plain`
    // rule out PhotoCard, which needs at least one picture. At variant 0, Classic also skips its
    // texture and uses the light grey.
    const Layout blanks[] = {Classic, Centred, Minimal, LogoTop};
    // Landscape blanks become 10 to 13 and the upright ones 14 to 17 in the Vertical folder,
    // because the counter runs on across both orientations.
    int n = 10;
    for (const bool vertical : {false, true}) {
        for (const Layout layout : blanks) {
            Design d = MakeDesign(plain, 0, vertical);
            d.pal = grey;
            d.pal2 = grey;
            const QString base = gFolder + u"Data/Blank/" +
                                 (vertical ? QStringLiteral("Vertical/") : QString()) + QString::number(n++);
            if (!WriteTemplate(base, vertical ? 50 : 90, vertical ? 90 : 50, ckBusinessCard, d, layout))
                return false;
        }
    }
    // Badge blanks start again at 1 in a folder of their own: 1 and 2 are landscape, 3 and 4 go
    // into Vertical.
    n = 1;
    for (const bool vertical : {false, true}) {
        for (int k = 0; k < 2; ++k) {
            Design d = MakeDesign(plain, k, vertical);
            d.pal = grey;
            d.pal2 = grey;
            const QString base = gFolder + u"Data/BlankBedg/" +
                                 (vertical ? QStringLiteral("Vertical/") : QString()) + QString::number(n++);
            // The first of each pair is a plain badge, the second uses the Minimal card layout at
            // badge size, which adds the contact lines.
            if (!WriteTemplate(base, vertical ? 54 : 86, vertical ? 86 : 54, ckBadge, d,
                               k == 0 ? Badge : Minimal))
                return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- colour schemes

bool WriteColourSchemes()
{
    // The ten classic schemes first, then schemes around the colour wheel whose heading and text colours
    // both reach 4.5:1 on their background.
    QStringList lines = {
        QStringLiteral("1=#CD0074;#FFFF00;#FFFF73"), QStringLiteral("2=#FF652B;#FFFFFF;#000000"),
        QStringLiteral("3=#FFDB73;#080B74;#080B74"), QStringLiteral("4=#B6E9FC;#0276C4;#000000"),
        QStringLiteral("5=#D3D3D3;#C40500;#000000"), QStringLiteral("6=#FFFFFF;#FF0000;#000000"),
        QStringLiteral("7=#EF7700;#1030A2;#28397A"), QStringLiteral("8=#8EC98B;#2B5728;#000000"),
        QStringLiteral("9=#EA6990;#8B002A;#FFFFFF"), QStringLiteral("10=#FFFF46;#0000B3;#000093"),
    };
    // Numbering goes on after the ten fixed lines, so the 36 computed schemes get 11 to 46. A line
    // holds background, heading and text colour in that order.
    int n = 11;
    for (int i = 0; i < 36; ++i) {
        // Steps of 37 degrees share no factor with 360, so the 36 hues are all different and
        // neighbours in the list lie well apart. The sequence starts 0, 37, 74.
        const int hue = (i * 37) % 360;
        // Every third scheme is dark, starting with the second. Light ones vary in saturation with
        // i % 4 and in lightness with i % 3, which gives 225 or 241 there.
        const bool dark = i % 3 == 1;
        QColor bg = dark ? Hsl(hue, 110, 45) : Hsl(hue, 120 + (i % 4) * 25, 225 + (i % 3) * 8);
        // Dark schemes take a light heading from the opposite side of the wheel. Light ones take a
        // dark heading, in the same hue for odd i and 150 degrees away for even i. Hsl wraps the
        // sum: at i = 7 the hue is 259, and 259 + 180 = 439 becomes 79.
        QColor head = dark ? Hsl(hue + 180, 200, 225) : Hsl(hue + (i % 2 ? 0 : 150), 200, 80);
        QColor text = dark ? QColor(Qt::white) : QColor(0x1A, 0x1A, 0x1A);
        // Moves the heading away from the background in steps of 8, lighter on dark and darker on
        // light, with hue and saturation kept. The hue expression must stay the same as the one
        // above, or the colour would jump on the first step. The bounds on l end the loop where no
        // more room is left.
        for (int l = head.lightness(); ContrastRatio(head, bg) < 4.5 && l > 0 && l < 255; l += dark ? 8 : -8)
            head = Hsl(hue + (dark ? 180 : (i % 2 ? 0 : 150)), 200, l);
        // If no lightness was enough, the heading takes the text colour, so hue gives way to
        // contrast.
        if (ContrastRatio(head, bg) < 4.5)
            head = text;
        if (ContrastRatio(text, bg) < 4.5)
            text = dark ? QColor(Qt::white) : QColor(Qt::black);
        // The single-value arg() fills %1 with the number; the call with three values then fills
        // %2 to %4 in one go. Names are written as #RRGGBB in capitals, like the fixed lines.
        lines << QStringLiteral("%1=%2;%3;%4")
                     .arg(n++)
                     .arg(bg.name(QColor::HexRgb).toUpper(), head.name(QColor::HexRgb).toUpper(),
                          text.name(QColor::HexRgb).toUpper());
    }
    return WriteUtf8Bom(gFolder + u"Data/ColorSchemes.dat", lines);
}

} // namespace

// The outline of one glyph as a self-contained svg picture: one black path, the view box fitted around it.
QString GlyphSvg(const QRawFont &font, char32_t codePoint)
{
    // Returns an empty string when the code point does not map to exactly one glyph or maps to
    // glyph 0, the font's mark for a missing character. WriteGlyphs reports this as a failure
    // instead of saving a box symbol.
    const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&codePoint, 1));
    if (glyphs.size() != 1 || glyphs.first() == 0)
        return {};
    const QPainterPath path = font.pathForGlyph(glyphs.first());
    const QRectF box = path.boundingRect();
    // Glyphs without an outline, such as a space, have no area to fit a view box around.
    if (box.isEmpty())
        return {};
    // A border of 4 percent of the longer side: a glyph of 800 by 1000 gets 40 on each side and a
    // view box of 880 by 1080. It keeps smoothed edges from being cut off.
    const double margin = std::max(box.width(), box.height()) * 0.04;
    const QRectF view = box.adjusted(-margin, -margin, margin, margin);
    // QString::number writes a point as the decimal sign whatever the system locale, as svg
    // requires.
    auto n = [](double v) { return QString::number(v, 'f', 1); };
    QString d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            d += u'M' + n(e.x) + u',' + n(e.y);
        } else if (e.isLineTo()) {
            d += u'L' + n(e.x) + u',' + n(e.y);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            d += u'C' + n(e.x) + u',' + n(e.y) + u' ' + n(c2.x) + u',' + n(c2.y) + u' ' + n(end.x) + u',' +
                 n(end.y);
            // Skips the two points just used; the loop's own ++i then moves to the next command.
            // Without it they would be visited again as separate elements.
            i += 2;
        }
    }
    // Passes on the path's own rule, since it decides whether inner contours, such as the hole in
    // a ring, stay open.
    const QString fillRule =
        path.fillRule() == Qt::WindingFill ? QStringLiteral("nonzero") : QStringLiteral("evenodd");
    // Width and height appear twice, as picture size and in the view box, so one unit of the
    // outline is one unit of the picture. The box may start at negative values, because glyph
    // outlines lie around the baseline.
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"%3 %4 %1 %2\">"
               "<path fill=\"#000000\" fill-rule=\"%5\" d=\"%6\"/></svg>\n")
        .arg(n(view.width()), n(view.height()), n(view.left()), n(view.top()), fillRule, d);
}

// The outlines are taken at a size of 1000 pixels, so one decimal place in GlyphSvg is fine
// enough. The output folder must exist, as QFile does not create it.
int WriteGlyphs(const QStringList &args)
{
    // args: font file, folder, then name=hex pairs
    const QRawFont font(args.value(0), 1000);
    if (!font.isValid()) {
        QTextStream(stderr) << "cannot read " << args.value(0) << '\n';
        return 1;
    }
    int failed = 0;
    for (const QString &pair : args.mid(2)) {
        const QString name = pair.section(u'=', 0, 0);
        bool ok = false;
        // Reads the part after the first '=' as hexadecimal: star=2605 gives the name "star" and
        // code point 0x2605. A part that is not hexadecimal leaves ok false, and the pair is
        // reported like a missing glyph.
        const uint code = pair.section(u'=', 1).toUInt(&ok, 16);
        const QString svg = ok ? GlyphSvg(font, char32_t(code)) : QString();
        QFile out(QDir(args.value(1)).filePath(name + u".svg"));
        if (svg.isEmpty() || !out.open(QIODevice::WriteOnly)) {
            QTextStream(stderr) << "no glyph for " << pair << '\n';
            // One bad pair does not stop the rest; the function goes on and returns 1 at the end.
            ++failed;
            continue;
        }
        out.write(svg.toUtf8());
    }
    return failed ? 1 : 0;
}

// A contact sheet of the logo catalogue, one row of pictures per category, drawn by the program's loader.
int WriteLogoSheet(const QString &png)
{
    // Goes through the catalogue folder itself, not the category table, so logos that no template
    // uses appear as well. Folders and files are sorted by name, which keeps the sheet's order
    // stable.
    const QDir logo(gFolder + u"Data/Logo");
    const QStringList groups = logo.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    const int cell = 56;
    const int perRow = 24;
    std::vector<QStringList> rows;
    for (const QString &g : groups) {
        const QStringList files =
            QDir(logo.filePath(g)).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
        // A large group continues on further rows: 30 logos give a row of 24 and one of 6. A group
        // without svg files takes up no row.
        for (int i = 0; i < files.size(); i += perRow) {
            QStringList row;
            for (const QString &f : files.mid(i, perRow))
                row << logo.filePath(g + u'/' + f);
            rows.push_back(row);
        }
    }
    // Rows are collected first because the height of the image depends on their number; the width
    // is fixed at 24 * 56 = 1344. If no logos are found the height is zero, the image is null and
    // saving it fails, so the function returns 1.
    QImage sheet(perRow * cell, int(rows.size()) * cell, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int i = 0; i < rows[r].size(); ++i) {
            // Asks for at most 44 by 44 pixels in a cell of 56, which leaves 6 on each side. A
            // logo that cannot be loaded leaves its cell white, so it is easy to spot on the
            // sheet.
            const TPictureLoadResult loaded = LoadPicture(rows[r].at(i), cell - 12, cell - 12);
            if (!loaded.Bitmap.isNull())
                p.drawImage(QPoint(i * cell + 6, int(r) * cell + 6), loaded.Bitmap);
        }
    }
    // The painter has to let go of the image before it is saved.
    p.end();
    return sheet.save(png) ? 0 : 1;
}

int main(int argc, char **argv)
{
    // Lets the tool run on a machine without a display. Qt reads the variable when the application
    // object is created, so it must be set before that; a value already set by the user is
    // respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Handled before the other modes because it needs no program folder. It still creates the
    // application object, since font handling in Qt depends on it. mid(2) drops the program name
    // and the switch.
    if (argc >= 4 && qstrcmp(argv[1], "--glyphs") == 0) {
        QGuiApplication app(argc, argv);
        return WriteGlyphs(app.arguments().mid(2));
    }
    // Accepts a folder alone, or a folder followed by --logo-sheet and a file name. Wrong usage
    // exits with 2, which sets it apart from a failed run that exits with 1.
    if (argc != 2 && !(argc == 4 && qstrcmp(argv[2], "--logo-sheet") == 0)) {
        QTextStream(stderr) << "usage: vellumo-make-library <program folder> [--logo-sheet <png>]\n";
        return 2;
    }
    // The program folder the card writer and reader refer pictures to.
    qputenv("VELLUMO_HOME", QByteArray(argv[1]));
    QGuiApplication app(argc, argv);
    // The absolute path with its closing slash lets the rest of the code append "Data/..."
    // directly, whatever the working directory.
    gFolder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + u'/';
    if (argc == 4)
        return WriteLogoSheet(QString::fromLocal8Bit(argv[3]));

    // Fonts are registered before anything is drawn, because Builder::Text measures real glyph
    // widths. Without them Qt would substitute other families, and line widths, shrinking and
    // previews would come out differently.
    const QDir fonts(gFolder + u"Fonts");
    for (const QString &f :
         fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files, QDir::Name))
        QFontDatabase::addApplicationFont(fonts.filePath(f));

    // Pictures first: the templates refer to them. VELLUMO_LIBRARY_TEMPLATES_ONLY keeps the pictures
    // already written (they depend on nothing else) while designs are being tried out.
    const bool templatesOnly = !qEnvironmentVariableIsEmpty("VELLUMO_LIBRARY_TEMPLATES_ONLY");
    // Both lists stay empty when pictures are skipped, so the closing message then shows 0 for
    // them.
    std::vector<library::TextureSpec> textures;
    std::vector<library::BackgroundSpec> backgrounds;
    if (!templatesOnly) {
        textures = library::WriteTextures(gFolder + u"Data/Images/Textures");
        backgrounds = library::WriteBackgrounds(gFolder + u"Data/Images/Pictures");
    }
    // Turns the generator's category keys into the group titles shown for backgrounds. A key
    // without an entry is used as its own title.
    const QHash<QString, QString> categoryNames = {
        {QStringLiteral("gradient"), S(u"Градиенты")},  {QStringLiteral("bokeh"), S(u"Боке")},
        {QStringLiteral("waves"), S(u"Волны")},         {QStringLiteral("lowpoly"), S(u"Полигоны")},
        {QStringLiteral("geometric"), S(u"Геометрия")}, {QStringLiteral("watercolour"), S(u"Акварель")},
        {QStringLiteral("marble"), S(u"Мрамор")},       {QStringLiteral("paper"), S(u"Бумага")},
    };
    QStringList bgLines;
    for (const auto &bg : backgrounds)
        bgLines << categoryNames.value(bg.category, bg.category) + u'=' + bg.name + u".jpg";
    // BGImages.dat is left alone when pictures are skipped, since bgLines is empty then and would
    // wipe the existing list.
    if (!templatesOnly && !WriteUtf8Bom(gFolder + u"Data/BGImages.dat", bgLines))
        return 1;
    // Needs nothing from the steps before it except the Data folder.
    if (!WriteColourSchemes())
        return 1;
    if (!WriteBlanks())
        return 1;

    const std::vector<Category> all = BusinessCategories();
    // Landscape and portrait layout lists, cycled over the categories so neighbours differ.
    const std::vector<std::vector<int>> land = {
        {0, 2, 4, 6, 8, 1}, {1, 3, 5, 7, 9, 2}, {2, 4, 6, 8, 0, 3}, {3, 5, 7, 9, 1, 4}, {4, 6, 8, 0, 2, 5}};
    const std::vector<std::vector<int>> port = {{2, 5}, {4, 9}, {5, 8}, {3, 1}, {7, 2}};
    QStringList keywords;
    // The business cards are the one kind that collects keywords, so Keywords.dat can be written
    // straight after them and before the other kinds.
    if (!WriteKind(ckBusinessCard, all, land, port, &keywords))
        return 1;
    if (!WriteUtf8Bom(gFolder + u"Data/Keywords.dat", keywords))
        return 1;

    // Personal cards put the person first.
    std::vector<Category> pers =
        Pick(all, {QStringLiteral("A-Simple"), QStringLiteral("All"), QStringLiteral("Lawyer"),
                   QStringLiteral("Psychologist"), QStringLiteral("Design"), QStringLiteral("Photo"),
                   QStringLiteral("Y-Misc")});
    // The lists are mostly built on Minimal, number 6, which sets the name large. Three landscape
    // and two portrait designs for seven categories give 35 templates.
    if (!WriteKind(2, pers, {{6, 7, 3}, {6, 0, 8}}, {{6, 2}}, nullptr))
        return 1;
    // Company cards work the same way with layouts that lead with the company name, and also come
    // to 35 templates.
    std::vector<Category> comp =
        Pick(all, {QStringLiteral("A-Simple"), QStringLiteral("All"), QStringLiteral("Construction"),
                   QStringLiteral("Realty"), QStringLiteral("Finance and banking"), QStringLiteral("Technic"),
                   QStringLiteral("Y-Misc")});
    if (!WriteKind(3, comp, {{5, 3, 9}, {8, 4, 1}}, {{5, 3}}, nullptr))
        return 1;
    std::vector<Category> badge =
        Pick(all, {QStringLiteral("A-Simple"), QStringLiteral("All"), QStringLiteral("Education"),
                   QStringLiteral("Medical"), QStringLiteral("Sport"), QStringLiteral("Entertainment"),
                   QStringLiteral("Y-Misc")});
    // Here 0 and 1 mean Badge and BadgeStripe through the parity test in WriteKind, not Classic
    // and Centred. Two designs per orientation in seven categories give 28 templates.
    if (!WriteKind(ckBadge, badge, {{0, 1}}, {{0, 1}}, nullptr))
        return 1;

    // After a complete run the template count is 216 + 35 + 35 + 28 = 314.
    QTextStream(stdout) << "textures " << textures.size() << ", backgrounds " << backgrounds.size()
                        << ", templates " << gCount << '\n';
    return 0;
}
