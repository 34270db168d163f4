// The window text of a widget, whatever kind of control it stands for.
// Texts are UTF-8 here; a multi-line edit keeps the "\r\n" line ends of the
// original platform in what it hands back.
#pragma once

#include <string>

class QWidget;

namespace mfc {

void SetWidgetText(QWidget *widget, const std::string &text);
std::string WidgetText(const QWidget *widget);

} // namespace mfc
