#include "mfc/dialogbuilder.h"

#include "mfc/controlevents.h"
#include "mfc/dialogwindow.h"
#include "mfc/icon.h"
#include "mfc/listctrl.h"
#include "mfc/qtcontrols.h"
#include "mfc/windowdata.h"

#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>

#include <algorithm>
#include <cstring>

namespace mfc {

namespace {

// The faces that draw the dialogs' text, best first; each covers the
// Chinese texts. The first has fixed cells, a Chinese character twice as
// wide as a Latin one, as the original fonts have; the others are there so
// that the programs still show their texts without it.
const QStringList kCellFamilies = {QStringLiteral("WenQuanYi Zen Hei Mono"), QStringLiteral("WenQuanYi Micro Hei Mono"),
                                   QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                   QStringLiteral("monospace")};

// The letters whose mean width makes the horizontal base unit.
const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

int mulDiv(int value, int numerator, int denominator)
{
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

struct Control {
    QWidget *widget;
    WindowKind kind;
};

QString textOf(const ControlTemplate &control) { return QString::fromUtf8(control.text ? control.text : ""); }

Control makeButton(const ControlTemplate &control, QWidget *parent)
{
    if ((control.style & BS_TYPEMASK) == BS_GROUPBOX)
        return {new QGroupBox(textOf(control), parent), WindowKind::GroupBox};
    return {new PushButtonWidget(textOf(control), control.style, parent), WindowKind::Button};
}

Control makeStatic(const ControlTemplate &control, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    const DWORD type = control.style & SS_TYPEMASK;
    if (type == SS_ICON) {
        // The text names the icon resource, as "#<id>".
        if (control.text && control.text[0] == '#') {
            if (HICON icon = LoadIcon(nullptr, MAKEINTRESOURCE(std::atoi(control.text + 1))))
                label->setPixmap(IconPixmap(icon));
        }
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return {label, WindowKind::Static};
    }
    label->setText(textOf(control));
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (type == SS_RIGHT)
        horizontal = Qt::AlignRight;
    else if (type == SS_CENTER)
        horizontal = Qt::AlignHCenter;
    if (control.style & SS_CENTERIMAGE) {
        label->setAlignment(horizontal | Qt::AlignVCenter);
    } else {
        label->setAlignment(horizontal | Qt::AlignTop);
        label->setWordWrap(true);
    }
    return {label, WindowKind::Static};
}

// A read-only edit shows the dialog's face behind its text, as the classic
// look paints it, so that it does not look like a field to type in.
void paintInFaceColour(QWidget *edit)
{
    QPalette palette = edit->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Button));
    edit->setPalette(palette);
}

Control makeEdit(const ControlTemplate &control, QWidget *parent)
{
    if (control.style & ES_MULTILINE) {
        auto *edit = new QPlainTextEdit(parent);
        edit->setReadOnly(control.style & ES_READONLY);
        if (control.style & ES_READONLY)
            paintInFaceColour(edit);
        edit->setLineWrapMode((control.style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        edit->setVerticalScrollBarPolicy((control.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy((control.style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                        : Qt::ScrollBarAlwaysOff);
        edit->setTabChangesFocus(true);
        if (!(control.style & WS_BORDER))
            edit->setFrameShape(QFrame::NoFrame);
        edit->setPlainText(textOf(control));
        return {edit, WindowKind::Edit};
    }
    auto *edit = new QLineEdit(textOf(control), parent);
    edit->setReadOnly(control.style & ES_READONLY);
    if (control.style & ES_READONLY)
        paintInFaceColour(edit);
    edit->setFrame(control.style & WS_BORDER);
    if (control.style & ES_RIGHT)
        edit->setAlignment(Qt::AlignRight);
    return {edit, WindowKind::Edit};
}

Control makeControl(const ControlTemplate &control, QWidget *parent)
{
    const char *name = control.className;
    if (std::strcmp(name, "Button") == 0)
        return makeButton(control, parent);
    if (std::strcmp(name, "Static") == 0)
        return makeStatic(control, parent);
    if (std::strcmp(name, "Edit") == 0)
        return makeEdit(control, parent);
    if (std::strcmp(name, "ComboBox") == 0)
        return {new ComboBoxWidget(control.style, parent), WindowKind::ComboBox};
    if (std::strcmp(name, "SysListView32") == 0)
        return {CListCtrl::CreateView(control.style, parent), WindowKind::ListView};
    // An unknown class still occupies its place, as an empty window.
    return {new QWidget(parent), WindowKind::Static};
}

void place(const Control &control, const ControlTemplate &data, const DialogUnits &units)
{
    QRect rect = units.toPixels(data.x, data.y, data.cx, data.cy);
    if (control.kind == WindowKind::ComboBox) {
        // The template height includes the dropped-down list.
        auto *combo = static_cast<QComboBox *>(control.widget);
        const int editHeight = combo->sizeHint().height();
        const int rowHeight = std::max(1, combo->fontMetrics().height() + 2);
        combo->setMaxVisibleItems(std::max(1, (rect.height() - editHeight) / rowHeight));
        rect.setHeight(editHeight);
    } else if (control.kind == WindowKind::Static && (data.style & SS_TYPEMASK) == SS_ICON) {
        // An icon static takes the size of its icon.
        auto *label = static_cast<QLabel *>(control.widget);
        const QSize size = label->pixmap().isNull() ? QSize(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON))
                                                    : label->pixmap().deviceIndependentSize().toSize();
        rect.setSize(size);
    }
    control.widget->setGeometry(rect);
}

} // namespace

int ScreenDpi()
{
    // The toolkit turns point sizes into pixels with the same figure.
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

DialogUnits DialogUnits::ForTemplate(const DialogTemplate &dialogTemplate, int dpi)
{
    const QString face = QString::fromUtf8(dialogTemplate.fontFace ? dialogTemplate.fontFace : "");
    // The system font comes in one size: cells of 8 x 16 pixels at 96 DPI,
    // whatever size the template names, growing with the resolution.
    if (face.isEmpty() || face == QLatin1String("System"))
        return DialogUnits{mulDiv(8, dpi, 96), mulDiv(16, dpi, 96)};
    // The Chinese faces the templates name (宋体): a cell as high as the em,
    // a half-width character half as wide.
    const int em = mulDiv(dialogTemplate.pointSize > 0 ? dialogTemplate.pointSize : 9, dpi, 72);
    return DialogUnits{em / 2, em};
}

QRect DialogUnits::toPixels(int x, int y, int cx, int cy) const
{
    return QRect(mulDiv(x, baseX, 4), mulDiv(y, baseY, 8), mulDiv(cx, baseX, 4), mulDiv(cy, baseY, 8));
}

QFont DialogFont(const DialogTemplate &dialogTemplate)
{
    const int dpi = ScreenDpi();
    const DialogUnits units = DialogUnits::ForTemplate(dialogTemplate, dpi);
    QFont font;
    font.setFamilies(kCellFamilies);
    // An em of 7/8 of the cell makes the face's line (ascent and descent)
    // about one cell high, as the original font's is, so that a text's
    // letters stay within a control one cell high.
    font.setPointSizeF(units.baseY * 7.0 / 8.0 * 72.0 / dpi);
    font.setWeight(dialogTemplate.weight >= 700 ? QFont::Bold : QFont::Normal);
    // Then the face is widened until its mean Latin letter is as wide as a
    // cell, never wider, so that a text laid out for the grid fits.
    const qreal letter = QFontMetricsF(font).horizontalAdvance(kLetters) / kLetters.size();
    if (letter > 0)
        font.setStretch(std::clamp(static_cast<int>(100.0 * units.baseX / letter), 50, 200));
    return font;
}

std::unique_ptr<WindowData> BuildDialog(const DialogTemplate &dialogTemplate, QWidget *owner)
{
    auto *window = new DialogWindow(owner);
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (dialogTemplate.style & WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (dialogTemplate.style & WS_MINIMIZEBOX)
        flags |= Qt::WindowMinimizeButtonHint;
    window->setWindowFlags(flags);
    window->setWindowTitle(QString::fromUtf8(dialogTemplate.caption ? dialogTemplate.caption : ""));
    const QFont font = DialogFont(dialogTemplate);
    window->setFont(font);
    const DialogUnits units = DialogUnits::ForTemplate(dialogTemplate);
    const QRect frame = units.toPixels(dialogTemplate.x, dialogTemplate.y, dialogTemplate.cx, dialogTemplate.cy);
    window->setFixedSize(frame.size());
    // The template position counts from the owner's client area, or from the
    // screen for a dialog without owner.
    const QPoint origin = owner ? owner->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    window->move(origin + frame.topLeft());

    auto dialog = std::make_unique<WindowData>(window, WindowKind::Dialog, 0, dialogTemplate.style, nullptr);
    QWidget *previousTabStop = nullptr;
    for (const ControlTemplate &data : dialogTemplate.controls) {
        const Control control = makeControl(data, window);
        // The font first: a combo box's height follows it.
        control.widget->setFont(font);
        place(control, data, units);
        const bool focusable = control.kind != WindowKind::Static && control.kind != WindowKind::GroupBox;
        if (focusable) {
            control.widget->setFocusPolicy((data.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
            if (data.style & WS_TABSTOP) {
                if (previousTabStop)
                    QWidget::setTabOrder(previousTabStop, control.widget);
                previousTabStop = control.widget;
            }
        }
        if (control.kind == WindowKind::ListView)
            RouteControlEvents(control.widget, static_cast<QAbstractScrollArea *>(control.widget)->viewport());
        else
            RouteControlEvents(control.widget);
        control.widget->setEnabled(!(data.style & WS_DISABLED));
        control.widget->setVisible(data.style & WS_VISIBLE);
        dialog->addChild(std::make_unique<WindowData>(control.widget, control.kind, data.id, data.style, dialog.get()));
    }
    // Earlier controls lie above later ones, so group boxes stay under the
    // controls they frame.
    const auto &children = dialog->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        (*it)->widget()->raise();
    return dialog;
}

void FocusFirstTabStop(WindowData &dialog)
{
    for (const auto &child : dialog.children()) {
        QWidget *widget = child->widget();
        if ((child->style() & WS_TABSTOP) && (child->style() & WS_VISIBLE) && widget && widget->isEnabled()) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace mfc
