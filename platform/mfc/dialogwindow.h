// The top-level widget of a dialog. It turns the toolkit's events into the
// dialog's messages: painting into WM_PAINT, the close box into SC_CLOSE,
// and shows the window's system menu on a right click and on Alt+Space.
// The dialogs' keyboard interface (Enter, Escape) is an application-wide
// filter, as the dialog manager sits in the message loop.
#pragma once

#include <QDialog>

namespace mfc {

class DialogWindow : public QDialog {
public:
    explicit DialogWindow(QWidget *owner);

    // Set once the dialog ends; a close event is then the toolkit's own.
    void setEnding(bool ending) { m_ending = ending; }
    void showSystemMenu(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_ending = false;
};

void InstallDialogKeyboard();

// A widget with this property set takes Enter and Escape itself (a list's
// label editor), as a window answering DLGC_WANTALLKEYS does.
inline constexpr char kWantsAllKeys[] = "mfcWantsAllKeys";

} // namespace mfc
