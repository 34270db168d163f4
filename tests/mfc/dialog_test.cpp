// Dialogs from templates: layout, tab order, focus, and every way to end one.
#include "dialogrun.h"

#include "mfc/dialogbuilder.h"
#include "mfc/resources.h"
#include "win32/error.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

int idOf(QWidget *dialog, QWidget *widget)
{
    // Walks up from the widget towards the dialog, so a focused child inside a control still maps
    // to that control's id; the first template control matching an ancestor wins.
    for (QWidget *w = widget; w && w != dialog; w = w->parentWidget()) {
        for (const mfc::ControlTemplate &control : mfc::FindDialogTemplate(IDD_TEST)->controls) {
            if (guitest::Control(dialog, control.id) == w)
                return control.id;
        }
    }
    // Returned for a null widget, for the dialog itself and for widgets outside every template
    // control.
    return 0;
}

TEST_F(FrameworkTest, BuildsControlsAtTheirTemplatePlacesWithTheirClasses)
{
    CTestDlg dlg;
    RunDialog(dlg, [&](QWidget *dialog) {
        const mfc::DialogTemplate *t = mfc::FindDialogTemplate(IDD_TEST);
        const mfc::DialogUnits units = mfc::DialogUnits::ForTemplate(*t);
        EXPECT_GT(units.baseX, 3);
        EXPECT_GT(units.baseY, 8);
        // The dialog's pixel size is the template's 300 by 200 dialog units, converted with the
        // units computed from that same template.
        EXPECT_EQ(dialog->size(), units.toPixels(0, 0, 300, 200).size());
        EXPECT_EQ(guitest::Utf8(dialog->windowTitle()), "Test Dialog");
        for (const mfc::ControlTemplate &control : t->controls) {
            QWidget *widget = guitest::Control(dialog, control.id);
            ASSERT_NE(widget, nullptr) << control.id;
            // Only the top-left corner is checked against the converted template rectangle.
            EXPECT_EQ(widget->pos(), units.toPixels(control.x, control.y, control.cx, control.cy).topLeft())
                << control.id;
        }
        EXPECT_NE(qobject_cast<QPushButton *>(guitest::Control(dialog, IDOK)), nullptr);
        // IDOK is the default button, the one Enter triggers from an edit.
        EXPECT_TRUE(qobject_cast<QPushButton *>(guitest::Control(dialog, IDOK))->isDefault());
        EXPECT_NE(qobject_cast<QGroupBox *>(guitest::Control(dialog, IDC_T_GROUP)), nullptr);
        EXPECT_NE(qobject_cast<QLineEdit *>(guitest::Control(dialog, IDC_T_EDIT)), nullptr);
        EXPECT_TRUE(qobject_cast<QPlainTextEdit *>(guitest::Control(dialog, IDC_T_MULTI))->isReadOnly());
        EXPECT_TRUE(qobject_cast<QComboBox *>(guitest::Control(dialog, IDC_T_COMBO))->isEditable());
        EXPECT_NE(qobject_cast<QTableView *>(guitest::Control(dialog, IDC_T_LIST)), nullptr);
        auto *label = qobject_cast<QLabel *>(guitest::Control(dialog, IDC_T_LABEL));
        EXPECT_TRUE(label->alignment() & Qt::AlignRight);
        EXPECT_TRUE(qobject_cast<QLabel *>(guitest::Control(dialog, IDC_T_CENTRED))->alignment() & Qt::AlignVCenter);
        // The icon static takes its icon's standard size.
        EXPECT_EQ(guitest::Control(dialog, IDC_T_ICON)->size(), QSize(32, 32));
        // The group box lies under the button it frames, so clicks reach it.
        QWidget *press = guitest::Control(dialog, IDC_T_PRESS);
        // The point at the press button's centre must resolve to the button, not to the group box
        // that frames it.
        EXPECT_EQ(dialog->childAt(press->geometry().center()), press);
        guitest::SaveScreenshot(dialog, "mfc_test_dialog");
        dlg.EndDialog(IDOK);
    });
}

TEST_F(FrameworkTest, FocusStartsOnTheFirstTabStopAndTabFollowsTheTemplateOrder)
{
    CTestDlg dlg;
    std::vector<int> order;
    RunDialog(dlg, [&](QWidget *dialog) {
        // Focus is set once the dialog's loop is running, so the script waits before reading it.
        ASSERT_TRUE(guitest::WaitFor([&] { return QApplication::focusWidget() != nullptr; }));
        // Eight Tabs cover the seven tab stops and wrap back to the first, which is why IDOK shows
        // up twice in the expected order.
        for (int i = 0; i < 8; ++i) {
            order.push_back(idOf(dialog, QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        dlg.EndDialog(IDOK);
    });
    // Statics, group boxes and the edit without a tab stop are passed over.
    const std::vector<int> expected{IDOK,        IDC_T_EDIT, IDC_T_PRESS, IDC_T_COMBO,
                                    IDC_T_MULTI, IDC_T_LIST, IDC_T_THROW, IDOK};
    EXPECT_EQ(order, expected);
}

// One way of ending the dialog: a label for failure messages, the script that acts on the running
// dialog, and the result DoModal must return.
struct EndCase {
    const char *name;
    std::function<void(QWidget *)> act;
    INT_PTR result;
};

TEST_F(FrameworkTest, EndsThroughTheDefaultOkAndCancelProcessing)
{
    const std::vector<EndCase> cases = {
        {"exit button", [](QWidget *d) { QTest::mouseClick(guitest::Control(d, IDOK), Qt::LeftButton); }, IDOK},
        {"enter in an edit",
         [](QWidget *d) {
             guitest::Control(d, IDC_T_EDIT)->setFocus();
             QTest::keyClick(guitest::Control(d, IDC_T_EDIT), Qt::Key_Return);
         },
         IDOK},
        {"enter in the multi-line edit, then in an edit",
         [](QWidget *d) {
             QTest::mouseClick(guitest::Control(d, IDC_T_MULTI), Qt::LeftButton);
             guitest::PressKey(guitest::Control(d, IDC_T_MULTI), Qt::Key_Return);
             // Checked midway so that an early close is reported as its own failure, not just as a
             // wrong exchange count.
             if (!d->isVisible())
                 ADD_FAILURE() << "Enter in the multi-line edit ended the dialog";
             QTest::mouseClick(guitest::Control(d, IDC_T_EDIT), Qt::LeftButton);
             guitest::PressKey(guitest::Control(d, IDC_T_EDIT), Qt::Key_Return);
         },
         IDOK},
        {"enter in the combo box's edit field",
         [](QWidget *d) {
             auto *combo = qobject_cast<QComboBox *>(guitest::Control(d, IDC_T_COMBO));
             combo->setFocus();
             QTest::keyClick(combo->lineEdit(), Qt::Key_Enter);
         },
         IDOK},
        {"escape", [](QWidget *d) { QTest::keyClick(guitest::Control(d, IDC_T_EDIT), Qt::Key_Escape); }, IDCANCEL},
        {"close box", [](QWidget *d) { d->close(); }, IDCANCEL},
        {"alt+f4", [](QWidget *d) { QTest::keyClick(d, Qt::Key_F4, Qt::AltModifier); }, IDCANCEL},
    };
    for (const EndCase &c : cases) {
        CTestDlg dlg;
        // Each case runs on a fresh dialog, so the exchange counts do not add up across cases.
        EXPECT_EQ(RunDialog(dlg, c.act), c.result) << c.name;
        // OK runs the data exchange once more; Cancel does not.
        EXPECT_EQ(dlg.exchanges, c.result == IDOK ? 2 : 1) << c.name;
        // Once the dialog has ended, its handle is cleared.
        EXPECT_EQ(dlg.m_hWnd, nullptr) << c.name;
    }
}

TEST_F(FrameworkTest, EnterOnAnotherPushButtonPressesThatButton)
{
    CTestDlg dlg;
    RunDialog(dlg, [&](QWidget *dialog) {
        QWidget *press = guitest::Control(dialog, IDC_T_PRESS);
        press->setFocus();
        QTest::keyClick(press, Qt::Key_Return);
        // Enter on a focused push button that is not the default runs that button's handler alone
        // and leaves the dialog open.
        EXPECT_EQ(dlg.events, std::vector<std::string>{"press"});
        EXPECT_TRUE(dialog->isVisible());
        // With the default button disabled, Enter in an edit does nothing.
        guitest::Control(dialog, IDOK)->setEnabled(false);
        QWidget *edit = guitest::Control(dialog, IDC_T_EDIT);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        guitest::Control(dialog, IDOK)->setEnabled(true);
        // Enter in a multi-line edit that wants Return stays in the edit,
        // which (read-only) passes it on to the dialog; with the default
        // button enabled, only that keeps the dialog open.
        QWidget *multi = guitest::Control(dialog, IDC_T_MULTI);
        multi->setFocus();
        QTest::keyClick(multi, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        dlg.EndDialog(IDOK);
    });
}

TEST_F(FrameworkTest, SendsToADestroyedDialogFailAtOnce)
{
    CTestDlg dlg;
    HWND hwnd = nullptr;
    RunDialog(dlg, [&](QWidget *) {
        hwnd = dlg.m_hWnd;
        // The handler answers with wParam plus one, so 41 gives 42.
        EXPECT_EQ(SendMessageA(hwnd, WM_T_USER, 41, 0), 42);
        dlg.EndDialog(IDOK);
    });
    // After the dialog is destroyed, its old handle fails at once with 0 and sets
    // ERROR_INVALID_WINDOW_HANDLE.
    EXPECT_EQ(SendMessageA(hwnd, WM_T_USER, 1, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // Only the message sent while the dialog lived reached its handler.
    EXPECT_EQ(dlg.userMessages, std::vector<WPARAM>{41});
}

} // namespace
