// The program's entry point: the framework's WinMain.
#include "mfc/winapp.h"

int main(int argc, char **argv) { return AfxWinMain(argc, argv); }
