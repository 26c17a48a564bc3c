// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

namespace vellumo {

// The pages of the help that ships in the program folder's Help/ folder. The Help menu's web items
// open these local pages, so the help works without a network.
enum class THelpPage
{
    Contents,       // "Справка"
    Tutorial,       // "Он-лайн учебник": the first card, step by step
    Site,           // "Сайт программы": about the program, its licence and home
    Examples,       // "Примеры визиток"
    Questions,      // "Вопросы о программе"
    OrderTemplates, // "Заказать новые шаблоны": making and sharing one's own templates
    Support,        // "Техническая поддержка"
    Suggest,        // "Предложить функцию"
};

// The page's file inside Help/, with an anchor where the page is a part of a larger one.
QString HelpPageFile(THelpPage page);

// The page as a local file address. The help of the interface language is preferred (Help/<code>/
// for a language file named by its language, e.g. Help/en/ for English.ini); the Russian help in
// Help/ serves otherwise. Empty when the program folder holds no help.
QUrl HelpPageUrl(const QString &programFolder, THelpPage page, const QString &languageFile = QString());

} // namespace vellumo
