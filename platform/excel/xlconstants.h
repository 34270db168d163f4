// Excel's constants for the values the report passes.
#pragma once

enum XlHAlign : long {
    xlHAlignGeneral = 1,
    xlHAlignLeft = -4131,
    xlHAlignCenter = -4108,
    xlHAlignRight = -4152,
    xlHAlignFill = 5,
    xlHAlignJustify = -4130,
    xlHAlignCenterAcrossSelection = 7,
    xlHAlignDistributed = -4117,
};

enum XlVAlign : long {
    xlVAlignTop = -4160,
    xlVAlignCenter = -4108,
    xlVAlignBottom = -4107,
    xlVAlignJustify = -4130,
    xlVAlignDistributed = -4117,
};

// The short names Excel's macro language uses for the same values.
constexpr long xlLeft = xlHAlignLeft;
constexpr long xlCenter = xlHAlignCenter;
constexpr long xlRight = xlHAlignRight;

enum XlLineStyle : long {
    xlContinuous = 1,
};

enum XlBorderWeight : long {
    xlHairline = 1,
    xlThin = 2,
    xlMedium = -4138,
    xlThick = 4,
};

enum XlColorIndex : long {
    xlColorIndexAutomatic = -4105,
    xlColorIndexNone = -4142,
};
