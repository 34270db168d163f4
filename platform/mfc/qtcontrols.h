// The widgets behind the template's control classes where the toolkit's own
// differ from the original controls: push buttons that wrap their text
// (BS_MULTILINE) and show an image beside it, and combo boxes that tell
// their parent when the list drops down and closes up.
#pragma once

#include "win32/winuser.h"

#include <QComboBox>
#include <QPushButton>

namespace mfc {

class PushButtonWidget : public QPushButton {
public:
    PushButtonWidget(const QString &text, DWORD style, QWidget *parent);

    QSize sizeHint() const override;
    // Where the text is drawn while the button is up.
    QRect textArea() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The image and the text, while the button is up.
    QRect labelArea() const;

    DWORD m_style;
};

class ComboBoxWidget : public QComboBox {
public:
    ComboBoxWidget(DWORD style, QWidget *parent);

    void showPopup() override;
    void hidePopup() override;

private:
    bool m_dropped = false;
};

} // namespace mfc
