/*
 * Runs the button kit's tests through guitest::Main, with one static application object.
 */
#include "guitest.h"

#include "mfc/winapp.h"

static CWinApp theApp;

int main(int argc, char **argv) { return guitest::Main(argc, argv, "buttonst_tests"); }
