// The reference edition's resources. Its main dialog is the full edition's
// without the live reading and the wavelength list (the first 44 controls,
// same ids, styles and texts), laid out anew on a taller dialog; the About
// box, the status and button icons and the version data differ only in
// their texts and the application icon.
#include "mfc/resources.h"
#include "resources/maintemplates.h"
#include "resources/resource.h"

#include <array>

namespace {

using namespace resources;

struct Rectangle {
    int x, y, cx, cy;
};

// In the order of the full edition's controls.
constexpr std::array<Rectangle, 44> kRectangles = {{
    {395, 347, 107, 47}, // IDOK
    {24, 25, 59, 70},    // IDC_COMBO_PORT
    {114, 20, 59, 24},   // IDC_BTN_PORT
    {206, 20, 59, 24},   // IDC_BTN_CONNECT
    {267, 20, 59, 24},   // IDC_BTN_DISCONNECT
    {16, 12, 314, 36},   // IDC_GROUP_PORT
    {31, 73, 80, 8},     // IDC_LABEL_COMPANY
    {32, 92, 80, 8},     // IDC_LABEL_MODEL
    {32, 114, 80, 8},    // IDC_LABEL_SERIAL
    {122, 70, 66, 14},   // IDC_EDIT_COMPANY
    {121, 90, 66, 14},   // IDC_EDIT_MODEL
    {121, 111, 66, 14},  // IDC_EDIT_SERIAL
    {213, 72, 93, 8},    // IDC_LABEL_OPERATOR
    {211, 93, 93, 8},    // IDC_LABEL_NOTES
    {316, 70, 66, 14},   // IDC_EDIT_OPERATOR
    {316, 90, 66, 14},   // IDC_EDIT_NOTES
    {15, 54, 489, 83},   // IDC_GROUP_USER
    {15, 142, 406, 120}, // IDC_LIST_RECORDS
    {424, 142, 81, 28},  // IDC_BTN_DOWNLOAD
    {424, 172, 81, 28},  // IDC_BTN_DELETE
    {424, 202, 81, 28},  // IDC_BTN_DELETE_ALL
    {424, 232, 81, 28},  // IDC_BTN_SAVE
    {29, 294, 9, 8},     // "20"
    {42, 291, 23, 14},   // IDC_EDIT_YEAR
    {68, 294, 20, 8},    // IDC_LABEL_YEAR
    {93, 291, 23, 14},   // IDC_EDIT_MONTH
    {120, 294, 20, 8},   // IDC_LABEL_MONTH
    {147, 291, 23, 14},  // IDC_EDIT_DAY
    {173, 294, 20, 8},   // IDC_LABEL_DAY
    {201, 291, 23, 14},  // IDC_EDIT_HOUR
    {227, 294, 20, 8},   // IDC_LABEL_HOUR
    {259, 291, 23, 14},  // IDC_EDIT_MINUTE
    {285, 294, 31, 8},   // IDC_LABEL_MINUTE
    {359, 286, 82, 22},  // IDC_BTN_TIME_SET
    {28, 335, 81, 27},   // IDC_BTN_CALIBRATE
    {121, 342, 61, 14},  // IDC_EDIT_CAL_POWER
    {15, 372, 85, 26},   // IDC_BTN_FACTORY_RESET
    {15, 270, 489, 51},  // IDC_GROUP_TIME
    {15, 324, 335, 44},  // IDC_GROUP_CALIBRATE
    {418, 24, 86, 68},   // IDC_COMBO_LANGUAGE
    {367, 18, 39, 25},   // IDC_LABEL_LANGUAGE
    {192, 343, 13, 8},   // "dBm"
    {88, 21, 20, 20},    // IDC_ICON_PORT
    {179, 21, 20, 20},   // IDC_ICON_LINK
}};

std::vector<mfc::ControlTemplate> ReferenceControls()
{
    const std::vector<mfc::ControlTemplate> &full = FullMainDialogControls();
    std::vector<mfc::ControlTemplate> controls(full.begin(), full.begin() + kRectangles.size());
    for (size_t i = 0; i < kRectangles.size(); ++i) {
        controls[i].x = kRectangles[i].x;
        controls[i].y = kRectangles[i].y;
        controls[i].cx = kRectangles[i].cx;
        controls[i].cy = kRectangles[i].cy;
    }
    return controls;
}

// Font weight 0 (the system's choice) and the default character set.
const mfc::DialogTemplate kMainDialog{
    IDD_MAIN_DIALOG,
    kMainDialogStyle,
    kMainDialogExStyle,
    0,
    0,
    518,
    414,
    "Power Meter 20210309",
    "System",
    10,
    0,
    1,
    ReferenceControls(),
};

const mfc::DialogTemplate kAboutBox = AboutBoxTemplate("DRQ Version 1.0.0.1");

const mfc::VersionResource kVersion = VersionData("Microsoft 基础类应用程序", "DRQ", "DRQ.EXE", "应用程序");

// Icon 128 holds a large and a small image, each drawn for its size.
const mfc::ResourceSet kResources{
    {&kMainDialog, &kAboutBox},
    {{IDS_ABOUTBOX, "About VXL(&A)..."}},
    IconsWith({
        {IDR_MAINFRAME, ":/drq/icons/drq_128_32.png", 32, 32},
        {IDR_MAINFRAME, ":/drq/icons/drq_128_16.png", 16, 16},
    }),
    &kVersion,
};

[[maybe_unused]] const bool kRegistered = (mfc::RegisterResources(&kResources), true);

} // namespace
