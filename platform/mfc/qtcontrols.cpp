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
    painter.drawControl(QStyle::CE_PushButton, option);

    QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (isDown() || isChecked()) {
        area.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                       style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }
    // An image sits at the left, the text is centred in what remains.
    if (!image.isNull()) {
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        const QPixmap pixmap = image.pixmap(imageSize, devicePixelRatio(), mode);
        const QSize drawn = pixmap.deviceIndependentSize().toSize();
        const int top = area.top() + (area.height() - drawn.height()) / 2;
        painter.drawPixmap(area.left() + 2, top, pixmap);
        area.setLeft(area.left() + 2 + drawn.width() + 2);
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
    painter.drawText(area, flags, label);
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
    QMetaObject::invokeMethod(this, [this] { NotifyParent(this, CBN_CLOSEUP); }, Qt::QueuedConnection);
}

} // namespace mfc
