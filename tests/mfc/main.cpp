#include "guitest.h"

#include "mfc/winapp.h"

// The framework needs its one application object.
static CWinApp theApp;

int main(int argc, char **argv) { return guitest::Main(argc, argv, "mfc_tests"); }
