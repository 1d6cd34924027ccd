/*
 * Hands the command-line arguments to App::_Main and returns its exit status.
 */
#include "shell/app.h"

int main(int argc, char** argv) { return wendrake::App::_Main(argc, argv); }
