// The full edition's resources: dialog templates 102 and 100, the About
// item's string, the icons and the version data. Resource language Chinese
// (PRC); the template texts are those shown before the language is applied.
#include "mfc/resources.h"
#include "resources/maintemplates.h"
#include "resources/resource.h"

namespace {

using namespace resources;

const mfc::DialogTemplate kMainDialog{
    IDD_MAIN_DIALOG,
    kMainDialogStyle,
    kMainDialogExStyle,
    0,
    0,
    518,
    356,
    "Power Meter",
    "System",
    10,
    700,
    134,
    FullMainDialogControls(),
};

const mfc::DialogTemplate kAboutBox = AboutBoxTemplate("Version 1.0.0.1");

const mfc::VersionResource kVersion = VersionData("VXL Microsoft 基础类应用程序", "VXL", "VXL.EXE", "VXL 应用程序");

const mfc::ResourceSet kResources{
    {&kMainDialog, &kAboutBox},
    {{IDS_ABOUTBOX, "About VXL(&A)..."}},
    IconsWith({{IDR_MAINFRAME, ":/vxl/icons/128.png", 48, 48}}),
    &kVersion,
};

[[maybe_unused]] const bool kRegistered = (mfc::RegisterResources(&kResources), true);

} // namespace
