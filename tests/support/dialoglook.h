// The main dialog's texts against their controls, as both editions' tests
// read them from the shown dialog: every static text, push button and column
// title whose text fits its control on the original's grid (a half-width
// character one cell of baseX pixels, a Chinese one two, a line baseY high)
// must fit it here too, as the text is drawn.
#pragma once

#include "guitest.h"
#include "mfc/dialogbuilder.h"
#include "mfc/listview.h"
#include "mfc/qtcontrols.h"
#include "mfc/resources.h"
#include "resources/resource.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>

#include <gtest/gtest.h>

#include <iostream>

#include <string>
#include <vector>

namespace dialoglook {

// The language list's positions and the exit button's text in each.
struct Language {
    const char *name;
    int position;
    const char *exitText;
};
inline const Language kLanguages[] = {{"english", 1, "EXIT"}, {"chinese", 0, "退出"}, {"italian", 2, "ESCI"}};

// Chooses a language in the dialog's language list, dropped down and closed
// again as a person does, and waits until the dialog shows it.
inline bool ChooseLanguage(QWidget *window, const Language &language)
{
    auto *list = qobject_cast<QComboBox *>(guitest::Control(window, IDC_COMBO_LANGUAGE));
    if (!list)
        return false;
    list->showPopup();
    list->setCurrentIndex(language.position);
    list->hidePopup();
    return guitest::WaitFor([&] {
        auto *exit = qobject_cast<QPushButton *>(guitest::Control(window, IDOK));
        return exit && guitest::Utf8(exit->text()) == language.exitText;
    });
}

// How a text lies in the room of its control.
struct Layout {
    int width = 0; // of the widest line
    int lines = 0;
};

inline int GridWidth(const QString &text, const mfc::DialogUnits &units)
{
    int width = 0;
    for (const QChar c : text)
        width += c.unicode() < 0x80 ? units.baseX : 2 * units.baseX;
    return width;
}

// On the original's grid: broken at blanks where a line would overrun.
inline Layout GridLayout(const QString &text, int room, bool wrap, const mfc::DialogUnits &units)
{
    if (!wrap)
        return {GridWidth(text, units), 1};
    Layout layout;
    QString line;
    bool started = false;
    auto close = [&] {
        layout.width = std::max(layout.width, GridWidth(line, units));
        ++layout.lines;
    };
    for (const QString &word : text.split(QLatin1Char(' '))) {
        const QString longer = started ? line + QLatin1Char(' ') + word : word;
        if (!started || GridWidth(longer, units) <= room) {
            line = longer;
        } else {
            close();
            line = word;
        }
        started = true;
    }
    close();
    return layout;
}

// As the toolkit lays the text out in the control's font.
inline Layout ShownLayout(const QFontMetrics &metrics, const QString &text, int room, bool wrap)
{
    if (!wrap)
        return {metrics.horizontalAdvance(text), 1};
    const QRect bounds = metrics.boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, text);
    return {bounds.width(), (bounds.height() + metrics.height() / 2) / metrics.height()};
}

struct Check {
    int checked = 0;
    std::vector<std::string> clipped;  // fit the grid, not the control here
    std::vector<std::string> overflow; // do not fit the grid either
};

inline void CheckText(Check &check, const std::string &what, const QString &text, const QFontMetrics &metrics,
                      const QRect &room, bool wrap, const mfc::DialogUnits &units)
{
    if (text.isEmpty())
        return;
    ++check.checked;
    const Layout grid = GridLayout(text, room.width(), wrap, units);
    const Layout shown = ShownLayout(metrics, text, room.width(), wrap);
    const std::string line = what + " \"" + guitest::Utf8(text) + "\": grid " + std::to_string(grid.width) + " px in " +
                             std::to_string(grid.lines) + " line(s), shown " + std::to_string(shown.width) + " px in " +
                             std::to_string(shown.lines) + ", room " + std::to_string(room.width()) + " x " +
                             std::to_string(room.height());
    const bool fitsGrid = grid.width <= room.width() && grid.lines * units.baseY <= room.height();
    if (!fitsGrid)
        check.overflow.push_back(line);
    else if (shown.width > room.width() || shown.lines > grid.lines)
        check.clipped.push_back(line);
}

// Every static text, push button and column title of the shown dialog
// built on template `templateId`.
inline Check CheckTexts(QWidget *window, int templateId)
{
    const mfc::DialogTemplate &dialog = *mfc::FindDialogTemplate(templateId);
    const mfc::DialogUnits units = mfc::DialogUnits::ForTemplate(dialog);
    const std::vector<QWidget *> widgets = guitest::Controls(window);
    Check check;
    for (size_t i = 0; i < dialog.controls.size() && i < widgets.size(); ++i) {
        const mfc::ControlTemplate &control = dialog.controls[i];
        const std::string what = std::to_string(control.id);
        if (auto *label = qobject_cast<QLabel *>(widgets[i]); label && (control.style & SS_TYPEMASK) != SS_ICON) {
            CheckText(check, "label " + what, label->text(), label->fontMetrics(), label->contentsRect(),
                      !(control.style & SS_CENTERIMAGE), units);
        } else if (auto *button = dynamic_cast<mfc::PushButtonWidget *>(widgets[i])) {
            CheckText(check, "button " + what, button->text(), button->fontMetrics(), button->textArea(),
                      control.style & BS_MULTILINE, units);
        } else if (auto *list = dynamic_cast<mfc::ListView *>(widgets[i])) {
            QHeaderView *header = list->horizontalHeader();
            for (int column = 0; column < header->count(); ++column) {
                const QRect room(0, 0, header->sectionSize(column) - 2 * mfc::kHeaderTextMargin, header->height());
                CheckText(check, "column " + std::to_string(column),
                          list->model()->headerData(column, Qt::Horizontal).toString(), header->fontMetrics(), room,
                          false, units);
            }
        }
    }
    return check;
}

inline std::string Lines(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}

// Checks every text of the main dialog in each language and leaves a
// picture of it, <edition>_main_dialog_<language>.png, in the build folder.
inline void CheckEveryLanguage(QWidget *window, const std::string &edition, int textsPerLanguage)
{
    for (const Language &language : kLanguages) {
        ASSERT_TRUE(ChooseLanguage(window, language)) << language.name;
        const Check check = CheckTexts(window, IDD_MAIN_DIALOG);
        EXPECT_EQ(check.checked, textsPerLanguage) << language.name;
        EXPECT_TRUE(check.clipped.empty()) << language.name << ", clipped here only:\n" << Lines(check.clipped);
        // Worth a look in the pictures: these overflow on the original too.
        std::cout << language.name << ", too long for the original's grid as well:\n" << Lines(check.overflow);
        guitest::SaveScreenshot(window, edition + "_main_dialog_" + language.name);
    }
}

} // namespace dialoglook
