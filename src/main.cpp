/*
 * Hands the command line to tess::runMain and returns its exit code.
 */
#include "app/startup.h"

int main(int argc, char** argv) { return tess::runMain(argc, argv); }
