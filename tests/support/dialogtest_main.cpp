// The main of a test program that starts one edition's program: the process
// takes that program's file name (PM_PROGRAM_NAME, set by the build), since
// the framework names the application, and so its message boxes, after it.
#include "guitest.h"

int main(int argc, char **argv) { return guitest::Main(argc, argv, PM_PROGRAM_NAME); }
