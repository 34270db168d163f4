// The program reads and prints numbers as the C locale does, also where the
// user's locale writes a decimal comma (an Italian desktop, for one).
#include "mfc/framework.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(NumberFormat, DecimalPointStaysAPointUnderACommaLocale)
{
    // Build an Italian locale of our own, so the test needs no locale
    // installed on the machine.
    const fs::path dir = fs::temp_directory_path() / ("pm-locale-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string command = "localedef -i it_IT -f UTF-8 '" + (dir / "it_IT.UTF-8").string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << "localedef (Debian package locales) is needed";
    ::setenv("LOCPATH", dir.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "it_IT.UTF-8"), nullptr);
    ASSERT_EQ(std::atof("-10,5"), -10.5); // the locale is in force

    mfc::UseProgramNumberFormat();
    EXPECT_EQ(std::atof("-10.5"), -10.5);
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", -3.25);
    EXPECT_STREQ(text, "-3.25");

    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    fs::remove_all(dir);
}

} // namespace
