// An adapter pulled out while the port is open, as a person meets it in
// either edition: records are listed, the meter goes away, and while the
// link's box about it is up the person presses DOWNLOAD to try again, then
// answers the box.
#pragma once

#include "fakemeter.h"
#include "portsteps.h"
#include "programtest.h"
#include "resources/resource.h"

#include <QTimer>

#include <optional>
#include <string>
#include <vector>

namespace devicelosssteps {

// What the dialog shows of its port, and whether the link holds a device.
struct PortView {
    bool linkHoldsDevice;
    int portOpen;
    int toggle;
    std::string caption;
    int icon;
    bool listEnabled;
    int rows;
};

inline PortView Look(CDRQDlg &dlg)
{
    return {dlg.m_port.m_hPort.load() != nullptr,
            dlg.m_portOpen,
            dlg.m_portToggle,
            ControlText(dlg, IDC_BTN_PORT),
            IconId(dlg.m_portIcon),
            dlg.m_comboPort.IsWindowEnabled() != FALSE,
            dlg.m_list.GetItemCount()};
}

// The port shows closed (with `caption`), the next click opens it, and the
// `rows` records listed before are still there.
inline void ExpectClosedWithRecords(const PortView &view, const std::string &caption, int rows)
{
    EXPECT_EQ(view.rows, rows);
    EXPECT_EQ(view.portOpen, 0);
    EXPECT_EQ(view.toggle, 0);
    EXPECT_EQ(view.caption, caption);
    EXPECT_EQ(view.icon, IDI_PORT_CLOSED);
    EXPECT_TRUE(view.listEnabled);
}

struct Outcome {
    std::optional<PortView> atBox; // while the box about the lost device is up
    PortView after;                // once it has been answered
    std::vector<std::string> boxes;
};

// The port is open on `meter`, which answers a download with `records`
// records. Boxes other than the link's are answered with OK.
inline Outcome PullTheAdapter(CDRQDlg &dlg, QWidget *window, testsupport::FakeMeter &meter, int records)
{
    Outcome outcome{};
    portsteps::Click(window, IDC_BTN_DOWNLOAD);
    EXPECT_TRUE(guitest::WaitFor([&] { return dlg.m_list.GetItemCount() == records; }));
    win32::ClearShownMessageBoxes();
    bool pressed = false;
    guitest::AnswerBoxes([&](const win32::MessageBoxRequest &box) -> std::optional<int> {
        if (box.caption != "Application Error")
            return IDOK;
        if (!outcome.atBox) {
            outcome.atBox = Look(dlg);
            QTimer::singleShot(0, window, [&] {
                portsteps::Click(window, IDC_BTN_DOWNLOAD);
                pressed = true;
            });
            return std::nullopt;
        }
        return pressed ? std::optional<int>(IDOK) : std::nullopt;
    });
    meter.Unplug();
    EXPECT_TRUE(guitest::WaitFor([&] { return pressed && !dlg.m_port.m_bWorkerRunning.load(); }));
    guitest::AnswerBoxes(IDOK);
    outcome.after = Look(dlg);
    outcome.boxes = ShownBoxTexts();
    return outcome;
}

} // namespace devicelosssteps
