/*
 * Supplies the program's entry point, which creates and runs CKestralumeApp.
 */
#include "mixer/CKestralumeApp.h"

wxIMPLEMENT_APP(CKestralumeApp);
