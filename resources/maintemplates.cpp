/*
 * Builds the parts that both editions' resource tables share. The full main dialog's control list
 * lives in a function-local static, built on the first call and then handed out by reference. The
 * reference edition copies its first 44 entries and sets new rectangles on them by position. The
 * About box, the icon list and the version data are built anew on each call from the edition's own
 * words or images.
 */
#include "resources/maintemplates.h"

#include "resources/resource.h"

namespace resources {

using mfc::ControlTemplate;

// A static inside a function is built on its first call, and the language makes that first build
// happen once even if threads race. So an edition's table may call this during its own static
// initialisation.
const std::vector<ControlTemplate> &FullMainDialogControls()
{
    // Order is part of the contract. The reference edition keeps the first 44 entries and matches
    // its rectangles to them by index, so the last three (the live reading and the two wavelength
    // controls) are the ones it drops. An entry put in earlier would shift every rectangle after
    // it.
    static const std::vector<ControlTemplate> controls = {
        {IDOK, "Button", kDefaultButton, 425, 293, 72, 26, "退出"},
        {IDC_COMBO_PORT, "ComboBox", kDropDown, 24, 25, 59, 70, ""},
        {IDC_BTN_PORT, "Button", kCentredButton, 114, 20, 59, 24, "打开串口"},
        {IDC_BTN_CONNECT, "Button", kCentredButton, 206, 20, 59, 24, "连接"},
        {IDC_BTN_DISCONNECT, "Button", kCentredButton, 267, 20, 59, 24, "断开"},
        {IDC_GROUP_PORT, "Button", kGroupBox, 14, 12, 314, 36, "串口操作"},
        {IDC_LABEL_COMPANY, "Static", kLabelRight, 153, 66, 80, 8, "公司  名称"},
        {IDC_LABEL_MODEL, "Static", kLabelRight, 154, 85, 80, 8, "仪表  类型"},
        {IDC_LABEL_SERIAL, "Static", kLabelRight, 154, 107, 80, 8, "仪表序列号"},
        {IDC_EDIT_COMPANY, "Edit", kEdit, 244, 63, 66, 14, ""},
        {IDC_EDIT_MODEL, "Edit", kEdit, 243, 83, 66, 14, ""},
        {IDC_EDIT_SERIAL, "Edit", kEdit, 243, 104, 66, 14, ""},
        {IDC_LABEL_OPERATOR, "Static", kLabelRight, 335, 65, 93, 8, "测试操作人"},
        {IDC_LABEL_NOTES, "Static", kLabelRight, 333, 86, 93, 8, "备注"},
        {IDC_EDIT_OPERATOR, "Edit", kEdit, 438, 63, 66, 14, ""},
        {IDC_EDIT_NOTES, "Edit", kEdit, 438, 83, 66, 14, ""},
        {IDC_GROUP_USER, "Button", kGroupBox, 137, 53, 374, 71, "填写用户信息"},
        {IDC_LIST_RECORDS, "SysListView32", kListView, 14, 128, 406, 120, ""},
        {IDC_BTN_DOWNLOAD, "Button", kButton, 423, 128, 81, 28, "上传数据"},
        {IDC_BTN_DELETE, "Button", kButton, 423, 158, 81, 28, "删除选中"},
        {IDC_BTN_DELETE_ALL, "Button", kButton, 423, 188, 81, 28, "删除全部"},
        {IDC_BTN_SAVE, "Button", kButton, 423, 218, 81, 28, "保存或打印"},
        {IDC_STATIC, "Static", kLabelLeft, 29, 267, 9, 8, "20"},
        {IDC_EDIT_YEAR, "Edit", kEdit, 42, 264, 23, 14, ""},
        {IDC_LABEL_YEAR, "Static", kLabelLeft, 68, 267, 20, 8, "年"},
        {IDC_EDIT_MONTH, "Edit", kEdit, 93, 264, 23, 14, ""},
        {IDC_LABEL_MONTH, "Static", kLabelLeft, 120, 267, 20, 8, "月"},
        {IDC_EDIT_DAY, "Edit", kEdit, 147, 264, 23, 14, ""},
        {IDC_LABEL_DAY, "Static", kLabelLeft, 173, 267, 20, 8, "日"},
        {IDC_EDIT_HOUR, "Edit", kEdit, 201, 264, 23, 14, ""},
        {IDC_LABEL_HOUR, "Static", kLabelLeft, 227, 267, 20, 8, "时"},
        {IDC_EDIT_MINUTE, "Edit", kEdit, 259, 264, 23, 14, ""},
        {IDC_LABEL_MINUTE, "Static", kLabelLeft, 285, 267, 41, 8, "分"},
        {IDC_BTN_TIME_SET, "Button", kButton, 337, 259, 82, 22, "时间设定"},
        {IDC_BTN_CALIBRATE, "Button", kButton, 41, 299, 81, 21, "功率校准"},
        {IDC_EDIT_CAL_POWER, "Edit", kEdit, 129, 304, 61, 14, ""},
        {IDC_BTN_FACTORY_RESET, "Button", kButton, 238, 295, 74, 26, "恢复出厂设定"},
        {IDC_GROUP_TIME, "Button", kGroupBox, 15, 251, 482, 34, "仪表时间设定"},
        {IDC_GROUP_CALIBRATE, "Button", kGroupBox, 15, 288, 215, 39, "校准"},
        {IDC_COMBO_LANGUAGE, "ComboBox", kDropDown, 418, 24, 86, 68, ""},
        {IDC_LABEL_LANGUAGE, "Static", kLabelLeftCentred, 367, 18, 39, 25, "语言切换:"},
        {IDC_STATIC, "Static", kLabelLeft, 194, 307, 24, 8, "dBm"},
        {IDC_ICON_PORT, "Static", kIcon, 88, 21, 20, 20, ""},
        {IDC_ICON_LINK, "Static", kIcon, 179, 21, 20, 20, ""},
        {IDC_EDIT_LIVE, "Edit", kLiveEdit, 14, 57, 71, 67, ""},
        {IDC_BTN_WAVE, "Button", kButton, 90, 75, 42, 44, "wave change"},
        {IDC_COMBO_WAVE, "ComboBox", kDropDown, 90, 59, 41, 83, ""},
    };
    return controls;
}

mfc::DialogTemplate AboutBoxTemplate(const char *secondLine)
{
    return {
        IDD_ABOUTBOX,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
        0,
        0,
        0,
        235,
        55,
        "About VXL",
        "宋体",
        9,
        400,
        134,
        {
            {IDC_STATIC, "Static", kIcon, 11, 17, 20, 20, "#128"},
            {IDC_STATIC, "Static", kChild | SS_LEFT | SS_NOPREFIX | WS_GROUP, 40, 10, 119, 8, "Power Meter"},
            {IDC_STATIC, "Static", kChild | SS_LEFT | WS_GROUP, 40, 25, 119, 8, secondLine},
            {IDOK, "Button", kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 178, 7, 50, 14, "close"},
        },
    };
}

// The icons both editions share keep the full edition's resource paths;
// each edition's resources carry the picture files under them.
std::vector<mfc::IconResource> IconsWith(std::vector<mfc::IconResource> application)
{
    // The edition's application images come first, and the shared icons are appended after them.
    std::vector<mfc::IconResource> icons = std::move(application);
    // Each shared icon has one 32 by 32 image, where the reference edition's icon 128 has a 32 and
    // a 16 pixel image.
    icons.insert(icons.end(), {
                                  {IDI_PORT_OPEN, ":/vxl/icons/130.png", 32, 32},
                                  {IDI_PORT_CLOSED, ":/vxl/icons/131.png", 32, 32},
                                  {IDI_LINKED, ":/vxl/icons/132.png", 32, 32},
                                  {IDI_UNLINKED, ":/vxl/icons/133.png", 32, 32},
                                  {IDI_DOWNLOAD, ":/vxl/icons/135.png", 32, 32},
                                  {IDI_DELETE, ":/vxl/icons/136.png", 32, 32},
                                  {IDI_DELETE_ALL, ":/vxl/icons/137.png", 32, 32},
                                  {IDI_SAVE, ":/vxl/icons/143.png", 32, 32},
                              });
    return icons;
}

mfc::VersionResource VersionData(const char *fileDescription, const char *internalName, const char *originalFilename,
                                 const char *productName)
{
    return {
        {1, 0, 0, 1},
        {1, 0, 0, 1},
        "040904b0",
        {
            {"CompanyName", ""},
            {"FileDescription", fileDescription},
            {"FileVersion", "1, 0, 0, 1"},
            {"InternalName", internalName},
            {"LegalCopyright", ""},
            {"OriginalFilename", originalFilename},
            {"ProductName", productName},
            {"ProductVersion", "1, 0, 0, 1"},
        },
    };
}

} // namespace resources
