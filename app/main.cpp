/*
 * Makes CPexamonApp the wxWidgets application and supplies the program's entry point.
 */
#include "app/CPexamonApp.h"

wxIMPLEMENT_APP(CPexamonApp);
