// The program-start fixture for the full edition: the program file is VXL in
// the test's program folder, beside its settings file "DRQ.ini".
#pragma once

#include "fulledition/drqdlg.h"
#include "programtest.h"

#include <fstream>
#include <string>

class ProgramTest : public ProgramTestOf<CDRQDlg> {
protected:
    void writeSettings(const std::string &text) { std::ofstream(m_dir / "DRQ.ini") << text; }
    void writeLanguage(int code) { writeSettings("[Section]\nLanguage=" + std::to_string(code) + "\n"); }
};
