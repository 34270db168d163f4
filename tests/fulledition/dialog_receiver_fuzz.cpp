// Random byte streams through the real receiver of the full edition's main
// dialog, with its widgets (offscreen platform). The fuzzing loop runs inside
// the dialog's modal loop, as the serial worker's sends do; every box is
// answered with OK at once.
#include "console/drq.h"
#include "fulledition/drqdlg.h"
#include "console/protocol.h"
#include "mfc/framework.h"
#include "mfc/winapp.h"
#include "win32/message.h"

#include <QApplication>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

extern "C" int LLVMFuzzerRunDriver(int *argc, char ***argv, int (*callback)(const uint8_t *data, size_t size));

// The fuzzing driver ends the process from inside the toolkit's loop; the
// font library's caches, which the toolkit would release on a normal end,
// are then still held.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

CDRQDlg *g_dialog = nullptr;

int FeedOneInput(const uint8_t *data, size_t size)
{
    CDRQDlg &dlg = *g_dialog;
    // Each input starts from a fresh receiver and an empty list, so that an
    // input's outcome does not depend on the ones before it.
    dlg.m_inFrame = 0;
    dlg.m_rxCount = 0;
    dlg.m_recordCount = 0;
    dlg.m_connected = 0;
    dlg.m_list.DeleteAllItems();
    win32::ClearShownMessageBoxes();
    for (size_t i = 0; i < size; ++i)
        dlg.SendMessage(WM_SERIAL_BYTE, data[i], 1);
    // Whatever the bytes, the frame being collected stays inside the buffer
    // (an overrun would land in the dialog's next members, unseen by the
    // address sanitizer).
    if (dlg.m_rxCount < 0 || dlg.m_rxCount >= RX_BUFFER_SIZE)
        __builtin_trap();
    // A record whose number a row shows takes that row over: no number is
    // listed twice, whatever the order and gaps of the numbers.
    std::unordered_set<std::string> numbers;
    for (int row = 0; row < dlg.m_list.GetItemCount(); ++row) {
        if (!numbers.insert(static_cast<const char *>(dlg.m_list.GetItemText(row, 0))).second)
            __builtin_trap();
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    mfc::PrepareToolkit();
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    mfc::InitFramework();
    AfxWinInit((QCoreApplication::applicationDirPath() + "/VXL").toUtf8().constData());
    win32::SetMessageBoxPresenter([](const win32::MessageBoxRequest &) { return IDOK; });

    int result = 0;
    {
        CDRQDlg dlg;
        g_dialog = &dlg;
        QTimer::singleShot(0, [&] {
            // No live-reading poll: the link is never opened here.
            dlg.KillTimer(LIVE_TIMER_ID);
            result = LLVMFuzzerRunDriver(&argc, &argv, FeedOneInput);
            dlg.EndDialog(IDOK);
        });
        dlg.DoModal();
        g_dialog = nullptr;
    }
    mfc::ShutdownFramework();
    return result;
}
