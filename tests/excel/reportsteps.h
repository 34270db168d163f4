// The report's automation calls, in the order and with the values the save-
// or-print handler makes them, for driving the server as the program does.
#pragma once

#include <array>
#include <string>
#include <vector>

struct ReportInput {
    int language = 0;
    int recordCount = 0;
    // Sub-items 0 to 6 of each list row.
    std::vector<std::array<std::string, 7>> rows;
    // Edits 1005 to 1009: company, model, serial number, operator, notes.
    std::array<std::string, 5> user;
};

// Starts "Excel.Application" and builds the report; false when the server
// cannot be started. Dispatch exceptions pass through.
bool WriteReport(const ReportInput &input);
