// A program that brings up the desktop's hand-over as the programs do at
// their start, waits until the look-up runs (the stand-in xdg-mime creates
// the file named by the first argument) and ends through exit, which ends
// the hand-over's static object.
#include "excel/handover.h"

#include <chrono>
#include <sys/stat.h>
#include <thread>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    excel::StartHandOver();
    struct stat info;
    for (int i = 0; stat(argv[1], &info) != 0; ++i) {
        if (i == 6000)
            return 3;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}
