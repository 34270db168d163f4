#include "mfc/qtcontrols.h"

#include "mfc/windowdata.h"

#include <QLineEdit>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace mfc {

PushButtonWidget::PushButtonWidget(const QString &text, DWORD style, QWidget *parent)
    : QPushButton(text, parent), m_style(style)
{
    setAutoDefault(true);
    setDefault((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    connect(this, &QPushButton::clicked, this, [this] { NotifyParent(this, BN_CLICKED); });
}

QSize PushButtonWidget::sizeHint() const { return QPushButton::sizeHint(); }

QRect PushButtonWidget::labelArea() const
{
    // The label keeps 2 pixels off the button's edge; the default button's
    // dark frame takes one more.
    const int inset = isDefault() ? 3 : 2;
    return rect().adjusted(inset, inset, -inset, -inset);
}

QRect PushButtonWidget::textArea() const
{
    // An image sits at the left, the text is centred in what remains.
    QRect area = labelArea();
    if (!icon().isNull())
        area.setLeft(area.left() + 2 + iconSize().width() + 2);
    return area;
}

void PushButtonWidget::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString label = option.text;
    const QIcon image = option.icon;
    const QSize imageSize = option.iconSize;
    option.text.clear();
    option.icon = QIcon();
    // The toolkit's style marks the default button with nothing; the classic
    // look puts a dark frame around it (the button that Enter presses, which
    // moves to a push button while that has the focus) and draws the
    // button's own edge inside.
    option.features &= ~(QStyleOptionButton::DefaultButton | QStyleOptionButton::AutoDefaultButton);
    if (isDefault()) {
        painter.setPen(palette().color(QPalette::Shadow));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        option.rect = rect().adjusted(1, 1, -1, -1);
    }
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = option.rect.adjusted(3, 3, -3, -3);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }

    QRect area = labelArea();
    QRect textRect = textArea();
    if (isDown() || isChecked()) {
        const QPoint shift(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                           style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
        area.translate(shift);
        textRect.translate(shift);
    }
    if (!image.isNull()) {
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        const QPixmap pixmap = image.pixmap(imageSize, devicePixelRatio(), mode);
        const int top = area.top() + (area.height() - pixmap.deviceIndependentSize().toSize().height()) / 2;
        painter.drawPixmap(area.left() + 2, top, pixmap);
    }
    int flags = Qt::TextShowMnemonic;
    switch (m_style & BS_CENTER) {
    case BS_LEFT:
        flags |= Qt::AlignLeft;
        break;
    case BS_RIGHT:
        flags |= Qt::AlignRight;
        break;
    default:
        flags |= Qt::AlignHCenter;
        break;
    }
    flags |= Qt::AlignVCenter;
    if (m_style & BS_MULTILINE)
        flags |= Qt::TextWordWrap;
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(textRect, flags, label);
}

ComboBoxWidget::ComboBoxWidget(DWORD style, QWidget *parent) : QComboBox(parent)
{
    const DWORD kind = style & 0x3;
    setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
    setInsertPolicy(QComboBox::NoInsert);
    setDuplicatesEnabled(true);
    if (QLineEdit *edit = lineEdit())
        edit->setCompleter(nullptr);
}

void ComboBoxWidget::showPopup()
{
    // The parent may refill the list before it shows.
    NotifyParent(this, CBN_DROPDOWN);
    QComboBox::showPopup();
    m_dropped = true;
}

void ComboBoxWidget::hidePopup()
{
    QComboBox::hidePopup();
    if (!m_dropped)
        return;
    m_dropped = false;
    // The toolkit applies a choice made in the list right after hiding it;
    // the close-up notification must see that choice.
    QMetaObject::invokeMethod(
        this, [this] { NotifyParent(this, CBN_CLOSEUP); }, Qt::QueuedConnection);
}

} // namespace mfc
