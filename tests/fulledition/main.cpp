/*
 * Runs the full edition's tests through guitest::Main under the name VXL.
 */
#include "guitest.h"

int main(int argc, char **argv) { return guitest::Main(argc, argv, "VXL"); }
