/*
 * Provides the program's entry point, which creates and runs a CPexamonApp.
 */
#include "shell/CPexamonApp.h"

wxIMPLEMENT_APP(CPexamonApp);
