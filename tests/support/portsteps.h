// A person at the port controls of the main dialog: dropping the port list
// down by its arrow, picking a port in it, clicking the port button; and a
// device map that holds the test's ports only.
#pragma once

#include "devicemapfolder.h"
#include "guitest.h"
#include "resources/resource.h"
#include "serial/serialport.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

#include <string>
#include <vector>

namespace portsteps {

inline QComboBox *PortList(QWidget *window)
{
    return qobject_cast<QComboBox *>(guitest::Control(window, IDC_COMBO_PORT));
}

// Clicks the list's arrow, which drops it down (the dialog refills it first).
inline void OpenList(QComboBox *list)
{
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(list->width() - 4, list->height() / 2));
}

inline std::vector<std::string> Entries(QComboBox *list)
{
    std::vector<std::string> entries;
    for (int i = 0; i < list->count(); ++i)
        entries.push_back(guitest::Utf8(list->itemText(i)));
    return entries;
}

// Drops the port list down, looks at it and closes it again without a
// choice; returns the entries it showed.
inline std::vector<std::string> DropDown(QWidget *window)
{
    QComboBox *list = PortList(window);
    OpenList(list);
    const std::vector<std::string> entries = Entries(list);
    if (entries.empty()) // the toolkit shows no empty list
        return entries;
    EXPECT_TRUE(list->view()->isVisible()) << "the port list did not drop down";
    QTest::keyClick(list->view(), Qt::Key_Escape);
    EXPECT_TRUE(guitest::WaitFor([&] { return !list->view()->isVisible(); }));
    return entries;
}

// Drops the port list down and picks the entry `name` in it.
inline void Pick(QWidget *window, const std::string &name)
{
    QComboBox *list = PortList(window);
    OpenList(list);
    QAbstractItemView *view = list->view();
    ASSERT_TRUE(view->isVisible()) << "the port list did not drop down";
    const int row = list->findText(QString::fromStdString(name), Qt::MatchExactly);
    ASSERT_GE(row, 0) << name << " is not in the port list";
    // The entry under the mouse becomes the list's current one, and Return
    // takes it: the toolkit's list does not always take a click on an entry
    // that comes right after a click on another control.
    view->scrollTo(view->model()->index(row, 0));
    // From off the list, so that the mouse moves even when the last pick
    // left it on that very place.
    QTest::mouseMove(view->viewport(), QPoint(-1, -1));
    QTest::mouseMove(view->viewport(), view->visualRect(view->model()->index(row, 0)).center());
    ASSERT_EQ(view->currentIndex().row(), row);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(guitest::WaitFor([&] { return !view->isVisible(); })) << "the port list stayed open";
    ASSERT_EQ(list->currentIndex(), row);
}

inline void Click(QWidget *window, int id) { QTest::mouseClick(guitest::Control(window, id), Qt::LeftButton); }

inline void ClickPortButton(QWidget *window) { Click(window, IDC_BTN_PORT); }

// A person opens a port and goes on long after the link's worker has
// started; a close or an end of the dialog before that would not wait for
// the worker. So these wait for the worker as well.
inline bool OpenPort(QWidget *window, CSerialPort &link, const std::string &name)
{
    Pick(window, name);
    if (::testing::Test::HasFatalFailure())
        return false;
    ClickPortButton(window);
    return guitest::WaitFor([&] { return link.m_bWorkerRunning.load(); });
}

// Closes the open port by its button and waits until the worker has let go
// of the device.
inline bool ClosePort(QWidget *window, CSerialPort &link)
{
    ClickPortButton(window);
    return guitest::WaitFor([&] { return !link.m_bWorkerRunning.load() && link.m_hPort.load() == nullptr; });
}

// The machine's own serial devices (COM1 to COM96) hidden behind links to
// nothing, so that the ports listed are the ones a test links.
inline void HideMachinePorts(testsupport::DeviceMapFolder &devices)
{
    for (unsigned n = 1; n <= 96; ++n)
        devices.Link(n, "/nonexistent/device");
}

} // namespace portsteps
